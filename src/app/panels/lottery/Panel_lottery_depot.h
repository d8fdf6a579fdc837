#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"

class Com_pageViewLarge;

// The treasure hunt's depot; its pages are rebuilt 0.2 s after the last item change.
class Panel_lottery_depot : public Panel {
public:
    static constexpr int kRows = 4, kCols = 10, kSortFlag = 3, kTipsKind = 8;
    static constexpr double kRebuildDelay = 0.2;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    // Draws the pages from the network client's items now.
    void rebuild();
    // The depot's cells on the page view `page_item` under root: every position, 40 a page.
    static std::shared_ptr<Com_pageViewLarge> drawPages(engine::ui::Widget* root);
    int rebuilds() const { return rebuilds_; }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    void showPage();
    void takeAll(engine::ui::Widget* button);

    uint64_t rebuildTimer_ = 0;
    int rebuilds_ = 0;
    bool pageListener_ = false;
};
