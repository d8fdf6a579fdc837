/*
 * Answers the welfare centre's requests out of one FuliDemo per connection, kept in the router.
 * `answer` registers a handler that looks up the connection's state, and `claim` builds on it for
 * requests that may change that state: it sends the outcome as a notice, then the page and the
 * dots again. Pages are built afresh from the state by fuliRecord, so a change shows as soon as
 * its page is pushed. Several limits stand both in a page builder and in the matching claim, and
 * the two must agree.
 */
#include "testserver/script/fuli.h"

#include <map>
#include <memory>
#include <string>

#include "testserver/GameState.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kScript = "newgui.PanelFuli.onPanelData";

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 for a missing field, a non-integer or data that is no object. The claims count from 1,
// so -1 falls out of range in `take` and a malformed request is refused like a wrong index.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

Json award(const Json& item, int num) { return {{"item", item}, {"num", num}}; }
Json named(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }

// The rewards grow with the tier: the third one (i = 2) needs 10 sign-ins and gives 2 * 3 = 6 and
// 5 * 3 = 15 pieces. `con` is the claim mark, 1 once taken.
Json signIn(const FuliDemo& s) {
    Json tiers = Json::array();
    // The same four needs stand in the "reqQiandaoAward" claim; change both together, or the page
    // promises a tier that the claim refuses.
    const int needs[4] = {2, 5, 10, 20};
    for (int i = 0; i < 4; ++i)
        tiers.push_back({{"days", needs[i]}, {"con", s.tierCon[size_t(i)]},
                         {"awards", Json::array({award("强化石", 2 * (i + 1)), award("金创药", 5 * (i + 1))})}});
    return {{"qdtimes", s.signIns}, {"qdtoday", s.signedToday ? 1 : 0}, {"qiandao", tiers}};
}

// The login days are fixed, not counted. This number decides both which days the page lists as
// open and which ones "reqLoginAward" accepts.
constexpr int kLoginDays = 4;
// The day number is also the amount of the first award: day 3 gives 3 of the odd-day item, day 4
// gives 4 of the even-day item, each with the fixed second award of 2.
Json fifteenDay(int day) { return Json::array({award(day % 2 ? "强化石" : "金创药", day), award("魔法药", 2)}); }

// `lqtabs` holds the days that are reached and not yet taken. A fresh state has day 1 taken, so it
// starts as 2, 3, 4, and the awards shown are those of day 2.
Json fifteen(const FuliDemo& s) {
    Json days = Json::array(), open = Json::array();
    for (int d = 1; d <= 15; ++d) {
        days.push_back({{"days", d}, {"show", d % 2 ? "强化石" : "金创药"}, {"con", s.dayCon[size_t(d - 1)]}});
        if (d <= kLoginDays && s.dayCon[size_t(d - 1)] == 0) open.push_back(d);
    }
    // The first open day is the one displayed. With every reached day taken the list is empty, so
    // the last reached day stands in rather than reading element 0 of nothing.
    const int shown = open.empty() ? kLoginDays : open[0].get<int>();
    return {{"fifteen", days}, {"lqtabs", open}, {"ljdays", kLoginDays}, {"curAwards", fifteenDay(shown)}};
}

// The waits are constants, so no row opens as time passes. Only the first two have a wait of 0,
// which is why "reqOnlineAward" turns down an index above 2. With row 1 taken at the start,
// `lqtabs` begins as just 2.
Json online(const FuliDemo& s) {
    Json rows = Json::array(), open = Json::array();
    const int minutes[6] = {5, 10, 30, 60, 120, 240}, waits[6] = {0, 0, 600, 2400, 6600, 14000};
    for (int i = 0; i < 6; ++i) {
        rows.push_back({{"times", minutes[i]}, {"oltime", waits[i]}, {"con", s.onlineCon[size_t(i)]},
                        {"awards", Json::array({award("金创药", 5 + i), award("强化石", 1 + i)})}});
        if (waits[i] <= 0 && s.onlineCon[size_t(i)] == 0) open.push_back(i + 1);
    }
    return {{"online", rows}, {"lqtabs", open}, {"lastvcoin", 120}, {"curvcoin", 35}};
}

// Only `exp` comes from the state; it drops to 0 after the claim while the other figures stay as
// they are.
Json offline(const FuliDemo& s) {
    return {{"lixian", 1},
            {"curinfo", {{"map", "荒野"}, {"fmin", 1}, {"img_head", 3001}, {"bei", 2}}},
            {"nexinfo", {{"map", "魔龙洞窟"}, {"fmin", 30000}, {"img_head", 3002}, {"bei", 3}}},
            {"fight", 12500}, {"exp", s.offlineExp}, {"maxexp", 2000000}};
}

// Tier t lists 4 + t monsters, so 4, 5 and 6. All of the first tier's count as killed, but just
// the first two of the others, so `lbflag` is 1 for the first tier alone, the one
// "reqGetBossAward" pays out.
Json boss(const FuliDemo& s) {
    Json tiers = Json::array();
    const char* names[6] = {"沃玛教主", "祖玛教主", "赤月恶魔", "魔龙教主", "牛魔王", "黄泉教主"};
    for (int t = 0; t < 3; ++t) {
        Json mons = Json::array(), killed = Json::array();
        for (int m = 0; m < 4 + t; ++m) {
            // The modulo keeps the name index inside the six names: in the third tier (t = 2) the
            // fifth monster (m = 4) gives 6 % 6 = 0 and starts the names over.
            mons.push_back({{"tx", 3001 + (m + t) % 10}, {"name", names[(m + t) % 6]}});
            killed.push_back(t == 0 || m < 2 ? 1 : 0);
        }
        tiers.push_back({{"lbimg", "img_fuli_lb" + std::to_string(t + 1)}, {"lbflag", t == 0 ? 1 : 0},
                         {"con", s.bossCon[size_t(t)]}, {"mons", mons}, {"moncon", killed},
                         {"awards", Json::array({award(Json::array({"木剑", "法杖", "道符"}), 1), award("强化石", 10 * (t + 1))})}});
    }
    return {{"boss", tiers}, {"svrday", 3}, {"time", "活动时间：开区前七天"}, {"desp", "击杀本阶全部BOSS即可领取礼包"}};
}

// Row 0 belongs to "reqQifuMoney" and row 1 to "reqQifuVcoin". `left` alone follows the state; its
// starting values 3 and 2 equal the `alltimes` written here, so change them together.
Json blessing(const FuliDemo& s) {
    return {{"qifu", Json::array({{{"leiji", 123456}, {"bjtimes", 2}, {"left", s.prayersLeft[0]}, {"alltimes", 3},
                                   {"needs", 20}, {"gets", 50000}},
                                  {{"leiji", 100000}, {"bjtimes", 1}, {"left", s.prayersLeft[1]}, {"alltimes", 2},
                                   {"needs", 100}, {"gets", 30}}})}};
}

// Day d needs 60 * d points against the fixed `hy7d` of 150: days 1 and 2 (60 and 120) are met,
// day 3 (180) is not. The "reqHuoYueAward" claim repeats both numbers.
Json huoyue(const FuliDemo& s) {
    Json rows = Json::array();
    for (int d = 1; d <= 7; ++d)
        rows.push_back({{"days", d}, {"ndhy", 60 * d}, {"gotCon", s.dayGot[size_t(d - 1)]},
                        {"awards", Json::array({named("强化石", 2 * d), named("金创药", 5)})}});
    return {{"loginday", 3}, {"hy7d", 150}, {"hydata", rows}};
}

// `award` is present only until the supplies are handed in; `paramaward` changes at the same
// moment.
Json supplies(const FuliDemo& s) {
    Json r{{"paramaward", s.handedIn ? "lingqu" : "vcoin"}, {"obj", {{"itemname", "金创药"}, {"itemcolor", "3EE318"}}}};
    if (!s.handedIn) r["award"] = Json::array({"强化石", 5});
    return {{"shouji", r}};
}

// The page name doubles as the name of the panel that receives the push. A page without a record
// gets no answer at all.
void pushPage(const Request& r, const std::string& page, const FuliDemo& s) {
    const Json record = fuliRecord(page, s);
    if (record.is_null()) return;
    r.push(page, {{"actionid", "resFuliInfo"}, {"result", record}});
}

// The tabs whose page has something to claim.
Json redList(const FuliDemo& s) {
    // The numbers are the `index` values that fuliTabs gives by position, so moving one of its
    // first five rows means changing them here too. A fresh state yields all of 1 to 5.
    Json out = Json::array();
    if (!s.signedToday) out.push_back(1);
    if (s.dayCon[1] == 0) out.push_back(2);
    if (s.onlineCon[1] == 0) out.push_back(3);
    if (s.offlineExp > 0) out.push_back(4);
    if (s.bossCon[0] == 0) out.push_back(5);
    return out;
}

// Sends the whole list each time, so a dot goes out by being absent from the next push.
void pushRed(const Request& r, const FuliDemo& s) { r.push("Panel_fuli", {{"actionid", "freshRedInfo"}, {"result", redList(s)}}); }

// Marks entry `index` (from 1) of a claim table: false when it is out of range or taken.
template <size_t N>
bool take(std::array<int, N>& table, int index) {
    // The range tests come first, so the table is read only at a valid place. Entries count from
    // 1: index 1 is element 0.
    if (index < 1 || index > int(N) || table[size_t(index - 1)] != 0) return false;
    table[size_t(index - 1)] = 1;
    return true;
}

}  // namespace

// `index` is the row's position counted from 1, and `pName` is the key that fuliRecord looks up.
// The last row, "Panel_fuli_exp", has no record there, so asking for its page brings nothing.
Json fuliTabs() {
    const char* rows[][2] = {{"每日签到", "Panel_fuli_qiandao"}, {"十五日登录", "Panel_fuli_fifteen"},
                             {"在线奖励", "Panel_fuli_online"},  {"离线经验", "Panel_fuli_lixian"},
                             {"全民BOSS", "Panel_fuli_boss"},    {"财神驾到", "Panel_fuli_caishen"},
                             {"公会礼包", "Panel_fuli_guildgift"}, {"七日活跃", "Panel_fuli_huoyue"},
                             {"首次拿沙", "Panel_fuli_shacheng"}, {"收集物资", "Panel_fuli_shouji"},
                             {"激活码", "Panel_fuli_jihuoma"},  {"经验加成", "Panel_fuli_exp"}};
    Json out = Json::array();
    int index = 1;
    for (const auto& r : rows) out.push_back({{"name", r[0]}, {"pName", r[1]}, {"index", index++}});
    return out;
}

// Reads the state without changing it, so a page can be built as often as needed. The names
// compared here must match the `pName` values of fuliTabs.
Json fuliRecord(const std::string& page, const FuliDemo& s) {
    if (page == "Panel_fuli_qiandao") return signIn(s);
    if (page == "Panel_fuli_fifteen") return fifteen(s);
    if (page == "Panel_fuli_online") return online(s);
    if (page == "Panel_fuli_lixian") return offline(s);
    if (page == "Panel_fuli_boss") return boss(s);
    if (page == "Panel_fuli_caishen") return blessing(s);
    if (page == "Panel_fuli_guildgift")
        return {{"ggift", Json::array({{{"name", "强化石"}}, {{"name", "金创药"}}})}, {"got", s.guildGot}};
    if (page == "Panel_fuli_huoyue") return huoyue(s);
    if (page == "Panel_fuli_shacheng")
        return {{"wczb", {{"awards", Json::array({award("强化石", 50), award("木剑", 1)})}}},
                {"time", "开区第三天 20:00"}, {"desp", "首次攻占沙城的行会成员可获得奖励"}};
    if (page == "Panel_fuli_shouji") return supplies(s);
    if (page == "Panel_fuli_jihuoma")
        return {{"jhdata", Json::array({kServerGiftCode})}, {"month_cz", 680}, {"month_jf", 35}};
    // Becomes a JSON null, which pushPage tests for.
    return nullptr;
}

// The handlers keep a pointer to the router and run long after this call returns, so the router
// must stay in place for as long as they can be called.
void registerScriptArea_fuli(Router& router) {
    Router* rt = &router;
    auto answer = [rt](const char* action, std::function<void(const Request&, FuliDemo&)> fn) {
        // `fn` is captured by copy because the handler outlives the call to `answer`.
        rt->add(kScript, action, [rt, fn](const Request& r) {
            // Looked up at each request rather than once at registration, so a `quiet` set later
            // takes effect at once. The key "fuli" and the type must be the same wherever this
            // state is fetched.
            FuliServer& server = rt->kept<FuliServer>("fuli");
            if (!server.quiet) fn(r, server.demos[r.session]);
        });
    };
    answer("reqFuliListInfo", [](const Request& r, FuliDemo& s) {
        Json reply{{"actionid", "resFuliListInfo"}, {"result", {{"lts", fuliTabs()}}}};
        // The requested tab goes back untouched, whatever its type, and is left out when the
        // request had none.
        if (r.data.is_object() && r.data.contains("tab")) reply["tab"] = r.data["tab"];
        r.push("Panel_fuli", reply);
        pushRed(r, s);
    });
    answer("reqFuliInfo", [](const Request& r, FuliDemo& s) { pushPage(r, r.data.value("pName", std::string()), s); });
    // A claim: the state changes, a notice, the page again and the centre's dots.
    auto claim = [answer](const char* action, const char* page, std::function<std::string(const Request&, FuliDemo&)> fn) {
        answer(action, [page, fn](const Request& r, FuliDemo& s) {
            // `fn` runs before the page is built, so page and dots show the new state. It also
            // runs when the request has no reply callback, as the text is worked out before
            // `notice` tests for one. A refused claim pushes the unchanged page all the same.
            notice(r, fn(r, s));
            pushPage(r, page, s);
            pushRed(r, s);
        });
    };
    // Works once per state. A fresh state goes from 3 to 4 sign-ins, still short of the 5 that the
    // second tier needs.
    claim("reqQiandao", "Panel_fuli_qiandao", [](const Request&, FuliDemo& s) {
        if (s.signedToday) return std::string("今日已签到");
        s.signedToday = true;
        ++s.signIns;
        return std::string("签到成功");
    });
    claim("reqQiandaoAward", "Panel_fuli_qiandao", [](const Request& r, FuliDemo& s) {
        const int i = intField(r, "index");
        const int needs[4] = {2, 5, 10, 20};
        // Only a valid tier can be told that sign-ins are lacking; any other index goes on to
        // `take`, which refuses it.
        if (i >= 1 && i <= 4 && s.signIns < needs[i - 1]) return std::string("签到次数不足");
        return std::string(take(s.tierCon, i) ? "领取成功" : "不可领取");
    });
    // Shows the awards of any of the fifteen days, reached or not, and changes nothing; the claim
    // itself is "reqLoginAward".
    answer("reqFifAward", [](const Request& r, FuliDemo& s) {
        const int d = intField(r, "tab");
        // Must come before the push, which indexes `dayCon` with d - 1.
        if (d < 1 || d > 15) return notice(r, "奖励数据有误");
        r.push("Panel_fuli_fifteen", {{"actionid", "resFifAwards"},
                                      {"result", {{"curAwards", fifteenDay(d)}, {"show", d % 2 ? "强化石" : "金创药"},
                                                  {"ljdays", kLoginDays}, {"con", s.dayCon[size_t(d - 1)]}}}});
    });
    claim("reqLoginAward", "Panel_fuli_fifteen", [](const Request& r, FuliDemo& s) {
        const int d = intField(r, "index");
        // Covers the days not reached as well as those past 15; values below 1 are left to `take`.
        if (d > kLoginDays) return std::string("登录天数不足");
        return std::string(take(s.dayCon, d) ? "领取成功" : "不可领取");
    });
    claim("reqOnlineAward", "Panel_fuli_online", [](const Request& r, FuliDemo& s) {
        const int i = intField(r, "index");
        if (i > 2) return std::string("在线时间不足");
        return std::string(take(s.onlineCon, i) ? "领取成功" : "不可领取");
    });
    answer("reqVcoinBind", [](const Request& r, FuliDemo&) { notice(r, "绑定元宝明日可领取"); });
    // Zero means claimed: it blocks a second claim and takes the number 4 out of the dots.
    claim("reqOfflineAward", "Panel_fuli_lixian", [](const Request&, FuliDemo& s) {
        if (s.offlineExp <= 0) return std::string("没有可领取的离线经验");
        s.offlineExp = 0;
        return std::string("领取成功");
    });
    claim("reqGetBossAward", "Panel_fuli_boss", [](const Request& r, FuliDemo& s) {
        const int t = intField(r, "index");
        if (t != 1) return std::string("尚未击杀全部BOSS");
        return std::string(take(s.bossCon, t) ? "领取成功" : "不可领取");
    });
    answer("reqKillBoss", [](const Request& r, FuliDemo&) { notice(r, "请前往野外击杀BOSS"); });
    // `row` is captured with an initialiser because a structured binding cannot be captured
    // directly before C++20. Both actions share the body and differ only in the counter they
    // lower.
    for (const auto& [action, row] : {std::pair{"reqQifuMoney", 0}, std::pair{"reqQifuVcoin", 1}})
        claim(action, "Panel_fuli_caishen", [row = row](const Request&, FuliDemo& s) {
            int& left = s.prayersLeft[size_t(row)];
            if (left <= 0) return std::string("今日祈福次数已用完");
            --left;
            return std::string("祈福成功");
        });
    claim("reqGuildGift", "Panel_fuli_guildgift", [](const Request&, FuliDemo& s) {
        if (s.guildGot) return std::string("今日已领取");
        s.guildGot = 1;
        return std::string("领取成功");
    });
    claim("reqHuoYueAward", "Panel_fuli_huoyue", [](const Request& r, FuliDemo& s) {
        const int d = intField(r, "day");
        // The range test keeps an odd value out of the product's comparison. Day 1 starts taken,
        // so day 2 is the one a fresh state can claim.
        if (d < 1 || d > 7 || 60 * d > 150) return std::string("活跃值不足");
        return std::string(take(s.dayGot, d) ? "领取成功" : "不可领取");
    });
    claim("reqHandWuzi", "Panel_fuli_shouji", [](const Request&, FuliDemo& s) {
        if (s.handedIn) return std::string("本轮物资已经提交");
        s.handedIn = true;
        return std::string("提交成功");
    });
    // Accepted without an answer or a change of state.
    answer("shoujiNode", [](const Request&, FuliDemo&) {});
    // The `index` alone decides the text: 1 succeeds, anything else fails. Nothing is stored, so
    // repeating the request gives the same result.
    answer("reqJihuoLibao", [](const Request& r, FuliDemo&) {
        notice(r, intField(r, "index") == 1 ? "激活码兑换成功" : "激活码无效");
    });
}

}  // namespace testserver::script
