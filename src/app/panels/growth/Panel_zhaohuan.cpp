/*
 * Counts down on a one-second schedule of the panel's widget and sends the summon request when the
 * button is tapped or the count runs out. Both ways meet in summon(), which clears the shared
 * alive_ flag, stops the timer, sends the request and closes the panel.
 */
#include <memory>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "app/panels/growth/HeroRules.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The summon prompt of a companion that is not out: a tap summons it, or the count-down does
// after seven seconds; one request either way.
class Panel_zhaohuan : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_zhaohuan.csb"); }

    void onOpen(const PanelEvent&) override {
        Widget* button = items::control(*this, "btn_genhero");
        if (button) {
            button->addClickEventListener([this](Widget*) { summon(); });
            if (services::RedDots* dots = ctx().redDots()) dots->showBinEffect(NodeRef(button), "btn_mid9", {});
        }
        showCount();
        // The timer holds a weak reference to the flag, so it can tell that the panel is gone
        // without touching `this`.
        std::weak_ptr<bool> alive = alive_;
        if (Node* w = getWidget())
            timer_ = w->schedule(
                [this, alive](double) {
                    if (alive.expired() || !*alive.lock()) return;
                    // With 1 left, the next tick shows 0 and summons in that same tick.
                    --left_;
                    showCount();
                    if (left_ <= 0) summon();
                },
                1);
    }

    // Cleared as soon as closing begins, so a late tick or tap cannot send a request for a prompt
    // that is going away.
    void preClose() override { *alive_ = false; }
    void onClose() override { *alive_ = false; }
    ~Panel_zhaohuan() override { *alive_ = false; }

private:
    void showCount() {
        if (auto* t = items::control<Text>(*this, "txt_count")) t->setString(hero::countText(left_));
    }

    void summon() {
        // The flag is tested and cleared before anything is sent, so a second call, even one made
        // from within the close below, returns here.
        if (!*alive_) return;
        *alive_ = false;
        if (Node* w = getWidget(); w && timer_) w->unschedule(timer_);
        items::sendScript(hero::kEntry, {{"actionid", "genhero"}, {"curid", 1}});
        // Closing comes last because no member may be used once the panel could be gone.
        if (LayerManager* lm = manager()) lm->close("Panel_zhaohuan", true);
    }

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t timer_ = 0;
    int left_ = hero::kPromptSeconds;
};

CLIENT_REGISTER_PANEL(Panel_zhaohuan)
