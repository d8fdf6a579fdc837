/*
 * Answers skill requests with a fixed damage per hit and sends the map graph to roles that enter.
 * Each well-formed request is acknowledged first, then moves the other monsters of the caster's
 * map, and only then is the target checked and hit. The handlers share one FightState, which
 * carries the rules, the wander round and the HP tallies from one request to the next.
 */
#include "testserver/world/WorldFight.h"

#include <cstdlib>
#include <memory>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "testserver/GameServer.h"
#include "testserver/world/World.h"

namespace testserver {

namespace np = NetProtocol;

// The pair count goes first, then two strings per pair; a map with several neighbours takes one
// pair for each.
void sendMapGraph(Session& session, const std::vector<std::pair<std::string, std::string>>& graph) {
    Writer w(np::cNotifyMiniMapConn);
    w.i(int32_t(graph.size()));
    for (const auto& [from, to] : graph) w.z(from).z(to);
    session.send(w);
}

namespace {

// Held by shared_ptr in both handlers, so it lives as long as either; server and world are only
// referenced.
struct FightState {
    FightState(GameServer& s, World& w, WorldFightRules r) : server(s), world(w), rules(std::move(r)) {}
    GameServer& server;
    World& world;
    WorldFightRules rules;
    uint32_t nextDrop = 700001;
    int wanderStep = 0;
    std::map<uint32_t, int> hp;  // monsters hit so far
};

// Monsters of the role's map take one step each, turning clockwise at every round; a refused
// step is skipped.
void wander(FightState& st, const std::string& map, uint32_t except) {
    static constexpr int kDirs[4] = {2, 4, 6, 0};
    // One counter serves all maps: successive requests use directions 2, 4, 6, 0, then 2 again.
    const int dir = kDirs[st.wanderStep++ % 4];
    // Only ids 200001 to 200099 wander, so monsters numbered outside that range stay put.
    for (uint32_t id = 200001; id < 200100; ++id) {
        const World::Actor* a = st.world.actor(id);
        if (!a || id == except || a->map != map || a->hp <= 0 || a->type != native::GHOST_MONSTER) continue;
        st.world.moveActor(id, dir, false);
    }
}

}  // namespace

void installWorldFight(GameServer& server, World& world, WorldFightRules rules) {
    auto st = std::make_shared<FightState>(server, world, std::move(rules));
    world.onEnter = [st](Session& s) {
        if (!st->rules.mapGraph.empty()) sendMapGraph(s, st->rules.mapGraph);
    };
    server.on(np::cReqUseSkill, [st](Session& s, Message& m) {
        const int32_t skill = m.body.readInt();
        m.body.readInt();  // target tile x
        m.body.readInt();  // target tile y
        const uint32_t target = m.body.readUInt();
        if (m.body.bad()) return;
        s.send(Writer(np::cResUseSkill).i(0).i(skill));
        const World::Actor* me = st->world.role(s);
        const World::Actor* t = st->world.actor(target);
        if (!me) return;
        // Runs before the target checks, so a skill without a valid target still moves monsters.
        // The target is left out so that it cannot step away before the hit.
        wander(*st, me->map, target);
        if (!t || t->map != me->map || t->hp <= 0 || (t->type != native::GHOST_MONSTER && t->type != native::GHOST_PLAYER))
            return;
        // Out of a generous reach the hit misses (a ranged skill reaches 8 tiles).
        if (std::abs(t->x - me->x) > 8 || std::abs(t->y - me->y) > 8) return;
        // The tally starts from the actor's HP at the first hit: 100 HP at 30 damage gives 70, 40,
        // 10, then -20, reported as 0.
        auto [it, fresh] = st->hp.try_emplace(target, t->hp);
        it->second -= st->rules.damage;
        const int left = it->second < 0 ? 0 : it->second;
        // Map and tile are needed for the drop after removeActor, when t no longer points at a
        // live actor.
        World::Actor corpse = *t;
        const uint32_t by = me->id;
        const int dmg = st->rules.damage;
        if (World::Actor* live = st->world.findActor(target)) live->hp = left;
        st->world.tellViewers(corpse, [&](Session& to) {
            to.send(Writer(np::cNotifyInjury).u(target).i(left).i(-dmg).i(0).u(by).i(0).i(0).i(0));
        });
        if (left > 0) return;
        st->world.tellViewers(corpse, [&](Session& to) { to.send(Writer(np::cNotifyDie).u(target).i(0)); });
        // Drops the tally with the actor, so a later one under this id starts from its own HP.
        st->hp.erase(target);
        st->world.removeActor(target);
        World::Actor drop;
        drop.id = st->nextDrop++;
        drop.type = native::GHOST_ITEM;
        drop.name = st->rules.dropName;
        drop.map = corpse.map;
        drop.x = corpse.x;
        drop.y = corpse.y;
        drop.look = st->rules.dropType;
        st->world.addActor(drop);
    });
}

}  // namespace testserver
