// The dice pass's and the tower's rules without widgets.
#include <gtest/gtest.h>

#include "app/panels/battle/TowerRules.h"

using platform::Json;

// Feeds plain numbers and Json values to the `tower` functions and compares the results, with no
// client, panel or clock. The cases sit at the edges: 10000 stays in full, 10001 becomes "1万", and
// 29999 gives "2万" because the rest is cut, not rounded.
TEST(TowerRules, ExperienceInTenThousandsOnlyAboveTenThousand) {
    for (auto [v, s] : {std::pair<int64_t, const char*>{0, "0"}, {9999, "9999"}, {10000, "10000"}, {10001, "1万"},
                        {29999, "2万"}, {123456789, "12345万"}})
        EXPECT_EQ(tower::expText(v), s) << v;
}

TEST(TowerRules, PercentInItsShortestForm) {
    for (auto [h, s] : {std::pair{250.0, "2.5%"}, {2000.0, "20%"}, {1.0, "0.01%"}, {0.0, "0%"}, {12345.0, "123.45%"}})
        EXPECT_EQ(tower::percent(h), s) << h;
}

TEST(TowerRules, BossOffsetsRepeatEveryElevenFloors) {
    const int table[11] = {0, 0, -20, 0, -15, -10, -10, -10, 0, -35, -10};
    for (int floor = 0; floor < 44; ++floor) EXPECT_EQ(tower::bossOffset(floor), table[floor % 11]) << floor;
    // Floors below zero wrap upwards: -2 reads entry 9, where a plain C++ % would give -2.
    EXPECT_EQ(tower::bossOffset(-2), table[9]);
}

TEST(TowerRules, WholeNumbersFromNumbersAndTexts) {
    EXPECT_EQ(tower::whole(Json(3.7)), 3);
    EXPECT_EQ(tower::whole(Json("12")), 12);
    EXPECT_EQ(tower::whole(Json("-4")), -4);
    // Trailing letters, values too large and booleans give no number, not 0.
    for (const Json& bad : {Json("12a"), Json(""), Json(nullptr), Json::array(), Json(1e300), Json("1e30"), Json(true)})
        EXPECT_FALSE(tower::whole(bad).has_value()) << bad.dump();
    EXPECT_EQ(tower::left(3, 5), 0);
    EXPECT_EQ(tower::left(5, 3), 2);
}

TEST(TowerRules, ItemNamesOfAList) {
    const Json items = Json::array({{{"name", "金币"}}, 7, {{"name", Json::array()}}});
    EXPECT_EQ(tower::itemName(items, 0), Json("金币"));
    // In turn: an entry that is no object, a name that is no text, and a place past the end.
    for (size_t k : {1u, 2u, 3u}) EXPECT_TRUE(tower::itemName(items, k).is_null()) << k;
    EXPECT_TRUE(tower::itemName(Json::object(), 0).is_null());
}
