/*
 * Answers the boss, boss-floor and dungeon requests by building JSON tables from fixed sample data
 * and pushing them to the panel that asked. The handlers from registerScriptArea_battle need only
 * the router and the connection's BattleLedger, while installBattles adds those that move a role
 * through the world. The two halves meet in the ledger: entering a material dungeon notes its tab,
 * the kill hook turns that note into a cleared dungeon, and only then does the sweep handler
 * accept the tab. Entering and sweeping draw on the same daily counter.
 */
#include "testserver/script/battle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/script/overlays.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// Where the boss requests send a role. The coordinates are a target to land near, since moveTo
// asks the world for a free tile around them.
constexpr const char* kField = "field";
constexpr int kBossX = 46, kBossY = 14;

// A missing key, a non-object body and a number sent as text or as a fraction all give the
// fallback. With the default of 0 they then fail the callers' checks, because tabs, floors and
// bosses count from 1.
int intField(const Json& d, const char* key, int otherwise = 0) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : otherwise;
}

// The boss screen wraps its arguments in a "params" object; the dungeon and floor handlers read
// theirs from the top level with intField.
int paramOf(const Request& r, const char* key, int otherwise = 0) {
    if (r.data.is_object() && r.data.contains("params")) return intField(r.data["params"], key, otherwise);
    return otherwise;
}

// Returns void so that a handler can refuse and leave in one statement, as in "return
// notice(...)". A request without a reply callback is dropped silently.
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// A row of the boss lists. A nonzero fstate gives a personal boss a wait of 0 and a wild boss a
// button for each of its maps.
struct Boss {
    int id;
    const char* name;
    int fstate;
    int needvp;  // 0: none
    int needlv, needzs;
};

// Built on the first call and kept until the program ends, so the pointers that findBoss returns
// into it stay valid.
const std::vector<Boss>& personalBosses() {
    static const std::vector<Boss> b = {{1, "牛魔王1", 1, 0, 1, 0},
                                        {2, "沃玛教主2", 0, 1, 40, 0},
                                        {3, "祖玛教主3", 1, 2, 60, 1},
                                        {4, "赤月恶魔4", 1, 3, 80, 2}};
    return b;
}

// Ids 1 to 4 occur in this list and in the personal one, so an id means nothing without its tab.
const std::vector<Boss>& wildBosses() {
    static const std::vector<Boss> b = {{1, "骷髅精灵", 0, 0, 0, 0},
                                        {2, "触龙神", 1, 0, 0, 0},
                                        {3, "白野猪", 0, 0, 0, 0},
                                        {4, "虹魔教主", 1, 0, 0, 0}};
    return b;
}

// addInfo shows up to three of these names, so the table must not become shorter than three.
const char* const kWildMaps[] = {"荒野", "荒野深处", "狼王领地"};

// The middle item alternates with the id: boss 1 gives 30002, boss 2 gives 30001. Numbers are item
// ids, while the last entry is given by name.
Json drops(int id) { return Json::array({10001, 30001 + (id % 2), "金创药"}); }

// Each VIP step adds a field and leaves it out below that step, so absence carries meaning. The
// ledger's default VIP of 2 sends both.
void addPlayerFields(Json& reply, const BattleLedger& l) {
    if (l.vip >= 1) reply["hjstate"] = 1;
    if (l.vip >= 2) reply["zsstate"] = 0;  // 0 counts as set
    reply["plevel"] = l.level;
    reply["pzslv"] = l.zsLevel;
    reply["hasjz"] = 1;
}

// Null for an unknown id, including the 0 that a request without an index yields.
const Boss* findBoss(const std::vector<Boss>& list, int id) {
    for (const Boss& b : list)
        if (b.id == id) return &b;
    return nullptr;
}

// The details of a boss of tab 1 or 2 with the fields that go with them.
void addInfo(Json& reply, const BattleLedger& l, int tab, int id) {
    const Boss* b = findBoss(tab == 1 ? personalBosses() : wildBosses(), id);
    // An unknown id leaves the reply with its command and player fields but without "info",
    // "rtime" or "btn".
    if (!b) return;
    Json info{{"name", b->name}, {"cloth", kBossLook}, {"item", drops(id)}, {"needlv", b->needlv}, {"needzs", b->needzs},
              {"limit", 5}};
    if (b->needvp) info["needvp"] = b->needvp;
    if (tab == 1) {
        // With the default ledger, personal boss 2 has fstate 0 and reports 75, while the other
        // three report 0.
        reply["rtime"] = b->fstate ? 0 : l.personalRtime;
    } else {
        // Between one and three maps, by id: boss 1 gets two, boss 2 three, boss 3 one and boss 4
        // two.
        const int maps = 1 + (id % 3);
        Json position = Json::array(), btn = Json::array();
        for (int m = 0; m < maps; ++m) position.push_back({{"mname", kWildMaps[m]}});
        // Three flags are sent even when fewer maps are listed. Boss 1 (fstate 0, two maps) gives
        // 1,0,0 because only its first map is open; boss 4 (fstate 1, two maps) gives 1,1,0.
        for (int m = 0; m < 3; ++m) btn.push_back(m < maps && (b->fstate || m == 0) ? 1 : 0);
        info["position"] = position;
        reply["btn"] = btn;
    }
    reply["info"] = info;
}

// The third tab gets its rows complete in the "open" reply, which is why "fresh" accepts tabs 1
// and 2 only. The last row leaves out the requirements and the limit.
Json realmBosses() {
    return Json::array({{{"id", 1}, {"name", "秘境魔王"}, {"showname", "秘境魔王1层"}, {"cloth", kBossLook},
                         {"item", drops(1)}, {"needzs", 1}, {"needjz", 1}, {"needitem", "秘境钥匙"}, {"hasjz", 2},
                         {"hasjr", 0}, {"limit", 2}, {"info", "击杀秘境魔王可获得大量强化材料"}},
                        {{"id", 2}, {"name", "远古妖兽"}, {"showname", "远古妖兽"}, {"cloth", kBossLook}, {"item", drops(2)},
                         {"needzs", 2}, {"needjz", 3}, {"needitem", "秘境钥匙"}, {"hasjz", 2}, {"hasjr", 0}, {"limit", 2},
                         {"info", "远古妖兽守护着上古宝箱"}},
                        {{"id", 3}, {"name", "上古魔神"}, {"showname", "上古魔神"}, {"cloth", kBossLook}, {"item", drops(3)},
                         {"info", "上古魔神尚未苏醒"}}});
}

// fbmax is the value the enter and sweep handlers compare with; the others are passed on to the
// panel.
struct Dungeon {
    int zslv, needlv, sdlv, fbdouble, fbmax, needpz;
};
// Indexed by tab - 1. A new row also needs the 5 in the validTab calls and in resultBoard's clamp
// raised, and a name added there.
const Dungeon kDungeons[] = {{0, 1, 0, 20, 3, 1}, {0, 60, 1, 30, 3, 1}, {2, 1, 2, 40, 2, 1}, {0, 80, 3, 50, 2, 2},
                             {1, 1, 4, 60, 2, 1}};

// The tab must already be checked, as it indexes kDungeons directly. The first award grows with
// it: tab 2 shows 30000.
Json fubenReply(const BattleLedger& l, int tab) {
    const Dungeon& d = kDungeons[tab - 1];
    // The ledger is const here, so a tab never entered is looked up without being inserted and
    // counts as 0 used.
    const auto used = l.fubenUsed.find(tab);
    Json fb{{"cloth", kBossLook}, {"zslv", d.zslv}, {"needlv", d.needlv}, {"sdlv", d.sdlv}, {"fcon", l.fubenCleared.count(tab) ? 1 : 0},
            {"fbdouble", d.fbdouble}, {"fbmax", d.fbmax}, {"fbnum", used == l.fubenUsed.end() ? 0 : used->second},
            {"needpz", d.needpz}};
    return {{"cmd", "freshfb"},
            {"fbinfo", fb},
            {"pznum", l.vouchers},
            {"award", Json::array({{{"id", 30001}, {"num", 15000 * tab}}, {{"id", 10001}, {"num", 1}}})}};
}

bool validTab(int tab, int count) { return tab >= 1 && tab <= count; }

// The floors of the boss-floor map kinds: boss names per floor and which are alive.
Json floorBosses(int floor) {
    // The alive flags flip from floor to floor: floor 1 gives 1,0,1 and floor 2 gives 0,1,0. Both
    // arrays must keep the same order, since they are matched by position.
    Json names = Json::array(), alive = Json::array();
    const char* const kinds[] = {"暗之骷髅精灵", "暗之触龙神", "暗之虹魔教主"};
    for (int k = 0; k < 3; ++k) {
        names.push_back(std::string(kinds[k]) + std::to_string(floor));
        alive.push_back((k + floor) % 2);
    }
    return {{"list_mon_left", names}, {"list_mon_exist", alive}, {"mon_pic", kBossLook}, {"mon_desp", "第" + std::to_string(floor) + "层掉落: 转生装备、技能书"},
            {"mon_drop", drops(floor)}};
}

void addBoss(Router& router) {
    router.add(kBossEntry, "open", [&router](const Request& r) {
        const int tab = paramOf(r, "tab");
        if (!validTab(tab, 3)) return notice(r, "BOSS数据有误");
        r.push("Panel_boss", bossOpen(battleLedger(router, r.session), tab));
    });
    router.add(kBossEntry, "fresh", [&router](const Request& r) {
        const int tab = paramOf(r, "tab");
        if (!validTab(tab, 2)) return notice(r, "BOSS数据有误");
        r.push("Panel_boss", bossFresh(battleLedger(router, r.session), tab, paramOf(r, "index")));
    });
}

void addFloors(Router& router) {
    router.add("npc.bosshome.onPanelData", "reqOpen", [&router](const Request& r) {
        r.push("openPanel", {{"name", "Panel_bosshome"}, {"event", {{"vip", battleLedger(router, r.session).vip}}}});
    });
    router.add("npc.showmon.onPanelData", "reqOpen", [](const Request& r) {
        const std::string kind = r.data.is_object() ? r.data.value("npc", std::string("zhuanshi")) : "zhuanshi";
        r.push("openPanel", {{"name", "Panel_npc_showmon"}, {"event", floorsOpen(kind)}});
    });
    router.add("npc.lycsy.onPanelData", "reqOpen", [](const Request& r) {
        r.push("openPanel", {{"name", "Panel_lycsy"},
                             {"event", Json::array({{{"monname", "炼狱魔王"}, {"exist", 1}},
                                                    {{"monname", "炼狱魔将"}, {"exist", 0}},
                                                    {{"monname", "炼狱魔卒"}, {"exist", 1}}})}});
    });
    // The envoy's links to the material and team dungeons.
    router.add("npc.fuben.onPanelData", "reqOpen", [](const Request& r) { r.push("openPanel", {{"name", "Panel_fuben"}}); });
    router.add("npc.drfuben.onPanelData", "reqOpen", [](const Request& r) { r.push("openPanel", {{"name", "Panel_drfuben"}}); });
    router.add(kNpcFloorsEntry, "choseCeng", [](const Request& r) {
        const int floor = intField(r.data, "ceng");
        if (floor < 1) return notice(r, "楼层有误");
        Json result = floorBosses(floor);
        // Reading a value from something that is not an object would throw, but a floor of at
        // least 1 proves that the data is one. The Json fallback keeps whatever type the client
        // sent.
        result["npc"] = r.data.value("npc", Json(""));
        r.push("Panel_npc_showmon", {{"cmd", "refreshCeng"}, {"result", result}});
    });
    router.add(kNpcFloorsEntry, "choseBoss", [](const Request& r) {
        const int boss = intField(r.data, "guai");
        if (boss < 1) return notice(r, "BOSS有误");
        r.push("Panel_npc_showmon", {{"cmd", "refreshGuai"},
                                     {"result", {{"mon_pic", kBossLook}, {"mon_desp", "BOSS" + std::to_string(boss) + "掉落: 技能书"},
                                                 {"mon_drop", drops(boss)}}}});
    });
}

void addFuben(Router& router) {
    router.add(kFubenEntry, "freshfb", [&router](const Request& r) {
        const int tab = intField(r.data, "curid");
        if (!validTab(tab, 5)) return notice(r, "副本数据有误");
        r.push("Panel_fuben", fubenReply(battleLedger(router, r.session), tab));
    });
    // Both sweep actions share one handler and cost one use each.
    for (const char* action : {"saod", "saod2"})
        router.add(kFubenEntry, action, [&router](const Request& r) {
            const int tab = intField(r.data, "curid");
            if (!validTab(tab, 5)) return notice(r, "副本数据有误");
            BattleLedger& l = battleLedger(router, r.session);
            const Dungeon& d = kDungeons[tab - 1];
            // The cleared set is filled by the kill hook in installBattles, so a sweep needs one
            // earlier kill made after entering that tab.
            if (!l.fubenCleared.count(tab)) return notice(r, "通关后开启扫荡");
            // Indexing creates the count at 0 on first use. With an fbmax of 3, uses 0, 1 and 2
            // pass and the fourth attempt is refused.
            if (l.fubenUsed[tab] >= d.fbmax) return notice(r, "今日次数已用完");
            ++l.fubenUsed[tab];
            // Sent after the count goes up, so that the panel behind the result board already
            // shows the new "fbnum".
            r.push("Panel_fuben", fubenReply(l, tab));
            r.push("openPanel", {{"name", "Panel_fuben_result"}, {"event", resultBoard(tab)}});
        });
    // The flag is worked out once per action at registration. Either button only gets a notice;
    // the ledger is left as it is.
    for (const char* action : {"getAward", "getDouble"})
        router.add(kResultEntry, action, [double_ = std::string(action) == "getDouble"](const Request& r) {
            notice(r, double_ ? "双倍奖励已领取" : "奖励已领取");
        });
    // The limit of 2 sent here must match the one tested by the group "enterfb" handler in
    // installBattles.
    router.add(kGroupFubenEntry, "askdata", [&router](const Request& r) {
        const int level = intField(r.data, "curid");
        if (!validTab(level, 3)) return notice(r, "副本数据有误");
        const BattleLedger& l = battleLedger(router, r.session);
        const auto used = l.groupUsed.find(level);
        r.push("Panel_drfuben", {{"cmd", "resdata"},
                                 {"fbinfo", {{"fbmax", 2}, {"fbnum", used == l.groupUsed.end() ? 0 : used->second}}}});
    });
}

// The role of a connection in the world, or null.
const World::Actor* roleOf(const World& w, int session) {
    // Both the session and the player type must match, so an actor of another kind is passed over.
    for (const auto& [id, a] : w.actors())
        if (a.session == session && a.type == native::GHOST_PLAYER) return &a;
    return nullptr;
}

}  // namespace

// Returns a reference, so the counters changed by one handler are seen by the next. All handlers
// here must come through this function to share the same key.
BattleLedger& battleLedger(Router& router, int session) {
    return router.keptFor<BattleLedger>("battle", session);
}

Json bossOpen(const BattleLedger& l, int tab) {
    // "findex" names the selected boss and must agree with the id given to addInfo below, which
    // supplies that boss's details.
    Json reply{{"cmd", "open"}, {"findex", 1}};
    addPlayerFields(reply, l);
    if (tab == 3) {
        reply["boss"] = realmBosses();
        return reply;
    }
    Json boss = Json::array();
    for (const Boss& b : tab == 1 ? personalBosses() : wildBosses()) {
        Json e{{"id", b.id}, {"name", b.name}, {"fstate", b.fstate}};
        if (b.needvp) e["needvp"] = b.needvp;
        boss.push_back(e);
    }
    reply["boss"] = boss;
    addInfo(reply, l, tab, 1);
    return reply;
}

// Sends one boss's details without the list, which the panel already has from bossOpen.
Json bossFresh(const BattleLedger& l, int tab, int id) {
    Json reply{{"cmd", "fresh"}};
    addPlayerFields(reply, l);
    addInfo(reply, l, tab, id);
    return reply;
}

// A tab outside 1 to 5 takes the nearest title instead of reading past the names. The buttons
// carry kResultEntry and the tab, so a press comes back to the "getAward" or "getDouble" handler.
Json resultBoard(int tab) {
    static const char* const names[] = {"血石副本", "圣盾副本", "伙伴副本", "羽毛副本", "技能副本"};
    return {{"result", "win"},
            {"txt_title", names[std::clamp(tab, 1, 5) - 1]},
            {"txt_tip", "恭喜通关，请领取奖励"},
            {"awards", Json::array({{{"name", "金创药"}, {"num", 2}}, {{"name", "魔法药"}, {"num", 15000}}})},
            {"countDown", 10},
            {"btnActs", {{"cmds", Json::array({{{"cmd", "getAward"}, {"data", tab}}, {{"cmd", "getDouble"}, {"data", tab}}})},
                         {"lua", kResultEntry},
                         {"nd_vcoin", 50}}},
            {"txt_need", "双倍领取消耗50元宝"}};
}

// The dialog starts on floor 1; "choseCeng" later replaces the floor's bosses and echoes "npc" in
// the same way.
Json floorsOpen(const std::string& kind) {
    Json event = floorBosses(1);
    event["npc"] = kind;
    event["mon_num"] = 4;
    return event;
}

void registerScriptArea_battle(Router& router) {
    addBoss(router);
    addFloors(router);
    addFuben(router);
}

// The handlers and the kill hook keep pointers to the router and the world, so both must outlive
// them.
void installBattles(Router& router, World& world, LiveWorld& live) {
    World* w = &world;
    // Moves the role of the request to a map; false when it has no role in the world.
    auto moveTo = [w](const Request& r, const std::string& map, int x, int y) {
        // The role is found by session, then its id leads back to the Session object that
        // changeMap needs. Either step may fail, for example before the role has entered the
        // world.
        const World::Actor* role = roleOf(*w, r.session);
        Session* s = role ? w->sessionOfRole(role->id) : nullptr;
        if (!s) {
            platform::log("testserver: session {}: '{}' without a role", r.session, r.action);
            return false;
        }
        // Many requests aim at the same spot, so the landing tile is searched for around it.
        const auto [fx, fy] = w->freeTileNear(map, x, y);
        w->changeMap(*s, map, fx, fy);
        return true;
    };
    auto toBoss = [moveTo](const Request& r) { moveTo(r, kField, kBossX, kBossY); };
    router.add(kBossEntry, "goperson", toBoss);
    router.add(kBossEntry, "gowild", toBoss);
    router.add(kBossEntry, "gomijing", [moveTo](const Request& r) { moveTo(r, kDungeonMap, 16, 12); });
    router.add("newgui.PanelBosshome.onPanelData", "enter", toBoss);
    router.add(kNpcFloorsEntry, "entermap", toBoss);
    router.add("npc.lycsy.onPanelData", "reqGotoMap", toBoss);

    // Entering a material dungeon takes an entry and moves the role into the demo dungeon; its
    // boss's fall then opens the result board of that dungeon.
    auto entered = std::make_shared<SessionRecords<int>>();  // tab by session
    Router* self = &router;
    // The order matters: the limit is tested first, then the move, and only a successful move uses
    // up an entry and records the tab for the kill hook.
    router.add(kFubenEntry, "enterfb", [self, moveTo, entered](const Request& r) {
        const int tab = intField(r.data, "curid");
        if (!validTab(tab, 5)) return notice(r, "副本数据有误");
        BattleLedger& l = battleLedger(*self, r.session);
        if (l.fubenUsed[tab] >= kDungeons[tab - 1].fbmax) return notice(r, "今日次数已用完");
        if (!moveTo(r, kDungeonMap, 16, 12)) return;
        ++l.fubenUsed[tab];
        (*entered)[r.session] = tab;
    });
    // Does not write to the entered record, so a team entry by itself leads to no result board.
    router.add(kGroupFubenEntry, "enterfb", [self, moveTo](const Request& r) {
        const int level = intField(r.data, "curid");
        if (!validTab(level, 3)) return notice(r, "副本数据有误");
        BattleLedger& l = battleLedger(*self, r.session);
        if (l.groupUsed[level] >= 2) return notice(r, "今日次数已用完");
        if (moveTo(r, kDungeonMap, 16, 12)) ++l.groupUsed[level];
    });
    // The earlier hook is kept and called first. Assigning onKilled elsewhere after this point
    // would cut off the result board.
    auto killed = live.onKilled;
    live.onKilled = [killed, entered, w, self](uint32_t by, const World::Actor& dead) {
        if (killed) killed(by, dead);
        if (dead.map != kDungeonMap || dead.name != "恶魔首领") return;
        // The killer may have no session, in which case there is nobody to show a board to.
        Session* s = w->sessionOfRole(by);
        if (!s) return;
        const auto it = entered->find(s->number());
        if (it == entered->end()) return;
        const int tab = it->second;
        // Erased so that one entry yields one board, however often the boss falls again. The tab
        // is copied beforehand because erasing invalidates the iterator.
        entered->erase(it);
        // Felled once, the dungeon can be swept.
        battleLedger(*self, s->number()).fubenCleared.insert(tab);
        // A kill comes without a Request to push through, so the panel name and its JSON text are
        // written to the session directly.
        s->send(Writer(NetProtocol::cNotifyPushLuaTable).z("openPanel").z(
            Json{{"name", "Panel_fuben_result"}, {"event", resultBoard(tab)}}.dump()));
    };
}

}  // namespace testserver::script
