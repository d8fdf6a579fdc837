/*
 * Feeds server messages to a Fixture and checks what the client made of them: stored state, raised
 * events, and the calls its recording role, panels and hooks received. The death and injury tests
 * call enterWorld first, which empties those recorders, so each expected list holds only what the
 * test itself caused. Delayed effects are reached by moving the manual clock with step, never by
 * waiting. The skill, task and war tests need no map and read the tables in net->state() directly.
 */
#include "GameStateFixture.h"

namespace st = testserver::state;

namespace {
// A boss the main role targets, standing on the map.
void bossInSight(gs::Fixture& f, uint32_t id) {
    // The cloth number is what later identifies the actor's sound: 88 here comes back as "die:88".
    f.deliver(st::mapMeet({.id = int32_t(id), .type = 502, .name = "魔王", .x = 7, .y = 7, .boss = true, .cloth = 88}));
    f.role.aim = id;
}
}  // namespace

TEST(Death, BossOnAVMapClosesFrameThenEffectAtPoint8ThenBoxAt1Point5) {
    gs::Fixture f;
    f.enterWorld("v001");
    bossInSight(f, 70);
    native::PixesGhost* view = f.ghosts.getPixesGhostByID(70);
    ASSERT_TRUE(view);
    f.deliver(st::die(70));
    EXPECT_EQ(f.panels.calls, (std::vector<std::string>{"close:Panel_ghosthead", "die:88"}));
    EXPECT_TRUE(f.hooksCalled.empty());

    // Steps are 10 ms, so 0.79 s ends at 790 ms and one further step lands exactly on 800. The
    // next pair does the same around 1500 ms, which pins each delay to a single tick.
    f.step(0.79);
    EXPECT_FALSE(view->getChildByName("__effect_die"));
    f.step(0.01);
    EXPECT_TRUE(view->getChildByName("__effect_die")) << "death effect at 0.8 s";
    f.step(0.69);
    EXPECT_TRUE(f.hooksCalled.empty());
    f.step(0.01);
    EXPECT_EQ(f.hooksCalled, std::vector<std::string>{"showBox"}) << "activity box at 1.5 s";
    // Running well past the mark shows that the box is raised once and not repeated.
    f.step(2.0);
    EXPECT_EQ(f.hooksCalled.size(), 1u);
}

TEST(Death, SameBossOnABattleFieldOpensNoBox) {
    gs::Fixture f;
    f.enterWorld("smzc");
    bossInSight(f, 71);
    f.deliver(st::die(71));
    // Two seconds pass both delays of the previous test, so a box would have shown by now.
    f.step(2.0);
    EXPECT_TRUE(f.hooksCalled.empty());
    EXPECT_EQ(f.panels.calls, (std::vector<std::string>{"close:Panel_ghosthead", "die:88"}));
}

TEST(Death, ActorGoneBeforeTheEffectGetsNone) {
    gs::Fixture f;
    f.enterWorld("v001");
    bossInSight(f, 72);
    f.deliver(st::die(72));
    f.deliver(st::mapBye(72));
    f.step(4.0);  // the timers find no actor and do nothing
    EXPECT_FALSE(f.ghosts.getPixesGhostByID(72));
}

TEST(Death, OwnDeathAndGatheringStop) {
    gs::Fixture f;
    f.enterWorld("v001");
    f.listen({Notify::EVENT_SELF_DEAD, Notify::EVENT_SELF_HPMP_CHANGE, Notify::EVENT_STOP_PROGRESS});
    // Id 1 is the fixture's default roleId, which makes this the player's own death.
    f.deliver(st::die(1));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_SELF_DEAD", "EVENT_SELF_HPMP_CHANGE"}));

    f.got.clear();
    f.deliver(st::mapMeet({.id = 80, .type = 502, .name = "矿", .x = 6, .y = 6}));
    // With collectTarget equal to the id, the fake role answers that this actor can be gathered;
    // that separates it from an ordinary kill although it is also the aim.
    f.role.collectTarget = 80;
    f.role.aim = 80;
    f.net->state().m_bCollecting = true;
    f.deliver(st::die(80));
    EXPECT_EQ(f.names(), std::vector<std::string>{"EVENT_STOP_PROGRESS"});
    EXPECT_FALSE(f.net->state().m_bCollecting);
    EXPECT_TRUE(f.panels.calls.empty()) << "a gathering target plays no death sound";
}

TEST(Injury, OwnInjuryAndMonsterHurtSound) {
    gs::Fixture f;
    f.enterWorld("v001");
    f.listen({Notify::EVENT_SELF_INJURE});
    f.deliver(st::mapMeet({.id = 90, .type = 502, .name = "鹿", .x = 6, .y = 6, .cloth = 12}));
    f.role.calls.clear();
    // The arguments are the one hurt, what is left, the change and the one who struck: 90 is
    // reported as the attacker.
    f.deliver(st::injury(1, 50, -10, 90));
    EXPECT_EQ(f.names(), std::vector<std::string>{"EVENT_SELF_INJURE"});
    EXPECT_EQ(f.role.calls, std::vector<std::string>{"attackedBy:90"});
    f.deliver(st::injury(90, 40, -60, 1));
    // The first blow leaves 40 and is heard; this one takes those 40, leaves 0 and adds no second
    // entry.
    f.deliver(st::injury(90, 0, -40, 1));
    EXPECT_EQ(f.panels.calls, std::vector<std::string>{"injury:12"}) << "no hurt sound for the killing blow";
}

TEST(Skills, DescriptionsChangesAndResults) {
    gs::Fixture f;
    f.listen({Notify::EVENT_SKILL_CHANGE, Notify::EVENT_STOP_PROGRESS});
    auto desp = [](int id, const char* name) {
        testserver::Writer w(NetProtocol::cNotifySkillDesp);
        w.i(id).z(name).z("d");
        // Each of the fifteen numbers equals its own position, so a field read from the wrong
        // place shows at once: mUseRange must be 7, the eighth.
        for (int k = 0; k < 15; ++k) w.i(k);
        return w;
    };
    f.deliver(desp(201, "a"));
    f.deliver(desp(202, "b"));
    // A repeated id replaces its entry in place: the list stays at two and index 0 now carries
    // "c".
    f.deliver(desp(201, "c"));
    ASSERT_EQ(f.net->state().m_skillsDesp.size(), 2u);
    EXPECT_EQ(f.net->state().m_skillsDesp[0].mName, "c");
    EXPECT_EQ(f.net->state().m_skillsDesp[0].mUseRange, 7);

    f.deliver(st::skillChange(103, 1));
    EXPECT_TRUE(f.role.calls.empty()) << "a passive skill never stops auto-fight";
    f.deliver(st::skillChange(201, 1));
    f.deliver(st::skillChange(201, 2));
    EXPECT_EQ(f.role.calls, (std::vector<std::string>{"refreshAvatarIfMissing", "stopAutoFight"}));
    EXPECT_EQ(f.net->state().m_netSkill.at(201).mLevel, 2);

    f.net->state().m_IsWaBao = true;
    f.deliver(testserver::Writer(NetProtocol::cResUseSkill).i(0).i(201));
    // Nothing cleared the recorder since listen, so this exact list also proves that the earlier
    // skill changes raised neither event.
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_SKILL_CHANGE", "EVENT_STOP_PROGRESS"}));
    EXPECT_EQ(f.got[0].data, (platform::Json{{"result", 0}, {"skill", 201}}));

    testserver::Writer status(NetProtocol::cNotifyStatusDef);
    // Status 12 with two levels follows. Records are keyed by id * 1000 + level, giving 12001 and
    // 12002, and the first number of level 2 is 2 * 100 + 0 = 200, its icon.
    status.i(12).i(2);
    for (int lv : {1, 2}) {
        status.i(lv);
        for (int k = 0; k < 17; ++k) status.i(lv * 100 + k);
        status.z("护体");
    }
    f.deliver(status);
    ASSERT_EQ(f.net->state().mStatusDesp.count(12002), 1u);
    EXPECT_EQ(f.net->state().mStatusDesp.at(12002).mIcon, 200);
    EXPECT_EQ(f.net->state().mStatusDesp.at(12001).mName, "护体");
}

TEST(Tasks, StoredWithDecodedDescriptionAndNpcMarks) {
    gs::Fixture f;
    f.listen({Notify::EVENT_TASK_CHANGE, Notify::EVENT_FRESH_NPC_FLAG});
    f.deliver(st::taskChange(1000, 23, "主线", R"({"task_name":"主线","accepter":"老兵","doner":"村长"})"));
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_TASK_CHANGE", "EVENT_FRESH_NPC_FLAG", "EVENT_FRESH_NPC_FLAG"}));
    EXPECT_EQ(f.got[0].data["cur_id"], 1000);
    EXPECT_EQ(f.got[1].data["srcname"], "老兵");
    EXPECT_EQ(f.got[2].data["srcname"], "村长");
    EXPECT_EQ(f.net->state().mTasks.at(1000).mInfo["task_name"], "主线");
    // The stored 23 reads back as its tens and units, 2 and 3.
    EXPECT_EQ(f.net->checkTaskState(1000), std::make_pair(2, 3));

    f.got.clear();
    f.deliver(st::taskChange(1000, 5, "主线", ""));
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.net->state().mTasks.at(1000).mState, 23) << "an empty description leaves the older record";

    platform::LogCapture cap;
    // Unreadable JSON still stores the task, with empty info and a log line naming it, unlike an
    // empty description, which changes nothing.
    f.deliver(st::taskChange(2000, 2, "支线", "{bad"));
    EXPECT_EQ(f.net->state().mTasks.count(2000), 1u);
    EXPECT_TRUE(f.net->state().mTasks.at(2000).mInfo.empty());
    EXPECT_TRUE(cap.contains("task 2000"));
}

TEST(WarAndSlave, Stored) {
    gs::Fixture f;
    f.deliver(testserver::Writer(NetProtocol::cNotifyWarInfo).i(2).z("王城盟").z("王"));
    EXPECT_EQ(f.net->state().mWarState, 2);
    EXPECT_EQ(f.net->state().mKingGuild, "王城盟");
    f.deliver(testserver::Writer(NetProtocol::cNotifySlaveState).i(1));
    EXPECT_EQ(f.net->state().mSlaveState, 1);
}
