/*
 * Keeps a record for each actor and the current map in step with the server's messages.
 * handleMessage reads the id, lets one apply method take the body, then rewinds the buffer for the
 * next reader. An apply method reads its fields first and changes nothing if the buffer went bad;
 * after that it writes the record and, where needed, tells the observer and raises a callback.
 * ghosts_ owns the records, order_ holds the same ids by arrival, and mainId_ is the own role or
 * 0; putGhost and removeGhost keep the three in step.
 */
#include "native/NetCC.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "native/ActorTail.h"
#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "native/map/MapFormat.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Log.h"

namespace native {

namespace {

// Distance along the longer axis: from (2, 3) to (5, 10) it is max(3, 7) = 7. The subtraction runs
// in 64 bits because two ints can lie further apart than an int holds, and the result is capped to
// fit the return type.
int chebyshev(int ax, int ay, int bx, int by) {
    const int64_t d = std::max(std::abs(int64_t{ax} - bx), std::abs(int64_t{ay} - by));
    return static_cast<int>(std::min<int64_t>(d, INT32_MAX));
}

// A tile coordinate from a 32-bit field: far beyond any map, but clear of overflow in the
// arithmetic the views do with it.
int64_t wireTile(int32_t v) { return std::clamp<int64_t>(v, -(int64_t{1} << 20), int64_t{1} << 20); }

// A map the client has no file for: open ground, large enough for what the server reports.
std::unique_ptr<LogicMap> openMap(const std::string& id, int w, int h) {
    // A side of zero or less counts as not given and becomes 256; a larger one is cut to kMaxSide.
    w = std::clamp(w > 0 ? w : 256, 1, mapfile::kMaxSide);
    h = std::clamp(h > 0 ? h : 256, 1, mapfile::kMaxSide);
    // 48 by 32 pixels a tile, the same figures pixesPosToLogicPos divides by when there is no map.
    return std::make_unique<LogicMap>(id, w, h, 48, 32);
}

}  // namespace

NetCC::NetCC(EventRegistry& events) : events_(events), mapDir_(mapfile::defaultDir()) {}
NetCC::~NetCC() = default;

NetCC& NetCC::getInstance() {
    static NetCC instance(EventRegistry::instance());
    return instance;
}

void NetCC::attach(SocketManager& socket) {
    // The tap holds a bare pointer to this object, so the object must live for as long as the
    // socket may call the tap.
    socket.setMessageTap([this](ByteArray& message) { handleMessage(message); });
}

void NetCC::setNetMsgListen(int id, bool listen) {
    if (listen)
        listened_.insert(id);
    else
        listened_.erase(id);
}

void NetCC::handleMessage(ByteArray& message) {
    // Kept before the id is read, so that both ways out can put the buffer back to it.
    size_t start = message.position();
    uint16_t id = message.readUShort();
    if (message.bad()) {
        message.setPosition(start);
        return;
    }
    // A listened-only message that is not marked stays unread past its id, so it cannot turn the
    // buffer bad below.
    const bool listened = isListened(id);
    switch (id) {
        case msg::cNotifyCharacterLoad: if (listened) applyCharacterLoad(message); break;
        case msg::cNotifyMapEnter: if (listened) applyMapEnter(message); break;
        case msg::cNotifyMapMeet: if (listened) applyMapMeet(message); break;
        case msg::cNotifyMapBye: if (listened) applyMapBye(message); break;
        case msg::cNotifyMapOption: if (listened) applyMapOption(message); break;
        case msg::cNotifyMapConn: if (listened) applyMapConn(message); break;
        case msg::cNotifyForceMove: if (listened) applyForceMove(message); break;
        case msg::cNotifyAvatarChange: if (listened) applyAvatarChange(message); break;
        case msg::cNotifyHPMPChange: if (listened) applyHPMP(message); break;
        case msg::cNotifyInjury: if (listened) applyInjury(message); break;
        case msg::cNotifyDie: if (listened) applyDie(message); break;
        case msg::cNotifyVipChange: if (listened) applyVip(message); break;
        case msg::cNotifyGuildInfo: if (listened) applyGuildInfo(message); break;
        // Minimap NPCs are the game client's alone; nothing here keeps them.
        case msg::cNotifyMapMiniNpc: break;
        // Only this layer reads these.
        case msg::cNotifyWalk: applyMove(message, 1); break;
        case msg::cNotifyRun: applyMove(message, 2); break;
        case msg::cNotifyTurn: applyTurn(message); break;
        case msg::cNotifyAttack: applyAttack(message); break;
        case msg::cNotifyUseSkill: applyUseSkill(message); break;
        case msg::cResWalk:
        case msg::cResRun: applyStepAnswer(message); break;
        // A refused attack needs nothing undone: the swing is drawn and over.
        case msg::cResAttack: break;
        default: break;
    }
    // The apply methods return quietly on a short body; the bad state they leave behind is logged
    // here, once for all of them.
    if (message.bad()) {
        platform::log("netcc: msg 0x{:04X}: short or malformed message not applied", id);
        message.markReported();
    }
    message.setPosition(start);
}

void NetCC::initClient() {
    // The actors go first, so the observer hears of it while the old map still stands. The loss of
    // the map itself is not announced.
    remAllNetGhost();
    map_.reset();
}

void NetCC::remAllNetGhost() {
    ghosts_.clear();
    order_.clear();
    mainId_ = 0;
    // One call for the whole set, in place of onGhostRemoved for each. The records are already
    // freed here, so the observer must not follow pointers it kept to them.
    if (observer_) observer_->onAllGhostsRemoved();
}

NetGhost* NetCC::getGhostByID(uint32_t id) {
    auto it = ghosts_.find(id);
    return it == ghosts_.end() ? nullptr : it->second.get();
}

NetGhost* NetCC::getMainGhost() { return mainId_ ? getGhostByID(mainId_) : nullptr; }

// Walks order_, so among actors of the same name the one that arrived first wins. An empty name
// finds nothing, although records without a name hold an empty text.
NetGhost* NetCC::findGhostByName(const std::string& name) {
    if (name.empty()) return nullptr;
    for (uint32_t id : order_) {
        NetGhost* g = getGhostByID(id);
        if (g && g->name() == name) return g;
    }
    return nullptr;
}

std::vector<uint32_t> NetCC::getNearGhost(int type, bool alive) const {
    std::vector<uint32_t> out;
    for (uint32_t id : order_) {
        if (id == mainId_) continue;
        // at() throws on a missing id; this relies on order_ and ghosts_ holding the same ids.
        const NetGhost& g = *ghosts_.at(id);
        if (type != 0 && g.type() != type) continue;
        if (alive && g.dead()) continue;
        out.push_back(id);
    }
    return out;
}

NetGhost* NetCC::getNearestGhost(int type, bool alive) {
    NetGhost* me = getMainGhost();
    NetGhost* best = nullptr;
    int bestD = 0;
    for (uint32_t id : getNearGhost(type, alive)) {
        NetGhost* g = getGhostByID(id);
        // Without an own role every distance is 0, and the first candidate is returned.
        int d = me ? chebyshev(g->x(), g->y(), me->x(), me->y()) : 0;
        // The strict comparison keeps the earlier arrival when two are equally near.
        if (!best || d < bestD) best = g, bestD = d;
    }
    return best;
}

// Unlike getNearGhost this includes the own role and the dead. A range of 1 covers the tile and
// its eight neighbours.
std::vector<uint32_t> NetCC::getGhostsAroundPos(int x, int y, int type, int range) const {
    std::vector<uint32_t> out;
    for (uint32_t id : order_) {
        const NetGhost& g = *ghosts_.at(id);
        if (type != 0 && g.type() != type) continue;
        if (chebyshev(g.x(), g.y(), x, y) <= range) out.push_back(id);
    }
    return out;
}

// Range 0 leaves only actors standing exactly on the tile.
std::vector<uint32_t> NetCC::getGhostAtPos(int x, int y, int type) const { return getGhostsAroundPos(x, y, type, 0); }

// Returns a copy, so the caller's value outlives the status. An unknown actor and a status it does
// not carry give the same empty answer.
std::optional<StatusInfo> NetCC::getStatusInfo(uint32_t id, int status) const {
    auto it = ghosts_.find(id);
    if (it == ghosts_.end()) return std::nullopt;
    auto s = it->second->statuses().find(status);
    if (s == it->second->statuses().end()) return std::nullopt;
    return s->second;
}

TilePos NetCC::pixesPosToLogicPos(float x, float y) const {
    if (map_) return map_->pixesToLogic(x, y);
    // Pixel (100, 70) gives tile (2, 2): 100 / 48 and 70 / 32, both cut to whole numbers.
    return {int(x) / 48, int(y) / 32};
}

NetGhost& NetCC::putGhost(uint32_t id, int type) {
    auto it = ghosts_.find(id);
    if (it != ghosts_.end()) {
        // A known id is not rebuilt: the record keeps its other attributes and its place in
        // order_. A caller that wants a clean record removes the old one first, as applyMapMeet
        // does.
        it->second->setNetValue(net_type, int64_t(type));
        return *it->second;
    }
    auto g = std::make_unique<NetGhost>(id, type);
    // Taken before the pointer moves into the map. The record itself stays where it is on the
    // heap, so the reference also survives later growth of the map.
    NetGhost& ref = *g;
    ghosts_.emplace(id, std::move(g));
    order_.push_back(id);
    if (type == GHOST_THIS) mainId_ = id;
    return ref;
}

void NetCC::removeGhost(uint32_t id) {
    auto it = ghosts_.find(id);
    if (it == ghosts_.end()) return;
    // Told before the erase, so the observer can still look the record up. It must not add or
    // remove records in this call, because the iterator is used again right after it.
    if (observer_) observer_->onGhostRemoved(id);
    ghosts_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    if (id == mainId_) mainId_ = 0;
}

void NetCC::setMap(std::unique_ptr<LogicMap> map) {
    map_ = std::move(map);
    // A null map just clears the current one, without a word to the observer.
    if (map_ && observer_) observer_->onMapEntered(*map_);
}

void NetCC::applyCharacterLoad(ByteArray& m) {
    uint32_t id = m.readUInt();
    // In the format z is a text and i a number; values are counted from 1, so text(1) is the
    // first.
    auto v = m.getValues("ziiiiiiiiiiiiizi");
    if (m.bad() || id == 0) return;
    // A new id means another role, whose predecessor goes. The same id refreshes the record in
    // place.
    if (mainId_ && mainId_ != id) removeGhost(mainId_);
    NetGhost& g = putGhost(id, GHOST_THIS);
    g.setNetValue(net_name, v.text(1));
    // The order here is the wire order: entry 0 takes value 2, and so on up to entry 12 with value
    // 14.
    const int attrs[] = {net_job, net_gender, net_level, net_zslevel, net_cloth, net_weapon, net_wing, net_fashion,
                         net_hp, net_maxhp, net_mp, net_maxmp, net_vip};
    for (size_t i = 0; i < std::size(attrs); ++i) g.setNetValue(attrs[i], int64_t(v.integer(i + 2)));
    g.setNetValue(net_guild_name, v.text(15));
    g.setNetValue(net_guild_title, int64_t(v.integer(16)));
    // Zero HP means dead only if a maximum is known: 0 of 500 is dead, 0 of 0 is not.
    g.setNetValue(net_dead, int64_t(g.attr(net_hp) <= 0 && g.attr(net_maxhp) > 0 ? 1 : 0));
    if (observer_) observer_->onGhostAdded(g);
}

void NetCC::applyMapEnter(ByteArray& m) {
    auto v = m.getValues("ziiiizzziii");
    if (m.bad()) return;
    const std::string& mapId = v.text(1);
    // The new map's actors replace the old ones; the own role stays.
    std::vector<uint32_t> others;
    // The ids are copied first, because removeGhost erases from order_ and would break a loop over
    // it.
    for (uint32_t id : order_)
        if (id != mainId_) others.push_back(id);
    for (uint32_t id : others) removeGhost(id);
    std::unique_ptr<LogicMap> map;
    if (mapfile::isSafeMapId(mapId)) map = mapfile::load(mapDir_, mapId);
    // Text 6 is the second choice of file, tried when the map's own id gave none and the two
    // differ.
    if (!map && mapfile::isSafeMapId(v.text(6)) && v.text(6) != mapId) map = mapfile::load(mapDir_, v.text(6));
    // The last resort always yields a map, so map_ can be dereferenced for the observer below.
    if (!map) map = openMap(mapfile::isSafeMapId(mapId) ? mapId : "unnamed", v.integer(9), v.integer(10));
    if (map->name().empty()) map->setName(v.text(8));
    // Assigned directly and not through setMap, which would tell the observer before the own role
    // has its new position.
    map_ = std::move(map);
    if (NetGhost* me = getMainGhost()) {
        me->setNetValue(net_x, wireTile(v.integer(2)));
        me->setNetValue(net_y, wireTile(v.integer(3)));
        // The mask keeps the direction within 0 to 7; a 9 becomes 1.
        me->setNetValue(net_dir, int64_t(v.integer(4) & 7));
    }
    if (observer_) observer_->onMapEntered(*map_);
}

void NetCC::applyMapMeet(ByteArray& m) {
    // Read as signed, so that ids with the top bit set come out negative and are refused below
    // with 0.
    int32_t id = m.readInt();
    int type = m.readShort();
    auto texts = m.getValues("zzziiiiiii");
    // Declarators in one statement are evaluated left to right, so x is read before y. The reads
    // in this method must keep the wire order.
    int x = m.readShort(), y = m.readShort();
    int dir = m.readByte();
    int hp = m.readInt(), maxhp = m.readInt();
    int vip = m.readByte(), flags = m.readByte();
    auto rest = m.getValues("ii");
    int zs = m.readByte();
    auto tail = m.getValues("iiiiiiz");
    if (m.bad() || id <= 0) return;
    uint32_t uid = uint32_t(id);
    // uid is above 0 here, so a match means mainId_ is set and its record exists.
    if (uid == mainId_) {
        // The server's view of the own role: take its position only.
        NetGhost& me = *getMainGhost();
        me.setNetValue(net_x, int64_t(x));
        me.setNetValue(net_y, int64_t(y));
        me.setNetValue(net_dir, int64_t(dir & 7));
        if (observer_) observer_->onGhostMoved(me, 0);
        return;
    }
    bool fresh = getGhostByID(uid) == nullptr;
    // A repeated meet starts from an empty record, so statuses and old attributes do not carry
    // over. The observer hears a removal and then an addition, and the actor moves to the end of
    // order_.
    if (!fresh) removeGhost(uid);
    NetGhost& g = putGhost(uid, type);
    g.setNetValue(net_name, texts.text(1));
    g.setNetValue(net_love_name, texts.text(2));
    g.setNetValue(net_guild_name, texts.text(3));
    g.setNetValue(net_level, int64_t(texts.integer(4)));
    g.setNetValue(net_job, int64_t(texts.integer(5)));
    g.setNetValue(net_cloth, int64_t(texts.integer(6)));
    g.setNetValue(net_scale, int64_t(texts.integer(7)));
    g.setNetValue(net_weapon, int64_t(texts.integer(8)));
    g.setNetValue(net_mount, int64_t(texts.integer(10)));
    g.setNetValue(net_x, int64_t(x));
    g.setNetValue(net_y, int64_t(y));
    g.setNetValue(net_dir, int64_t(dir & 7));
    g.setNetValue(net_hp, int64_t(hp));
    g.setNetValue(net_maxhp, int64_t(maxhp));
    g.setNetValue(net_vip, int64_t(vip));
    // Bit 0 of flags is dead, bit 1 is boss. Flags 2 with 0 of 100 HP is a dead boss; flags 2 with
    // 0 of 0 HP is a living one.
    g.setNetValue(net_dead, int64_t((flags & 1) || (maxhp > 0 && hp <= 0) ? 1 : 0));
    g.setNetValue(net_isboss, int64_t((flags >> 1) & 1));
    g.setNetValue(net_fashion, int64_t(rest.integer(2)));
    g.setNetValue(net_zslevel, int64_t(zs));
    g.setNetValue(net_maxpower, int64_t(tail.integer(1)));
    g.setNetValue(net_teamid, int64_t(tail.integer(2)));
    g.setNetValue(net_bemonster, int64_t(tail.integer(3)));
    g.setNetValue(net_owner_id, int64_t(tail.integer(4)));
    g.setNetValue(net_ceffect, int64_t(tail.integer(5)));
    g.setNetValue(net_gender, int64_t(tail.integer(6)));
    g.setNetValue(net_img_name, tail.text(7));
    // For an item, value 6 of the first block and value 4 of the last are also stored under the
    // item's own attributes.
    if (type == GHOST_ITEM) {
        g.setNetValue(net_itemtype, int64_t(texts.integer(6)));
        g.setNetValue(net_item_owner, int64_t(tail.integer(4)));
    }
    if (observer_) observer_->onGhostAdded(g);
    events_.raise(Callback::MAP_MEET, {int64_t(uid)});
    // Looked up again, not taken from g: a listener of the callback may have removed the record.
    if (observer_ && getGhostByID(uid)) observer_->onGhostMet(*getGhostByID(uid));
}

void NetCC::applyMapBye(ByteArray& m) {
    int32_t id = m.readInt();
    // A bye for the own role is ignored, and one for an unknown actor raises no callback.
    if (m.bad() || id <= 0 || uint32_t(id) == mainId_ || !getGhostByID(uint32_t(id))) return;
    // Raised while the record still stands, so listeners can read it. removeGhost looks the id up
    // anew and copes if a listener was quicker.
    events_.raise(Callback::MAP_BYE, {int64_t(id)});
    removeGhost(uint32_t(id));
}

void NetCC::applyMapOption(ByteArray& m) {
    std::string mapId = m.readString();
    uint8_t f[11];
    for (auto& b : f) b = m.readByte();
    // Switches for a map other than the current one are dropped.
    if (m.bad() || !map_ || mapId != map_->mapId()) return;
    // Wire order: no-PK, PK allowed, auto revive, no interaction, actions locked, wander fight,
    // fight state, run through players, run through monsters, map kind, no hero.
    const int ids[9] = {map_pkprohibit, map_pkallow, map_autoalive, map_nointeract, map_lockaction,
                        map_wanderfight, map_fightstate, map_runplayer, map_runmonster};
    // Eleven bytes are read but nine are kept; the last two, map kind and no hero, have no switch
    // here.
    for (int i = 0; i < 9; ++i) map_->setSwitch(ids[i], f[i]);
}

void NetCC::applyMapConn(ByteArray& m) {
    auto v = m.getValues("zzziiiii");
    if (m.bad() || !map_ || v.text(1) != map_->mapId()) return;
    // The gate must lie on a tile of the current map, and its target id must pass the same test as
    // a map to be loaded.
    if (!map_->contains(v.integer(4), v.integer(5)) || !mapfile::isSafeMapId(v.text(2))) return;
    MapGate g;
    g.targetMap = v.text(2);
    g.targetName = v.text(3);
    g.x = v.integer(4);
    g.y = v.integer(5);
    g.targetX = v.integer(6);
    g.targetY = v.integer(7);
    // A size of 40 becomes 16, and a negative one 0.
    g.size = std::clamp(v.integer(8), 0, 16);
    map_->addGate(std::move(g));
}

void NetCC::applyMove(ByteArray& m, int kind) {
    uint32_t id = m.readUInt();
    int x = m.readShort(), y = m.readShort();
    int dir = m.readByte();
    // The own role's steps come back through applyStepAnswer instead, so its record is left alone
    // here.
    if (m.bad() || id == mainId_) return;
    NetGhost* g = getGhostByID(id);
    if (!g) return;
    g->setNetValue(net_x, int64_t(x));
    g->setNetValue(net_y, int64_t(y));
    g->setNetValue(net_dir, int64_t(dir & 7));
    if (observer_) observer_->onGhostMoved(*g, kind);
}

void NetCC::applyForceMove(ByteArray& m) {
    uint32_t id = m.readUInt();
    int x = m.readShort(), y = m.readShort();
    int dir = m.readByte();
    // No test for the own role, unlike applyMove: the server may place it too.
    if (m.bad()) return;
    NetGhost* g = getGhostByID(id);
    if (!g) return;
    g->setNetValue(net_x, int64_t(x));
    g->setNetValue(net_y, int64_t(y));
    g->setNetValue(net_dir, int64_t(dir & 7));
    if (observer_) observer_->onGhostMoved(*g, 0);
}

void NetCC::applyTurn(ByteArray& m) {
    uint32_t id = m.readUInt();
    int dir = m.readByte();
    if (m.bad() || id == mainId_) return;
    if (NetGhost* g = getGhostByID(id)) {
        g->setNetValue(net_dir, int64_t(dir & 7));
        if (observer_) observer_->onGhostTurned(*g);
    }
}

void NetCC::applyAttack(ByteArray& m) {
    uint32_t id = m.readUInt();
    int dir = m.readByte();
    uint32_t target = m.readUInt();
    if (m.bad() || id == mainId_) return;
    if (NetGhost* g = getGhostByID(id)) {
        g->setNetValue(net_dir, int64_t(dir & 7));
        // The target goes on as a bare id and is not looked up, so the observer must allow for one
        // without a record.
        if (observer_) observer_->onGhostAttack(*g, target);
    }
}

void NetCC::applyUseSkill(ByteArray& m) {
    uint32_t caster = m.readUInt();
    int32_t skill = m.readInt();
    uint32_t target = m.readUInt();
    int x = m.readShort(), y = m.readShort();
    int32_t effect = m.readInt(), sound = m.readInt();
    if (m.bad()) return;
    NetGhost* g = getGhostByID(caster);
    if (!g) return;
    if (observer_) observer_->onGhostCast(*g, skill, target, {x, y}, effect, sound);
    // Target, tile and effect go to the observer alone; the callback carries caster, skill and
    // sound.
    events_.raise(Callback::CAST_SKILL, {int64_t(caster), int64_t(skill), int64_t(sound)});
}

void NetCC::applyAvatarChange(ByteArray& m) {
    uint32_t id = m.readUInt();
    auto v = m.getValues("iiiii");
    if (m.bad()) return;
    std::string error;
    // Parsed before the actor is looked up, so a bad tail is logged even for an unknown actor, and
    // before any write, so the record is never half changed.
    const auto tail = readActorTail(m, error);
    if (!tail) {
        // Nothing of it is applied; the game client's handler drops it too.
        platform::log("netcc: msg 0x{:04X}: actor {}: bad actor tail ({}); message dropped",
                      unsigned(msg::cNotifyAvatarChange), id, error);
        m.markReported();
        return;
    }
    NetGhost* g = getGhostByID(id);
    if (!g) return;
    g->setNetValue(net_cloth, int64_t(v.integer(1)));
    g->setNetValue(net_weapon, int64_t(v.integer(2)));
    g->setNetValue(net_mount, int64_t(v.integer(3)));
    g->setNetValue(net_wing, int64_t(v.integer(4)));
    g->setNetValue(net_fashion, int64_t(v.integer(5)));
    const ActorTailResult changed = applyActorTail(*g, *tail);
    if (observer_) observer_->onGhostLookChanged(*g);
    if (changed.protectBodyChanged && getGhostByID(id)) events_.raise(Callback::PROTECT_BODY, {int64_t(id)});
    // Status callbacks are for the own role only, and a negative value goes out as 0. They read
    // from changed, not from the record.
    if (id == mainId_)
        for (const auto& s : changed.statuses)
            events_.raise(Callback::MAINROLE_STATUS, {int64_t(s.key), int64_t(std::max(0, s.value)), int64_t(s.param)});
}

// HP of zero does not mark the actor dead here; that is left to applyDie. HP above zero does clear
// the mark.
void NetCC::applyHPMP(ByteArray& m) {
    uint32_t id = m.readUInt();
    auto v = m.getValues("iiiiiii");
    if (m.bad()) return;
    NetGhost* g = getGhostByID(id);
    if (!g) return;
    g->setNetValue(net_hp, int64_t(std::max(0, v.integer(1))));
    g->setNetValue(net_mp, int64_t(std::max(0, v.integer(2))));
    g->setNetValue(net_maxhp, int64_t(v.integer(3)));
    g->setNetValue(net_maxmp, int64_t(v.integer(4)));
    // HP back above zero after a death: revived.
    if (g->dead() && g->attr(net_hp) > 0) {
        g->setNetValue(net_dead, int64_t(0));
        if (observer_) observer_->onGhostRevived(*g);
    }
    if (observer_) observer_->onGhostHpChanged(*g);
    events_.raise(Callback::HPMP_CHANGE, {int64_t(id), g->attr(net_hp), g->attr(net_maxhp)});
}

void NetCC::applyInjury(ByteArray& m) {
    uint32_t id = m.readUInt();
    // hp is the new total, so change is not subtracted from anything; it is only passed to the
    // observer.
    int hp = m.readInt(), change = m.readInt();
    m.readInt();  // delay
    uint32_t attacker = m.readUInt();
    // Effect flags, power change and flag are the game client's; a message without them is
    // broken and dropped here as there.
    m.getValues("iii");
    if (m.bad()) return;
    NetGhost* g = getGhostByID(id);
    if (!g) return;
    g->setNetValue(net_hp, int64_t(std::max(0, hp)));
    if (observer_) observer_->onGhostInjured(*g, change, attacker);
    // The observer may not remove records, so the record still stands here.
    events_.raise(Callback::HPMP_CHANGE, {int64_t(id), g->attr(net_hp), g->attr(net_maxhp)});
}

void NetCC::applyDie(ByteArray& m) {
    uint32_t id = m.readUInt();
    m.readInt();  // delay
    if (m.bad()) return;
    NetGhost* g = getGhostByID(id);
    // A second death message for a dead actor is ignored, so observer and listeners hear of each
    // death once.
    if (!g || g->dead()) return;
    g->setNetValue(net_dead, int64_t(1));
    g->setNetValue(net_hp, int64_t(0));
    if (observer_) observer_->onGhostDied(*g);
    // The record stays until the server's bye, which raises the same callback again, so listeners
    // must accept it twice for one id.
    if (id != mainId_) events_.raise(Callback::MAP_BYE, {int64_t(id)});
}

void NetCC::applyVip(ByteArray& m) {
    int32_t id = m.readInt();
    int32_t vip = m.readInt();
    if (m.bad()) return;
    if (NetGhost* g = getGhostByID(uint32_t(id))) g->setNetValue(net_vip, int64_t(vip));
}

void NetCC::applyGuildInfo(ByteArray& m) {
    std::string name = m.readString();
    int32_t title = m.readInt();
    if (m.bad()) return;
    // The message carries no actor id: it is for the own role, and is dropped if none is loaded.
    if (NetGhost* me = getMainGhost()) {
        me->setNetValue(net_guild_name, std::move(name));
        me->setNetValue(net_guild_title, int64_t(title));
        if (observer_) observer_->onGhostLookChanged(*me);
    }
}

void NetCC::applyStepAnswer(ByteArray& m) {
    int32_t result = m.readInt();
    int x = m.readShort(), y = m.readShort();
    if (m.bad()) return;
    // Only a result of 100 counts as accepted. No record is changed here; the position is left to
    // the observer.
    if (observer_) observer_->onMainStepAnswer(result == 100, x, y);
}

}  // namespace native
