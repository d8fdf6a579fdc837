#include <gtest/gtest.h>

#include "NativeWorld.h"
#include "maptool/MapText.h"

namespace {

using namespace native;
using nativetest::World;
using Trace = std::vector<std::string>;

// Enters the test room at (x, y) and lets the first idle check pass.
PixesMainAvatar& ready(World& w, int x = 2, int y = 2) {
    w.enterWorld("tiny", x, y);
    w.run(0.05);
    w.take();
    w.socket.sent.clear();
    return *w.ghosts.getMainAvatar();
}

TEST(MainAvatar, CallbackOrderOfOneAutomaticWalk) {
    World w;
    PixesMainAvatar& me = ready(w);
    ASSERT_TRUE(me.startAutoMoveToPos(4, 2, walk_to_pos));
    // Right after the call the path finder describes this walk.
    EXPECT_EQ(w.cc.getMap()->pathFinder().steps(), (std::vector<TilePos>{{3, 2}, {4, 2}}));
    EXPECT_TRUE(w.take().empty());  // nothing happens before the next frame
    w.run(0.3);
    EXPECT_EQ(w.take(), (Trace{"43", "27", "6:1"}));
    EXPECT_EQ(me.PAttr(avatar_state), STATE_WALK);
    w.run(0.32);
    EXPECT_EQ(w.take(), (Trace{"28", "43", "27", "6:1"}));
    w.run(0.6);
    Trace t = w.take();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 3), (Trace{"28", "22:4,2,1", "43"}));
    EXPECT_FALSE(me.autoMoving());
    EXPECT_EQ(me.tile(), (TilePos{4, 2}));
    EXPECT_EQ(w.cc.getMainGhost()->x(), 4);
    EXPECT_EQ(w.socket.ids(), (std::vector<uint16_t>{msg::cReqWalk, msg::cReqWalk}));
    // The figure glides: at the end it stands on the tile's centre.
    EXPECT_FLOAT_EQ(me.getPositionX(), w.cc.getMap()->tileCenterX(4));
}

TEST(MainAvatar, RunKindTakesTwoTilesAStep) {
    World w;
    PixesMainAvatar& me = ready(w);
    ASSERT_TRUE(me.startAutoMoveToPos(5, 2, move_to_pos));
    w.run(1.25);
    Trace t = w.take();
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 8), (Trace{"43", "27", "6:2", "28", "43", "27", "6:1", "28"}));
    EXPECT_EQ(w.socket.ids(), (std::vector<uint16_t>{msg::cReqRun, msg::cReqWalk}));
    EXPECT_EQ(me.tile(), (TilePos{5, 2}));
}

TEST(MainAvatar, CallbackOrderOfOneAttack) {
    World w;
    PixesMainAvatar& me = ready(w);
    w.meet(7, GHOST_MONSTER, "鹿", 3, 2);
    w.take();
    me.attack(2, 7);
    w.run(0.05);
    EXPECT_EQ(w.take(), (Trace{"43", "27"}));
    EXPECT_EQ(me.PAttr(avatar_state), STATE_ATTACK);
    w.run(0.8);
    EXPECT_EQ(w.take(), (Trace{"28", "43"}));
    EXPECT_EQ(me.PAttr(avatar_state), STATE_IDLE);
    ASSERT_EQ(w.socket.ids(), std::vector<uint16_t>{msg::cReqAttack});
    ByteArray req(w.socket.sent[0]);
    req.readUShort();
    EXPECT_EQ(req.readInt(), 2);
    EXPECT_EQ(req.readUInt(), 7u);
    // Idle, the check keeps coming so automatic play goes on.
    w.run(0.5);
    EXPECT_EQ(w.take(), (Trace{"43", "43"}));
    me.setIdleCheck(0);
    w.run(1);
    EXPECT_TRUE(w.take().empty());
    me.setIdleCheck(1);
    w.run(0.02);
    EXPECT_EQ(w.take(), Trace{"43"});
}

TEST(MainAvatar, ActionsQueuedInThePrecheckRunAtOnce) {
    World w;
    PixesMainAvatar& me = ready(w);
    w.meet(7, GHOST_MONSTER, "鹿", 5, 2);
    auto pos = me.findAttackPosition(7);
    ASSERT_TRUE(pos.has_value());
    EXPECT_EQ(*pos, (TilePos{4, 2}));
    w.events.defineCallback("cb43", [&](NativeArgs) {
        w.trace.push_back("43");
        if (me.tile() == TilePos{4, 2})
            me.attack(2, 7);
        else
            me.autoMoveOneStep(*pos);
    });
    w.take();
    w.run(2.0);
    Trace t = w.take();
    ASSERT_GE(t.size(), 9u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 9), (Trace{"43", "27", "6:1", "28", "43", "27", "6:1", "28", "43"}));
    EXPECT_EQ(t[9], "27");
    EXPECT_EQ(w.socket.ids(), (std::vector<uint16_t>{msg::cReqWalk, msg::cReqWalk, msg::cReqAttack}));
}

// Automatic fighting asks for a step at the end of every action and again at the next check;
// only the newest counts, so a chase walks toward where the target is now.
TEST(MainAvatar, AOneStepWalkAskedAgainReplacesTheStepNotYetTaken) {
    World w;
    PixesMainAvatar& me = ready(w);
    ASSERT_TRUE(me.autoMoveOneStep({4, 2}));
    ASSERT_TRUE(me.autoMoveOneStep({2, 4}));
    EXPECT_EQ(me.queuedActions(), 1u);
    w.run(0.3);
    EXPECT_EQ(me.tile(), (TilePos{2, 3}));
    w.run(1.5);
    EXPECT_EQ(me.tile(), (TilePos{2, 3})) << "no step left over";
    EXPECT_EQ(w.socket.ids(), std::vector<uint16_t>{msg::cReqWalk});
    // An attack already queued stays ahead of the step.
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    me.attack(2, 7);
    ASSERT_TRUE(me.autoMoveOneStep({2, 5}));
    ASSERT_TRUE(me.autoMoveOneStep({2, 1}));
    EXPECT_EQ(me.queuedActions(), 2u);
}

TEST(MainAvatar, AttackPositionIsOneAWalkReaches) {
    World w;
    w.enterWorld("tiny", 0, 0);
    // The tile at (3, 2) touches the target's corner and is the nearest to the avatar, but it is
    // sealed off; the answer is the nearest one a walk reaches.
    w.cc.setMap(maptool::parseText("rows\n.......\n..###..\n..#.#..\n..##...\n.......\n.......\n", "pocket"));
    w.ghosts.getMainAvatar()->placeAt({0, 0}, 4);
    PixesMainAvatar& me = *w.ghosts.getMainAvatar();
    w.meet(7, GHOST_MONSTER, "鹿", 4, 3);
    EXPECT_EQ(me.findAttackPosition(7), (std::optional<TilePos>{TilePos{3, 4}}));
    // Standing next to it already: its own tile.
    w.meet(8, GHOST_MONSTER, "狼", 1, 0);
    EXPECT_EQ(me.findAttackPosition(8), (std::optional<TilePos>{TilePos{0, 0}}));
    EXPECT_FALSE(me.findAttackPosition(99).has_value());
}

TEST(MainAvatar, WalkWithoutRouteEndsAtOnce) {
    World w;
    PixesMainAvatar& me = ready(w);
    struct Case {
        TilePos goal;
    };
    for (Case c : {Case{{0, 0}}, Case{{2, 2}}, Case{{40, 40}}}) {
        EXPECT_FALSE(me.startAutoMoveToPos(c.goal.x, c.goal.y, move_to_pos));
        EXPECT_EQ(w.take(), Trace{"22:2,2,0"});
        EXPECT_FALSE(me.autoMoving());
        EXPECT_TRUE(w.cc.getMap()->pathFinder().steps().empty());
    }
    w.run(0.3);
    for (const auto& line : w.take()) EXPECT_EQ(line, "43");  // no step, no start of an action
    EXPECT_EQ(me.PAttr(avatar_state), STATE_IDLE);
    EXPECT_TRUE(w.socket.sent.empty());
}

TEST(MainAvatar, RetryingFromTheEndReportDoesNotRecurse) {
    World w;
    PixesMainAvatar& me = ready(w);
    int reports = 0;
    w.events.defineCallback("cb22", [&](NativeArgs) {
        ++reports;
        me.startAutoMoveToPos(0, 0, move_to_pos);  // still no route
    });
    EXPECT_FALSE(me.startAutoMoveToPos(0, 0, move_to_pos));
    EXPECT_EQ(reports, 1);
    w.ghosts.update(1.0 / 60);
    EXPECT_EQ(reports, 2);  // one more a frame, never a loop
}

TEST(MainAvatar, GateTileLetsTheMapChangeArriveBeforeAnyEndReport) {
    World w;
    PixesMainAvatar& me = ready(w, 9, 2);
    ASSERT_TRUE(me.startAutoMoveToPos(11, 1, walk_to_pos));
    w.run(1.3);
    Trace t = w.take();
    // The first step ends normally; the step onto the exit does not report its end.
    EXPECT_EQ(t, (Trace{"43", "27", "6:1", "28", "43", "27", "6:1"}));
    EXPECT_EQ(me.tile(), (TilePos{11, 1}));
    EXPECT_EQ(me.PAttr(avatar_state), STATE_WALK);
    w.run(1.0);
    EXPECT_TRUE(w.take().empty());
    // The server changes the map; the game client's handler runs after the native layer.
    w.mapEnter("field", 2, 20);
    w.trace.push_back("map enter handled");
    w.run(0.05);
    t = w.take();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 3), (Trace{"map enter handled", "28", "22:2,20,1"}));
    EXPECT_FALSE(me.autoMoving());
    EXPECT_EQ(me.tile(), (TilePos{2, 20}));
}

// The game client may start the next walk from its handler of the map change; that walk is
// not ended by the old walk's end report.
TEST(MainAvatar, WalkStartedOnTheNewMapGoesOn) {
    World w;
    PixesMainAvatar& me = ready(w, 10, 1);
    ASSERT_TRUE(me.startAutoMoveToPos(11, 1, walk_to_pos));
    w.run(0.7);
    w.mapEnter("field", 2, 20);
    ASSERT_TRUE(me.startAutoMoveToPos(4, 20, walk_to_pos));  // as the client's handler would
    w.take();
    w.run(0.05);
    Trace t = w.take();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 3), (Trace{"28", "43", "27"}));  // no end report in between
    EXPECT_TRUE(me.autoMoving());
    w.run(1.3);
    t = w.take();
    EXPECT_NE(std::find(t.begin(), t.end(), "22:4,20,1"), t.end());
}

TEST(MainAvatar, GateWithoutMapChangeEndsAfterTheWait) {
    World w;
    PixesMainAvatar& me = ready(w, 10, 1);
    ASSERT_TRUE(me.startAutoMoveToPos(11, 1, walk_to_pos));
    w.run(0.7);
    EXPECT_EQ(w.take(), (Trace{"43", "27", "6:1"}));
    w.run(PixesMainAvatar::kGateWaitSeconds + 0.1);
    Trace t = w.take();
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(Trace(t.begin(), t.begin() + 2), (Trace{"28", "22:11,1,1"}));
}

TEST(MainAvatar, RefusedStepPutsTheAvatarBackAndEndsTheWalk) {
    World w;
    PixesMainAvatar& me = ready(w);
    ASSERT_TRUE(me.startAutoMoveToPos(5, 2, walk_to_pos));
    w.run(0.1);
    w.apply(testserver::Writer(msg::cResWalk).i(0).s(2).s(2));
    w.run(0.1);
    Trace t = w.take();
    EXPECT_EQ(t[0], "43");
    EXPECT_NE(std::find(t.begin(), t.end(), "22:2,2,1"), t.end());
    EXPECT_EQ(me.tile(), (TilePos{2, 2}));
    EXPECT_EQ(w.cc.getMainGhost()->x(), 2);
    EXPECT_FALSE(me.autoMoving());
}

TEST(MainAvatar, ClearAutoMoveAndRemAllActionStopQuietly) {
    World w;
    PixesMainAvatar& me = ready(w);
    ASSERT_TRUE(me.startAutoMoveToPos(5, 5, walk_to_pos));
    me.attack(2, 0);
    me.remAllAction();
    EXPECT_EQ(me.queuedActions(), 0u);
    me.clearAutoMove();
    w.run(1.0);
    for (const auto& line : w.take()) EXPECT_EQ(line, "43");
    EXPECT_TRUE(w.socket.sent.empty());
    me.turn(6);
    EXPECT_EQ(me.PAttr(avatar_dir), 6);
    EXPECT_EQ(w.socket.ids(), std::vector<uint16_t>{msg::cReqTurn});
}

TEST(MainAvatar, JoystickSteersUntilReleased) {
    World w;
    PixesMainAvatar& me = ready(w);
    engine::Vec2 right = me.getPosition() + engine::Vec2(200, 0);
    me.findingTouchMove(right);
    EXPECT_TRUE(me.steering());
    w.run(1.1);
    EXPECT_EQ(me.tile(), (TilePos{4, 2}));
    me.findingTouchEnd(right);
    w.run(1.0);
    EXPECT_EQ(me.tile(), (TilePos{4, 2}));
    EXPECT_EQ(w.socket.ids(), (std::vector<uint16_t>{msg::cReqWalk, msg::cReqWalk}));
}

}  // namespace
