/*
 * Turns an experience change into either a celebration or an immediate refresh of the experience
 * bar. onChange asks the concrete panel whether it takes the change, then starts playOnce, which
 * chains the effect plays until celebrationEnded hands a spark to expflight::fly. The two panels
 * differ only in their hooks: one hides its widget and lives on, the other closes itself. Since
 * closing may end the object, values needed later are copied out before the end hook runs.
 */
#include "app/panels/main/ExpBanners.h"

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/funopen/Panel_fly_item.h"
#include "app/panels/main/Layer_minibottom.h"
#include "app/panels/main/MainKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/MainScreen.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/Actions.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using platform::Json;

namespace {

constexpr const char* kCelebration = "900030";
constexpr const char* kSpark = "900032";

// Converts the middle of the node's own box: a 40 by 20 node gives the world position of its local
// point (20, 10).
Vec2 worldCentre(const Node& n) {
    const Size s = n.getContentSize();
    return n.convertToWorldSpace({s.width / 2, s.height / 2});
}

// Text for a level or experience figure. Integers and strings pass as they are, other numbers go
// through a checked conversion to a whole number, and anything else gives an empty text.
std::string figure(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return std::to_string(platform::checkedInt<int64_t>(v.get<double>()));
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

namespace expflight {

void barChange() {
    if (auto n = screen::ctx().net()) n->DispatchEvent(Notify::EVENT_EXPBAR_CHANGE);
}

// Each path ends in barChange, at once or on arrival, so the bar is told even without a layer
// manager, a bar or a flight.
void fly(LayerManager* lm, NodeRef startNode, Vec2 startPoint, bool startIsNode, float endScale) {
    auto* bar = dynamic_cast<Layer_minibottom*>(services::bottomBar());
    if (!lm || !bar || bar->isRunningExp()) {
        // A running bar takes the change as pending and shows the latest values after its run.
        barChange();
        return;
    }
    auto spark = Node::create();
    MyUtil::showBinEffect(kSpark, spark.get());
    spark->setScale(0.9f);
    // Shrinks over the same 0.9 s as the flight, so the spark reaches its end scale as it arrives.
    spark->runAction(ScaleTo::create(ExpBanner::kFlightSeconds, endScale));
    FlightRecord r;
    r.item = spark;
    if (startIsNode) {
        r.startNode = std::move(startNode);
        r.startIsNode = true;
    } else {
        r.startPoint = startPoint;
    }
    r.endPoint = bar->expProgressWorldPos();
    r.flyTime = ExpBanner::kFlightSeconds;
    r.callback = [] { barChange(); };
    if (!Panel_fly_item::fly(*lm, std::move(r))) barChange();
}

}  // namespace expflight

// ---- the shared mechanism ----

void ExpBanner::closeSelf() {
    if (LayerManager* lm = manager()) lm->close(panelName(), true);
}

void ExpBanner::listenExp() {
    listeners().addEventListener(Notify::EVENT_EXP_CHANGE, [this](Event&) { onChange(); });
}

void ExpBanner::onChange() {
    if (!takes()) return;
    atChange();
    auto n = ctx().net();
    const int32_t gain = n ? n->character()->mCharacter.ExperienceChangeValue.value_or(0) : 0;
    // Exactly 100000 is not celebrated, 100001 is. A change during a running celebration also
    // takes the lower path and does not restart the count.
    if (gain > kThreshold && !running_) {
        atCelebrationStart();
        MyUtil::runNumber(control<ui::Text>(twin_.amount), Json(0), Json(gain));
        // Set before playOnce: without a host the plays end synchronously and celebrationEnded
        // clears the flag, which a later assignment would leave stuck on true.
        running_ = true;
        plays_ = 0;
        playOnce();
        return;
    }
    atNoCelebration();
    expflight::barChange();
}

void ExpBanner::playOnce() {
    Node* host = twin_.effectHost ? control(twin_.effectHost) : getWidget();
    // The effect's callback can outlive the panel. life_ dies with the object, so an expired
    // pointer means that `this` must not be touched.
    std::weak_ptr<int> life = life_;
    auto ended = [this, life] {
        if (life.expired()) return;
        ++plays_;
        if (plays_ < kPlays) playOnce();
        else celebrationEnded();
    };
    if (!host) {
        // Nothing to play on: the play counts as ended at once, so the chain still reaches
        // celebrationEnded and the bar is told.
        ended();
        return;
    }
    // A fresh sprite for each play: the effect holder removes itself at the end of the play.
    MyUtil::BinEffectOptions o;
    o.loop = 1;
    MyUtil::showBinEffect(kCelebration, host, o, ended);
}

void ExpBanner::celebrationEnded() {
    // Cleared before the end hook, so that onClose of the level-up screen does not report an
    // interrupted celebration and tell the bar early.
    running_ = false;
    NodeRef node;
    Vec2 point;
    bool isNode = false;
    // Asked before the end hook, while the widgets that give the start position are still there.
    flightStart(node, point, isNode);
    LayerManager* lm = manager();
    const float endScale = twin_.endScale;
    // The level-up screen closes here; nothing of this object is used after it.
    atCelebrationEnd();
    expflight::fly(lm, std::move(node), point, isNode, endScale);
}

// ---- Panel_addexp ----

Panel_addexp* Panel_addexp::live() {
    LayerManager* lm = LayerManager::current();
    Panel* p = lm ? lm->getPanelByName("Panel_addexp") : nullptr;
    return p && p->getWidget() ? dynamic_cast<Panel_addexp*>(p) : nullptr;
}

NodePtr Panel_addexp::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_addexp.csb");
    if (root) root->setVisible(false);
    return root;
}

void Panel_addexp::onOpen(const PanelEvent&) {
    if (Node* w = getWidget()) w->setVisible(false);
    listenExp();
}

// Leaves the change to the level-up screen while that is open, so one gain is not celebrated
// twice.
bool Panel_addexp::takes() const {
    LayerManager* lm = manager();
    return !(lm && lm->isPanelOpened("Panel_levelup"));
}

void Panel_addexp::atChange() {
    if (Node* w = getWidget()) w->setVisible(false);
}

void Panel_addexp::atCelebrationStart() {
    if (Node* w = getWidget()) w->setVisible(true);
}

void Panel_addexp::atCelebrationEnd() {
    if (Node* w = getWidget()) w->setVisible(false);
}

// A node can be handed over because this panel is only hidden at the end, not closed.
void Panel_addexp::flightStart(NodeRef& node, Vec2&, bool& isNode) const {
    node = NodeRef(control("fnt_exp"));
    isNode = true;
}

// ---- Panel_levelup ----

NodePtr Panel_levelup::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_levelup.csb"); }

void Panel_levelup::onOpen(const PanelEvent&) {
    listenExp();
    // Counted from the first opening: a later opening only replaces the figures.
    if (Node* w = getWidget()) w->scheduleOnce([this] { closeSelf(); }, kLifeSeconds);
}

void Panel_levelup::onUpdate(const PanelEvent& event) {
    const Json& d = event.data;
    const bool complete = d.is_object() && d.contains("exp") && d.contains("dlv") && !d["exp"].is_null() &&
                          !d["dlv"].is_null();
    // Both figures must be present and not null; otherwise the screen closes rather than show half
    // of them.
    if (!complete) {
        closeSelf();
        return;
    }
    if (auto* level = control<ui::Text>("atlas_level")) level->setString(figure(d["dlv"]));
    if (auto* exp = control<ui::Text>("atlas_exp")) exp->setString(figure(d["exp"]));
}

void Panel_levelup::onClose() {
    // Closed during its celebration (its 4 s ran out): the bar would keep the old values until
    // the next change, so it is told now.
    if (isRunningExpAction()) expflight::barChange();
}

bool Panel_levelup::takes() const {
    auto n = ctx().net();
    const int32_t flag = n ? n->character()->mCharacter.mExpChangeFlag.value_or(0) : 0;
    // The range is open below and closed above: 1000 is refused, 1001 and 1100 are taken.
    return flag > 1000 && flag <= 1100;
}

void Panel_levelup::atCelebrationEnd() { closeSelf(); }
void Panel_levelup::atNoCelebration() { closeSelf(); }

// Gives a fixed point, since the widget goes away with the screen before the spark starts.
void Panel_levelup::flightStart(NodeRef&, Vec2& point, bool& isNode) const {
    Node* exp = control("atlas_exp");
    point = exp ? worldCentre(*exp) : Vec2{};
    isNode = false;
}

CLIENT_REGISTER_PANEL(Panel_addexp)
CLIENT_REGISTER_PANEL(Panel_levelup)
