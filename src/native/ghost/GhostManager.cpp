/*
 * Keeps one view per actor record in views_ and turns the observer calls of NetCC into placements,
 * moves and actions of those views. Handlers that move or animate an actor look its view up by id
 * and skip the view work when there is none. mainId_ and selected_ are ids into the same map, 0
 * meaning none, and are reset when their view is removed. update steps the views and then the
 * skill effects, both from copies of the lists, so that either list may change meanwhile.
 */
#include "native/ghost/GhostManager.h"

#include <algorithm>

#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"

namespace native {

namespace {
constexpr double kWalkSeconds = PixesMainAvatar::kWalkSeconds;
constexpr double kRunSeconds = PixesMainAvatar::kRunSeconds;
}  // namespace

CCGhostManager::CCGhostManager(NetCC& client, EventRegistry& events) : client_(client), events_(events) {
    client_.setObserver(this);
}

// The observer is taken off first, so the client cannot call into a manager whose views are going.
// client_ must outlive this object.
CCGhostManager::~CCGhostManager() {
    client_.setObserver(nullptr);
    remAllPixesGhost();
}

CCGhostManager& CCGhostManager::getInstance() {
    static CCGhostManager instance(NetCC::getInstance(), EventRegistry::instance());
    return instance;
}

// Writes the id only; the caller appends the fields and calls send(). As the buffer is shared, one
// request must be completed before the next begins.
ByteArray& CCGhostManager::request(uint16_t id) {
    SocketManager& s = socket_ ? *socket_ : SocketManager::getInstance();
    ByteArray& b = s.getSendByteArray();
    b.writeShort(id);
    return b;
}

void CCGhostManager::send() {
    SocketManager& s = socket_ ? *socket_ : SocketManager::getInstance();
    s.sendPacket();
}

void CCGhostManager::setMapLayer(engine::Node* layer) {
    layer_ = engine::NodeRef(layer);
    if (!layer) return;
    for (auto& [id, view] : views_)
        if (view->getParent() != layer) {
            // views_ still holds the view, so leaving the old parent does not destroy it.
            view->removeFromParent(false);
            layer->addChild(view);
        }
}

PixesGhost* CCGhostManager::getPixesGhostByID(uint32_t id) const {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : it->second.get();
}

// Also null when the view exists but is a plain PixesGhost.
PixesAvatar* CCGhostManager::getPixesAvatarByID(uint32_t id) const {
    if (id == 0) return nullptr;
    return dynamic_cast<PixesAvatar*>(getPixesGhostByID(id));
}

PixesMainAvatar* CCGhostManager::getMainAvatar() const {
    // The static_cast holds because onGhostAdded sets mainId_ only together with a
    // PixesMainAvatar.
    return mainId_ ? static_cast<PixesMainAvatar*>(getPixesGhostByID(mainId_)) : nullptr;
}

void CCGhostManager::selectSomeOne(uint32_t id) {
    // An id without a view counts as deselecting.
    if (id != 0 && !getPixesGhostByID(id)) id = 0;
    if (id == selected_) return;
    uint32_t old = selected_;
    // Set before the events, so a handler that asks for selectedId() gets the new one. The new
    // view is looked up only after the first event, since a handler may have removed it.
    selected_ = id;
    if (PixesGhost* v = getPixesGhostByID(old)) events_.raise(Callback::SELECT_SOME_ONE, {int64_t(0), static_cast<engine::Node*>(v)});
    if (PixesGhost* v = getPixesGhostByID(id)) events_.raise(Callback::SELECT_SOME_ONE, {int64_t(1), static_cast<engine::Node*>(v)});
}

std::vector<PixesGhost*> CCGhostManager::hits(engine::Vec2 point, int type) const {
    engine::Node* layer = mapLayer();
    engine::Vec2 p = layer ? layer->convertToNodeSpace(point) : point;
    std::vector<PixesGhost*> out;
    for (const auto& [id, view] : views_) {
        // The own figure is never a hit, so a touch on it reaches what stands behind.
        if (!view->isVisible() || id == mainId_) continue;
        if (type != 0 && view->ghostType() != type) continue;
        if (view->hitRect().containsPoint(p)) out.push_back(view.get());
    }
    // Front-most first: the higher z draws later; among equals the later arrival draws later.
    std::sort(out.begin(), out.end(), [](PixesGhost* a, PixesGhost* b) {
        if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() > b->getLocalZOrder();
        return a->arrivalOrder() > b->arrivalOrder();
    });
    return out;
}

uint32_t CCGhostManager::isTouchGhost(engine::Vec2 point, int type) const {
    auto h = hits(point, type);
    return h.empty() ? 0 : h.front()->id();
}

std::vector<uint32_t> CCGhostManager::isTouchGhosts(engine::Vec2 point, int type) const {
    std::vector<uint32_t> out;
    for (PixesGhost* v : hits(point, type)) out.push_back(v->id());
    return out;
}

void CCGhostManager::updatePlayerName() {
    for (auto& [id, view] : views_)
        if (view->ghostType() == GHOST_PLAYER || view->ghostType() == GHOST_THIS) view->updateName();
}

void CCGhostManager::remAllEffect() {
    for (auto& [id, view] : views_) view->remAllEffects();
}

// Skill animations are effects played on the map layer itself at the target tile.
void CCGhostManager::remAllSkill() {
    // Moved out before the removals, so code running during one finds skills_ already empty.
    auto skills = std::move(skills_);
    skills_.clear();
    for (auto& node : skills) node->removeFromParent();
}

void CCGhostManager::onGhostCast(NetGhost& g, int, uint32_t target, TilePos tile, int effectId, int) {
    // A known target's present tile replaces the tile passed in, as the target may have moved.
    if (NetGhost* t = target ? client_.getGhostByID(target) : nullptr) tile = {t->x(), t->y()};
    PixesGhost* caster = getPixesGhostByID(g.id());
    if (caster) {
        // Each difference of comparisons is a sign: a target at x 7 seen from x 4 gives 1. When
        // dirOf finds no direction, the caster keeps its own.
        int dir = dirOf((tile.x > g.x()) - (tile.x < g.x()), (tile.y > g.y()) - (tile.y < g.y()));
        if (dir < 0) dir = caster->dir();
        // The own figure casts in its action cycle (after a step under way), the others at once.
        if (g.id() == mainId_) static_cast<PixesMainAvatar*>(caster)->castMagic(dir);
        else caster->playAction(STATE_MAGIC, dir, PixesMainAvatar::kMagicSeconds);
    }
    if (effectId <= 0) return;
    engine::Node* layer = mapLayer();
    auto node = EffectNode::create(effectId, 1);
    if (!node) return;
    // Must precede addChild, or onEnter would start the node's timer and update() would step it a
    // second time.
    node->setManualStep(true);
    const LogicMap* m = map();
    if (m) node->setPosition(m->tileCenterX(tile.x), m->tileCenterY(tile.y));
    node->setName("skill_" + std::to_string(++skillSerial_));
    // Views use about four z steps per row, so 1 << 20 (1048576) lies above all rows up to some
    // 262000.
    if (layer) layer->addChild(node, 1 << 20);
    skills_.push_back(node);
}

void CCGhostManager::onGhostHpChanged(NetGhost& g) {
    if (PixesGhost* v = getPixesGhostByID(g.id())) v->refreshBlood();
}

void CCGhostManager::onGhostRevived(NetGhost& g) {
    // A time of 0 starts no countdown, so the idle pose stays. This is also how a view leaves the
    // death pose, which its own update() never ends.
    if (PixesGhost* v = getPixesGhostByID(g.id())) v->playAction(STATE_IDLE, v->dir(), 0);
}

// The map and both ids are emptied before the views leave the layer, so lookups made meanwhile
// find nothing. A lost selection raises no event here, nor in onMapEntered and onGhostRemoved.
void CCGhostManager::remAllPixesGhost() {
    auto views = std::move(views_);
    views_.clear();
    mainId_ = 0;
    selected_ = 0;
    for (auto& [id, view] : views) view->removeFromParent();
}

void CCGhostManager::update(double dt) {
    // Views may leave while stepping (a callback of the main avatar); step a snapshot.
    std::vector<std::shared_ptr<PixesGhost>> snapshot;
    snapshot.reserve(views_.size());
    for (auto& [id, view] : views_) snapshot.push_back(view);
    for (auto& view : snapshot) view->update(dt);
    if (!skills_.empty()) {
        auto skills = skills_;
        for (auto& s : skills) s->step(dt);
        // A finished effect has already left the layer by itself; this drops the list's hold on
        // it.
        std::erase_if(skills_, [](const std::shared_ptr<EffectNode>& s) { return s->finished(); });
    }
}

void CCGhostManager::onMapEntered(const LogicMap&) {
    NetGhost* me = client_.getMainGhost();
    for (auto it = views_.begin(); it != views_.end();) {
        // Only the own view crosses to the new map; it keeps its state, which onMapChanged() then
        // adjusts.
        if (it->first != mainId_) {
            it->second->removeFromParent();
            if (selected_ == it->first) selected_ = 0;
            it = views_.erase(it);
        } else {
            ++it;
        }
    }
    if (PixesMainAvatar* a = getMainAvatar(); a && me) {
        a->placeAt({me->x(), me->y()}, me->dir());
        a->onMapChanged();
    }
}

void CCGhostManager::onGhostAdded(NetGhost& g) {
    // An actor added again gets a new view; without this the old one would stay on the layer with
    // no entry in views_.
    onGhostRemoved(g.id());
    std::shared_ptr<PixesGhost> view;
    if (g.type() == GHOST_THIS) {
        view = std::make_shared<PixesMainAvatar>(*this, g.id());
        mainId_ = g.id();
    } else if (isAvatarType(g.type())) {
        view = std::make_shared<PixesAvatar>(*this, g.id(), g.type());
    } else {
        view = std::make_shared<PixesGhost>(*this, g.id(), g.type());
    }
    view->placeAt({g.x(), g.y()}, g.dir());
    // The view enters views_ only after this setup, so a handler of the events raised here cannot
    // find it by id yet and has to use the nodes handed over.
    view->handleAvatarChange();
    view->updateName();
    view->refreshBlood();
    if (g.dead()) view->playAction(STATE_DIE, g.dir(), 0);
    views_[g.id()] = view;
    if (engine::Node* layer = mapLayer()) layer->addChild(view);
}

void CCGhostManager::onGhostMet(NetGhost& g) {
    if (!getPixesGhostByID(g.id())) return;
    events_.raise(Callback::SET_AVATAR_SCALE, {int64_t(g.id())});
    // Looked up a second time because a handler of the event above may have removed the view.
    if (g.type() == GHOST_PLAYER && getPixesGhostByID(g.id()))
        events_.raise(Callback::AFTER_ADD_NET_GHOST, {int64_t(g.id())});
}

void CCGhostManager::onGhostRemoved(uint32_t id) {
    auto it = views_.find(id);
    if (it == views_.end()) return;
    // This copy keeps the view alive between the erase and its removal from the parent.
    auto view = it->second;
    views_.erase(it);
    if (selected_ == id) selected_ = 0;
    if (mainId_ == id) mainId_ = 0;
    view->removeFromParent();
}

void CCGhostManager::onGhostMoved(NetGhost& g, int kind) {
    PixesGhost* v = getPixesGhostByID(g.id());
    if (!v) return;
    // Kind 0 jumps to the tile, 2 runs, and any other value walks.
    if (kind == 0) v->placeAt({g.x(), g.y()}, g.dir());
    else v->moveTo({g.x(), g.y()}, g.dir(), kind == 2 ? STATE_RUN : STATE_WALK, kind == 2 ? kRunSeconds : kWalkSeconds);
}

void CCGhostManager::onGhostTurned(NetGhost& g) {
    if (PixesGhost* v = getPixesGhostByID(g.id())) v->setDirection(g.dir());
}

void CCGhostManager::onGhostAttack(NetGhost& g, uint32_t) {
    if (PixesGhost* v = getPixesGhostByID(g.id())) v->playAction(STATE_ATTACK, g.dir(), PixesMainAvatar::kAttackSeconds);
}

void CCGhostManager::onGhostLookChanged(NetGhost& g) {
    if (PixesGhost* v = getPixesGhostByID(g.id())) {
        v->handleAvatarChange();
        v->updateName();
    }
}

void CCGhostManager::onGhostDied(NetGhost& g) {
    PixesGhost* v = getPixesGhostByID(g.id());
    if (v) {
        v->playAction(STATE_DIE, v->dir(), 0);
        v->refreshBlood();
    }
    if (g.id() == mainId_)
        if (PixesMainAvatar* me = getMainAvatar()) {
            // A dead figure goes nowhere: its walk and queued actions end.
            me->clearAutoMove();
            me->remAllAction();
        }
    // Raised even without a view; the node handed over is then null.
    events_.raise(Callback::GHOST_DIE, {int64_t(g.id()), static_cast<engine::Node*>(v)});
}

void CCGhostManager::onGhostInjured(NetGhost& g, int change, uint32_t) {
    PixesGhost* v = getPixesGhostByID(g.id());
    if (v) v->refreshBlood();
    float height = v ? v->figureHeight() : 0;
    // Only a view that stands idle flinches, for 0.3 s, so a hit does not cut short a walk or an
    // attack.
    if (v && !v->moving() && v->state() == STATE_IDLE && g.id() != mainId_) v->playAction(STATE_INJURY, v->dir(), 0.3);
    events_.raise(Callback::ATTACK_SHUNZHAN, {int64_t(change), int64_t(g.id()), double(height)});
    if (g.id() == mainId_) events_.raise(Callback::ON_ATTACKED, {int64_t(0)});
}

void CCGhostManager::onMainStepAnswer(bool accepted, int x, int y) {
    if (PixesMainAvatar* a = getMainAvatar()) a->onStepAnswer(accepted, x, y);
}

void CCGhostManager::onAllGhostsRemoved() { remAllPixesGhost(); }

}  // namespace native
