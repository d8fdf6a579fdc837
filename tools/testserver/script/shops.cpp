/*
 * Answers the shop screens and the quick-buy dialog from fixed goods tables and a record per
 * session with the counts bought and the points held. A purchase finds its row from the request's
 * index, checks limit and balance, pays either from points in that record or from the session's
 * purse, and then sends the page again, rebuilt with the new counts. A refusal ends the handler
 * with a notice before anything is spent. Most handlers pass through one wrapper that fetches the
 * kept shop state and gives no answer while that state is quiet.
 */
#include "testserver/script/shops.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/Shop.h"
#include "testserver/script/kaiqu.h"

namespace testserver::script {

namespace {

using platform::Json;

const Json kEnd{{"year", 2027}, {"month", 1}, {"day", 5}};
constexpr const char* kJifenShop = "newgui.PanelJifenShop.onPanelData";
constexpr const char* kMiniShop = "newgui.PanelMiniShop.onPanelData";

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// The -1 for a missing or malformed field stays below every valid index, even after a handler
// subtracts its base of 1 or 101, so such requests end in the normal refusal.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

// A purchase of `num` units at `price` against a limit: false with the notice when refused, else
// the balance paid and the count added.
bool pay(const Request& r, int& balance, int price, int limit, int& used, int num, const char* shortText) {
    // Comes first because the lines below multiply and add num: a negative count would lower the
    // cost below zero and raise the balance. The comma form sends the notice and then returns
    // false.
    if (num < 1 || num > 99) return notice(r, "购买数量不正确"), false;
    // Limit 0 means no limit. With limit 5 and 4 already bought, one more passes and two are
    // refused as a whole.
    if (limit > 0 && used + num > limit) return notice(r, "可购买次数不足"), false;
    if (balance < price * num) return notice(r, shortText), false;
    // Balance and count are references into the session's record, so a page built after this call
    // shows both new values.
    balance -= price * num;
    used += num;
    notice(r, "购买成功");
    return true;
}

// A yuanbao purchase out of the connection's purse, told to the client.
bool payYuanbao(const Request& r, int price, int num) {
    Purse& purse = purseOf(r.session);
    // Callers must pass a num of at least 1, since a negative cost would pass the balance test and
    // add to the purse.
    const int cost = price * num;
    if (purse.vcoin < cost) return notice(r, "元宝不足"), false;
    purse.vcoin -= cost;
    // The purse is already reduced when this message is built from it; the last argument is the
    // change in yuanbao.
    if (r.reply) r.reply(purseChange(purse, 0, -cost));
    return true;
}

// ---- the activity shops ----
struct ModuleGood {
    const char* good;
    int num, price, limit;
};
// The order of the rows is part of the protocol: row i is sold under index 101 + i and counted in
// moduleUsed[i]. A row added here needs a counter there as well.
const ModuleGood kModuleGoods[] = {{"强化石", 5, 100, 0}, {"经验丹", 2, 80, 5},    {"金创药", 10, 30, 3}, {"魔法药", 10, 30, 0},
                                   {"技能书", 1, 200, 1}, {"随机传送石", 5, 50, 0}, {"黄金戒指碎片", 1, 150, 2}};

Json moduleShop(const ShopsDemo& s) {
    Json goods = Json::array();
    for (size_t i = 0; i < std::size(kModuleGoods); ++i) {
        const auto& g = kModuleGoods[i];
        // The purchase handler subtracts the same 101 to get back to the row.
        goods.push_back({{"good", g.good}, {"num", g.num}, {"price", g.price}, {"limit", g.limit}, {"used", s.moduleUsed[i]},
                         {"idx", int(i) + 101}});
    }
    return {{"goods", goods}, {"endTime", kEnd}, {"desp", "活动期间消耗积分兑换珍稀道具"}, {"typeDesp", "活动积分"},
            {"czjf", s.moduleJifen}, {"mitem", "积分"}};
}

const ModuleGood kXiaofeiGoods[] = {{"强化石", 10, 60, 0}, {"经验丹", 5, 40, 2}, {"金创药", 20, 20, 5}, {"技能书", 1, 150, 1}};

// Sends no index of its own. The purchase names a row by its place counted from 1, so the first
// row is index 1.
Json xiaofeiShop(const ShopsDemo& s) {
    Json goods = Json::array();
    for (size_t i = 0; i < std::size(kXiaofeiGoods); ++i) {
        const auto& g = kXiaofeiGoods[i];
        goods.push_back({{"good", g.good}, {"num", g.num}, {"price", g.price}, {"limit", g.limit}, {"hasbuy", s.xiaofeiBought[i]}});
    }
    return {{"goods", goods}, {"endTime", kEnd}, {"desp", "消费元宝可获得消费积分"}, {"czjf", s.xiaofeiJifen}};
}

struct ZkGood {
    const char* good;
    // price1 is the full price, price2 the one charged, and zhe the ratio in tenths: 800 at 8
    // tenths is 640. The three are stored separately and must be kept in step by hand.
    int num, price1, price2, zhe, limit;
};
// The first four rows also make up the server-opening discount page, so reordering them changes
// that page and its purchases too.
const ZkGood kZkGoods[] = {{"强化石", 10, 1000, 500, 5, 2}, {"经验丹", 5, 800, 640, 8, 0}, {"黄金戒指碎片", 2, 2000, 1200, 6, 1},
                           {"技能书", 1, 600, 300, 5, 3},   {"随机传送石", 10, 200, 100, 5, 0}};

Json zkShop(const ShopsDemo& s) {
    Json goods = Json::array();
    for (size_t i = 0; i < std::size(kZkGoods); ++i) {
        const auto& g = kZkGoods[i];
        goods.push_back({{"good", g.good}, {"num", g.num}, {"price1", g.price1}, {"price2", g.price2}, {"strtype", "元宝"},
                         {"zhe", g.zhe}, {"limit", g.limit}, {"used", s.zkUsed[i]}});
    }
    return {{"goods", goods}, {"endTime", kEnd}, {"desp", "限时折扣，每日限购"}, {"typeDesp", "元宝"}};
}

struct ZhekouRow {
    const char* name;
    int num, price, zhe, zhePrice;
    // Selects the balance that buyZheKou charges: "vcoin" the yuanbao, "bcoin" the bound yuanbao,
    // and any other text the gold.
    const char* mType;
    int limitBuy;
};
const ZhekouRow kZhekouRows[] = {{"强化石", 20, 2000, 5, 1000, "vcoin", 1}, {"经验丹", 10, 1500, 8, 1200, "bcoin", 2},
                                 {"金创药", 50, 50000, 6, 30000, "gold", 3}};
constexpr int kFreshGap = 7200;

// lastFresh counts seconds back from now. A negative value means no refresh yet and is shown as
// one 1800 seconds ago; after a paid refresh it is 0, so lastFreshTime equals nowTime.
Json moduleZhekou(const ShopsDemo& s) {
    const long long now = (long long)std::time(nullptr);
    Json items = Json::array();
    for (const auto& z : kZhekouRows)
        items.push_back({{"name", z.name}, {"num", z.num}, {"price", z.price}, {"zhe", z.zhe}, {"zhePrice", z.zhePrice},
                         {"mType", z.mType}, {"limitBuy", z.limitBuy}});
    // Keyed by row number from 1, turned into text because JSON object keys are strings. The
    // object is sent as a string of its own: one purchase of row 2 gives {"2":1}, and an empty
    // record gives an empty string.
    Json bought = Json::object();
    for (const auto& [row, n] : s.zhekouBought) bought[std::to_string(row)] = n;
    return {{"endTime", kEnd},
            {"nowTime", now},
            {"lastFreshTime", now - (s.lastFresh < 0 ? 1800 : s.lastFresh)},
            {"freshGap", kFreshGap},
            {"freshNeed", "50元宝"},
            {"items", items},
            {"buyLimits", bought.empty() ? std::string() : bought.dump()}};
}

// ---- the points shop ----
struct JifenGood {
    const char* good;
    int price, limit;
};
const JifenGood kBaseGoods[] = {{"强化石", 30, 0},    {"经验丹", 50, 10}, {"黄金戒指碎片", 200, 3}, {"技能书", 500, 1},
                                {"金创药", 10, 0},    {"魔法药", 10, 0},  {"随机传送石", 20, 0},    {"强效金创药", 40, 5}};
const JifenGood kWarGoods[] = {{"强化石", 30, 0}, {"黄金戒指碎片", 150, 2}, {"技能书", 300, 1}, {"经验丹", 60, 0}};

// The count is passed along because a pointer does not carry the array's length. The used list
// must have at least n entries.
Json jifenList(const JifenGood* goods, size_t n, const std::vector<int>& used, bool war) {
    Json out = Json::array();
    for (size_t i = 0; i < n; ++i) {
        Json g{{"good", goods[i].good}, {"price", goods[i].price}, {"used", used[i]}};
        // Tab 1 leaves the limit out where there is none; tab 2 always sends it.
        if (war || goods[i].limit > 0) g["limit"] = goods[i].limit;
        out.push_back(g);
    }
    return out;
}

void pushBase(const Request& r, const ShopsDemo& s) {
    r.push("Panel_jifenshop", {{"actionid", "resBaseInfo"}, {"result", jifenList(kBaseGoods, std::size(kBaseGoods), s.baseUsed, false)},
                               {"jifen", s.baseJifen}});
}
void pushWar(const Request& r, const ShopsDemo& s) {
    r.push("Panel_jifenshop", {{"actionid", "resWarInfo"}, {"result", jifenList(kWarGoods, std::size(kWarGoods), s.warUsed, true)},
                               {"jifen", s.warJifen}});
}

// ---- the festival and Halloween shops ----
Json qixiShop(const ShopsDemo& s) {
    // A row leaves out what does not apply to it. A missing limit is read as 0, no limit, at
    // purchase, and idx is what the purchase names, not the place in the list.
    const Json base = Json::array({{{"good", "强化石"}, {"num", 5}, {"price", 10}, {"limit", 5}, {"idx", 11}},
                                   {{"good", "霓裳羽衣"}, {"num", 1}, {"price", 50}, {"gender", 200}, {"idx", 12}},
                                   {{"good", "紫霞仙衣"}, {"num", 1}, {"price", 50}, {"gender", 201}, {"idx", 13}},
                                   {{"good", "经验丹"}, {"num", 2}, {"price", 20}, {"idx", 14}}});
    Json goods = Json::array();
    for (size_t i = 0; i < base.size(); ++i) {
        Json g = base[i];
        // Counts are stored by place in the list, so the order of the rows must match qixiUsed.
        g["used"] = s.qixiUsed[i];
        goods.push_back(g);
    }
    return {{"goods", goods}, {"endTime", kEnd}, {"czjf", s.qixiJifen}};
}

Json halloweenGoods(const ShopsDemo& s) {
    const Json base = Json::array({{{"good", "霓裳羽衣"}, {"num", 1}, {"price", 5}, {"pricetype", "强化石"}, {"gender", 200}},
                                   {{"good", "经验丹"}, {"num", 2}, {"price", 3}, {"pricetype", "魔法药"}, {"limit", 1}},
                                   {{"good", "紫霞仙衣"}, {"num", 1}, {"price", 5}, {"pricetype", "强化石"}, {"gender", 201}},
                                   {{"good", "技能书"}, {"num", 1}, {"price", 3}, {"pricetype", "魔法药"}, {"limit", 4}}});
    Json goods = Json::array();
    for (size_t i = 0; i < base.size(); ++i) {
        Json g = base[i];
        g["used"] = s.halloweenUsed[i];
        // Keeps the place in the full list, since a buyer's numbering skips goods of the other
        // gender. The purchase uses it to find the counter.
        g["pos"] = int(i);
        goods.push_back(g);
    }
    return goods;
}

// The good a purchase names: the shop numbers from 1 only the goods the buyer's gender sees
// (those for both genders and those of its own).
Json halloweenGoodFor(const ShopsDemo& s, int gender, int index) {
    int place = 0;
    for (const Json& g : halloweenGoods(s)) {
        const bool forBuyer = !g.contains("gender") || g["gender"] == gender;
        // The place advances only for goods the buyer sees. For gender 200 index 1 is the first
        // row; for gender 201 that row is hidden, so index 1 is the second row, with pos 1.
        if (forBuyer && ++place == index) return g;
    }
    // Becomes a JSON null, which the caller tests. An index of 0 or below ends here, as places
    // start at 1.
    return nullptr;
}

Json halloweenShop(const ShopsDemo& s) {
    Json goods = halloweenGoods(s);
    // The place is only for finding the counter at purchase, so it does not go to the client.
    for (auto& g : goods) g.erase("pos");
    return {{"endTime", kEnd}, {"desp", "使用活动道具兑换万圣节奖励"}, {"mitem1", "强化石"}, {"czjf1", s.halloweenHeld[0]},
            {"mitem2", "魔法药"}, {"czjf2", s.halloweenHeld[1]}, {"goods", goods}};
}

// ---- the demon-sealing shop ----
struct FmGood {
    const char* item;
    // need is the price in yuanbao for one purchase of the row, and ind is the number a purchase
    // names.
    int num, need, limit, ind;
};
const FmGood kFmGoods[] = {{"强化石", 10, 500, 0, 301}, {"黄金戒指碎片", 1, 1000, 2, 302}, {"经验丹", 5, 300, 5, 303}};

// ---- the mini shop ----
struct MiniGood {
    const char* good;
    // The price is for one piece, while a purchase takes the whole pack: 10 pieces at 5 cost 50.
    int num, price;
};
const MiniGood kMiniGoods[] = {{"金创药", 10, 5}, {"魔法药", 10, 5}, {"随机传送石", 1, 20}};

Json miniShopRecord() {
    Json goods = Json::array();
    for (const auto& g : kMiniGoods)
        goods.push_back({{"good", g.good}, {"num", g.num}, {"price", g.price}, {"src", "img_vcoin"}, {"type", "元宝"}});
    return {{"belong", "bag"}, {"goods", goods}};
}

// ---- the quick-buy dialog ----
// The quick-buy record of an item in a shop type; null when that shop does not sell it.
Json quickBuyData(const std::string& item, int shopType, int session, const ShopsDemo& s) {
    // Types below kShops are the shops with their own lists in the shop module; the points shops
    // come further down as types 3 and 4.
    if (shopType >= 0 && shopType < shop::kShops) {
        for (const shop::Good& g : shop::demoList(shopType)) {
            const auto& defs = state::defTable();
            auto def = defs.find(g.typeId);
            // The shop lists hold type ids but the request holds a name, so the definition table
            // links the two. A good without a definition cannot match and is passed over.
            if (def == defs.end() || def->second.name != item) continue;
            // Only price type 1 is shown as plain yuanbao; any other type is shown as the bound
            // kind.
            const bool bound = g.priceType != 1;
            return {{"mPriceType", {{"name", bound ? "绑定元宝" : "元宝"}, {"img", bound ? "img_vcoin_bind.png" : "img_vcoin.png"}}},
                    {"mPrice", g.price}, {"mNum", 1}, {"mBuyLimit", g.limit}, {"mBuyNum", shop::boughtToday(session, shopType, g.pos)}, {"mPos", g.pos}};
        }
        // Ends the search here, so an item missing from this shop is not looked up in the points
        // shops.
        return nullptr;
    }
    const JifenGood* goods = shopType == 3 ? kBaseGoods : shopType == 4 ? kWarGoods : nullptr;
    const size_t n = shopType == 3 ? std::size(kBaseGoods) : std::size(kWarGoods);
    // Must come before the loop: for a type that is neither 3 nor 4 the size above is that of the
    // second list, although there is no list to read.
    if (!goods) return nullptr;
    const std::vector<int>& used = shopType == 3 ? s.baseUsed : s.warUsed;
    // The position sent is i + 1, the same numbering from 1 that buyJifen expects back as index.
    for (size_t i = 0; i < n; ++i)
        if (item == goods[i].good)
            return {{"mPriceType", {{"name", shopType == 3 ? "积分" : "战功"}}}, {"mPrice", goods[i].price}, {"mNum", 1},
                    {"mBuyLimit", goods[i].limit}, {"mBuyNum", used[i]}, {"mPos", int(i) + 1}};
    return nullptr;
}

// A points-shop purchase of a tab (its goods from 1).
void buyJifen(const Request& r, ShopsDemo& s, bool war) {
    const JifenGood* goods = war ? kWarGoods : kBaseGoods;
    const int n = war ? int(std::size(kWarGoods)) : int(std::size(kBaseGoods));
    const int index = intField(r, "index");
    // Has to precede the lookups below, because index - 1 addresses both the goods table and the
    // counters.
    if (index < 1 || index > n) return notice(r, "商品不存在");
    const JifenGood& g = goods[index - 1];
    std::vector<int>& used = war ? s.warUsed : s.baseUsed;
    // pay sends its own notice on refusal, so there is nothing more to do then. After a purchase
    // the page of the same tab is pushed with the new balance.
    if (!pay(r, war ? s.warJifen : s.baseJifen, g.price, g.limit, used[size_t(index - 1)], intField(r, "num"), "积分不足"))
        return;
    war ? pushWar(r, s) : pushBase(r, s);
}

}  // namespace

// Tries the types in rising order and returns the first shop that sells the item, so one sold in
// both points shops gives 3, not 4, when no lower type has it. Only whether a record exists
// matters here, so session 0 and a fresh demo state are enough.
std::optional<int> quickShopOf(const std::string& item) {
    const ShopsDemo fresh;
    for (int type = 0; type <= 4; ++type)
        if (!quickBuyData(item, type, 0, fresh).is_null()) return type;
    return std::nullopt;
}

// Shows the first four discount goods, the fourth priced in bound yuanbao. reqBuyZhekou relies on
// the same order and charges index 4 to the bound balance, so both must change together.
Json kaiquZhekouRecord(int svrday, const std::array<int, 4>& con) {
    const ZkGood* g = kZkGoods;
    Json boxes = Json::array();
    for (int i = 0; i < 4; ++i)
        boxes.push_back({{"item", g[i].good}, {"num", g[i].num}, {"price1", g[i].price1}, {"price2", g[i].price2}, {"zhe", g[i].zhe},
                         {"strtype", i == 3 ? "绑定元宝" : "元宝"}, {"con", con[size_t(i)]}});
    return {{"svrday", svrday}, {"mergeday", 0}, {"zhekou", boxes}};
}

// The list passed in needs an entry for each row of kFmGoods, in the same order.
Json fmShopGoods(const std::vector<int>& bought) {
    Json out = Json::array();
    for (size_t i = 0; i < std::size(kFmGoods); ++i) {
        const auto& g = kFmGoods[i];
        out.push_back({{"item", g.item}, {"num", g.num}, {"need", g.need}, {"limit", g.limit}, {"hasbuy", bought[i]}, {"ind", g.ind}});
    }
    return out;
}

// An empty object means the panel opens without event data, while null means the name is none of
// these panels. The counts shown come from a fresh demo state, not from a session.
Json shopDemoEvent(const std::string& panel) {
    if (panel == "Panel_quickshop") return {{"itemToBuy", "强化石"}, {"shopType", 0}};
    if (panel == "Panel_minishop") return miniShopRecord();
    if (panel == "Panel_fmshop") return fmShopGoods(ShopsDemo().fmBought);
    if (panel == "Panel_wcshop" || panel == "Panel_qixi_jfshop" || panel == "Panel_halloween_shop") return Json::object();
    return nullptr;
}

void registerScriptArea_shops(Router& router) {
    Router* rt = &router;
    auto answer = [rt](const char* entry, const char* action, std::function<void(const Request&, ShopsServer&, ShopsDemo&)> fn) {
        rt->add(entry, action, [rt, fn](const Request& r) {
            // The state is looked up by name at each request and not held in the handler. The
            // closures are stored in the router, so they copy the router pointer and fn instead of
            // referring to this function's locals.
            ShopsServer& server = rt->kept<ShopsServer>("shops");
            if (!server.quiet) fn(r, server, server.demos[r.session]);
        });
    };
    auto page = [](const Request& r, const char* panel, const Json& data) { r.push(panel, {{"cmd", "onOpen"}, {"data", data}}); };

    // The activity shops.
    answer("activity.ModuleShop.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_module_shop", moduleShop(s));
    });
    answer("activity.ModuleShop.onPanelData", "reqShopBuy", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        // Undoes the 101 added in moduleShop: index 103 is row 2. A missing index gives -102 and
        // is refused below.
        const int idx = intField(r, "index") - 101;
        if (idx < 0 || idx >= int(std::size(kModuleGoods))) return notice(r, "商品不存在");
        const auto& g = kModuleGoods[idx];
        // The page is pushed only after a paid purchase; on refusal the client gets just the
        // notice.
        if (pay(r, s.moduleJifen, g.price, g.limit, s.moduleUsed[size_t(idx)], intField(r, "num"), "积分不足"))
            page(r, "Panel_module_shop", moduleShop(s));
    });
    answer("activity.XiaofeiShop.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_module_xiaofei_shop", xiaofeiShop(s));
    });
    answer("activity.XiaofeiShop.onPanelData", "reqJifenBuy", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        const int i = intField(r, "index") - 1;
        if (i < 0 || i >= int(std::size(kXiaofeiGoods))) return notice(r, "商品不存在");
        const auto& g = kXiaofeiGoods[i];
        if (pay(r, s.xiaofeiJifen, g.price, g.limit, s.xiaofeiBought[size_t(i)], intField(r, "num"), "消费积分不足"))
            page(r, "Panel_module_xiaofei_shop", xiaofeiShop(s));
    });
    answer("activity.ZhekouShop.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_module_zkshop", zkShop(s));
    });
    answer("activity.ZhekouShop.onPanelData", "reqShopBuy", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        const int i = intField(r, "index") - 1, num = intField(r, "num");
        if (i < 0 || i >= int(std::size(kZkGoods))) return notice(r, "商品不存在");
        const auto& g = kZkGoods[i];
        int& used = s.zkUsed[size_t(i)];
        // One notice covers a count below 1 and a passed limit. With limit 2 and 1 bought, one
        // more is accepted and two are not.
        if (num < 1 || (g.limit > 0 && used + num > g.limit)) return notice(r, "可购买次数不足");
        // The count rises only after the purse has paid, so a purchase refused for lack of yuanbao
        // does not use up the limit.
        if (!payYuanbao(r, g.price2, num)) return;
        used += num;
        notice(r, "购买成功");
        page(r, "Panel_module_zkshop", zkShop(s));
    });
    answer("activity.ModuleZhekou.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_kaiqu_module_zhekou", moduleZhekou(s));
    });
    answer("activity.ModuleZhekou.onPanelData", "freshZheKou", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        // The 50 must agree with the freshNeed text that moduleZhekou shows.
        if (!payYuanbao(r, 50, 1)) return;
        s.lastFresh = 0;
        // Makes the rows that had reached their limit available again.
        s.zhekouBought.clear();
        notice(r, "刷新成功");
        page(r, "Panel_kaiqu_module_zhekou", moduleZhekou(s));
    });
    answer("activity.ModuleZhekou.onPanelData", "buyZheKou", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        const int row = intField(r, "subInd");
        if (row < 1 || row > int(std::size(kZhekouRows))) return notice(r, "商品不存在");
        const auto& z = kZhekouRows[row - 1];
        // A reference into the record, created as 0 for a row not bought before. It is raised only
        // after one of the branches below has been paid.
        int& bought = s.zhekouBought[row];
        if (bought >= z.limitBuy) return notice(r, "已达购买上限");
        Purse& purse = purseOf(r.session);
        // mType is a plain character pointer, so it is wrapped in a string to compare the text and
        // not the address.
        if (std::string(z.mType) == "vcoin") {
            if (!payYuanbao(r, z.zhePrice, 1)) return;
        } else if (std::string(z.mType) == "bcoin") {
            if (purse.vcoinBind < z.zhePrice) return notice(r, "绑定元宝不足");
            purse.vcoinBind -= z.zhePrice;
            // The change stands in the last place, for bound yuanbao, with gold and yuanbao sent
            // as unchanged.
            if (r.reply) r.reply(purseChange(purse, 0, 0, -z.zhePrice));
        } else {
            if (purse.gold < z.zhePrice) return notice(r, "金币不足");
            purse.gold -= z.zhePrice;
            if (r.reply) r.reply(purseChange(purse, -z.zhePrice));
        }
        ++bought;
        notice(r, "购买成功");
        page(r, "Panel_kaiqu_module_zhekou", moduleZhekou(s));
    });
    // The server-opening discount page's purchases (its record comes with the event's pages).
    rt->add("newgui.PanelKaiqu.onPanelData", "reqBuyZhekou", [rt](const Request& r) {
        // Reads the state kept under "kaiqu", which has its own quiet flag and demo records. The
        // shared wrapper fetches the shop state, so this handler is added to the router directly.
        KaiquServer& server = rt->kept<KaiquServer>("kaiqu");
        if (server.quiet) return;
        KaiquDemo& s = server.demos[r.session];
        const int i = intField(r, "index");
        if (i < 1 || i > 4) return notice(r, "商品不存在");
        // Each of the four goods can be bought once; the mark is set below after payment.
        if (s.zhekouCon[size_t(i - 1)] != 0) return notice(r, "该商品已购买");
        const ZkGood& g = kZkGoods[i - 1];
        Purse& purse = purseOf(r.session);
        // Index 4 is charged to the bound balance, as the page announces for its fourth box. The
        // others go through payYuanbao, which sends its own notice when the purse is short.
        if (i == 4) {
            if (purse.vcoinBind < g.price2) return notice(r, "绑定元宝不足");
            purse.vcoinBind -= g.price2;
            if (r.reply) r.reply(purseChange(purse, 0, 0, -g.price2));
        } else if (!payYuanbao(r, g.price2, 1)) {
            return;
        }
        s.zhekouCon[size_t(i - 1)] = 1;
        notice(r, "购买成功");
        r.push("Panel_kaiqu_zhekou", {{"actionid", "resKaiquInfo"}, {"result", kaiquZhekouRecord(server.svrday, s.zhekouCon)}});
    });

    // The points shop.
    answer(kJifenShop, "reqBaseInfo", [](const Request& r, ShopsServer&, ShopsDemo& s) { pushBase(r, s); });
    answer(kJifenShop, "reqWarInfo", [](const Request& r, ShopsServer&, ShopsDemo& s) { pushWar(r, s); });
    answer(kJifenShop, "reqBuy", [](const Request& r, ShopsServer&, ShopsDemo& s) { buyJifen(r, s, false); });
    answer(kJifenShop, "reqBuyWar", [](const Request& r, ShopsServer&, ShopsDemo& s) { buyJifen(r, s, true); });

    // The festival and Halloween shops, opened from the event envoy's lines.
    answer("activity.JifenShop.onPanelData", "reqOpen", [](const Request& r, ShopsServer&, ShopsDemo&) {
        // Names only the panel. The goods follow when the onOpen request for this shop is
        // answered.
        r.push("openPanel", {{"name", "Panel_qixi_jfshop"}});
    });
    answer("activity.HalloweenShop.onPanelData", "reqOpen", [](const Request& r, ShopsServer&, ShopsDemo&) {
        r.push("openPanel", {{"name", "Panel_halloween_shop"}});
    });
    answer("activity.JifenShop.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_qixi_jfshop", qixiShop(s));
    });
    answer("activity.JifenShop.onPanelData", "reqJifenBuy", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        // Working on the same list the page shows keeps i in step with qixiUsed. It is a copy, so
        // the page is built again after the purchase.
        const Json goods = qixiShop(s)["goods"];
        const int idx = intField(r, "index");
        for (size_t i = 0; i < goods.size(); ++i) {
            // The index is the row's idx: 12 finds the second row. If none matches, the loop runs
            // out and the notice below is sent.
            if (goods[i].value("idx", 0) != idx) continue;
            const int price = goods[i].value("price", 0), limit = goods[i].value("limit", 0);
            if (pay(r, s.qixiJifen, price, limit, s.qixiUsed[i], intField(r, "num"), "积分不足")) page(r, "Panel_qixi_jfshop", qixiShop(s));
            return;
        }
        notice(r, "商品不存在");
    });
    answer("activity.HalloweenShop.onPanelData", "onOpen", [page](const Request& r, ShopsServer&, ShopsDemo& s) {
        page(r, "Panel_halloween_shop", halloweenShop(s));
    });
    answer("activity.HalloweenShop.onPanelData", "reqShopBuy", [page](const Request& r, ShopsServer& server, ShopsDemo& s) {
        // The index is the good's place in the list the role's gender shows.
        const Json good = halloweenGoodFor(s, server.gender, intField(r, "index"));
        if (good.is_null()) return notice(r, "商品不存在");
        // Leads from the buyer's numbering back to the full list, where the counters are kept.
        const size_t at = size_t(good.value("pos", 0));
        // The two held amounts follow the page's mitem1 and mitem2, so a good priced in 强化石 is
        // paid from entry 0 and the rest from entry 1.
        int& held = s.halloweenHeld[good.value("pricetype", std::string()) == "强化石" ? 0 : 1];
        if (pay(r, held, good.value("price", 0), good.value("limit", 0), s.halloweenUsed[at], intField(r, "num"), "道具不足"))
            page(r, "Panel_halloween_shop", halloweenShop(s));
    });

    // The demon-sealing shop: opened from the event envoy's line with the day's counts, and again
    // with the new counts after a purchase.
    answer("npc.fmshop.onPanelData", "reqOpen", [](const Request& r, ShopsServer&, ShopsDemo& s) {
        r.push("openPanel", {{"name", "Panel_fmshop"}, {"event", fmShopGoods(s.fmBought)}});
    });
    answer("npc.fmshop.onPanelData", "buy", [](const Request& r, ShopsServer&, ShopsDemo& s) {
        const int ind = intField(r, "index"), num = intField(r, "num");
        for (size_t i = 0; i < std::size(kFmGoods); ++i) {
            if (kFmGoods[i].ind != ind) continue;
            // Checked before the purse is touched. For good 302, with limit 2, a request for 3 is
            // refused and no yuanbao is spent.
            if (num < 1 || (kFmGoods[i].limit > 0 && s.fmBought[i] + num > kFmGoods[i].limit)) return notice(r, "今日可购买次数不足");
            if (!payYuanbao(r, kFmGoods[i].need, num)) return;
            s.fmBought[i] += num;
            notice(r, "购买成功");
            r.push("openPanel", {{"name", "Panel_fmshop"}, {"event", fmShopGoods(s.fmBought)}});
            return;
        }
        notice(r, "商品不存在");
    });

    // The mini shop: opened from the bag with its goods; a row bought with one tap.
    answer(kMiniShop, "reqShopGoods", [](const Request& r, ShopsServer&, ShopsDemo&) {
        // Another value of belong gets no answer at all here, whereas a purchase with one gets a
        // notice.
        if (r.data.value("belong", std::string()) != "bag") return;
        r.push("openPanel", {{"name", "Panel_minishop"}, {"event", miniShopRecord()}});
    });
    answer(kMiniShop, "reqBuy", [](const Request& r, ShopsServer&, ShopsDemo&) {
        const int i = intField(r, "index");
        if (r.data.value("belong", std::string()) != "bag" || i < 1 || i > int(std::size(kMiniGoods))) return notice(r, "商品不存在");
        const MiniGood& g = kMiniGoods[i - 1];
        // Charges the pack as one unit at price * num: the first row costs 5 * 10 = 50 yuanbao. It
        // has no limit, so there is no count to keep and no page to push.
        if (payYuanbao(r, g.price * g.num, 1)) notice(r, std::string("购买成功：") + g.good + "*" + std::to_string(g.num));
    });

    // The quick-buy dialog: the yuanbao shop's types answer with that shop's list first, so the
    // native purchase names its NPC.
    answer(kMiniShop, "reqQuickBuyInfo", [](const Request& r, ShopsServer&, ShopsDemo& s) {
        const std::string item = r.data.value("itemToBuy", std::string());
        const int type = intField(r, "shopType");
        Json reply{{"cmd", "resQuickBuyInfo"}, {"itemToBuy", item}, {"shopType", type}};
        const Json data = quickBuyData(item, type, r.session, s);
        // The key is left out when the shop does not sell the item, while the rest of the reply is
        // still sent.
        if (!data.is_null()) reply["buyData"] = data;
        // The range test keeps a missing type, read as -1, and types from kShops up away from the
        // shop module.
        if (type >= 0 && type < shop::kShops && r.reply) r.reply(shop::goods(type));
        r.push("Panel_quickshop", reply);
    });
}

}  // namespace testserver::script
