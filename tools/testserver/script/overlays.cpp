#include "testserver/script/overlays.h"

#include <map>
#include <memory>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver::script {

using platform::Json;

namespace {

constexpr const char* kDemon = "恶魔";
constexpr const char* kBoss = "恶魔首领";
constexpr int kDemons = 3;
constexpr int kBosses = 1;
constexpr const char* kBoard = "Miniboard_fuben";

void pushTo(Session& s, std::string_view type, const Json& data) {
    s.send(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data.dump()));
}

Json awards() { return Json::array({{{"name", "金创药"}, {"num", 2}}, {{"name", "魔法药"}, {"num", 2}}}); }

// Kills counted in the dungeon, by role; entering it starts afresh.
struct Progress {
    int demons = 0, bosses = 0;
    bool cleared = false;
};

}  // namespace

Json dungeonCounters(int demons, int bosses) {
    return Json::array({{{"name", kDemon}, {"num", std::to_string(demons) + "/" + std::to_string(kDemons)}},
                        {{"name", kBoss}, {"num", std::to_string(bosses) + "/" + std::to_string(kBosses)}}});
}

Json dungeonBoard() {
    return Json{{"countDown", 600},        {"txt_title", "恶魔广场"}, {"txt_tip", "消灭广场上的全部恶魔"},
                {"txt_unit", "秒"},         {"txt_time", "剩余时间:"}, {"needexit", 1},
                {"exitTitle", "退出副本"},  {"nums", dungeonCounters(0, 0)}, {"awards", awards()}};
}

void registerScriptArea_overlays(Router& router) {
    // The board's choice buttons have no second floor in the demo dungeon.
    for (const char* action : {"pone", "ptwo"})
        router.add("newgui.MiniBoardFuben.onPanelData", action, [](const Request& r) {
            if (r.reply) r.reply(state::alert(1, 0, "本副本没有下一层"));
        });
}

void installOverlays(Router& router, World& world, LiveWorld& live) {
    auto progress = std::make_shared<std::map<uint32_t, Progress>>();
    World* w = &world;
    LiveWorld* l = &live;
    const std::string village = live.data().startMap;
    const int vx = live.data().startX, vy = live.data().startY;

    // Entering the dungeon opens its board; any other map closes it.
    auto entered = world.onMapEntered;
    world.onMapEntered = [entered, progress](Session& s, const World::Actor& role) {
        if (entered) entered(s, role);
        if (role.map == kDungeonMap) {
            (*progress)[role.id] = Progress{};
            pushTo(s, "openPanel", {{"name", kBoard}, {"event", dungeonBoard()}});
        } else if (progress->erase(role.id)) {
            pushTo(s, "closePanel", {{"name", kBoard}});
        }
    };

    // Each death in the dungeon counts; the last one brings the rewards and the level-up screen.
    auto killed = live.onKilled;
    live.onKilled = [killed, progress, w, l](uint32_t by, const World::Actor& dead) {
        if (killed) killed(by, dead);
        if (dead.map != kDungeonMap) return;
        auto it = progress->find(by);
        Session* s = w->sessionOfRole(by);
        if (it == progress->end() || !s || it->second.cleared) return;
        Progress& p = it->second;
        if (dead.name == kDemon && p.demons < kDemons) ++p.demons;
        else if (dead.name == kBoss && p.bosses < kBosses) ++p.bosses;
        else return;
        pushTo(*s, kBoard, {{"cmd", "showNums"}, {"nums", dungeonCounters(p.demons, p.bosses)}});
        if (p.demons < kDemons || p.bosses < kBosses) return;
        p.cleared = true;
        pushTo(*s, kBoard, {{"cmd", "showAward"}, {"awards", awards()}});
        // The level the reward brings, shown by the level-up screen that takes the reward's change.
        const LiveWorld::Progress* grown = l->progress(by);
        int level = grown ? grown->level : 1;
        for (int64_t exp = (grown ? grown->exp : 0) + kClearExp; exp >= l->expToNext(level); ++level)
            exp -= l->expToNext(level);
        pushTo(*s, "openPanel", {{"name", "Panel_levelup"}, {"event", {{"exp", kClearExp}, {"dlv", level}}}});
        l->awardExp(*s, by, kClearExp, kClearFlag);
    };

    // "exit": back to the village's start.
    router.add("newgui.MiniBoardFuben.onPanelData", "exit", [w, village, vx, vy](const Request& r) {
        for (const auto& [id, a] : w->actors()) {
            if (a.session != r.session || a.type != native::GHOST_PLAYER) continue;
            if (a.map != kDungeonMap) return;
            if (Session* s = w->sessionOfRole(id)) w->changeMap(*s, village, vx, vy);
            return;
        }
    });

    // The ore in the dungeon's far corner (away from the village, where the automatic fight of a new
    // role looks for its first monsters): an attack on it starts the gathering bar instead of a
    // fight.
    const auto [ox, oy] = world.freeTileNear(kDungeonMap, kOreX, kOreY);
    const uint32_t ore = 390001;
    world.addActor(World::Actor{.id = ore, .type = native::GHOST_MONSTER, .name = kOre, .map = kDungeonMap, .x = ox,
                                .y = oy, .hp = 1, .maxHp = 1, .look = 3002});
    auto attacked = world.onAttack;
    world.onAttack = [attacked](Session& s, World::Actor& me, uint32_t target) {
        if (target == ore) {
            s.send(state::progressBar(kOreSeconds, "正在采集矿石..."));
            return;
        }
        if (attacked) attacked(s, me, target);
    };
}

}  // namespace testserver::script
