/*
 * Works out what the server-opening pages show and allow, without touching a widget. Server
 * records and day numbers go in, and texts, positions or small button plans come out for the pages
 * to draw. The lookups accept missing or mistyped fields and return shared empty values, so
 * callers need no checks of their own. Nothing is remembered between calls except constant tables,
 * several of which are indexed by page or day minus one and depend on their row order.
 */
#include "app/panels/kaiqu/KaiquRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Json;

namespace kaiqu {

const std::vector<PageRow>& pages() {
    // Row order matters: pageOf() finds index 4 at position 3, so a new page must go where its
    // index puts it.
    static const std::vector<PageRow> table{
        {1, "开服礼包", "Panel_kaiqu_libao"},  {2, "开服竞技", "Panel_kaiqu_jingji"},
        {3, "每日充值", "Panel_kaiqu_money"},  {4, "累计充值", "Panel_kaiqu_leiji"},
        {5, "充值福利", "Panel_kaiqu_lianxu"}, {6, "折扣商店", "Panel_kaiqu_zhekou"},
        {7, "基金理财", "Panel_kaiqu_jijin"},  {8, "七日登录", "Panel_kaiqu_seven"},
        {9, "充值回馈", "Panel_kaiqu_leiji_new"}, {10, "元宝转盘", "Panel_kaiqu_zhuanpan"},
    };
    return table;
}

const PageRow* pageOf(int idx) {
    const auto& t = pages();
    return idx >= 1 && idx <= int(t.size()) ? &t[size_t(idx - 1)] : nullptr;
}

// The result refers into `o` or to a static empty array, so `o` must outlive it. Don't pass a
// temporary and keep the reference.
const Json& listOf(const Json& o, std::string_view key) {
    static const Json empty = Json::array();
    if (!o.is_object()) return empty;
    auto it = o.find(std::string(key));
    return it != o.end() && it->is_array() ? *it : empty;
}

const Json& at(const Json& list, size_t i) {
    static const Json none;
    return list.is_array() && i < list.size() ? list[i] : none;
}

std::string serverDayText(const Json& result) { return "当前开区第 " + activity::str(result, "svrday") + " 天"; }

std::vector<int> indicesOf(const Json& lts) {
    std::vector<int> out;
    if (!lts.is_array()) return out;
    // A non-integer becomes 0 instead of being dropped, which keeps positions equal to those in
    // the server's list.
    for (const auto& v : lts) out.push_back(v.is_number_integer() ? v.get<int>() : 0);
    return out;
}

// With `lts` {2, 4, 9}, `tab` 4 gives 1, a null `tab` gives 0, and an unknown or non-numeric one
// gives -1. The loop does not stop at a match, so the last of several duplicates wins.
int chosenPosition(const std::vector<int>& lts, const Json& tab) {
    if (lts.empty()) return -1;
    if (tab.is_null()) return 0;
    int found = -1;
    for (size_t i = 0; i < lts.size(); ++i)
        if (tab.is_number() && double(lts[i]) == tab.get<double>()) found = int(i);
    return found;
}

std::vector<DotPlan> redDotPlan(const std::vector<int>& lts, const Json& red) {
    std::vector<DotPlan> out(lts.size());
    for (size_t i = 0; i < lts.size(); ++i) {
        // Page 1 in the lead is left out of the red-dot matching and marked as not to be touched.
        // At any other position it is matched like the rest.
        if (i == 0 && lts[0] == 1) {
            out[i].touch = false;
            continue;
        }
        if (red.is_array())
            for (const auto& v : red)
                if (v.is_number() && v.get<double>() == double(lts[i])) out[i].on = true;
    }
    return out;
}

std::vector<int> rotation(const Json& rows, const std::function<bool(const Json&)>& pass) {
    const int n = rows.is_array() ? int(rows.size()) : 0;
    // Stays 1 when no row passes. Rows with `con` 1, 1, 0, 0 and a test for 0 give 3.
    int first = 1;
    for (int i = 0; i < n; ++i)
        if (pass(rows[size_t(i)])) {
            first = i + 1;
            break;
        }
    return activity::rotated(n, first);
}

const std::array<Slot, kCards>& slots() {
    // Row i belongs to slot i + 1, and slot 1 is the centre card. The rows after it mirror each
    // other, as 95 and -95 do at scale 0.9, so change them in pairs.
    static const std::array<Slot, kCards> table{{
        {0, 1.0f, 7, 7},
        {95, 0.9f, 6, 3},
        {180, 0.8f, 5, 2},
        {250, 0.7f, 4, 1},
        {-250, 0.7f, 1, 4},
        {-180, 0.8f, 2, 5},
        {-95, 0.9f, 3, 6},
    }};
    return table;
}

// Slots run on from the centre and wrap: with 7 cards, centre 6 and slot 3 give card 1. The second
// modulo keeps a negative remainder in range. slotOf() is the inverse, giving 3 for centre 6 and
// card 1.
int cardAt(int centre, int slot) { return ((centre + slot - 2) % kCards + kCards) % kCards + 1; }

int slotOf(int centre, int card) { return ((card - centre) % kCards + kCards) % kCards + 1; }

int centreDay(int svrday) { return std::clamp(svrday, 1, kCards); }

// Tomorrow's card can be viewed too: on day 3, day 4 is open and day 5 is not. notViewableText()
// therefore names day 5, the first one closed.
bool viewable(int day, int svrday) { return day <= svrday + 1; }

std::string notViewableText(int svrday) { return "第" + std::to_string(svrday + 2) + "天后暂时无法查看"; }

namespace {

constexpr std::array<std::array<std::string_view, 2>, kCards> kGoals{{
    {"最低目标:转生四转", "全民目标:等级达到79级"},
    {"战神需达到玉兔战神", "战神需达到金牛战神"},
    {"翅膀需达到4阶", "翅膀需达到二阶五星"},
    {"最低目标:全身强化40级", "全民目标:全身强化10级"},
    {"镶嵌宝石总等级需到100级", "镶嵌宝石总等级需到30级"},
    {"最低目标:镇元塔通关50层", "全民目标:镇元塔通关30层"},
    {"需求:王城行会会长", "全民目标:参加本日攻城活动"},
}};

std::string n(long long v) { return std::to_string(v); }

}  // namespace

std::string_view firstGoal(int day) { return day >= 1 && day <= kCards ? kGoals[size_t(day - 1)][0] : ""; }
std::string_view allGoal(int day) { return day >= 1 && day <= kCards ? kGoals[size_t(day - 1)][1] : ""; }

std::string decodeFirst(int day, const Json& entry) {
    const long long l = integer(entry, "firstlv");
    switch (day) {
    case 1: return n(l / 1000) + "转" + n(l % 1000) + "级";
    // The last three digits hold a running star count with ten stars to a step. 25 gives "3重5星",
    // and 20 gives "2重10星" because of the j - 1. The max() keeps 0 on the first step.
    case 2: {
        const long long j = l % 1000;
        const long long t = std::max(0LL, j - 1) / 10 + 1;
        const long long s = j - (t - 1) * 10;
        return activity::str(entry, "heroname") + " " + n(t) + "重" + n(s) + "星";
    }
    case 3: return n(l / 10 + 1) + "阶" + n(l % 10) + "星";
    case 4: return "全身强化" + n(l / 14) + "级";
    case 5: return "全身镶嵌" + n(l) + "级";
    case 6: return "通关至" + n(l) + "层";
    default: return {};
    }
}

std::string leaderText(int day, int svrday, const Json& entry) {
    const std::string name = activity::str(entry, "firstname");
    return name.empty() || day > svrday ? std::string(" 虚位以待 ") : name;
}

std::string leaderNeedText(int day, int svrday, const Json& entry) {
    // The last day is excluded because decodeFirst() has no text for it, so its goal is shown even
    // when there is a leader.
    if (day <= svrday && !activity::str(entry, "firstname").empty() && day != kCards) return decodeFirst(day, entry);
    return std::string(firstGoal(day));
}

RaceButtons raceButtons(int day, int svrday, bool own, bool firstClaimed, bool allOpen) {
    using activity::Look;
    RaceButtons b;
    if (day > svrday) return b;
    // The winner claims from the day after: for day 3, server day 3 gives the Tomorrow tap and
    // server day 4 the claim with its dot. The all-players button depends on `allOpen` alone once
    // the day has come.
    if (day < svrday) {
        if (own && firstClaimed) {
            b.firstTitle = "已领取";
        } else if (own) {
            b.first = Look::Bright;
            b.firstTitle = "领取奖励";
            b.firstGlow = "btn_mid1";
            b.firstTap = FirstTap::Claim;
            b.dot = true;
        }
    } else if (own) {
        b.firstTap = FirstTap::Tomorrow;
    }
    if (allOpen) {
        b.all = Look::Bright;
        b.allGlow = "btn_mid7";
        b.allClaim = true;
        b.dot = true;
    }
    return b;
}

FundButtons fundButtons(int svrday, bool buyflag, long long buycon, int fund) {
    using activity::Look;
    FundButtons b;
    const bool mine = buycon == fund;
    // From day 8 buying is over, and only the fund that was bought has a live reward button.
    if (svrday >= 8) {
        if (mine) b.reward = Look::Bright, b.rewardTap = RewardTap::Claim;
        return b;
    }
    // Before any purchase each fund can be bought and previewed. Once `buycon` is 2, fund 2 offers
    // its claim and the others only answer that a fund was bought.
    if (buyflag && buycon == 0) {
        b.buy = Look::Bright, b.buyTap = BuyTap::Buy;
        b.reward = Look::Bright, b.rewardTap = RewardTap::Preview;
    } else if (buyflag) {
        b.buyTap = BuyTap::Bought;
        if (mine) b.reward = Look::Bright, b.rewardTap = RewardTap::Claim;
    } else {
        b.buyTap = BuyTap::LowVip;
        if (buycon <= 0) b.reward = Look::Bright, b.rewardTap = RewardTap::Preview;
    }
    return b;
}

std::string payoutNeed(const Json& row) {
    // `needlv` wins when both fields are set, and a null field counts as absent.
    if (row.is_object() && row.contains("needlv") && !row["needlv"].is_null()) return activity::str(row, "needlv") + "级可领取";
    if (row.is_object() && row.contains("needzs") && !row["needzs"].is_null()) return activity::str(row, "needzs") + "转可领取";
    return {};
}

bool towerRowClaimable(int p, const Json& d, const Json& row) {
    // The fallbacks make a missing field refuse the claim: -1 matches no row position, and 1 is
    // not the unclaimed state 0.
    return p == integer(d, "zyflag", -1) && integer(d, "svrday") == 8 && integer(row, "lqcon", 1) == 0 &&
           integer(row, "ceng") >= integer(d, "baselv");
}

bool towerAllClaimable(const Json& d) {
    // Here `ceng` is the player's own floor from the record, while towerRowClaimable() takes it
    // from the ranking row.
    return integer(d, "svrday") == 8 && integer(d, "qmcon", 1) == 0 && integer(d, "ceng") >= integer(d, "baselv");
}

}  // namespace kaiqu
