// The server-opening event's rules: the menu's choice and dots, rotation, the race's carousel,
// goals and buttons, the fund's buttons and the tower-floor race's claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/kaiqu/KaiquRules.h"

namespace {

using platform::Json;
using activity::Look;

// Positions count from zero and -1 stands for no choice, so a caller has to test the result before
// indexing. The duplicate case rules out stopping at the first match: 5 in {2, 5, 2, 5} gives 3,
// not 1.
TEST(KaiquRules, ChoiceFollowsTabByListPosition) {
    struct Case {
        std::vector<int> lts;
        Json tab;
        int chosen;
    } cases[] = {
        {{1, 2, 3}, nullptr, 0},     // no tab: the first row
        {{4, 2, 7}, 7, 2},           // the listed index
        {{1, 2, 3}, 9, -1},          // a tab not listed: none
        {{2, 5, 2, 5}, 5, 3},        // a duplicate: the last one
        {{}, nullptr, -1},           // no rows
        {{1, 2}, "2", -1},           // a tab that is no number matches nothing
    };
    // dump() prints the tab as JSON, so a failure message tells the string "2" from the number 2.
    for (const auto& c : cases) EXPECT_EQ(kaiqu::chosenPosition(c.lts, c.tab), c.chosen) << c.tab.dump();
}

TEST(KaiquRules, RedDotsSkipAFirstGiftPackRow) {
    // The plan has one entry per row, in row order. touch says whether the row's dot is set at all
    // and on says to which state. Page 1 is in the dot list here, yet its row stays untouched
    // because it comes first.
    auto plan = kaiqu::redDotPlan({1, 2, 3}, Json::array({1, 3}));
    // ASSERT ends the test on a wrong size, before the indexing below could read past the end.
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_FALSE(plan[0].touch) << "the gift-pack row first is left as it is";
    EXPECT_TRUE(plan[1].touch);
    EXPECT_FALSE(plan[1].on);
    EXPECT_TRUE(plan[2].on);
    plan = kaiqu::redDotPlan({2, 1}, Json::array({1, 3}));
    EXPECT_TRUE(plan[0].touch && !plan[0].on);
    EXPECT_TRUE(plan[1].touch && plan[1].on) << "page 1 second gets its dot";
    EXPECT_TRUE(kaiqu::redDotPlan({}, Json::array({1})).empty());
    // The row is still touched, so a dot lit earlier goes out instead of staying on.
    plan = kaiqu::redDotPlan({3}, "x");
    EXPECT_TRUE(plan[0].touch && !plan[0].on) << "a list that is no array clears";
}

// The result holds row numbers counted from 1. The first passing row leads and the rows before it
// wrap to the end: for con 2, 2, 1, 0 and "at most 1", row 3 passes first, giving 3, 4, 1, 2.
// Later rows keep their order whether they pass or not.
TEST(KaiquRules, RotationStartsAtTheFirstPassingRow) {
    auto conAtMost1 = [](const Json& t) { return kaiqu::integer(t, "con") <= 1; };
    auto con0 = [](const Json& t) { return kaiqu::integer(t, "con") == 0; };
    auto rows = [](std::vector<int> cons) {
        Json out = Json::array();
        for (int c : cons) out.push_back({{"con", c}});
        return out;
    };
    EXPECT_EQ(kaiqu::rotation(rows({2, 2, 1, 0}), conAtMost1), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(kaiqu::rotation(rows({1, 1, 0, 0}), con0), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(kaiqu::rotation(rows({1, 1}), con0), (std::vector<int>{1, 2})) << "none passes: the server's order";
    EXPECT_TRUE(kaiqu::rotation(Json(), con0).empty());
}

TEST(KaiquRules, CarouselArrangesSevenSlotsAroundTheCentreDay) {
    // Day 1 in the centre: 2 to 4 on the right, 5 to 7 on the left.
    std::vector<int> day1, day7;
    // Slot 1 is the centre, and days run on through the slots, wrapping from 7 to 1: with day 7 in
    // the centre, slot 2 holds day 1. The comma keeps both pushes inside the loop without braces.
    for (int s = 1; s <= 7; ++s) day1.push_back(kaiqu::cardAt(1, s)), day7.push_back(kaiqu::cardAt(7, s));
    EXPECT_EQ(day1, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(day7, (std::vector<int>{7, 1, 2, 3, 4, 5, 6}));
    // slotOf has to undo cardAt for each centre and card, so a change to the wrap in one needs the
    // same change in the other.
    for (int c = 1; c <= 7; ++c)
        for (int card = 1; card <= 7; ++card) EXPECT_EQ(kaiqu::cardAt(c, kaiqu::slotOf(c, card)), card);
    EXPECT_EQ(kaiqu::centreDay(1), 1);
    EXPECT_EQ(kaiqu::centreDay(9), 7) << "from the eighth day on day 7";
    EXPECT_EQ(kaiqu::centreDay(0), 1);
    // slots() is indexed from 0 while slot numbers start at 1: index 1 is slot 2, on the right,
    // and index 6 is slot 7, on the left.
    EXPECT_GT(kaiqu::slots()[1].dx, 0);
    EXPECT_LT(kaiqu::slots()[6].dx, 0);
    // Viewing: up to the next day.
    EXPECT_TRUE(kaiqu::viewable(2, 1));
    EXPECT_FALSE(kaiqu::viewable(3, 1));
    // The text names the first day that viewable refuses, server day plus 2: on day 1, day 2 still
    // opens and day 3 does not.
    EXPECT_EQ(kaiqu::notViewableText(1), "第3天后暂时无法查看");
    for (int d = 1; d <= 7; ++d) EXPECT_TRUE(kaiqu::viewable(d, 9));
}

// firstlv is packed differently per day. Day 1 splits at the thousands: 4079 is 4 and 79. Day 2
// counts ten stars to a tier, with tiers from 1: 25 is tier 3 star 5, but a full 10 stays tier 1
// star 10 instead of becoming tier 2 star 0.
TEST(KaiquRules, LeaderAchievementDecodesPerDay) {
    struct Case {
        int day;
        Json entry;
        std::string text;
    } cases[] = {
        {1, {{"firstlv", 4079}}, "4转79级"},
        {2, {{"firstlv", 25}, {"heroname", "玉兔战神"}}, "玉兔战神 3重5星"},
        {2, {{"firstlv", 3010}}, " 1重10星"},  // thousands ignored, no hero name
        {2, {{"firstlv", 0}}, " 1重0星"},
        {3, {{"firstlv", 34}}, "4阶4星"},
        {4, {{"firstlv", 560}}, "全身强化40级"},
        {5, {{"firstlv", 120}}, "全身镶嵌120级"},
        {6, {{"firstlv", 55}}, "通关至55层"},
        {6, {{"firstlv", "x"}}, "通关至0层"},  // no number: 0
    };
    for (const auto& c : cases) EXPECT_EQ(kaiqu::decodeFirst(c.day, c.entry), c.text) << c.day << " " << c.entry.dump();

    // The calls below take the viewed day, then the server day, then the entry. An entry counts
    // only once its day has come and its firstname is not empty; otherwise a placeholder and the
    // day's minimum goal show.
    const Json led{{"firstname", "张三"}, {"firstlv", 4079}};
    EXPECT_EQ(kaiqu::leaderText(1, 3, led), "张三");
    EXPECT_EQ(kaiqu::leaderNeedText(1, 3, led), "4转79级");
    EXPECT_EQ(kaiqu::leaderText(4, 3, led), " 虚位以待 ") << "a day after the server day";
    EXPECT_EQ(kaiqu::leaderNeedText(4, 3, led), "最低目标:全身强化40级");
    EXPECT_EQ(kaiqu::leaderText(1, 3, {{"firstname", ""}}), " 虚位以待 ");
    EXPECT_EQ(kaiqu::leaderNeedText(1, 3, {{"firstname", ""}}), "最低目标:转生四转");
    EXPECT_EQ(kaiqu::leaderText(7, 9, led), "张三");
    EXPECT_EQ(kaiqu::leaderNeedText(7, 9, led), "需求:王城行会会长") << "day 7 never decodes";
    EXPECT_EQ(kaiqu::allGoal(7), "全民目标:参加本日攻城活动");
    // Past day 7 there is no goal, and the result is an empty string.
    EXPECT_EQ(kaiqu::firstGoal(8), "");
}

// The first-place reward opens only once its day is over: on the day itself the owner's tap gives
// Tomorrow. The reward for all opens on the day itself, but allOpen has no effect on a later day.
TEST(KaiquRules, RaceButtonsBeforeOnAndAfterTheServerDay) {
    struct Case {
        const char* what;
        int day;
        bool own, claimed, allOpen;
        Look first;
        std::string title;
        kaiqu::FirstTap tap;
        Look all;
        // The dot is lit when either button can be claimed, so one claimable reward is enough.
        bool dot;
    } cases[] = {
        {"own, earlier day", 2, true, false, false, Look::Bright, "领取奖励", kaiqu::FirstTap::Claim, Look::Dimmed, true},
        {"own, claimed", 2, true, true, false, Look::Dimmed, "已领取", kaiqu::FirstTap::None, Look::Dimmed, false},
        {"not own", 2, false, false, true, Look::Dimmed, "", kaiqu::FirstTap::None, Look::Bright, true},
        {"own, today", 3, true, false, true, Look::Dimmed, "", kaiqu::FirstTap::Tomorrow, Look::Bright, true},
        {"other, today", 3, false, false, false, Look::Dimmed, "", kaiqu::FirstTap::None, Look::Dimmed, false},
        {"later day", 4, true, false, true, Look::Dimmed, "", kaiqu::FirstTap::None, Look::Dimmed, false},
    };
    for (const auto& c : cases) {
        // The server day is fixed at 3, which makes day 2 past, day 3 today and day 4 still to
        // come.
        const auto b = kaiqu::raceButtons(c.day, 3, c.own, c.claimed, c.allOpen);
        EXPECT_EQ(b.first, c.first) << c.what;
        EXPECT_EQ(b.firstTitle, c.title) << c.what;
        EXPECT_EQ(b.firstTap, c.tap) << c.what;
        EXPECT_EQ(b.all, c.all) << c.what;
        EXPECT_EQ(b.allClaim, c.all == Look::Bright) << c.what;
        EXPECT_EQ(b.dot, c.dot) << c.what;
    }
    EXPECT_EQ(kaiqu::raceButtons(2, 3, true, false, true).allGlow, "btn_mid7");
    EXPECT_EQ(kaiqu::raceButtons(2, 3, true, false, true).firstGlow, "btn_mid1");
}

TEST(KaiquRules, FundButtonsAcrossTheEighthDay) {
    using kaiqu::BuyTap;
    using kaiqu::RewardTap;
    // buycon is 0 when nothing is bought, otherwise the number of the bought fund, compared with
    // the fund on show. Buying ends after day 7, and Preview ends with it, while the bought fund
    // can still be claimed. A false buyflag wins over an earlier purchase: the tap gives LowVip,
    // not Bought.
    struct Case {
        const char* what;
        int svrday;
        bool buyflag;
        int buycon, fund;
        Look buy;
        BuyTap buyTap;
        Look reward;
        RewardTap rewardTap;
    } cases[] = {
        {"open, none bought", 7, true, 0, 1, Look::Bright, BuyTap::Buy, Look::Bright, RewardTap::Preview},
        {"bought this one", 7, true, 2, 2, Look::Dimmed, BuyTap::Bought, Look::Bright, RewardTap::Claim},
        {"bought another", 7, true, 2, 1, Look::Dimmed, BuyTap::Bought, Look::Dimmed, RewardTap::None},
        {"vip too low", 7, false, 0, 3, Look::Dimmed, BuyTap::LowVip, Look::Bright, RewardTap::Preview},
        {"vip too low, bought another", 7, false, 1, 3, Look::Dimmed, BuyTap::LowVip, Look::Dimmed, RewardTap::None},
        {"eighth day, bought", 8, true, 1, 1, Look::Dimmed, BuyTap::None, Look::Bright, RewardTap::Claim},
        {"eighth day, other", 8, true, 1, 2, Look::Dimmed, BuyTap::None, Look::Dimmed, RewardTap::None},
        {"eighth day, none bought", 9, true, 0, 1, Look::Dimmed, BuyTap::None, Look::Dimmed, RewardTap::None},
    };
    for (const auto& c : cases) {
        const auto b = kaiqu::fundButtons(c.svrday, c.buyflag, c.buycon, c.fund);
        EXPECT_EQ(b.buy, c.buy) << c.what;
        EXPECT_EQ(b.buyTap, c.buyTap) << c.what;
        EXPECT_EQ(b.reward, c.reward) << c.what;
        EXPECT_EQ(b.rewardTap, c.rewardTap) << c.what;
    }
    EXPECT_EQ(kaiqu::payoutNeed({{"needlv", 30}}), "30级可领取");
    EXPECT_EQ(kaiqu::payoutNeed({{"needzs", 2}}), "2转可领取");
    EXPECT_EQ(kaiqu::payoutNeed({{"num", 5}}), "");
}

// Day 9 is refused as well as day 7, so the check is for exactly day 8, not from day 8 on.
TEST(KaiquRules, TowerClaimsOnlyOnTheEighthDay) {
    const Json row{{"ceng", 40}, {"lqcon", 0}};
    for (int day : {1, 7, 8, 9}) {
        // Apart from the day, everything here allows a claim: zyflag 2 matches row 2, floors 40
        // and 35 reach the base of 30, and both lqcon and qmcon are 0.
        const Json d{{"svrday", day}, {"zyflag", 2}, {"baselv", 30}, {"ceng", 35}, {"qmcon", 0}};
        EXPECT_EQ(kaiqu::towerRowClaimable(2, d, row), day == 8) << day;
        EXPECT_EQ(kaiqu::towerAllClaimable(d), day == 8) << day;
        EXPECT_FALSE(kaiqu::towerRowClaimable(1, d, row)) << "not the player's rank row";
    }
    // Day and rank row both fit here, so the refusals below come from the floors or the claim
    // flag. Floor 29 is one short of the base of 30.
    const Json eighth{{"svrday", 8}, {"zyflag", 1}, {"baselv", 30}, {"ceng", 20}, {"qmcon", 0}};
    EXPECT_FALSE(kaiqu::towerRowClaimable(1, eighth, {{"ceng", 29}, {"lqcon", 0}})) << "below the base";
    EXPECT_FALSE(kaiqu::towerRowClaimable(1, eighth, {{"ceng", 40}, {"lqcon", 1}})) << "claimed";
    EXPECT_FALSE(kaiqu::towerAllClaimable(eighth)) << "own floor below the base";
}

TEST(KaiquRules, PageTableHoldsTenPages) {
    ASSERT_EQ(kaiqu::pages().size(), 10u);
    // Pages are looked up by idx, counted from 1, not by position from 0.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(kaiqu::pageOf(i)->idx, i);
    EXPECT_EQ(kaiqu::pageOf(2)->pname, "Panel_kaiqu_jingji");
    EXPECT_EQ(kaiqu::pageOf(9)->title, "充值回馈");
    // Outside 1 to 10 the pointer is null, so a caller with an unchecked index must test it before
    // reading a field.
    EXPECT_EQ(kaiqu::pageOf(0), nullptr);
    EXPECT_EQ(kaiqu::pageOf(11), nullptr);
}

}  // namespace
