/*
 * Follows an experience gain from the server message to the bar. A change up to the threshold is
 * passed on at once; a larger one is first counted up and celebrated, on the banner or on an open
 * level-up screen. A spark then flies, and the bar is told when it lands. The cases step the clock
 * in small frames and count the bar's change event, because the order and timing of these stages
 * are the rule under test.
 */
#include "MainScreenFixture.h"

#include "app/net/Notify.h"
#include "app/panels/main/ExpBanners.h"
#include "testserver/GameState.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

// What happened, in order, while the clock was stepped: the celebration's plays, the spark's
// flight and the bar's change.
class ExpBanners : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        me = &putMe(100, 10);
        bar().handleExpBarChange(true);  // as at opening, with the role in the world
        // The bar is brought to 40 percent and given 2 s for its 1.28 s fill. Listening starts
        // after that, so the cases begin with an idle bar and a count of zero.
        deliver(testserver::state::expChange(400, 1000, 0));
        step(2.0);
        listen({"EVENT_EXPBAR_CHANGE"});
        events.clear();
    }
    Panel_addexp& banner() { return layer<Panel_addexp>("Panel_addexp"); }
    // Gives null once the screen has closed, so it has to be asked again after time has passed.
    Panel_levelup* levelup() { return dynamic_cast<Panel_levelup*>(panels().getPanelByName("Panel_levelup")); }
    // The size of the gain is its own number and need not match the step in cur. A celebration
    // depends on that number, which lets a case gain 100001 while the bar only moves to 800.
    void gain(double cur, int32_t change, int32_t flag = 0) {
        deliver(testserver::state::expChange(cur, 1000, change, flag));
    }
    bool flying() { return panels().isPanelOpened("Panel_fly_item"); }
    // Steps until the spark has landed (at most `seconds`), noting the moments of each stage.
    struct Trace {
        // A value of -1 means the stage was not seen. The field plays3 holds the moment the
        // celebration stopped running, while plays lists each new play count.
        double plays3 = -1, flightStart = -1, barChange = -1;
        std::vector<int> plays;
    };
    Trace run(const ExpBanner& b, double seconds) {
        Trace t;
        // The trace must begin before the first play, or the list of counts would lack its start.
        EXPECT_EQ(b.effectPlays(), 0);
        double now = 0;
        int last = b.effectPlays();
        while (now < seconds) {
            // One frame at a time keeps each noted moment exact to a sixtieth of a second.
            step(1.0 / 60);
            now += 1.0 / 60;
            if (b.effectPlays() != last) t.plays.push_back(last = b.effectPlays());
            if (t.plays3 < 0 && !b.isRunningExpAction()) t.plays3 = now;
            if (t.flightStart < 0 && flying()) t.flightStart = now;
            if (t.barChange < 0 && count("EVENT_EXPBAR_CHANGE") > 0) t.barChange = now;
        }
        return t;
    }
    native::NetGhost* me = nullptr;
};

TEST_F(ExpBanners, GainsAtAndBelowTheThresholdAndLossesGoToTheBarAtOnce) {
    EXPECT_FALSE(shown("fnt_exp")) << "hidden while idle";
    struct Case {
        const char* what;
        double cur;
        int32_t change;
    };
    // Exactly 100000 is still a small gain; the next test starts at 100001.
    for (const Case& c : {Case{"exactly 100000", 500, 100000}, Case{"a small gain", 520, 20}, Case{"a loss", 300, -220}}) {
        events.clear();
        gain(c.cur, c.change);
        EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1) << c.what;
        EXPECT_FALSE(banner().isRunningExpAction()) << c.what;
        EXPECT_FALSE(shown("fnt_exp")) << c.what;
        EXPECT_FALSE(flying()) << c.what;
        // The bar's fill must end first, or the next change would wait behind it.
        step(2.0);
    }
    EXPECT_EQ(text("txt_exp"), "300/1000(30.00%)");
}

TEST_F(ExpBanners, ALargeGainIsCountedCelebratedThreeTimesThenFliesAndOnlyThenMovesTheBar) {
    for (int32_t g : {100001, 250000}) {
        events.clear();
        gain(800, g);
        EXPECT_TRUE(banner().isRunningExpAction());
        EXPECT_TRUE(shown("fnt_exp"));
        EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 0);
        const Trace t = run(banner(), 8);
        EXPECT_EQ(text("fnt_exp"), std::to_string(g)) << "counted up from 0";
        EXPECT_EQ(t.plays, (std::vector<int>{1, 2, 3})) << g;
        ASSERT_GE(t.flightStart, 0) << g;
        EXPECT_LE(t.plays3, t.flightStart);
        EXPECT_FALSE(shown("fnt_exp")) << "hidden once the celebration ended";
        ASSERT_GE(t.barChange, 0);
        // The tolerance of 0.05 s is three frames, since both moments are only noted once a frame.
        EXPECT_NEAR(t.barChange - t.flightStart, ExpBanner::kFlightSeconds, 0.05) << "told on the spark's arrival";
        EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1);
        EXPECT_EQ(text("txt_exp"), "800/1000(80.00%)");
        // Back to the old value for the next case.
        gain(400, -400);
        step(1.0);
    }
}

TEST_F(ExpBanners, ASecondLargeGainDuringACelebrationGoesToTheWaitingBarWhichShowsTheLatestValues) {
    gain(600, 300000);
    step(0.3);
    ASSERT_TRUE(banner().isRunningExpAction());
    gain(900, 300000);
    EXPECT_FALSE(shown("fnt_exp")) << "hidden at once";
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1) << "raised at once";
    EXPECT_EQ(text("txt_exp"), "400/1000(40.00%)") << "the bar defers while the banner runs";
    EXPECT_TRUE(banner().isRunningExpAction()) << "the first celebration goes on";
    const Trace t = run(banner(), 10);
    // Only the flight is read from this trace: the event was already counted before it began, so
    // its barChange says nothing about the landing.
    ASSERT_GE(t.flightStart, 0);
    EXPECT_EQ(text("txt_exp"), "900/1000(90.00%)");
    EXPECT_NEAR(bar().shownPercent(), 90, 0.01);
}

TEST_F(ExpBanners, AFlightThatWouldStartWhileTheBarRunsIsSkipped) {
    // Nine levels at once: the bar runs for about ten seconds.
    me->setNetValue(native::net_level, int64_t(19));
    // From 40 percent the run takes 0.6 s to the top, 8 s for eight whole levels and 1.6 s up to
    // 50 percent, about 10.2 s.
    gain(500, 50);
    ASSERT_TRUE(bar().isRunningExp());
    events.clear();
    gain(600, 200000);
    ASSERT_TRUE(banner().isRunningExpAction());
    // The loop stops with the celebration and is bounded at 600 frames, 10 s, so a celebration
    // that never ends fails the check below instead of hanging.
    for (int i = 0; i < 600 && banner().isRunningExpAction(); ++i) step(1.0 / 60);
    ASSERT_FALSE(banner().isRunningExpAction());
    ASSERT_TRUE(bar().isRunningExp()) << "the celebration is shorter than the bar's run";
    EXPECT_FALSE(flying());
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1) << "told at once, taken as pending";
    // The rest of the long run and the held-back change both fit into this time, after which the
    // latest value shows.
    step(12);
    EXPECT_EQ(text("txt_exp"), "600/1000(60.00%)");
}

TEST_F(ExpBanners, TheLevelUpScreenTakesOnlyItsFlagsAndTheBannerNothingWhileItIsOpen) {
    push("openPanel", {{"name", "Panel_levelup"}, {"event", {{"exp", 1500000}, {"dlv", 12}}}});
    frame();
    ASSERT_NE(levelup(), nullptr);
    EXPECT_EQ(text("atlas_level"), "12");
    EXPECT_EQ(text("atlas_exp"), "1500000");
    // Flags outside 1001..1100 reach no overlay and do not tell the bar.
    for (int32_t flag : {0, 1000, 1101}) {
        gain(700, 500000, flag);
        EXPECT_FALSE(banner().isRunningExpAction()) << flag;
        EXPECT_FALSE(levelup()->isRunningExpAction()) << flag;
        EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 0) << flag;
    }
    EXPECT_TRUE(panels().isPanelOpened("Panel_levelup"));
    // A large gain of flag 1001 is celebrated on the level-up screen, which then closes and flies.
    gain(800, 500000, 1001);
    Panel_levelup* up = levelup();
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(up->isRunningExpAction());
    EXPECT_FALSE(banner().isRunningExpAction());
    EXPECT_FALSE(shown("fnt_exp"));
    bool closedBeforeFlight = false;
    for (int i = 0; i < 240 && count("EVENT_EXPBAR_CHANGE") == 0; ++i) {
        step(1.0 / 60);
        // The screen has to be gone while the spark is in the air; this is looked at on each frame
        // until the bar is told, for at most 240 frames or 4 s.
        if (flying() && !closedBeforeFlight) closedBeforeFlight = !panels().isPanelOpened("Panel_levelup");
    }
    EXPECT_TRUE(closedBeforeFlight);
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1);
    step(2.5);
    EXPECT_EQ(text("txt_exp"), "800/1000(80.00%)") << "the bar caught up with the latest values";
}

TEST_F(ExpBanners, TheLevelUpScreenClosesOnASmallGainAfterFourSecondsAndWithoutItsFigures) {
    push("openPanel", {{"name", "Panel_levelup"}, {"event", {{"exp", 1000}, {"dlv", 11}}}});
    frame();
    // 1100 is the highest accepted flag, and 1000 is far below the celebration threshold.
    gain(450, 1000, 1100);
    EXPECT_FALSE(panels().isPanelOpened("Panel_levelup")) << "an uncelebrated change closes it";
    EXPECT_EQ(count("EVENT_EXPBAR_CHANGE"), 1) << "and moves the bar at once";
    step(0.1);

    push("openPanel", {{"name", "Panel_levelup"}, {"event", {{"exp", 1000}, {"dlv", 11}}}});
    frame();
    step(2.0);
    push("openPanel", {{"name", "Panel_levelup"}, {"event", {{"exp", 2000}, {"dlv", 13}}}});
    frame();
    EXPECT_EQ(text("atlas_level"), "13") << "a second opening replaces the figures";
    // The screen has been open about 3.9 s here and 4.1 s after the next step. Had the second
    // opening restarted the time, only 2.1 s would have passed by then.
    step(1.9);
    EXPECT_TRUE(panels().isPanelOpened("Panel_levelup"));
    step(0.2);
    EXPECT_FALSE(panels().isPanelOpened("Panel_levelup")) << "4 s from the first opening";

    // Both figures are required: either one missing, or both, leaves no screen open.
    for (const Json& e : {Json{{"exp", 5}}, Json{{"dlv", 5}}, Json::object()}) {
        push("openPanel", {{"name", "Panel_levelup"}, {"event", e}});
        frame();
        EXPECT_FALSE(panels().isPanelOpened("Panel_levelup")) << e.dump();
    }
}

TEST_F(ExpBanners, TheBarWaitsWhileTheBannerRunsThroughTheSessionService) {
    const services::ExpCelebration* banner = services::expCelebration();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isRunningExpAction());
    gain(600, 400000);
    EXPECT_TRUE(banner->isRunningExpAction());
    // The bar is idle at 40 percent with 600 of 1000 to show, so it would start a fill now if the
    // celebration did not hold it back.
    bar().handleExpBarChange(false);
    EXPECT_FALSE(bar().isRunningExp()) << "deferred, not run";
}

}  // namespace
