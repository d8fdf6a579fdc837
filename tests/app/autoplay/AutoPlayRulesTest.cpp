// Rules of the automatic play one by one: reach, skill choice, target order, fight-back, pick
// lists and their order, the route search.
#include "AutoPlayFixture.h"

namespace aptest {
namespace {

using autoplay::AutoPlay;
// The first four ints of this request are the skill, the tile x, the tile y and the target id,
// with 0 as the id when no actor is aimed at.
constexpr uint16_t kUseSkill = 0x70C0;
constexpr uint16_t kPickUp = 0x7080;

struct Rules : Play {
    Rules() {
        enterWorld("tiny");
        placeMe(5, 5);
        net->state().mCastSkillTime = 0;
        // Copies the tile into the role. A later setJob changes only the ghost's attribute, and
        // mr.mJob follows at the next refreshSnapshot, so tests that need it there call that
        // again.
        mr.refreshSnapshot();
    }
    // Fills both places: m_netSkill records the skill as learned, and m_skillsDesp gives its use
    // range. The description is appended, so learning the same skill twice would leave two
    // entries.
    void learn(int skill, int range = 1) {
        net->state().m_netSkill[skill] = NetSkill{skill, 1, 0, 0};
        SkillDesp d;
        d.skill_id = skill;
        d.mUseRange = range;
        net->state().m_skillsDesp.push_back(d);
    }
};

// In these cases a tile is in reach when it is at most two away and lies on the same row, column
// or diagonal. Offset 2,2 passes, while 2,1 fails although it is nearer, and 3,0 is too far.
TEST(AutoPlayReach, WarriorReachShape) {
    struct Case {
        int dx, dy;
        bool in;
    } cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, true}, {2, 2, true}, {1, 2, false}, {2, 1, false}, {3, 0, false},
                 {0, -2, true}, {-2, 2, true}, {-1, -2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(AutoPlay<Role>::checkZSAttackPos(5, 5, 5 + c.dx, 5 + c.dy), c.in) << c.dx << "," << c.dy;
}

TEST(AutoPlayReach, RangedSkillNeedsBothAxesWithinReach) {
    struct Case {
        int x, y;
        bool sent;
        int closeIn;
    } cases[] = {
        {7, 7, true, 0},    // both axes within 4
        {6, 12, false, 4},  // one axis close only: out of reach, close in
        {12, 6, false, 4},
        {5, 9, true, 0},
        {5, 5, false, 1},   // on the role's own tile: one-tile close-in
    };
    // A fresh fixture for each case, so that no request, target or close-in distance carries over
    // from the one before.
    for (const Case& c : cases) {
        Rules f;
        f.setJob(101);
        f.learn(201, 4);
        f.put(50, native::GHOST_MONSTER, c.x, c.y, "鹿");
        // Brings the job set above into mr.mJob before the cast is tried.
        f.mr.refreshSnapshot();
        f.ap->startAutoCastSkill();
        auto reqs = f.sent(kUseSkill, 4);
        ASSERT_EQ(!reqs.empty(), c.sent) << c.x << "," << c.y;
        if (c.sent) {
            EXPECT_EQ(reqs[0], (std::vector<int64_t>{201, c.x, c.y, 50}));
        }
        // The close-in distance stays 0 when the skill was sent. Otherwise it is the skill's
        // range, 4 for the monster at 6,12, or 1 when the monster shares the role's tile.
        EXPECT_EQ(f.mr._moveToNearAttack, c.closeIn) << c.x << "," << c.y;
        // The monster becomes the target even when it is too far away to be hit.
        EXPECT_EQ(f.mr._aimGhostID, 50u);
    }
}

// The role stands at 5,5. A monster at 7,7 is offset 2,2 and gets the request, while one at 6,7 is
// offset 1,2, so the role follows it and sends nothing.
TEST(AutoPlayReach, WarriorManualCastFollowsAtKnightsMove) {
    Rules f;
    f.setJob(100);
    f.put(50, native::GHOST_MONSTER, 7, 7);
    f.mr._aimGhostID = 50;
    f.ap->useSkill(100);
    EXPECT_EQ(f.sent(kUseSkill, 4).size(), 1u);  // two tiles diagonally: hit
    Rules g;
    g.setJob(100);
    g.put(50, native::GHOST_MONSTER, 6, 7);
    g.mr._aimGhostID = 50;
    g.ap->useSkill(100);
    EXPECT_TRUE(g.sent(kUseSkill, 4).empty());
    EXPECT_EQ(g.mr._followTarget, 50u);
    g.mr._rockCliecked = true;  // joystick held: requested anyway
    g.ap->useSkill(100);
    EXPECT_EQ(g.sent(kUseSkill, 4).size(), 1u);
}

// Direction 2 points along +x here, so four tiles from 5,5 is 9,5. The target id goes out as 0.
TEST(AutoPlayReach, ManualCastWithoutTargetAimsFourAhead) {
    Rules f;
    f.setJob(101);
    f.me().setNetValue(native::net_dir, int64_t(2));
    f.ap->useSkill(201);
    auto reqs = f.sent(kUseSkill, 4);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0], (std::vector<int64_t>{201, 9, 5, 0}));
}

TEST(AutoPlaySkills, ChoicePerJob) {
    {
        Rules f;  // mage: shield while its status is absent, area skills with a crowd
        f.setJob(101);
        f.learn(205);
        f.learn(201, 5);
        f.learn(207, 5);
        f.put(50, native::GHOST_MONSTER, 7, 5);
        EXPECT_EQ(f.ap->getAutoFightSkill_FS(), 205);
        // With an entry under status key 0 the shield skill 205 is passed over, and the choice
        // falls to the attack skills.
        f.me().statuses()[0] = native::StatusInfo{0, 30, 1};
        EXPECT_EQ(f.ap->getAutoFightSkill_FS(), 201);  // one monster near the target: single target
        // Tile 8,6 is one step diagonally from the monster at 7,5, and this second monster is
        // enough to turn the choice from 201 to 207.
        f.put(51, native::GHOST_MONSTER, 8, 6);
        EXPECT_EQ(f.ap->getAutoFightSkill_FS(), 207);
    }
    {
        Rules f;  // taoist never poisons an escort cart
        f.setJob(102);
        f.learn(303);
        f.put(60, native::GHOST_DART, 6, 5);
        f.mr._aimGhostID = 60;
        // Skill 303 is learned, yet the choice against the cart falls back to 100. The same role
        // gets 303 once a monster is the target.
        EXPECT_EQ(f.ap->getAutoFightSkill_DS(), 100);
        f.put(61, native::GHOST_MONSTER, 6, 6);
        f.mr._aimGhostID = 61;
        EXPECT_EQ(f.ap->getAutoFightSkill_DS(), 303);
    }
    {
        Rules f;  // warrior toggles, then the normal attack
        f.setJob(100);
        EXPECT_EQ(f.ap->getAutoFightSkill_ZS(), 100);
        f.learn(105);
        EXPECT_EQ(f.ap->getAutoFightSkill_ZS(), 105);
    }
}

// Although a monster stands on the next tile, the single request carries the role's own tile 5,5
// and target 0, and no attack goes out with it.
TEST(AutoPlaySkills, ToggleOutsideAutoFightIsSentAlone) {
    Rules f;
    f.setJob(100);
    f.learn(105);
    f.put(50, native::GHOST_MONSTER, 6, 5);
    f.ap->startAutoCastSkill();
    auto reqs = f.sent(kUseSkill, 4);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0], (std::vector<int64_t>{105, 5, 5, 0}));
}

// Each new actor outranks the ones already in view although it stands farther away: mineral over
// monster, cart over mineral, boss over cart. A monster bearing the task's name then beats even
// the boss.
TEST(AutoPlayTargets, OrderOfChoice) {
    Rules f;
    f.put(50, native::GHOST_MONSTER, 6, 5, "鹿");
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 50u);
    f.put(51, native::GHOST_MINERAL, 8, 8);
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 51u);
    f.put(52, native::GHOST_DART, 9, 9);
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 52u);
    f.put(53, native::GHOST_MONSTER, 12, 12).setNetValue(native::net_isboss, int64_t(1));
    f.put(54, native::GHOST_MONSTER, 6, 6).setNetValue(native::net_isboss, int64_t(1));
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 53u);  // the first boss in view, not the nearest
    f.put(55, native::GHOST_NPC, 6, 4, "稻草人");
    f.mr._taskTarget = "稻草人";
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 53u);  // an NPC of the task's name is not taken
    f.mr._taskTarget = "鹿";
    EXPECT_EQ(f.ap->getNearBossOrNormal()->id(), 50u);
}

// The first row meets every condition, and the next four each change one of them. The last two
// lock a player: a lock on 71 blocks the switch to attacker 70, a lock on 70 allows it.
TEST(AutoPlayTargets, FightBackRules) {
    struct Case {
        const char* what;
        bool autoFight;
        int setting;
        int mode;
        int attackerType;
        uint32_t locked;
        bool taken;
    } cases[] = {
        {"all hold", true, 1, 100, native::GHOST_PLAYER, 0, true},
        {"peace mode", true, 1, 101, native::GHOST_PLAYER, 0, false},
        {"setting off", true, 0, 100, native::GHOST_PLAYER, 0, false},
        {"not fighting", false, 1, 100, native::GHOST_PLAYER, 0, false},
        {"a monster", true, 1, 100, native::GHOST_MONSTER, 0, false},
        {"other locked player", true, 1, 100, native::GHOST_PLAYER, 71, false},
        {"locked is the attacker", true, 1, 100, native::GHOST_PLAYER, 70, true},
    };
    for (const Case& c : cases) {
        Rules f;
        f.mr._autoFight = c.autoFight;
        G().set(GKey::G_AutoFightBack, double(c.setting));
        f.net->state().mAttackMode = c.mode;
        f.put(70, c.attackerType, 7, 7, "敌");
        // Player 71 is in view in every case, so that the row locking it refers to a real actor.
        f.put(71, native::GHOST_PLAYER, 8, 8, "友");
        f.mr._lockTargetID = c.locked;
        f.ap->handleAttacked(70);
        EXPECT_EQ(f.mr._aimGhostID == 70u, c.taken) << c.what;
        // The fight-back mark must be set exactly when the target was switched, never one without
        // the other.
        EXPECT_EQ(f.mr._autoFightBack.has_value(), c.taken) << c.what;
    }
}

TEST(AutoPlayPick, OwnerAndBagRules) {
    Rules f;
    G().set(GKey::G_AutoPickJinbi, 1.0);
    // put announces the actor before this type is set, so the drops are filed by hand further
    // down, once type and owner are in place.
    f.put(80, native::GHOST_ITEM, 6, 6).setNetValue(native::net_itemtype, int64_t(19000));
    auto& other = f.put(81, native::GHOST_ITEM, 6, 7);
    other.setNetValue(native::net_itemtype, int64_t(19000));
    // Owner 999 is someone else, so 81 is refused although its type is the same as that of the
    // accepted 80.
    other.setNetValue(native::net_item_owner, int64_t(999));
    f.put(82, native::GHOST_ITEM, 7, 7).setNetValue(native::net_itemtype, int64_t(12003));
    for (uint32_t id : {80u, 81u, 82u}) f.ap->addNeedPickItem(id);
    EXPECT_EQ(f.ap->items().size(), 2u);
    EXPECT_EQ(f.ap->pickList(autoplay::PICK_GOLD).count(80), 1u);
    EXPECT_EQ(f.ap->pickList(autoplay::PICK_MATERIAL).count(82), 1u);
    EXPECT_EQ(f.ap->items().count(81), 0u);
    // One removal must clear the drop from the full list and from its class list alike.
    f.ap->remNeedPickItemById(80);
    EXPECT_EQ(f.ap->items().size(), 1u);
    EXPECT_TRUE(f.ap->pickList(autoplay::PICK_GOLD).empty());
}

// From 5,5 the gold is 1 tile away, and the materials are 3 and 7. The class decides first and
// distance only within a class, so the order is 92, 91, 90.
TEST(AutoPlayPick, OrderByClassThenDistance) {
    Rules f;
    G().set(GKey::G_AutoPickJinbi, 1.0);
    G().set(GKey::G_AutoPickDrug, 1.0);
    // Gold beside the role, material farther, two materials at different distances.
    f.put(90, native::GHOST_ITEM, 6, 5).setNetValue(native::net_itemtype, int64_t(19000));
    f.put(91, native::GHOST_ITEM, 12, 12).setNetValue(native::net_itemtype, int64_t(12001));
    f.put(92, native::GHOST_ITEM, 8, 6).setNetValue(native::net_itemtype, int64_t(12002));
    for (uint32_t id : {90u, 91u, 92u}) f.ap->addNeedPickItem(id);
    EXPECT_EQ(f.ap->getNeedPickItemId(), 92u);  // materials before gold, the nearer material first
    f.ap->remNeedPickItemById(92);
    EXPECT_EQ(f.ap->getNeedPickItemId(), 91u);
    f.ap->remNeedPickItemById(91);
    EXPECT_EQ(f.ap->getNeedPickItemId(), 90u);
    f.ap->remNeedPickItemById(90);
    // An id of 0 means that nothing is left to pick.
    EXPECT_EQ(f.ap->getNeedPickItemId(), 0u);
}

// The drop lies on the role's own tile, so there is no walk to wait for: the request is on the
// socket before any frame has run, and the drop is no longer filed.
TEST(AutoPlayPick, StandingOnTheDropSendsAtOnce) {
    Rules f;
    G().set(GKey::G_AutoPickJinbi, 1.0);
    f.put(90, native::GHOST_ITEM, 5, 5).setNetValue(native::net_itemtype, int64_t(19000));
    EXPECT_TRUE(f.ap->autoPickUpItem());
    ASSERT_EQ(f.sent(kPickUp, 1).size(), 1u);
    EXPECT_EQ(f.sent(kPickUp, 1)[0][0], 90);
    EXPECT_FALSE(f.ap->haveNeedPickItem());
}

// The alert has to be the first event heard. Both the fight and the pick-and-stop flag must be off
// afterwards.
TEST(AutoPlayPick, ButtonWithNothingToPickAlertsAndStops) {
    Rules f;
    f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_GUAJI_XUNLU});
    f.mr._autoFight = true;
    f.ap->pickUpItem();
    ASSERT_FALSE(f.got.empty());
    EXPECT_EQ(f.got[0].data["params"]["msg"], "暂无物品需要拾取");
    EXPECT_FALSE(f.mr._autoFight);
    EXPECT_FALSE(f.mr._pickItemAndStop);
}

struct Route : Rules {
    std::vector<std::string> search(const std::string& goal) {
        net->state().m_targetMap = goal;
        if (!ap->searchCrossMapPath()) return {"<none>"};
        return net->state().mCrossMapPath;
    }
};

TEST(AutoPlayRoute, LastInFirstOutFindsTheDeeperRoute) {
    Route f;
    // From "tiny": the goal is one map away through a, but the search takes b first (listed last).
    f.net->state().mMiniMapConn = {{"tiny", {"a", "b"}}, {"a", {"goal"}}, {"b", {"c"}}, {"c", {"goal"}}};
    // The path is stored goal first and leaves out the start, so the last entry, b, is the first
    // map to enter.
    EXPECT_EQ(f.search("goal"), (std::vector<std::string>{"goal", "c", "b"}));
    EXPECT_EQ(f.search("a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(f.search("nowhere"), (std::vector<std::string>{"<none>"}));
    // The failed search must not leave the path of the search before it, which was a.
    EXPECT_TRUE(f.net->state().mCrossMapPath.empty());
}

TEST(AutoPlayRoute, SeenMapIsNotEnteredAgainButTheStartMayComeBack) {
    Route f;
    // c is first reached from b (explored first); the way through a to c is never taken, so the
    // goal behind c's second listing keeps the first parent. The start comes back as b's neighbour.
    f.net->state().mMiniMapConn = {{"tiny", {"a", "b"}}, {"b", {"tiny", "c"}}, {"a", {"c"}}, {"c", {"goal"}}};
    EXPECT_EQ(f.search("goal"), (std::vector<std::string>{"goal", "c", "b"}));
}

TEST(AutoPlayRoute, NoRoutePromptsOnceThenTheWalkEnds) {
    Route f;
    f.listen({Notify::EVENT_GUAJI_XUNLU});
    // The only neighbour, a, leads nowhere, so the search runs out of maps.
    f.net->state().mMiniMapConn = {{"tiny", {"a"}}};
    f.ap->startAutoMoveToMap("nowhere", 3, 3, native::move_to_pos);
    EXPECT_EQ(f.prompts.size(), 1u);
    EXPECT_FALSE(f.mr._autoMoving);  // the walk ended instead of standing still under way
    // The first walk alone raises two events, its start and its end. The count is checked here
    // because the later calls may add more.
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[1].data["params"]["mType"], "autoMoveEnd");
    f.ap->startAutoMoveToMap("nowhere", 3, 3, native::move_to_pos);
    EXPECT_EQ(f.prompts.size(), 2u);  // stopAutoMove allows it again
    // The fixture reports the minitask panel as hidden from here on. Another failed walk then adds
    // no prompt, and the count stays at 2.
    f.trackerVisible = false;
    f.ap->startAutoMoveToMap("nowhere", 3, 3, native::move_to_pos);
    EXPECT_EQ(f.prompts.size(), 2u);
}

}  // namespace
}  // namespace aptest
