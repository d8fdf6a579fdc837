// The answers of the hub's fifteen-day login page (its own script) and online-time page (the
// hub's script): demo data per connection, claims that change it and push the page again,
// refusals as notices.
#include "testserver/script/loginpages.h"

#include <map>
#include <string>
#include <vector>

#include "testserver/GameState.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kLoginScript = "activity.ModuleLogin.onPanelData";
constexpr const char* kHub = "newgui.ActivityModule.onPanelData";
constexpr const char* kArea = "loginpages";
// The login count of the demo role: loginData offers unclaimed days 1 to 5, and a claim from day 6
// on is refused.
constexpr int kLoginDays = 5;

// One connection's claims, kept by the router under kArea. In both lists 0 means unclaimed and 1
// claimed, and entry n of the page sits at index n - 1. Gift 1 starts claimed, so the page shows
// both states at once.
struct LoginDemo {
    std::vector<int> days = std::vector<int>(15, 0);  // con of the fifteen days
    std::vector<int> gifts{1, 0, 0, 0, 0};            // con of the online gifts
};

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 when the data is no object or the field is missing or not an integer. The pages count
// from 1, so -1 fails the same range checks as an entry that is out of range.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

Json award(const std::string& item, int num) { return {{"item", item}, {"num", num}}; }
// The multiple of five is tested before the odd day, so days 5 and 15 show the ring shard although
// they are odd.
const char* shown(int day) { return day % 5 == 0 ? "黄金戒指碎片" : day % 2 ? "强化石" : "经验丹"; }
Json dayAwards(int day) { return Json::array({award(shown(day), day), award("金创药", 5), award("魔法药", 2)}); }

// "lqtabs" holds the days that can be claimed now: reached and still at 0. A fresh connection gets
// 1 to 5.
Json loginData(const LoginDemo& s) {
    Json days = Json::array(), open = Json::array();
    for (int d = 1; d <= 15; ++d) {
        days.push_back({{"days", d}, {"show", shown(d)}, {"con", s.days[size_t(d - 1)]}});
        if (d <= kLoginDays && s.days[size_t(d - 1)] == 0) open.push_back(d);
    }
    // The awards shown first are those of the earliest claimable day, or of day 5 once all reached
    // days are claimed.
    const int first = open.empty() ? kLoginDays : open[0].get<int>();
    return {{"fifteen", days}, {"lqtabs", open}, {"ljdays", kLoginDays}, {"curAwards", dayAwards(first)}};
}

// Minutes each gift needs; today's online time is 25 minutes.
constexpr int kMinutes[5] = {5, 10, 30, 60, 120};
// 1500 seconds, so the gifts of 5 and 10 minutes are reached, while the 30-minute one still waits
// 1800 - 1500 = 300.
constexpr int kOnlineSeconds = 25 * 60;

Json onlineData(const LoginDemo& s) {
    Json rows = Json::array(), open = Json::array();
    for (int i = 0; i < 5; ++i) {
        const int wait = kMinutes[i] * 60 - kOnlineSeconds;
        rows.push_back({{"times", kMinutes[i]}, {"oltime", wait > 0 ? wait : 0}, {"con", s.gifts[size_t(i)]},
                        {"awards", Json::array({award("金创药", 5 + i), award(i == 4 ? "黄金戒指碎片" : "强化石", 1 + i)})}});
        // Numbered from 1, as "reqOnlineAward" expects its index. With gift 1 claimed at the
        // start, only gift 2 is open.
        if (wait <= 0 && s.gifts[size_t(i)] == 0) open.push_back(i + 1);
    }
    return {{"awards", rows}, {"lqtabs", open}, {"onlineToday", kOnlineSeconds}, {"endTime", {{"year", 2027}, {"month", 1}, {"day", 7}}}};
}

void pushLogin(const Request& r, const LoginDemo& s) { r.push("Panel_module_login", {{"cmd", "onOpen"}, {"data", loginData(s)}}); }
void pushOnline(const Request& r, const LoginDemo& s) { r.push("Panel_module_day_online", {{"cmd", "onOpen"}, {"data", onlineData(s)}}); }

// Claims an unclaimed entry (from 1) of `cons` when `allowed`.
std::string take(std::vector<int>& cons, int i, bool allowed, const char* refusal) {
    // The range check comes first because it guards both subscripts below, and a claimed entry is
    // reported as claimed before `allowed` is looked at.
    if (i < 1 || i > int(cons.size())) return "奖励数据有误";
    if (cons[size_t(i - 1)] > 0) return "您已经领取过该奖励了.";
    if (!allowed) return refusal;
    cons[size_t(i - 1)] = 1;
    return "领取成功";
}

}  // namespace

Json loginPageRows() {
    return Json::array({
        {{"ind", 30}, {"mType", 30}, {"actName", "十五日登录"}, {"pName", "Panel_module_login"}, {"serverLua", "ignored.row.script"}},
        {{"ind", 31}, {"mType", 31}, {"actName", "在线奖励"}, {"pName", "Panel_module_day_online"}, {"serverLua", "ignored.row.script"}},
    });
}

// The state is created on first use, so this page can be opened before any other request of the
// connection.
bool openLoginPage(Router& router, const Request& r) {
    if (r.data.value("src", std::string()) != "Panel_module_day_online") return false;
    pushOnline(r, router.keptFor<LoginDemo>(kArea, r.session));
    return true;
}

void registerScriptArea_loginpages(Router& router) {
    Router* at = &router;  // the router outlives its answers
    auto demo = [at](const Request& r) -> LoginDemo& { return at->keptFor<LoginDemo>(kArea, r.session); };
    router.add(kLoginScript, "onOpen", [demo](const Request& r) { pushLogin(r, demo(r)); });
    router.add(kLoginScript, "reqFifAward", [demo](const Request& r) {
        const int d = intField(r, "tab");
        // Guards the subscript into the fifteen days below. Days past the fifth pass, since this
        // only previews awards and claims nothing.
        if (d < 1 || d > 15) return notice(r, "奖励数据有误");
        r.push("Panel_module_login", {{"cmd", "resFifAwards"},
                                      {"result", {{"curAwards", dayAwards(d)}, {"show", shown(d)}, {"ljdays", kLoginDays},
                                                  {"con", demo(r).days[size_t(d - 1)]}}}});
    });
    router.add(kLoginScript, "reqLoginAward", [demo](const Request& r) {
        LoginDemo& s = demo(r);
        const int d = intField(r, "index");
        // A missing index arrives as -1 and counts as allowed here, but take() refuses it by range
        // before it looks at that flag.
        notice(r, take(s.days, d, d <= kLoginDays, "登录天数不足"));
        pushLogin(r, s);
    });
    router.add(kHub, "reqOnlineAward", [demo](const Request& r) {
        LoginDemo& s = demo(r);
        const int i = intField(r, "index");
        // The range test must stand before kMinutes[i - 1], because this argument is evaluated
        // before take() makes its own check.
        notice(r, take(s.gifts, i, i >= 1 && i <= 5 && kMinutes[i - 1] * 60 <= kOnlineSeconds, "在线时间不足"));
        // Pushed after a refusal too, so the page shows the kept state either way.
        pushOnline(r, s);
    });
}

}  // namespace testserver::script
