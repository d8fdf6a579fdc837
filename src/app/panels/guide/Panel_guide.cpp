/*
 * Covers the screen with a touch-swallowing layer and passes on just those taps that begin and end
 * on the guide's target. onOpen prepares the layer, the hint and a repeating check, and onUpdate
 * supplies the target and hint text. An accepted tap runs the target's click listener and then
 * asks for the next step through the event bus, while closing the panel asks for the next guide.
 */
#include "app/panels/guide/Panel_guide.h"

#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Widget.h"
#include "platform/Clock.h"

using engine::ui::Widget;

engine::NodePtr Panel_guide::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_guide.csb"); }

void Panel_guide::onOpen(const PanelEvent&) {
    engine::Node* root = getWidget();
    hint_.bind(root);
    hint_.hide();
    auto* layer = root ? kit::find(root, "layer_touch") : nullptr;
    if (layer) {
        // The layer takes every touch of the screen.
        const engine::Size v = engine::director().getVisibleSize();
        layer->setContentSize(v);
        layer->setAnchorPoint({0.5f, 0.5f});
        if (engine::Node* parent = layer->getParent())
            layer->setPosition(parent->convertToNodeSpace({v.width / 2, v.height / 2}));
        layer->setTouchEnabled(true);
        layer->setSwallowTouches(true);
        layer->addTouchEventListener([this](Widget*, Widget::TouchEventType t) { onTouch(int(t)); });
        layer_ = engine::NodeRef(layer);
    }
    if (root) root->schedule([this](double) { check(); }, kCheckGap);
}

void Panel_guide::onUpdate(const PanelEvent& event) {
    target_ = event.target;
    // Kept beside the weak reference because a failed lock alone cannot tell a target that was
    // never given from one that has gone.
    hasTarget_ = static_cast<bool>(event.target);
    // A press begun on the previous target must not count as a tap on the new one.
    beganInside_ = false;
    engine::NodePtr target = target_.lock();
    if (!target) {
        hint_.hide();
        return;
    }
    hint_.show(target.get(), event.data.value("tips", std::string()), event.data.value("dir", std::string()));
}

void Panel_guide::check() {
    if (hasTarget_) {
        engine::NodePtr target = target_.lock();
        // A target can still exist after leaving the running scene, so both conditions are tested.
        if (!target || !target->isRunning()) {
            // The target went (its screen closed): end the guide rather than cover the screen.
            hasTarget_ = false;
            // Without a current guide manager the panel closes itself. hasTarget_ is already false
            // by now, so this ending is not repeated at the next check.
            if (GuideManager* g = GuideManager::current())
                g->stopCurGuide();
            else if (manager())
                manager()->close(panelName(), true);
            return;
        }
    }
    if (GuideManager* g = GuideManager::current()) g->checkCurGuide();
}

void Panel_guide::onTouch(int type) {
    auto* layer = dynamic_cast<Widget*>(layer_.lock().get());
    if (!layer) return;
    const auto t = Widget::TouchEventType(type);
    engine::NodePtr target = target_.lock();
    // With no target to tap, the end of a touch closes the overlay.
    if (!hasTarget_) {
        if (t == Widget::TouchEventType::ENDED) closeLater();
        return;
    }
    // The target has gone but check() has not noticed yet; the touch is dropped and the next check
    // ends the guide.
    if (!target) return;
    if (t == Widget::TouchEventType::BEGAN) {
        beganInside_ = guide::inside(target.get(), layer->getTouchBeganPosition());
        if (beganInside_) guide::pressLook(target.get(), true);
        return;
    }
    if (t != Widget::TouchEventType::ENDED && t != Widget::TouchEventType::CANCELED) return;
    if (!beganInside_) {
        // A touch that began off the target gives the default tip when it ends, but not when it is
        // cancelled.
        if (t == Widget::TouchEventType::ENDED)
            if (GuideManager* g = GuideManager::current()) g->notice(guide::kDefaultTips);
        return;
    }
    beganInside_ = false;
    guide::pressLook(target.get(), false);
    // A cancelled touch, or a release off the target, drops the pressed look without counting as a
    // tap.
    if (t != Widget::TouchEventType::ENDED || !guide::inside(target.get(), layer->getTouchEndPosition())) return;
    const int64_t now = platform::clock().nowMs();
    // Taps up to and including 500 ms after the last accepted one are ignored: after a tap at
    // 1000, one at 1500 is dropped and one at 1501 passes. Dropped taps do not extend the wait.
    if (lastTap_ && now - *lastTap_ <= kTapGapMs) return;
    lastTap_ = now;
    // The layer swallowed the touch, so the target's click listener has to be called by hand.
    if (auto* w = dynamic_cast<Widget*>(target.get())) w->doClickEventListener();
    hint_.hide();
    // The next step may close this overlay: it runs after the touch has been handled.
    engine::director().scheduler().scheduleOnce([] {
        if (LayerManager* lm = LayerManager::current()) lm->bus().dispatchEvent(Notify::EVENT_NEXT_GUIDE_STEP);
    }, 0);
}

void Panel_guide::closeLater() {
    // The name is captured instead of `this`, since the panel may be gone when the task runs.
    engine::director().scheduler().scheduleOnce([me = panelName()] {
        if (LayerManager* lm = LayerManager::current()) lm->close(me, true);
    }, 0);
}

void Panel_guide::onClose() {
    if (bus()) bus()->dispatchEvent(Notify::EVENT_NEXT_GUIDE);
}

CLIENT_REGISTER_PANEL(Panel_guide)
