/*
 * Checks how the director picks a resolution policy, sizes the visible area, replaces scenes and
 * measures time between ticks. The policy rule is tested directly from a table and then through
 * setDesignResolution on the shared director. The scene tests hold strong pointers where an old
 * scene must be inspected and weak ones where its release is the point.
 */
#include "engine/Director.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace engine;

TEST(FitRule, RatioAtMostOneThirtyFourFitsTheWidth) {
    // The limit itself belongs to the width side, and two sizes hit it; 1341 x 1000 gives 1.341
    // and is already past it.
    struct Case { float w, h; ResolutionPolicy want; } cases[] = {
        {2048, 1536, ResolutionPolicy::FIXED_WIDTH},   // 1.333
        {1334, 750, ResolutionPolicy::FIXED_HEIGHT},   // 1.779
        {2000, 1000, ResolutionPolicy::FIXED_HEIGHT},  // 2:1
        {1340, 1000, ResolutionPolicy::FIXED_WIDTH},   // exactly 1.34
        {1005, 750, ResolutionPolicy::FIXED_WIDTH},    // exactly 1.34
        {1341, 1000, ResolutionPolicy::FIXED_HEIGHT},
        {750, 1334, ResolutionPolicy::FIXED_WIDTH},    // portrait
    };
    for (auto& c : cases)
        EXPECT_EQ(fitPolicyFor({c.w, c.h}), c.want) << c.w << "x" << c.h;
}

using DirectorTest = EngineTest;

TEST_F(DirectorTest, VisibleSizeFollowsThePolicy) {
    auto& d = director();
    d.setDesignResolution({1334, 750}, {2048, 1536});
    EXPECT_EQ(d.getResolutionPolicy(), ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, 1334);
    // The scale is 2048 / 1334, so the visible height is 1536 * 1334 / 2048 = 1000.5.
    EXPECT_NEAR(d.getVisibleSize().height, 1000.5, 1e-3);
    EXPECT_EQ(scene->getContentSize(), d.getVisibleSize());

    d.setDesignResolution({1334, 750}, {2000, 1000});
    EXPECT_EQ(d.getResolutionPolicy(), ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(d.getVisibleSize().height, 750);
    // The scale is 1000 / 750, so 2000 pixels show 1500 units.
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, 1500);
    EXPECT_FLOAT_EQ(d.getContentScale(), 1000.0f / 750);
    EXPECT_EQ(d.getVisibleOrigin(), Vec2(0, 0));
}

TEST_F(DirectorTest, ReplaceSceneExitsAndCleansTheOldOne) {
    // Holding the old scene keeps it alive after the switch, so its state can still be asked.
    auto old = director().runningScenePtr();
    auto child = Node::create();
    old->addChild(child);
    int fired = 0;
    // Interval 0 means a call on every step, so a timer that survived the switch would fire in the
    // step below.
    child->schedule([&](double) { ++fired; }, 0);
    auto next = Scene::create();
    director().replaceScene(next);
    EXPECT_FALSE(old->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_TRUE(next->isRunning());
    EXPECT_EQ(director().getRunningScene(), next.get());
    step(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(director().scheduler().count(), 0u);
}

TEST_F(DirectorTest, FrameIntervalAndTick) {
    director().setAnimationInterval(1.0 / 43);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 43);
    director().setAnimationInterval(0);  // refused
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 43);

    platform::ScopedManualClock clock(1000);
    std::vector<double> dts;
    director().scheduler().scheduleRepeat([&](double dt) { dts.push_back(dt); }, 0);
    director().tick();  // first tick measures nothing
    // The clock counts milliseconds while callbacks get seconds: 40 becomes 0.04.
    clock->advance(40);
    director().tick();
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_DOUBLE_EQ(dts[0], 0);
    EXPECT_DOUBLE_EQ(dts[1], 0.04);
}

TEST_F(DirectorTest, SceneSwitchedInsideACallbackIsReleasedAfterIt) {
    auto child = Node::create();
    scene->addChild(child);
    NodeRef oldScene = scene;
    NodeRef oldChild = child;
    // From here on the scene alone keeps the child alive, so the child's end shows the scene's
    // end.
    child.reset();
    bool aliveInCallback = false;
    director().scheduler().scheduleOnce([&] {
        director().replaceScene(Scene::create());
        // Drops the fixture's own pointer too; otherwise the old scene would outlive the step
        // regardless of the director.
        scene.reset();
        // Exited and cleaned up, but still there for the rest of this callback.
        aliveInCallback = oldChild.alive() && !oldChild.lock()->isRunning();
    }, 0);
    step(0.016);
    EXPECT_TRUE(aliveInCallback);
    EXPECT_FALSE(oldScene.alive());
    EXPECT_FALSE(oldChild.alive());

    // Outside a step the old scene goes at once.
    NodeRef current = director().runningScenePtr();
    director().replaceScene(Scene::create());
    EXPECT_FALSE(current.alive());
}
