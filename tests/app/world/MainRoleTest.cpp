/*
 * Drives the main role's accessors and rules in a world with a test clock. Tests place actors with
 * put(), write values into the returned net record and then ask role() for answers. The attribute
 * getters and isDead() follow the record at once, while mID, mX, mY and mJob form a snapshot that
 * changes only when updateAttr() copies it or a test writes a field itself. Cool-down checks
 * compare the game time with request times kept in the net state, so these tests choose exact
 * offsets from a single reading of the clock.
 */
#include "WorldFixture.h"

#include "app/services/MainScreen.h"
#include "native/GameDefs.h"

namespace {
using worldtest::Fixture;
using MainRoleTest = Fixture;

// A text attribute still answers with a string variant when there is no avatar, so a caller may
// take the text out without first testing for a role. The action checks answer false.
TEST_F(MainRoleTest, WithoutAMainAvatarAccessorsAnswerNeutralValues) {
    EXPECT_EQ(role().getMainRole(), nullptr);
    EXPECT_EQ(role().getAttrInt(native::net_level), 0);
    EXPECT_EQ(role().getAttrText(native::net_name), "");
    EXPECT_TRUE(std::holds_alternative<std::string>(role().getAttr(native::net_name)));
    EXPECT_FALSE(role().isDead());
    EXPECT_EQ(role().refreshSnapshot(), nullptr);
    // Skill 100 is refused here for want of an avatar. With one, the same skill without an earlier
    // request is ready, as SkillCoolDownCheck shows.
    EXPECT_FALSE(role().isSkillCDOk(100));
    EXPECT_FALSE(role().startAutoMoveToMap("", 3, 3, 0));
}

TEST_F(MainRoleTest, AttributesAndSnapshotComeFromTheCachedAvatar) {
    native::NetGhost& me = put(7, native::GHOST_THIS, 12, 9, "勇者");
    me.setNetValue(native::net_job, int64_t(101));
    me.setNetValue(native::net_level, int64_t(33));
    ASSERT_NE(role().getMainRole(), nullptr);
    EXPECT_EQ(role().getMainRole()->numAttr(native::net_level), 33);
    EXPECT_EQ(role().getAttrText(native::net_name), "勇者");
    // Copies the avatar's values into the snapshot. getPublicCd() below depends on it: job 101
    // gives 600 ms.
    role().updateAttr();
    EXPECT_EQ(role().mID, 7u);
    EXPECT_EQ(role().mX, 12);
    EXPECT_EQ(role().mY, 9);
    EXPECT_EQ(role().mJob, 101);
    EXPECT_EQ(role().getPublicCd(), 600);
    // No second updateAttr() is needed, because isDead() looks at the live record and not at the
    // snapshot.
    me.setNetValue(native::net_dead, int64_t(1));
    EXPECT_TRUE(role().isDead());
    // initVar drops the cached avatar and the control state; the snapshot stays.
    role()._aimGhostID = 5;
    role().initVar();
    EXPECT_EQ(role()._aimGhostID, 0u);
    EXPECT_EQ(role().mID, 7u);
}

TEST_F(MainRoleTest, CoolDownTables) {
    // Ids 208 and 999 both answer 960, although 208 directly follows 207 with its 650:
    // neighbouring ids say nothing about each other.
    struct Case {
        int skill, ms;
    } cases[] = {{100, 650}, {103, 650}, {104, 8000}, {105, 10000}, {106, 10000}, {202, 1000},
                 {207, 650}, {301, 650}, {307, 650}, {999, 960}, {208, 960}};
    for (const Case& c : cases) EXPECT_EQ(MainRole::getSkillCD(c.skill), c.ms) << c.skill;
    // The jobs 0 and 777 get the same 480 ms as job 100. Setting mJob directly is enough, since
    // the public cool-down needs no avatar.
    for (auto [job, ms] : {std::pair{100, 480}, {101, 600}, {102, 600}, {0, 480}, {777, 480}}) {
        role().mJob = job;
        EXPECT_EQ(role().getPublicCd(), ms) << job;
    }
}

TEST_F(MainRoleTest, SkillCoolDownCheck) {
    put(7, native::GHOST_THIS);
    const int64_t now = game::getTime();
    EXPECT_TRUE(role().isSkillCDOk(100)) << "never requested counts as time 0";
    // Skill 202 cools down for 1000 ms. With 999 ms elapsed it is refused, and with exactly 1000
    // it passes, so the limit itself counts as ready.
    net().state().m_skillCD[202] = now - 999;
    EXPECT_FALSE(role().isSkillCDOk(202));
    net().state().m_skillCD[202] = now - 1000;
    EXPECT_TRUE(role().isSkillCDOk(202));
    native::PixesMainAvatar* me = ghosts().getMainAvatar();
    // An avatar in the middle of an attack or a cast blocks skills whatever their cool-down: skill
    // 100 has no request time in this test and is refused all the same.
    for (int state : {native::STATE_ATTACK, native::STATE_MAGIC}) {
        if (state == native::STATE_ATTACK) me->attack(4, 0);
        else me->castMagic(4);
        for (int i = 0; i < 2; ++i) ghosts().update(1.0 / 60);
        ASSERT_EQ(me->PAttr(native::avatar_state), state);
        EXPECT_FALSE(role().isSkillCDOk(100)) << state;
        // Sixty frames of 1/60 s let the action run out, so the avatar is idle again before the
        // next state is tried.
        for (int i = 0; i < 60; ++i) ghosts().update(1.0 / 60);
        clock->advance(1000);
        ASSERT_EQ(me->PAttr(native::avatar_state), native::STATE_IDLE);
        EXPECT_TRUE(role().isSkillCDOk(100));
    }
}

TEST_F(MainRoleTest, StatusesAndTheReviveRingTimer) {
    role().setStatus(12, 30, 2);
    ASSERT_EQ(role().statusList().count(12), 1u);
    EXPECT_EQ(role().statusList().at(12).param, 2);
    EXPECT_EQ(role().statusList().at(12).curtime, 1000);
    // A duration of 0 removes the status set above, and a negative one adds nothing.
    role().setStatus(12, 0, 0);
    role().setStatus(13, -1, 0);
    EXPECT_TRUE(role().statusList().empty());

    // The skill wheel of the live session, recorded; absent until it is provided.
    struct Wheel final : services::SkillWheel {
        std::vector<int> told;
        void switchPanelState(double, const std::string&) override {}
        void setToState(const std::string&) override {}
        void switchGuajiBtn(bool) override {}
        void setGuajiEffect(bool) override {}
        void openTejieBuff(int seconds) override { told.push_back(seconds); }
        void resetSkillPos(const platform::Json&) override {}
    } wheel;
    // Status 55 starts the ring timer. Setting it again with 40 replaces the 20 that has not yet
    // been told, so the wheel hears only the latest value.
    role().setStatus(55, 20, 1);
    step(2.5);
    EXPECT_TRUE(role().reviveRingTimerRunning()) << "keeps ticking until the wheel is loaded";
    role().setStatus(55, 40, 1);
    // The token is declared after the wheel and is therefore destroyed before it.
    auto token = session->provided().provide<services::SkillWheel>(&wheel);
    step(1.1);
    EXPECT_EQ(wheel.told, std::vector<int>{40});
    EXPECT_FALSE(role().reviveRingTimerRunning());
    step(2.0);
    EXPECT_EQ(wheel.told, std::vector<int>{40}) << "told once";
}

// A maximum of 0 gives 100 percent instead of a division by zero, so an unfilled record doesn't
// look like low health. With a maximum of 120, 30 points make 25 percent.
TEST_F(MainRoleTest, HpAndMpPercentWithoutAMaximumAreNotBelowAnyThreshold) {
    native::NetGhost& me = put(7, native::GHOST_THIS);
    me.setNetValue(native::net_hp, int64_t(30));
    me.setNetValue(native::net_maxhp, int64_t(0));
    me.setNetValue(native::net_mp, int64_t(0));
    me.setNetValue(native::net_maxmp, int64_t(0));
    EXPECT_DOUBLE_EQ(role().hpPercent(), 100);
    EXPECT_DOUBLE_EQ(role().mpPercent(), 100);
    me.setNetValue(native::net_maxhp, int64_t(120));
    EXPECT_DOUBLE_EQ(role().hpPercent(), 25);
}

}  // namespace

namespace {
using MainRoleRules = worldtest::Fixture;

TEST_F(MainRoleRules, PublicCoolDownEndsExactlyAtItsLength) {
    put(7, native::GHOST_THIS);
    // Fills mJob from the record first, since the length of the public cool-down is chosen by job.
    role().updateAttr();
    const int64_t now = game::getTime();
    const int cd = role().getPublicCd();
    EXPECT_TRUE(role().isPublicCDOk(now - cd)) << "a cast exactly at the cool-down passes";
    EXPECT_FALSE(role().isPublicCDOk(now - cd + 1));
    EXPECT_TRUE(role().isPublicCDOk(now - cd - 1));
}

// Both the x and the y distance may be at most 1. From 5,5 the diagonal 4,6 and the role's own
// tile collect, while 7,5 fails at a distance of 2 on one axis alone.
TEST_F(MainRoleRules, CollectingNeedsAnAdjacentTile) {
    put(7, native::GHOST_THIS, 5, 5);
    struct Case {
        int x, y;
        bool collects;
    };
    for (const Case& c : {Case{7, 5, false}, Case{5, 3, false}, Case{7, 7, false}, Case{6, 5, true}, Case{4, 6, true},
                          Case{5, 5, true}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        native::NetGhost& herb = put(9, native::GHOST_MONSTER, c.x, c.y, "草药");
        herb.setNetValue(native::net_collecttime, int64_t(3));
        // Cleared for every case, so that a collection begun by an earlier one cannot influence
        // the answer.
        net().state().m_bCollecting = false;
        EXPECT_EQ(role().checkCollect(9), c.collects);
    }
}
}  // namespace
