#include "testserver/script/tips.h"

#include <iterator>

#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/script/KeptBag.h"
#include "testserver/script/battle.h"
#include "testserver/script/events.h"
#include "testserver/script/funopen.h"
#include "testserver/script/escort.h"
#include "testserver/script/lottery.h"
#include "testserver/script/shops.h"

namespace testserver::script {

namespace {

using platform::Json;

const Json& demoTypes() {
    static const Json t = Json::array({"提升装备", "提升等级", "提升技能", "提升法宝"});
    return t;
}

// The ways of a category (from 1).
Json demoWays(int index) {
    static const Json ways = Json::array({
        Json::array({{{"desp", "挑战BOSS获得高级装备"}, {"name", "boss"}, {"star", 5}},
                     {{"desp", "合成更高阶的装备"}, {"name", "hecheng"}, {"star", 4}},
                     {{"desp", "强化身上的装备"}, {"name", "qianghua"}, {"star", 3}}}),
        Json::array({{{"desp", "完成主线任务"}, {"name", "task"}, {"star", 5}},
                     {{"desp", "使用经验丹"}, {"name", "exp"}, {"star", 2}}}),
        Json::array({{{"desp", "学习技能书"}, {"name", "skillbook"}, {"star", 4}}}),
        Json::array({{{"desp", "激活法宝"}, {"name", "fabao"}, {"star", 1}}}),
    });
    if (index < 1 || index > static_cast<int>(ways.size())) return Json::array();
    return ways[static_cast<size_t>(index - 1)];
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : 0;
}

// The choice gifts: their type and what each choice gives.
struct Choice {
    int32_t type, number;
};
struct ChoiceGift {
    int32_t type;
    Choice choices[3];
};
constexpr ChoiceGift kChoiceGifts[] = {{10150, {{10151, 1}, {10101, 5}, {10102, 2}}}};
constexpr const char* kChoiceCmd = "choiceGift";

const ChoiceGift* choiceGift(int32_t type) {
    for (const ChoiceGift& g : kChoiceGifts)
        if (g.type == type) return &g;
    return nullptr;
}

std::string nameOf(int32_t type) {
    const auto it = state::defTable().find(type);
    return it == state::defTable().end() ? std::to_string(type) : it->second.name;
}

// The use offer's use of every piece of a type: they leave the bag; a gold pouch pays its gold.
constexpr int32_t kGoldPouch = 10151;
constexpr int kPouchGold = 10000;

void useAll(Router& router, const Request& r) {
    const int type = intField(r, "mTypeID");
    keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    const int n = items ? keptbag::count(*items, type) : 0;
    if (n < 1) return notice(r, "没有可使用的物品");
    keptbag::take(r, *items, type, n);
    if (type != kGoldPouch) return notice(r, "使用了" + nameOf(type) + "*" + std::to_string(n));
    Purse& purse = purseOf(r.session);
    purse.gold += int64_t(n) * kPouchGold;
    if (r.reply) r.reply(purseChange(purse, double(n) * kPouchGold));
    notice(r, "获得金币" + std::to_string(n * kPouchGold));
}

// The gift whose choice list a connection has open (0 none).
struct ChoiceOffer {
    int32_t gift = 0;
};
ChoiceOffer& choiceOffer(Router& router, int session) { return router.keptFor<ChoiceOffer>("tips.choice", session); }

// The choice of the open list: the gift leaves the bag and the chosen item comes in.
void chooseGift(Router& router, const Request& r) {
    ChoiceOffer& offer = choiceOffer(router, r.session);
    const ChoiceGift* gift = choiceGift(offer.gift);
    const int index = intField(r, "index");
    if (!gift) return notice(r, "没有可选择的礼包");
    if (index < 1 || index > int(std::size(gift->choices))) return notice(r, "选择有误");
    keptbag::Items* items = router.keptItems ? router.keptItems(r.session) : nullptr;
    offer.gift = 0;
    r.push("closePanel", {{"name", "Panel_confirm"}});
    if (!items || keptbag::count(*items, gift->type) < 1) return notice(r, "礼包已不在背包中");
    const Choice& c = gift->choices[index - 1];
    keptbag::take(r, *items, gift->type, 1);
    if (!keptbag::give(r, *items, c.type, c.number)) {
        keptbag::give(r, *items, gift->type, 1);
        return notice(r, "背包已满");
    }
    notice(r, "获得" + nameOf(c.type) + "*" + std::to_string(c.number));
}

}  // namespace

std::vector<std::string>& demoPanelsToOpen() {
    static std::vector<std::string> names;
    return names;
}

Json demoPanelEvent(const std::string& panel) {
    if (panel == "Panel_item_source")
        return {{"itemName", "强化石"},
                {"params", {{"tuijian", "推荐：挑战BOSS"}}},
                {"srcs", Json::array({{{"name", "boss"}, {"desp", "击杀野外BOSS掉落"}, {"item", 10101}},
                                      {{"name", "shop"}, {"desp", "商城购买"}, {"icon", "picicon/12.png"}},
                                      {{"name", "daily"}, {"desp", "每日任务奖励"}, {"icon", "picicon/3.png"},
                                       {"num", 2}, {"max", 5}}})},
                {"itemToBuy", 10101}};
    if (panel == "Panel_bianqiang") return {{"tab", 1}};
    // Another player's equipment: the demo player of the village.
    if (panel == "Panel_other_avatar") return {{"avatarName", "龙城少主"}};
    // The function-opened splash and the choice list, as their server sides open them.
    if (panel == "Panel_fun_open")
        return {{"name", "强化功能"}, {"flyTo", "btn_qh"}, {"icon", "icon-qianghua01.png"}, {"mGuide", "qianghua"}};
    if (panel == "Panel_confirm") return {{"items", Json::array({"强化石", 10102})}, {"cmd", "demoGift"}};
    if (panel == "Panel_show_yugao") return yugaoShow(1)["event"];
    if (panel == "Panel_countdown") return {{"desp", "活动即将开始"}, {"countdown", 3725}};
    // The dungeon result board, as the fall of the dungeon's boss opens it.
    if (panel == "Panel_fuben_result") return resultBoard(1);
    // The boss-floor dialog, as the boss envoy's link to the rebirth temple opens it.
    if (panel == "Panel_npc_showmon") return floorsOpen("zhuanshi");
    // The escort, battlefield, city-war, entry-dialog and god-temple screens.
    if (const Json war = warSample(panel); !war.is_discarded()) return war.is_null() ? Json::object() : war;
    if (Json e = lotteryDemoEvent(panel); !e.is_null()) return e;
    // The event-map dialogs (events.cpp).
    if (Json e = eventDialogEvent(panel); !e.is_null()) return e;
    if (Json shop = shopDemoEvent(panel); !shop.is_null()) return shop;
    return Json::object();
}

void openDemoPanels(const Request& r) {
    if (!r.reply) return;
    for (const auto& name : demoPanelsToOpen()) {
        platform::log("testserver: session {}: opens {}", r.session, name);
        r.push("openPanel", {{"name", name}, {"event", demoPanelEvent(name)}});
    }
}

Json offerChoice(Router& router, int session, int32_t type) {
    const ChoiceGift* gift = choiceGift(type);
    if (!gift) return nullptr;
    choiceOffer(router, session).gift = gift->type;
    Json names = Json::array();
    for (const Choice& c : gift->choices) names.push_back(nameOf(c.type));
    return {{"name", "Panel_confirm"}, {"event", {{"items", names}, {"cmd", kChoiceCmd}}}};
}

void registerScriptArea_tips(Router& router) {
    // The categories, then the ways of the tab it opened on.
    router.add("newgui.PanelBianqiang.onPanelData", "getTypes", [](const Request& r) {
        r.push("Panel_bianqiang", {{"cmd", "getTypes"}, {"mTypes", demoTypes()}});
        r.push("Panel_bianqiang", {{"cmd", "getSrcs"}, {"srcs", demoWays(intField(r, "tab"))}});
    });
    router.add("newgui.PanelBianqiang.onPanelData", "getSrcs", [](const Request& r) {
        r.push("Panel_bianqiang", {{"cmd", "getSrcs"}, {"srcs", demoWays(intField(r, "index"))}});
    });
    // The shop way of an item a shop sells opens the quick buy of that shop; other ways are told.
    router.add("newgui.ItemSource.onPanelData", "btn_go", [](const Request& r) {
        const std::string way = r.data.value("mType", std::string());
        const Json toBuy = r.data.value("itemToBuy", Json());
        const std::string item = toBuy.is_string() ? toBuy.get<std::string>() : std::string();
        if (way == "shop" && !item.empty())
            if (const auto type = quickShopOf(item))
                return r.push("openPanel", {{"name", "Panel_quickshop"}, {"event", {{"itemToBuy", item}, {"shopType", *type}}}});
        notice(r, "前往：" + way);
    });
    // Item actions that the server scripts carry out.
    router.add("player.onPanelData", "destroyItem", [](const Request& r) {
        if (r.reply) r.reply(state::itemChange({.pos = intField(r, "mPos"), .type = 0, .number = 0, .showFlag = 0}));
    });
    router.add("player.onPanelData", "useAllItem", [&router](const Request& r) { useAll(router, r); });
    router.add("player.onPanelData", "removeCurse", [](const Request& r) { notice(r, "诅咒已解除"); });
    // A choice gift's list: the choice takes the gift's place.
    router.add("item.panel.onPanelData", kChoiceCmd, [&router](const Request& r) { chooseGift(router, r); });
    // Other lists' rows answer with their number; the choice made, the server closes the list.
    router.add("item.panel.onPanelData", "", [](const Request& r) {
        notice(r, "选择了第" + std::to_string(intField(r, "index")) + "项");
        r.push("closePanel", {{"name", "Panel_confirm"}});
    });
    router.add("posnpc.onPanelData", "go", [](const Request& r) {
        notice(r, "正在前往" + r.data.value("npc_name", std::string()));
    });
    router.add("newgui.PanelGuild.onPanelData", "putToGuildDepot", [](const Request& r) {
        if (r.reply) r.reply(state::itemChange({.pos = intField(r, "mPos"), .type = 0, .number = 0, .showFlag = 0}));
        notice(r, "已存入行会仓库");
    });
    router.add("newgui.PanelGuild.onPanelData", "getFromGuildDepot", [](const Request& r) { notice(r, "兑换成功"); });
    router.add("newgui.PanelGuild.onPanelData", "destroyGuildItem", [](const Request& r) { notice(r, "已摧毁行会物品"); });
    router.add("newgui.PanelLottery.onPanelData", "choseXuyuanItem", [self = &router](const Request& r) {
        notice(r, "许愿成功");
        lotteryChoseWish(*self, r);
    });
}

}  // namespace testserver::script
