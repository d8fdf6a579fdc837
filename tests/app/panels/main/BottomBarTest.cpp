/*
 * Checks how experience changes become bar fills, and how the live bar answers server messages,
 * events, taps and passing time. The planning functions are tested on plain numbers first; the
 * other cases drive the bar inside a whole main screen. There the role must be in the world before
 * the bar reads it, because the cases change that role's values and then tell the bar to look
 * again. A change that arrives during a fill is held back until the fill ends, so many cases step
 * the clock before they read a result.
 */
#include "MainScreenFixture.h"

#include "app/session/Session.h"
#include "app/net/Notify.h"
#include "app/services/RedDots.h"
#include "testserver/GameState.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

// Experience runs: from the shown percent to the fraction of a level, after the last level.
TEST(ExpRuns, PlanOfEachKindOfChange) {
    // The shown value is a percent from 0 to 100, while p is a fraction of the level from 0 to 1.
    // An empty last means that no level has been seen yet.
    struct Case {
        const char* what;
        double shown, p;
        int level;
        std::optional<int> last;
        std::vector<ExpRun> runs;
        bool levelUp;
    };
    // A fill ending inside a level takes 3.2 s per hundred percent: 40 to 50 takes 0.32 s, 0 to 25
    // takes 0.8 s. A fill to the top takes 1 s per hundred, so 60 to 100 takes 0.4 s. Going from
    // level 12 to 15 completes three levels: the rest of the first, two whole ones, then the final
    // part.
    const std::vector<Case> cases{
        {"same level 40 to 50", 40, 0.5, 12, 12, {{40, 50, 0.32}}, false},
        {"first change, no last level", 0, 0.25, 12, std::nullopt, {{0, 25, 0.8}}, false},
        {"three levels from 60", 60, 0.25, 15, 12, {{60, 100, 0.4}, {0, 100, 1}, {0, 100, 1}, {0, 25, 0.8}}, true},
        {"a loss sets at once", 50, 0.3, 12, 12, {}, false},
        {"no change sets at once", 30, 0.3, 12, 12, {}, false},
        {"a tiny final fill sets at once", 60, 0.004, 13, 12, {}, false},
    };
    for (const Case& c : cases) {
        const ExpPlan plan = planExpRuns(c.shown, c.p, c.level, c.last);
        // The sizes must agree before the loop below, which indexes the plan by the expected
        // count.
        ASSERT_EQ(plan.runs.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_NEAR(plan.runs[i].from, c.runs[i].from, 1e-9) << c.what << " run " << i;
            EXPECT_NEAR(plan.runs[i].to, c.runs[i].to, 1e-9) << c.what << " run " << i;
            EXPECT_NEAR(plan.runs[i].seconds, c.runs[i].seconds, 1e-9) << c.what << " run " << i;
        }
        EXPECT_EQ(plan.levelUp, c.levelUp) << c.what;
    }
}

TEST(ExpRuns, FifteenLevelsShowAtMostNineFullFills) {
    // Uncapped, fifteen levels would need 14 whole fills between the first and the last. With nine
    // of them the plan has 11 runs: 20 to 100, nine times 0 to 100, then 0 to 50.
    const ExpPlan plan = planExpRuns(20, 0.5, 30, 15);
    ASSERT_EQ(plan.runs.size(), 11u);
    int full = 0;
    // The first run starts at 20 and the last ends at 50, so neither is counted as a whole fill.
    for (const ExpRun& r : plan.runs) full += r.from == 0 && r.to == 100 && r.seconds == 1;
    EXPECT_EQ(full, 9);
    EXPECT_TRUE(plan.levelUp);
}

TEST(ExpRuns, FractionsAreClampedAndZeroWithoutAMaximum) {
    // A maximum of zero or less gives 0 instead of a division, and other results are held between
    // 0 and 1. The text function takes the fraction ready-made, so 0.075 prints as 7.50%.
    EXPECT_EQ(barFraction(50, 0), 0);
    EXPECT_EQ(barFraction(50, -3), 0);
    EXPECT_EQ(barFraction(150, 100), 1);
    EXPECT_EQ(barFraction(-5, 100), 0);
    EXPECT_DOUBLE_EQ(barFraction(25, 100), 0.25);
    EXPECT_EQ(expText(1500, 20000, 0.075), "1500/20000(7.50%)");
    EXPECT_EQ(expText(300, 0, barFraction(300, 0)), "300/0(0.00%)");
}

class BottomBar : public MainScreenTest {
protected:
    // The level is set before the message goes out, because the bar plans its fill as soon as it
    // is told. In the other order it would still see the old level.
    void exp(double cur, double max, int level) {
        me->setNetValue(native::net_level, int64_t(level));
        // The experience banner tells the bar of a change below its threshold at once.
        deliver(testserver::state::expChange(cur, max, 0));
    }
    void SetUp() override {
        MainScreenTest::SetUp();
        // The base class builds the screen first; the role is then kept by pointer so that cases
        // can change its level, hp and mp directly.
        me = &putMe(100, 10);
        bar().handleExpBarChange(true);  // as at opening, with the role in the world
    }
    native::NetGhost* me = nullptr;
};

TEST_F(BottomBar, ExperienceRunsAndChangesDuringARunAreRaisedOnceMore) {
    listen({"EVENT_EXPBAR_CHANGE"});
    exp(400, 1000, 10);
    EXPECT_EQ(text("txt_exp"), "400/1000(40.00%)");
    EXPECT_TRUE(bar().isRunningExp());
    step(0.5);
    // The fill from 0 to 40 lasts 1.28 s at 3.2 s per hundred percent, so after 0.5 s it stands at
    // about 15.6.
    EXPECT_NEAR(bar().shownPercent(), 15.6, 1.0);
    // Two changes fall into the same run. They are not queued one by one: a single further event
    // follows the run, and the bar then reads the newest values, going from 400 straight to 600.
    exp(500, 1000, 10);
    exp(600, 1000, 10);
    EXPECT_EQ(text("txt_exp"), "400/1000(40.00%)") << "a change during a run waits";
    step(1.0);
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 4) << "three raised by the test, one after the run";
    EXPECT_EQ(text("txt_exp"), "600/1000(60.00%)");
    // The second fill, 40 to 60, needs 0.64 s and began when the first ended at about 1.28 s, so
    // it is over by now.
    step(1.0);
    EXPECT_NEAR(bar().shownPercent(), 60, 0.01);
    EXPECT_FALSE(bar().isRunningExp());
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 4);
    // A loss sets the bar at once.
    exp(100, 1000, 10);
    EXPECT_FALSE(bar().isRunningExp());
    EXPECT_NEAR(bar().shownPercent(), 10, 0.01);
}

TEST_F(BottomBar, ATinyFillIntoANewLevelSetsAtOnceAndTheNextChangeAnimates) {
    exp(500, 1000, 10);
    // Filling to 50 percent takes 1.6 s; the wait makes sure the next change is handled at once
    // rather than held back.
    step(2.0);
    // 3 of 1000 is 0.3 percent, too small a fill to animate, so the bar jumps there even though
    // the level went up.
    exp(3, 1000, 11);
    EXPECT_FALSE(bar().isRunningExp());
    EXPECT_NEAR(bar().shownPercent(), 0.3, 0.01);
    exp(100, 1000, 11);
    EXPECT_TRUE(bar().isRunningExp()) << "the level was remembered: no level-up run";
    // From 0.3 to 10 percent takes about 0.31 s. A level-up plan would first fill to the top,
    // about 1 s more, and would still be running here.
    step(0.35);
    EXPECT_FALSE(bar().isRunningExp());
    EXPECT_NEAR(bar().shownPercent(), 10, 0.01);
}

TEST_F(BottomBar, AMaximumOfZeroShowsAnEmptyBar) {
    exp(700, 0, 10);
    EXPECT_EQ(text("txt_exp"), "700/0(0.00%)");
    EXPECT_EQ(bar().shownPercent(), 0);
}

TEST_F(BottomBar, ServerSizedExperienceShowsClampedDigits) {
    struct Case {
        double cur, max;
        const char* text;
    };
    // Digits are clamped to the signed 64-bit range and cut to whole numbers, while the percent
    // comes from the unrounded values. So 2.75 of 10 prints 2/10 but 27.50%, and
    // 9223372036854775808, one above the largest value, prints as that largest value.
    const Case cases[] = {
        {1e300, 1e300, "9223372036854775807/9223372036854775807(100.00%)"},
        {-1e300, 1000, "-9223372036854775808/1000(0.00%)"},
        {9223372036854775808.0, 4294967296.0, "9223372036854775807/4294967296(100.00%)"},
        {2147483648.0, 4294967296.0, "2147483648/4294967296(50.00%)"},
        {2.75, 10, "2/10(27.50%)"},
    };
    for (const Case& c : cases) {
        exp(c.cur, c.max, 10);
        // Text for a change during a fill appears only after the fill, so time must pass before it
        // is read.
        step(2.0);
        EXPECT_EQ(text("txt_exp"), c.text) << c.cur << "/" << c.max;
    }
}

TEST_F(BottomBar, GlobesFollowHpAndMpAndAMaximumOfZeroIsEmpty) {
    me->setNetValue(native::net_hp, int64_t(30));
    me->setNetValue(native::net_maxhp, int64_t(120));
    me->setNetValue(native::net_mp, int64_t(10));
    me->setNetValue(native::net_maxmp, int64_t(0));
    // 30 of 120 hp gives 25 percent. The mp globe has a current value of 10 but no maximum, and
    // shows empty rather than full.
    net().DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE);
    EXPECT_NEAR(bar().hpPercent(), 25, 0.01);
    EXPECT_EQ(bar().mpPercent(), 0);
    me->setNetValue(native::net_maxmp, int64_t(40));
    net().DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE);
    EXPECT_NEAR(bar().mpPercent(), 25, 0.01) << "an MP-only change redraws the MP globe";
}

// Fold operations, with and without a running guide and with the wheel loaded or not.
TEST_F(BottomBar, FoldOperationsDriveTheWheel) {
    // The first three flags set the scene before the operation; the last two are what must be seen
    // after it.
    struct Case {
        const char* what;
        std::function<void(Layer_minibottom&)> op;
        bool startFolded, guide, wheelLoaded, folded, wheelShown;
    };
    // A running guide blocks only the animated fold. Unfolding and the immediate setToState go
    // through in spite of it. A guide aimed at btn_xs needs the bar unfolded, whereas btn_bag is
    // visible in both states and so changes nothing.
    const std::vector<Case> cases{
        {"animated unfold", [](auto& b) { b.switchPanelState(); }, true, false, true, false, false},
        {"animated unfold while a guide runs", [](auto& b) { b.switchPanelState(); }, true, true, true, false, false},
        {"animated fold", [](auto& b) { b.switchPanelState(); }, false, false, true, true, true},
        {"animated fold refused while a guide runs", [](auto& b) { b.switchPanelState(); }, false, true, true, false, false},
        {"immediate fold while a guide runs", [](auto& b) { b.setToState("fold"); }, false, true, true, true, true},
        {"immediate unfold", [](auto& b) { b.setToState("unfold"); }, true, false, true, false, false},
        {"immediate fold without the wheel", [](auto& b) { b.setToState("fold"); }, false, false, false, true, false},
        {"guide at btn_xs unfolds", [](auto& b) { b.checkGuideState("btn_xs"); }, true, true, true, false, false},
        {"guide at btn_bag leaves it folded", [](auto& b) { b.checkGuideState("btn_bag"); }, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // The guide is off during the preparation and switched on just before the operation, so it
        // can affect only the step under test.
        guide = false;
        if (!panels().isPanelOpened("miniskill")) {
            panels().open("miniskill");
            step(0.1);
        }
        bar().setToState(c.startFolded ? "fold" : "unfold");
        if (!c.wheelLoaded) {
            // The closed wheel is given time to go and is then checked for. The next case opens it
            // again if it needs it.
            panels().close("miniskill", true);
            step(1.0);
            ASSERT_FALSE(panels().isPanelOpened("miniskill")) << c.what;
        }
        guide = c.guide;
        c.op(bar());
        step(0.3);
        EXPECT_EQ(bar().getPKState(), c.folded) << c.what;
        EXPECT_EQ(shown("btn_role"), !c.folded) << c.what;
        EXPECT_TRUE(shown("btn_bag")) << c.what;
        // The picture belongs to the wheel's own layer, so it is looked up only when that layer is
        // open.
        if (c.wheelLoaded) {
            EXPECT_EQ(shown("image_ptgj"), c.wheelShown) << c.what;
        }
        EXPECT_FALSE(shown("box_duanzao")) << c.what;
    }
}

// The wheel and the mini chat that open after the bar take its fold (the bar told no one yet
// when it opened first): shown while folded, hidden while unfolded.
TEST_F(BottomBar, LayersOpenedAfterTheBarTakeItsFold) {
    // The second "true" follows an unfolded round, so a layer that merely kept an old state would
    // fail one of the three.
    for (const bool folded : {true, false, true}) {
        for (const char* key : {"miniskill", "minichat"})
            if (panels().isPanelOpened(key)) panels().close(key, true);
        step(1.0);
        // The fold changes while both layers are closed. They hear of no change and must take the
        // present state as they open.
        bar().setToState(folded ? "fold" : "unfold");
        panels().open("miniskill");
        panels().open("minichat");
        step(0.1);
        EXPECT_EQ(shown("image_ptgj"), folded) << "the wheel, folded: " << folded;
        EXPECT_EQ(shown("box_chat"), folded) << "the chat, folded: " << folded;
    }
}

TEST_F(BottomBar, ArrowDotsShowOnlyWhileFolded) {
    services::RedDots* dots = Session::current()->layerManager()->redDotService();
    ASSERT_NE(dots, nullptr);
    auto dotOn = [this](const char* arrow) { return find(arrow)->getChildByName("__redNode__") != nullptr; };
    // This passes the first automatic check with no dot on any button yet, so both arrows must
    // stay plain.
    step(3.6);
    EXPECT_FALSE(dotOn("img_left"));
    EXPECT_FALSE(dotOn("img_right"));
    // A dot on the bag button while folded lights both arrows: the bag is of the left group and
    // stands in the right one's place.
    dots->addRedNodeTo(engine::NodeRef(find("btn_bag")), "", {1, 1}, {0, 0});
    bar().checkRedNode();
    EXPECT_TRUE(dotOn("img_left"));
    EXPECT_TRUE(dotOn("img_right"));
    EXPECT_FLOAT_EQ(find("img_right")->getChildByName("__redNode__")->getScaleX(), 0.6f);
    EXPECT_TRUE(bar().isRedNodeInLeft());
    bar().switchPanelState();
    EXPECT_FALSE(dotOn("img_left"));
    EXPECT_FALSE(dotOn("img_right")) << "unfolding removes both arrow dots";
    // The unfolding gets time to finish before the bar is switched back.
    step(0.3);
    bar().switchPanelState();
    EXPECT_TRUE(dotOn("img_left"));
    EXPECT_TRUE(dotOn("img_right")) << "folding again brings them back";
}

TEST_F(BottomBar, ArrowDotsAreFirstCheckedThreeAndAHalfSecondsAfterOpening) {
    services::RedDots* dots = Session::current()->layerManager()->redDotService();
    // The dot is there from the start, yet the arrow stays plain at 3.0 s and has its own dot at
    // 3.6 s. The delay of the check is what is being measured.
    dots->addRedNodeTo(engine::NodeRef(find("btn_qh")), "", {1, 1}, {0, 0});
    step(3.0);
    EXPECT_EQ(find("img_left")->getChildByName("__redNode__"), nullptr);
    step(0.6);
    EXPECT_NE(find("img_left")->getChildByName("__redNode__"), nullptr);
}

TEST_F(BottomBar, SubBoxesToggleAndAGuideKeepsThemOpen) {
    bar().setToState("unfold");
    step(0.1);
    tap("btn_duanzao");
    EXPECT_TRUE(shown("box_duanzao"));
    step(0.5);
    tap("btn_social");
    EXPECT_TRUE(shown("box_social"));
    EXPECT_FALSE(shown("box_duanzao")) << "opening one sub-box hides the other";
    step(0.5);
    tap("btn_social");
    EXPECT_FALSE(shown("box_social"));
    guide = true;
    step(0.5);
    tap("btn_duanzao");
    step(0.5);
    tap("btn_duanzao");
    EXPECT_TRUE(shown("box_duanzao")) << "while a guide runs the second tap leaves it open";
    guide = false;
    // With the guide over, a direct call closes the box that the refused tap left open.
    bar().hideBoxDuanzaoSocial();
    EXPECT_FALSE(shown("box_duanzao"));
}

TEST_F(BottomBar, AGlobeTapUnfoldsAndTheSettingsButtonOpensTheSettingsScreen) {
    // The bar starts folded here; without that the globe tap would have nothing to unfold.
    EXPECT_TRUE(bar().getPKState());
    tap("img_bloodbg");
    step(0.3);
    EXPECT_FALSE(bar().getPKState());
    EXPECT_FALSE(shown("image_ptgj")) << "the wheel hides while unfolded";
    tap("btn_set");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_set"));
}

TEST_F(BottomBar, TheFlyShoeSendsTheLastWalkAndClearsTheTarget) {
    G().set("G_AUTO_FLY_SHOSE", 1.0);
    Json walk{{"mType", "autoMove"}, {"mapId", "2"}, {"x", 30}, {"y", 40}};
    net().DispatchEvent(Notify::EVENT_GUAJI_XUNLU, Json{{"params", walk}, {"noFeiXie", true}});
    EXPECT_TRUE(shown("box_auto"));
    EXPECT_FALSE(shown("box_fly")) << "no fly shoe for a walk that asked for none";
    // A changed x tells the two walks apart, so the request below proves that the newest one is
    // sent and not the first.
    walk["x"] = 31;
    net().DispatchEvent(Notify::EVENT_GUAJI_XUNLU, Json{{"params", walk}, {"noFeiXie", false}});
    ASSERT_TRUE(shown("btn_fly"));
    // A target other than 0 is needed to see it cleared, and old requests are dropped so that the
    // last one must come from the tap.
    role()._aimGhostID = 99;
    clearScriptRequests();
    tap("btn_fly");
    ASSERT_FALSE(scriptRequests().empty());
    const auto r = scriptRequests().back();
    EXPECT_EQ(r.entry, "newgui.PanelFly.onPanelData");
    EXPECT_EQ(r.data, (Json{{"cmd", "fly"}, {"params", walk}}));
    EXPECT_EQ(role()._aimGhostID, 0u);
    // The fight mark hides the fly shoe and switches the right-centre bar to its cancel button.
    net().DispatchEvent(Notify::EVENT_GUAJI_XUNLU, Json{{"params", {{"mType", "autoFight"}}}});
    EXPECT_FALSE(shown("box_fly"));
    EXPECT_TRUE(shown("btn_qxgj"));
    EXPECT_FALSE(shown("btn_guaji"));
}

TEST_F(BottomBar, AWalkThatAskedToFightOnArrivalStartsFighting) {
    role()._moveEndAutoFight = true;
    net().DispatchEvent(Notify::EVENT_GUAJI_XUNLU, Json{{"params", {{"mType", "autoMoveEnd"}}}});
    // The arrival uses up the wish to fight: the flag goes off as fighting goes on, so the next
    // arrival does not start a fight by itself.
    EXPECT_FALSE(role()._moveEndAutoFight);
    EXPECT_TRUE(role()._autoFight);
    EXPECT_TRUE(shown("box_auto")) << "starting the fight shows the fight mark";
}

}  // namespace
