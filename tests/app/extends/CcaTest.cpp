/*
 * Runs action shortcuts and builder chains on nodes of the running scene, steps the director by
 * chosen amounts of time and reads the resulting node state. Builder tests also look at the action
 * tree itself: levels opened with begin gather actions, done closes a level into the one around
 * it, and run or addTo starts the result on the target. Wrong use is expected to give a null or
 * empty result and one error report, which the fixture records. Steps add up within a test, so
 * moving or resizing one shifts the checks after it.
 */
#include "app/extends/cca.h"

#include <gtest/gtest.h>

#include "ExtendsFixture.h"
#include "app/extends/ActionBuilder.h"

using namespace engine;

using CcaTest = ExtendsTest;

// Opacity and colour arguments are fractions of 255, rounded and limited to the byte range. Half
// gives 127.5 and ends at 128, 0.2 gives 51, while 1.5 stops at 255 and -0.2 at 0.
TEST_F(CcaTest, FadeFractionsTimes255) {
    struct Case { float fraction; uint8_t want; } cases[] = {
        {0, 0}, {1, 255}, {0.5f, 128}, {0.2f, 51}, {1.5f, 255}, {-0.2f, 0},
    };
    for (auto c : cases) {
        auto n = addNode();
        // None of the expected results is 100, so an action that did nothing would fail in each
        // case.
        n->setOpacity(100);
        n->runAction(cca::fadeTo(0.2, c.fraction));
        step(0.2);
        EXPECT_EQ(n->getOpacity(), c.want) << c.fraction;
    }
    auto n = addNode();
    n->runAction(cca::seq({cca::fadeOut(0.1), cca::fadeIn(0.1)}));
    step(0.1);
    EXPECT_EQ(n->getOpacity(), 0);
    step(0.1);
    EXPECT_EQ(n->getOpacity(), 255);
    // Tint fractions as well.
    n->runAction(cca::tintTo(0.1, 1, 0.5f, 0));
    step(0.1);
    EXPECT_EQ(n->getColor(), Color3B(255, 128, 0));
    // The deltas apply to the colour left by tintTo, (255, 128, 0). Red loses 255 and reaches 0,
    // green gains half the range and ends at the limit of 255, and blue gains 0.2 * 255 = 51.
    n->runAction(cca::tintBy(0.1, -1, 0.5f, 0.2f));
    step(0.1);
    EXPECT_EQ(n->getColor(), Color3B(0, 255, 51));
}

TEST_F(CcaTest, SequenceCallsAfterTheMoveAndTheDelay) {
    auto n = addNode();
    // Stores the x position at the moment of the call, so one value proves both that the callback
    // ran and that the move was finished by then.
    std::vector<float> calledAt;
    n->runAction(cca::seq({cca::moveTo(0.5, 100, 0), cca::delay(0.3),
                           cca::callFunc([&] { calledAt.push_back(n->getPositionX()); })}));
    step(0.5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    // This makes 0.7 of the 0.8 seconds that the move and the delay take together, so the callback
    // is still due. The next 0.1 completes them.
    step(0.2);
    EXPECT_TRUE(calledAt.empty());
    step(0.1);
    EXPECT_EQ(calledAt, std::vector<float>{100});
    // A further second passes to show that the finished sequence does not call again.
    step(1);
    EXPECT_EQ(calledAt.size(), 1u);

    // callFunc without a function gives no action; a builder appends nothing for it.
    EXPECT_EQ(cca::callFunc(nullptr), nullptr);
    EXPECT_EQ(cca::callFuncN(nullptr), nullptr);
    auto b = cca::builder();
    // Only the delay is counted below: both null callbacks leave the level unchanged, and the
    // chain can go on after them.
    b->delay(0.1).callFunc(nullptr).cb(nullptr);
    EXPECT_EQ(b->currentActions().size(), 1u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(CcaTest, RepBuilderWithSineOut) {
    auto n = addNode();
    auto b = cca::buildAction(n.get());
    ASSERT_NE(b, nullptr);
    // The begin call opens a level for four repeats, the two moves collect in it as a sequence,
    // and done closes it and wraps the result in the named easing. The tree is therefore ease
    // around repeat around sequence, which the casts below unwrap in that order.
    b->begin("rep", 4.0).moveBy(0.1, 10, 0).moveBy(0.1, 0, 10).done("sineOut");
    EXPECT_EQ(b->depth(), 0u);

    auto ease = std::dynamic_pointer_cast<EaseAction>(b->built());
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(ease->kind(), EaseKind::SineOut);
    auto repeat = std::dynamic_pointer_cast<Repeat>(ease->inner());
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->times(), 4);
    auto seq = std::dynamic_pointer_cast<Sequence>(repeat->inner());
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->actions().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<MoveBy>(seq->actions()[0]), nullptr);
    // Two moves of 0.1 make a round of 0.2, and four rounds make 0.8. The easing bends the
    // progress but keeps the length.
    EXPECT_DOUBLE_EQ(ease->getDuration(), 0.8);

    // The closed level went into the root: running the builder runs it.
    ASSERT_NE(b->run(), nullptr);
    // Half the time, sine-out: sin(pi/4) = 70.7% of the way, 2.83 rounds: two full rounds, the
    // x move of the third, and 0.33 / 0.5 of its y move.
    step(0.4);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 20 + 10 * (0.8284271f - 0.5f) / 0.5f, 1e-2);
    step(0.4);
    // Each round adds (10, 10), so four complete rounds end at (40, 40), easing or not.
    EXPECT_EQ(n->getPosition(), Vec2(40, 40));
    EXPECT_TRUE(errors().empty());
}

TEST_F(CcaTest, BuilderNestingAndTargets) {
    auto n = addNode();
    n->setPosition(5, 7);
    auto b = cca::buildAction(n.get());
    b->moveTo(0.1);  // both from the target: stays
    b->moveTo(0.1, 20.0f);  // y from the target
    // Both children of the spawn share the same 0.1 seconds. The builder thus holds three steps of
    // 0.1 in a row, and the three step calls below check them one at a time.
    b->begin("spawn").fadeOut(0.1).scaleTo(0.1, 2).done();
    b->addTo();
    step(0.1);
    EXPECT_EQ(n->getPosition(), Vec2(5, 7));
    step(0.1);
    EXPECT_EQ(n->getPosition(), Vec2(20, 7));
    step(0.1);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_FLOAT_EQ(n->getScale(), 2);

    // A builder in place of an action: its level is closed and used.
    auto inner = cca::builder();
    inner->moveBy(0.1, 1, 0);
    auto m = addNode();
    m->runAction(cca::repeatForever(inner));
    // A single step covers three and a half rounds of 0.1. The time left at the end of a round
    // must carry into the next one for x to reach 3.5.
    step(0.35);
    EXPECT_NEAR(m->getPositionX(), 3.5f, 1e-4);

    // Clone copies the other builder's level without sharing actions.
    auto src = cca::builder();
    src->moveBy(0.1, 1, 0).moveBy(0.1, 1, 0);
    auto copy = cca::builder();
    // The clone replaces what the level held: the delay put in first is gone, and only the two
    // copied moves are counted.
    copy->delay(5).clone(*src);
    ASSERT_EQ(copy->currentActions().size(), 2u);
    EXPECT_NE(copy->currentActions()[0], src->currentActions()[0]);
    copy->clear();
    EXPECT_TRUE(copy->currentActions().empty());

    // Running a nested level takes its action: the root does not run it a second time.
    auto twice = addNode();
    auto nb = cca::buildAction(twice.get());
    // The level is left open on purpose, since run is called without a done. That call has to
    // close the level, start its action and leave the root empty.
    nb->begin("spawn").moveBy(0.1, 10, 0);
    ASSERT_NE(nb->run(), nullptr);
    EXPECT_EQ(nb->depth(), 0u);
    EXPECT_TRUE(nb->currentActions().empty());
    step(0.1);
    EXPECT_FLOAT_EQ(twice->getPositionX(), 10);

    // targeted through a level's argument.
    auto other = addNode();
    // The builder belongs to n, but the level's argument names another node, and it is that node
    // which moves.
    auto t = cca::buildAction(n.get(), "targeted", other.get());
    t->moveTo(0.1, 9.0f, 9.0f).run();
    step(0.1);
    EXPECT_EQ(other->getPosition(), Vec2(9, 9));
    EXPECT_TRUE(errors().empty());
}

// Each case must return nothing and leave exactly one report behind, so a failure that is silent
// and one that is reported twice both fail the test.
TEST_F(CcaTest, ErrorsAreReportedNotThrown) {
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when the call gave "nothing"
        const char* message;
    };
    const Case cases[] = {
        {"unknown builder command", [] { return cca::builder("nope") == nullptr; }, "cmd 'nope' not found"},
        {"a shortcut is no command", [] { return cca::builder("moveTo") == nullptr; }, "cmd 'moveTo' not found"},
        {"rep without an action", [] { return cca::rep(nullptr, 3) == nullptr; }, "action required!!!"},
        {"easing without an action", [] { return cca::sineOut(nullptr) == nullptr; }, "action required!!!"},
        {"speed without an action", [] { return cca::speed({}, 2) == nullptr; }, "action required!!!"},
        {"rep level closed empty", [] { auto b = cca::builder("rep", 2.0); return b->action() == nullptr; },
         "action required!!!"},
        {"run without a target", [] { auto b = cca::builder(); b->delay(1); return b->addTo() == nullptr; },
         "no node to run"},
        {"begin an unknown command", [] { auto b = cca::builder(); b->begin("zzz"); return b->depth() == 0; },
         "cmd 'zzz' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the reports of earlier cases would add to the count expected to be one.
        clearErrors();
        EXPECT_TRUE(c.run());
        auto e = errors();
        ASSERT_EQ(e.size(), 1u);
        // Looks for the message as a part of the report, so extra text around it does not matter.
        EXPECT_NE(e[0].find(c.message), std::string::npos) << e[0];
    }
    // A released target is no target.
    auto n = Node::create();
    auto b = cca::buildAction(n.get());
    n.reset();
    clearErrors();
    b->delay(1);
    EXPECT_EQ(b->run(), nullptr);
    EXPECT_EQ(errors().size(), 1u);
}

// The table fixes the upper-case name, the kind and the default parameter: 0.3 for the elastic
// family and 1 for the others. The same names must also be found as builder commands.
TEST_F(CcaTest, EveryEasingIsRegisteredInCapitalsWithItsDefault) {
    struct Case { const char* name; EaseKind kind; float param; } cases[] = {
        {"BACKIN", EaseKind::BackIn, 1}, {"BACKOUT", EaseKind::BackOut, 1}, {"BACKINOUT", EaseKind::BackInOut, 1},
        {"BOUNCE", EaseKind::Bounce, 1}, {"BOUNCEIN", EaseKind::BounceIn, 1}, {"BOUNCEINOUT", EaseKind::BounceInOut, 1},
        {"BOUNCEOUT", EaseKind::BounceOut, 1}, {"ELASTIC", EaseKind::Elastic, 0.3f},
        {"ELASTICIN", EaseKind::ElasticIn, 0.3f}, {"ELASTICINOUT", EaseKind::ElasticInOut, 0.3f},
        {"ELASTICOUT", EaseKind::ElasticOut, 0.3f}, {"EXPONENTIALIN", EaseKind::ExponentialIn, 1},
        {"EXPONENTIALINOUT", EaseKind::ExponentialInOut, 1}, {"EXPONENTIALOUT", EaseKind::ExponentialOut, 1},
        {"IN", EaseKind::In, 1}, {"INOUT", EaseKind::InOut, 1}, {"OUT", EaseKind::Out, 1},
        {"RATEACTION", EaseKind::RateAction, 1}, {"SINEIN", EaseKind::SineIn, 1},
        {"SINEINOUT", EaseKind::SineInOut, 1}, {"SINEOUT", EaseKind::SineOut, 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const cca::EaseFn* fn = cca::findEase(c.name);
        ASSERT_NE(fn, nullptr);
        // An empty optional asks for the easing's default parameter; a given value replaces it, as
        // the check with 3 after the loop shows.
        auto e = std::dynamic_pointer_cast<EaseAction>((*fn)(cca::delay(1), std::nullopt));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind(), c.kind);
        EXPECT_FLOAT_EQ(e->param(), c.param);
        EXPECT_NE(cca::findCommand(c.name), nullptr);
    }
    auto e = std::dynamic_pointer_cast<EaseAction>(cca::in(cca::delay(1), 3.0f));
    EXPECT_FLOAT_EQ(e->param(), 3);
    // The builder takes an easing's parameter after its name.
    auto b = cca::builder();
    b->delay(1).done("elasticOut", 0.5f);
    auto eb = std::dynamic_pointer_cast<EaseAction>(b->built());
    ASSERT_NE(eb, nullptr);
    EXPECT_FLOAT_EQ(eb->param(), 0.5f);
    // An unknown easing name leaves the action plain.
    b->delay(1).done("wobble");
    // Even a single delay comes out of the builder as a sequence, so this type shows that no
    // easing was wrapped around it.
    EXPECT_NE(std::dynamic_pointer_cast<Sequence>(b->built()), nullptr);
}

TEST_F(CcaTest, ShortcutsBuildTheirActions) {
    auto n = addNode();
    // Only four of these actions take time, 0.1 each, so one step of 0.4 reaches the tag callback
    // at the end. The jump starts from the placed point: (3, 4) plus (10, 0) gives (13, 4). The
    // toggle undoes the hide, which leaves the node visible.
    n->runAction(cca::seq({cca::hide(), cca::place(3, 4), cca::rotateTo(0.1, 90), cca::scaleBy(0.1, 2, 3),
                           cca::skewTo(0.1, 10, 5), cca::jumpBy(0.1, 10, 0, 5, 2), cca::toggle(),
                           cca::callFuncN([](Node* t) { t->setTag(42); })}));
    step(0.4);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getPosition(), Vec2(13, 4));
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3);
    EXPECT_FLOAT_EQ(n->getSkewX(), 10);
    EXPECT_EQ(n->getTag(), 42);

    auto r = addNode();
    r->runAction(cca::reverse(cca::moveTo(1, 10, 0)));  // backwards in time: starts at the end
    // A quarter of the reversed second corresponds to three quarters of the forward move, hence
    // 7.5 of 10.
    step(0.25);
    EXPECT_FLOAT_EQ(r->getPositionX(), 7.5f);

    auto gone = addNode();
    NodeRef ref = gone;
    gone->runAction(cca::seq({cca::delay(0.1), cca::removeSelf()}));
    // Drops the test's own reference and leaves the scene holding the node. When removeSelf takes
    // it out of the scene, nothing keeps it alive and the NodeRef must notice.
    gone.reset();
    step(0.1);
    EXPECT_FALSE(ref.alive());
}
