// The daily container: tab 1 the daily tasks, tab 2 the merit page. A page that opens closes the
// other; a refused open keeps the tab that was selected. Closing the container closes both.
#include <memory>

#include "app/manager/LayerManager.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"

namespace {

constexpr const char* kPages[] = {"Panel_richang_task", "Panel_richang_gongde"};

class Panel_richang : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_richang.csb"); }

    void onOpen(const PanelEvent&) override {
        tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, engine::ui::Widget*) { return select(index); }, 1);
    }

    void preClose() override {
        tabs_.reset();
        LayerManager* lm = manager() ? manager() : LayerManager::current();
        if (!lm) return;
        for (const char* p : kPages) lm->close(p, true);
    }

private:
    bool select(int index) {
        LayerManager* lm = manager();
        if (!lm || index < 1 || index > 2) return false;
        if (!lm->open(kPages[index - 1])) return false;
        lm->close(kPages[2 - index], true);
        return true;
    }

    std::unique_ptr<Com_tab> tabs_;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_richang)
