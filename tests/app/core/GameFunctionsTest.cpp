/*
 * Pins down the free helper functions in the game namespace: colour splitting, text cleaning,
 * directions between points, steps on the grid and elapsed time. Most tests are tables of inputs
 * and results. The clock test also changes the shared game variables and resets them when it ends.
 */
#include <gtest/gtest.h>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "platform/Clock.h"

namespace {

// 0xE90908 splits into E9 = 233, 09 = 9 and 08 = 8. A top byte such as FF is ignored, and
// getColor4 sets alpha to 255 itself.
TEST(GameColours, ChannelsOfTheLowest24Bits) {
    EXPECT_EQ(game::getColor(0xE90908), engine::Color3B(233, 9, 8));
    EXPECT_EQ(game::getColor4(0xE90908), engine::Color4B(233, 9, 8, 255));
    EXPECT_EQ(game::getColor(0xFFE90908), engine::Color3B(233, 9, 8));
    EXPECT_EQ(game::getColor(0), engine::Color3B(0, 0, 0));
}

TEST(GameTexts, ClearHtmlText) {
    struct Case {
        const char* in;
        const char* out;
        int tags;
    };
    // Stray brackets are dropped but not counted. In "<<x>y" the first "<" goes as a stray and
    // "<x>" as a tag, which leaves "y" and a count of 1.
    for (Case c : {Case{"<font color='#ff0000'>红</font>字>", "红字", 2},
                   {"plain", "plain", 0}, {"a<b", "ab", 0}, {"<<x>y", "y", 1},
                   {"<a><b></b>", "", 3}, {"", "", 0}}) {
        auto [text, n] = game::clearHtmlText(c.in);
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(n, c.tags) << c.in;
    }
    EXPECT_EQ(game::clearNumStr("骷髅12战将3"), "骷髅战将");
}

TEST(GameDirections, SectorTables) {
    struct Case {
        engine::Vec2 to;
        int logic, pixes;
    };
    using namespace Const;
    // The two functions differ in the sign of y: a positive y is down for the logic direction and
    // up for the pixel one. The 16.7 and 26.6 degree cases bracket the edge between two sectors.
    for (Case c : {Case{{1, 0}, DIR_RIGHT, DIR_RIGHT},
                   {{1, 1}, DIR_DOWN_RIGHT, DIR_UP_RIGHT},
                   {{0, 1}, DIR_DOWN, DIR_UP},
                   {{-1, 1}, DIR_DOWN_LEFT, DIR_UP_LEFT},
                   {{-1, 0}, DIR_LEFT, DIR_LEFT},
                   {{-1, -1}, DIR_UP_LEFT, DIR_DOWN_LEFT},
                   {{0, -1}, DIR_UP, DIR_DOWN},
                   {{1, -1}, DIR_UP_RIGHT, DIR_DOWN_RIGHT},
                   {{10, 3}, DIR_RIGHT, DIR_RIGHT},            // ~16.7 degrees
                   {{10, -3}, DIR_RIGHT, DIR_RIGHT},           // ~343.3 degrees
                   {{10, 5}, DIR_DOWN_RIGHT, DIR_UP_RIGHT},    // ~26.6 degrees
                   {{0, 0}, DIR_UP, DIR_DOWN}}) {               // equal points
        EXPECT_EQ(game::getLogicDirection({0, 0}, c.to), c.logic) << c.to.x << "," << c.to.y;
        EXPECT_EQ(game::getPixesDirection({0, 0}, c.to), c.pixes) << c.to.x << "," << c.to.y;
    }
    // Equal points have no angle, yet the direction functions above still answer, with the same
    // result as for {0, -1}.
    EXPECT_EQ(game::getAngle({0, 0}, {0, 0}), std::nullopt);
    EXPECT_DOUBLE_EQ(*game::getAngle({0, 0}, {0, -1}), 270.0);
    EXPECT_DOUBLE_EQ(*game::getAngle({5, 5}, {6, 5}), 0.0);
}

TEST(GameDirections, Steps) {
    struct Case {
        int dir, n, x, y;
        std::pair<int, int> out;
    };
    // Each case moves n cells along dir: direction 2 with n = 4 takes (10, 10) to (14, 10), and
    // direction 7 lowers both coordinates. Directions 8 and -1 lie outside the table and leave the
    // point unchanged.
    for (Case c : {Case{2, 4, 10, 10, {14, 10}}, {7, 1, 10, 10, {9, 9}}, {0, 2, 5, 5, {5, 3}},
                   {3, 1, 0, 0, {1, 1}}, {5, 3, 0, 0, {-3, 3}}, {4, 0, 7, 7, {7, 7}},
                   {8, 1, 7, 7, {7, 7}}, {-1, 1, 7, 7, {7, 7}}})
        EXPECT_EQ(game::getDirectionPoint(c.dir, c.n, c.x, c.y), c.out) << c.dir;
}

TEST(GameClock, SkipTimeCountsFromTheLastConnect) {
    platform::ScopedManualClock clock(5000);
    game::Vars& v = game::vars();
    v.initTime.reset();
    EXPECT_EQ(game::getTime(), 5000);
    // With no connect time stored the elapsed time is 0, not the clock value of 5000.
    EXPECT_EQ(game::getSkipTime(), 0);
    v.initTime = 5000;
    clock->advance(1234);
    // The clock now stands at 6234, and 6234 - 5000 = 1234.
    EXPECT_EQ(game::getSkipTime(), 1234);
    v.initTime.reset();
}

}  // namespace
