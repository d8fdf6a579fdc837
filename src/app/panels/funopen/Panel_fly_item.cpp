/*
 * Flies icons across the screen on one shared layer. fly() parks a record in pending() under a
 * number, because the open event carries only JSON, and onUpdate takes it out again by that
 * number. start() works out both ends and runs the movement, and landed() reports the arrival.
 * inAir_ counts the icons under way, and the layer closes once a delayed check finds it at zero.
 */
#include "app/panels/funopen/Panel_fly_item.h"

#include "app/manager/FunManager.h"
#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/services/MainScreen.h"
#include "engine/Director.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

namespace {

// Starts at 1, because onUpdate reads a missing flight number as 0 and that must match no record.
uint64_t nextId = 1;
// Flights handed to an open call, until the layer takes them.
std::map<uint64_t, FlightRecord>& pending() {
    static std::map<uint64_t, FlightRecord> p;
    return p;
}

// World coordinates let widgets under different parents be compared; start() converts them to the
// layer's own space.
engine::Vec2 centreOf(engine::Node& n) {
    const engine::Size s = n.getContentSize();
    return n.convertToWorldSpace({s.width / 2, s.height / 2});
}

}  // namespace


// Needs open() to reach onUpdate before it returns, since the map is checked straight afterwards.
// True means the layer took the record, not that an icon flew: a record without an item or an end
// is taken and then dropped.
bool Panel_fly_item::fly(LayerManager& lm, FlightRecord record) {
    const uint64_t id = nextId++;
    pending().emplace(id, std::move(record));
    lm.open(kName, PanelEvent(platform::Json{{"flight", id}}));
    // A layer that could not open (or is closing) leaves the flight behind: it is dropped.
    const bool taken = !pending().count(id);
    if (!taken) {
        pending().erase(id);
        platform::log("flights: the flying-icon layer did not take a flight");
    }
    return taken;
}

engine::NodePtr Panel_fly_item::init(const PanelEvent&) {
    auto w = engine::ui::Widget::create();
    w->setContentSize(engine::director().getVisibleSize());
    w->setName(kName);
    return w;
}

void Panel_fly_item::onUpdate(const PanelEvent& event) {
    const uint64_t id = event.data.value("flight", uint64_t(0));
    auto it = pending().find(id);
    if (it == pending().end()) {
        closeWhenIdle();
        return;
    }
    FlightRecord record = std::move(it->second);
    // Erased before the record is checked, because its absence from the map is what tells fly() it
    // was taken.
    pending().erase(it);
    if (!record.item || !record.hasEnd()) {
        closeWhenIdle();
        return;
    }
    start(std::move(record));
}

void Panel_fly_item::start(FlightRecord record) {
    engine::Node* layer = getWidget();
    if (!layer) return;
    // The bar or box that holds the end widget is opened before the widget's position is measured
    // below.
    if (record.endIsNode) {
        engine::NodePtr end = record.endNode.lock();
        if (record.pName == "minibottom") {
            if (services::BottomBar* bar = services::bottomBar()) bar->setToState("unfold");
        } else if (record.pName == "minitop" && end) {
            if (services::TopBar* top = services::topBar()) top->setBoxVisibleByBtn(end->getName(), true);
        }
    }
    const engine::Size v = engine::director().getVisibleSize();
    // Without a start point the icon sets out from the middle of the screen. A start widget
    // replaces either choice, and if it has gone the start is empty rather than falling back to
    // the middle.
    std::optional<engine::Vec2> from = record.startPoint.value_or(engine::Vec2{v.width / 2, v.height / 2});
    if (record.startIsNode) {
        engine::NodePtr n = record.startNode.lock();
        from = n ? std::optional(centreOf(*n)) : std::nullopt;
    }
    std::optional<engine::Vec2> to = record.endPoint;
    if (record.endIsNode) {
        engine::NodePtr n = record.endNode.lock();
        to = n ? std::optional(centreOf(*n)) : std::nullopt;
    }
    if (!from || !to) {
        // A start or end widget that has gone: the flight is dropped.
        closeWhenIdle();
        return;
    }
    // This strong reference keeps the item alive while it leaves its old parent and after
    // record.item is reset below.
    engine::NodePtr item = record.item;
    item->setAnchorPoint({0.5f, 0.5f});
    item->setPosition(layer->convertToNodeSpace(*from));
    const engine::Vec2 end = layer->convertToNodeSpace(*to);
    if (item->getParent()) item->removeFromParent();
    layer->addChild(item);
    // Paired with the decrement in landed(); until then the count stops closeWhenIdle from closing
    // the layer.
    ++inAir_;
    std::vector<engine::ActionPtr> seq;
    if (record.delayTime > 0) seq.push_back(engine::DelayTime::create(record.delayTime));
    // The optional hop is relative to where the icon stands, while the MoveTo after it has a fixed
    // target, so the icon ends at the same point with or without the hop.
    if (record.jumpData) {
        const auto& j = *record.jumpData;
        seq.push_back(engine::EaseAction::create(engine::JumpBy::create(j.time, {j.x, j.y}, j.h, 1), engine::EaseKind::Out));
    }
    seq.push_back(engine::EaseAction::create(engine::MoveTo::create(record.flyTime, end), engine::EaseKind::SineOut));
    // The layer keeps the item (its child); the landing holds it weakly, so no cycle keeps it.
    record.item.reset();
    // Shared so that copies of the callback all refer to one record.
    auto shared = std::make_shared<FlightRecord>(std::move(record));
    engine::NodeRef self(layer), itemRef(item);
    seq.push_back(engine::CallFunc::create([this, self, shared, itemRef] {
        // The layer may have gone before the action ends, so this is tested before any member is
        // used.
        if (!self.alive()) return;
        landed(*shared, itemRef);
    }));
    item->runAction(engine::Sequence::create(seq));
}

void Panel_fly_item::landed(const FlightRecord& record, const engine::NodeRef& ref) {
    // Lowered before the callback runs. If the callback starts another flight the count rises
    // again, and the delayed idle check then leaves the layer open.
    --inAir_;
    // Removed after the action that calls this has finished with its target.
    engine::director().scheduler().scheduleOnce([ref] {
        if (engine::NodePtr n = ref.lock()) n->removeFromParent();
    }, 0);
    if (!record.mGuide.empty())
        if (GuideManager* g = GuideManager::current()) g->addGuide(record.mGuide);
    if (record.callback) record.callback();
    closeWhenIdle();
}

void Panel_fly_item::closeWhenIdle() {
    // Looked at after the current open or landing has finished; the timer ends with the layer.
    if (engine::Node* layer = getWidget())
        layer->scheduleOnce([this] {
            if (inAir_ == 0 && manager()) manager()->close(panelName(), true);
        }, 0);
}

// Sent once when the layer closes, not after each landing, so several icons in the air together
// lead to a single call.
void Panel_fly_item::onClose() {
    if (bus()) bus()->dispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", FunManager::kCheckShowFunc}});
}

CLIENT_REGISTER_PANEL(Panel_fly_item)
