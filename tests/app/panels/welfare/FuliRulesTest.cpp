// The welfare centre's rules without widgets: orders, list positions, amounts, row states and
// the gift-code checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/welfare/FuliRules.h"

namespace {

using platform::Json;

// Feeds literal records and numbers to the fuli functions and compares the results with values
// worked out by hand; no client runs and no state passes between tests. Rows, tiers and codes are
// numbered from 1 as the server counts them, so 0 can stand for "not found". Beside ordinary
// records, several tests pass null, empty or mistyped ones, because the functions must answer
// those without failing. The builder here makes rows with a single key and serves both order
// tests.
Json cons(const std::vector<int>& v, const char* key = "con") {
    Json out = Json::array();
    for (int c : v) out.push_back({{key, c}});
    return out;
}

// The order is a rotation, not a sort. In {1, 1, 0, 0, 1} the first 0 is at position 3, so the
// result runs 3, 4, 5 and wraps to 1, 2; claimed tier 5 stays in front of tier 1.
TEST(FuliRules, SignInTiersRotateToTheFirstUnclaimed) {
    EXPECT_EQ(fuli::signInOrder(cons({1, 1, 0, 0, 1})), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(fuli::signInOrder(cons({1, 1, 1})), (std::vector<int>{1, 2, 3})) << "all claimed: the server's order";
    EXPECT_EQ(fuli::signInOrder(cons({0, 1})), (std::vector<int>{1, 2}));
    EXPECT_TRUE(fuli::signInOrder(Json::array()).empty());
    EXPECT_TRUE(fuli::signInOrder(nullptr).empty());
}

TEST(FuliRules, ScrolledListsStayInsideTheirRows) {
    // The index is pos - 1, held between 0 and rows - visible. Position 8 of 15 gives 7; position
    // 14 would give 13 but stops at 15 - 5 = 10; three rows in a view of five give 0.
    struct Case {
        int pos, rows, visible, expected;
    } jumps[] = {{1, 15, 5, 0}, {8, 15, 5, 7}, {14, 15, 5, 10}, {15, 15, 5, 10}, {3, 3, 5, 0}, {0, 15, 5, 0}};
    for (const auto& c : jumps) EXPECT_EQ(fuli::jumpIndex(c.pos, c.rows, c.visible), c.expected) << c.pos << "/" << c.rows;
    // The arrows' own counter: from 0 to rows - visible, never below 0 for short lists.
    EXPECT_EQ(fuli::stepCounter(0, 1, 15, 5), 1);
    EXPECT_EQ(fuli::stepCounter(10, 1, 15, 5), 10);
    EXPECT_EQ(fuli::stepCounter(0, -1, 15, 5), 0);
    EXPECT_EQ(fuli::stepCounter(0, 1, 3, 5), 0);
    EXPECT_EQ(fuli::stepCounter(1, 1, 6, 4), 2);
    EXPECT_EQ(fuli::stepCounter(2, 1, 6, 4), 2) << "six monsters, four shown: two steps right";
}

TEST(FuliRules, FifteenDaysPreselectTheFirstOpenDayElseTheLoginDays) {
    // The first entry of lqtabs wins over ljdays. An empty list and a missing one both fall back
    // to ljdays.
    EXPECT_EQ(fuli::fifteenPreselect({{"lqtabs", {3, 5}}, {"ljdays", 9}}), 3);
    EXPECT_EQ(fuli::fifteenPreselect({{"lqtabs", Json::array()}, {"ljdays", 9}}), 9);
    EXPECT_EQ(fuli::fifteenPreselect({{"ljdays", 2}}), 2);
}

TEST(FuliRules, OnlineBarAndRowStates) {
    // The gift's time is in minutes and the wait in seconds: 10 minutes are 600 s, and with 150 s
    // left (600 - 150) / 600 = 0.75. Results are held between 0 and 1.
    EXPECT_DOUBLE_EQ(fuli::onlineFraction(10, 150), 0.75);
    EXPECT_DOUBLE_EQ(fuli::onlineFraction(10, 0), 1.0);
    EXPECT_DOUBLE_EQ(fuli::onlineFraction(10, -5), 1.0);
    EXPECT_DOUBLE_EQ(fuli::onlineFraction(10, 900), 0.0) << "more to wait than the gift needs";
    EXPECT_DOUBLE_EQ(fuli::onlineFraction(0, 30), 1.0) << "a gift of no time is full, no division by zero";

    // A con other than 0 means claimed, whatever oltime says, as the row {1, 60} shows. With con
    // 0, an oltime of 0 or less is claimable and a positive one counts down.
    struct Case {
        long long con;
        double oltime;
        bool stamp, countdown;
        std::string flag;
        engine::Color3B colour;
    } rows[] = {
        {0, 0, false, false, "可领取", {0x3E, 0xE3, 0x18}},
        {0, -3, false, false, "可领取", {0x3E, 0xE3, 0x18}},
        {0, 60, false, true, "", {0, 0, 0}},
        {1, 60, true, false, "已领取", {0xFF, 0, 0}},
        {2, 0, true, false, "已领取", {0xFF, 0, 0}},
    };
    for (const auto& c : rows) {
        const fuli::OnlineRow r = fuli::onlineRow(c.con, c.oltime);
        EXPECT_EQ(r.stamp, c.stamp) << c.con << " " << c.oltime;
        EXPECT_EQ(r.countdown, c.countdown) << c.con << " " << c.oltime;
        EXPECT_EQ(r.flag, c.flag) << c.con << " " << c.oltime;
        // A row that counts down has no flag, so the colour in its table entry is a filler and is
        // not compared.
        if (!c.flag.empty()) {
            EXPECT_EQ(r.flagColour, c.colour);
        }
    }
}

TEST(FuliRules, OfflineAmountsAndTheLastMap) {
    // Below 100000 the number is written out; from there it is given in whole 万 (10000), cut and
    // not rounded: 246912 / 10000 = 24.69 becomes 24万.
    for (const auto& [amount, text] : std::vector<std::pair<double, std::string>>{
             {99999, "99999"}, {100000, "10万"}, {246912, "24万"}, {0, "0"}, {1.5, "1.5"}})
        EXPECT_EQ(fuli::offlineAmount(amount), text) << amount;

    const Json cur{{"map", "荒野"}, {"fmin", 20000}, {"img_head", 7}, {"bei", 2}};
    // There is no nexinfo here. The missing power is 20000 - 12000 = 8000, and the amounts are
    // multiplied by bei 2: 123456 * 2 = 246912 gives 24万 and 50000 * 2 = 100000 gives 10万.
    fuli::OfflineView last = fuli::offlineView({{"curinfo", cur}, {"fight", 12000}, {"exp", 123456}, {"maxexp", 50000}});
    EXPECT_EQ(last.fightMissing, "8000") << "the current map stands in for the next";
    EXPECT_EQ(last.nextMap, "(已到最高级挂机地图)");
    EXPECT_EQ(last.nextDesp, "");
    EXPECT_EQ(last.desp, "(战力达到20000)");
    EXPECT_EQ(last.amounts[0], "24万");
    EXPECT_EQ(last.amounts[1], "10万");
    EXPECT_EQ(last.amounts[2], "24万");
    EXPECT_EQ(last.nextHead, "monhead/7.png");
    EXPECT_TRUE(last.claimable);

    // With a next map, its own fmin and bei are used: 9000 already exceeds 5000, so nothing is
    // missing, and 40000 * 3 = 120000 gives 12万. An exp of 0 leaves nothing to claim.
    fuli::OfflineView first = fuli::offlineView({{"curinfo", {{"map", "村"}, {"fmin", 1}, {"bei", 1}}},
                                                 {"nexinfo", {{"map", "洞"}, {"fmin", 5000}, {"bei", 3}}},
                                                 {"fight", 9000}, {"exp", 0}, {"maxexp", 40000}});
    EXPECT_EQ(first.fightMissing, "0") << "more power than needed";
    EXPECT_EQ(first.desp, "(无战力要求)");
    EXPECT_EQ(first.nextMap, "洞");
    EXPECT_EQ(first.nextDesp, "(战力达到5000)");
    EXPECT_EQ(first.amounts[3], "12万");
    EXPECT_FALSE(first.claimable);
    // A record without its maps is drawn without failing.
    EXPECT_EQ(fuli::offlineView(Json::object()).nextMap, "(已到最高级挂机地图)");
}

TEST(FuliRules, BlessingAmountsAreExactQuotients) {
    // Above 100000 the value is divided by 10000 with all its digits kept and trailing zeros
    // dropped: 100010 becomes 10.001万. Exactly 100000 stays plain, unlike in offlineAmount, and a
    // text passes through unchanged.
    struct Case {
        Json leiji;
        std::string text;
    } cases[] = {{100000, "100000"},        {100001, "10.0001万"},  {123456, "12.3456万"},  {1230000, "123万"},
                 {99999, "99999"},          {100010, "10.001万"},   {100000.5, "10.00005万"}, {"多", "多"},
                 {12345678901LL, "1234567.8901万"}};
    for (const auto& c : cases) EXPECT_EQ(fuli::blessingAmount(c.leiji), c.text) << c.leiji.dump();
}

TEST(FuliRules, SevenDayOrderAndStates) {
    // Unlike the sign-in rotation, this puts all unclaimed rows first and the claimed ones after,
    // each group in server order.
    EXPECT_EQ(fuli::huoyueOrder(cons({1, 0, 1, 0}, "gotCon")), (std::vector<int>{2, 4, 1, 3}));
    // A claimed row wins over everything. Otherwise enough points on a day already reached mean
    // Claim, even on login day 8. Too few points mean Expired once loginday passes lastDays, so
    // day 7 still gives Go. Day 5 on login day 3 is Go in spite of 300 points.
    struct Case {
        Json row;
        long long loginday, hy7d, lastDays;
        fuli::DayState state;
    } cases[] = {
        {{{"days", 2}, {"ndhy", 100}, {"gotCon", 1}}, 3, 200, 7, fuli::DayState::Claimed},
        {{{"days", 2}, {"ndhy", 100}, {"gotCon", 0}}, 8, 50, 7, fuli::DayState::Expired},
        {{{"days", 2}, {"ndhy", 100}, {"gotCon", 0}}, 8, 100, 7, fuli::DayState::Claim},
        {{{"days", 2}, {"ndhy", 100}, {"gotCon", 0}}, 2, 100, 7, fuli::DayState::Claim},
        {{{"days", 5}, {"ndhy", 100}, {"gotCon", 0}}, 3, 300, 7, fuli::DayState::Go},
        {{{"days", 2}, {"ndhy", 100}, {"gotCon", 0}}, 7, 50, 7, fuli::DayState::Go},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fuli::dayState(c.row, c.loginday, c.hy7d, c.lastDays), c.state) << c.row.dump() << " day " << c.loginday;
    EXPECT_EQ(fuli::numeralText(7, "日累计活跃值："), "七日累计活跃值：");
}

TEST(FuliRules, BossTiersAndMonstersAreBoundsChecked) {
    // Tier 1 is earned and open, tier 2 claimed, tier 3 not earned. The last two carry no moncon,
    // which stands for a record without kill entries.
    const Json record{{"boss", Json::array({{{"lbflag", 1}, {"con", 0}, {"moncon", {1, 0}}},
                                            {{"lbflag", 1}, {"con", 1}},
                                            {{"lbflag", 0}, {"con", 0}}})}};
    EXPECT_TRUE(fuli::bossClaimable(fuli::bossTier(record, 1)));
    EXPECT_FALSE(fuli::bossClaimable(fuli::bossTier(record, 2))) << "claimed";
    EXPECT_FALSE(fuli::bossClaimable(fuli::bossTier(record, 3))) << "not earned";
    EXPECT_TRUE(fuli::bossTier(record, 4).is_null());
    EXPECT_TRUE(fuli::bossTier(record, 0).is_null());
    EXPECT_TRUE(fuli::bossTier({{"boss", "x"}}, 1).is_null());
    const Json& t = fuli::bossTier(record, 1);
    // Tiers count from 1 but monsters from 0, so index 0 reads the first kill entry.
    EXPECT_TRUE(fuli::monsterKilled(t, 0));
    EXPECT_FALSE(fuli::monsterKilled(t, 1));
    EXPECT_FALSE(fuli::monsterKilled(t, 5)) << "a missing entry is not killed";
    EXPECT_FALSE(fuli::monsterKilled(fuli::bossTier(record, 2), 0));
}

TEST(FuliRules, SuppliesStatesAndColours) {
    // Both currency words allow handing in. A record without the key is treated like "close".
    EXPECT_EQ(fuli::handIn({{"paramaward", "vcoin"}}), fuli::HandIn::Possible);
    EXPECT_EQ(fuli::handIn({{"paramaward", "vcoinbind"}}), fuli::HandIn::Possible);
    EXPECT_EQ(fuli::handIn({{"paramaward", "lingqu"}}), fuli::HandIn::Done);
    EXPECT_EQ(fuli::handIn({{"paramaward", "close"}}), fuli::HandIn::Closed);
    EXPECT_EQ(fuli::handIn(Json::object()), fuli::HandIn::Closed);
    // The leading # is optional and either letter case is read; text that is not a colour gives
    // white.
    EXPECT_EQ(fuli::hexColour("3EE318"), (engine::Color3B{0x3E, 0xE3, 0x18}));
    EXPECT_EQ(fuli::hexColour("#ff0000"), (engine::Color3B{0xFF, 0, 0}));
    EXPECT_EQ(fuli::hexColour("zz"), (engine::Color3B{255, 255, 255}));
}

TEST(FuliRules, GiftCodeChecks) {
    EXPECT_EQ(fuli::trimmed("  ab c \t\n"), "ab c");
    EXPECT_EQ(fuli::trimmed("   "), "");
    // The list holds two codes that differ only in case and one number, so that a match by value
    // or without regard to case would be noticed.
    const Json codes = Json::array({"A1", "B2", "b2", 7});
    EXPECT_EQ(fuli::codeIndex(codes, "B2"), 2);
    EXPECT_EQ(fuli::codeIndex(codes, "b2"), 3) << "case-sensitive, first match";
    EXPECT_EQ(fuli::codeIndex(codes, "7"), 0) << "only texts match";
    EXPECT_EQ(fuli::codeIndex(nullptr, "A1"), 0);
    EXPECT_EQ(fuli::platformId(std::nullopt), "888");
    EXPECT_EQ(fuli::platformId(12), "12");
    // No value means that nothing is to be shown, which happens for an empty answer with status
    // 200. Other statuses give the failure text whatever the body, including status 0 with no
    // body.
    EXPECT_EQ(fuli::giftAnswer(200, "ok"), std::optional<std::string>("ok"));
    EXPECT_EQ(fuli::giftAnswer(200, ""), std::nullopt);
    EXPECT_EQ(fuli::giftAnswer(404, "ok"), std::optional<std::string>("验证码请求失败"));
    EXPECT_EQ(fuli::giftAnswer(0, ""), std::optional<std::string>("验证码请求失败"));
    const std::string hostile = fuli::giftAnswer(200, "<a href='x'>点我</a>").value();
    EXPECT_EQ(hostile.find('<'), std::string::npos) << "markup is escaped: " << hostile;
}

}  // namespace
