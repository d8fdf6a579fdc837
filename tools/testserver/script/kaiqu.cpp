/*
 * Serves the ten pages of the opening-days activity menu and four further pages that open by
 * themselves after a recharge, a level, a wing stage or a tower floor. Handlers find the
 * connection's KaiquDemo through the router, check and mark a claim in it, then send the page and
 * the menu's dots built afresh from that state. The four outer pages share index numbers with menu
 * pages, so the state remembers which outer page was opened last, and that decides who gets the
 * answer until the menu is asked for again.
 */
#include "testserver/script/kaiqu.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/net/NetProtocol.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/script/lines.h"
#include "testserver/script/shops.h"
#include "testserver/script/tower.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kScript = "newgui.PanelKaiqu.onPanelData";

// Indexed by the page number the client sends. Numbers start at 1, so the first entry is a filler;
// the order must match the cases of kaiquRecord.
const char* kPages[] = {"", "Panel_kaiqu_libao", "Panel_kaiqu_jingji", "Panel_kaiqu_money", "Panel_kaiqu_leiji",
                        "Panel_kaiqu_lianxu", "Panel_kaiqu_zhekou", "Panel_kaiqu_jijin", "Panel_kaiqu_seven",
                        "Panel_kaiqu_leiji_new", "Panel_kaiqu_zhuanpan"};

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 1, text));
}

// A missing or fractional value gives -1, which the claims below refuse as out of range.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

Json award(const Json& item, int num) { return {{"item", item}, {"num", num}}; }

// Marks entry i, counted from 1, and tells whether the mark is new. It refuses an index outside
// the array and an entry already at claimed or above. With claimed at 2, an entry of 1 becomes 2
// and the call succeeds; a repeat fails. Level, stage and payment conditions are left to the
// caller.
template <size_t N>
bool take(std::array<int, N>& con, int i, int claimed = 1) {
    if (i < 1 || i > int(N) || con[size_t(i - 1)] >= claimed) return false;
    con[size_t(i - 1)] = claimed;
    return true;
}

Json gifts(const KaiquDemo& s) {
    const int prices[4] = {98, 198, 388, 688};
    Json out = Json::array();
    for (int k = 0; k < 4; ++k)
        out.push_back({{"money", prices[k]}, {"pic", "img_kqlb" + std::to_string(k + 1) + ".png"}, {"con", s.giftCon[size_t(k)]},
                       {"awards", Json::array({award(Json::array({"木剑", "法杖", "道符"}), 1), {{"item", "强化石"}, {"num", 5 * (k + 1)}, {"bq", "fm"}},
                                               award("金创药", 10)})}});
    return out;
}

// Builds seven rows whatever the day is. A day still to come has an empty winner's name and con 0,
// so it shows as not yet decided.
Json race(int svrday, const KaiquDemo& s) {
    const int lv[7] = {4079, 25, 34, 560, 120, 55, 0};
    Json days = Json::array();
    for (int d = 1; d <= 7; ++d) {
        Json e{{"firstname", d <= svrday ? "路人甲" : ""},
               {"firstlv", lv[d - 1]}, {"firstitem", "木剑"}, {"quanmitem", "强化石"}, {"quanmnum", 2 * d},
               {"con", d <= svrday && s.raceAll[size_t(d - 1)] == 1 ? 1 : 0}};
        if (d == 2) e["heroname"] = "玉兔战神";
        days.push_back(e);
    }
    return days;
}

// Shared by pages 4 and 9, which pass their own marks. The needs here are repeated in tierClaim,
// and the two lists must stay equal or the page would promise what the claim refuses.
Json tiers(const std::array<int, 4>& con) {
    const int needs[4] = {10, 100, 500, 1000};
    Json out = Json::array();
    for (int i = 0; i < 4; ++i)
        out.push_back({{"money", needs[i]}, {"con", con[size_t(i)]},
                       {"awards", Json::array({award(Json::array({"木剑", "法杖", "道符"}), 1), award("强化石", 5 * (i + 1))})}});
    return out;
}

// Rows of one fund, whether bought or not. Row amounts are 100 times the fund times the row: fund
// 2 shows 200, 400, 600 and 800.
Json fundRows(const KaiquDemo& s, int fund) {
    const int lvs[4] = {1, 30, 50, 70};
    Json rows = Json::array();
    for (int i = 0; i < 4; ++i) {
        // Marks belong to the bought fund, so the others show 0. lqflag opens the first two rows
        // of that fund, the same two that reqJijinAward pays.
        Json row{{"num", 100 * fund * (i + 1)}, {"con", fund == s.fund ? s.payoutCon[size_t(i)] : 0}, {"lqflag", fund == s.fund && i < 2}};
        // The fourth row states its condition as needzs, the first three as needlv.
        if (i < 3) row["needlv"] = lvs[i];
        else row["needzs"] = 1;
        rows.push_back(row);
    }
    return rows;
}

// The level award rows: the level, the places of the server.
constexpr std::pair<int, int> kLevelAwards[] = {{10, 100}, {30, 50}, {50, 20}, {70, 10}};
// This page lies outside the menu but uses index 4, which the menu gives to Panel_kaiqu_leiji;
// pushPage settles which of the two is meant.
constexpr const char* kLevelPage = "Panel_kaiqu_level";
constexpr int kLevelIndex = 4;

// The wing award rows: the stage, the places of the server.
constexpr std::pair<int, int> kWingAwards[] = {{1, 100}, {3, 50}, {5, 20}, {7, 10}};
constexpr const char* kWingPage = "Panel_kaiqu_wing";
constexpr int kWingIndex = 5;

// The tower-floor race: the rivals' floors, the lowest floor that counts, the rank rows shown.
constexpr std::pair<const char*, int> kTowerRivals[] = {{"路人甲", 4}, {"张三", 2}, {"李四", 1}};
// The record fills kRaceRows rows from the rivals plus the role, so this number must not exceed
// the rivals by more than one.
constexpr int kRaceBase = 2, kRaceRows = 3;
constexpr const char* kTowerPage = "Panel_kaiqu_zhen";
constexpr int kTowerIndex = 3;

// A session without a role still gets a name, so the rank list has no blank entry.
std::string roleName(const Router& router, int session) {
    const std::optional<RoleView> role = router.roleOf(session);
    return role ? role->name : std::string("我");
}

// The role's place in the race (from 1), 0 out of the rank rows or below the lowest floor.
int racePlace(int floor) {
    if (floor < kRaceBase) return 0;
    // Counts the rivals at or above the floor. Floor 5 gives place 1, floor 3 gives 2, and floor 2
    // gives 3 because the rival on the same floor stays ahead; kaiquTowerRecord sorts ties the
    // same way.
    int place = 1;
    for (const auto& [name, ceng] : kTowerRivals) place += ceng >= floor ? 1 : 0;
    return place <= kRaceRows ? place : 0;
}

using Push = std::function<void(const char*, const Json&)>;

// Opens a page outside the menu with its record; it takes the answers of its index from then on.
void openOuter(KaiquDemo& d, const char* page, const Json& record, const Push& push) {
    // The page is remembered first, then opened, then filled. Opening another outer page replaces
    // the name, so one of them at a time holds its shared index.
    d.outer = page;
    push("openPanel", {{"name", page}});
    push(page, {{"actionid", "resKaiquInfo"}, {"result", record}});
}

// The returned function refers to the request and does not copy it, so it must be used while that
// request is being handled and not be stored.
Push pushOf(const Request& r) {
    return [&r](const char* type, const Json& data) { r.push(type, data); };
}

// Whether a change from one figure to another crosses a row's need.
bool crosses(std::span<const std::pair<int, int>> rows, int before, int after) {
    // The start is excluded and the end included, so a need is met once: with a need of 10, going
    // from 9 to 10 counts and from 10 to 11 does not. A jump from 9 to 35 counts too, and a drop
    // never does.
    for (const auto& [need, places] : rows)
        if (before < need && need <= after) return true;
    return false;
}

// The rebate rows: yuanbao in one packet, the single recharge that earns it.
constexpr std::pair<int, int> kRebates[] = {{88, 98}, {188, 198}, {588, 648}, {1888, 1998}};
constexpr const char* kRebatePage = "Panel_kaiqu_fanli";
constexpr int kRebateIndex = 10;

// The packet earned by each recharge and their sum.
std::pair<std::array<int, 4>, int> rebates(const KaiquDemo& s) {
    // One count for each rebate row, in the order of kRebates; the array size must follow that
    // table.
    std::array<int, 4> packets{};
    int total = 0;
    for (int yuan : s.recharges)
        for (size_t i = std::size(kRebates); i-- > 0;)
            if (yuan >= kRebates[i].second) {
                // The rows are tried from the highest down and the search stops at the first that
                // fits, so a recharge earns one packet. 700 earns 588 and nothing from the lower
                // rows; 50 earns none.
                ++packets[i];
                total += kRebates[i].first;
                break;
            }
    return {packets, total};
}

}  // namespace

Json kaiquRebateRecord(int svrday, const KaiquDemo& s) {
    // The packets are worked out anew from the list of recharges at each call, so there is no
    // stored sum that could drift from it.
    const auto [packets, total] = rebates(s);
    Json rows = Json::array();
    for (size_t i = 0; i < std::size(kRebates); ++i)
        rows.push_back({{"fl", kRebates[i].first}, {"hb", kRebates[i].second}, {"num", packets[i]}});
    // leijifl is what was earned in total and hasfl what is still to collect: after recharges of
    // 98 and 700 with 88 already taken, they are 676 and 588.
    return {{"svrday", svrday}, {"hdtime", "开区第1天 - 开区第7天"}, {"desp", "活动期间单笔充值达到档位即得一个返利红包。"},
            {"allcz", s.allcz}, {"leijifl", total}, {"hasfl", total - s.rebateTaken}, {"fanli", rows}};
}

// left is the row's places less this connection's own claim, so the first row shows 100 before and
// 99 after it. Claims of other connections do not enter.
Json kaiquLevelRecord(int svrday, const KaiquDemo& s) {
    Json rows = Json::array();
    for (size_t i = 0; i < std::size(kLevelAwards); ++i)
        rows.push_back({{"needlv", kLevelAwards[i].first}, {"needzs", 0}, {"left", kLevelAwards[i].second - s.levelCon[i]},
                        {"con", s.levelCon[i]},
                        {"awards", Json::array({award(Json::array({"木剑", "法杖", "道符"}), 1), award("强化石", 5 * int(i + 1))})}});
    return {{"svrday", svrday}, {"level", rows}};
}

// The stage comes as an argument because the wing is kept in another ledger. Each row gives its
// need twice, as text for display and as a number.
Json kaiquWingRecord(int svrday, int stage, const KaiquDemo& s) {
    Json rows = Json::array();
    for (size_t i = 0; i < std::size(kWingAwards); ++i)
        rows.push_back({{"needzs", std::to_string(kWingAwards[i].first) + "阶翅膀"}, {"needlv", kWingAwards[i].first},
                        {"left", kWingAwards[i].second - s.wingCon[i]}, {"con", s.wingCon[i]},
                        {"awards", Json::array({award("羽毛", 5 * int(i + 1)), award("强化石", 2 * int(i + 1))})}});
    return {{"svrday", svrday}, {"cb", stage}, {"wing", rows}};
}

Json kaiquTowerRecord(int svrday, const std::string& role, int floor, const KaiquDemo& s) {
    // The list must run from the highest floor down, as the insertion below searches it by that
    // order.
    std::vector<std::pair<std::string, int>> ranks(std::begin(kTowerRivals), std::end(kTowerRivals));
    // The role after the rivals of its floor (they reached it first).
    ranks.insert(std::upper_bound(ranks.begin(), ranks.end(), floor, [](int f, const auto& r) { return f > r.second; }), {role, floor});
    Json rows = Json::array();
    // Four entries exist and three are shown. On floor 2 the role comes third, behind both rivals
    // at or above it; on floor 0 it is fourth and drops out. lqcon goes by place, not by name.
    for (size_t i = 0; i < size_t(kRaceRows); ++i)
        rows.push_back({{"strname", ranks[i].first}, {"ceng", ranks[i].second}, {"lqcon", s.raceCon[i]},
                        {"awards", Json::array({award("强化石", 10 - 3 * int(i)), award("经验丹", 3 - int(i))})}});
    // zyflag tells the page which row is the role's own, 0 for none. qmcon is the mark of the
    // prize for taking part, claimed as index 4.
    return {{"svrday", svrday}, {"ceng", floor}, {"baselv", kRaceBase}, {"zyflag", racePlace(floor)}, {"zhen", rows},
            {"zyqmawd", Json::array({award("金创药", 5)})}, {"qmcon", s.raceAllCon}};
}

// The floor is read from the tower ledger, so the caller must have recorded the pass there before
// calling this.
void kaiquTowerPassed(Router& router, int session, const Push& push) {
    KaiquServer& server = router.kept<KaiquServer>("kaiqu");
    if (server.quiet) return;
    KaiquDemo& d = server.demos[session];
    openOuter(d, kTowerPage, kaiquTowerRecord(server.svrday, roleName(router, session), towerLedger(router, session).firstPass, d), push);
}

void kaiquWingAdvanced(Router& router, const Request& r, int before, int after) {
    KaiquServer& server = router.kept<KaiquServer>("kaiqu");
    // Opens the page just when the advance reaches a row's need, and only after
    // installKaiquMoments has set moments.
    if (server.quiet || !server.moments || !crosses(kWingAwards, before, after)) return;
    KaiquDemo& d = server.demos[r.session];
    // The record uses the stage handed in, so this moment does not depend on whether the ledger
    // has been updated.
    openOuter(d, kWingPage, kaiquWingRecord(server.svrday, after, d), pushOf(r));
}

// Call it once for a world: a second call would wrap the first handler, and one level-up would
// open the page twice. The router must outlive the world's callback, which keeps a pointer to it.
void installKaiquMoments(Router& router, LiveWorld& live) {
    Router* rt = &router;
    router.kept<KaiquServer>("kaiqu").moments = true;
    // The handler set before is kept and run first, so other listeners for level-ups go on
    // working.
    auto levelled = live.onLevelUp;
    live.onLevelUp = [levelled, rt](Session& s, uint32_t roleId, int before, int after) {
        if (levelled) levelled(s, roleId, before, after);
        KaiquServer& server = rt->kept<KaiquServer>("kaiqu");
        if (!crosses(kLevelAwards, before, after) || server.quiet) return;
        KaiquDemo& d = server.demos[s.number()];
        // A level-up arrives without a request, so the table is written straight to the session as
        // a message of type and JSON text. The reference to the session is used within this call.
        openOuter(d, kLevelPage, kaiquLevelRecord(server.svrday, d), [&s](const char* type, const Json& data) {
            s.send(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data.dump()));
        });
    };
}

void kaiquRecharge(Router& router, const Request& r, int yuan) {
    KaiquServer& server = router.kept<KaiquServer>("kaiqu");
    KaiquDemo& s = server.demos[r.session];
    s.allcz += yuan;
    // Recharges are kept one by one because a rebate depends on the single amount: two of 50 earn
    // nothing, one of 98 earns 88. The sum in allcz serves the tier pages.
    s.recharges.push_back(yuan);
    openOuter(s, kRebatePage, kaiquRebateRecord(server.svrday, s), pushOf(r));
}

Json kaiquList() { return Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); }

// The result lists the page numbers that get a dot; pages 1, 2 and 8 are the ones that can.
Json kaiquRed(const KaiquDemo& s) {
    Json red = Json::array();
    if (s.giftCon[0] == 0) red.push_back(1);
    for (int v : s.raceAll)
        if (v == 1) {
            // One open day is enough, and leaving the loop here keeps page 2 from being listed
            // several times.
            red.push_back(2);
            break;
        }
    if (s.sevenTaken[1] == 0) red.push_back(8);
    return red;
}

// Builds a menu page's record from the state without changing it. An unknown index gives null,
// which pushPage turns into a notice.
Json kaiquRecord(int index, int svrday, const KaiquDemo& s) {
    switch (index) {
    case 1: return {{"gift", gifts(s)}};
    case 2: return {{"svrday", svrday}, {"jingji", race(svrday, s)}};
    case 3: {
        // These needs are compared with cz, not with the total in allcz, and must equal the list
        // in reqChongzhiAward.
        const int needs[4] = {60, 300, 980, 1980};
        Json rows = Json::array();
        for (int i = 0; i < 4; ++i)
            rows.push_back({{"needlv", needs[i]}, {"con", s.moneyCon[size_t(i)]}, {"awards", Json::array({award("强化石", 2 + i), award("金创药", 5)})}});
        return {{"money", rows}, {"cz", s.cz}, {"imgnum", "img_kqcz_num"}, {"imgname", "img_kqcz_name"}};
    }
    case 4: return {{"leiji", tiers(s.leijiCon)}, {"allcz", s.allcz}};
    // Page 9 shows the same tiers and total as page 4 but keeps its own marks, so each tier can be
    // claimed once on either page.
    case 9: return {{"leiji", tiers(s.feedbackCon)}, {"allcz", s.allcz}};
    case 5: {
        Json rows = Json::array();
        for (int i = 0; i < 3; ++i)
            rows.push_back({{"needday", i + 1}, {"con", s.lianxuCon[size_t(i)]}, {"award", award(i == 2 ? "木剑" : "强化石", i == 2 ? 1 : 5)}});
        return {{"lianxu", rows}, {"czstate", true}, {"czleiji", s.czleiji}, {"zongitem", "金创药"}, {"zongnum", 20},
                {"zongcon", s.zongcon}, {"svrday", svrday}};
    }
    case 6: return kaiquZhekouRecord(svrday, s.zhekouCon);
    case 7: {
        Json funds = Json::array();
        // buyflag is false for the third fund, in step with reqBuyjijin, which refuses it. buycon
        // repeats in each entry the number of the fund held, 0 for none.
        for (int f = 1; f <= 3; ++f) funds.push_back({{"buyflag", f < 3}, {"buycon", s.fund}, {"awards", fundRows(s, f)}});
        return {{"svrday", svrday}, {"jijin", funds}};
    }
    case 8: {
        Json boxes = Json::array();
        const char* days[3] = {"第1天", "第3天", "第7天"};
        const int need[3] = {1, 3, 7};
        // The server's day stands for the days logged in. On day 3 the first two boxes are open
        // unless taken, and the third waits for day 7.
        for (int i = 0; i < 3; ++i)
            boxes.push_back({{"day", days[i]}, {"award", award(i == 2 ? "木剑" : "强化石", 5)},
                             {"lqflag", s.sevenTaken[size_t(i)] == 0 && need[i] <= svrday}});
        return {{"loginday", svrday}, {"seven", boxes}};
    }
    case 10: {
        // The ingot wheel: eight prizes, the recharge that buys its spins.
        const char* names[8] = {"强化石", "经验丹", "金创药", "魔法药", "木剑", "转生经验丹(大)", "护体神丹(高级)", "经验券(大)"};
        Json prizes = Json::array();
        // The amounts run 1, 2, 3 and repeat over the eight prizes.
        for (int i = 0; i < 8; ++i) prizes.push_back({{"name", names[i]}, {"num", i % 3 + 1}});
        return {{"svrday", svrday}, {"hdtime", "开区第1天 - 开区第7天"}, {"desp", "活动期间每充值100元宝可转动一次转盘。"},
                {"allcz", s.allcz}, {"zhuanpan", prizes}};
    }
    default: return nullptr;
    }
}

void registerScriptArea_kaiqu(Router& router) {
    Router* rt = &router;
    // Registers an action with the server's and the connection's state already looked up. While
    // quiet is set, the request is dropped here without an answer, so no handler needs to test it.
    auto answer = [rt](const char* action, std::function<void(const Request&, KaiquServer&, KaiquDemo&)> fn) {
        rt->add(kScript, action, [rt, fn](const Request& r) {
            KaiquServer& server = rt->kept<KaiquServer>("kaiqu");
            if (!server.quiet) fn(r, server, server.demos[r.session]);
        });
    };
    auto pushPage = [rt](const Request& r, int index, const KaiquServer& server, const KaiquDemo& s) {
        // A page opened outside the menu takes the answers of the index it shares.
        const auto outer = [&](const char* page, int pageIndex, const auto& record) {
            // Both must agree, the page remembered and the index asked for. After a wing advance,
            // index 5 gets the wing page while index 4 still gets the menu's own page.
            if (s.outer != page || index != pageIndex) return false;
            // The record is passed as a function and built here, so the ledgers are read just for
            // the page that matches.
            r.push(page, {{"actionid", "resKaiquInfo"}, {"result", record()}});
            return true;
        };
        // The chain stops at the first page that has answered, and the menu page is then left out.
        if (outer(kRebatePage, kRebateIndex, [&] { return kaiquRebateRecord(server.svrday, s); }) ||
            outer(kLevelPage, kLevelIndex, [&] { return kaiquLevelRecord(server.svrday, s); }) ||
            outer(kWingPage, kWingIndex, [&] { return kaiquWingRecord(server.svrday, linesLedger(*rt, r.session).wing.jie, s); }) ||
            outer(kTowerPage, kTowerIndex, [&] {
                return kaiquTowerRecord(server.svrday, roleName(*rt, r.session), towerLedger(*rt, r.session).firstPass, s);
            }))
            return;
        const Json record = kaiquRecord(index, server.svrday, s);
        // The range test must come before kPages is indexed; a missing index of -1 ends here with
        // a notice.
        if (index < 1 || index > 10 || record.is_null()) return notice(r, "活动未开放");
        r.push(kPages[index], {{"actionid", "resKaiquInfo"}, {"result", record}});
    };
    auto pushRed = [](const Request& r, const KaiquDemo& s) { r.push("Panel_kaiqu", {{"actionid", "freshRedInfo"}, {"result", kaiquRed(s)}}); };
    answer("reqKaiquList", [pushRed](const Request& r, KaiquServer&, KaiquDemo& s) {
        // Asking for the menu ends the hold of an outer page, so the shared index numbers mean
        // menu pages again.
        s.outer.clear();
        Json result{{"lts", kaiquList()}};
        // The tab is handed back unchanged so that the page can open on it; without one the field
        // is left out.
        if (r.data.is_object() && r.data.contains("tab")) result["tab"] = r.data["tab"];
        r.push("Panel_kaiqu", {{"actionid", "resKaiquList"}, {"result", result}});
        pushRed(r, s);
    });
    answer("reqKaiquInfo", [pushPage](const Request& r, KaiquServer& server, KaiquDemo& s) { pushPage(r, intField(r, "index"), server, s); });
    // A claim: the state changes, a notice, the page again and the menu's dots.
    auto claim = [answer, pushPage, pushRed](const char* action, int page, std::function<std::string(const Request&, KaiquServer&, KaiquDemo&)> fn) {
        answer(action, [page, fn, pushPage, pushRed](const Request& r, KaiquServer& server, KaiquDemo& s) {
            // fn runs here, before the page and the dots are built, so both show the state after
            // the claim. A refusal follows the same path and sends the unchanged page.
            notice(r, fn(r, server, s));
            pushPage(r, page, server, s);
            pushRed(r, s);
        });
    };
    claim("reqKaiquLibao", 1, [](const Request& r, KaiquServer&, KaiquDemo& s) {
        return std::string(take(s.giftCon, intField(r, "index")) ? "购买成功" : "该礼包已购买");
    });
    claim("reqJingjiFirst", 2, [](const Request& r, KaiquServer& server, KaiquDemo& s) {
        (void)r, (void)server, (void)s;
        return std::string("您不是该日竞技第一名");
    });
    claim("reqJingjiAll", 2, [](const Request& r, KaiquServer&, KaiquDemo& s) {
        // An entry of 1 is open and 2 is taken, hence the 2; with the default of 1 an open day
        // would count as claimed.
        return std::string(take(s.raceAll, intField(r, "index"), 2) ? "领取成功" : "不可领取");
    });
    // Takes a pointer to the array of marks, so one rule serves the pages of index 4 and 9 while
    // each marks its own array.
    auto tierClaim = [](std::array<int, 4> KaiquDemo::*con) {
        return [con](const Request& r, KaiquServer&, KaiquDemo& s) {
            const int i = intField(r, "index");
            const int needs[4] = {10, 100, 500, 1000};
            // The range is tested first to guard the table. An index outside it skips this line
            // and is refused by take.
            if (i >= 1 && i <= 4 && s.allcz < needs[i - 1]) return std::string("充值金额不足");
            return std::string(take(s.*con, i, 2) ? "领取成功" : "不可领取");
        };
    };
    claim("reqLeijiCz", 4, tierClaim(&KaiquDemo::leijiCon));
    claim("reqLeijiCzz", 9, tierClaim(&KaiquDemo::feedbackCon));
    claim("reqChongzhiAward", 3, [](const Request& r, KaiquServer&, KaiquDemo& s) {
        const int i = intField(r, "index");
        const int needs[4] = {60, 300, 980, 1980};
        // Today's recharge decides here. As above, an invalid index passes by and fails in take.
        if (i >= 1 && i <= 4 && s.cz < needs[i - 1]) return std::string("今日充值不足");
        return std::string(take(s.moneyCon, i) ? "领取成功" : "不可领取");
    });
    claim("reqLianxuCz", 5, [](const Request& r, KaiquServer&, KaiquDemo& s) {
        const int i = intField(r, "index");
        // Index 8 stands for the prize of the whole series. It needs three days of recharge in a
        // row and is given once, as zongcon is set with it.
        if (i == 8) {
            if (s.czleiji < 3 || s.zongcon) return std::string("连续充值天数不足");
            s.zongcon = 1;
            return std::string("领取成功");
        }
        // The award of day i needs i days: with two days in a row, 1 and 2 can be taken and 3 is
        // refused. Values below 1 pass here and fail in take.
        if (i > s.czleiji) return std::string("连续充值天数不足");
        return std::string(take(s.lianxuCon, i) ? "领取成功" : "不可领取");
    });
    claim("reqBuyjijin", 7, [](const Request& r, KaiquServer& server, KaiquDemo& s) {
        const int f = intField(r, "index");
        // A connection holds one fund at most, bought before day 8. A set fund is not replaced, so
        // the payout marks belong to a single purchase.
        if (server.svrday >= 8 || s.fund != 0 || f < 1 || f > 2) return std::string("无法购买");
        s.fund = f;
        return std::string("购买成功");
    });
    answer("reqJijinAward", [](const Request& r, KaiquServer&, KaiquDemo& s) {
        const int i = intField(r, "index");
        // take stands last because it changes the mark; it runs after the other conditions hold,
        // so a refused request leaves the payouts as they were.
        const bool ok = s.fund != 0 && i >= 1 && i <= 2 && take(s.payoutCon, i);
        notice(r, ok ? "领取成功" : "未达到领取条件");
        // Sends just the rows of the fund held, under an action of its own, instead of the whole
        // page as a claim would. Without a fund there are no rows to send.
        if (s.fund != 0) r.push("Panel_kaiqu_jijin", {{"actionid", "resJijinList"}, {"result", fundRows(s, s.fund)}});
    });
    claim("reqLevelAward", kLevelIndex, [rt](const Request& r, KaiquServer&, KaiquDemo& s) {
        const int i = intField(r, "index");
        if (i < 1 || i > int(std::size(kLevelAwards))) return std::string("不可领取");
        // When no level source is set the role counts as level 1, which is below the first need of
        // 10, so the claim is refused.
        if ((rt->roleLevel ? rt->roleLevel(r.session) : 1) < kLevelAwards[size_t(i - 1)].first) return std::string("等级不足");
        return std::string(take(s.levelCon, i) ? "领取成功" : "已领取");
    });
    claim("reqWingAward", kWingIndex, [rt](const Request& r, KaiquServer&, KaiquDemo& s) {
        const int i = intField(r, "index");
        if (i < 1 || i > int(std::size(kWingAwards))) return std::string("不可领取");
        // The stage is read from the ledger at the time of the claim and not from the page, which
        // may have been opened at an earlier stage.
        if (linesLedger(*rt, r.session).wing.jie < kWingAwards[size_t(i - 1)].first) return std::string("翅膀阶数不足");
        return std::string(take(s.wingCon, i) ? "领取成功" : "已领取");
    });
    claim("reqZyjjAward", kTowerIndex, [rt](const Request& r, KaiquServer& server, KaiquDemo& s) {
        const int p = intField(r, "index");
        const int floor = towerLedger(*rt, r.session).firstPass;
        // The race is paid on day 8 alone, neither before nor after it.
        if (server.svrday != 8) return std::string("开区第8天才能领取");
        // Index 4 lies past the three places and stands for the prize for taking part. It needs
        // the lowest counting floor and is given once.
        if (p == 4) {
            if (floor < kRaceBase || s.raceAllCon) return std::string("未达成领取条件");
            s.raceAllCon = 1;
            return std::string("领取成功");
        }
        // The place asked for must be the role's own. racePlace gives 0 for a role that is not
        // ranked, which the test for values below 1 keeps from matching.
        if (p < 1 || p != racePlace(floor)) return std::string("不可领取");
        return std::string(take(s.raceCon, p) ? "领取成功" : "已领取");
    });
    claim("reqGetHongbao", kRebateIndex, [](const Request&, KaiquServer&, KaiquDemo& s) {
        const int total = rebates(s).second;
        if (total <= s.rebateTaken) return std::string("没有可领取的返利");
        // Stores the total paid so far rather than a flag, so later recharges open a new
        // difference: after 98 is settled at 88, a recharge of 198 raises the total to 276 and
        // leaves 188 to collect.
        s.rebateTaken = total;
        return std::string("领取成功");
    });
    claim("reqSevenLogin", 8, [](const Request& r, KaiquServer& server, KaiquDemo& s) {
        const int i = intField(r, "index");
        const int need[3] = {1, 3, 7};
        // The range is tested before the table is read, so an invalid index gets the same refusal
        // as a day not yet reached.
        if (i < 1 || i > 3 || need[i - 1] > server.svrday) return std::string("登录天数不足");
        return std::string(take(s.sevenTaken, i) ? "领取成功" : "已领取");
    });
}

}  // namespace testserver::script
