/*
 * Serves the activity hub: the list of pages, the data of a page when it opens, and the claims
 * made on it. Page contents are fixed demo data, apart from the own role's level and the claim
 * marks kept per session in ActivityDemo. A claim is checked against that record, answered with a
 * notice, and followed by the page and the red dots again so that the client shows the new state.
 * The login and event pages get the first chance at an open request, before the pages built here.
 */
#include "testserver/script/activity.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "testserver/GameState.h"
#include "testserver/script/days.h"
#include "testserver/script/loginpages.h"
#include "testserver/script/events.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// The entry these answers are registered under, and also the serverLua of the rows whose pages
// they serve.
constexpr const char* kHub = "newgui.ActivityModule.onPanelData";

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 for a missing or non-integer field, which the callers' check for an index below 1 then
// refuses.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

Json date(int y, int m, int d) { return {{"year", y}, {"month", m}, {"day", d}}; }

Json award(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }

// The level ranking: over, inside its claim window; the player stands behind the leader's level
// 62 (place 2) or ahead of it (place 1).
constexpr int kLeaderLevel = 62;
// Level 62 only equals the leader and stays at place 2; 63 takes place 1.
int myRank(int level) { return level > kLeaderLevel ? 1 : 2; }
// The level the page shows for the own role: its record's, 58 of the demo without a play world.
int ownLevel(const Router& router, int session) {
    const std::optional<RoleView> role = router.roleOf(session);
    return role ? role->level : 58;
}
// Claims address these rows by their 1-based index, so their order matters. The last row is the
// one getRankAward treats as the award for taking part.
Json rankItems() {
    return Json::array({
        {{"need", 1}, {"needNum", 60}, {"awards", Json::array({award("强化石", 20), award("经验丹", 5)})}},
        {{"need", 2}, {"needNum", 55}, {"awards", Json::array({award("强化石", 10), award("经验丹", 3)})}},
        {{"need", 3}, {"awards", Json::array({award("强化石", 5)})}},
        {{"need", 10}, {"awards", Json::array({award("金创药", 10)})}},
        {{"need", 11}, {"awards", Json::array({award("金创药", 2)})}},
    });
}

// The level ranking's page: the player's own level (58 in the demo without a play world) and place.
Json rankData(const ActivityDemo& s, int level) {
    const Json leader{{"pn", "战无双"}, {"v", kLeaderLevel}}, own{{"pn", "你自己"}, {"v", level}};
    // Decides which of the two rows goes first, so the shown order agrees with myRank.
    const bool first = myRank(level) == 1;
    return {{"txtName", "等级"}, {"unitName", "级"}, {"ljNum", level}, {"minLjNum", 40}, {"myRank", myRank(level)}, {"maxRank", 10},
            {"isOpen1", false}, {"isOpen2", true}, {"lqInd", s.rankClaimed}, {"lqInd2", s.joinClaimed},
            {"lingquDay", "活动结束后3天内"}, {"ruleDesp", "活动期间等级排名前10的玩家可获得排名奖励。"},
            {"startTime", date(2026, 12, 20)}, {"endTime", date(2026, 12, 26)}, {"items", rankItems()},
            {"rank1", first ? own : leader}, {"rank2", first ? leader : own}};
}

Json rechargeData() {
    return {{"ljNum", 3000}, {"minLjNum", 1000}, {"myRank", 11}, {"maxRank", 3}, {"isOpen1", true}, {"isOpen2", false},
            {"lqInd", 0}, {"lqInd2", 0}, {"endTime", date(2027, 1, 3)},
            {"items", Json::array({{{"need", 1}, {"awards", Json::array({award("黄金戒指碎片", 5)})}},
                                   {{"need", 3}, {"awards", Json::array({award("黄金戒指碎片", 2)})}},
                                   {{"need", 4}, {"awards", Json::array({award("强化石", 2)})}}})},
            {"rank1", {{"pn", "土豪甲"}, {"v", 88000}}}};
}

// Tier thresholds and the player's amounts.
constexpr int kRecharged = 680, kSpent = 1500;
// Awards grow with the tier and the second one alternates: tier 1 gives 5 强化石 and 10 金创药, tier 2
// gives 10 强化石 and 20 魔法药.
Json tierItems(const std::vector<int>& needs) {
    Json out = Json::array();
    int n = 1;
    for (int need : needs)
        out.push_back({{"need", need}, {"awards", Json::array({award("强化石", 5 * n), award(n % 2 ? "金创药" : "魔法药", 10 * n)})}}), ++n;
    return out;
}
const std::vector<int>& rechargeNeeds() {
    static const std::vector<int> v{100, 300, 600, 1000, 2000};
    return v;
}
const std::vector<int>& spendNeeds() {
    static const std::vector<int> v{500, 1000, 2000, 5000};
    return v;
}

// claimed is the number of tiers taken from the bottom up, not a yes or no.
Json tierData(const std::string& txtName, int amount, const std::vector<int>& needs, int claimed) {
    return {{"txtName", txtName}, {"ljNum", amount}, {"unitName", "元宝"}, {"lqInd", claimed}, {"endTime", date(2026, 12, 31)},
            {"ruleDesp", "活动期间累计达到档位即可领取，每档限领一次。"}, {"items", tierItems(needs)}};
}

// A recharge of 680 reaches 100, 300 and 600, so 3 tiers; spending 1500 reaches 500 and 1000, so
// 2.
int reached(int amount, const std::vector<int>& needs) {
    int n = 0;
    for (int need : needs) n += amount >= need ? 1 : 0;
    return n;
}

// The row of the hub list whose tiers can still be claimed shows a red dot.
Json redData(const ActivityDemo& s) {
    // The keys are the `ind` numbers of the hub rows in activityRows(), written as text, and must
    // change with them. A page without a dot has no key.
    Json red = Json::object();
    if (s.tiersClaimed < reached(kRecharged, rechargeNeeds())) red["3"] = 1;
    if (s.spendClaimed < reached(kSpent, spendNeeds())) red["4"] = 1;
    // This dot goes out only when both the place award and the award for taking part are claimed.
    if (s.rankClaimed == 0 || s.joinClaimed == 0) red["1"] = 1;
    return red;
}

// The rows after the first four: the wheels on the wheel script, the shops and the merged-server
// recharge ranking on their own scripts (the client knows them), the running rankings and the
// tier pages on the hub.
constexpr const char* kWheelRow = "activity.Zhuanpan.onPanelData";
// Decides where a row's requests go: Ranking and Tiers pages are answered by the hub here, Own
// pages get no data from it.
enum class Shape { Own, Ranking, Tiers };
struct Listed {
    const char* page;
    const char* name;
    Shape shape;
    const char* txtName = "";
    const char* unitName = "";
    int amount = 0;
    std::vector<int> needs = {};
};
const std::vector<Listed>& listed() {
    // Built once and never changed, so the pointers listedPage() returns stay valid. The order of
    // the rows also sets their numbers in activityRows().
    static const std::vector<Listed> v{
        {"Panel_module_zhuanpan", "幸运转盘", Shape::Own},
        {"Panel_kaiqu_module_zhuanpan", "元宝转盘", Shape::Own},
        {"Panel_kaiqu_module_zhekou", "开区折扣", Shape::Own},
        {"Panel_module_zkshop", "折扣商城", Shape::Own},
        {"Panel_module_xiaofei_shop", "消费商城", Shape::Own},
        {"Panel_module_shop", "活动商城", Shape::Own},
        {"Panel_hequ_chongzhi", "合区充值排行", Shape::Own},
        {"Panel_kaiqu_module_leiji", "开区累充", Shape::Tiers, "累计充值", "元宝", kRecharged, rechargeNeeds()},
        {"Panel_module_xunbao_times", "寻宝达人", Shape::Tiers, "寻宝次数", "次", 35, {10, 30, 50, 100}},
        {"Panel_module_day_huoyue", "每日活跃", Shape::Tiers, "今日活跃", "点", 80, {30, 60, 90, 120}},
        {"Panel_module_huoyue", "活跃排行", Shape::Ranking, "活跃度", "点", 260},
        {"Panel_module_rankFabao", "法宝排行", Shape::Ranking, "法宝等级", "级", 3},
        {"Panel_module_rankkb", "狂暴排行", Shape::Ranking, "狂暴等级", "级", 2},
        {"Panel_module_rankxf", "消费排行", Shape::Ranking, "消费", "元宝", kSpent},
        {"Panel_module_rankhy", "活跃排名", Shape::Ranking, "活跃度", "点", 260},
        {"Panel_module_rankcz", "充值排名", Shape::Ranking, "充值", "元宝", kRecharged},
        {"Panel_module_rank2", "战力排行", Shape::Ranking, "战力", "", 12800},
    };
    return v;
}
const Listed* listedPage(const std::string& page) {
    for (const Listed& l : listed())
        if (page == l.page) return &l;
    return nullptr;
}

// A ranking still running: the player's place and the leaders, no claim before its end.
Json runningRanking(const Listed& l) {
    // The leaders' values are multiples of the player's amount, which keeps them ahead at any
    // positive amount: 3 levels give 9 and 6. The award rows are those of the level ranking.
    return {{"txtName", l.txtName}, {"unitName", l.unitName}, {"ljNum", l.amount}, {"minLjNum", 1}, {"myRank", 4}, {"maxRank", 10},
            {"isOpen1", true}, {"isOpen2", false}, {"lqInd", 0}, {"lqInd2", 0}, {"endTime", date(2027, 1, 3)},
            {"ruleDesp", "活动结束时排名前10的玩家可获得排名奖励。"}, {"items", rankItems()},
            {"rank1", {{"pn", "战无双"}, {"v", l.amount * 3}}}, {"rank2", {{"pn", "土豪甲"}, {"v", l.amount * 2}}}};
}

// Picks the data by page name and pushes it under that same name. An unknown page, or one of
// Shape::Own, sends nothing.
void pushPage(const Router& router, const Request& r, const std::string& page, const ActivityDemo& s) {
    Json data;
    if (page == "Panel_module_rank")
        data = rankData(s, ownLevel(router, r.session));
    else if (page == "Panel_module_chongzhi")
        data = rechargeData();
    else if (page == "Panel_module_leijijh")
        data = tierData("累计充值", kRecharged, rechargeNeeds(), s.tiersClaimed);
    else if (page == "Panel_module_leijixiaofei")
        data = tierData("累计消费", kSpent, spendNeeds(), s.spendClaimed);
    else if (const Listed* l = listedPage(page); l && l->shape == Shape::Ranking)
        data = runningRanking(*l);
    else if (l && l->shape == Shape::Tiers) {
        // A page nobody claimed from in this session has no entry and counts as 0; find() is
        // needed because the record is const here.
        auto it = s.claimed.find(page);
        data = tierData(l->txtName, l->amount, l->needs, it == s.claimed.end() ? 0 : it->second);
        // tierData() always writes 元宝, so the page's own unit, such as 次, replaces it.
        data["unitName"] = l->unitName;
    } else
        return;
    r.push(page, {{"cmd", "onOpen"}, {"data", data}});
}

// Raises the caller's counter by one when the next tier in order has been reached. With 680
// recharged and 2 claimed, tier 3 (600) is paid; tier 4 (1000) is then refused as not reached, and
// tier 5 because 4 comes first.
void claimTier(const Request& r, int& claimed, int amount, const std::vector<int>& needs) {
    const int index = intField(r, "index");
    // Has to come before the threshold check, which indexes the list with index - 1.
    if (index < 1 || index > int(needs.size())) return notice(r, "档位数据有误");
    if (index <= claimed) return notice(r, "您已经领取过该奖励了.");
    if (index != claimed + 1) return notice(r, "请先领取前面的档位");
    if (amount < needs[size_t(index - 1)]) return notice(r, "尚未达到领取条件");
    ++claimed;
    notice(r, "领取成功");
}

}  // namespace

// Lets other script files use the recharge ranking's data, whose builder is local to this one.
Json mergedRechargeRanking() { return rechargeData(); }

Json activityRows() {
    Json rows = Json::array({
        {{"ind", 3}, {"mType", 3}, {"actName", "累计充值"}, {"pName", "Panel_module_leijijh"}, {"serverLua", kHub}},
        {{"ind", 1}, {"mType", 1}, {"actName", "等级排行"}, {"pName", "Panel_module_rank"}, {"serverLua", kHub}},
        {{"ind", 2}, {"mType", 2}, {"actName", "充值排行"}, {"pName", "Panel_module_chongzhi"}},
        {{"ind", 4}, {"mType", 4}, {"actName", "累计消费"}, {"pName", "Panel_module_leijixiaofei"}, {"serverLua", kHub}},
    });
    // The listed pages are numbered from 80 in table order, so inserting one in the middle
    // renumbers those after it.
    int ind = 80;
    for (const Listed& l : listed()) {
        Json row{{"ind", ind}, {"mType", ind}, {"actName", l.name}, {"pName", l.page}};
        // Pages answered here name the hub. Of the rest, those with zhuanpan in their name go to
        // the wheel script and the others carry no serverLua.
        if (l.shape != Shape::Own) row["serverLua"] = kHub;
        else if (std::string(l.page).find("zhuanpan") != std::string::npos) row["serverLua"] = kWheelRow;
        rows.push_back(row);
        ++ind;
    }
    // The day calendars and gift packs (days.cpp).
    for (const auto& r : dayRows()) rows.push_back(r);
    // The fifteen-day login and online-time pages (loginpages.cpp).
    for (const auto& r : loginPageRows()) rows.push_back(r);
    // The event pages (events.cpp).
    for (const auto& r : eventRows()) rows.push_back(r);
    return rows;
}

void registerScriptArea_activity(Router& router) {
    // One set of records per registration, shared by the answers below through the pointer they
    // capture, so a claim made in one shows in the next list or page.
    auto demos = std::make_shared<SessionRecords<ActivityDemo>>();
    router.add(kHub, "reqActList", [demos](const Request& r) {
        Json reply{{"cmd", "resActList"}, {"list", activityRows()}, {"titlePic", "module_title_act.png"}};
        // Sent back as it came, and left out when the request had none.
        if (r.data.is_object() && r.data.contains("actFlag")) reply["actFlag"] = r.data["actFlag"];
        r.push("Panel_module_activity", reply);
        // The red dots follow the list as a push of their own, the same one a claim sends later.
        r.push("Panel_module_activity", {{"cmd", "resListRed"}, {"redData", redData((*demos)[r.session])}});
    });
    // The router owns this answer, so a plain pointer to it is enough; a shared one would make the
    // router keep itself alive.
    router.add(kHub, "onOpen", [demos, at = &router](const Request& r) {
        // The first handler that takes the request ends it, so the order decides who answers a
        // page.
        if (openLoginPage(*at, r)) return;
        // An answer with a named action runs only if the payload was an object holding that
        // action, so value() can be called on the data here.
        const std::string page = r.data.value("src", std::string());
        // The event pages on the hub's script (events.cpp).
        if (pushEventPage(*at, r, page)) return;
        pushPage(*at, r, page, (*demos)[r.session]);
    });
    router.add(kHub, "getRankAward", [demos, at = &router](const Request& r) {
        // The listed pages are still running, so their claims stop here and can't touch the level
        // ranking's marks.
        if (r.data.is_object() && listedPage(r.data.value("src", std::string()))) return notice(r, "活动尚未结束，结束后方可领取");
        ActivityDemo& s = (*demos)[r.session];
        const Json items = rankItems();
        const int index = intField(r, "index");
        if (index < 1 || index > int(items.size())) return notice(r, "奖励数据有误");
        const int level = ownLevel(*at, r.session);
        // The place award needs the row of the player's own place, level 40 and no earlier claim.
        // At level 58 the place is 2, so index 2 is paid and index 1 refused. Index 5 pays the
        // award for taking part once, without a level check.
        if (items[size_t(index - 1)]["need"] == myRank(level) && level >= 40 && s.rankClaimed == 0)
            s.rankClaimed = 1;
        else if (index == int(items.size()) && s.joinClaimed == 0)
            s.joinClaimed = 1;
        else
            return notice(r, "不可领取该奖励");
        notice(r, "领取成功");
        // Sent after the marks are set, so the page and the dots already show the claim.
        pushPage(*at, r, "Panel_module_rank", s);
        r.push("Panel_module_activity", {{"cmd", "resListRed"}, {"redData", redData(s)}});
    });
    // The running rankings pay out after their end.
    for (const char* claim : {"getChongzhiAward", "getHuoYueAward"})
        router.add(kHub, claim, [](const Request& r) { notice(r, "活动尚未结束，结束后方可领取"); });
    router.add(kHub, "getLeijiAward", [demos, at = &router](const Request& r) {
        // A reference, so the counter claimTier() raises is the one in the session's record.
        ActivityDemo& s = (*demos)[r.session];
        const std::string src = r.data.value("src", std::string());
        // The page chooses the counter and the thresholds: the spending page has its own, each
        // listed tier page keeps one under its name, and other pages use the recharge tiers.
        const Listed* l = listedPage(src);
        if (src == "Panel_module_leijixiaofei")
            claimTier(r, s.spendClaimed, kSpent, spendNeeds());
        else if (l && l->shape == Shape::Tiers)
            claimTier(r, s.claimed[src], l->amount, l->needs);
        else
            claimTier(r, s.tiersClaimed, kRecharged, rechargeNeeds());
        // Runs after a refused claim too, which brings the client's page back in line with the
        // record.
        pushPage(*at, r, src, s);
        r.push("Panel_module_activity", {{"cmd", "resListRed"}, {"redData", redData(s)}});
    });
    router.add(kHub, "readyGo", [](const Request& r) { notice(r, "快去参与活动吧"); });
}

}  // namespace testserver::script
