// Local play of each job: the role enters with the job and gender chosen at its creation, its drawn
// name of that gender, and its automatic fight kills a monster of the local world.
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include <algorithm>
#include <string>

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "native/GameDefs.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"

namespace {

using localplay::LocalPlay;

struct Case {
    const char* account;
    int job, gender;  // the tabs: 1 to 3, 1 or 2
};

struct Jobs : LocalPlay, ::testing::WithParamInterface<Case> {
    int kills = 0;

    // A finger picks the job and gender tabs (1-based) on the creation screen.
    void createAs(const std::string& account, int job, int gender) {
        game::vars().mAccount = account;
        creation.job = job;
        creation.gender = gender;
        testserver::playWorldOf(play).live->onKilled = [this](uint32_t, const testserver::World::Actor&) { ++kills; };
        app->run();
        scenes::SceneCreateRole* scene = nullptr;
        ASSERT_TRUE(play_until([&] { return (scene = testenv::CreateRoleAs::screen()) && creation.done; }, 20000))
            << app->currentSceneName();
        ASSERT_EQ(scene->job(), job);
        ASSERT_EQ(scene->gender(), gender);
        ASSERT_TRUE(play_until([&] { return app->currentSceneName() == "MainScene" && me() && avatar(); }, 20000))
            << app->currentSceneName();
    }
};

TEST_P(Jobs, ANewRoleEntersAsCreatedAndItsAutomaticFightKillsAMonster) {
    const Case c = GetParam();
    createAs(c.account, c.job, c.gender);
    if (HasFatalFailure()) return;
    // The world and the client's record both hold the chosen job and gender.
    const int jobCode = 99 + c.job, genderCode = 199 + c.gender;
    EXPECT_EQ(me()->attr(native::net_job), jobCode);
    EXPECT_EQ(me()->attr(native::net_gender), genderCode);
    const testserver::World::Actor* role = testserver::playWorldOf(play).world->actor(me()->id());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->job, jobCode);
    EXPECT_EQ(role->gender, genderCode);
    EXPECT_EQ(role->look, testserver::World::bodyLook(jobCode, genderCode));
    // The drawn name ends with a given name of that gender.
    const std::string name = me()->name();
    const auto& given = Const::firstName()[size_t(c.gender - 1)];
    EXPECT_TRUE(std::any_of(given.begin(), given.end(), [&](std::string_view g) {
        return name.size() > g.size() && name.compare(name.size() - g.size(), g.size(), g) == 0;
    })) << name;

    // Automatic fighting finds a hen near the entry and kills it.
    ASSERT_TRUE(play_until([&] { return !cc().getNearGhost(native::GHOST_MONSTER).empty(); }, 2000));
    MainRole::current()->startAutoFight();
    EXPECT_TRUE(play_until([&] { return kills > 0; }, 60000)) << "no kill";
    MainRole::current()->stopAutoFight();
    EXPECT_TRUE(net().state().mCharacter.mCurExperience.value_or(0) > 0 || net().state().mCharacter.mLevel.value_or(1) > 1);
}

// A female mage, a male taoist and a female warrior.
INSTANTIATE_TEST_SUITE_P(EveryJob, Jobs,
                         ::testing::Values(Case{"mage", 2, 2}, Case{"taoist", 3, 1}, Case{"warrior", 1, 2}),
                         [](const auto& info) { return std::string(info.param.account); });

}  // namespace
