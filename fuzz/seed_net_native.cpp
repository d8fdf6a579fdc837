// Seeds of the network target for the native layer (the actors' views, the own figure's walks, the
// socket layer), recorded from the test server's own world where it has the messages: actors of
// every kind met there with their looks and decorations, moving, leaving and met again as the
// role walks, and changed, fighting, dying and rising with the server's builders, with frames and
// taps on them between; the own figure's walks over the path tables of every map of res/map, onto
// its exits and across maps; and the server's frames through the real socket layer in pieces of
// every size, cut by the server's close.
#include "NetRequests.h"
#include "SeedWriters.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "native/ActorTail.h"
#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "native/AstarPath.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"
#include "native/net/ByteArray.h"
#include "native/net/Frame.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/SignIn.h"
#include "testserver/SignInRoad.h"
#include "testserver/world/ActorLooks.h"
#include "testserver/world/World.h"

namespace seeds {

namespace {

using fuzznet::aimedMessage;
using fuzznet::stepOf;
using testserver::Writer;
namespace nm = native::msg;
namespace st = testserver::state;
using Tail = native::ActorTailEntry;

// Steps of the harness (fuzz/net_fuzz.cpp): frames of the director, a tap on the actor in view
// `index` picks, the current map's tables built afresh and a walk on them, an action of the own
// figure, a step of the socket layer.
std::string frames(int count, int length) { return stepOf(0xFE, {0, count, length}); }
std::string tapActor(int index, int type = 0) { return stepOf(0xFE, {6, index, type}); }
std::string walkOnTables(int x, int y, int kind) { return stepOf(0xFE, {5, 1, x >> 8, x & 0xFF, y >> 8, y & 0xFF, kind}); }
std::string walkTo(int x, int y, int kind) { return stepOf(0xFE, {1, x >> 8, x & 0xFF, y >> 8, y & 0xFF, kind}); }
std::string walkAcrossMaps(const std::string& map, int x, int y) {
    return stepOf(0xFE, {2, 0, x >> 8, x & 0xFF, y >> 8, y & 0xFF, 0}, map);
}
std::string wire(std::initializer_list<int> bytes, const std::string& rest = "") { return stepOf(0xFC, bytes, rest); }

constexpr int32_t kMarker = 30001;  // an item type the test server's state module knows

// The test server's world on loopback with the sign-in road (the role on "novice" at 20, 20):
// what the client hears is taken in parts, as aimed messages.
struct WorldRecording {
    testserver::GameServer server;
    testserver::World world{server, "res/map"};
    testserver::SignIn signIn{server};
    fuzznet::LoopbackClient client;
    size_t taken = 0;
    uint32_t self = 0;

    bool signInRoad() {
        testserver::SignInRoad::install(signIn, world);
        st::install(server);
        if (!client.connect(server, 5000)) return false;
        client.net.Authenticate(101, testserver::SignInRoad::kTicket, 0, 11);
        client.net.ListCharacter();
        client.net.EnterGame(testserver::SignInRoad::kRole, "seed1");
        if (!client.settle(server, kMarker)) return false;
        for (const auto& body : client.heard) {
            native::ByteArray in(body.data(), body.size());
            if (in.readUShort() == nm::cNotifyCharacterLoad) self = in.readUInt();
        }
        return self != 0;
    }
    // What the client heard since the last part, once the server has sent all of it.
    std::string part() {
        client.settle(server, kMarker);
        std::string out;
        for (; taken < client.heard.size(); ++taken) out += aimedMessage(client.heard[taken]);
        return out;
    }
    // The own role's walk of one tile, answered by the world (and the sight it changes).
    void step(int dir) {
        const testserver::World::Actor* me = world.actor(self);
        if (!me) return;
        native::ByteArray& walk = client.socket.getSendByteArray();
        walk.writeShort(nm::cReqWalk);
        walk.writeInt(me->x + native::kDirDX[dir]);
        walk.writeInt(me->y + native::kDirDY[dir]);
        walk.writeInt(dir);
        client.socket.sendPacket();
        client.settle(server, kMarker);
    }
};

// A decorated actor of the world beside the role's start.
testserver::World::Actor actor(uint32_t id, int type, const std::string& name, int x, int y, int look) {
    testserver::World::Actor a;
    a.id = id, a.type = type, a.name = name, a.map = "novice", a.x = x, a.y = y, a.look = look;
    return a;
}

// Actors of every kind the world holds, met as the role stands, then moving and met again as the
// role walks off and back; their looks changed (weapon, mount, wing, fashion, the tail's title,
// guild rank, magic weapon and statuses), fights, deaths and rises, and their leaving.
std::string actorsRoad(WorldRecording& w) {
    using A = testserver::World::Actor;
    std::string in = w.part();
    A player = actor(0x40001, native::GHOST_PLAYER, "剑客", 22, 20, 2010);
    player.job = 101, player.level = 60, player.rebirth = 2, player.spouse = "月", player.guild = "青云";
    player.vip = 6, player.gender = 201, player.team = 3, player.aura = 4, player.shield = 3;
    player.title = "1|title/img_ch2.png", player.guildRank = 1000, player.fabao = 5;
    A rival = actor(0x40002, native::GHOST_PLAYER, "刀客", 18, 21, 2020);
    rival.job = 102, rival.title = "2|title/img_ch7.png", rival.guild = "逍遥", rival.guildRank = 102;
    A boss = actor(0x40003, native::GHOST_MONSTER, "熊王", 23, 22, 3003);
    boss.boss = true, boss.hp = 900, boss.maxHp = 900;
    A corpse = actor(0x40004, native::GHOST_MONSTER, "野狼", 17, 18, 3021);
    corpse.hp = 0;
    std::vector<A> all = {player, rival, boss, corpse,
                          actor(0x40005, native::GHOST_NPC, "村长", 19, 19, 3),
                          actor(0x40006, native::GHOST_ITEM, "木剑", 21, 21, 10001),
                          actor(0x40007, native::GHOST_SLAVE, "灵宠", 22, 19, 3001),
                          actor(0x40008, native::GHOST_NEUTRAL, "木桩", 24, 20, 3002),
                          actor(0x40009, native::GHOST_ROBOT, "护卫", 16, 20, 2000),
                          actor(0x4000A, native::GHOST_DART, "镖车", 20, 23, 7002),
                          actor(0x4000B, native::GHOST_MINERAL, "铁矿", 25, 23, 4),
                          actor(0x4000C, native::GHOST_MONNPC, "守卫", 15, 17, 3010)};
    for (const A& a : all) w.world.addActor(a);
    in += w.part() + frames(12, 14);
    for (int i = 0; i < int(all.size()); ++i) in += tapActor(i, i % 4);
    // The actors in view of every kind, living and all: the nearest, those around the role.
    for (int k = 0; k < 12; ++k) in += stepOf(0xFE, {8, k, k % 2, 0, 20, 0, 20, 3 + k});
    // Moving: walks and runs of the world's actors, a step refused by the map's walls.
    for (const auto& [id, dir, run] : {std::tuple{0x40001u, 2, false}, std::tuple{0x40001u, 4, true},
                                       std::tuple{0x40003u, 6, false}, std::tuple{0x40007u, 0, true},
                                       std::tuple{0x4000Au, 2, false}, std::tuple{0x40002u, 5, true}})
        w.world.moveActor(id, dir, run);
    in += w.part() + frames(20, 14);
    // The role walks out of sight of those on the west side and back: they leave and are met again.
    for (int i = 0; i < 8; ++i) w.step(2);
    in += w.part() + frames(8, 24);
    for (int i = 0; i < 8; ++i) w.step(6);
    in += w.part() + frames(8, 24);
    // Looks: the player's weapon, mount, wing and fashion, then the tail's title and statuses; a
    // status ends; the own role's statuses; a tail the client refuses (a look attribute).
    const auto change = [](uint32_t id, int cloth, int weapon, int mount, int wing, int fashion,
                           const std::vector<Tail>& tail) {
        Writer m(nm::cNotifyAvatarChange);
        m.u(id).i(cloth).i(weapon).i(mount).i(wing).i(fashion);
        if (!tail.empty()) testserver::writeActorTail(m, tail);
        return aimedMessage(m.bytes());
    };
    in += change(0x40001, 2011, 1001, 1, 1003, 0, {});
    in += change(0x40001, 2011, 6001, 0, 1007, 2, {Tail::textAttr(native::net_name_pre, "2|title/img_ch1.png"),
                                                    Tail::number(native::net_fabao, 8), Tail::status(26, 600, 1),
                                                    Tail::textAttr(native::net_team_name, "队")});
    in += frames(10, 14);
    in += change(0x40001, 2011, 6001, 0, 1007, 2, {Tail::status(26, 0, 0), Tail::number(native::net_fabao, 0)});
    in += change(w.self, 2000, 1000, 0, 1002, 0, {Tail::status(33, 7200, 1), Tail::status(42, 3600, 3),
                                                  Tail::number(native::net_fabao, 2)});
    // Tails the client refuses whole: a look attribute, a text attribute given a number, a key
    // or a status given twice, a status of a negative id, more entries than a tail holds.
    in += change(0x40009, 2001, 1002, 0, 0, 0, {Tail::number(native::net_weapon, 1)});
    in += change(0x40009, 2001, 1002, 0, 0, 0, {Tail::number(native::net_name, 1)});
    in += change(0x40009, 2001, 1002, 0, 0, 0, {Tail::number(native::net_vip, 1), Tail::number(native::net_vip, 2)});
    in += change(0x40009, 2001, 1002, 0, 0, 0, {Tail::status(26, 60, 1), Tail::status(26, 60, 2)});
    in += change(0x40009, 2001, 1002, 0, 0, 0, {Tail::status(-3, 60, 1)});
    in += change(0x40009, 2001, 1002, 0, 0, 0, std::vector<Tail>(native::kMaxActorTailEntries + 1, Tail::status(26, 60, 1)));
    in += change(0x40003, 3004, 0, 0, 0, 0, {});
    in += frames(10, 14);
    for (int i = 0; i < 4; ++i) in += tapActor(i);
    // Fights: the player attacks the boss and casts on it and on a tile, the boss strikes back
    // and hurts the role; the boss and the role die, the corpse and the role rise again.
    in += aimedMessage(Writer(nm::cNotifyTurn).u(0x40001).b(3).bytes());
    in += aimedMessage(Writer(nm::cNotifyAttack).u(0x40001).b(3).u(0x40003).bytes());
    in += aimedMessage(st::injury(0x40003, 700, -200, 0x40001).bytes());
    in += aimedMessage(Writer(nm::cNotifyUseSkill).u(0x40001).i(101).u(0x40003).s(0).s(0).i(11041).i(0).bytes());
    in += aimedMessage(Writer(nm::cNotifyUseSkill).u(0x40002).i(102).u(0).s(21).s(23).i(24021).i(1).bytes());
    in += aimedMessage(Writer(nm::cNotifyUseSkill).u(w.self).i(101).u(0x40003).s(0).s(0).i(11031).i(0).bytes());
    in += frames(16, 14);
    in += aimedMessage(Writer(nm::cNotifyAttack).u(0x40003).b(7).u(w.self).bytes());
    in += aimedMessage(st::injury(w.self, 40, -60, 0x40003).bytes());
    in += aimedMessage(st::hpmpChange(w.self, 40, 10, 100, 50, -60).bytes());
    in += aimedMessage(st::injury(0x40003, 0, -700, 0x40001).bytes());
    in += aimedMessage(st::die(0x40003).bytes());
    in += frames(30, 14);
    in += aimedMessage(st::hpmpChange(0x40004, 50, 0, 100, 0, 50).bytes());
    in += aimedMessage(st::die(w.self).bytes());
    in += frames(10, 14);
    in += aimedMessage(st::hpmpChange(w.self, 100, 50, 100, 50, 100).bytes());
    // Placed by the server, the VIP badge and the own guild changed, the player told VIP 0.
    in += aimedMessage(Writer(nm::cNotifyForceMove).u(0x40001).s(20).s(18).b(1).bytes());
    in += aimedMessage(Writer(nm::cNotifyForceMove).u(w.self).s(21).s(19).b(5).bytes());
    in += aimedMessage(Writer(nm::cNotifyVipChange).i(0x40001).i(0).bytes());
    in += aimedMessage(Writer(nm::cNotifyGuildInfo).z("龙门").i(1000).bytes());
    in += frames(10, 14);
    // A job change of the role: its record and look again.
    if (testserver::Session* session = w.world.sessionOfRole(w.self)) w.world.changeJob(*session, 102);
    in += w.part() + frames(10, 14);
    // Back in the game from elsewhere: a new game scene takes the actors' views.
    in += stepOf(0xFE, {7}) + frames(4, 24) + tapActor(0);
    for (const A& a : all) w.world.removeActor(a.id);
    in += w.part() + frames(10, 14);
    // News of actors gone or never met, and of the own role where only others' count: dropped.
    in += aimedMessage(st::injury(0x40001, 10, -5, 0x40002).bytes());
    in += aimedMessage(st::hpmpChange(0x40001, 10, 0, 100, 0, -5).bytes());
    in += aimedMessage(st::die(0x40002).bytes());
    in += aimedMessage(Writer(nm::cNotifyAvatarChange).u(0x40003).i(1).i(0).i(0).i(0).i(0).bytes());
    in += aimedMessage(Writer(nm::cNotifyForceMove).u(0x40004).s(1).s(1).b(0).bytes());
    in += aimedMessage(Writer(nm::cNotifyVipChange).i(0x40005).i(3).bytes());
    in += aimedMessage(st::mapBye(0x40006).bytes()) + aimedMessage(st::mapBye(int32_t(w.self)).bytes());
    in += aimedMessage(Writer(nm::cNotifyTurn).u(w.self).b(2).bytes());
    in += aimedMessage(Writer(nm::cNotifyAttack).u(w.self).b(2).u(0x40003).bytes());
    in += aimedMessage(st::die(w.self).bytes()) + aimedMessage(st::die(w.self).bytes());
    in += frames(6, 14);
    return in;
}

// Free tiles of a map far apart: the corners' nearest free tiles and the centre's.
std::vector<std::pair<int, int>> farTiles(const native::LogicMap& map) {
    const int w = map.LogicWidth(), h = map.LogicHeight();
    std::vector<std::pair<int, int>> out;
    for (const auto& [cx, cy] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{w - 1, 0}, std::pair{0, h - 1},
                                 std::pair{w / 2, h / 2}}) {
        for (int r = 0; r < std::max(w, h); ++r) {
            bool found = false;
            for (int y = cy - r; y <= cy + r && !found; ++y)
                for (int x = cx - r; x <= cx + r && !found; ++x)
                    if (map.contains(x, y) && !map.getLogicBlock(x, y)) out.emplace_back(x, y), found = true;
            if (found) break;
        }
    }
    return out;
}

// The own figure on a map of res/map: entered at a free tile, walks over the tables built afresh
// to its far tiles (running and walking), onto its first exit, and the map the exit leads to
// entered as the server enters it.
std::string walksOn(const native::LogicMap& map) {
    const auto tiles = farTiles(map);
    if (tiles.empty()) return {};
    std::string in{'\xFA', 0, 0, 0};
    in += aimedMessage(st::mapEnter(map.mapId(), tiles.back().first, tiles.back().second, map.name()).bytes());
    in += frames(4, 24);
    int kind = 0;
    for (const auto& [x, y] : tiles) {
        in += walkOnTables(x, y, kind++ % 2);
        in += frames(64, 120);
    }
    if (!map.gates().empty()) {
        const native::MapGate& gate = map.gates().front();
        in += walkTo(gate.x, gate.y, 0) + frames(64, 120);
        in += aimedMessage(st::mapEnter(gate.targetMap, gate.targetX, gate.targetY, gate.targetName).bytes());
        in += frames(20, 60);
        // Back across the maps to where the walk began.
        in += walkAcrossMaps(map.mapId(), tiles.front().first, tiles.front().second) + frames(64, 120);
    }
    return in;
}

// The own figure's actions on "novice" after the sign-in road (the role at 20, 20): steered by a
// finger toward the map's points round it and held against a wall, stepped toward tiles near and
// behind walls, turning, attacking and casting between its steps, a step the server refuses, a
// cast on monsters beside it, across a wall and far off (the walk to a place in reach), and walks
// onto the map's exit with the map change coming and with none (the wait for it running out).
std::string figureRoad(const std::vector<std::vector<uint8_t>>& signIn, const native::LogicMap& map) {
    std::string in;
    for (const auto& body : signIn) in += aimedMessage(body);
    const auto action = [](std::initializer_list<int> bytes) { return stepOf(0xFB, bytes); };
    const auto s16 = [](int v) { return std::pair{(v >> 8) & 0xFF, v & 0xFF}; };
    // A finger at a map point (map pixels) a few tiles from the role's tile.
    const auto steer = [&](int tx, int ty, bool end) {
        const auto [xh, xl] = s16(int(map.tileCenterX(tx)));
        const auto [yh, yl] = s16(int(map.tileCenterY(ty)));
        return action({3, xh, xl, yh, yl, end ? 1 : 0});
    };
    in += aimedMessage(st::mapEnter("novice", 20, 20, "新手村").bytes()) + frames(4, 24);
    for (const auto& [dx, dy] : {std::pair{3, 0}, std::pair{0, 3}, std::pair{-3, -3}, std::pair{-3, 2}}) {
        in += steer(20 + dx, 20 + dy, false) + frames(6, 60);
        in += steer(20 + dx, 20 + dy, true) + frames(2, 60);
    }
    in += steer(20, 20, false);  // a finger on the figure itself: no steering
    for (const auto& [x, y] : {std::pair{24, 22}, std::pair{20, 20}, std::pair{3, 3}, std::pair{39, 15}}) {
        const auto [xh, xl] = s16(x);
        const auto [yh, yl] = s16(y);
        in += action({4, xh, xl, yh, yl}) + frames(3, 60);
    }
    // Actions between steps: a turn, an attack and a cast queued while a walk runs, the next
    // action asked, the idle check on and off, the queue emptied.
    in += walkTo(30, 24, 1) + frames(2, 60);
    in += action({1, 2, 0, 5, 0, 1}) + action({2, 4}) + action({0, 6}) + action({6}) + frames(8, 60);
    in += action({5, 1}) + frames(4, 60) + action({5, 0}) + action({7}) + frames(8, 60);
    in += aimedMessage(Writer(nm::cResWalk).i(101).s(20).s(20).bytes()) + frames(4, 60);
    // Monsters to cast on: beside the role, beyond a wall, far off; then a fight.
    int32_t id = 0x60001;
    for (const auto& [x, y] : farTiles(map)) {
        st::Meet m;
        m.id = id++, m.name = "野狼", m.cloth = 3021, m.x = x, m.y = y;
        in += aimedMessage(st::mapMeet(m).bytes());
    }
    st::Meet near;
    near.id = id++, near.name = "野鸡", near.cloth = 3020, near.x = 21, near.y = 20;
    in += aimedMessage(st::mapMeet(near).bytes());
    for (int32_t m = 0x60001; m < id; ++m)
        in += stepOf(0xFE, {2, 4, (m >> 24) & 0xFF, (m >> 16) & 0xFF, (m >> 8) & 0xFF, m & 0xFF}) + frames(10, 60);
    in += stepOf(0xFE, {2, 1}) + frames(20, 60) + stepOf(0xFE, {2, 2});
    // Onto the exit: the map change comes while the figure waits on it, then once more with none.
    if (!map.gates().empty()) {
        const native::MapGate& gate = map.gates().front();
        in += walkTo(gate.x, gate.y, 1) + frames(64, 120);
        in += aimedMessage(st::mapEnter(gate.targetMap, gate.targetX, gate.targetY, gate.targetName).bytes()) + frames(8, 60);
        in += aimedMessage(st::mapEnter("novice", gate.x - 2, gate.y, "新手村").bytes()) + frames(4, 60);
        in += walkTo(gate.x, gate.y, 1) + frames(30, 120);
    }
    return in;
}

// Map entries of every kind after the sign-in road, the actors met before each: a map whose id
// has no file but whose art id has one, its options (switches set) and exits told by the server
// (one off the map and one to an id refused, which are dropped), an id refused (open ground of the
// entry's size, named by the entry) with a walk on its tables, open ground of the default size,
// and a map of res/map again.
std::string mapsRoad(const std::vector<std::vector<uint8_t>>& signIn) {
    std::string in;
    for (const auto& body : signIn) in += aimedMessage(body);
    const auto enter = [](const std::string& id, const std::string& art, const std::string& name, int w, int h) {
        return aimedMessage(Writer(nm::cNotifyMapEnter).z(id).i(12).i(10).i(2).i(1).z(art).z("0").z(name).i(w).i(h).i(0).bytes());
    };
    st::Meet wolf;
    wolf.id = 0x50001, wolf.name = "野狼", wolf.cloth = 3021, wolf.x = 14, wolf.y = 11;
    in += aimedMessage(st::mapMeet(wolf).bytes());
    in += enter("dungeon7", "fuben", "", 0, 0) + frames(6, 24);
    Writer options(nm::cNotifyMapOption);
    options.z("dungeon7");
    for (int flag : {0, 1, 1, 0, 1, 0, 1, 1, 1, 2, 1}) options.b(flag);
    in += aimedMessage(options.bytes());
    in += aimedMessage(st::mapConn("dungeon7", "field", 14, 12).bytes());
    in += aimedMessage(st::mapConn("dungeon7", "field", 900, 12).bytes());
    in += aimedMessage(st::mapConn("dungeon7", "../field", 14, 12).bytes());
    in += aimedMessage(st::mapConn("novice", "field", 14, 12).bytes());
    in += walkTo(14, 12, 0) + frames(20, 60);
    in += aimedMessage(st::mapMeet(wolf).bytes());
    in += enter("../secret", "", "禁地", 30, 20) + frames(4, 24);
    in += walkOnTables(28, 18, 0) + frames(40, 60);
    in += enter("", "", "旷野", 0, 0) + frames(4, 24);
    in += aimedMessage(st::mapEnter("tiny", 3, 3, "小屋").bytes()) + frames(6, 24);
    return in;
}

// The sign-in road as the server's frames through the real socket layer: in pieces of one byte,
// of a few bytes (headers split), of a frame and more at once; then half a frame and the server's
// close (the manager hands out what came whole and ends the session).
std::string wireRoad(const std::vector<std::vector<uint8_t>>& signIn) {
    std::vector<uint8_t> stream;
    for (const auto& body : signIn) native::appendFrame(stream, body.data(), body.size());
    const std::string bytes(stream.begin(), stream.end());
    std::string in;
    for (int piece : {0, 2, 6, 63, 255}) in += wire({10, piece}, bytes) + frames(2, 24);
    in += wire({10, 4}, bytes.substr(0, bytes.size() / 2 + 3)) + wire({6});
    in += wire({10, 255}, bytes) + frames(4, 24);
    // The server resets the connection; the client's next request finds none.
    in += wire({11}) + stepOf(0xFC, {1, 0, 0, 8, 0x70, 0x30}) + frames(2, 24);
    in += wire({10, 255}, bytes) + frames(2, 24);
    return in;
}

// The play world's living monsters: after the entry (the harness's step 0xFA) the role walks
// next to the nearest monster as the world answers its steps, strikes it a blow a second while
// the world's clock runs (the monster hits back, dies, drops, its corpse goes and it comes back),
// then stands a minute while the world wanders on; what the world sent comes in parts as it came,
// with the own figure's walk and frames for the time between.
std::string livingWorldRoad() {
    std::string in{'\xFA', 0, 0, 0};
    fuzznet::recordPlay("res", {}, [&in](const fuzznet::PlayRecord& record, fuzznet::LoopbackClient& client,
                                         testserver::GameServer& server, platform::ManualClock& clock) {
        uint32_t self = 0, monster = 0;
        std::string mapId;
        native::TilePos me{}, prey{};
        for (const auto& body : record.entry) {
            native::ByteArray m(body.data(), body.size());
            const uint16_t id = m.readUShort();
            if (id == nm::cNotifyCharacterLoad) self = m.readUInt();
            if (id == nm::cNotifyMapEnter) {
                const auto v = m.getValues("zii");
                mapId = v.text(1), me = {v.integer(2), v.integer(3)};
            }
            if (id == nm::cNotifyMapMeet && !monster) {
                const auto v = m.getValues("iszzziiiiiiiss");
                if (v.integer(2) == native::GHOST_MONSTER) monster = uint32_t(v.integer(1)), prey = {v.integer(13), v.integer(14)};
            }
        }
        const auto map = native::mapfile::load("res/map", mapId);
        if (!self || !monster || !map) return;
        const auto take = [&] {
            client.settle(server, 19008);  // the ingot, which the play world knows
            for (const auto& body : client.heard) in += aimedMessage(body);
            client.heard.clear();
        };
        const auto send = [&](uint16_t id, std::initializer_list<int32_t> ints) {
            native::ByteArray& out = client.socket.getSendByteArray();
            out.writeShort(id);
            for (int32_t v : ints) out.writeInt(v);
            client.socket.sendPacket();
        };
        // To a free tile beside the monster, a step at a time.
        native::AstarPath& path = map->pathFinder();
        map->waitForPathTables();
        std::vector<native::TilePos> steps;
        for (int dir = 0; dir < 8 && steps.empty(); ++dir) {
            const native::TilePos beside{prey.x + native::kDirDX[dir], prey.y + native::kDirDY[dir]};
            if (path.findPath(me, beside)) steps = path.steps();
        }
        if (!steps.empty()) in += walkTo(steps.back().x, steps.back().y, 1);
        for (const native::TilePos& step : steps) {
            send(nm::cReqWalk, {step.x, step.y, native::dirOf(step.x - me.x, step.y - me.y)});
            me = step;
            clock.advance(600);
            take();
            in += frames(3, 48);
        }
        for (int blow = 0; blow < 40; ++blow) {
            const int dir = native::dirOf((prey.x > me.x) - (prey.x < me.x), (prey.y > me.y) - (prey.y < me.y));
            send(nm::cReqAttack, {dir < 0 ? 0 : dir, int32_t(monster)});
            clock.advance(1000);
            take();
            in += frames(4, 60);
        }
        for (int second = 0; second < 60; second += 5) {
            clock.advance(5000);
            take();
            in += frames(8, 150);
        }
    });
    return in;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> nativeRoads(const std::vector<std::vector<uint8_t>>& signIn) {
    std::vector<std::pair<std::string, std::string>> out;
    {
        platform::LogCapture quiet;
        WorldRecording w;
        if (w.signInRoad()) out.emplace_back("native-actors", actorsRoad(w));
        else std::fprintf(stderr, "seed_corpus: the test server's world did not answer the sign-in\n");
    }
    for (const auto& e : std::filesystem::directory_iterator("res/map")) {
        if (e.path().extension() != ".map") continue;
        const auto map = native::mapfile::load("res/map", e.path().stem().string());
        if (!map) continue;
        std::string in = walksOn(*map);
        if (!in.empty()) out.emplace_back("native-walks-" + map->mapId(), std::move(in));
    }
    out.emplace_back("native-maps", mapsRoad(signIn));
    out.emplace_back("native-living", livingWorldRoad());
    if (const auto novice = native::mapfile::load("res/map", "novice")) out.emplace_back("native-figure", figureRoad(signIn, *novice));
    out.emplace_back("native-wire", wireRoad(signIn));
    return out;
}

}  // namespace seeds
