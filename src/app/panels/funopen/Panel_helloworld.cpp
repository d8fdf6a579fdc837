/*
 * Shows the welcome layout and gives it two ways to close, a glowing button and a timer of
 * kLifetime seconds, both of which lead to onClose and its event for task kMainTask.
 */
#include "app/panels/funopen/Panel_helloworld.h"

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;

engine::NodePtr Panel_helloworld::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_helloworld.csb"); }

void Panel_helloworld::onOpen(const PanelEvent&) {
    auto* root = dynamic_cast<Widget*>(getWidget());
    LayerManager* lm = manager();
    // Both ways to close need the root and the manager, so without either one neither is set up.
    if (!root || !lm) return;
    const std::string me = panelName();
    if (auto* btn = kit::find(root, "btn_comeon")) {
        MyUtil::BinEffectOptions glow;
        glow.scaleX = 0.82f;
        MyUtil::showBinEffect("900024", btn, glow);
        btn->addClickEventListener([lm, me](Widget*) { lm->close(me); });
    }
    root->scheduleOnce([lm, me] { lm->close(me); }, kLifetime);
}

void Panel_helloworld::onClose() {
    // The task tracker continues the main task as if its row were tapped.
    if (bus()) bus()->dispatchEvent(Notify::EVENT_CONTINUE_TASK, {{"params", {{"mTaskID", kMainTask}}}});
}

CLIENT_REGISTER_PANEL(Panel_helloworld)
