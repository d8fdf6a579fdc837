/*
 * Keeps the actors of all maps and, for each role, the set of actor ids its client has been told
 * of (seen_). A request is traced from session number to role id to actor, so it has an effect
 * only after enterGame has linked the three. Steps pass stepAllowed and then refreshSight, which
 * compares distance with seen_ and sends a meet, a move or a bye. Turns, attacks and changed looks
 * go to the roles whose set holds the actor, without measuring distance again. Closed sessions are
 * swept out before requests are handled, because sessions_ holds plain pointers.
 */
#include "testserver/world/World.h"

#include <algorithm>
#include <cstdlib>

#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "native/map/MapFormat.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/world/ActorLooks.h"

namespace testserver {

namespace {

// Distance in steps when a diagonal step counts as one: from (0,0) to (3,2) it is 3.
int cheb(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }
// The ornament change (the game client's message; the native layer does not read it).
constexpr uint16_t kOrnamentChange = 0x79E2;

}  // namespace

World::World(GameServer& server, std::string mapDir) : server_(server), mapDir_(std::move(mapDir)) {}
World::~World() = default;

// The closed numbers are gathered first because sessions_ must not lose entries while it is being
// walked. A session that never entered the game has no role here and is not in sessions_ either.
void World::sweepClosed() {
    std::vector<int> closed;
    for (const auto& [number, session] : sessions_)
        if (!session->open()) closed.push_back(number);
    for (int number : closed) {
        auto it = roleOfSession_.find(number);
        if (it != roleOfSession_.end()) {
            uint32_t id = it->second;
            roleOfSession_.erase(it);
            removeActor(id);
            // Called once the role is out of actors_, so the callback gets only the id and can no
            // longer look the actor up.
            if (onRoleLeft) onRoleLeft(id);
        }
        sessions_.erase(number);
    }
}

void World::install() {
    // Which session closed does not matter here: the sweep drops every one that is no longer open.
    server_.onClosed([this](Session&) { sweepClosed(); });
    server_.on(native::msg::cReqWalk, [this](Session& s, Message& m) {
        sweepClosed();
        onStep(s, m, false);
    });
    server_.on(native::msg::cReqRun, [this](Session& s, Message& m) {
        sweepClosed();
        onStep(s, m, true);
    });
    server_.on(native::msg::cReqTurn, [this](Session& s, Message& m) {
        sweepClosed();
        int dir = m.body.readInt();
        auto it = roleOfSession_.find(s.number());
        if (m.body.bad() || it == roleOfSession_.end()) return;
        Actor& me = actors_[it->second];
        // The mask keeps the direction within 0 to 7, the range of the step tables: 9 becomes 1
        // and -1 becomes 7.
        me.dir = dir & 7;
        for (auto& [id, other] : actors_)
            if (other.session && id != me.id && seen_[id].count(me.id))
                if (Session* to = sessionOf(other)) to->send(Writer(native::msg::cNotifyTurn).u(me.id).b(me.dir));
    });
    server_.on(native::msg::cReqAttack, [this](Session& s, Message& m) {
        sweepClosed();
        int dir = m.body.readInt();
        uint32_t target = m.body.readUInt();
        auto it = roleOfSession_.find(s.number());
        if (m.body.bad() || it == roleOfSession_.end()) return;
        Actor& me = actors_[it->second];
        me.dir = dir & 7;
        // The attacker is answered, and the viewers are shown the swing, before onAttack works out
        // what it does. The target id is passed on unchecked, so onAttack has to cope with one
        // that names no actor.
        s.send(Writer(native::msg::cResAttack).i(100));
        for (auto& [id, other] : actors_)
            if (other.session && id != me.id && seen_[id].count(me.id))
                if (Session* to = sessionOf(other)) to->send(Writer(native::msg::cNotifyAttack).u(me.id).b(me.dir).u(target));
        if (onAttack) onAttack(s, me, target);
    });
}

// Loads a map on first use and keeps it for later calls. A null result is kept as well, so a map
// that did not load is not tried again; callers take null to mean a map of unknown size with no
// blocks or gates.
const native::LogicMap* World::map(const std::string& id) {
    auto it = maps_.find(id);
    if (it != maps_.end()) return it->second.get();
    auto m = native::mapfile::load(mapDir_, id);
    return (maps_[id] = std::move(m)).get();
}

const World::Actor* World::actor(uint32_t id) const {
    auto it = actors_.find(id);
    return it == actors_.end() ? nullptr : &it->second;
}

World::Actor* World::findActor(uint32_t id) {
    auto it = actors_.find(id);
    return it == actors_.end() ? nullptr : &it->second;
}

// The actor itself is among the receivers when it has a session. send runs while actors_ is being
// walked, so it must not add or remove actors.
void World::tellViewers(const Actor& about, const std::function<void(Session&)>& send) {
    for (auto& [id, viewer] : actors_) {
        if (!viewer.session) continue;
        if (id != about.id && !seen_[id].count(about.id)) continue;
        if (Session* to = sessionOf(viewer)) send(*to);
    }
}

const World::Actor* World::role(const Session& session) const {
    auto it = roleOfSession_.find(session.number());
    return it == roleOfSession_.end() ? nullptr : actor(it->second);
}

// Tells whether the role's client currently knows the other actor, which is what seen_ records; it
// looks with find so that asking creates no empty set.
bool World::hasMet(uint32_t roleId, uint32_t other) const {
    auto it = seen_.find(roleId);
    return it != seen_.end() && it->second.count(other) > 0;
}

Session* World::sessionOfRole(uint32_t id) const {
    const Actor* a = actor(id);
    return a && a->session ? sessionOf(*a) : nullptr;
}

// Only the signs of the differences count, so the result is a heading, not a promise of a straight
// line: from (5,5) to (9,2) it is the direction with offset (1,-1). The same tile gives -1.
int World::directionTo(int fromX, int fromY, int toX, int toY) {
    const int dx = (toX > fromX) - (toX < fromX), dy = (toY > fromY) - (toY < fromY);
    for (int d = 0; d < 8; ++d)
        if (native::kDirDX[d] == dx && native::kDirDY[d] == dy && (dx || dy)) return d;
    return -1;
}

// Any actor standing on a tile takes it, whatever its type or HP, and a gate tile never counts as
// free. With no map loaded, only negative coordinates and taken tiles are ruled out.
std::pair<int, int> World::freeTileNear(const std::string& mapId, int x, int y) {
    const native::LogicMap* m = map(mapId);
    auto taken = [&](int tx, int ty) {
        for (const auto& [id, a] : actors_)
            if (a.map == mapId && a.x == tx && a.y == ty) return true;
        return false;
    };
    auto free = [&](int tx, int ty) {
        if (tx < 0 || ty < 0) return false;
        if (m && (tx >= m->LogicWidth() || ty >= m->LogicHeight() || m->getLogicBlock(tx, ty) || m->gateAt(tx, ty)))
            return false;
        return !taken(tx, ty);
    };
    // Rings of growing distance around the tile, each ring scanned row by row.
    for (int r = 0; r <= 8; ++r)
        for (int ty = y - r; ty <= y + r; ++ty)
            for (int tx = x - r; tx <= x + r; ++tx)
                if (cheb(tx, ty, x, y) == r && free(tx, ty)) return {tx, ty};
    // Nothing free within 8 tiles: the wanted tile is returned even though it may be taken or
    // blocked.
    return {x, y};
}

// Null for an actor without a session and for one whose session has closed but is not swept yet,
// so callers can send without a check of their own.
Session* World::sessionOf(const Actor& a) const {
    auto it = sessions_.find(a.session);
    return it != sessions_.end() && it->second->open() ? it->second : nullptr;
}

bool World::sees(const Actor& viewer, const Actor& other) const {
    return viewer.map == other.map && cheb(viewer.x, viewer.y, other.x, other.y) <= kSight;
}

void World::sendMeet(Session& to, const Actor& a) {
    // A player with no gender set is shown as 200; other actors without one keep 0.
    const int gender = a.gender ? a.gender : native::GHOST_PLAYER == a.type ? 200 : 0;
    to.send(Writer(native::msg::cNotifyMapMeet)
                .i(int32_t(a.id)).s(a.type).z(a.name).z(a.spouse).z(a.guild).i(a.level).i(a.job).i(a.look).i(0).i(0).i(0).i(0)
                .s(a.x).s(a.y).b(a.dir).i(a.hp).i(a.maxHp).b(a.vip).b((a.hp <= 0 ? 1 : 0) | (a.boss ? 2 : 0)).i(0).i(0).b(a.rebirth).i(0)
                .i(a.team).i(0).i(0).i(0).i(gender).z(""));
    // Ornaments and decorations refer to the actor by id, so they follow the meet that introduces
    // it, and only when there are some.
    if (a.aura || a.shield) to.send(Writer(kOrnamentChange).u(a.id).u(a.aura).u(a.shield));
    if (auto tail = decorationTail(a); !tail.empty()) to.send(avatarChange(a, tail));
}

void World::sendBye(Session& to, uint32_t id) { to.send(Writer(native::msg::cNotifyMapBye).i(int32_t(id))); }

// After an actor moved (kind 1 walk, 2 run, 0 placed): the roles that see it hear of the move or
// meet it; those that lost sight of it hear it leave; a moved role meets and loses others.
void World::refreshSight(Actor& moved, int kind) {
    // First half: what the others see of the moved actor, whose new tile must already be set. A
    // viewer that knew it gets the move; one that did not gets only the meet, which carries the
    // position.
    for (auto& [id, viewer] : actors_) {
        if (id == moved.id || !viewer.session) continue;
        Session* to = sessionOf(viewer);
        if (!to) continue;
        auto& known = seen_[id];
        bool now = sees(viewer, moved);
        if (now && known.count(moved.id)) {
            uint16_t msgId = kind == 2 ? native::msg::cNotifyRun : native::msg::cNotifyWalk;
            if (kind == 0) msgId = native::msg::cNotifyForceMove;
            to->send(Writer(msgId).u(moved.id).s(moved.x).s(moved.y).b(moved.dir));
        } else if (now) {
            sendMeet(*to, moved);
            known.insert(moved.id);
        } else if (known.erase(moved.id)) {
            sendBye(*to, moved.id);
        }
    }
    // Second half: what the moved actor itself sees. Actors without a session have no client to
    // tell, so they stop here.
    if (!moved.session) return;
    Session* me = sessionOf(moved);
    if (!me) return;
    auto& known = seen_[moved.id];
    for (auto& [id, other] : actors_) {
        if (id == moved.id) continue;
        bool now = sees(moved, other);
        if (now && !known.count(id)) {
            sendMeet(*me, other);
            known.insert(id);
        } else if (!now && known.erase(id)) {
            sendBye(*me, id);
        }
    }
}

namespace {
// Takes a job counted from 100 or from 1 and gives 0 to 2: both 101 and 2 give 1, while 0 and 105
// are clamped to 0 and 2.
int jobIndex(int job) { return std::clamp(job >= 100 ? job - 100 : job - 1, 0, 2); }
// The same for gender, counted from 200 or from 1: 201 and 2 give 1, and 0 gives 0.
int genderIndex(int gender) { return std::clamp(gender >= 200 ? gender - 200 : gender - 1, 0, 1); }
}  // namespace

// Job 101 with gender 201 gives 2000 + 10 + 1 = 2011.
int World::bodyLook(int job, int gender) { return 2000 + jobIndex(job) * 10 + genderIndex(gender); }

// Here gender weighs more than job: 101 with 201 gives 1000 + 1 + 5000 = 6001.
int World::weaponLook(int job, int gender) { return 1000 + jobIndex(job) + genderIndex(gender) * 5000; }

// Links session, role and actor first, since changeMap finds the actor through roleOfSession_. The
// actor's map stays empty until then, so the role does not block its own tile in freeTileNear.
void World::enterGame(Session& session, uint32_t roleId, const std::string& name, const std::string& mapId, int x, int y,
                      int job, int gender) {
    sweepClosed();
    sessions_[session.number()] = &session;
    roleOfSession_[session.number()] = roleId;
    Actor me;
    me.id = roleId;
    me.type = native::GHOST_PLAYER;
    me.name = name;
    me.session = session.number();
    me.look = bodyLook(job, gender);
    me.job = 100 + jobIndex(job);
    me.gender = 200 + genderIndex(gender);
    // The callback may still fill in the actor here: it is stored, and its level and HP are sent,
    // right after.
    if (onPrepareRole) onPrepareRole(me);
    actors_[roleId] = me;
    sendCharacterLoad(session, me, me.job, me.gender);
    // Roles arriving together stand side by side, not on one tile.
    const auto [fx, fy] = freeTileNear(mapId, x, y);
    platform::log("testserver: session {}: entered the game as {} on map {}", session.number(), name, mapId);
    changeMap(session, mapId, fx, fy);
    if (onEnter) onEnter(session);
}

void World::sendCharacterLoad(Session& session, const Actor& me, int job, int gender) {
    session.send(Writer(native::msg::cNotifyCharacterLoad)
                     .u(me.id).z(me.name).i(job).i(gender).i(me.level).i(me.rebirth).i(me.look)
                     .i(weaponLook(me.job, me.gender)).i(0).i(0).i(me.hp).i(me.maxHp).i(50).i(50).i(me.vip).z("").i(0));
}

// The job is stored as given, so it should be in the form counted from 100 that enterGame stores;
// the attack attributes compare it with 101 and 102. Returns false when the session has no role.
bool World::changeJob(Session& session, int job) {
    auto it = roleOfSession_.find(session.number());
    if (it == roleOfSession_.end()) return false;
    Actor& me = actors_[it->second];
    me.job = job;
    me.look = bodyLook(job, me.gender);
    sendCharacterLoad(session, me, me.job, me.gender);
    // Those who see the role see its new look.
    tellViewers(me, [&me](Session& to) {
        to.send(Writer(native::msg::cNotifyAvatarChange).u(me.id).i(me.look).i(weaponLook(me.job, me.gender)).i(0).i(0).i(0));
    });
    return true;
}

// Puts the role on the given tile without checking that it is free or inside the map. It also
// serves a move within the same map, which is then told as leaving and arriving again.
void World::changeMap(Session& session, const std::string& mapId, int x, int y) {
    auto it = roleOfSession_.find(session.number());
    if (it == roleOfSession_.end()) return;
    Actor& me = actors_[it->second];
    // Everyone who saw the role on the old map sees it leave; it forgets what it saw.
    for (auto& [id, viewer] : actors_)
        if (viewer.session && id != me.id && seen_[id].erase(me.id))
            if (Session* to = sessionOf(viewer)) sendBye(*to, me.id);
    // Emptied without byes to the role itself; refreshSight below then sends it a meet for
    // everyone in sight of the new tile.
    seen_[me.id].clear();
    if (!me.map.empty() && me.map != mapId)
        platform::log("testserver: session {}: map changed from {} to {}", session.number(), me.map, mapId);
    me.map = mapId;
    me.x = x;
    me.y = y;
    const native::LogicMap* m = map(mapId);
    std::string name = m ? m->name() : mapId;
    session.send(Writer(native::msg::cNotifyMapEnter)
                     .z(mapId).i(x).i(y).i(me.dir).i(miniMapIds.count(mapId) ? miniMapIds.at(mapId) : 0).z(mapId).z("").z(name)
                     .i(m ? m->LogicWidth() : 0).i(m ? m->LogicHeight() : 0).i(0));
    Writer option(native::msg::cNotifyMapOption);
    option.z(mapId);
    // The client reads the switches by position, so this order is part of the message. Without a
    // map all of them are sent as 0.
    const int order[9] = {native::map_pkprohibit, native::map_pkallow, native::map_autoalive, native::map_nointeract,
                          native::map_lockaction, native::map_wanderfight, native::map_fightstate,
                          native::map_runplayer, native::map_runmonster};
    for (int id : order) option.b(m ? m->getSwitch(id) : 0);
    option.b(0).b(0);
    session.send(option);
    if (m)
        for (const auto& g : m->gates())
            session.send(Writer(native::msg::cNotifyMapConn)
                             .z(mapId).z(g.targetMap).z(g.targetName).i(g.x).i(g.y).i(g.targetX).i(g.targetY).i(g.size));
    // The viewers' sets no longer hold the role, so those in sight get a meet and not a forced
    // move.
    refreshSight(me, 0);
    if (onMapEntered) onMapEntered(session, me);
}

void World::addActor(Actor actor) {
    // Actors added here are run by the server and never have a client. Adding an id again replaces
    // the actor: roles that know it and still see it get a forced move, those now out of sight a
    // bye.
    actor.session = 0;
    uint32_t id = actor.id;
    actors_[id] = std::move(actor);
    refreshSight(actors_[id], 0);
}

// Does not touch roleOfSession_. For a role that link must be erased first, as sweepClosed does,
// because the request handlers index actors_ by it and would create a blank actor.
void World::removeActor(uint32_t id) {
    if (!actors_.count(id)) return;
    for (auto& [vid, viewer] : actors_)
        if (viewer.session && seen_[vid].erase(id))
            if (Session* to = sessionOf(viewer)) sendBye(*to, id);
    actors_.erase(id);
    seen_.erase(id);
}

// Each tile of the way is tested, so a run cannot jump over a blocked first tile: with offset
// (1,0) from (5,5) it needs (6,5) and then (7,5). toX and toY are written only on success. Without
// a map only negative coordinates are refused.
bool World::stepAllowed(const Actor& a, int dir, int tiles, int& toX, int& toY) {
    native::LogicMap* m = const_cast<native::LogicMap*>(map(a.map));
    if (dir < 0 || dir > 7) return false;
    native::TilePos at{a.x, a.y};
    for (int i = 0; i < tiles; ++i) {
        native::TilePos next{at.x + native::kDirDX[dir], at.y + native::kDirDY[dir]};
        if (m ? !m->pathFinder().canStep(at, next) : (next.x < 0 || next.y < 0)) return false;
        at = next;
    }
    toX = at.x;
    toY = at.y;
    return true;
}

// A step decided by the server, under the same rule as a client's. A refused step changes nothing,
// and unlike onStep this one does not follow gates.
bool World::moveActor(uint32_t id, int dir, bool run) {
    auto it = actors_.find(id);
    if (it == actors_.end()) return false;
    int x, y;
    if (!stepAllowed(it->second, dir, run ? 2 : 1, x, y)) return false;
    it->second.x = x;
    it->second.y = y;
    it->second.dir = dir;
    refreshSight(it->second, run ? 2 : 1);
    return true;
}

// A step request names the tile it goes to; it is taken when that tile is one (walk) or two
// (run) steps away in a straight line under the step rule, else refused with the role's tile.
void World::onStep(Session& s, Message& m, bool run) {
    // The reads must stay in the message's order; the declarations run from left to right.
    int toX = m.body.readInt(), toY = m.body.readInt(), dir = m.body.readInt();
    uint16_t answer = run ? native::msg::cResRun : native::msg::cResWalk;
    auto it = roleOfSession_.find(s.number());
    if (m.body.bad() || it == roleOfSession_.end()) {
        platform::log("testserver: session {}: step without a role or malformed", s.number());
        return;
    }
    Actor& me = actors_[it->second];
    int x, y;
    // The direction is not masked here: stepAllowed refuses one outside 0 to 7. It must come
    // first, as x and y have values only when it succeeds.
    if (!stepAllowed(me, dir, run ? 2 : 1, x, y) || x != toX || y != toY) {
        // 0 refuses and 100 accepts; a refusal carries the tile the server holds, so the client
        // can go back to it.
        s.send(Writer(answer).i(0).s(me.x).s(me.y));
        return;
    }
    me.x = x;
    me.y = y;
    me.dir = dir;
    // The answer goes out before refreshSight, so the client has its step confirmed before it
    // meets or loses others.
    s.send(Writer(answer).i(100).s(x).s(y));
    refreshSight(me, run ? 2 : 1);
    const native::LogicMap* mp = map(me.map);
    // Only the tile where the step ends is tried for a gate, so a run that merely crosses one
    // stays on the map. g points into a map kept in maps_, so it stays valid while changeMap loads
    // the next.
    if (const native::MapGate* g = mp ? mp->gateAt(x, y) : nullptr) changeMap(s, g->targetMap, g->targetX, g->targetY);
}

}  // namespace testserver
