/*
 * Runs a server-side world and the native client against each other over a loopback connection and
 * checks that both sides agree. A test puts a role into a map with enterGame, waits with until for
 * the client state that the server's messages should bring about, and only then asserts. The
 * client's view is read through t.client, the server's through world.role, so a step counts only
 * when both have it. Waiting comes first because state crosses the connection while the server is
 * pumped, not inside the call that causes it.
 */
#include <gtest/gtest.h>

#include "LoopbackWorld.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"
#include "SourceDir.h"

namespace {

using namespace native;

// Connects on construction, so a test can dereference t.server.session() from its first statement.
struct Live : nativetest::LoopbackWorld {
    Live() { connect(); }
};

TEST(TestServerWorld, MapEntryMeetingWalkingAndLeaving) {
    Live t;
    // The role below enters at x = 4. Actor 500 stands 4 tiles away and is seen at once; actor 501
    // stands 26 tiles away and is not.
    t.world.addActor({.id = 500, .type = GHOST_NPC, .name = "村长", .map = "novice", .x = 8, .y = 12});
    t.world.addActor({.id = 501, .type = GHOST_MONSTER, .name = "鹿", .map = "novice", .x = 30, .y = 12});
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 4, 12);
    ASSERT_TRUE(t.until([&] { return t.client.ghosts.getMainAvatar() && t.client.cc.getGhostByID(500); }));
    EXPECT_EQ(t.client.cc.getMap()->mapId(), "novice");
    EXPECT_EQ(t.client.cc.getMap()->getSwitch(map_pkprohibit), 1);
    EXPECT_EQ(t.client.cc.getGhostByID(501), nullptr);  // out of sight
    // The gate gets a wait of its own, since the wait above covers only the avatar and actor 500.
    ASSERT_TRUE(t.until([&] { return t.client.cc.getMap()->gateAt(39, 15) != nullptr; }));

    // Walking east brings the monster into sight; the server took every step.
    PixesMainAvatar* me = t.client.ghosts.getMainAvatar();
    ASSERT_TRUE(me->startAutoMoveToPos(20, 12, move_to_pos));
    // Both conditions are needed: the order to walk must be finished and the avatar must stand
    // still before its tile is compared.
    ASSERT_TRUE(t.until([&] { return !me->autoMoving() && me->PAttr(avatar_state) == STATE_IDLE; }));
    EXPECT_EQ(me->tile(), (TilePos{20, 12}));
    // From x = 20 the monster at x = 30 is 10 tiles away, which is within sight.
    EXPECT_EQ(t.world.role(*t.server.session())->x, 20);
    EXPECT_NE(t.client.cc.getGhostByID(501), nullptr);
    EXPECT_EQ(t.client.cc.getGhostByID(500)->name(), "村长");

    // Another actor walks and runs in sight, then out of it.
    ASSERT_TRUE(t.world.moveActor(501, 6, false));
    // Direction 6 lowers x. The walk covers one tile, 30 to 29, and the run below covers two, 29
    // to 27.
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(501)->x() == 29; }));
    ASSERT_TRUE(t.world.moveActor(501, 6, true));
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(501)->x() == 27; }));
    // The record already holds the target tile while the drawn ghost is still on its way there, so
    // x() and moving() may disagree for a while.
    EXPECT_TRUE(t.client.ghosts.getPixesGhostByID(501)->moving());
    // Removed in the middle of its run: both the record and the drawn ghost have to go.
    t.world.removeActor(501);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(501) == nullptr; }));
    EXPECT_EQ(t.client.ghosts.getPixesGhostByID(501), nullptr);
}

TEST(TestServerWorld, AJobChangeSendsTheRoleRecordWithTheNewJobAndLook) {
    Live t;
    // The last two arguments are the job, 101, and the gender, 201. Together they decide the look
    // compared below.
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 4, 12, 101, 201);
    ASSERT_TRUE(t.until([&] { return t.client.ghosts.getMainAvatar() != nullptr; }));
    NetGhost* me = t.client.cc.getGhostByID(1);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->attr(net_cloth), testserver::World::bodyLook(101, 201));

    ASSERT_TRUE(t.world.changeJob(*t.server.session(), 102));
    // Looked up by id again instead of through me, so the check holds whether the client updates
    // the record in place or replaces it.
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(1)->attr(net_job) == 102; }));
    EXPECT_EQ(t.client.cc.getGhostByID(1)->attr(net_cloth), testserver::World::bodyLook(102, 201));
    EXPECT_EQ(t.world.role(*t.server.session())->job, 102);
    EXPECT_EQ(t.client.cc.getGhostByID(1)->attr(net_gender), 201) << "the gender stays";
}

TEST(TestServerWorld, ExitTileChangesTheMapBeforeTheWalkEnds) {
    Live t;
    // Three tiles west of the gate at (39, 15).
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 36, 15);
    ASSERT_TRUE(t.until([&] { return t.client.ghosts.getMainAvatar() && t.client.cc.getMap(); }));
    // The result is dropped so that the trace taken at the end covers the walk alone.
    t.client.take();
    PixesMainAvatar* me = t.client.ghosts.getMainAvatar();
    ASSERT_TRUE(me->startAutoMoveToPos(39, 15, walk_to_pos));
    ASSERT_TRUE(t.until([&] { return !me->autoMoving(); }));
    EXPECT_EQ(t.client.cc.getMap()->mapId(), "field");
    // The arrival tile on the new map, not the tile the walk was ordered to.
    EXPECT_EQ(me->tile(), (TilePos{2, 20}));
    auto trace = t.client.take();
    // The entry must carry the arrival tile 2,20. A walk that ended with its old target would
    // report 39,15 and not be found.
    auto end = std::find(trace.begin(), trace.end(), "22:2,20,1");
    EXPECT_NE(end, trace.end());
}

TEST(TestServerWorld, StepsThroughWallsAreRefused) {
    Live t;
    t.world.enterGame(*t.server.session(), 1, "我", "tiny", 5, 2);
    ASSERT_TRUE(t.until([&] { return t.client.ghosts.getMainAvatar() && t.client.cc.getMap(); }));
    // A request that ignores the wall at x = 6 is refused and the answer puts the role back.
    auto& req = t.socket.getSendByteArray();
    // Written by hand because an order to the avatar would go through the client's own movement
    // code. The first two ints are the target tile (6, 2), right beside the role at (5, 2).
    req.writeShort(msg::cReqWalk);
    req.writeInt(6);
    req.writeInt(2);
    req.writeInt(2);
    t.socket.sendPacket();
    ASSERT_TRUE(t.until([&] { return t.world.role(*t.server.session()) != nullptr; }));
    // The condition never holds, so this pumps for the whole time given. A refusal leaves x at 5
    // as before, which gives no change to wait for.
    t.server.pumpUntil([] { return false; }, 200);
    EXPECT_EQ(t.world.role(*t.server.session())->x, 5);
}

TEST(TestServerWorld, RolesSeeEachOtherWalkAndLeaveWithTheirSession) {
    Live t;
    t.world.enterGame(*t.server.session(), 1, "甲", "novice", 20, 12);
    // Kept now, because session() returns the second client's session once that one has connected.
    testserver::Session* first = t.server.session();
    // A second client on the same server.
    nativetest::World other;
    AsioManager socket2{other.events};
    // Needed before startSocketAsync, since a manager that is switched off refuses to connect.
    socket2.setVALID(true);
    other.cc.attach(socket2);
    other.ghosts.setSocket(&socket2);
    // Replaces the pump so that each wait drives both clients. Without polling socket2 its
    // messages would never be handed out, and without the updates the avatars would not walk.
    t.server.setPump([&] {
        t.socket.poll();
        socket2.poll();
        t.client.ghosts.update(1.0 / 60);
        other.ghosts.update(1.0 / 60);
    });
    socket2.startSocketAsync("127.0.0.1", t.server.port(), [](bool) {});
    ASSERT_TRUE(t.server.waitForSession());
    t.world.enterGame(*t.server.session(), 2, "乙", "novice", 22, 12);
    // Sight has to work both ways: the role already on the map learns of the newcomer, and the
    // newcomer learns of it.
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(2) && other.cc.getGhostByID(1); }));
    EXPECT_EQ(other.cc.getGhostByID(1)->name(), "甲");
    // The first role walks; the second sees it go.
    ASSERT_TRUE(t.client.ghosts.getMainAvatar()->startAutoMoveToPos(18, 12, walk_to_pos));
    ASSERT_TRUE(t.until([&] { return other.cc.getGhostByID(1)->x() == 18; }));
    // The first client leaves; the second hears it leave at once, without a request of its own.
    const size_t asked = t.server.session()->requestsReceived();
    t.socket.stopSocket();
    ASSERT_TRUE(t.server.pumpUntil([&] { return !first->open(); }, 3000));
    ASSERT_TRUE(t.until([&] { return other.cc.getGhostByID(1) == nullptr; }));
    // An unchanged count shows that the server sent the news unasked.
    EXPECT_EQ(t.server.session()->requestsReceived(), asked);
    socket2.stopSocket();
}

TEST(TestServerWorld, PlayWorldHasVillagersAndMonsters) {
    Live t;
    t.server.setResDir(testenv::sourceDir() + "/res");
    auto play = testserver::makePlayWorld(t.server);
    // The start map and tile come from the loaded data, so moving the start there needs no change
    // here.
    const testserver::LiveWorldData& d = play->live->data();
    play->world->enterGame(*t.server.session(), 7, "玩家", d.startMap, d.startX, d.startY);
    ASSERT_TRUE(t.until([&] { return t.client.cc.findGhostByName("村长") != nullptr; }));
    EXPECT_NE(t.client.cc.findGhostByName("比奇仓库"), nullptr);
    // Monsters graze within sight of the start tile.
    ASSERT_TRUE(t.until([&] { return !t.client.cc.getNearGhost(GHOST_MONSTER).empty(); }));
    // The start tile must not be blocked, or the role would begin inside an obstacle.
    EXPECT_FALSE(t.client.cc.getMap()->getLogicBlock(d.startX, d.startY));
}

}  // namespace
