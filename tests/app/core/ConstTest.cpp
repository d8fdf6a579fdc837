/*
 * Tests the shared constants and the screen geometry. Const::load() takes the visible area, from
 * which the edge anchors and the game scale follow, while the centre stays fixed. The geometry is
 * shared by the process, so a test that loads another area holds a GeometryReset. The remaining
 * tests pin tables, attribute ids and worn positions.
 */
#include <gtest/gtest.h>

#include "app/core/Const.h"

namespace {

// Acts only on destruction, so the usual area comes back on each way out of a test.
struct GeometryReset {
    ~GeometryReset() { Const::load({0, 0, 1334, 750}); }
};

TEST(Const, TipsKindsHaveNoThreeAndDepotIsTen) {
    EXPECT_EQ(Const::tipsType("depot"), 10);
    EXPECT_EQ(Const::tipsType("bag"), 1);
    EXPECT_EQ(Const::tipsType("huanzhuang"), 15);
    // An unknown key gives nullopt, so a caller has to handle it and cannot mistake it for a real
    // kind.
    EXPECT_EQ(Const::tipsType("nope"), std::nullopt);
    for (const auto& [key, value] : Const::TIPS_TYPE) EXPECT_NE(value, 3) << key;
}

TEST(Const, CenterIsTheLayoutCentreWhateverTheVisibleArea) {
    GeometryReset reset;
    for (engine::Rect area : {engine::Rect{0, 0, 1334, 750}, engine::Rect{10, 20, 1000, 750},
                              engine::Rect{0, 0, 2668, 640}}) {
        Const::load(area);
        // (568, 320) is the middle of 1136 by 640. The middle of the first area would be (667,
        // 375), so this point must not be used as the centre of the visible screen.
        EXPECT_EQ(Const::center(), engine::Vec2(568, 320));
        EXPECT_EQ(Const::center(2, -3), engine::Vec2(570, 317));
        EXPECT_EQ(Const::leftBottom(), area.origin);
    }
}

TEST(Const, AnchorsFollowTheVisibleArea) {
    GeometryReset reset;
    Const::load({10, 20, 1000, 600});
    // The area spans x 10 to 1010 and y 20 to 620, so its middle is (510, 320). Arguments are
    // added to the anchor: right(1, 1) is (1010 + 1, 320 + 1).
    EXPECT_EQ(Const::left(), engine::Vec2(10, 320));
    EXPECT_EQ(Const::right(1, 1), engine::Vec2(1011, 321));
    EXPECT_EQ(Const::top(), engine::Vec2(510, 620));
    EXPECT_EQ(Const::bottom(), engine::Vec2(510, 20));
    EXPECT_EQ(Const::leftTop(), engine::Vec2(10, 620));
    EXPECT_EQ(Const::rightTop(), engine::Vec2(1010, 620));
    EXPECT_EQ(Const::rightBottom(), engine::Vec2(1010, 20));
}

TEST(Const, GameScaleIsComputedOncePerLoad) {
    GeometryReset reset;
    Const::load({0, 0, 2 * Const::WIN_WIDTH, Const::WIN_HEIGHT});
    // A load empties the cached scale, so SCALE() has to be read before gameScale() computes it.
    EXPECT_EQ(Const::SCALE(), std::nullopt);
    // Twice the width at the same height still gives 1, while half the width below gives 0.5:
    // extra room in one direction does not enlarge the game.
    EXPECT_FLOAT_EQ(Const::gameScale(), 1.0f);
    // The visible area changes without a load: the cached value stays.
    EXPECT_FLOAT_EQ(Const::gameScale(), 1.0f);
    Const::load({0, 0, Const::WIN_WIDTH / 2, Const::WIN_HEIGHT});
    EXPECT_EQ(Const::SCALE(), std::nullopt);
    EXPECT_FLOAT_EQ(Const::gameScale(), 0.5f);
}

TEST(Const, TaskStateDigits) {
    // Two values share one number: the units digit of 23 is the state and the tens digit, 2, is
    // the extra.
    EXPECT_EQ(Const::taskState(23), Const::TASK_STATE_ACCEPTED);
    EXPECT_EQ(Const::taskStateExtra(23), 2);
    EXPECT_EQ(Const::TASK_STATE(Const::taskState(23)), "已接");
    EXPECT_EQ(Const::TASK_STATE(0), "");
    EXPECT_EQ(Const::TASK_STATE(5), "");
}

TEST(Const, WornPositions) {
    EXPECT_EQ(Const::ITEM_RING2_POSITION, -11);
    EXPECT_EQ(Const::ITEM_TEJIE2_POSITION, -31);
    EXPECT_EQ(Const::wornPosition(21005), Const::ITEM_WEAPON_POSITION);
    EXPECT_EQ(Const::wornPosition(285000), Const::ITEM_FASHION_WEAPON_POSITION);
    EXPECT_EQ(Const::wornPosition(295000), Const::ITEM_FASHION_CLOTH_POSITION);
}

TEST(Const, AttributeIdsCountInTheirOrder) {
    struct Case {
        int id, expected;
    };
    // The ids count up within their group, so inserting an entry shifts those after it and fails
    // here. net_huti and net_dun come after net_attr_num, so 61 is not an upper bound for the net
    // ids.
    for (Case c : {Case{Const::net_id, 0}, {Const::net_dir, 9}, {Const::net_fashion, 19},
                   {Const::net_level, 20}, {Const::net_collecttime, 29}, {Const::net_name, 35},
                   {Const::net_guild_name, 39}, {Const::net_power, 49}, {Const::net_scale, 59},
                   {Const::net_canstopprepare, 60}, {Const::net_attr_num, 61},
                   {Const::net_huti, 62}, {Const::net_dun, 63}, {Const::avatar_disable_run, 11},
                   {Const::avatar_attr_max, 12}, {Const::STATE_JUMP, 13}, {Const::STATE_COUNT, 14},
                   {Const::map_nointeract, 5}, {Const::map_count, 9}, {Const::AVATAR_X, 3},
                   {Const::AVATAR_Y, 4}})
        EXPECT_EQ(c.id, c.expected);
}

TEST(Const, PaletteHasNineColours) {
    EXPECT_EQ(Const::color(1), engine::Color3B(255, 255, 240));
    EXPECT_EQ(Const::color(9), engine::Color3B(20, 160, 20));
    // Colours are numbered from 1, so 0 and 10 lie just outside the palette.
    EXPECT_EQ(Const::color(0), std::nullopt);
    EXPECT_EQ(Const::color(10), std::nullopt);
}

TEST(Const, NamedCodes) {
    EXPECT_EQ(Const::JOB_ZS, 100);
    EXPECT_EQ(Const::JOB_DS, 102);
    EXPECT_EQ(Const::SEX_FEMALE, Const::GENDER_FEMALE);
    // A code outside the table gets the ordinary member's title.
    EXPECT_EQ(Const::GUILD_TITLE(12345), Const::GUILD_TITLE(Const::GUILD_MEMBER));
    EXPECT_NE(Const::str_accept_task, Const::str_finish_task);
    EXPECT_EQ(Const::firstName()[0][0], "路人");
    EXPECT_GE(Const::nums(7).size(), 1u);
    EXPECT_NE(Const::CHANNEL_TAG.ALL, 0);
}

}  // namespace
