#include "testserver/script/lines.h"

#include <algorithm>
#include <string>

#include "testserver/GameState.h"
#include "testserver/script/KeptBag.h"
#include "testserver/script/kaiqu.h"
#include "testserver/script/shops.h"

namespace testserver::script {

namespace {

using platform::Json;
using Level = LinesLedger::Level;

constexpr const char* kHuti = "newgui.PanelHuti.onPanelData";
constexpr const char* kBlood = "newgui.PanelBlood.onPanelData";
constexpr const char* kDun = "newgui.PanelDun.onPanelData";
constexpr const char* kWing = "newgui.PanelWing.onPanelData";
constexpr const char* kTumo = "newgui.PanelTumo.onPanelData";
constexpr const char* kGongxun = "newgui.PanelGongxun.onPanelData";
constexpr const char* kBottle = "newgui.PanelExpbottle.onPanelData";
constexpr const char* kRefine = "newgui.PanelExpLianzhi.onPanelData";
constexpr int kStars = 10, kLineTop = 12, kWingTop = 10, kTumoTop = 7, kMeritTop = 10;

int intField(const Json& d, const char* key, int otherwise = 0) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : otherwise;
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// One star up, or a stage up at full stars; false at the top.
bool raise(Level& l, int top) {
    if (l.star >= kStars) {
        if (l.jie >= top) return false;
        ++l.jie;
        l.star = 0;
        return true;
    }
    ++l.star;
    return true;
}

// ---- protective aura ----
int stonesNeeded(const Level& l) { return l.jie + 1; }

void pushHuti(const Request& r, const LinesLedger& g, bool lvuped) {
    const Level& l = g.huti;
    r.push("Panel_huti", {{"cmd", "getHutiData"},
                          {"maxJie", kLineTop},
                          {"lvInfo", {{"curJie", l.jie}, {"curStar", l.star}, {"nxtJie", std::min(l.jie + 1, kLineTop)}, {"lvuped", lvuped ? 1 : 0}}},
                          {"need", {{"name", "护体石"}, {"num", stonesNeeded(l)}, {"has", g.hutiStones}}}});
    auto attrs = [](int jie, int star) {
        return Json::array({{{"k", "mHpMax"}, {"v", 100 * jie + 10 * star}}, {{"k", "mAC"}, {"v", 5 * jie + star}}});
    };
    r.push("Panel_huti", {{"cmd", "getAttr"}, {"nowAttr", attrs(l.jie, l.star)}, {"nxtAttr", attrs(l.jie, l.star + 1)}});
}

void addHuti(Router& router) {
    router.add(kHuti, "onOpen", [&router](const Request& r) { pushHuti(r, linesLedger(router, r.session), false); });
    router.add(kHuti, "jihuo", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        if (g.huti.jie == 0) g.huti.jie = 1;
        pushHuti(r, g, false);
    });
    router.add(kHuti, "shengxing", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        if (g.huti.star < kStars && g.hutiStones < stonesNeeded(g.huti)) return notice(r, "护体石不足");
        const bool star = g.huti.star < kStars;
        if (star) g.hutiStones -= stonesNeeded(g.huti);
        if (!raise(g.huti, kLineTop)) return notice(r, "护体已满级");
        pushHuti(r, g, star);
    });
}

// ---- HP and defence lines ----
void pushLine(const Request& r, const LinesLedger& g, bool dun, bool starred) {
    const Level& l = dun ? g.dun : g.blood;
    Json p{{"curJie", l.jie}, {"nextJie", std::min(l.jie + 1, kLineTop)}, {"curXing", l.star}, {"curExp", l.exp}, {"needExp", kLineNeedExp}};
    if (starred) p["flag"] = true;
    if (dun) {
        p["maxJie"] = kLineTop;
        const int a = 10 * l.jie + l.star;
        p["curAttr"] = {a, 2 * a, a, a + 5};
        p["nextAttr"] = {a + 1, 2 * a + 2, a + 1, a + 6};
        r.push("Panel_dun", {{"actionid", "resDunData"}, {"params", p}});
    } else {
        p["curHp"] = 200 * l.jie + 20 * l.star;
        p["nextHp"] = 200 * l.jie + 20 * (l.star + 1);
        p["curHpres"] = 50 * l.jie + 5 * l.star;
        p["nextHpres"] = 50 * l.jie + 5 * (l.star + 1);
        r.push("Panel_blood", {{"actionid", "resBloodData"}, {"params", p}});
    }
}

void addLine(Router& router, const char* entry, const char* open, bool dun) {
    router.add(entry, open, [&router, dun](const Request& r) { pushLine(r, linesLedger(router, r.session), dun, false); });
    router.add(entry, "btnJinjie", [&router, dun](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        Level& l = dun ? g.dun : g.blood;
        bool starred = false;
        if (l.jie == 0) {
            l.jie = 1;
        } else if (l.star >= kStars) {
            if (!raise(l, kLineTop)) return notice(r, "已满级");
        } else if ((l.exp += kLineStep) >= kLineNeedExp) {
            l.exp = 0;
            starred = raise(l, kLineTop);
        }
        pushLine(r, g, dun, starred);
    });
}

// ---- wing ----
constexpr int kFeather = 10310;

// The feathers the role holds: the kept bag's (local play), else the ledger's count.
int feathersOf(Router& router, const Request& r, const LinesLedger& g) {
    keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    return items ? keptbag::count(*items, kFeather) : g.feathers;
}

void spendFeathers(Router& router, const Request& r, LinesLedger& g, int n) {
    if (keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr) return keptbag::take(r, *items, kFeather, n);
    g.feathers -= n;
}

void pushWingLevel(const Request& r, const LinesLedger& g, bool lvuped) {
    const Level& w = g.wing;
    r.push("Panel_wing_jinjie", {{"cmd", "getWingData"},
                                 {"lvInfo", {{"curStar", w.star}, {"curJie", w.jie}, {"nxtJie", std::min(w.jie + 1, kWingTop)}, {"lvuped", lvuped ? 1 : 0}}}});
}

void pushCultivation(Router& router, const Request& r, const LinesLedger& g) {
    r.push("Panel_wing_jinjie", {{"cmd", "getPeiyangData"},
                                 {"exp", g.wing.exp},
                                 {"totalExp", kWingBar},
                                 {"need", {{"name", "羽毛"}, {"num", 1}, {"has", feathersOf(router, r, g)}}}});
}

// One cultivation: a feather (bought when asked and lacking) fills the bar; a full bar adds a
// star; at ten stars it advances the stage. A refusal tells why and shows the cultivation data.
bool cultivate(Router& router, const Request& r, LinesLedger& g) {
    Level& w = g.wing;
    const int before = w.jie;
    bool lvuped = false;
    auto refuse = [&](const char* why) {
        notice(r, why);
        pushCultivation(router, r, g);
        return false;
    };
    if (w.star >= kStars) {
        if (!raise(w, kWingTop)) return refuse("翅膀已满级");
    } else {
        if (feathersOf(router, r, g) < 1) {
            if (!(r.data.is_object() && r.data.value("autoBuy", false))) return refuse("羽毛不足");
            if (g.vcoin < 10) return refuse("元宝不足");
            g.vcoin -= 10;
        } else {
            spendFeathers(router, r, g, 1);
        }
        w.exp += kWingStep;
        if (w.exp >= kWingBar) {
            w.exp = 0;
            lvuped = raise(w, kWingTop);
        }
    }
    pushWingLevel(r, g, lvuped);
    pushCultivation(router, r, g);
    kaiquWingAdvanced(router, r, before, w.jie);
    return true;
}

void pushBlessing(Router& router, const Request& r, const LinesLedger& g, int ind) {
    const int lv = g.blessing.count(ind) ? g.blessing.at(ind) : 0;
    const int feathers = feathersOf(router, r, g);
    Json reply{{"cmd", "shenYouData"},
               {"ind", ind},
               {"syInfo", {{"lv", lv}, {"maxLv", 5}, {"attName", "攻击"}, {"add", 10 * lv}, {"addMax", 20 * lv}}},
               {"isRed", lv < 5 && feathers >= 2}};
    if (lv < 5) {
        reply["syInfoNext"] = {{"add", 10 * (lv + 1)}, {"addMax", 20 * (lv + 1)}};
        reply["needInfo"] = {{"needs", Json::array({{{"name", "羽毛"}, {"num", 2}}})}};
        reply["bagNum"] = Json::array({feathers});
        reply["needVcoin"] = 0;
    }
    r.push("Panel_wing_shenyou", reply);
}

void addWing(Router& router) {
    router.add(kWing, "onOpen", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        const std::string src = r.data.is_object() ? r.data.value("src", std::string()) : std::string();
        if (src == "Panel_wing_shenyou") {
            Json parts = Json::array();
            int whole = 0;
            for (const auto& [ind, lv] : g.blessing) {
                whole += lv;
                parts.push_back({{"lv", lv}, {"attName", "攻击"}, {"add", 10 * lv}, {"addMax", 20 * lv}, {"isRed", false}});
            }
            r.push("Panel_wing_shenyou", {{"cmd", "baseData"},
                                          {"wingLv", g.wing.jie},
                                          {"syInfo", parts},
                                          {"nextAdd", 500},
                                          {"nextFive", (whole / 5 + 1) * 5},
                                          {"addPct", 0},
                                          {"addHp", 0},
                                          {"attToGet", Json::array({{{"needLv", 10}, {"addHp", 5}}, {{"needLv", 5}, {"addPct", 500}}})}});
            return;
        }
        pushWingLevel(r, g, false);
        pushCultivation(router, r, g);
    });
    router.add(kWing, "getPeiyangData", [&router](const Request& r) { pushCultivation(router, r, linesLedger(router, r.session)); });
    router.add(kWing, "jihuo", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        const int before = g.wing.jie;
        if (g.wing.jie == 0) g.wing.jie = 1;
        pushWingLevel(r, g, false);
        pushCultivation(router, r, g);
        kaiquWingAdvanced(router, r, before, g.wing.jie);
    });
    router.add(kWing, "peiyangWing", [&router](const Request& r) { cultivate(router, r, linesLedger(router, r.session)); });
    router.add(kWing, "autoPeiyangWing", [&router](const Request& r) {
        if (cultivate(router, r, linesLedger(router, r.session))) r.push("Panel_wing_jinjie", {{"cmd", "autoPeiyangWing"}});
    });
    router.add(kWing, "getShenYouData", [&router](const Request& r) {
        pushBlessing(router, r, linesLedger(router, r.session), intField(r.data, "ind", 1));
    });
    router.add(kWing, "syShengji", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        const int ind = intField(r.data, "ind", 1);
        if (!g.blessing.count(ind)) return notice(r, "神佑部位有误");
        if (g.blessing[ind] >= 5) return notice(r, "已满级");
        if (feathersOf(router, r, g) < 2) return notice(r, "羽毛不足");
        spendFeathers(router, r, g, 2);
        ++g.blessing[ind];
        pushBlessing(router, r, g, ind);
    });
}

// ---- kill record and body refining ----
int killsFor(int level) { return 10 * level; }

void pushRecord(const Request& r, const LinesLedger& g) {
    Json tm = Json::array(), lv = Json::array();
    for (const auto& k : g.kinds) tm.push_back({{"name", k.name}, {"level", k.level}, {"now", k.now}});
    for (int level = 1; level <= kTumoTop; ++level)
        lv.push_back({{"neednum", killsFor(level)}, {"ac", level}, {"ac2", 2 * level}});
    Json reply{{"cmd", "freshtm"}, {"tmdata", tm}, {"lvdata", lv}};
    if (g.refiningOpen) reply["ltflag"] = true;
    r.push("Panel_tumo_tmj", reply);
}

Json refineData(int lv) {
    return {{"dc", lv}, {"dc2", 2 * lv}, {"mc", lv}, {"mc2", 2 * lv}, {"sc", lv}, {"sc2", 2 * lv},
            {"ac", lv}, {"ac2", lv + 1}, {"mac", lv}, {"mac2", lv + 1}, {"hp", 50 * lv}};
}

void pushRefining(const Request& r, const LinesLedger& g) {
    constexpr int top = 5;
    r.push("Panel_tumo_lt", {{"cmd", "freshlt"},
                             {"ltlv", g.refineLv},
                             {"maxlv", top},
                             {"ltexp", g.refinePoints},
                             {"needexp", 100 * g.refineLv},
                             {"curdata", refineData(g.refineLv)},
                             {"nextdata", g.refineLv < top ? refineData(g.refineLv + 1) : refineData(0)}});
}

void addTumo(Router& router) {
    router.add(kTumo, "freshtm", [&router](const Request& r) { pushRecord(r, linesLedger(router, r.session)); });
    router.add(kTumo, "uptumo", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        const int id = intField(r.data, "curid");
        if (id < 1 || size_t(id) > g.kinds.size()) return notice(r, "屠魔数据有误");
        LinesLedger::Kind& k = g.kinds[size_t(id - 1)];
        if (k.level >= kTumoTop) return notice(r, "已满级");
        if (k.now < killsFor(k.level + 1)) return notice(r, "击杀数量不足");
        ++k.level;
        pushRecord(r, g);
    });
    router.add(kTumo, "freshlt", [&router](const Request& r) { pushRefining(r, linesLedger(router, r.session)); });
    router.add(kTumo, "uplianti", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        if (g.refinePoints < 100 * g.refineLv) return notice(r, "屠魔值不足");
        if (g.refineLv >= 5) return notice(r, "已满级");
        g.refinePoints -= 100 * g.refineLv;
        ++g.refineLv;
        pushRefining(r, g);
    });
}

// ---- merit, bottles, refining ----
Json meritLevel(int lv) { return {{"mDC", 10 * lv}, {"mDCMax", 20 * lv}, {"mMC", 8 * lv}, {"mMCMax", 16 * lv}, {"mSC", 9 * lv}, {"mSCMax", 18 * lv}}; }

void pushMerit(const Request& r, const LinesLedger& g) {
    r.push("Panel_gongxun", {{"actionid", "resGongxunInfo"},
                             {"params", {{"curLv", g.meritLv}, {"curExp", g.meritExp}, {"needExp", 120}, {"cur_info", meritLevel(g.meritLv)},
                                         {"next_info", meritLevel(std::min(g.meritLv + 1, kMeritTop))}}}});
}

void pushBottles(const Request& r, const LinesLedger& g) {
    Json data = Json::array();
    for (const auto& b : g.bottles) data.push_back({{"have", b.have}, {"now", b.now}, {"addexp", b.capacity}, {"double", b.price}});
    r.push("Panel_expbottle", {{"cmd", "fresh"}, {"total", g.drinks}, {"vcoin", g.vcoin}, {"edata", data}});
}

void addMeritAndExp(Router& router) {
    router.add(kGongxun, "reqGongxunInfo", [&router](const Request& r) { pushMerit(r, linesLedger(router, r.session)); });
    router.add(kGongxun, "reqUpgx", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        if (g.meritLv >= kMeritTop) return notice(r, "功勋已满级");
        if ((g.meritExp += 60) >= 120) {
            g.meritExp -= 120;
            ++g.meritLv;
        }
        pushMerit(r, g);
    });
    // Every look at the bottles finds them fuller: a fifth of each capacity, up to full.
    router.add(kBottle, "fresh", [&router](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        for (auto& b : g.bottles) b.now = std::min(b.capacity, b.now + b.capacity / 5);
        pushBottles(r, g);
    });
    for (const char* action : {"freeget", "doubleget"})
        router.add(kBottle, action, [&router, doubled = std::string(action) == "doubleget"](const Request& r) {
            LinesLedger& g = linesLedger(router, r.session);
            const int id = intField(r.data, "curid");
            if (id < 1 || size_t(id) > g.bottles.size()) return notice(r, "葫芦数据有误");
            LinesLedger::Bottle& b = g.bottles[size_t(id - 1)];
            if (g.drinks >= 10) return notice(r, "今日次数已用完");
            if (b.now < b.capacity) return notice(r, "葫芦尚未蓄满");
            if (doubled && g.vcoin < b.price) return notice(r, "元宝不足");
            if (doubled) g.vcoin -= b.price;
            b.now = 0;
            ++g.drinks;
            notice(r, "获得经验" + std::to_string(int64_t(b.capacity * (doubled ? 2 : 1))));
            pushBottles(r, g);
        });
    auto refine = [&router](const Request& r) {
        const LinesLedger& g = linesLedger(router, r.session);
        r.push("Panel_explianzhi", {{"actionid", "resLianzhiInfo"},
                                    {"result", {{"countdown", 100000}, {"get", 1500000}, {"uplv", 62}, {"lefttimes", g.refinesLeft}, {"need", 100}}}});
    };
    router.add(kRefine, "reqLianzhiInfo", refine);
    router.add(kRefine, "reqLianzhi", [&router, refine](const Request& r) {
        LinesLedger& g = linesLedger(router, r.session);
        if (g.refinesLeft <= 0) return notice(r, "今日炼制次数已用完");
        if (g.refinesLeft != 5) {
            if (g.vcoin < 100) return notice(r, "元宝不足");
            g.vcoin -= 100;
        }
        --g.refinesLeft;
        refine(r);
    });
}

}  // namespace

LinesLedger& linesLedger(Router& router, int session) { return router.keptFor<LinesLedger>("lines", session); }

void registerScriptArea_lines(Router& router) {
    addHuti(router);
    addLine(router, kBlood, "reqBloodAttr", false);
    addLine(router, kDun, "reqDunAttr", true);
    // The forge script takes the lines' close notice.
    router.add("newgui.PanelDuanzao.handlePanelData", "btnClose", [](const Request&) {});
    // Where an item is found: its dungeon and, when a shop sells it, the shop (its go button
    // opens the quick buy).
    router.add("newgui.ItemSource.onPanelData", "alert", [](const Request& r) {
        const std::string item = r.data.is_object() ? r.data.value("itemName", std::string()) : std::string();
        const std::string toBuy = r.data.is_object() ? r.data.value("itemToBuy", std::string()) : std::string();
        Json ways = Json::array({{{"name", "羽毛副本"}, {"desp", "挑战副本获得" + item}, {"icon", "picicon/12.png"}}});
        if (!toBuy.empty() && quickShopOf(toBuy)) ways.push_back({{"name", "shop"}, {"desp", "商城购买" + toBuy}, {"icon", "picicon/47.png"}});
        r.push("openPanel", {{"name", "Panel_item_source"},
                             {"event", {{"itemName", item},
                                        {"params", {{"mType", r.data.value("mType", std::string())}}},
                                        {"srcs", ways},
                                        {"itemToBuy", toBuy}}}});
    });
    addWing(router);
    addTumo(router);
    addMeritAndExp(router);
}

}  // namespace testserver::script
