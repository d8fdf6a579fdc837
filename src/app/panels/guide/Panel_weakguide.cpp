/*
 * Shows a hint beside a target for a limited time while the rest of the screen stays usable. A
 * listener claims a touch when it begins on the target, runs the target's click listener if it
 * also ends there, and then closes the panel. Closing moves the guide on if the target was tapped;
 * a timeout or a missing target closes it without that step.
 */
#include "app/panels/guide/Panel_weakguide.h"

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "engine/Director.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;

engine::NodePtr Panel_weakguide::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_weakguide.csb"); }

void Panel_weakguide::onOpen(const PanelEvent& event) {
    engine::Node* root = getWidget();
    if (!root || !manager()) return;
    const std::string me = panelName();
    LayerManager* lm = manager();
    // Set before the target is looked at, so the panel's lifetime counts from its opening.
    root->scheduleOnce([lm, me] { lm->close(me, true); }, kLifetime);
    hint_.bind(root);
    target_ = event.target;
    engine::NodePtr target = target_.lock();
    if (!target) {
        lm->close(me, true);
        return;
    }
    hint_.show(target.get(), event.data.value("tips", std::string()), event.data.value("dir", std::string()));
    // A see-through holder of the screen's size for the listener that claims the target's touches.
    auto holder = engine::Node::create();
    holder->setName("weak_touch");
    holder->setContentSize(engine::director().getVisibleSize());
    root->addChild(holder);
    touch_ = engine::TouchListener::create();
    touch_->setSwallowTouches(true);
    touch_->onTouchBegan = [this](const engine::Touch& t) {
        engine::NodePtr target = target_.lock();
        // Returning false leaves the touch to the screen below. Swallowing applies to claimed
        // touches, those that begin on a live, running target.
        if (!target || !target->isRunning() || !guide::inside(target.get(), t.getLocation())) return false;
        guide::pressLook(target.get(), true);
        return true;
    };
    touch_->onTouchEnded = [this, me](const engine::Touch& t) {
        engine::NodePtr target = target_.lock();
        if (!target) return;
        guide::pressLook(target.get(), false);
        // Sliding off before release cancels the tap, and the hint stays for another try.
        if (!guide::inside(target.get(), t.getLocation())) return;
        // The claimed touch does not reach the widget by itself, so its listener is called
        // directly.
        if (auto* w = dynamic_cast<Widget*>(target.get())) w->doClickEventListener();
        // Set before the delayed close, because onClose reads it to decide whether to send the
        // next-step event.
        tapped_ = true;
        // Closed after the touch has been handled (the close ends this listener).
        engine::director().scheduler().scheduleOnce([me] {
            if (LayerManager* live = LayerManager::current()) live->close(me, true);
        }, 0);
    };
    touch_->onTouchCancelled = [this](const engine::Touch&) {
        if (engine::NodePtr target = target_.lock()) guide::pressLook(target.get(), false);
    };
    // The listener takes its priority from the holder's place in the scene, so the holder must
    // already be a child of the root.
    engine::director().eventDispatcher().addTouchListenerWithSceneGraphPriority(touch_, holder.get());
}

void Panel_weakguide::onClose() {
    if (tapped_ && bus()) bus()->dispatchEvent(Notify::EVENT_NEXT_GUIDE_STEP);
}

CLIENT_REGISTER_PANEL(Panel_weakguide)
