// The answers of the day calendars, the gift packs, today's recharge tiers, the spending gifts,
// the timed gift and the bought packs: demo data per connection, claims that change it and push
// the page again, refusals as notices.
#include "testserver/script/days.h"

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// The script of the hub rows whose pages take their row's script.
constexpr const char* kRowScript = "activity.DayGifts.onPanelData";

Json date(int y, int m, int d) { return {{"year", y}, {"month", m}, {"day", d}}; }
Json award(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }

// Does nothing when the request carries no reply callback; otherwise the text goes back as an
// alert. Claim handlers use it for success and refusal alike, so the text alone tells the two
// apart.
void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 when the data is not an object or "index" is missing or not an integer. Indexes count
// from 1, so the range checks of the callers turn -1 away like other bad numbers.
int index(const Request& r) {
    return r.data.is_object() && r.data.contains("index") && r.data["index"].is_number_integer() ? r.data["index"].get<int>() : -1;
}

// What one connection holds.
struct Demo {
    // A day's con is 0 when not earned, 1 when it can be claimed and 2 once claimed. Here day 1 is
    // claimed, day 2 was missed, day 3 is waiting and day 4, today, is not earned yet.
    std::vector<int> login{2, 0, 1, 0, 0, 0, 0};  // con of the login days; today is day 4
    bool loginTotal = false;
    std::vector<int> recharge{1, 0, 0, 0, 0};  // today is day 2
    std::vector<int> online{2, 0, 1, 0, 0};    // today is day 3
    bool pack = false, doublePack = false, pointsPack = false, loginPack = false;
    std::vector<bool> packRows{false, false, false};
    // Chests already opened. The spending is fixed at 250 and a chest costs 100, so starting from
    // 1 leaves exactly one more to open.
    int chests = 1;
    std::vector<int> tiers{0, 0, 0, 0};
    // Day number from 1 to whether its gift is claimed. A missing day counts as unclaimed.
    std::map<int, bool> gifts{{1, true}};
    // 0 is still counting down, 1 can be claimed, 2 is claimed. The page gets a nonzero count only
    // in state 0.
    int timed = 1;  // lqcon: claimable
    int boxes = 3;
    bool bought = false;
    int opened = 2;
    bool openedToday = false;
    int discountBought = 0;
    bool mysteryBought = false;
};

// Counts only days at con 2 or more; a day that is merely claimable (1) does not count. The
// starting login days 2, 0, 1, 0, 0, 0, 0 give 1.
int claimedDays(const std::vector<int>& cons) {
    int n = 0;
    for (int c : cons) n += c >= 2 ? 1 : 0;
    return n;
}

// Builds one row per day from its con, with amounts that grow by day: day 3 gives 6 of the item
// and 5 金创药, and being odd also 3 魔法药. The order of cons is the order of the days, so the row
// count follows the vector's length.
Json dayAwards(const std::vector<int>& cons, const std::string& item) {
    Json out = Json::array();
    int d = 1;
    for (int c : cons) {
        Json a = Json::array({award(item, 2 * d), award("金创药", 5)});
        // Written as an object rather than through award() because this entry also carries a
        // gender field.
        if (d % 2) a.push_back({{"name", "魔法药"}, {"num", 3}, {"gender", 201}});
        out.push_back({{"con", c}, {"awd", a}});
        ++d;
    }
    return out;
}

// Local midnight of two days ago: the spending gifts' first day.
long long startOfFirstDay() {
    // Works in local time, so the result is a calendar day's start and not simply 48 hours back.
    // The spending page reports actDay 3, and a first day two days ago makes today that third day;
    // change both together.
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // May go to zero or below; mktime normalises it into the previous month. On 1 March of a
    // common year it becomes -1, which is 27 February.
    t.tm_mday -= 2;
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies on the target day, since the flag
    // copied from today could be wrong across a change and shift the result by an hour.
    t.tm_isdst = -1;
    return (long long)std::mktime(&t);
}

// Builds a page's whole data from the connection's state and changes nothing, so it can be called
// again after a claim to show the new state. A page name it does not know gives null, which
// pushPage takes as nothing to send. Several figures here are repeated as literals in the claim
// handlers below (today's day number, the amounts recharged or spent, the tier needs); both places
// must change together or the page will show one thing and the claim decide another.
Json pageData(const std::string& page, const Demo& s) {
    const Json end = date(2027, 1, 7);
    // The overall award counts as one more claimed entry in allcon: seven claimed days give 7, and
    // 8 once the total is taken too.
    if (page == "Panel_module_day_login")
        return {{"awards", dayAwards(s.login, "强化石")}, {"allawd", Json::array({award("经验丹", 10)})},
                {"allcon", claimedDays(s.login) + (s.loginTotal ? 1 : 0)}, {"svrday", 4}, {"canbl", true}, {"needvcoin", 300},
                {"needcz", 6}, {"endTime", end}, {"desp", "每日充值6元即可领取当日奖励，错过的天数可用元宝补领。"}};
    if (page == "Panel_module_daycz")
        return {{"awards", dayAwards(s.recharge, "黄金戒指碎片")}, {"allawd", Json::array({award("强化石", 30)})},
                {"allcon", claimedDays(s.recharge)}, {"svrday", 2}, {"cz", 68850}, {"endTime", end},
                {"desp", "每日充值任意金额即可领取当日奖励。"}};
    if (page == "Panel_module_online")
        return {{"awards", dayAwards(s.online, "经验丹")}, {"allawd", Json::array({award("强化石", 20)})},
                {"allcon", claimedDays(s.online)}, {"svrday", 3}, {"onlineToday", 3725}, {"endTime", end}};
    // Shared by the plain gift pack, the double pack and the discount pack, so an edit here shows
    // on three pages.
    const Json items = Json::array({award("强化石", 20), {{"name", "黄金戒指碎片"}, {"num", 2}, {"prob", 1}}, award("金创药", 50)});
    if (page == "Panel_module_czlibao")
        return {{"endTime", end}, {"desp", "活动期间累计充值600元宝可领取礼包。"}, {"hascz", 800}, {"needcz", 600}, {"haslq", s.pack}, {"items", items}};
    if (page == "Panel_module_czlibao_sec") {
        // A copy, so the three extra awards are added to this page's grid only.
        Json grid = items;
        for (const char* n : {"魔法药", "经验丹", "强化石"}) grid.push_back(award(n, 8));
        return {{"endTime", end}, {"desp", "活动期间累计充值1000元宝可领取礼包。"}, {"hascz", 1200}, {"needcz", 1000},
                {"haslq", s.doublePack}, {"doubleFlag", true}, {"items", grid}};
    }
    if (page == "Panel_module_czlibao_mul") {
        Json rows = Json::array();
        // The same needs stand in the getLibao handler of this page, which compares them with the
        // 1200 sent here as hascz.
        const int needs[3] = {600, 1000, 2000};
        // Indexing a vector<bool> may yield a proxy object rather than a bool; the cast makes sure
        // the JSON value is a plain boolean.
        for (int i = 0; i < 3; ++i) rows.push_back({{"needcz", needs[i]}, {"item", i == 2 ? "黄金戒指碎片" : "强化石"}, {"num", 10 * (i + 1)}, {"haslq", bool(s.packRows[size_t(i)])}});
        return {{"endTime", end}, {"desp", "每个档位的礼包限领一次。"}, {"hascz", 1200}, {"items", rows}};
    }
    if (page == "Panel_module_hylibao")
        return {{"endTime", end}, {"desp", "今日活跃达到100点可领取。"}, {"hascz", 120}, {"needcz", 100}, {"haslq", s.pointsPack}, {"item", "强化石*20、经验丹*5"}};
    if (page == "Panel_module_login_libao")
        return {{"endTime", end}, {"desp", "活动期间每日登录可领取红包。"}, {"item", "新年红包*2"}, {"num", 2}, {"haslq", s.loginPack}};
    if (page == "Panel_module_xiaofei")
        return {{"endTime", end}, {"ruleDesp", "每消费100元宝可开启一次宝箱。"}, {"xiaofeiNum", 250}, {"bxCishu", s.chests}, {"oneBxNeed", 100}};
    if (page == "Panel_module_daychongzhi") {
        Json tiers = Json::array();
        // Must match the needs in reqChongzhiAward. The cz sent below is 9999, which that handler
        // divides by 100 before comparing it with these.
        const int needs[4] = {6, 30, 98, 198};
        for (int i = 0; i < 4; ++i)
            tiers.push_back({{"needlv", needs[i]}, {"con", s.tiers[size_t(i)]}, {"awards", Json::array({award("强化石", 5 * (i + 1)), award("金创药", 10)})}});
        return {{"money", tiers}, {"cz", 9999}, {"endTime", end}, {"desp", "今日充值达到档位即可领取，每档限领一次。"}};
    }
    if (page == "Panel_module_xfsongli") {
        Json rows = Json::array(), lq = Json::object();
        for (int d = 1; d <= 5; ++d) rows.push_back({{"needVcoin", 100 * d}, {"awards", Json::array({award("强化石", d * 3)})}});
        // The claimed flag has to be tested, not just the key: a refused claim looks the day up
        // with operator[] and so leaves a false entry in the map. Only claimed days reach lqTable,
        // under their number as a string because JSON object keys are strings.
        for (const auto& [d, on] : s.gifts)
            if (on) lq[std::to_string(d)] = 1;
        return {{"startTime", startOfFirstDay()}, {"endTime", end}, {"ruleDesp", "<font color='#FFFF00'>每日消费达标</font>即可领取当日礼包"},
                {"txtName", "今日消费"}, {"ljNum", 350}, {"unitName", "元宝"}, {"actDay", 3}, {"items", rows}, {"lqTable", lq}};
    }
    if (page == "Panel_module_ontime")
        return {{"endTime", end}, {"desp", "在线满足时间后可领取限时礼包。"}, {"lqcon", s.timed}, {"count", s.timed == 0 ? 90061 : 0},
                {"award", {{"item", "黄金戒指碎片"}, {"num", 5}}}};
    if (page == "Panel_module_lihe")
        return {{"endTime", end}, {"desp", "打开礼盒可获得以下奖励。"}, {"mitem", "强化石"}, {"has", s.boxes},
                {"award1", Json::array({{{"good", "金创药"}, {"num", 5}}, {{"good", "魔法药"}, {"num", 5}}})},
                {"award2", Json::array({{{"good", "强化石"}, {"num", 5}}, {{"good", "经验丹"}, {"num", 2}}, {{"good", "金创药"}, {"num", 9}},
                                        {{"good", "魔法药"}, {"num", 9}}, {{"good", "黄金戒指碎片"}, {"num", 1}}})},
                {"award3", Json::array({{{"good", "黄金戒指碎片"}, {"num", 3}}, {{"good", "强化石"}, {"num", 10}}})}};
    // Two separate marks go out: lqInd says whether the pack was opened today, lqInd2 how many
    // openings there have been out of the seven.
    if (page == "Panel_module_qirilibao") {
        Json days = Json::array();
        for (int d = 1; d <= 7; ++d) days.push_back(Json::array({award(d % 2 ? "强化石" : "经验丹", d), award("金创药", 2)}));
        return {{"tips", "购买后连续7天每天可打开一次礼包。"}, {"ljNum", s.bought ? 1 : 0}, {"lqInd", s.openedToday ? 1 : 0},
                {"hasLiBao", s.bought ? 1 : 0}, {"limitNum", 7}, {"lqInd2", s.opened}, {"items", days}};
    }
    if (page == "Panel_module_tehuilibao")
        return {{"endTime", end}, {"ruleDesp", "特惠礼包每人限购1次。"}, {"tips", "礼包内含稀有材料"}, {"needVcoin", 288},
                {"yuanJia", 888}, {"limitStr", "限购1次"}, {"lqInd", s.discountBought}, {"limitNum", 1}, {"libaoName", "特惠礼包"},
                {"items", items}};
    if (page == "Panel_module_smlibao") {
        Json has = Json::array();
        for (int d = 0; d < 3; ++d) has.push_back({{"item", d == 1 ? "黄金戒指碎片" : "强化石"}, {"num", 5 + d}, {"need", 200 * (d + 1)}});
        return {{"endTime", end}, {"desp", "购买后每天公布一份礼包内容。"}, {"money", 1888}, {"key", "价值超过1888元宝"},
                {"bcon", s.mysteryBought ? 1 : 0}, {"has", has}};
    }
    return nullptr;
}

// Ties a page to the script that answers it and to the name its hub row shows. Pages with
// kRowScript share one script, so their requests are told apart by "src" or by the command.
struct Entry {
    const char* page;
    const char* script;
    const char* name;
};
// The one list behind both the hub rows and the open handlers. Its order matters: dayRows numbers
// rows by position, so an entry put in the middle shifts the numbers of those after it. A new page
// also needs a branch in pageData, or opening it pushes nothing.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> v{
        {"Panel_module_day_login", "activity.DayLogin.onPanelData", "每日登录"},
        {"Panel_module_daycz", "activity.ModuleDaycz.onPanelData", "每日充值"},
        {"Panel_module_online", "activity.ModuleOnline.onPanelData", "每日在线"},
        {"Panel_module_czlibao", "activity.ModuleCzlibao.onPanelData", "充值礼包"},
        {"Panel_module_czlibao_sec", "activity.ModuleCzlibao_Sec.onPanelData", "双倍礼包"},
        {"Panel_module_czlibao_mul", "activity.ModuleCzlibaoMul.onPanelData", "充值多档礼包"},
        {"Panel_module_hylibao", "activity.ModuleHylibao.onPanelData", "活跃礼包"},
        {"Panel_module_login_libao", "activity.LoginLibao.onPanelData", "登录红包"},
        {"Panel_module_xiaofei", kRowScript, "消费宝箱"},
        {"Panel_module_daychongzhi", "activity.DayChongzhi.onPanelData", "今日充值"},
        {"Panel_module_xfsongli", kRowScript, "消费送礼"},
        {"Panel_module_ontime", "activity.ModuleOntime.onPanelData", "限时礼包"},
        {"Panel_module_lihe", "activity.ModuleLihe.onPanelData", "礼盒"},
        {"Panel_module_qirilibao", kRowScript, "七日礼包"},
        {"Panel_module_tehuilibao", kRowScript, "特惠礼包"},
        {"Panel_module_smlibao", "activity.ShenmiLibao.onPanelData", "神秘礼包"},
    };
    return v;
}

// Sends the same onOpen message for a first opening and for the refresh after a claim, so the
// client gets a full page both times and never a partial update.
void pushPage(const Request& r, const std::string& page, const Demo& s) {
    const Json data = pageData(page, s);
    if (!data.is_null()) r.push(page, {{"cmd", "onOpen"}, {"data", data}});
}

// A day claim: earned days are claimed, missed ones made up when allowed, the total when every
// day is claimed.
void claimDay(const Request& r, std::vector<int>& cons, int today, bool makeUp, bool* total) {
    const int d = index(r), n = int(cons.size());
    // The index one past the last day stands for the overall award, 8 on the seven-day login page.
    // This has to come before the range check, which would refuse it as bad data. With a null
    // total the same index falls through to that refusal.
    if (total && d == n + 1) {
        if (*total || claimedDays(cons) != n) return notice(r, "累计领取天数不足");
        *total = true;
        return notice(r, "领取成功");
    }
    if (d < 1 || d > n) return notice(r, "奖励数据有误");
    int& con = cons[size_t(d - 1)];
    if (con >= 2) return notice(r, "您已经领取过该奖励了.");
    // An unearned day passes only if it lies before today and the calendar allows making up. The
    // recharge calendar passes false, so there only con 1 can be claimed.
    if (con == 1 || (con == 0 && d < today && makeUp)) {
        con = 2;
        return notice(r, "领取成功");
    }
    notice(r, d > today ? "尚未到领取时间" : "尚未达到领取条件");
}

}  // namespace

// Numbers the rows from 5 upward, so the 16 entries take 5 to 20. Each row names the shared
// script, even when the page has its own; the shared onOpen can still serve it because it picks
// the page by "src".
Json dayRows() {
    Json rows = Json::array();
    int ind = 5;
    for (const Entry& e : entries()) {
        rows.push_back({{"ind", ind}, {"mType", ind}, {"actName", e.name}, {"pName", e.page}, {"serverLua", kRowScript}});
        ++ind;
    }
    return rows;
}

void registerScriptArea_days(Router& router) {
    // Held by shared pointer and captured by the handlers, so the state lives as long as they do
    // and each router gets its own.
    auto demos = std::make_shared<SessionRecords<Demo>>();
    // The page name is copied into the handler, because a script of its own stands for exactly one
    // page. Shared-script entries are skipped here, since one handler registered below covers
    // them.
    for (const Entry& e : entries())
        if (std::string(e.script) != kRowScript)
            router.add(e.script, "onOpen", [demos, page = std::string(e.page)](const Request& r) { pushPage(r, page, (*demos)[r.session]); });
    router.add(kRowScript, "onOpen", [demos](const Request& r) { pushPage(r, r.data.value("src", std::string()), (*demos)[r.session]); });

    // Wraps a claim so that the page is pushed again after act, whether it granted or refused. The
    // push must come after act to show the changed state. The page comes from "src" in the
    // request; without it the notice still goes out but no page follows. The router reference is
    // used only while registering and is not kept by the stored handler.
    auto claim = [&router, demos](const char* script, const char* cmd, std::function<void(const Request&, Demo&)> act) {
        router.add(script, cmd, [demos, act](const Request& r) {
            Demo& s = (*demos)[r.session];
            act(r, s);
            pushPage(r, r.data.value("src", std::string()), s);
        });
    };
    // The 4, 2 and 3 passed in these three claims are today's day numbers and must equal the
    // svrday values in pageData.
    claim("activity.DayLogin.onPanelData", "getLoginAward", [](const Request& r, Demo& s) { claimDay(r, s.login, 4, true, &s.loginTotal); });
    claim("activity.ModuleDaycz.onPanelData", "getAward", [](const Request& r, Demo& s) { claimDay(r, s.recharge, 2, false, nullptr); });
    claim("activity.ModuleOnline.onPanelData", "getOnlineAward", [](const Request& r, Demo& s) { claimDay(r, s.online, 3, true, nullptr); });
    // Takes the flag by reference, so one body serves the four packs that differ only in which
    // flag they set.
    const auto once = [](const Request& r, bool& claimed) {
        if (claimed) return notice(r, "您已经领取过该礼包了");
        claimed = true;
        notice(r, "领取成功");
    };
    claim("activity.ModuleCzlibao.onPanelData", "getLibao", [once](const Request& r, Demo& s) { once(r, s.pack); });
    claim("activity.ModuleCzlibao_Sec.onPanelData", "getLibao", [once](const Request& r, Demo& s) { once(r, s.doublePack); });
    claim("activity.ModuleHylibao.onPanelData", "getLibao", [once](const Request& r, Demo& s) { once(r, s.pointsPack); });
    claim("activity.LoginLibao.onPanelData", "getLibao", [once](const Request& r, Demo& s) { once(r, s.loginPack); });
    claim("activity.ModuleCzlibaoMul.onPanelData", "getLibao", [](const Request& r, Demo& s) {
        const int i = index(r);
        const int needs[3] = {600, 1000, 2000};
        if (i < 1 || i > 3) return notice(r, "礼包数据有误");
        if (s.packRows[size_t(i - 1)]) return notice(r, "您已经领取过该礼包了");
        // With 1200 recharged, rows 1 (600) and 2 (1000) can be claimed and row 3 (2000) is
        // refused.
        if (1200 < needs[i - 1]) return notice(r, "充值金额不足");
        s.packRows[size_t(i - 1)] = true;
        notice(r, "领取成功");
    });
    claim(kRowScript, "getXFBXAward", [](const Request& r, Demo& s) {
        // What is left after the opened chests must pay for another: 250 - 100 = 150 opens the
        // second, then 250 - 200 = 50 is refused.
        if (250 - s.chests * 100 < 100) return notice(r, "消费不足，无法开启宝箱");
        ++s.chests;
        notice(r, "开启成功");
    });
    claim("activity.DayChongzhi.onPanelData", "reqChongzhiAward", [](const Request& r, Demo& s) {
        const int i = index(r);
        const int needs[4] = {6, 30, 98, 198};
        if (i < 1 || i > 4) return notice(r, "档位数据有误");
        if (s.tiers[size_t(i - 1)]) return notice(r, "您已经领取过该奖励了.");
        // Integer division gives 99, so the tiers of 6, 30 and 98 can be claimed and 198 is
        // refused.
        if (9999 / 100 < needs[i - 1]) return notice(r, "今日充值不足");
        s.tiers[size_t(i - 1)] = 1;
        notice(r, "领取成功");
    });
    claim(kRowScript, "getAward", [](const Request& r, Demo& s) {
        const int d = index(r);
        if (d < 1 || d > 5) return notice(r, "奖励数据有误");
        if (s.gifts[d]) return notice(r, "您已经领取过该奖励了.");
        // Only today's gift, day 3, can be claimed, and its need of 300 is covered by the 350
        // spent. Day 2 is refused as missed, days 4 and 5 as not met; day 1 was already caught
        // above as claimed.
        if (d != 3 || 350 < 100 * d) return notice(r, d < 3 ? "已错过领取时间" : "尚未达到领取条件");
        s.gifts[d] = true;
        notice(r, "领取成功");
    });
    claim("activity.ModuleOntime.onPanelData", "reqLingqu", [](const Request& r, Demo& s) {
        if (s.timed != 1) return notice(r, "领取时间未到");
        s.timed = 2;
        notice(r, "领取成功");
    });
    // Both commands open one box in the same way, so the three starting boxes are used up by
    // either or a mix of them, and a fourth request is refused.
    for (const char* cmd : {"freeLingqu", "vcoinLingqu"})
        claim("activity.ModuleLihe.onPanelData", cmd, [](const Request& r, Demo& s) {
            if (s.boxes <= 0) return notice(r, "礼盒数量不足");
            --s.boxes;
            notice(r, "开启成功");
        });
    // Two pages send this command, so "src" decides which purchase is meant; a source other than
    // the discount pack counts as the seven-day pack.
    claim(kRowScript, "getLiBao", [](const Request& r, Demo& s) {
        if (r.data.value("src", std::string()) == "Panel_module_tehuilibao") {
            if (s.discountBought >= 1) return notice(r, "已达到限购次数");
            ++s.discountBought;
            return notice(r, "购买成功");
        }
        if (s.bought) return notice(r, "您已经购买过该礼包了");
        s.bought = true;
        notice(r, "购买成功");
    });
    claim(kRowScript, "openLiBao", [](const Request& r, Demo& s) {
        if (!s.bought) return notice(r, "请先购买礼包");
        // Either limit refuses: one opening today or seven in total. Starting from 2, the first
        // opening makes it 3 and sets today's flag, which stops the next request.
        if (s.openedToday || s.opened >= 7) return notice(r, "今日已打开过礼包");
        s.openedToday = true;
        ++s.opened;
        notice(r, "打开成功");
    });
    claim("activity.ShenmiLibao.onPanelData", "buyLibao", [](const Request& r, Demo& s) {
        if (s.mysteryBought) return notice(r, "您已经购买过该礼包了");
        s.mysteryBought = true;
        notice(r, "购买成功");
    });
}

}  // namespace testserver::script
