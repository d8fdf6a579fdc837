/*
 * Drives the action system with a stepped clock and compares node state with values worked out by
 * hand. The usual path is to start an action on a node in the running scene, call step() with some
 * seconds, and read back position, opacity, visibility or the number of running actions. Steps add
 * up within a test, and so does the node's state, which is why positions are set back to zero
 * between parts. Property actions, easing curves and eased composites are checked from tables, one
 * fresh node or one direct call per row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "engine/Actions.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// A node that stores the percentage and sprite frame written to it, so that a test can read back
// what an action set.
class Gauge : public Node {
public:
    void setPercentage(float p) override { pct = p; }
    float getPercentage() const override { return pct; }
    void setSpriteFrame(const SpriteFramePtr& f) override { frame = f; ++frameSets; }
    SpriteFramePtr getSpriteFrame() const override { return frame; }
    float pct = 0;
    SpriteFramePtr frame;
    int frameSets = 0;
};

// Distinct frame handles without the display part's frame type.
struct FakeFrames {
    std::shared_ptr<int[]> store{new int[8]};
    // Shares ownership of the array but points at slot i, so handles made with the same i compare
    // equal and those with different i do not. There is no real frame behind the pointer: it may
    // be compared but never dereferenced, and i must stay within 0 to 7.
    SpriteFramePtr at(int i) { return SpriteFramePtr(store, reinterpret_cast<SpriteFrame*>(&store[i])); }
};

}  // namespace

class ActionTest : public EngineTest {
protected:
    // The base SetUp has to run first, because it creates the scene the node is added to. The node
    // must be on that running scene for its actions to progress.
    void SetUp() override {
        EngineTest::SetUp();
        node = std::make_shared<Gauge>();
        scene->addChild(node);
    }
    std::shared_ptr<Gauge> node;
};

TEST_F(ActionTest, IntervalActionsAreExactUnderASteppedClock) {
    node->runAction(MoveTo::create(1.0, {100, 0}));
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    step(0.75);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    // A finished action is dropped in the same step that completes it, so no extra step is needed
    // before counting.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Two moves by on one node add up.
    node->setPosition(0, 0);
    // Each move must add its own change to the current position. If either wrote an absolute
    // position, it would wipe out the other's share, and (5, 10) at half time could not come out.
    node->runAction(MoveBy::create(1.0, {10, 0}));
    node->runAction(MoveBy::create(1.0, {0, 20}));
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10);
    step(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
}

TEST_F(ActionTest, SequenceRunsInOrderAndCarriesLeftoverTime) {
    std::vector<std::string> log;
    // The call is due at 1.0 + 0.5 = 1.5 seconds. The steps below stop at 1.0, 1.49 and 1.5, so it
    // must stay silent twice and then fire with x already at 100.
    node->runAction(Sequence::create({MoveTo::create(1.0, {100, 0}), DelayTime::create(0.5),
                                      CallFunc::create([&] { log.push_back("call at " + std::to_string(int(node->getPositionX()))); })}));
    step(1.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_TRUE(log.empty());
    step(0.49);
    EXPECT_TRUE(log.empty());
    step(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"call at 100"}));

    node->setPosition(0, 0);
    node->runAction(Sequence::create({MoveBy::create(0.5, {10, 0}), MoveBy::create(0.5, {0, 10})}));
    // The first move uses 0.5 of the 0.7 seconds, and the remaining 0.2 goes to the second: 0.2 /
    // 0.5 * 10 = 4.
    step(0.7);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_NEAR(node->getPositionY(), 4, 1e-4);

    // Instant actions at the same moment run in their order, in one step.
    log.clear();
    // The second callback reports visibility, so "b-" proves that Hide took effect between the two
    // calls. A step of zero seconds is enough to run all three.
    node->runAction(Sequence::create({CallFunc::create([&] { log.push_back("a"); }), Hide::create(),
                                      CallFunc::create([&] { log.push_back(node->isVisible() ? "b+" : "b-"); })}));
    step(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b-"}));
    EXPECT_EQ(CallFunc::create(nullptr), nullptr);
}

TEST_F(ActionTest, RepeatSpawnSpeedAndRepeatForever) {
    // Each round starts from where the last one ended: after 1.5 seconds one full round and half
    // of the next give 10 + 5 = 15.
    node->runAction(Repeat::create(MoveBy::create(1.0, {10, 0}), 3));
    step(1.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 15);
    step(1.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    int calls = 0;
    // An action without duration uses up no time, so all four rounds fit into one short step.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    step(0.01);
    EXPECT_EQ(calls, 4);

    node->setPosition(0, 0);
    // The parts have different lengths: the fade is complete at 0.5 seconds while the move is only
    // half way, and the spawn lasts as long as its longest part.
    node->runAction(Spawn::create({MoveBy::create(1.0, {10, 0}), FadeTo::create(0.5, 0)}));
    step(0.5);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);

    node->setPosition(0, 0);
    // At speed 2 the inner move receives 0.5 seconds for a step of 0.25, so it is finished after
    // half a second of stepping.
    node->runAction(Speed::create(MoveBy::create(1.0, {10, 0}), 2));
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A long frame spanning rounds of a forever loop runs each round.
    int rounds = 0;
    auto loop = RepeatForever::create(Sequence::create({DelayTime::create(0.25), CallFunc::create([&] { ++rounds; })}));
    node->runAction(loop);
    // Rounds end at 0.25 and 0.5, and the 0.1 left over counts towards the third. The next step of
    // 0.15 completes it at 0.75.
    step(0.6);
    EXPECT_EQ(rounds, 2);
    step(0.15);
    EXPECT_EQ(rounds, 3);
    // The loop has no end of its own, so it must be stopped explicitly; the long step after this
    // proves that it no longer counts.
    node->stopAction(loop);
    step(1);
    EXPECT_EQ(rounds, 3);
}

TEST_F(ActionTest, ReverseTargetedAndClone) {
    auto by = MoveBy::create(1.0, {10, 4});
    // The reversed move has the offset (-10, -4), so the pair leads back to the starting point.
    node->runAction(Sequence::create({by, by->reverse()}));
    step(1.0);
    EXPECT_EQ(node->getPosition(), Vec2(10, 4));
    step(1.0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    auto other = Node::create();
    scene->addChild(other);
    // The action runs on one node but moves another, so the node that runs it must stay where it
    // is.
    node->runAction(TargetedAction::create(other.get(), MoveTo::create(1.0, {50, 50})));
    step(1.0);
    EXPECT_EQ(other->getPosition(), Vec2(50, 50));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    // Going backwards in time.
    node->runAction(ReverseTime::create(MoveTo::create(1.0, {20, 0})));
    // A quarter into the reversed run the inner move stands at 0.75 of its way, so x is 20 * 0.75
    // = 15.
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 15);
    // Three quarters of the reversed move are still to come and would disturb the positions
    // checked below.
    node->stopAllActions();

    // A clone runs on its own.
    auto seq = Sequence::create({MoveTo::create(1.0, {100, 0})});
    // Both run at once on different nodes, so shared progress or a shared target would show as a
    // wrong x on one of them.
    auto copy = seq->clone();
    node->setPosition(0, 0);
    other->setPosition(0, 0);
    node->runAction(seq);
    other->runAction(copy);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_FLOAT_EQ(other->getPositionX(), 50);
}

TEST_F(ActionTest, PropertyActionsTable) {
    struct Case {
        const char* what;
        std::function<ActionPtr()> make;
        // Called at half of the one second duration, so the expected values are midpoints.
        std::function<void(Gauge&)> check;
    };
    // Midpoints from a fresh node: turning to 270 the short way means -90, so -45 at half time.
    // Scaling from 1 to 3 gives 2. Opacity and colour go from 255 to 0 through 127.5, which
    // becomes 128. The red tint is 255 - 150 = 105, and progress from 20 to 60 gives 40. For the
    // Bezier curve the two control points weigh 0.375 each and the end 0.125, so x is 3.75 + 1.25
    // = 5 and y is 3.75 + 3.75 = 7.5.
    const Case cases[] = {
        {"rotateTo short way", [] { return RotateTo::create(1, 270); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.getRotation(), -45); }},
        {"rotateBy", [] { return RotateBy::create(1, 90, 30); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.getRotationSkewX(), 45); EXPECT_FLOAT_EQ(n.getRotationSkewY(), 15); }},
        {"scaleTo", [] { return ScaleTo::create(1, 3); }, [](Gauge& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 2); }},
        {"scaleBy", [] { return ScaleBy::create(1, 3, 5); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 2); EXPECT_FLOAT_EQ(n.getScaleY(), 3); }},
        {"skewBy", [] { return SkewBy::create(1, 20, 10); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.getSkewX(), 10); EXPECT_FLOAT_EQ(n.getSkewY(), 5); }},
        {"jumpBy top of the arc", [] { return JumpBy::create(1, {10, 0}, 8, 1); },
         [](Gauge& n) { EXPECT_EQ(n.getPosition(), Vec2(5, 8)); }},
        {"fadeOut", [] { return FadeOut::create(1); }, [](Gauge& n) { EXPECT_EQ(n.getOpacity(), 128); }},
        {"tintTo", [] { return TintTo::create(1, {0, 0, 255}); },
         [](Gauge& n) { EXPECT_EQ(n.getColor(), Color3B(128, 128, 255)); }},
        {"tintBy clamps", [] { return TintBy::create(1, -300, 0, 0); },
         [](Gauge& n) { EXPECT_EQ(n.getColor(), Color3B(105, 255, 255)); }},
        {"progressFromTo", [] { return ProgressFromTo::create(1, 20, 60); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.pct, 40); }},
        {"bezierBy", [] { return BezierBy::create(1, {{0, 10}, {10, 10}, {10, 0}}); },
         [](Gauge& n) { EXPECT_FLOAT_EQ(n.getPositionX(), 5); EXPECT_FLOAT_EQ(n.getPositionY(), 7.5f); }},
        {"blink hides between", [] { return Blink::create(1, 2); }, [](Gauge& n) { EXPECT_FALSE(n.isVisible()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new node for each row keeps the rotation, colour or scale of one case out of the next.
        auto n = std::make_shared<Gauge>();
        scene->addChild(n);
        n->runAction(c.make());
        step(0.5);
        c.check(*n);
        step(0.5);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // This matters most for the blink, which is hidden at half time and has to leave the node
        // visible when it ends.
        EXPECT_TRUE(n->isVisible());
        n->removeFromParent();
    }
}

TEST_F(ActionTest, SplinesPassThroughTheirPoints) {
    std::vector<Vec2> pts{{0, 0}, {100, 0}, {100, 100}};
    node->runAction(CardinalSplineTo::create(2.0, pts, 0.3f));
    step(1.0);  // one segment each second
    // Three points make two segments, so after half of the two seconds the curve is at the middle
    // point.
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    step(1.0);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    node->setPosition(10, 10);
    // The points are offsets from the position at the start, (10, 10), so the middle one is
    // reached at (15, 15) and the last at (20, 10).
    node->runAction(CatmullRomBy(1.0, {{0, 0}, {5, 5}, {10, 0}}));
    step(0.5);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 15, 1e-3);
    step(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(20, 10));
    // Between points a Catmull-Rom curve follows the tangents of its neighbours (5 and 10 here);
    // tension 1 is a straight line.
    EXPECT_NEAR(cardinalSplineAt({0, 0}, {0, 0}, {10, 0}, {20, 0}, 0, 0.5f).x, 4.375f, 1e-4);
    // At the middle of a segment each end counts half and the tangents count 0.125 and -0.125.
    // With tension 0 that is 5 + 0.625 - 1.25 = 4.375; with tension 1 the tangents are zero and 5
    // remains.
    EXPECT_NEAR(cardinalSplineAt({0, 0}, {0, 0}, {10, 0}, {20, 0}, 1, 0.5f).x, 5.0f, 1e-4);
}

TEST_F(ActionTest, AnimateShowsFramesInTurn) {
    FakeFrames f;
    // Three frames of 0.1 seconds played twice last 0.6 seconds. The steps below look at 0.05,
    // 0.15, 0.25, 0.35 and finally 0.6.
    auto anim = Animation::create({f.at(0), f.at(1), f.at(2)}, 0.1, 2);
    anim->restoreOriginalFrame = true;
    // This is the frame that comes back at the end, so it has to be set before the animation
    // starts.
    node->setSpriteFrame(f.at(7));
    node->runAction(Animate::create(anim));
    step(0.05);
    EXPECT_EQ(node->frame, f.at(0));
    step(0.1);
    EXPECT_EQ(node->frame, f.at(1));
    step(0.1);
    EXPECT_EQ(node->frame, f.at(2));
    step(0.1);  // second loop
    EXPECT_EQ(node->frame, f.at(0));
    step(0.25);
    EXPECT_EQ(node->frame, f.at(7));  // restored at the end
}

TEST_F(ActionTest, EasingCurvesTable) {
    struct Case { EaseKind kind; float t; float want; };
    // Some of the values by hand: ExponentialIn at 0.5 is 2 to the power of -5, or 0.03125, and
    // ExponentialOut is 1 minus that. BackIn is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975,
    // below zero because it first pulls back. BounceIn mirrors BounceOut: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {EaseKind::SineOut, 0.5f, std::sin(3.14159265f / 4)},
        {EaseKind::SineIn, 0.5f, 1 - std::cos(3.14159265f / 4)},
        {EaseKind::SineInOut, 0.25f, 0.1464466f},
        {EaseKind::In, 0.5f, 0.5f},  // default rate 1: linear
        {EaseKind::Out, 0.5f, 0.5f},
        {EaseKind::InOut, 0.3f, 0.3f},
        {EaseKind::RateAction, 0.7f, 0.7f},
        {EaseKind::ExponentialIn, 0.5f, 0.03125f},
        {EaseKind::ExponentialOut, 0.5f, 0.96875f},
        {EaseKind::BackIn, 0.5f, -0.0876975f},
        {EaseKind::BounceOut, 0.5f, 0.765625f},
        {EaseKind::BounceIn, 0.5f, 0.234375f},
        {EaseKind::Bounce, 0.4f, 0.4f},
        {EaseKind::Elastic, 0.4f, 0.4f},
        {EaseKind::ElasticOut, 0.075f, 1.0f},  // a quarter period in: the sine is 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(easeValue(c.kind, c.t, easeDefaultParam(c.kind)), c.want, 1e-4) << easeName(c.kind);
    EXPECT_FLOAT_EQ(easeDefaultParam(EaseKind::ElasticInOut), 0.3f);
    EXPECT_FLOAT_EQ(easeDefaultParam(EaseKind::InOut), 1.0f);
    // With an explicit rate the parameter acts as an exponent: 0.5 squared is 0.25.
    EXPECT_NEAR(easeValue(EaseKind::In, 0.5f, 2), 0.25f, 1e-6);
    // Every curve starts at 0 and ends at 1.
    for (int k = 0; k <= int(EaseKind::SineInOut); ++k) {
        // The loop casts plain numbers to the enum, so it relies on the kinds being numbered
        // without gaps from 0 up to SineInOut.
        auto kind = EaseKind(k);
        EXPECT_NEAR(easeValue(kind, 0, easeDefaultParam(kind)), 0, 1e-5) << easeName(kind);
        EXPECT_NEAR(easeValue(kind, 1, easeDefaultParam(kind)), 1, 1e-5) << easeName(kind);
    }

    node->runAction(EaseAction::create(MoveTo::create(1.0, {100, 0}), EaseKind::SineOut));
    step(0.5);
    // The easing changes the progress given to the inner move: sin(pi / 4) = 0.707107 of the way
    // to 100.
    EXPECT_NEAR(node->getPositionX(), 70.7107f, 1e-3);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionTest, ManagerTagsPauseAndSafeStops) {
    auto a = MoveBy::create(1.0, {10, 0});
    a->setTag(5);
    node->runAction(a);
    node->runAction(MoveBy::create(1.0, {0, 10}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // The node runs the very object it was given, so the pointer found by tag equals the one held
    // here.
    EXPECT_EQ(node->getActionByTag(5), a.get());
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Off-stage nodes make no progress.
    node->removeFromParent(false);
    node->setPosition(0, 0);
    // Started while the node has no parent: the action is accepted but waits. The first half
    // second is not made up later, so x is 5 and not 10 after the node is back on the scene.
    node->runAction(MoveBy::create(1.0, {10, 0}));
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    node->stopAllActions();

    // A sequence that removes its node and then calls on: the node lives to the end of the step.
    NodeRef ref = node;
    int after = 0;
    node->runAction(Sequence::create({RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    // Now the scene holds the node, and RemoveSelf takes that hold away. The weak reference must
    // report it gone once the step returns, with its actions gone from the manager too.
    node.reset();
    step(0.1);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(director().actionManager().numberOfRunningActions(), 0u);

    // An action started inside a step first moves in the next one.
    auto n = Node::create();
    scene->addChild(n);
    // The step that runs this call has 0.5 seconds, but none of it goes to the new move, which
    // therefore is at 0 after this step and at 5 after the next.
    n->runAction(CallFunc::create([&] { n->runAction(MoveBy::create(1.0, {10, 0})); }));
    step(0.5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    step(0.5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 5);
}

TEST_F(ActionTest, FollowKeepsTheFollowedNodeCentred) {
    auto layer = Node::create();
    scene->addChild(layer);
    auto hero = Node::create();
    layer->addChild(hero);
    hero->setPosition(1000, 375);
    layer->runAction(Follow::create(hero.get(), Rect(0, 0, 4000, 750)));
    step(0.016);
    // The layer moves against the hero: with the hero at 1000 and the middle of the view at 667,
    // it shifts by -333.
    EXPECT_EQ(layer->getPosition(), Vec2(667 - 1000, 0));
    hero->setPosition(100, 375);  // near the left edge: clamped
    step(0.016);
    // Centring the hero at 100 would need a shift of 667 - 100 = 567, which would show space left
    // of the rectangle, so the layer stays at 0.
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    hero->removeFromParent();
    // With the hero off the tree and the last pointer here dropped, the follow has to end by
    // itself on the next step.
    hero.reset();
    step(0.016);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, OvershootingEasingsOverComposedActionsEndExactly) {
    struct Case {
        const char* what;
        std::function<ActionPtr()> make;
    };
    // These curves go past 1 on the way, and BackInOut also dips below 0, so the inner progress
    // runs beyond the ends and back over the borders between parts. Every row adds up to x = 20:
    // two moves of 10, one of 20, or four of 5.
    const Case cases[] = {
        {"sequence, back out", [] {
             return EaseAction::create(Sequence::create({MoveBy::create(0.5, {10, 0}), MoveBy::create(0.5, {10, 0})}),
                                       EaseKind::BackOut);
         }},
        {"sequence, back in-out", [] {
             return EaseAction::create(Sequence::create({MoveBy::create(0.5, {10, 0}), MoveBy::create(0.5, {10, 0})}),
                                       EaseKind::BackInOut);
         }},
        {"spawn, elastic out", [] {
             return EaseAction::create(Spawn::create({MoveBy::create(1.0, {20, 0}), MoveBy::create(0.5, {0, 5})}),
                                       EaseKind::ElasticOut);
         }},
        {"repeat, back in-out", [] {
             return EaseAction::create(Repeat::create(MoveBy::create(0.25, {5, 0}), 4), EaseKind::BackInOut);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(c.make());
        // Twenty steps of 0.05 cover the one second in small pieces, so that the overshoot and the
        // return are really visited.
        step(0.05, 20);
        EXPECT_NEAR(n->getPositionX(), 20, 1e-4);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, OpenEndedActionsAreRefusedInsideTimedOnes) {
    // The capture must be in place before the sequence is built, since the message is logged
    // during creation.
    platform::LogCapture cap;
    auto forever = RepeatForever::create(DelayTime::create(1));
    auto seq = Sequence::create({MoveBy::create(1, {1, 0}), forever, nullptr});
    // Both the endless action and the null entry are left out; the one second move alone gives the
    // size and the duration.
    EXPECT_EQ(seq->actions().size(), 1u);
    EXPECT_DOUBLE_EQ(seq->getDuration(), 1);
    EXPECT_TRUE(cap.contains("open-ended"));
    EXPECT_EQ(Repeat::create(forever, 2), nullptr);
    // A Speed is refused as the inner action as well, even though the delay it wraps has a fixed
    // length.
    EXPECT_EQ(RepeatForever::create(Speed::create(DelayTime::create(1), 2)), nullptr);
    EXPECT_EQ(EaseAction::create(forever, EaseKind::SineIn), nullptr);
    // An empty sequence is done at once.
    node->runAction(Sequence::create({}));
    step(0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}
