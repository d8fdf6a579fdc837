/*
 * Answers attacks, NPC talk and item pick-up on the actors held by World. Attacks arrive through
 * the world's onAttack hook, while talk and pick-up are server handlers that sweep out closed
 * sessions before looking up the role. A kill replaces one monster with two new actors, a gold
 * item and a full-HP monster, and the pick-up handler can then take the gold.
 */
#include "testserver/world/WorldAnswers.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/world/World.h"

namespace testserver {
namespace {

namespace np = NetProtocol;

// Distance on the longer axis, so a diagonal neighbour is 1 away, like a straight one.
int cheb(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

struct Spawn {
    World::Actor actor;  // as first placed
};

// Damage of one blow, varied by the blow's number so fights differ a little.
int damageOf(uint32_t serial) { return 12 + int(serial % 7); }

}  // namespace

void installWorldAnswers(GameServer& server, World& world) {
    auto spawns = std::make_shared<std::map<uint32_t, World::Actor>>();
    auto serial = std::make_shared<uint32_t>(0);
    auto nextId = std::make_shared<uint32_t>(900000);

    world.onAttack = [&world, spawns, serial, nextId](Session&, World::Actor& me, uint32_t target) {
        World::Actor* mon = world.findActor(target);
        if (!mon || mon->type != native::GHOST_MONSTER || mon->map != me.map || mon->hp <= 0) return;
        if (cheb(me.x, me.y, mon->x, mon->y) > 2) return;
        // Copied before the first blow lands, so the replacement stands where the monster was
        // then, even if it moves during the fight.
        if (!spawns->count(mon->id)) (*spawns)[mon->id] = *mon;
        // Capped at the HP left: with 100 HP and a fresh counter, blows of 12 to 17 leave 13, and
        // the seventh deals 13 instead of 18.
        const int dmg = std::min(mon->hp, damageOf((*serial)++));
        mon->hp -= dmg;
        const World::Actor hurt = *mon;
        world.tellViewers(hurt, [&](Session& to) { to.send(state::injury(hurt.id, hurt.hp, -dmg, me.id)); });
        if (hurt.hp > 0) return;
        // Sent before removeActor, because tellViewers reaches roles by their having met the
        // actor.
        world.tellViewers(hurt, [&](Session& to) { to.send(state::die(hurt.id)); });
        World::Actor spawn = (*spawns)[hurt.id];
        spawns->erase(hurt.id);
        world.removeActor(hurt.id);
        world.addActor(World::Actor{.id = (*nextId)++, .type = native::GHOST_ITEM, .name = "金币", .map = hurt.map,
                                    .x = hurt.x, .y = hurt.y, .look = 19000});
        // Gold and monster draw on one counter: the first kill gives 900000 and 900001.
        spawn.id = (*nextId)++;
        spawn.hp = spawn.maxHp;
        world.addActor(spawn);
    };

    server.on(np::cReqNPCTalk, [&world](Session& s, Message& m) {
        world.sweepClosed();
        const uint32_t npc = m.body.readUInt();
        const std::string choice = m.body.readString();
        const World::Actor* me = world.role(s);
        const World::Actor* a = world.actor(npc);
        if (m.body.bad() || !me || !a || a->type != native::GHOST_NPC || a->map != me->map) return;
        const std::string text = choice == "100" ? a->name + "：勇士，欢迎来到这片土地。" : a->name + "：去吧，多加小心。";
        s.send(Writer(np::cResNPCTalk).u(npc).i(0).i(0).z(a->name).z(text));
    });

    server.on(np::cReqPickUp, [&world](Session& s, Message& m) {
        world.sweepClosed();
        const uint32_t item = uint32_t(m.body.readInt());
        const World::Actor* me = world.role(s);
        const World::Actor* a = world.actor(item);
        if (m.body.bad() || !me || !a || a->type != native::GHOST_ITEM || a->map != me->map) return;
        if (cheb(me->x, me->y, a->x, a->y) > 1) {
            s.send(state::alert(1, 0, "距离太远，无法拾取"));
            return;
        }
        // Copied first, as a points at the actor about to be removed.
        const std::string name = a->name;
        world.removeActor(item);
        s.send(state::alert(1, 0, "获得" + name));
    });
}

}  // namespace testserver
