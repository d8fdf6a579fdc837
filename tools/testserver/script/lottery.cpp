// The answers of the treasure hunt: balances with a free-draw countdown, seeded draws that land in
// the depot and open the result screen, logs, chests, the exchange and the wish bottle.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testserver/script/lottery.h"

#include "testserver/script/KeptBag.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kEntry = "newgui.PanelLottery.onPanelData";
// Depot positions run from 3000 up to and including 3299, so it holds 300 prizes.
constexpr int kDepotBegin = 3000, kDepotEnd = 3300;

// The type makes the depot item, while the name goes to the result screen and the logs, so both
// must belong to the same definition.
struct Prize {
    int type;
    const char* name;
};
// The prizes a draw picks from (definitions in state::defTable()).
const std::vector<Prize>& prizes() {
    static const std::vector<Prize> p{{10601, "经验券(大)"},    {10602, "经验葫芦(终级)"}, {10603, "四倍宝典(2小时)"},
                                      {10604, "转生经验丹(大)"}, {10605, "BOSS召唤令(大)"}, {10606, "护体神丹(高级)"},
                                      {30611, "鬼煞战甲(男)"},   {20611, "鬼煞战刃"},       {30621, "龙鳞战甲(男)"},
                                      {20621, "龙鳞战刃"},       {30631, "天启战甲(男)"},   {20631, "天启战刃"}};
    return p;
}

// Looked up without a session, so connections of one router share these balances and logs, while
// the depot items belong to a session.
struct Ledger {
    int vcoin = 5000, yaoshi = 3, jifen = 120;
    // A free draw needs freeCountDown at 0 and freeNum below freeMax. The count does not run down
    // here: "getMoney" sets it to 0.
    int freeNum = 0, freeMax = 1, freeCountDown = 299;
    int draws = 12;  // today
    // One entry per chest, 1 once claimed.
    std::vector<int> lingqu{1, 0, 0, 0, 0};
    std::vector<std::string> own{"经验券(大)#2", "鬼煞战刃"};
    std::vector<std::string> server{"12:01#<b>张三</b>#龙鳞战甲(男)#1", "12:03#李四#经验葫芦(终级)"};
    int zhufu = 80, need = 100, xychose = 0;
    std::mt19937 random{20260105};  // seeded: the same draws every run
};

Ledger& ledger(Router& router) { return router.kept<Ledger>("lottery"); }

// Indexed by draw kind - 1. "yaoshi" is the key price and also the number of prizes drawn, and
// each key stands for 200 vcoin in every row, which the mixed payment in draw() relies on.
const Json& costs() {
    static const Json c = Json::array({{{"vcoin", 200}, {"yaoshi", 1}}, {{"vcoin", 1000}, {"yaoshi", 5}}, {{"vcoin", 2000}, {"yaoshi", 10}}});
    return c;
}

// Without `cmd` the table is nested in the "onOpen" push; with it the table is a push of its own.
Json money(const Ledger& l, const char* cmd = nullptr) {
    Json m{{"vcoin", l.vcoin}, {"yaoshi", l.yaoshi}, {"jifen", l.jifen}, {"freeCountDown", l.freeCountDown},
            {"freeNum", l.freeNum}, {"freeMax", l.freeMax}};
    if (cmd) m["cmd"] = cmd;
    return m;
}

Json chests(const Ledger& l) {
    // The same thresholds stand in the "getLeijiAward" handler; change both together, or the
    // screen and the claim disagree.
    static const int times[] = {10, 30, 100, 200, 500};
    static const char* awards[] = {"经验券(大)", "四倍宝典(2小时)", "转生经验丹(大)", "BOSS召唤令(大)", "护体神丹(高级)"};
    Json items = Json::array();
    for (size_t i = 0; i < 5; ++i)
        items.push_back({{"times", times[i]}, {"awards", Json::array({Json::array({awards[i], int(i) + 1}), Json::array({"经验丹", 5})})}});
    return {{"cmd", "getLeijiAwardItems"}, {"xbTimes", l.draws}, {"lingqu", l.lingqu}, {"items", items}};
}

// Shop pages count from 1. Another type gives the empty list, so the page shows nothing and an
// exchange there ends in the "no such item" notice. Both lists are static because a reference is
// returned.
const Json& goodsOf(int type) {
    static const Json goods = Json::array({
        Json::array({{{"name", "经验券(大)"}, {"num", 2}, {"jifen", 20}}, {{"name", "四倍宝典(2小时)"}, {"jifen", 50}},
                     {{"name", "龙鳞战刃"}, {"jifen", 300}, {"ndItem", Json::array({"鬼煞战刃", 1})}}}),
        Json::array({{{"name", "护体神丹(高级)"}, {"jifen", 80}}}),
    });
    static const Json none = Json::array();
    return type >= 1 && type <= int(goods.size()) ? goods[size_t(type - 1)] : none;
}

// Takes any JSON number, so a fraction is cut to its whole part; anything else gives `otherwise`.
int intOf(const Request& r, const char* key, int otherwise = 0) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number() ? r.data[key].get<int>() : otherwise;
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Puts a prize into the first free depot position; false when the depot is full.
bool intoDepot(const Request& r, keptbag::Items& items, int type) {
    // Searches from the start each time, so gaps left by removed items are filled before higher
    // positions.
    for (int pos = kDepotBegin; pos < kDepotEnd; ++pos) {
        if (items.count(pos)) continue;
        state::Item it{.pos = pos, .type = type, .number = 1};
        items[pos] = it;
        if (r.reply) r.reply(state::itemChange(it));
        return true;
    }
    return false;
}

// Pays first, then draws, then pushes balances, own log and blessing before it opens the result
// screen.
void draw(Router& router, const Request& r) {
    Ledger& l = ledger(router);
    // Keeps the row lookups below in range: 0 becomes 1 and 9 becomes 3.
    const int kind = std::clamp(intOf(r, "mType", 1), 1, 3);
    const int n = costs()[size_t(kind - 1)]["yaoshi"].get<int>();
    const int price = costs()[size_t(kind - 1)]["vcoin"].get<int>();
    // Only the single draw can be free. It is tried before any payment, so neither keys nor vcoin
    // are touched.
    const bool free = kind == 1 && l.freeCountDown <= 0 && l.freeNum < l.freeMax;
    if (free) {
        ++l.freeNum;
    } else if (l.yaoshi >= n) {
        l.yaoshi -= n;
    } else if (l.vcoin >= price - l.yaoshi * 200) {
        // Reached only with fewer keys than needed: the keys are all used and vcoin covers the
        // rest. Five draws with 3 keys cost 1000 - 600 = 400, so 5000 becomes 4600 and the keys 0.
        l.vcoin -= price - l.yaoshi * 200;
        l.yaoshi = 0;
    } else {
        // Nothing has changed yet at this point, so a refused draw leaves the ledger as it was.
        return notice(r, "元宝和钥匙不足！");
    }
    Json shown = Json::array();
    // The router may have no item source, or none for this session; the draw then still counts and
    // logs, but no depot item is made.
    keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    for (int i = 0; i < n; ++i) {
        const Prize& p = prizes()[l.random() % prizes().size()];
        if (items) intoDepot(r, *items, p.type);
        shown.push_back({{"name", p.name}});
        l.own.push_back(p.name);
        l.server.push_back("12:10#你#" + std::string(p.name) + "#1");
    }
    l.draws += n;
    l.jifen += n * 10;
    // The blessing stops at `need`: from 80 ten draws make 90, and from 95 they make 100, not 105.
    l.zhufu = std::min(l.need, l.zhufu + n);
    r.push("Panel_lottery", money(l, "getMoney"));
    // The own log travels as JSON text inside the table, while "serverLogs" sends a plain array;
    // keep the two forms apart.
    r.push("Panel_lottery", {{"cmd", "myLogs"}, {"logs", Json(l.own).dump()}});
    r.push("Panel_lottery", {{"cmd", "freshZhufu"}, {"zhufu", l.zhufu}, {"xychose", l.xychose}});
    r.push("openPanel", {{"name", "Panel_lottery_item"}, {"event", {{"times", n}, {"showItems", shown}, {"mType", kind}}}});
}

Json wishPool(const Ledger& l) {
    Json info = Json::array(), cons = Json::array();
    const char* names[] = {"经验券(大)", "四倍宝典(2小时)", "龙鳞战甲(男)", "天启战刃"};
    for (int i = 0; i < 4; ++i) {
        info.push_back({{"item", names[i]}, {"num", 1}});
        // The first entry is the string "1" and the others are the number 0, so `cons` mixes
        // types.
        cons.push_back(i == 0 ? Json("1") : Json(0));
    }
    return {{"info", info}, {"cons", cons}, {"zhufu", l.zhufu}, {"need", l.need}};
}

}  // namespace

void registerScriptArea_lottery(Router& router) {
    Router* self = &router;
    router.add(kEntry, "onOpen", [self](const Request& r) {
        Ledger& l = ledger(*self);
        r.push("Panel_lottery", {{"cmd", "onOpen"}, {"needs", costs()}, {"money", money(l)}, {"txt_tip", "每次寻宝必得积分"},
                                 {"zhufu", l.zhufu}, {"xychose", l.xychose}});
        r.push("Panel_lottery", {{"cmd", "myLogs"}, {"logs", Json(l.own).dump()}});
        r.push("Panel_lottery", {{"cmd", "serverLogs"}, {"logs", l.server}});
    });
    router.add(kEntry, "lottery", [self](const Request& r) { draw(*self, r); });
    router.add(kEntry, "getMoney", [self](const Request& r) {
        Ledger& l = ledger(*self);
        // Ends the countdown, which makes the next single draw free as long as freeNum is below
        // freeMax.
        l.freeCountDown = 0;
        // The reply goes to the screen named in "src", since more than one can ask for the
        // balances.
        r.push(r.data.value("src", std::string("Panel_lottery")), money(l, "getMoney"));
    });
    router.add(kEntry, "getServerLogs", [self](const Request& r) {
        r.push("Panel_lottery", {{"cmd", "serverLogs"}, {"logs", ledger(*self).server}});
    });
    router.add(kEntry, "getLeijiAwardItems", [self](const Request& r) { r.push("Panel_lottery_award", chests(ledger(*self))); });
    router.add(kEntry, "getLeijiAward", [self](const Request& r) {
        Ledger& l = ledger(*self);
        const int i = intOf(r, "index");
        static const int times[] = {10, 30, 100, 200, 500};
        // The range test comes first to guard the subscripts. Chest 2 needs 30 draws: refused at
        // the starting 12, granted after two ten-draws make 32.
        if (i < 1 || i > 5 || l.lingqu[size_t(i - 1)] || l.draws < times[i - 1]) notice(r, "无法领取");
        else l.lingqu[size_t(i - 1)] = 1;
        r.push("Panel_lottery_award", chests(l));
    });
    router.add(kEntry, "getDuihuanTypes", [self](const Request& r) {
        r.push("Panel_lottery_duihuan", {{"cmd", "getDuihuanTypes"}, {"types", Json::array({"装备", "道具"})}});
        r.push("Panel_lottery_duihuan", {{"cmd", "getDuihuanItems"}, {"items", goodsOf(1)}});
        r.push("Panel_lottery_duihuan", {{"cmd", "getMoney"}, {"jifen", ledger(*self).jifen}});
    });
    router.add(kEntry, "getDuihuanItems", [](const Request& r) {
        r.push("Panel_lottery_duihuan", {{"cmd", "getDuihuanItems"}, {"items", goodsOf(intOf(r, "mType", 1))}});
    });
    router.add(kEntry, "duihuanItem", [self](const Request& r) {
        Ledger& l = ledger(*self);
        const Json& goods = goodsOf(intOf(r, "mType", 1));
        const std::string name = r.data.value("itemName", std::string());
        for (const Json& g : goods)
            if (g.value("name", std::string()) == name) {
                const int price = g.value("jifen", 0);
                // With the starting 120 points an item of 20 leaves 100, while one of 300 is
                // refused and nothing is taken.
                if (l.jifen < price) return notice(r, "积分不足");
                l.jifen -= price;
                notice(r, "兑换成功");
                r.push("Panel_lottery_duihuan", {{"cmd", "getMoney"}, {"jifen", l.jifen}});
                return;
            }
        notice(r, "没有该物品");
    });
    router.add(kEntry, "useAllExpItem", [](const Request& r) { notice(r, "已使用全部经验道具"); });
    router.add(kEntry, "openXuyuan", [self](const Request& r) {
        Ledger& l = ledger(*self);
        // A wish must be chosen before the pool opens; until then the choice screen comes up
        // instead.
        if (l.xychose > 0) r.push("openPanel", {{"name", "Panel_xuyuan"}, {"event", wishPool(l)}});
        else r.push("openPanel", {{"name", "Panel_lottery_xuyuan"}, {"event", Json::object()}});
    });
    router.add(kEntry, "getXuyuanItems", [](const Request& r) {
        r.push("Panel_lottery_xuyuan", {{"cmd", "xuyuanItems"},
                                        {"items", Json::array({Json::array({"经验券(大)", 5}), Json::array({"龙鳞战甲(男)", 1}),
                                                               Json::array({"天启战刃", 1}), Json::array({"护体神丹(高级)", 3})})}});
    });
    router.add(kEntry, "doXuyuan", [self](const Request& r) {
        Ledger& l = ledger(*self);
        // Granting a wish empties the bar, so it has to be filled by draws again. The push below
        // follows a refusal as well.
        if (l.zhufu < l.need) notice(r, "祝福值不足");
        else l.zhufu = 0;
        Json pool = wishPool(l);
        r.push("Panel_xuyuan", {{"cmd", "freshXuyuan"}, {"cons", pool["cons"]}, {"zhufu", l.zhufu}, {"need", l.need}});
    });
}

// The wish choice of the tips action: marks the chosen item on the choice screen.
void lotteryChoseWish(Router& router, const Request& r) {
    // A missing index is kept as 0, which "openXuyuan" takes as no wish chosen.
    ledger(router).xychose = intOf(r, "mIndex");
    r.push("Panel_lottery_xuyuan", {{"cmd", "choseXuyuanItem"}, {"mIndex", r.data.value("mIndex", Json(0))}});
}

// Built from a fresh Ledger, not the kept one, so the wish pool here shows 80 of 100 whatever has
// been drawn.
Json lotteryDemoEvent(const std::string& panel) {
    if (panel == "Panel_lottery_item")
        return {{"times", 10}, {"mType", 3}, {"showItems", Json::array({{{"name", "经验券(大)"}}, {{"name", "龙鳞战刃"}}, {{"name", "天启战甲(男)"}}, {{"name", "四倍宝典(2小时)"}}, {{"name", "护体神丹(高级)"}}})}};
    if (panel == "Panel_xuyuan") return wishPool(Ledger{});
    return nullptr;
}

}  // namespace testserver::script
