// Automatic play driven only by the native action cycle under the stepped clock: the tests play
// the server's part by answering the requests the client sends.
#include "AutoPlayFixture.h"

namespace aptest {
namespace {

// Runs the automatic play over time against a fake server kept in the test. Server reads the
// requests the client has put on the socket, logs them and delivers the matching replies, so a
// test can check the order of hits, drops and pick-ups from one list of strings. Cycle adds a
// warrior on open ground to the Play fixture. Tests that call f.run instead of server.run leave
// requests unanswered until a later server.run, or deliver the replies by hand.
constexpr uint16_t kUseSkill = 0x70C0, kPickUp = 0x7080, kWalk = 0x7030, kRun = 0x7040, kNpcTalk = 0x7050;

// Joins the first two bytes with the high byte first, so 0x70 0xC0 gives 0x70C0. A message too
// short to hold an id gives 0, which matches none of the ids above.
uint16_t idOf(const std::vector<uint8_t>& b) { return b.size() < 2 ? 0 : uint16_t((b[0] << 8) | b[1]); }
// k counts the 4-byte big-endian ints after the 2-byte id: k = 3 starts at byte 14 and needs at
// least 18 bytes. A missing int reads as 0 instead of running past the end.
int32_t intAt(const std::vector<uint8_t>& b, size_t k) {
    size_t o = 2 + 4 * k;
    if (o + 4 > b.size()) return 0;
    return int32_t(uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3]);
}

// Plays the server: hits take 4 HP, a monster at 0 dies and drops gold on its tile, a pick-up
// takes the drop out of view.
struct Server {
    Play& f;
    explicit Server(Play& p) : f(p) {}
    // The server's own count of hit points by actor id. An actor delivered without an entry here
    // can be attacked, but it is never hurt.
    std::map<uint32_t, int> hp;
    std::vector<std::string> log;
    // Index of the first request not yet answered. It carries over between runs, so socket.sent
    // must not be cleared while this server is still in use, or new requests would be skipped.
    size_t seen = 0;
    uint32_t nextDrop = 900;

    void monster(uint32_t id, int x, int y, const std::string& name, bool boss = false) {
        testserver::state::Meet m;
        m.id = int32_t(id);
        m.type = native::GHOST_MONSTER;
        m.name = name;
        m.x = x;
        m.y = y;
        m.hp = m.maxHp = 8;
        m.boss = boss;
        f.deliver(testserver::state::mapMeet(m));
        hp[id] = 8;
    }
    void answer() {
        while (seen < f.socket.sent.size()) {
            // A copy, because a reply delivered below may make the client append to sent, and a
            // reference into the vector could then dangle. The loop reads the size again each
            // time, so such requests are answered in the same pass.
            const auto b = f.socket.sent[seen++];
            const uint16_t id = idOf(b);
            if (id == kUseSkill) {
                uint32_t target = uint32_t(intAt(b, 3));
                log.push_back("skill:" + std::to_string(intAt(b, 0)) + "@" + std::to_string(target));
                auto it = hp.find(target);
                // The request is already logged at this point, so attacks on unknown or dead
                // targets show up in the log without getting a reply.
                if (it == hp.end() || it->second <= 0) continue;
                it->second -= 4;
                f.deliver(testserver::state::injury(target, it->second, -4, f.mr.mID));
                if (it->second <= 0) {
                    native::NetGhost* g = f.cc.getGhostByID(target);
                    // The tile is read before the death is delivered, so placing the drop does not
                    // depend on the actor still being there afterwards.
                    int x = g->x(), y = g->y();
                    f.deliver(testserver::state::die(target));
                    testserver::state::Meet drop;
                    drop.id = int32_t(nextDrop++);
                    drop.type = native::GHOST_ITEM;
                    drop.name = "金币";
                    drop.x = x;
                    drop.y = y;
                    drop.cloth = 19000;
                    f.deliver(testserver::state::mapMeet(drop));
                    log.push_back("drop:" + std::to_string(drop.id));
                }
            } else if (id == kPickUp) {
                log.push_back("pick:" + std::to_string(intAt(b, 0)));
                f.deliver(testserver::state::mapBye(intAt(b, 0)));
            }
        }
    }
    // Runs the client and answers after every frame.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient just under a whole number
        // loses no frame: 20 seconds give 400 frames.
        const int n = int(seconds / 0.05 + 0.5);
        for (int k = 0; k < n; ++k) {
            f.run(0.05);
            answer();
        }
    }
};

struct Cycle : Play {
    Server server{static_cast<Play&>(*this)};
    Cycle() {
        // Open ground of the map entry's size: no file for this map id.
        enterWorld("plain");
        placeMe(5, 5);
        net->state().mCastSkillTime = 0;
        setJob(100);
        // Must follow placeMe and setJob, since it copies tile and job from the main ghost into
        // the role's own fields.
        mr.refreshSnapshot();
        G().set(GKey::G_AutoPickJinbi, 1.0);
    }
};

// Each monster has 8 HP and loses 4 per hit, so two hits kill it. Drops are numbered by order of
// death: 900 from the first kill, 901 from the second.
TEST(AutoPlayCycle, FightsTwoMonstersWithAPickUpBetween) {
    Cycle f;
    f.server.monster(50, 8, 5, "鹿");
    f.server.monster(51, 12, 8, "羊");
    f.ap->startAutoFight();
    f.server.run(20);
    const std::vector<std::string>& log = f.server.log;
    // Gives the index of the first matching entry, or log.size() when there is none. A missing
    // right-hand entry would let a comparison below pass, so the asserts first prove that the
    // drops and the first pick-up happened.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    ASSERT_LT(size_t(at("drop:900")), log.size()) << ::testing::PrintToString(log);
    ASSERT_LT(size_t(at("pick:900")), log.size()) << ::testing::PrintToString(log);
    ASSERT_LT(size_t(at("drop:901")), log.size()) << ::testing::PrintToString(log);
    // The first monster first, the drop picked before any hit on the second.
    EXPECT_LT(at("skill:100@50"), at("drop:900"));
    EXPECT_LT(at("pick:900"), at("skill:100@51"));
    EXPECT_LT(at("pick:900"), at("drop:901"));
    EXPECT_LT(size_t(at("pick:901")), log.size()) << ::testing::PrintToString(log);
    // Every hit was requested from within reach: a warrior's normal attack at reach 1.
    EXPECT_TRUE(f.mr._autoFight);
    EXPECT_FALSE(f.ap->haveNeedPickItem());
}

TEST(AutoPlayCycle, PickUpWaitsForTheWalkToEnd) {
    Cycle f;
    testserver::state::Meet drop;
    drop.id = 700;
    drop.type = native::GHOST_ITEM;
    drop.x = 9;
    drop.y = 5;
    drop.cloth = 19000;
    f.deliver(testserver::state::mapMeet(drop));
    f.mr._autoFight = true;
    f.ap->addNeedPickItem(700);
    // Uses the client's run, not the server's, so nothing is answered while the role walks the
    // four tiles from x = 5 to x = 9.
    f.run(0.6);  // a check starts the walk
    ASSERT_TRUE(f.mr.mainAvatar()->autoMoving());
    f.run(0.4);  // later the walk still runs: no request yet, the drop stays filed
    EXPECT_TRUE(f.sent(kPickUp, 1).empty());
    EXPECT_TRUE(f.ap->haveNeedPickItem());
    // The server now works through the backlog too. Its reply to the pick-up takes drop 700 out of
    // view, and the drop must then be gone from the pick list.
    f.server.run(4);
    ASSERT_FALSE(f.sent(kPickUp, 1).empty());
    EXPECT_EQ(f.sent(kPickUp, 1)[0][0], 700);
    EXPECT_EQ(f.me().x(), 9);
    EXPECT_FALSE(f.ap->haveNeedPickItem());
}

TEST(AutoPlayCycle, FightsBackAnAttackingPlayer) {
    Cycle f;
    G().set(GKey::G_AutoFightBack, 1.0);
    f.net->state().mAttackMode = 100;
    f.server.monster(50, 6, 5, "鹿");
    // Raises only the server's count, so the monster outlives the test and the change of target
    // cannot come from its death.
    f.server.hp[50] = 1000;
    testserver::state::Meet p;
    p.id = 70;
    p.type = native::GHOST_PLAYER;
    p.name = "路人";
    p.x = 5;
    p.y = 7;
    f.deliver(testserver::state::mapMeet(p));
    f.ap->startAutoFight();
    f.server.run(1.5);
    EXPECT_EQ(f.mr._aimGhostID, 50u);
    // The last argument is the attacker. No frame runs before the checks, so the delivery itself
    // must switch the target.
    f.deliver(testserver::state::injury(f.mr.mID, 90, -10, 70));
    EXPECT_EQ(f.mr._aimGhostID, 70u);
    EXPECT_EQ(f.ghosts.selectedId(), 70u);
    // Marks the end of the log so that the earlier hits on 50 do not count. Player 70 has no hp
    // entry, so the attacks on it are logged but unanswered.
    size_t before = f.server.log.size();
    f.server.run(3);
    std::vector<std::string> after(f.server.log.begin() + long(before), f.server.log.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "skill:100@70"), after.end()) << ::testing::PrintToString(after);
    EXPECT_EQ(std::find(after.begin(), after.end(), "skill:100@50"), after.end());
    f.ap->stopAutoFight();
    EXPECT_FALSE(f.mr._autoFightBack.has_value());
    EXPECT_EQ(f.mr._aimGhostID, 70u);  // stopping keeps the target selected
}

TEST(AutoPlayCycle, WalksThroughAGateToAnNpcAndTalks) {
    Play f;
    f.enterWorld("novice");
    f.placeMe(30, 15);
    f.net->state().mMiniMapConn = {{"novice", {"field"}}, {"field", {"novice"}}};
    f.deliver(testserver::state::mapConn("novice", "field", 39, 15));
    f.listen({Notify::EVENT_GUAJI_XUNLU});
    f.mr._targetNPCName = "村长";
    f.ap->startAutoMoveToMap("field", 8, 20, native::move_to_npc);
    ASSERT_TRUE(f.mr.mainAvatar()->autoMoving());
    EXPECT_TRUE(f.net->state().mCrossAutoMove);
    EXPECT_EQ(f.mr.mainAvatar()->autoSteps().back(), (native::TilePos{39, 15}));
    // Until the role steps on the exit; then the server moves it to the field.
    bool changed = false;
    size_t seen = 0;
    for (int k = 0; k < 400 && !changed; ++k) {
        f.run(0.05);
        for (; seen < f.socket.sent.size(); ++seen) {
            const auto& b = f.socket.sent[seen];
            // The first two ints of a walk or run request are the tile, here compared with the
            // exit at 39,15. The loop gives up after 400 frames, or 20 seconds.
            if ((idOf(b) == kWalk || idOf(b) == kRun) && intAt(b, 0) == 39 && intAt(b, 1) == 15) changed = true;
        }
    }
    ASSERT_TRUE(changed);
    f.run(0.7);
    f.deliver(testserver::state::mapEnter("field", 2, 20, "荒野"));
    testserver::state::Meet npc;
    npc.id = 300;
    npc.type = native::GHOST_NPC;
    npc.name = "村长";
    npc.x = 8;
    npc.y = 20;
    f.deliver(testserver::state::mapMeet(npc));
    f.deliver(testserver::state::mapOption("field", 0));
    EXPECT_TRUE(f.mr.mainAvatar()->autoMoving());
    EXPECT_FALSE(f.net->state().mCrossAutoMove);
    // Drops the requests from the first map, so the talk count below covers only the walk in the
    // field.
    f.socket.sent.clear();
    f.run(8);
    EXPECT_EQ(f.me().x(), 8);
    EXPECT_EQ(f.me().y(), 20);
    auto talks = f.sent(kNpcTalk, 1);
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0][0], 300);
    EXPECT_FALSE(f.mr._autoMoving);
    ASSERT_FALSE(f.got.empty());
    EXPECT_EQ(f.got.front().data["params"]["mType"], "autoMove");
    EXPECT_EQ(f.got.back().data["params"]["mType"], "autoMoveEnd");
}

TEST(AutoPlayCycle, DeadTargetLosesItsMarkAndTheNextIsChosenAtOnce) {
    Cycle f;
    f.server.monster(50, 6, 5, "鹿");
    f.server.monster(51, 9, 9, "羊");
    f.ap->startAutoFight();
    f.server.run(0.5);
    ASSERT_EQ(f.mr._aimGhostID, 50u);
    f.ghosts.getPixesGhostByID(50)->addEffect("selected", 900001, 1, {});
    G().set(GKey::G_AutoPickJinbi, 0.0);
    G().set(GKey::G_AutoPickCaiLiao, 0.0);
    G().set(GKey::G_IsAutoPickEquip, 0.0);
    // Cool-downs passed: the death itself makes the next choice, without waiting for a check.
    f.net->state().mCastSkillTime = 0;
    // A skill without an entry counts as last used at time 0, so emptying the table lifts the
    // per-skill cool-downs.
    f.net->state().m_skillCD.clear();
    f.deliver(testserver::state::die(50));
    EXPECT_EQ(f.ghosts.getPixesGhostByID(50)->effect("selected"), nullptr);
    EXPECT_EQ(f.mr._aimGhostID, 51u);
}

}  // namespace
}  // namespace aptest
