// The rules of the event pages and event-map dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/core/records/NetItem.h"
#include "app/panels/event/EventRules.h"

namespace {

using platform::Json;
using namespace event;

// The need is the distance to the next multiple of base: 95 of 50 lacks 5 to 100, and 101 lacks 49
// to 150. An exact multiple needs 0, as does a count of 0 or a base of 0 or below, which gives no
// milestone. A fraction is rounded up: 7.5 of 5 lacks 2.5 to 10, so the need is 3.
TEST(EventRules, BooksNeededForTheNextMilestone) {
    struct Case {
        double svr, base;
        int64_t need;
    };
    for (const Case& c : std::vector<Case>{{95, 50, 5}, {100, 50, 0}, {0, 50, 0}, {1, 50, 49}, {101, 50, 49},
                                           {95, 0, 0}, {95, -10, 0}, {7.5, 5, 3}})
        EXPECT_EQ(booksNeeded(c.svr, c.base), c.need) << c.svr << " of base " << c.base;
}

// The claim mark in the second argument outranks the name: "1" reads as Claimed even for an empty
// rank. Only with an empty mark does the name separate Claimable from NotHanded.
TEST(EventRules, RankClaimStates) {
    EXPECT_EQ(rankClaim("甲", "1"), RankClaim::Claimed);
    EXPECT_EQ(rankClaim("", "1"), RankClaim::Claimed);
    EXPECT_EQ(rankClaim("甲", ""), RankClaim::Claimable);
    EXPECT_EQ(rankClaim("", ""), RankClaim::NotHanded);
}

TEST(EventRules, TheBirthdayItemMustBeOfTheWindowAndDroppedByAMonster) {
    // Sets just the three fields the cases vary; the rest of the item keeps its defaults.
    auto item = [](int type, int created, const std::string& tag) {
        NetItem it;
        it.mTypeID = type;
        it.mCreateTime = created;
        it.mTag = tag;
        return it;
    };
    struct Case {
        NetItem it;
        bool counts;
    };
    // The window 100 to 200 includes both ends, so 100 and 200 count while 99 and 201 do not. Each
    // refused row breaks a single condition: time, tag or type.
    for (const Case& c : std::vector<Case>{{item(30001, 100, "mondrop"), true},
                                           {item(30001, 200, "mondrop"), true},
                                           {item(30001, 150, "mondrop"), true},
                                           {item(30001, 201, "mondrop"), false},
                                           {item(30001, 99, "mondrop"), false},
                                           {item(30001, 150, "shop"), false},
                                           {item(30001, 150, ""), false},
                                           {item(30002, 150, "mondrop"), false}})
        EXPECT_EQ(birthItemCounts(c.it, Json(30001), 100, 200), c.counts) << c.it.mTypeID << " " << c.it.mCreateTime << " " << c.it.mTag;
    EXPECT_TRUE(birthItemCounts(item(30001, 150, "mondrop"), Json("30001"), 100, 200)) << "a type id given as text";
}

TEST(EventRules, SetsAndFilteredGoods) {
    // An empty set holds no character that could be missing, so it is complete. One count of 0 or
    // below is enough to spoil a set.
    EXPECT_TRUE(setComplete(Json::array()));
    EXPECT_TRUE(setComplete(Json::parse(R"([{"name":"a","num":1},{"name":"b","num":3}])")));
    EXPECT_FALSE(setComplete(Json::parse(R"([{"name":"a","num":1},{"name":"b","num":0}])")));
    EXPECT_FALSE(setComplete(Json::parse(R"([{"name":"a","num":-1}])")));
    EXPECT_FALSE(setComplete(Json::parse(R"([{"name":"a"}])"))) << "a character without a count is not held";

    // The result holds 1-based positions in the unfiltered list. For gender 200 the second good
    // drops out and leaves 1, 3, 4; for 201 the fourth does. Goods without a gender are shown to
    // both.
    const Json goods = Json::parse(R"([{"item":"a"},{"item":"b","gender":201},{"item":"c"},{"item":"d","gender":200}])");
    EXPECT_EQ(shownGoods(goods, 200), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(shownGoods(goods, 201), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(shownGoods(Json(), 200).empty());
}

TEST(EventRules, TreePictureBarAndCountdown) {
    struct Case {
        const char* thresholds;
        double grow;
        int picture;
    };
    // The number is the 1-based position of the last threshold reached, and equality reaches it:
    // 300 of [0,100,300] gives 3. It is not a count, as the unsorted [100,50] shows: 60 reaches
    // just the second entry, yet the result is 2.
    for (const Case& c : std::vector<Case>{{"[0,100,300]", 150, 2}, {"[50,100]", 10, 0}, {"[0,100,300]", 300, 3},
                                           {"[0,100,300]", 0, 1}, {"[]", 99, 0}, {"[100,50]", 60, 2}})
        EXPECT_EQ(treePicture(Json::parse(c.thresholds), c.grow), c.picture) << c.thresholds << " at " << c.grow;
    // 150 of 500 is 30 percent. Values outside 0 to 100 are clamped, so 800 of 500 is a full bar
    // and -5 an empty one.
    EXPECT_FLOAT_EQ(growPercent(150, 500), 30);
    EXPECT_FLOAT_EQ(growPercent(800, 500), 100);
    EXPECT_FLOAT_EQ(growPercent(-5, 500), 0);
    EXPECT_FLOAT_EQ(growPercent(10, 0), 100) << "a target of 0 is a full bar, no division by zero";
    EXPECT_FLOAT_EQ(growPercent(10, -3), 100);

    // The end is start plus length: 1000 + 3600 = 4600, which is 3000 s after 1600. Past the end
    // the result stays at 0 and never turns negative.
    EXPECT_EQ(secondsUntil(1000, 3600, 1600), 3000);
    EXPECT_EQ(secondsUntil(1000, 3600, 5000), 0);
    EXPECT_EQ(secondsUntil(1000, 3600, 9000), 0);
    // Server numbers of any size (a panel fuzz finding: 1.8e73 overflowed the conversion).
    EXPECT_EQ(secondsUntil(1.8e73, 1, 0), std::numeric_limits<int64_t>::max());
    // NaN has no integer value, so it must be caught before the conversion and reads as no time
    // left.
    EXPECT_EQ(secondsUntil(std::nan(""), 1, 0), 0);
    EXPECT_EQ(hmsText(3000), "00时50分00秒");
    EXPECT_EQ(hmsText(0), "00时00分00秒");
    EXPECT_EQ(hmsText(90061), "25时01分01秒") << "hours are not wrapped at a day";
}

TEST(EventRules, WaterPricesByTheDaysCount) {
    const Json prices = Json::parse("[20,50,100]");
    struct Case {
        double done;
        bool left;
        double price;
    };
    // The count of waterings already done is the 0-based index of the next price: 1 done picks 50.
    // From 3 on the list is used up, so left is false and the price is 0.
    for (const Case& c : std::vector<Case>{{0, true, 20}, {1, true, 50}, {2, true, 100}, {3, false, 0}, {7, false, 0}})
        EXPECT_EQ((std::pair{waterPrice(c.done, prices).left, waterPrice(c.done, prices).price}), (std::pair{c.left, c.price})) << c.done;
    EXPECT_FALSE(waterPrice(0, Json()).left) << "no prices: no yuanbao watering";
    EXPECT_EQ(waterPrice(0, Json::parse(R"(["x"])")).price, 0) << "a price that is no number shows 0";
}

TEST(EventRules, DrawStatesAndCumulativeRows) {
    EXPECT_EQ(drawState(Json::parse(R"({"jisha":12,"needJisha":10})")), Draw::Open);
    // The key is judged by Lua's idea of truth, where only false and nil are untrue. A 0 therefore
    // counts as set, while false and null leave the draw open.
    EXPECT_EQ(drawState(Json::parse(R"({"jisha":12,"needJisha":10,"haslq":0})")), Draw::Done) << "haslq 0 counts as drawn";
    EXPECT_EQ(drawState(Json::parse(R"({"jisha":12,"needJisha":10,"haslq":false})")), Draw::Open);
    EXPECT_EQ(drawState(Json::parse(R"({"jisha":12,"needJisha":10,"haslq":null})")), Draw::Open);
    // Too few kills wins over a draw already made: 3 of 10 gives TooFew although haslq is set.
    EXPECT_EQ(drawState(Json::parse(R"({"jisha":3,"needJisha":10,"haslq":1})")), Draw::TooFew);
    // leiji 5, ljlq 1, rows needing 1, 3 and 7 days.
    EXPECT_EQ(dayRow(5, 1, 1, 1), DayRow::Claimed);
    // The arguments are the days reached, the rows claimed, the days this row needs and its
    // 1-based number. Row 2 lies past the one claimed row, and its 3 days are within the 5
    // reached.
    EXPECT_EQ(dayRow(5, 1, 3, 2), DayRow::Claimable);
    EXPECT_EQ(dayRow(5, 1, 7, 3), DayRow::NotDue);
    EXPECT_EQ(dayRow(5, 3, 7, 3), DayRow::NotDue) << "days not reached wins over the claim count";
}

TEST(EventRules, StonesAndTheRefreshLine) {
    Json eight = Json::array();
    for (int k = 1; k <= 8; ++k) eight.push_back({{"name", "魔石" + std::to_string(k)}, {"num", 1}});
    EXPECT_TRUE(allStones(eight));
    Json missing = eight;
    missing[4]["num"] = 0;
    EXPECT_FALSE(allStones(missing));
    Json seven = eight;
    seven.erase(7);
    EXPECT_FALSE(allStones(seven)) << "a missing eighth entry is a stone not held";
    // stone() counts from 1. A position outside the list, or a value that is no array, gives a
    // null JSON value instead of an error.
    EXPECT_TRUE(stone(seven, 8).is_null());
    EXPECT_TRUE(stone(eight, 0).is_null());
    EXPECT_TRUE(stone(Json("x"), 1).is_null());
    EXPECT_EQ(stone(eight, 3)["name"], "魔石3");
    // This table counts from 0, unlike stone(), so entry 4 belongs to the fifth stone.
    EXPECT_EQ(kStoneBosses[4].boss, "魔龙教主");
    EXPECT_EQ(kStoneBosses[7].colour, 0xFF007Fu);

    const int64_t now = 1'800'000'000;
    // The refresh comes round every four hours: one hour after the last one, 14400 - 3600 = 10800
    // s are left. After five hours nothing is left and the text changes.
    EXPECT_EQ(refreshText(refreshLeft(double(now - 3600), now)), "03:00:00后刷新");
    EXPECT_EQ(refreshText(refreshLeft(double(now - 5 * 3600), now)), "已刷新");
    // A time of 0 or below reads as already refreshed, not as a moment to count from.
    EXPECT_EQ(refreshText(refreshLeft(0, now)), "已刷新");
    EXPECT_EQ(refreshText(refreshLeft(-5, now)), "已刷新");
    EXPECT_EQ(clockText(59), "00:59");
    EXPECT_EQ(clockText(3600), "01:00:00");
    // Unlike hmsText, this format splits off days: 90061 s is 1 day, 1 hour, 1 minute and 1
    // second. The hour and day parts appear only once they are reached.
    EXPECT_EQ(clockText(86400 + 3661), "01:01:01:01");
}

TEST(EventRules, TriesRebateAndPeriod) {
    // More tries used than allowed gives 0, not -2.
    EXPECT_EQ(triesLeft(5, 3), 0);
    EXPECT_EQ(triesLeft(1, 3), 2);
    EXPECT_EQ(triesLeft(3, 3), 0);
    const Json both = Json::parse(R"({"fl":10,"gfl":20})");
    // Gender 201 takes gfl when it is there and not 0, and falls back to fl otherwise. Gender 200
    // takes fl even when both are given.
    EXPECT_EQ(rebateFigure(both, 201), 20);
    EXPECT_EQ(rebateFigure(both, 200), 10);
    EXPECT_EQ(rebateFigure(Json::parse(R"({"fl":10,"gfl":0})"), 201), 10);
    EXPECT_EQ(rebateFigure(Json::parse(R"({"fl":10})"), 201), 10);
    EXPECT_EQ(periodText(Json::parse(R"({"year":2019,"month":10,"day":1})"), Json::parse(R"({"year":2019,"month":10,"day":7})")),
              "2019年10月1日-2019年10月7日");
}

TEST(EventRules, DoorsTiersAndFloorTexts) {
    // A door flag closes the door when its number or its whole text equals 1. "1x" is not a number
    // as a whole, and true is not taken for 1.
    for (const Json& closed : {Json(1), Json("1"), Json(1.0), Json("1.0")}) EXPECT_TRUE(doorClosed(closed)) << closed.dump();
    for (const Json& open : {Json(0), Json("0"), Json(""), Json("1x"), Json(2), Json(nullptr), Json(true)})
        EXPECT_FALSE(doorClosed(open)) << open.dump();
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(claimTier(Json(f)), f);
    // A tier must be a whole number from 1 to 6. The text "2" is refused here, although door flags
    // and floor numbers may come as text.
    for (const Json& none : {Json(0), Json(7), Json(-1), Json(2.5), Json("2")}) EXPECT_EQ(claimTier(none), 0) << none.dump();
    EXPECT_EQ(floorText(Json(3)), "第3层");
    // The second argument is the number of leaders left, so anything above 0 reads as not yet
    // killed.
    EXPECT_EQ(leaderText(Json("首领"), Json(1)), "首领(未消灭)");
    EXPECT_EQ(leaderText(Json("首领"), Json(0)), "首领(已消灭)");
    EXPECT_EQ(boardFloorText(Json("4")), "4/7层");
    EXPECT_TRUE(leaderAlive(Json(2)));
    EXPECT_FALSE(leaderAlive(Json(0)));
}

}  // namespace
