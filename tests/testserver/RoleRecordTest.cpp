// The role's record in the living world: its job on the character record and in the skills it
// learns, and the blows its attack makes against a monster's defence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveFixture.h"
#include "testserver/RoleView.h"

namespace {

using namespace livetest;

// A role's job rides on its character record, and the skills of its own job open at its level-ups.
TEST(LiveWorld, ARoleEntersWithItsJobAndLearnsItsJobsSkillsAsItLevels) {
    const struct {
        int job, gender, skillAt3;
    } cases[] = {{100, 201, 103}, {101, 201, 202}, {102, 200, 302}};
    for (const auto& c : cases) {
        Live t(R"({"name": "鸡", "map": "novice", "hp": 15, "exp": 25, "moveMs": 100000, "at": [[6, 12]]})");
        t.world.enterGame(*t.server.session(), 1, "我", "novice", 5, 12, c.job, c.gender);
        ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyCharacterLoad).empty(); })) << c.job;
        auto load = t.client.of(np::cNotifyCharacterLoad).front();
        load.readUInt();
        load.readString();
        EXPECT_EQ(load.readInt(), c.job);
        EXPECT_EQ(load.readInt(), c.gender);
        t.attack(t.monster());
        ASSERT_TRUE(t.until([&] { return t.live->progress(1)->level >= 3; })) << c.job;
        std::vector<int> skills;
        for (const auto& p : pushesOf(t.client, "FunManager"))
            if (p.value("cmd", std::string()) == "openSkill") {
                EXPECT_EQ(p["data"]["job"], c.job);
                skills.push_back(p["data"]["skill"].get<int>());
            }
        EXPECT_EQ(skills, std::vector<int>{c.skillAt3}) << c.job;
    }
}

// A blow is a roll within the role's attack less the monster's defence (at least 1); a heavy blow
// is that many times as strong, never the size of another world.
TEST(LiveWorld, BlowsFollowTheAttackAndTheDefence) {
    const struct {
        int ac;
        std::vector<int> told;  // the injuries' HP changes of three blows, the second heavy
    } cases[] = {{0, {-20, -60, -20}}, {5, {-15, -45, -15}}, {30, {-1, -3, -1}}};
    for (const auto& c : cases) {
        Live t(R"({"name": "鹿", "map": "novice", "hp": 1000, "ac": )" + std::to_string(c.ac) +
                   R"(, "moveMs": 100000, "attackMs": 100000, "at": [[21, 12]]})",
               {}, {}, R"("heavyEvery": 2, "heavyTimes": 3, )");
        t.enter(20, 12);
        const uint32_t deer = t.monster();
        std::vector<int> told;
        for (size_t k = 1; k <= 3; ++k) {
            t.attack(deer);
            ASSERT_TRUE(t.until([&] {
                told.clear();
                for (auto b : t.client.of(np::cNotifyInjury))
                    if (b.readUInt() == deer) b.readInt(), told.push_back(b.readInt());
                return told.size() == k;
            })) << c.ac;
        }
        EXPECT_EQ(told, c.told) << "defence " << c.ac;
        // The role's sheet holds the attack the blows came from.
        const auto view = t.live->roleView(1);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->attrs[testserver::attr::kDC], 20);
        EXPECT_EQ(view->attrs[testserver::attr::kMaxDC], 20);
    }
}
}  // namespace
