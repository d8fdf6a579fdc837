/*
 * Pins down when timers fire, in what order within a frame, and what a callback may do to timers
 * and nodes while an update is running. Tests of pure timing drive a local Scheduler with chosen
 * time steps. Tests of node timers go through the director's scheduler, where time counts for a
 * node only while it is on stage and cleanup or destruction ends its timers.
 */
#include "engine/Scheduler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "EngineFixture.h"

using namespace engine;

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    Scheduler s;
    int fired = 0;
    TimerId id = s.scheduleOnce([&] { ++fired; }, 0.3);
    EXPECT_TRUE(s.isScheduled(id));
    s.update(0.1);
    s.update(0.1);
    EXPECT_EQ(fired, 0);
    s.update(0.1);  // 0.1 * 3 is a hair below 0.3 in binary; still due
    EXPECT_EQ(fired, 1);
    s.update(5);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(s.isScheduled(id));
    // A one-shot is forgotten once it has fired, so cancelling its old id reports that there was
    // nothing to cancel.
    EXPECT_FALSE(s.cancel(id));
}

TEST_F(SchedulerTest, RepeatingTimerFiresOncePerLongFrameAndKeepsPhase) {
    Scheduler s;
    std::vector<double> calls;
    s.scheduleRepeat([&](double dt) { calls.push_back(dt); }, 0.1);
    // The intervals end at 0.1, 0.2 and 0.3, which leaves 0.05 of the next one already spent.
    s.update(0.35);  // spans three intervals: one call, the time since the last call
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.35, 1e-9);
    s.update(0.04);  // 0.05 into the phase + 0.04: not yet
    EXPECT_EQ(calls.size(), 1u);
    s.update(0.01);
    ASSERT_EQ(calls.size(), 2u);
    // The phase reaches 0.05 + 0.04 + 0.01 = 0.1, but the callback receives the time since its
    // last call, 0.04 + 0.01, not the interval.
    EXPECT_NEAR(calls[1], 0.05, 1e-9);
}

TEST_F(SchedulerTest, EveryFrameTimerAndNextFrame) {
    Scheduler s;
    int frames = 0, next = 0;
    // An interval of 0 means one call for each update.
    s.scheduleRepeat([&](double) { ++frames; }, 0);
    s.nextFrame([&] { ++next; });
    s.update(0.016);
    s.update(0.016);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(next, 1);
}

TEST_F(SchedulerTest, TimerAddedInCallbackWaitsForNextStep) {
    Scheduler s;
    int inner = 0;
    // The inner timer is added while the update is running and must wait, or a callback that keeps
    // rescheduling itself could hold one update forever.
    s.scheduleOnce([&] { s.nextFrame([&] { ++inner; }); }, 0);
    s.update(0.016);
    EXPECT_EQ(inner, 0);
    s.update(0.016);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, CancelInsideCallbackIsSafe) {
    Scheduler s;
    int a = 0, b = 0;
    TimerId ida = 0, idb = 0;
    // Both ids are captured by reference, since neither has its value yet when the lambda is made.
    ida = s.scheduleRepeat([&](double) {
        ++a;
        s.cancel(ida);  // itself
        s.cancel(idb);  // a later one, same step
    }, 0);
    idb = s.scheduleRepeat([&](double) { ++b; }, 0);
    s.update(0.1);
    s.update(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(s.count(), 0u);

    // cancelAll from inside a callback.
    int c = 0;
    s.scheduleRepeat([&](double) { ++c; s.cancelAll(); }, 0);
    s.scheduleRepeat([&](double) { ++c; }, 0);
    s.update(0.1);
    s.update(0.1);
    // The first timer clears the list before the second one's turn, so the second must not run
    // even in the same update.
    EXPECT_EQ(c, 1);
}

TEST_F(SchedulerTest, NodeTimersPauseOffStageAndDieWithTheNode) {
    auto node = Node::create();
    int fired = 0;
    node->schedule([&](double) { ++fired; }, 0.5);
    step(1.0);  // off-stage: no time counts
    EXPECT_EQ(fired, 0);
    scene->addChild(node);
    step(0.5);
    EXPECT_EQ(fired, 1);
    node->removeFromParent(false);  // no cleanup: paused, kept
    step(1.0);
    EXPECT_EQ(fired, 1);
    scene->addChild(node);
    step(0.5);
    EXPECT_EQ(fired, 2);
    node->removeFromParent();  // cleanup ends it
    scene->addChild(node);
    step(1.0);
    EXPECT_EQ(fired, 2);

    int late = 0;
    node->scheduleOnce([&] { ++late; }, 0.1);
    EXPECT_EQ(director().scheduler().count(), 1u);
    // The scene still owns the node at this point; only the test's own pointer is dropped.
    node.reset();
    scene->removeAllChildren();  // the last owner lets go: the node dies, its timer with it
    EXPECT_EQ(director().scheduler().count(), 0u);
    step(1.0);
    EXPECT_EQ(late, 0);
}

TEST_F(SchedulerTest, CallbackMayDestroyItsOwnNode) {
    auto node = Node::create();
    scene->addChild(node);
    NodeRef ref = node;
    int after = 0;
    // The node, and with it this very timer, is destroyed while the callback runs. The second
    // timer is due at the same moment and must go with its owner.
    node->scheduleOnce([&] { scene->removeAllChildren(); }, 0.1);
    node->scheduleOnce([&] { ++after; }, 0.1);
    node.reset();
    step(0.1);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(after, 0);
}

TEST_F(SchedulerTest, OneLongFrameFiresTimersInTheOrderTheyFellDue) {
    Scheduler s;
    std::vector<std::string> order;
    s.scheduleOnce([&] { order.push_back("guard 3"); }, 3.0);
    s.scheduleRepeat([&](double) { order.push_back("repeat 1"); }, 1.0);
    s.scheduleOnce([&] { order.push_back("step 0.001"); }, 0.001);
    s.scheduleOnce([&] { order.push_back("first 0.001"); }, 0.001);
    s.scheduleOnce([&] { order.push_back("late 9"); }, 9.0);
    // Due times decide the order: 0.001 twice, then 1.0, then 3.0, while 9.0 lies beyond the step.
    // The repeat also fell due at 2.0 and 3.0 but is called once, at the place of its first due
    // time.
    s.update(3.5);
    // Equal delays keep the order they were scheduled in.
    EXPECT_EQ(order, (std::vector<std::string>{"step 0.001", "first 0.001", "repeat 1", "guard 3"}));
}

TEST_F(SchedulerTest, AnEarlierTimerOfTheFrameMayTakeALaterOnesOwnerOffStage) {
    auto node = Node::create();
    scene->addChild(node);
    int guard = 0;
    // Scheduled first but due last, so running timers in the order they were added would fire it
    // before its owner leaves.
    node->scheduleOnce([&] { ++guard; }, 3.0);
    node->scheduleOnce([&] { node->removeFromParent(); }, 0.001);
    director().step(3.5);
    EXPECT_EQ(guard, 0);  // its owner left the stage (and was cleaned up) before it fell due
    EXPECT_EQ(director().scheduler().count(), 0u);
}
