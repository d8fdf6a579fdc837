// The event pages' and event NPCs' answers: demo data per connection, requests that change it and
// push the page again, refusals as notices; the NPCs open their dialogs with "openPanel".
#include "testserver/script/events.h"

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testserver/script/battle.h"
#include "testserver/script/tower.h"

namespace testserver::script {

namespace {

using platform::Json;

// Pages listed with this entry get no onOpen answer of their own in registerScriptArea_events;
// their opening data goes out through pushEventPage.
constexpr const char* kHub = "newgui.ActivityModule.onPanelData";
// The tower page can be reached through this entry or through kHub, so its requests are registered
// under both.
constexpr const char* kTower = "activity.ModuleZongyunta.onPanelData";

Json date(int y, int m, int d) { return {{"year", y}, {"month", m}, {"day", d}}; }
Json award(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }
Json endDate() { return date(2027, 2, 14); }

// Does nothing when the request has no reply channel. It returns void, so a handler can refuse and
// leave in one statement with "return notice(...)".
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 for data that is not an object, a missing key or a value that is not an integer (the
// string "2" too). The handlers number doors and rows from 1, so -1 falls to their range checks.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

long long now() { return (long long)std::time(nullptr); }

// What one connection holds.
struct EventDemo {
    // A hand-in moves the three together: 95, 3 and 2 become 96, 4 and 1, and after the second
    // book further requests are refused.
    int svrBooks = 95, myBooks = 3, booksLeft = 2;
    // Set by reqTijiaoEquip; it puts the player on the second rank in pageData and opens that
    // rank's reward.
    bool equipHanded = false;
    // Indexed by rank minus 1. reqDuihuanAward sets the second entry alone, since that is the rank
    // the player can take.
    std::vector<bool> rankClaimed{false, false, false};
    bool birthdayDone = false;
    // How many of each of four items are held, one inner list per set. The first set is complete;
    // the second has a 0, so its exchange is refused.
    std::vector<std::vector<int>> sets{{1, 2, 1, 1}, {1, 0, 1, 1}};
    // Parallel to sets: a new set needs an entry here too.
    std::vector<bool> setsDone{false, false};
    // Enough for the first two goods together (10 + 20), while the title's price of 100 gives the
    // refusal to show.
    int lanterns = 30;
    // 0 or 1 per goods row, sent to the page as hasbuy; a row can be bought once.
    std::vector<int> goodsBought{0, 0, 0, 0};
    bool titleBought = false;
    // A free watering adds 100 and a paid one 50. Starting from 150, one free and two paid
    // waterings bring the tree to 350.
    int grow = 150, watered = 1;
    long long lastFree = 0;  // 0: a free watering is available
    // 12 kills pass the draw's limit of 10. 5 days reach the rows that need 1 and 3 days but not
    // the one that needs 7; dayRows is the highest row already claimed, counted from 1.
    int kills = 12, days = 5, dayRows = 1;
    bool drawn = false;
    // One count per stone, in the order of the names in pageData, which reads eight entries. The
    // fifth is 0, so the collection starts incomplete.
    std::vector<int> stones{1, 2, 1, 1, 0, 1, 3, 1};
    // 0 means not yet stamped; demoOf fills it on first use.
    long long fresh = 0;
    // tries counts today's entries against a limit of 3, so two more are accepted.
    int tries = 1, ceng = 3;
};

// The one way the handlers reach a connection's state. It returns a reference, so what a handler
// changes is what the next page push shows.
EventDemo& demoOf(Router& router, const Request& r) {
    EventDemo& s = router.keptFor<EventDemo>("events", r.session);
    // Stamped once, an hour in the past, and then left alone, so later requests send the same time
    // instead of a moving one.
    if (s.fresh == 0) s.fresh = now() - 3600;
    return s;
}

// Ties a page to the script that answers it. The pointers refer to string literals, so copies of a
// Page stay valid.
struct Page {
    // Used as the key in pageData, as the push target and as the pName of the hub row.
    const char* module;
    const char* script;  // the hub's script for pages that take it
    const char* name;
};

// The order matters: eventRows numbers the rows from 40 in this order, so an entry put in the
// middle shifts the ind of those after it. A new page also needs a branch in pageData, or nothing
// is pushed for it.
const std::vector<Page>& pages() {
    static const std::vector<Page> v{
        {"Panel_module_book", kHub, "全服献书"},
        {"Panel_module_duihuan", kHub, "装备兑换"},
        {"Panel_module_birthdh", "activity.BirthDuihuan.onPanelData", "生日兑换"},
        {"Panel_module_jizi", "activity.ModuleJizi.onPanelData", "集字兑换"},
        {"Panel_module_newtitle", "activity.ModuleNewtitle.onPanelData", "花灯兑换"},
        {"Panel_module_plant", "activity.PlantTree.onPanelData", "种植神树"},
        {"Panel_module_killboss", "activity.ModuleKillBoss.onPanelData", "击杀BOSS"},
        {"Panel_module_bagua", "activity.ModuleBagua.onPanelData", "八卦魔石"},
        {"Panel_module_zongyunta", kTower, "宗云塔"},
        {"Panel_module_boss", "activity.ModuleBoss.onPanelData", "活动BOSS"},
        {"Panel_module_drop", kHub, "掉落提升"},
        {"Panel_module_fanli", "activity.ModuleFanli.onPanelData", "充值返利"},
        {"Panel_module_halloween", "activity.Halloween.onPanelData", "万圣节"},
        {"Panel_module_lottery", kHub, "寻宝提升"},
        {"Panel_module_taozhuang", "activity.Taozhuang.onPanelData", "套装活动"},
        {"Panel_module_xunbao", kHub, "寻宝折扣"},
        {"Panel_module_yugao", kHub, "活动预告"},
    };
    return v;
}

// Builds the opening data from the state without changing it, so it can run after any action to
// refresh the page. The limits and prices it sends are written again in the handlers that enforce
// them; change both together.
Json pageData(const std::string& page, const EventDemo& s) {
    const Json end = endDate();
    if (page == "Panel_module_book")
        return {{"endTime", end}, {"svrBookNum", s.svrBooks}, {"base", 50}, {"perBookNum", s.myBooks}, {"hasBook", s.booksLeft}};
    // Once the equipment is handed in, hascon drops to 0 and the second rank fills with the
    // player's name and item.
    if (page == "Panel_module_duihuan") {
        Json d{{"endTime", end}, {"hascon", s.equipHanded ? 0 : 1},
               {"items", Json::array({Json::array({award("经验丹", 5), award("强化石", 20)}), Json::array({award("经验丹", 3)}),
                                      Json::array({award("经验丹", 1)})})}};
        // The first rank belongs to another player from the start and the third stays empty, so
        // the page shows a taken, a winnable and an open place.
        const std::vector<std::string> holders{"龙城少主", s.equipHanded ? "测试者" : "", ""};
        // Json values, because a taken place sends a numeric item id and an empty one sends an
        // empty string.
        const std::vector<Json> equip{Json(10001), s.equipHanded ? Json(30031) : Json(""), Json("")};
        // Ranks become numbered keys, svrrank1 to svrrank3 and so on, while the vectors count from
        // 0; hence n - 1.
        for (int n = 1; n <= 3; ++n) {
            const std::string k = std::to_string(n);
            d["svrrank" + k] = holders[size_t(n - 1)];
            d["svritem" + k] = equip[size_t(n - 1)];
            // The claimed mark is the string "1" or an empty string, not a number or a bool.
            d["svrranklq" + k] = s.rankClaimed[size_t(n - 1)] ? "1" : "";
        }
        return d;
    }
    if (page == "Panel_module_birthdh") {
        // The window runs from a day before to a day after the moment of the request, in seconds,
        // so the page finds itself inside it whenever it is opened.
        const long long t = now();
        return {{"endTime", end}, {"desp", "活动期间击杀怪物掉落的生日蛋糕可兑换生日礼包，每人限兑一次。"},
                {"items", Json::array({award("经验丹", 2), award("强化石", 10), award("金创药", 20)})},
                {"haslq", s.birthdayDone ? 1 : 0}, {"needid", 30001}, {"startDate", t - 86400}, {"endDate", t + 86400}};
    }
    if (page == "Panel_module_jizi") {
        const std::vector<std::string> chars{"金创药", "魔法药", "强化石", "经验丹"};
        Json list = Json::array();
        for (size_t i = 0; i < s.sets.size(); ++i) {
            Json zis = Json::array();
            // A set already exchanged shows 0 of each item; the stored counts stay as they were,
            // and setsDone alone records the exchange.
            for (size_t c = 0; c < s.sets[i].size(); ++c) zis.push_back(award(chars[c], s.setsDone[i] ? 0 : s.sets[i][c]));
            // The first award grows with the set: 2 for the first, 3 for the second.
            list.push_back({{"zis", zis}, {"awards", Json::array({award("经验丹", int(i) + 2), award("强化石", 5)})}});
        }
        return {{"endTime", end}, {"desp", "集齐一套物品即可兑换对应奖励。"}, {"list", list}};
    }
    if (page == "Panel_module_newtitle") {
        Json goods = Json::array();
        const std::vector<Json> items{Json("经验丹"), Json("强化石"), Json("魔法药"), Json("金创药")};
        // reqBuy holds the same list for the charge; if the two differ, the player pays another
        // price than the one shown.
        const std::vector<int> prices{10, 20, 20, 50};
        for (size_t i = 0; i < items.size(); ++i) {
            Json g{{"item", items[i]}, {"neednum", prices[i]}, {"hasbuy", s.goodsBought[i]}};
            // i counts from 0, so this marks the third row; the other rows carry no gender key.
            if (i == 2) g["gender"] = 201;
            goods.push_back(g);
        }
        return {{"endTime", end}, {"desp", "收集花灯兑换道具与称号。"}, {"hasjs", s.lanterns}, {"goods", goods},
                {"title", "img_ch19.png"}, {"titleNeed", 100}, {"buyTitle", s.titleBought ? 1 : 0}};
    }
    // bigTree is the 500 that getLibao demands before it gives the package. timecon carries the
    // time of the last free watering, 0 while none has been used.
    if (page == "Panel_module_plant")
        return {{"endTime", end}, {"desp", "每次浇水增加神树成长值，神树长成后可领取绿色礼包。"},
                {"items", Json::array({award("经验丹", 1), award("强化石", 5), {{"name", "金创药"}, {"num", 10}, {"prob", 1}}})},
                {"growDatas", Json::array({0, 100, 200, 300, 400})}, {"grow", s.grow}, {"bigTree", 500},
                {"timecon", s.lastFree}, {"timeBreak", 3600}, {"vctimes", s.watered}, {"vcdatas", Json::array({20, 50, 100})}};
    if (page == "Panel_module_killboss") {
        Json rows = Json::array();
        // The award count equals the days needed: 1, 3 and 7. leijilq checks the same three
        // numbers.
        for (int need : {1, 3, 7}) rows.push_back({{"need", need}, {"awards", Json::array({award("经验丹", need)})}});
        Json d{{"endTime", end}, {"desp", "每日击杀BOSS可抽奖一次。"}, {"cjitem", Json::array({award("经验丹", 1), award("强化石", 3)})},
               {"jisha", s.kills}, {"needJisha", 10}, {"leiji", s.days}, {"ljlq", s.dayRows}, {"items", rows}};
        // The key is left out until the draw has been made, so its presence carries the meaning as
        // well as its value.
        if (s.drawn) d["haslq"] = 0;
        return d;
    }
    if (page == "Panel_module_bagua") {
        Json items = Json::array();
        // Parallel to EventDemo::stones: position k names the stone whose count is stones[k].
        const char* names[8] = {"强化石", "经验丹", "技能书", "随机传送石", "黄金戒指碎片", "初级攻击魔核", "高级攻击魔核", "初级防御魔核"};
        for (int k = 0; k < 8; ++k) items.push_back(award(names[k], s.stones[size_t(k)]));
        return {{"endTime", end}, {"desp", "击杀八大BOSS收集八种魔石，集齐后可挑战不灭帝王。"}, {"fresh", s.fresh}, {"items", items}, {"mon", kBossLook}};
    }
    // maxCishu is the limit of 3 that "enter" checks; ceng and cishu come from the connection's
    // state.
    if (page == "Panel_module_zongyunta")
        return {{"endTime", end}, {"ruleDesp", "每日可免费通关三次，次数用完可购买。"}, {"needVcoin", 100}, {"hasVcoin", 88},
                {"ceng", s.ceng}, {"cishu", s.tries}, {"maxCishu", 3}, {"txtCanBuy", "今日还可购买2次"}};
    // From here down the pages are plain information: their data is fixed and does not read the
    // state.
    if (page == "Panel_module_boss")
        return {{"endTime", end}, {"desp", "活动BOSS出没于荒野，击杀必掉珍稀道具。"}, {"mon", kBossLook},
                {"items", Json::array({"经验丹", "强化石", 10001, "魔法药", "金创药"})}};
    if (page == "Panel_module_drop")
        return {{"showRealTime", true}, {"startTime", date(2027, 2, 1)}, {"endTime", end}, {"mProb", 2}, {"desp", "活动期间全地图掉落翻倍。"}};
    if (page == "Panel_module_fanli")
        return {{"endTime", end}, {"desp", "单笔充值即可获得返利。"}, {"cz", 100}, {"fl", 10}, {"gfl", 20}, {"changefl", 1},
                {"changeData", Json::array({{{"cz", 100}, {"flprob", 10}}, {{"cz", 500}, {"flprob", 20}}})}};
    if (page == "Panel_module_halloween")
        return {{"endTime", end}, {"desp", "万圣节BOSS降临。"}, {"mon1", kBossLook}, {"mon2", kBossLook},
                {"show1", Json::array({"经验丹", "强化石"})}, {"show2", Json::array({10001, "金创药"})}};
    if (page == "Panel_module_lottery") return {{"endTime", end}, {"mProb", 30}};
    if (page == "Panel_module_taozhuang") return {{"endTime", end}, {"desp", "活动期间集齐套装可额外获得属性加成。"}};
    if (page == "Panel_module_xunbao") return {{"endTime", end}, {"discount", 8}};
    if (page == "Panel_module_yugao") return {{"endTime", end}};
    // A null Json tells push that there is no such page, so an unknown or empty name sends
    // nothing.
    return nullptr;
}

// Opening a page and refreshing it after an action send the same "onOpen" message, so the client
// needs no separate update path.
void push(const Request& r, const std::string& page, const EventDemo& s) {
    const Json d = pageData(page, s);
    if (!d.is_null()) r.push(page, {{"cmd", "onOpen"}, {"data", d}});
}

// The event key is left out, not sent as null, when the dialog needs no opening data.
void openPanel(const Request& r, const std::string& name, const Json& event = Json()) {
    Json p{{"name", name}};
    if (!event.is_null()) p["event"] = event;
    r.push("openPanel", p);
}

// alive becomes a monster count of 1 or 0. The name in mon_info is the one reqFindMon expects
// back.
Json boardData(int floor, bool alive) {
    return {{"txt_ceng", floor}, {"mon_info", {{"name", "封魔首领"}, {"num", alive ? 1 : 0}}},
            {"awards", Json::array({award("经验丹", 2), award("强化石", 10)})}};
}

// Shared by the NPC's answer and eventDialogEvent, so the door dialog shows the same choices
// however it is opened. Eight entries, one per door that reqChose accepts.
Json doorsEvent() { return {{"hasChose", Json::array({1, 0, "1", 0, 0, 0, 0, 0})}, {"mapid", 201}}; }

// Describes floor 2 with its leader gone (bossnum 0), which is why the title offers floor 3.
Json teleporterEvent() {
    return {{"ceng", 2}, {"mon", "封魔首领"}, {"bossnum", 0}, {"title", "进入第3层"}, {"awards", Json::array({award("经验丹", 3), award("强化石", 15)})}};
}

// These handlers capture nothing and touch no EventDemo: an NPC answers the same however often it
// is asked, and no event page is pushed again afterwards.
void addNpcs(Router& router) {
    // The eight-trigram NPC and its door choice.
    router.add("npc.bagua.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_bagua"); });
    // Sends flag 2, the same number reqGetAward then takes as a valid pm.
    router.add("npc.bagua.onPanelData", "reqCkAwd", [](const Request& r) { r.push("Panel_bagua", {{"cmd", "resBtnGet"}, {"flag", 2}}); });
    router.add("npc.bagua.onPanelData", "reqGotoMap", [](const Request& r) {
        openPanel(r, "Panel_bagua_chose", doorsEvent());
    });
    // A missing pm reads as -1 and gets the refusal, like any number other than 2.
    router.add("npc.bagua.onPanelData", "reqGetAward", [](const Request& r) {
        notice(r, intField(r, "pm") == 2 ? "领取成功" : "奖励数据有误");
    });
    router.add("npc.bagua.onPanelData", "reqChose", [](const Request& r) {
        const int door = intField(r, "chose");
        // Covers a missing or non-integer choice too, since that reads as -1.
        if (door < 1 || door > 8) return notice(r, "卦门数据有误");
        // Odd doors answer "h" and even ones "n": door 3 gives "h", door 4 gives "n".
        r.push("Panel_bagua_chose", {{"cmd", "resChoseRight"}, {"flag", door % 2 ? "h" : "n"}});
    });
    router.add("npc.bagua.onPanelData", "reqInNext", [](const Request& r) { notice(r, "正在传送"); });
    // The event maps' entrances.
    router.add("npc.fengmo.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_fmzl"); });
    // The first floor with its leader alive; the teleporter's board further down is floor 3 with
    // the leader gone.
    router.add("npc.fengmo.onPanelData", "reqGotoMap", [](const Request& r) { openPanel(r, "Panel_fmzl_board", boardData(1, true)); });
    router.add("npc.fengmo.onPanelData", "reqFindMon", [](const Request& r) {
        // The object test must come first, because value() throws on a Json that is not an object.
        notice(r, r.data.is_object() && r.data.value("mon", std::string()) == "封魔首领" ? "正在寻路前往首领" : "首领数据有误");
    });
    router.add("npc.fengmo.onPanelData", "reqFindNpc", [](const Request& r) {
        openPanel(r, "Panel_fmcsy", teleporterEvent());
    });
    // Floor 3 follows from the teleporter dialog, whose title offers that floor.
    router.add("npc.fmcsy.onPanelData", "reqGotoMap", [](const Request& r) { openPanel(r, "Panel_fmzl_board", boardData(3, false)); });
    router.add("npc.songbao.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_flsb"); });
    router.add("npc.songbao.onPanelData", "reqGotoMap", [](const Request& r) { notice(r, "福利送宝尚未开始"); });
    router.add("npc.wakuang.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_fkwk"); });
    // The command here is "GotoMap", without the "req" of the other entrances; requests are
    // matched by this name.
    router.add("npc.wakuang.onPanelData", "GotoMap", [](const Request& r) { notice(r, "疯狂挖矿尚未开始"); });
    router.add("npc.cbg.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_cbg"); });
    // The matchmaker's link: the marriage screen.
    router.add("npc.marry.onPanelData", "reqOpen", [](const Request& r) { openPanel(r, "Panel_marry"); });
    router.add("npc.cbg.onPanelData", "reqGotoMap", [](const Request& r) { notice(r, "藏宝阁钥匙不足"); });
}

}  // namespace

// Rows are numbered from 40 in the order of pages(): the first is 40 and the tower, ninth in the
// list, is 48. ind and mType carry the same number.
Json eventRows() {
    Json rows = Json::array();
    int ind = 40;
    for (const Page& p : pages()) {
        Json row{{"ind", ind}, {"mType", ind}, {"actName", p.name}, {"pName", p.module}};
        // Names the tower's own script for its requests; the other rows have no such key.
        if (std::string(p.module) == "Panel_module_zongyunta") row["serverLua"] = kTower;
        rows.push_back(row);
        ++ind;
    }
    return rows;
}

// Uses the builders of the NPC answers, so a dialog opened without its NPC gets the same data. The
// board comes as floor 1 with the leader alive.
Json eventDialogEvent(const std::string& panel) {
    if (panel == "Panel_bagua_chose") return doorsEvent();
    if (panel == "Panel_fmcsy") return teleporterEvent();
    if (panel == "Panel_fmzl_board") return boardData(1, true);
    return nullptr;
}

bool pushEventPage(Router& router, const Request& r, const std::string& page) {
    // A page with its own script gives false and nothing is pushed, because its onOpen handler
    // answers it instead.
    for (const Page& p : pages())
        // The tower page talks to the hub's script when its row names none.
        if (page == p.module && (std::string(p.script) == kHub || std::string(p.script) == kTower)) {
            // Reads the connection's kept state, so a page opened again shows earlier hand-ins and
            // purchases.
            push(r, page, demoOf(router, r));
            return true;
        }
    return false;
}

void registerScriptArea_events(Router& router) {
    // Pages with their own script are opened by it, the tower included. The page name is copied
    // into the handler as a string, while the router is held by reference and must outlive its
    // handlers.
    for (const Page& p : pages())
        if (std::string(p.script) != kHub)
            router.add(p.script, "onOpen", [&router, page = std::string(p.module)](const Request& r) { push(r, page, demoOf(router, r)); });

    // Wraps an action: fetch the connection's state, run fn on it, then push the page again. A
    // refusal's return leaves fn alone, so the page is refreshed after a refusal as well.
    const auto act = [&router](const char* script, const char* cmd, std::function<void(const Request&, EventDemo&)> fn) {
        router.add(script, cmd, [&router, fn](const Request& r) {
            EventDemo& s = demoOf(router, r);
            fn(r, s);
            // The page comes from the request's "src", because one script can serve several pages.
            // Without it the name is empty, pageData gives null and the client sees just the
            // notice.
            push(r, r.data.is_object() ? r.data.value("src", std::string()) : std::string(), s);
        });
    };
    act(kHub, "reqTijiaoBook", [](const Request& r, EventDemo& s) {
        if (s.booksLeft <= 0) return notice(r, "背包中没有可提交的书籍");
        --s.booksLeft, ++s.myBooks, ++s.svrBooks;
        notice(r, "提交成功");
    });
    // One hand-in per connection; it is what makes the second rank's reward claimable.
    act(kHub, "reqTijiaoEquip", [](const Request& r, EventDemo& s) {
        if (s.equipHanded) return notice(r, "您已经提交过装备了");
        s.equipHanded = true;
        notice(r, "提交成功");
    });
    act(kHub, "reqDuihuanAward", [](const Request& r, EventDemo& s) {
        const int i = intField(r, "index");
        // The player can hold the second rank alone, and that only after the hand-in, so index 1,
        // index 3 and a missing index are refused alike.
        if (i != 2 || !s.equipHanded) return notice(r, "您不是该名次的玩家");
        if (s.rankClaimed[1]) return notice(r, "您已经领取过该奖励了.");
        s.rankClaimed[1] = true;
        notice(r, "领取成功");
    });
    act("activity.BirthDuihuan.onPanelData", "getLibao", [&router](const Request& r, EventDemo& s) {
        if (s.birthdayDone) return notice(r, "您已经兑换过生日礼包了");
        s.birthdayDone = true;
        // Two tests: the router may have no bag lookup set, and the lookup may give no bag for
        // this session. The exchange counts in both cases.
        if (router.keptItems)
            if (auto* bag = router.keptItems(r.session)) bag->erase(intField(r, "pos"));
        notice(r, "兑换成功");
    });
    act("activity.ModuleJizi.onPanelData", "duihuan", [](const Request& r, EventDemo& s) {
        const int i = intField(r, "index");
        // index counts from 1; this check must stand before the vectors are indexed with i - 1.
        if (i < 1 || i > int(s.sets.size())) return notice(r, "兑换数据有误");
        // One empty count or an earlier exchange refuses the whole set. Set 1 with {1, 2, 1, 1}
        // passes; set 2 with {1, 0, 1, 1} stops at its second item.
        for (int n : s.sets[size_t(i - 1)])
            if (n <= 0 || s.setsDone[size_t(i - 1)]) return notice(r, "集字不足，无法兑换");
        s.setsDone[size_t(i - 1)] = true;
        notice(r, "兑换成功");
    });
    act("activity.ModuleNewtitle.onPanelData", "reqBuy", [](const Request& r, EventDemo& s) {
        const int i = intField(r, "index");
        const std::vector<int> prices{10, 20, 20, 50};
        if (i < 1 || i > 4) return notice(r, "兑换数据有误");
        if (s.goodsBought[size_t(i - 1)]) return notice(r, "已经兑换过了");
        // With 30 lanterns, row 1 leaves 20 and row 2 then leaves 0, after which row 3 is refused.
        // Row 4 at 50 is refused from the start.
        if (s.lanterns < prices[size_t(i - 1)]) return notice(r, "花灯不足");
        s.lanterns -= prices[size_t(i - 1)];
        s.goodsBought[size_t(i - 1)] = 1;
        notice(r, "兑换成功");
    });
    // Success has no notice; the page pushed afterwards shows it through buyTitle and the lower
    // lantern count.
    act("activity.ModuleNewtitle.onPanelData", "reqBuyTitle", [](const Request& r, EventDemo& s) {
        if (s.titleBought) return notice(r, "已经兑换过了");
        if (s.lanterns < 100) return notice(r, "花灯不足");
        s.lanterns -= 100;
        s.titleBought = true;
    });
    act("activity.PlantTree.onPanelData", "freePlant", [](const Request& r, EventDemo& s) {
        if (s.lastFree != 0) return notice(r, "免费浇水次数冷却中");
        // The time doubles as the used mark: any value other than 0 refuses the next free
        // watering.
        s.lastFree = now();
        s.grow += 100;
    });
    act("activity.PlantTree.onPanelData", "vcoinPlant", [](const Request& r, EventDemo& s) {
        // watered starts at 1, so two paid waterings are accepted before this refusal.
        if (s.watered >= 3) return notice(r, "明日可继续元宝浇水");
        ++s.watered;
        s.grow += 50;
    });
    act("activity.PlantTree.onPanelData", "getLibao", [](const Request& r, EventDemo& s) {
        if (s.grow < 500) return notice(r, "成长值不足");
        // Growth starts again from 0 and does not keep what lay above 500.
        s.grow = 0;
        notice(r, "领取成功");
    });
    act("activity.ModuleKillBoss.onPanelData", "choujiang", [](const Request& r, EventDemo& s) {
        // One draw per connection; the 10 is the needJisha shown on the page.
        if (s.drawn || s.kills < 10) return notice(r, "今日无法抽奖");
        s.drawn = true;
        notice(r, "恭喜获得金条*1");
    });
    act("activity.ModuleKillBoss.onPanelData", "leijilq", [](const Request& r, EventDemo& s) {
        const int i = intField(r, "index");
        const int needs[3] = {1, 3, 7};
        // Must come before needs is read, since i - 1 would otherwise leave the array.
        if (i < 1 || i > 3) return notice(r, "奖励数据有误");
        // Rows up to dayRows count as claimed. At the start row 1 is refused here, row 2 passes (5
        // days against 3) and row 3 fails the next check (5 against 7).
        if (i <= s.dayRows) return notice(r, "您已经领取过该奖励了.");
        if (s.days < needs[i - 1]) return notice(r, "累计天数不足");
        s.dayRows = i;
        notice(r, "领取成功");
    });
    act("activity.ModuleBagua.onPanelData", "flyToMap", [](const Request& r, EventDemo&) { notice(r, "正在前往不灭帝王地图"); });
    // The tower page may send its requests to its own script or to the hub, so both get the same
    // two answers.
    for (const char* script : {kTower, kHub}) {
        act(script, "buyTimes", [](const Request& r, EventDemo&) { notice(r, "元宝不足"); });
        // Starting from 1 of 3 tries, two entries are accepted. The board is opened first, and the
        // act wrapper then pushes the page with the new count.
        act(script, "enter", [](const Request& r, EventDemo& s) {
            if (s.tries >= 3) return notice(r, "今日通关次数已用完");
            ++s.tries;
            notice(r, "正在进入宗云塔");
            r.push("openPanel", {{"name", "Panel_zongyunta_board"}, {"event", zongyuntaBoard()}});
        });
    }
    act("activity.ModuleBoss.onPanelData", "flyToMap", [](const Request& r, EventDemo&) { notice(r, "正在前往活动BOSS地图"); });
    addNpcs(router);
}

}  // namespace testserver::script
