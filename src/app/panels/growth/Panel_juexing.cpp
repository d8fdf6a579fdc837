/*
 * Plays the awakening as a timed bar and then summons the companion, closes itself and starts the
 * role's automatic fighting. Opening starts two independent runs, the bar and the repeating dot
 * step. Both check the shared alive_ flag before they touch the panel, and finishing, closing or
 * destroying the panel clears that flag.
 */
#include <memory>
#include <string>

#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/growth/HeroRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_progressBar.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The companion's awakening during its guides: a five-second bar, then the summon and the role's
// automatic fighting; three dots run meanwhile.
class Panel_juexing : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_juexing.csb");
        if (!w) return nullptr;
        // The bar takes the picture and the place of the layout's sprite.
        bar_ = growth::barInPlaceOf(dynamic_cast<Widget*>(w.get()), "sprite", "bar_juexing");
        return w;
    }

    void onOpen(const PanelEvent&) override {
        // The opening sends curid 0, and the full bar below sends the same action with curid 1.
        items::sendScript(hero::kEntry, {{"actionid", "genhero"}, {"curid", 0}});
        // The callbacks hold only a weak reference, so they can tell that the panel is gone before
        // they use the captured this.
        std::weak_ptr<bool> alive = alive_;
        if (bar_)
            bar_->runPercentFromTo(hero::kAwakeningSeconds, 0, 100, [this, alive] {
                // The flag is cleared straight after this test, so the ending runs once and the
                // dots stop with it.
                if (alive.expired() || !*alive.lock()) return;
                *alive_ = false;
                items::sendScript(hero::kEntry, {{"actionid", "genhero"}, {"curid", 1}});
                if (LayerManager* lm = manager()) lm->close("Panel_juexing");
                if (MainRole* role = MainRole::current()) role->startAutoFight();
            });
        stepDots();
        if (Node* w = getWidget())
            w->schedule(
                [this, alive](double) {
                    if (!alive.expired() && *alive.lock()) stepDots();
                },
                hero::kDotStep);
    }

    // Closed early: neither the summon nor the fighting follows.
    void preClose() override { *alive_ = false; }
    void onClose() override { *alive_ = false; }
    ~Panel_juexing() override { *alive_ = false; }

private:
    // Lights one dot more at each step and none after the last. With three dots the count runs 1,
    // 2, 3, 0, 1, and the direct call in onOpen shows the first dot without waiting.
    void stepDots() {
        dots_ = dots_ >= hero::kDots ? 0 : dots_ + 1;
        for (int i = 1; i <= hero::kDots; ++i)
            if (Widget* d = items::control(*this, "img_dian" + std::to_string(i))) d->setVisible(i <= dots_);
    }

    std::shared_ptr<Com_progressBar> bar_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int dots_ = 0;
};

CLIENT_REGISTER_PANEL(Panel_juexing)
