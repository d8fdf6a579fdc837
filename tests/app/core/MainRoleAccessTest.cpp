/*
 * Checks the helpers that read the main role's attributes, equipment looks and main task through
 * the current session. The fixture builds a session from fakes and keeps plain pointers to two of
 * them, so a test can change the avatar, worn items, item definitions or task states and then call
 * the helpers. Those pointers are set when the session runs its factories.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/core/Const.h"
#include "engine/Director.h"

namespace {

using apptest::FakeAvatar;
using apptest::FakeMainRole;
using apptest::FakeNetwork;

// The session owns the objects behind net and role, so both pointers are valid only until TearDown
// resets it. The avatar belongs to the fixture and is not in the world until a test assigns it to
// the role.
struct RoleFixture : ::testing::Test {
    apptest::Journal j = std::make_shared<std::vector<std::string>>();
    FakeNetwork* net = nullptr;
    FakeMainRole* role = nullptr;
    std::shared_ptr<FakeAvatar> avatar = std::make_shared<FakeAvatar>();
    std::unique_ptr<Session> s;

    void SetUp() override {
        auto o = apptest::fakeOptions(j);
        // Replaces the stock factory to note the address before ownership passes to the session.
        o.factories.netClient = [this](Session&) {
            auto n = std::make_unique<FakeNetwork>(j);
            net = n.get();
            return n;
        };
        o.factories.mainRole = [this](Session&) {
            auto r = std::make_unique<FakeMainRole>(j);
            role = r.get();
            return r;
        };
        s = std::make_unique<Session>(std::move(o));
        // Makes the session build its modules, which runs the factories above; before this net and
        // role are null.
        s->requireAll();
    }
    void TearDown() override {
        s.reset();
        engine::director().reset();
    }
};

// The role module exists here but has no avatar, so the helpers must answer with zero, empty text
// or false.
TEST_F(RoleFixture, NothingBeforeTheRoleIsInTheWorld) {
    EXPECT_EQ(game::GetMainRole(), nullptr);
    EXPECT_EQ(game::GetRoleLevel(), 0);
    EXPECT_EQ(game::GetRoleName(), "");
    EXPECT_FALSE(game::MainRoleLevelHigherThen(1));
}

TEST_F(RoleFixture, AttributesOfTheMainAvatar) {
    role->avatar = avatar;
    avatar->nums = {{Const::net_level, 45}, {Const::net_hp, 300}, {Const::net_maxhp, 500},
                    {Const::net_mp, 20}, {Const::net_maxmp, 90}, {Const::net_weapon, 21005}};
    avatar->texts = {{Const::net_name, "李逍遥"}, {Const::net_guild_name, "天下"}};
    net->fight = 98765;
    EXPECT_EQ(game::GetMainRole(), avatar.get());
    EXPECT_EQ(game::GetRoleLevel(), 45);
    EXPECT_EQ(game::GetRoleName(), "李逍遥");
    EXPECT_EQ(game::GetGuildName(), "天下");
    EXPECT_EQ(game::GetWeapon(), 21005);
    EXPECT_EQ(game::GetHP(), 300);
    EXPECT_EQ(game::GetMaxHP(), 500);
    EXPECT_EQ(game::GetMP(), 20);
    EXPECT_EQ(game::GetMaxMP(), 90);
    EXPECT_EQ(game::GetFightPoint(), 98765);
    // The comparison includes equality: level 45 passes for 45 and fails for 46.
    EXPECT_TRUE(game::MainRoleLevelHigherThen(45));
    EXPECT_FALSE(game::MainRoleLevelHigherThen(46));
}

TEST_F(RoleFixture, LookResourceIds) {
    role->avatar = avatar;
    struct Case {
        int gender;
        int expected;
    };
    // With nothing worn, the cloth look falls back to a default chosen by gender.
    for (Case c : {Case{Const::SEX_MALE, 1000}, {Const::SEX_FEMALE, 1001}}) {
        avatar->nums[Const::net_gender] = c.gender;
        EXPECT_EQ(game::GetClothSrcID(), c.expected);
        EXPECT_EQ(game::GetFashionClothSrcID(), c.expected);
    }
    // The weapon default does not follow gender: the avatar is female after the loop, and the
    // result is still 1000.
    EXPECT_EQ(game::GetWeaponSrcID(), std::make_pair(1000, 0));
    EXPECT_EQ(game::GetFashionWeaponSrcID(), 1000);

    // Worn but the definition is not cached yet: the lookup asks for it, the look waits.
    net->worn = {{Const::ITEM_CLOTH_POSITION, 30010}, {Const::ITEM_WEAPON_POSITION, 21005}};
    j->clear();
    // Cloth that is worn but not yet defined gives -1 instead of the gender default, whereas the
    // weapon keeps its default pair. Callers must handle these two cases differently.
    EXPECT_EQ(game::GetClothSrcID(), -1);
    EXPECT_EQ(game::GetWeaponSrcID(), std::make_pair(1000, 0));
    EXPECT_EQ(*j, (std::vector<std::string>{"net.itemLook 30010", "net.itemLook 21005"}));

    // Position leads to type id and type id to look, so position cloth gives 30010 and then 3301.
    // For the weapon both parts of the look are returned.
    net->defs = {{30010, {3301, 0}}, {21005, {2105, 2}}};
    EXPECT_EQ(game::GetClothSrcID(), 3301);
    EXPECT_EQ(game::GetWeaponSrcID(), std::make_pair(2105, 2));
}

TEST_F(RoleFixture, MainTaskUsableByTheUnitsDigit) {
    // No state is stored for the task yet, and that counts as not usable.
    EXPECT_FALSE(game::checkMainTaskUsable());
    struct Case {
        int state;
        bool usable;
    };
    // Only the last digit decides: 21 ends in 1 and is not usable, while 13 ends in 3 and is. The
    // digits 0 and 1 block the task; 2 and 3 allow it.
    for (Case c : {Case{1, false}, {2, true}, {21, false}, {13, true}, {0, false}}) {
        net->tasks[1000] = c.state;
        EXPECT_EQ(game::checkMainTaskUsable(), c.usable) << c.state;
    }
    EXPECT_FALSE(game::checkMainTaskPaused());
}

}  // namespace
