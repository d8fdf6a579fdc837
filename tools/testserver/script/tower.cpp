/*
 * Answers the script requests of three screens from two per-session records and pushes the changed
 * state back to the client. The dice pass cycles through DicePass::state: 0 takes throws, 1 waits
 * for a bought throw or the end, 2 waits for the reward choice, whose claim starts the next run at
 * 0. The tower works on TowerLedger: "chuangta" moves the role to kTowerMap and sets challenging,
 * and the guard's death there raises curCeng. registerScriptArea_tower needs just the router,
 * while the two install functions add what needs the world and its kill hook.
 */
#include "testserver/script/tower.h"

#include <algorithm>
#include <string>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/script/battle.h"
#include "testserver/script/kaiqu.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr int kRuns = 3;
constexpr int kRollPrice = 20;  // bound ingots, then ingots from the third purchase

// A missing key, a non-object request or a value of another JSON kind, such as "3" or 3.0, gives
// otherwise instead of throwing, so handlers can range-check the result straight away.
int intField(const Json& d, const char* key, int otherwise = 0) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : otherwise;
}

// Stays silent for a request without a reply function. Handlers return its void result, which
// refuses and stops in one statement.
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// The optional tells no flag from flag 0: nullopt leaves the key out, while 0 is still written.
Json freshWith(const DicePass& p, std::optional<int> flag) {
    Json f = diceFresh(p);
    if (flag) f["flag"] = *flag;
    return f;
}

void addTianguan(Router& router) {
    // The event envoy's line opens the pass; the screen then asks for its state.
    router.add(kTianguanEntry, "reqOpen", [](const Request& r) { r.push("openPanel", {{"name", "Panel_tianguan"}}); });
    router.add(kTianguanEntry, "fresh", [&router](const Request& r) {
        const DicePass& p = dicePass(router, r.session);
        Json f = freshWith(p, intField(r.data, "flag"));
        // Later runs start on cell 1, so pos 0 means the first run before its first walk.
        if (p.lun == 1 && p.pos == 0) f["guide"] = "tianguan";
        r.push("Panel_tianguan", f);
    });
    router.add(kTianguanEntry, "touzi", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        if (p.state != 0 || p.touzi <= 0 || p.pos >= 50) return notice(r, "当前不能掷骰子");
        // The throw is just stored here; "touover" moves, uses up the throw and adds the
        // experience.
        p.lastFace = p.roll();
        r.push("Panel_tianguan", {{"cmd", "touzi"}, {"result", p.lastFace}});
    });
    router.add(kTianguanEntry, "touover", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        if (p.lastFace == 0) return notice(r, "请先掷骰子");
        // Keeps the total from before this step, so the reply carries both the old and the new
        // value.
        p.lastexp = p.cexp;
        // The walk stops at cell 50 whatever the face: from 48 a 5 gives 50, not 53.
        p.pos = std::min(50, p.pos + p.lastFace);
        p.lastFace = 0;
        --p.touzi;
        // The gain depends on the cell reached, so pos must be updated first. From 12 a 3 lands on
        // 15 and adds 1500 * 15 = 22500, and the box there adds 8000 more.
        p.cexp += 1500 * p.pos;
        // Cells 5, 15, 25, 35 and 45 hold boxes, and pos / 10 maps them to indices 0 to 4. Cell 50
        // fails the test, so the index stays inside the array.
        if (p.pos % 10 == 5) {
            p.boxes[size_t(p.pos / 10)] = 1;
            p.cexp += 8000;
        }
        p.state = p.touzi > 0 && p.pos < 50 ? 0 : 1;
        r.push("Panel_tianguan", freshWith(p, std::nullopt));
    });
    router.add(kTianguanEntry, "buytouzi", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        if (p.state != 1) return notice(r, "骰子次数尚未用完");
        // On the last cell another throw could not move the role, so the request leads to the
        // reward choice and counts no purchase.
        if (p.pos >= 50) {
            p.state = 2;
        } else {
            // Raised together with touzi because diceFresh derives the next price from it.
            ++p.bought;
            ++p.touzi;
            p.state = 0;
        }
        r.push("Panel_tianguan", freshWith(p, 1));
    });
    router.add(kTianguanEntry, "endguan", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        if (p.state == 2) return notice(r, "请选择奖励");
        // Reached from state 0 as well as 1, so a run can end early and gives up its remaining
        // throws.
        p.state = 2;
        r.push("Panel_tianguan", freshWith(p, 1));
    });
    router.add(kTianguanEntry, "getaward", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        const int cid = intField(r.data, "cid");
        if (p.state != 2) return notice(r, "本轮尚未结束");
        // Rows open by vip: 2 at 0, 3 at 1, 4 at 2 and 3, 5 from 4 up. The default vip of 3
        // therefore allows cid 1 to 4.
        const int rows = p.vip <= 0 ? 2 : p.vip == 1 ? 3 : p.vip <= 3 ? 4 : 5;
        if (cid < 1 || cid > rows) return notice(r, "VIP等级不足");
        if (p.lun >= kRuns) return notice(r, "今日闯关次数已用完");
        static constexpr int kFactor[] = {1, 2, 3, 5, 8};
        // Must come before the reset below, which zeroes cexp. A cexp of 30500 with cid 3
        // announces 30500 * 3 = 91500.
        notice(r, "获得经验" + std::to_string(p.cexp * kFactor[cid - 1]));
        // p refers to the kept record, so what has to outlast the reset is copied first. Raising
        // the seed by one gives the next run a different but repeatable series of faces. Boxes,
        // bosses, throws and purchases return to their defaults.
        const uint32_t seed = p.seed + 1;
        const int lun = p.lun + 1, vip = p.vip;
        p = DicePass{};
        p.seed = seed;
        p.die.seed(seed);
        p.lun = lun;
        p.vip = vip;
        p.pos = 1;
        r.push("Panel_tianguan", freshWith(p, 2));
    });
    router.add(kTianguanEntry, "tzboss", [&router](const Request& r) {
        DicePass& p = dicePass(router, r.session);
        const int cid = intField(r.data, "cid");
        // The range test comes first because cid is an index in the next one. A boss counts once
        // per run and needs pos 10 * cid: boss 3 needs pos 30 and adds 60000.
        if (cid < 1 || cid > 5 || p.bosses[size_t(cid - 1)] != 0 || p.pos < 10 * cid) return notice(r, "不能挑战该BOSS");
        p.bosses[size_t(cid - 1)] = 1;
        p.lastexp = p.cexp;
        p.cexp += 20000 * cid;
        notice(r, "挑战成功");
        r.push("Panel_tianguan", freshWith(p, 1));
    });
}

void addZongyunta(Router& router) {
    // The event's entry screen asks to enter: the board opens with the floor awards.
    router.add(kZongyuntaEntry, "enter", [](const Request& r) {
        r.push("openPanel", {{"name", "Panel_zongyunta_board"}, {"event", zongyuntaBoard()}});
    });
    router.add(kZongyuntaEntry, "rollDice", [&router](const Request& r) {
        // Draws from the same die as the dice pass, so a throw here also moves that pass's series
        // on; lastFace stays untouched.
        r.push("Panel_zongyunta_board", {{"cmd", "rollDice"}, {"dice", dicePass(router, r.session).roll()}});
    });
    router.add(kZongyuntaEntry, "rollOver", [](const Request& r) { notice(r, "前进完成"); });
}

void addTowerArea(Router& router) {
    router.add(kTowerEntry, "onOpen", [&router](const Request& r) {
        r.push("Panel_zhenyuanta", towerData(towerLedger(router, r.session)));
    });
    router.add(kTowerEntry, "getCengAward", [&router](const Request& r) {
        const TowerLedger& t = towerLedger(router, r.session);
        const int ceng = intField(r.data, "ceng");
        if (ceng < 1 || ceng > t.maxCeng) return notice(r, "层数有误");
        r.push("Panel_zhenyuanta", towerFloor(t, ceng));
    });
    // The first sweep request opens the dialog; the dialog's request sweeps.
    router.add(kTowerEntry, "saoDang", [&router](const Request& r) {
        TowerLedger& t = towerLedger(router, r.session);
        if (t.firstPass < 1) return notice(r, "尚无可扫荡的层");
        if (!t.confirming) {
            t.confirming = true;
            r.push("openPanel", {{"name", "Panel_zhenyuanta_saodang"},
                                 {"event", {{"awardItems", Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}})},
                                            {"maxCeng", t.firstPass},
                                            {"awards", Json::array({10 * t.firstPass, 20000 * t.firstPass})},
                                            {"maxSaodang", t.maxSaodang},
                                            {"alreadySaodang", t.alreadySaodang}}}});
            return;
        }
        // Cleared before the limit test, so after a refused sweep the next request opens the
        // dialog again.
        t.confirming = false;
        if (t.alreadySaodang >= t.maxSaodang) return notice(r, "今日扫荡次数已用完");
        ++t.alreadySaodang;
        // Same formula as the first number in the dialog's awards, so the two must change
        // together: firstPass 2 adds 20.
        t.hasHtjy += 10 * t.firstPass;
        notice(r, "扫荡成功");
        r.push("Panel_zhenyuanta", towerData(t));
    });
    router.add(kTowerEntry, "guwu", [&router](const Request& r) {
        TowerLedger& t = towerLedger(router, r.session);
        const int k = intField(r.data, "mType");
        if (k < 1 || k > 2) return notice(r, "鼓舞类型有误");
        // The limit of 5 is repeated as maxNum in inspireData. mType 1 and 2 map to indices 0 and
        // 1.
        if (t.inspired[size_t(k - 1)] >= 5) return notice(r, "鼓舞次数已用完");
        ++t.inspired[size_t(k - 1)];
        r.push("Panel_guwu", {{"cmd", ""}, {"guwuData", inspireData(t)["guwuData"]}});
    });
}

}  // namespace

// The engine's result is unsigned, so the remainder is 0 to 5. With the default seed, new passes
// throw the same series of faces.
int DicePass::roll() { return int(die() % 6) + 1; }

// Returns a reference, so handlers change the kept record in place and need no write back.
DicePass& dicePass(Router& router, int session) { return router.keptFor<DicePass>("tower.dice", session); }

Json diceFresh(const DicePass& p) {
    Json f{{"cmd", "fresh"}, {"touzi", p.touzi}, {"cexp", p.cexp}, {"lastexp", p.lastexp}, {"state", p.state},
           {"lun", p.lun}, {"tmc", p.lun}, {"tmt", 0}, {"vip", p.vip}};
    // At pos 0 the reply has neither pos nor tmt.
    if (p.pos >= 1) f["pos"] = p.pos;
    else f.erase("tmt");
    // Bosses go out as separate keys boss1 to boss5, the boxes as one array of the strings "0" and
    // "1".
    for (int k = 1; k <= 5; ++k) f["boss" + std::to_string(k)] = p.bosses[size_t(k - 1)];
    f["box_pos"] = Json::array();
    for (int b : p.boxes) f["box_pos"].push_back(std::to_string(b));
    // One of the two prices is always 0: the first two purchases show 20 in needbind, later ones
    // 40 in needvcoin.
    f["needbind"] = p.bought < 2 ? kRollPrice : 0;
    f["needvcoin"] = p.bought < 2 ? 0 : kRollPrice * 2;
    return f;
}

TowerLedger& towerLedger(Router& router, int session) {
    return router.keptFor<TowerLedger>("tower.climb", session);
}

Json towerData(const TowerLedger& t) {
    return {{"cmd", "getTowerData"}, {"curCeng", t.curCeng}, {"maxCeng", t.maxCeng},
            {"awardItems", Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}})}, {"hasHtjy", t.hasHtjy}};
}

// Expects a ceng already checked by the caller. Awards grow with the floor: ceng 3 gives passAward
// 30 and 60000, firstAward 90 and 150000. With curCeng 5 of 5, nextCeng is 6, one above the top.
Json towerFloor(const TowerLedger& t, int ceng) {
    Json f{{"cmd", "getCengAward"}, {"selCeng", ceng}, {"nextCeng", std::min(t.curCeng + 1, t.maxCeng + 1)},
           {"firstPass", t.firstPass}, {"maxCeng", t.maxCeng}, {"maxSaodang", t.maxSaodang},
           {"alreadySaodang", t.alreadySaodang}, {"tuijian", 3000 * ceng}, {"clothID", kBossLook},
           {"awardItems", Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}})}};
    f["award"] = {{"passAward", Json::array({10 * ceng, 20000 * ceng})}, {"firstAward", Json::array({30 * ceng, 50000 * ceng})}};
    return f;
}

Json zongyuntaBoard() {
    Json awards = Json::array();
    // Yields four rows, from ceng 5 with 500元宝 to ceng 20 with 2000元宝.
    for (int ceng = 5; ceng <= 20; ceng += 5) awards.push_back({{"ceng", ceng}, {"mon", std::to_string(ceng * 100) + "元宝"}});
    return {{"title", "纵云塔"}, {"titleText", "掷骰子"}, {"awards", awards}, {"exitEff", 1}};
}

// Feeds both the opening event of Panel_guwu and the push after "guwu". The row order must match
// mType, as row 1 reads inspired[0].
Json inspireData(const TowerLedger& t) {
    return {{"guwuData", Json::array({{{"add", 500}, {"num", t.inspired[0]}, {"maxNum", 5}, {"needType", "金币"},
                                       {"needNum", 150000}, {"succ", 5000}},
                                      {{"add", 1000}, {"num", t.inspired[1]}, {"maxNum", 5}, {"needType", "元宝"},
                                       {"needNum", 20}, {"succ", 10000}}})}};
}

void registerScriptArea_tower(Router& router) {
    addTianguan(router);
    addZongyunta(router);
    addTowerArea(router);
}

void installTower(Router& router, World& world) {
    World* w = &world;
    Router* self = &router;
    router.add(kTowerEntry, "chuangta", [w, self](const Request& r) {
        TowerLedger& t = towerLedger(*self, r.session);
        if (t.curCeng >= t.maxCeng) return notice(r, "镇元塔已全部通关");
        for (const auto& [id, a] : w->actors()) {
            if (a.session != r.session || a.type != native::GHOST_PLAYER) continue;
            Session* s = w->sessionOfRole(id);
            // Leaves the loop for the log line below, so the client gets no push.
            if (!s) break;
            // The handler returns soon after this move, so the walk over actors() does not go on
            // after changeMap.
            const auto [x, y] = w->freeTileNear(kTowerMap, 12, 10);
            w->changeMap(*s, kTowerMap, x, y);
            // Arms the kill hook; without it a felled guard passes no floor.
            t.challenging = true;
            r.push("closePanel", {{"name", "Panel_zhenyuanta"}});
            Json open{{"name", "Panel_guwu"}, {"event", inspireData(t)}};
            r.push("openPanel", open);
            return;
        }
        platform::log("testserver: session {}: 'chuangta' without a role", r.session);
    });
}

void installTowerMoments(Router& router, World& world, LiveWorld& live) {
    World* w = &world;
    Router* self = &router;
    // Copies the earlier hook so the new one can call it first; the assignment below would
    // otherwise drop it.
    auto killed = live.onKilled;
    live.onKilled = [killed, w, self](uint32_t by, const World::Actor& dead) {
        if (killed) killed(by, dead);
        if (dead.map != kTowerMap || dead.name != kTowerGuard) return;
        Session* s = w->sessionOfRole(by);
        if (!s) return;
        TowerLedger& t = towerLedger(*self, s->number());
        if (!t.challenging) return;
        // Cleared before the floor is counted, so a second guard felled in the same challenge
        // raises nothing.
        t.challenging = false;
        // The challenge was for the floor above the current one.
        const int passed = std::min(t.curCeng + 1, t.maxCeng);
        // max keeps firstPass from falling. From curCeng 1 the kill gives passed 2, and both
        // fields become 2.
        t.firstPass = std::max(t.firstPass, passed);
        t.curCeng = passed;
        s->send(state::alert(1, 0, "恭喜通过镇元塔第" + std::to_string(passed) + "层"));
        // A kill comes without a Request to push through, so the callback writes the type and the
        // JSON text to the killer's session itself.
        kaiquTowerPassed(*self, s->number(), [s](const char* type, const Json& data) {
            s->send(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data.dump()));
        });
    };
}

}  // namespace testserver::script
