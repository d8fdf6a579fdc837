// The treasure hunt's, the merged-server pages' and the wheels' rules without widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/hequ/HequRules.h"
#include "app/panels/lottery/LotteryRules.h"

namespace {

using platform::Json;
using namespace lottery;

// The result is the six common items followed by six of the player's own, clothes and weapon for
// each of three sets. Order matters, since whole lists are compared.
TEST(LotteryRules, DefaultShowRowsFollowJobAndGender) {
    const std::vector<std::string> common{"经验券(大)", "经验葫芦(终级)", "四倍宝典(2小时)", "转生经验丹(大)", "BOSS召唤令(大)", "护体神丹(高级)"};
    struct Case {
        int job, gender;
        std::vector<std::string> own;
    };
    // Only the clothes depend on gender. The two cases for job 101 differ in the three robes and
    // share the three staffs.
    const Case cases[] = {
        {102, 201, {"鬼煞道衣(女)", "鬼煞道剑", "龙鳞道衣(女)", "龙鳞道剑", "天启道衣(女)", "天启道剑"}},
        {100, 200, {"鬼煞战甲(男)", "鬼煞战刃", "龙鳞战甲(男)", "龙鳞战刃", "天启战甲(男)", "天启战刃"}},
        {101, 201, {"鬼煞法袍(女)", "鬼煞法杖", "龙鳞法袍(女)", "龙鳞法杖", "天启法袍(女)", "天启法杖"}},
        {101, 200, {"鬼煞法袍(男)", "鬼煞法杖", "龙鳞法袍(男)", "龙鳞法杖", "天启法袍(男)", "天启法杖"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want = common;
        want.insert(want.end(), c.own.begin(), c.own.end());
        EXPECT_EQ(defaultShowRows(c.job, c.gender), want) << c.job << "/" << c.gender;
    }
    // Six common items and three sets of nine make 33. A set has two clothes and one weapon for
    // each of three jobs, so the sets begin at 6, 15 and 24, and index 23 closes the second one.
    ASSERT_EQ(showItems().size(), 33u);
    EXPECT_EQ(showItems()[6].name, "鬼煞战甲(男)");
    EXPECT_EQ(showItems()[23].name, "龙鳞道剑");
    EXPECT_EQ(showItems()[32].name, "天启道剑");
}

TEST(LotteryRules, CostsAndTitles) {
    const Json needs = Json::array({{{"vcoin", 200}, {"yaoshi", 1}}, {{"vcoin", 1000}, {"yaoshi", 5}}, {{"vcoin", 2000}, {"yaoshi", 10}}});
    const auto c = costsOf(needs);
    ASSERT_TRUE(c);
    EXPECT_EQ(costText((*c)[0]), "需200元宝\n或1把宝藏钥匙");
    EXPECT_EQ(drawTitle((*c)[2]), "寻宝10次");
    // An entry that lacks yaoshi, or data that is no list, gives no costs at all instead of partly
    // filled ones.
    EXPECT_FALSE(costsOf(Json::array({{{"vcoin", 1}}})));
    EXPECT_FALSE(costsOf(Json("x")));
}

TEST(LotteryRules, DrawIsSentWhenAffordableOrFree) {
    const std::vector<Cost> costs{{200, 1}, {1000, 5}, {2000, 10}};
    // The defaults rule out a free draw: the countdown still runs and the one free draw is used. A
    // case must pass its own values to open it.
    auto money = [](double vcoin, double keys, double cd = 10, double num = 1, double max = 1) {
        return Money{vcoin, keys, 0, cd, num, max};
    };
    struct Case {
        // Counts from 1: the single draw, five draws and ten draws, matching the order of the
        // costs.
        int kind;
        std::vector<Cost> costs;
        Money m;
        bool sent;
    };
    // Keys that do not cover the draw are each worth the price of a single draw, and yuanbao has
    // to pay the rest. A free draw needs an ended countdown and num below max, and applies to kind
    // 1 only.
    const Case cases[] = {
        {3, costs, money(1400, 3), true},           // 1400 >= 2000 - 3 x 200
        {3, costs, money(1399, 3), false},          // one yuanbao short
        {2, costs, money(0, 5), true},              // keys enough
        {1, costs, money(0, 0, 0, 0, 1), true},     // the free single draw
        {2, costs, money(0, 0, 0, 0, 1), false},    // five draws still check
        {1, costs, money(0, 0, 0, 1, 1), false},    // free draws used up
        {1, costs, money(199, 0), false},
        {1, costs, money(200, 0), true},
        {3, {}, money(0, 0), true},                 // costs unknown: the server judges
    };
    for (const Case& c : cases) EXPECT_EQ(drawSent(c.kind, c.costs, c.m), c.sent) << c.kind << " " << c.m.vcoin << " " << c.m.yaoshi;
}

TEST(LotteryRules, CountdownText) {
    // Minutes and seconds are padded to two digits. Minutes do not roll over into hours, so 6000 s
    // reads as 100 minutes.
    const std::pair<double, const char*> cases[] = {{299, "04分59秒后免费"}, {125, "02分05秒后免费"}, {6000, "100分00秒后免费"}, {5, "00分05秒后免费"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(countdownText(s), text) << s;
}

TEST(LotteryRules, LogRowShapes) {
    const std::string item1 = "<a href='tips_经验券(大)'>经验券(大) </a><img w='25' h='25' lua='item_经验券(大)'/>";
    EXPECT_EQ(ownLogRow("经验券(大)", "小明"), "[<font color='#F2DCB3'>小明</font>] 通过寻宝获得：<br/>" + item1);
    EXPECT_EQ(ownLogRow("经验券(大)#3", "小明"),
              "[<font color='#F2DCB3'>小明</font>] 通过寻宝获得：<br/>" + item1 + " <font color='#00FF00'> x3</font>");
    // An own entry is an item with an optional count; three fields fit neither form and give an
    // empty row.
    EXPECT_EQ(ownLogRow("a#b#c", "小明"), "");
    // A server entry is time, name, item and an optional count. The time is not shown, and two or
    // five fields give an empty row.
    EXPECT_EQ(serverLogRow("12:00#张三#经验券(大)"), "[<font color='#F2DCB3'>张三</font>] 通过寻宝获得：<br/>" + item1);
    EXPECT_EQ(serverLogRow("12:00#张三"), "");
    EXPECT_EQ(serverLogRow("1#2#3#4#5"), "");
    // Names from the logs are text, never markup.
    const std::string row = serverLogRow("12:00#<font color='red'>GM</font>#<img src='x'/>#1");
    EXPECT_EQ(row.find("<font color='red'>"), std::string::npos) << row;
    EXPECT_EQ(row.find("<img src"), std::string::npos) << row;
    EXPECT_NE(row.find("&lt;font color="), std::string::npos) << row;
    // The wheels: a missing count is 1.
    EXPECT_EQ(wheelLogRow("t#王五#龙鳞战刃", "] 通过消费转盘获得："),
              "[<font color='#6DE1EE'>王五</font>] 通过消费转盘获得：<br/><a href='tips_龙鳞战刃'>龙鳞战刃 </a>"
              "<img w='27' h='27' lua='item_龙鳞战刃'/> <font color='#00FF00'> x1</font>");
    // A single opening bracket in a name is escaped as well, not just complete tags.
    EXPECT_NE(wheelLogRow("t#a<b#c#7", "]").find("a&lt;b"), std::string::npos);
}

TEST(LotteryRules, OwnLogEntriesDecodeTheText) {
    // The own log comes as JSON text inside a string and has to be parsed a second time. Empty or
    // broken text gives an empty log.
    EXPECT_EQ(ownLogEntries(Json("[\"a#1\",\"b\"]")), (std::vector<std::string>{"a#1", "b"}));
    EXPECT_TRUE(ownLogEntries(Json("")).empty());
    EXPECT_TRUE(ownLogEntries(Json("[not json")).empty());
    // An entry that is not text becomes an empty string and keeps its place.
    EXPECT_EQ(logEntries(Json::array({"x", 3})), (std::vector<std::string>{"x", ""}));
}

TEST(LotteryRules, ChestBarSegments) {
    // Values between two marks lie on a straight line: 20 is halfway from 10 to 30, so the bar
    // stands at 35 + 105 / 2 = 87.5. From 625 on it stays at 550.
    const std::pair<double, double> cases[] = {{0, 0}, {10, 35}, {30, 140}, {100, 260}, {200, 380}, {500, 500}, {625, 550}, {700, 550}, {20, 87.5}};
    for (const auto& [d, v] : cases) EXPECT_DOUBLE_EQ(chestBarValue(d), v) << d;
}

TEST(LotteryRules, ChestOrderPutsUnclaimedFirst) {
    EXPECT_EQ(chestOrder(Json::array({1, 0, 0}), 3), (std::vector<int>{2, 3, 1}));
    // A flag of 1 may be text, and 2 goes behind the zeros too. Within both groups the chests keep
    // their order: 1, 3, then 2, 4.
    EXPECT_EQ(chestOrder(Json::array({0, "1", 0, 2}), 4), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(chestOrder(Json(), 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(chestTips(Json::array({Json::array({"经验丹", 5})})), "每日寻宝宝箱，次日将清零<br/>经验丹 x 5<br/>");
}

TEST(LotteryRules, FlagsMayBeNumbersOrTexts) {
    const std::pair<Json, bool> cases[] = {{1, true}, {"1", true}, {0, false}, {"0", false}, {"", false}, {"x", false}, {nullptr, false}, {true, true}};
    for (const auto& [v, set] : cases) EXPECT_EQ(flagSet(v), set) << v.dump();
}

// The eight-sector chain: the turn to the cell, then six laps in 4.4 s; the arrow rests on the cell.
TEST(LotteryRules, SpinChainsOverAngles) {
    struct Case {
        double angle;
        int rInd;
        int d;
    };
    // Angles are first cut down to a multiple of 45. For 100 that is 90, and cell 1 lies at 0, so
    // the way forward is 270 degrees or 6 sectors. A negative angle wraps: -45 is 315, one sector
    // before cell 1.
    const Case cases[] = {{100, 1, 6}, {0, 1, 0}, {45, 1, 7}, {90, 3, 0}, {135, 3, 7}, {359, 8, 0}, {720, 5, 4}, {-45, 1, 1}, {315, 2, 2}};
    for (const Case& c : cases) {
        const auto chain = spinChain(c.angle, c.rInd);
        ASSERT_EQ(chain.size(), 14u);
        EXPECT_EQ(chain[0].degrees, c.d * 45.0) << c.angle << " -> " << c.rInd;
        EXPECT_DOUBLE_EQ(chain[0].seconds, c.d * 0.05);
        double deg = 0, sec = 0;
        // The first link is left out, since it alone depends on the target. The other 13 have to
        // make exactly six laps, 6 x 360 = 2160 degrees.
        for (size_t i = 1; i < chain.size(); ++i) deg += chain[i].degrees, sec += chain[i].seconds;
        EXPECT_DOUBLE_EQ(deg, 2160);
        EXPECT_NEAR(sec, 4.4, 1e-9);
        // The sum starts from the snapped angle, not the raw one; otherwise the arrow would rest
        // off the cell by the part cut away.
        const double rest = std::fmod(snapped(c.angle) + chain[0].degrees + deg, 360.0);
        EXPECT_DOUBLE_EQ(rest, (c.rInd - 1) * 45.0) << c.angle << " -> " << c.rInd;
    }
    EXPECT_DOUBLE_EQ(snapped(100), 90);
    EXPECT_EQ(shortTurn(100, 1).degrees, 270);
}

TEST(LotteryRules, RingSteps) {
    // The light runs to cell 16, makes k laps and goes on to the target: (16 - from) + 16k + to.
    // From 5 to 5 with k = 3 that is 11 + 48 + 5 = 64, and from 1 to 16 with k = 5 it is 15 + 80 +
    // 16 = 111.
    for (int k : {3, 4, 5}) EXPECT_EQ(ringSteps(16, 1, k), 1 + 16 * k);
    EXPECT_EQ(ringSteps(5, 5, 3), 64);
    EXPECT_EQ(ringSteps(1, 16, 5), 111);
    EXPECT_EQ(nextCell(16), 1);
    EXPECT_EQ(prevCell(1), 16);
}

TEST(HequRules, DropRateByDay) {
    // The cases sit on the edges: day 7 is the last at 10, day 15 the last at 15, and from day 16
    // there is no rate rather than a zero.
    const std::pair<int, std::optional<std::string>> cases[] = {{1, "10"}, {7, "10"}, {8, "15"}, {15, "15"}, {16, std::nullopt}};
    for (const auto& [day, rate] : cases) EXPECT_EQ(hequ::dropRate(day), rate) << day;
}

TEST(HequRules, DailyGiftRowsRotateAndLook) {
    Json awards = Json::array();
    for (int con : {1, 1, 1, 0, 0, 0, 0}) awards.push_back({{"con", con}});
    // The list is rotated to start at the first unclaimed gift, here the fourth. With nothing
    // unclaimed, as in the next check, it stays in its order.
    EXPECT_EQ(hequ::giftOrder(awards), (std::vector<int>{4, 5, 6, 7, 1, 2, 3}));
    Json all = Json::array({{{"con", 1}}, {{"con", 2}}});
    EXPECT_EQ(hequ::giftOrder(all), (std::vector<int>{1, 2}));
    struct Case {
        int day, con;
        const char* title;
        activity::Look look;
        bool glow, makeUp, claimable, today;
    };
    // The server day is 5 in every case. An unclaimed gift of an earlier day can be made up,
    // today's is a plain claim, and a later one is dimmed but still counts as claimable. A claimed
    // gift is disabled whatever its day.
    const Case cases[] = {
        {4, 0, "可补领", activity::Look::Bright, true, true, true, false},
        {5, 0, "领 取", activity::Look::Bright, true, false, true, true},
        {6, 0, "领 取", activity::Look::Dimmed, false, false, true, false},
        {2, 1, "已领取", activity::Look::Disabled, false, false, false, false},
    };
    for (const Case& c : cases) {
        const auto r = hequ::giftRow(c.day, 5, c.con);
        EXPECT_EQ(r.title, c.title) << c.day;
        EXPECT_EQ(r.look, c.look) << c.day;
        EXPECT_EQ(r.glow, c.glow) << c.day;
        EXPECT_EQ(r.makeUp, c.makeUp) << c.day;
        EXPECT_EQ(r.claimable, c.claimable) << c.day;
        EXPECT_EQ(r.today, c.today) << c.day;
    }
}

}  // namespace
