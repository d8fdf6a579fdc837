/*
 * Turns touches on a screen-wide layer into steering of the main role. onTouchBegan gives each
 * accepted touch to the joystick, the map or an actor, onTouchMoved turns the followed drag into a
 * map point, and endTouch closes it. The handlers share tracked_, the id of the one followed
 * touch, active_, which tells joystick from map, and actorTouch_. Moves and ends with other ids
 * are ignored. onOpen relies on the layer that init adds.
 */
#include "app/panels/main/Layer_minirocker.h"

#include <algorithm>

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/main/MainKit.h"
#include "app/scenes/UISceneGame.h"
#include "app/screen/ScreenContext.h"
#include "app/services/MainScreen.h"
#include "app/services/Provided.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Truncated to whole steps of 255: the base gets 153, the resting knob below 114 (from 114.75).
constexpr uint8_t kBaseOpacity = uint8_t(255 * 0.6);
constexpr uint8_t kKnobRest = uint8_t(255 * 0.45);

void touchMove(Vec2 p) {
    if (auto* s = services::live<RockerScene>()) s->findingTouchMove(p);
    else if (UISceneGame* g = UISceneGame::current()) g->findingTouchMove(p);
}
void touchEnd(Vec2 p) {
    if (auto* s = services::live<RockerScene>()) s->findingTouchEnd(p);
    else if (UISceneGame* g = UISceneGame::current()) g->findingTouchEnd(p);
}
bool ghostsTouched(Vec2 p) {
    if (auto* s = services::live<RockerScene>()) return s->handleGhostsTouched(p);
    UISceneGame* g = UISceneGame::current();
    return g && g->handleGhostsTouched(p);
}
// Empty when there is no scene to ask; onTouchMoved then steers from the screen centre.
std::optional<Vec2> rolePos() {
    if (auto* s = services::live<RockerScene>()) return s->mainRolePos();
    UISceneGame* g = UISceneGame::current();
    return g ? g->get_mainrole_pixespos() : std::nullopt;
}
}  // namespace

NodePtr Layer_minirocker::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_main_minirocker.csb");
    if (!w) return nullptr;
    auto layer = Layout::create();
    layer->setName("rocker_touch");
    layer->setContentSize(director().getVisibleSize());
    // The order -1 puts the touch layer behind the panel's own widgets.
    w->addChild(layer, -1);
    touchLayer_ = NodeRef(layer.get());
    return w;
}

void Layer_minirocker::onOpen(const PanelEvent&) {
    if (Widget* bg = control("img_rockerBg")) bg->setOpacity(kBaseOpacity);
    if (Widget* knob = control("btn_rocker")) {
        knob->setOpacity(kKnobRest);
        // The knob must not take touches itself, because the layer's listener does the dragging.
        knob->setTouchEnabled(false);
    }
    placeRocker(kDefaultPos);
    // The touch layer covers the screen from the layer's corner: put its origin at the screen's.
    if (Node* layer = touchLayer_.lock().get())
        if (Node* w = getWidget()) layer->setPosition(w->convertToNodeSpace(director().getVisibleOrigin()));
    registerLayerTouch();
}

void Layer_minirocker::registerLayerTouch() {
    Node* layer = touchLayer_.lock().get();
    if (!layer) return;
    auto l = TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](const Touch& t) { return onTouchBegan(t); };
    l->onTouchMoved = [this](const Touch& t) { onTouchMoved(t); };
    l->onTouchEnded = [this](const Touch& t) { onTouchEnded(t); };
    l->onTouchCancelled = [this](const Touch& t) { onTouchCancelled(t); };
    director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, layer);
}

// Open towards the left edge. With the panel's origin at the screen's corner the area is x below
// 220 and y between 95 and 220. The floor is an absolute screen height, while the other two limits
// follow the panel. The resting place is used and not rockerCenter_, so the area stays put when
// the joystick jumps to a finger.
bool Layer_minirocker::hitTest(Vec2 p) const {
    Node* w = getWidget();
    if (!w) return false;
    const Vec2 d = w->convertToWorldSpace(kDefaultPos);
    return p.x < d.x + kAreaReach && p.y < d.y + kAreaReach && p.y > kAreaFloor;
}

void Layer_minirocker::placeRocker(Vec2 at) {
    rockerCenter_ = at;
    for (const char* name : {"btn_rocker", "img_rockerBg"})
        if (Widget* c = control(name)) c->setPosition(at);
}

// Returns true to claim the touch; a refused touch gets no move or end here.
bool Layer_minirocker::onTouchBegan(const Touch& t) {
    const int64_t now = game::getTime();
    // Measured from the last accepted touch, since a refused one does not set the time: of touches
    // at 1000, 1040 and 1055 ms the second is refused and the third passes. Zero means that no
    // touch has come yet.
    if (lastTouchTime_ != 0 && now - lastTouchTime_ < kTouchGapMs) return false;
    lastTouchTime_ = now;
    const Vec2 p = t.location;
    const bool inArea = hitTest(p);
    // While the bar is not in its PK state, a touch first switches it, and only a touch in the
    // joystick area goes on to steer.
    if (services::BottomBar* bar = services::bottomBar(); bar && !bar->getPKState()) {
        bar->switchPanelState(0);
        if (!inArea) return false;
    }
    MainRole* r = mainkit::role();
    if (r) {
        r->_rockCliecked = true;
        r->stopSkillAutoMove();
    }
    if (!inArea) {
        Widget* block = control("layer_block");
        // Read before the actor test, but used after it: an actor under the finger wins even where
        // the block covers it.
        const bool blocked = block && block->isVisible() && block->hitTest(p);
        if (ghostsTouched(p)) {
            if (r) r->_rockCliecked = false;
            actorTouch_ = t.id;
            return true;
        }
        if (blocked) {
            if (r) r->_rockCliecked = false;
            return false;
        }
    }
    // One finger steers at a time; a second one is refused until endTouch clears the id.
    if (tracked_) return false;
    tracked_ = t.id;
    active_ = inArea;
    if (active_) {
        if (auto* knob = control<Button>("btn_rocker")) {
            knob->setHighlighted(true);
            knob->setOpacity(255);
        }
        // The joystick jumps under the finger, so the drag starts with no offset.
        if (Node* w = getWidget()) placeRocker(w->convertToNodeSpace(p));
    }
    return true;
}

void Layer_minirocker::onTouchMoved(const Touch& t) {
    if (!tracked_ || *tracked_ != t.id) return;
    if (!active_) {
        touchMove(t.location);
        return;
    }
    Node* w = getWidget();
    if (!w) return;
    Vec2 q = w->convertToNodeSpace(t.location);
    const Vec2 off = q - rockerCenter_;
    // Keeps the knob within the radius: an offset of (140, 0) is scaled by 70 / 140 to (70, 0).
    // The test also keeps a zero length out of the division.
    if (off.length() > kRadius) q = rockerCenter_ + off * (kRadius / off.length());
    if (Widget* knob = control("btn_rocker")) knob->setPosition(q);
    const Vec2 m = rolePos().value_or(Const::center());
    // Stretches the knob's offset to screen size. On a 1136 by 640 view k is about 9.14, so a full
    // push of 70 aims 640 points away from the role.
    const float k = std::min(Const::VISIBLE_WIDTH(), Const::VISIBLE_HEIGHT()) / kRadius;
    touchMove(m + (q - rockerCenter_) * k);
}

void Layer_minirocker::release() {
    if (auto* knob = control<Button>("btn_rocker")) {
        knob->setHighlighted(false);
        knob->setOpacity(kKnobRest);
    }
    placeRocker(kDefaultPos);
}

void Layer_minirocker::onTouchEnded(const Touch& t) { endTouch(t, false); }
void Layer_minirocker::onTouchCancelled(const Touch& t) { endTouch(t, true); }

void Layer_minirocker::endTouch(const Touch& t, bool cancelled) {
    if (actorTouch_ && *actorTouch_ == t.id) {
        actorTouch_.reset();
        return;
    }
    if (!tracked_ || *tracked_ != t.id) return;
    // The touch state is cleared before the scene and the event's listeners are called, so they
    // find no touch being followed.
    tracked_.reset();
    if (MainRole* r = mainkit::role()) r->_rockCliecked = false;
    const bool joystick = active_;
    active_ = false;
    if (joystick) release();
    // A cancelled map drag ends with nothing further; an ended one is a tap on the map.
    if (joystick || !cancelled) touchEnd(Const::center());
    if (joystick || cancelled) return;
    if (auto n = ctx().net())
        n->DispatchEvent(Notify::EVENT_MAP_TOUCHED, platform::Json{{"pos", {{"x", t.location.x}, {"y", t.location.y}}}});
}

CLIENT_REGISTER_PANEL(Layer_minirocker)
