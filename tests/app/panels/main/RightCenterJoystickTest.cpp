/*
 * Checks the bar at the right centre of the main screen (ingot offer, revive countdown, hint
 * arrow, auto-fight button) and the joystick layer that turns touches into steering or map taps.
 * The bar is driven by calls, taps and messages, with step() moving the clock. For the joystick, a
 * recording scene is provided in place of the game and a listener collects map taps. Both write to
 * one list, so the tests can check the order in which steering and map taps leave the layer.
 */
#include "MainScreenFixture.h"

#include "app/core/Const.h"
#include "app/net/Notify.h"
#include "app/panels/main/Layer_minirocker.h"
#include "app/services/Provided.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

// ---- right-centre bar ----

TEST_F(MainScreenTest, TheIngotOfferIsCheckedTenTimesASecondApart) {
    struct Case {
        const char* what;
        double days;
        double at;  // seconds after opening
        bool shown;
    };
    // Checks run for about ten seconds after opening. A day count set at 4 s is still picked up,
    // while one set at 12 s comes too late. The eighth day is refused even though it is there from
    // the start.
    for (const Case& c : std::vector<Case>{{"eighth day at opening", 8, 0, false},
                                           {"third day after 4 s", 3, 4, true},
                                           {"third day after 12 s", 3, 12, false}}) {
        // Closing and reopening gives every case a new run of checks, and the defaults remove the
        // day count of the case before.
        panels().close("rightcenter", true);
        step(1.0);
        G().loadDefaults();
        panels().open("rightcenter");
        ASSERT_TRUE(panels().isPanelOpened("rightcenter"));
        step(c.at);
        G().set("G_SERVER_DAYS", c.days);
        // Slightly more than the second between two checks, so one of them falls within this step.
        step(1.05);
        EXPECT_EQ(shown("btn_timedvcoin"), c.shown) << c.what;
        step(10);
        EXPECT_EQ(shown("btn_timedvcoin"), c.shown) << c.what << ", later";
    }
}

TEST_F(MainScreenTest, TheReviveCountdownCountsTotalMinutes) {
    EXPECT_EQ(tejieCountText(90), "01分30秒");
    // 3700 s are 61 × 60 + 40, and no hours are split off.
    EXPECT_EQ(tejieCountText(3700), "61分40秒") << "an hour or more keeps counting minutes";
    rc().openTejieBuff(0);
    EXPECT_FALSE(shown("tejie_buff"));
    rc().openTejieBuff(90);
    EXPECT_TRUE(shown("tejie_buff"));
    EXPECT_EQ(text("txt_count"), "01分30秒");
    step(1.0);
    EXPECT_EQ(text("txt_count"), "01分29秒");
    rc().openTejieBuff(3700);
    EXPECT_EQ(text("txt_count"), "61分40秒") << "a new call restarts the countdown";
    // One second past the end: the text stops at zero and the box hides.
    step(3701);
    EXPECT_EQ(text("txt_count"), "00分00秒");
    EXPECT_FALSE(shown("tejie_buff"));
}

TEST_F(MainScreenTest, TheReviveRingReachesTheCountdownThroughTheWheel) {
    // The 30 in the status becomes the start of the countdown. The step gives it time to get
    // through; the text then still reads the full 30 s.
    role().setStatus(55, 30, 1);
    step(1.1);
    EXPECT_TRUE(shown("tejie_buff"));
    EXPECT_EQ(text("txt_count"), "00分30秒");
}

TEST_F(MainScreenTest, TheHintArrowMovesOnceOnAFieldMapWithAMonsterNear) {
    putMe();
    net().lasting()._mapHideFlag = 1;
    rc().setGuajiEffect(true);
    EXPECT_FALSE(shown("box_gjarrow")) << "no monster near";
    put(60, native::GHOST_MONSTER, 7, 7);
    rc().setGuajiEffect(true);
    // The repeated call must not stack a second movement on the arrow, which is why exactly one
    // running action is expected below.
    rc().setGuajiEffect(true);
    EXPECT_TRUE(shown("box_gjarrow"));
    EXPECT_EQ(find("box_gjarrow")->getNumberOfRunningActions(), 1u);
    // The map option message hides the arrow and also resets its moving state.
    net().DispatchEvent(Notify::EVENT_MAP_OPTION, Json{{"mapId", "2"}, {"mFlag", 1}});
    EXPECT_FALSE(shown("box_gjarrow"));
    EXPECT_FALSE(rc().arrowMoving());
}

TEST_F(MainScreenTest, TheAutoFightButtonFightsAndItsTwinCancels) {
    putMe();
    tap("btn_guaji");
    EXPECT_TRUE(role()._autoFight);
    // The button on show follows _autoFight: btn_qxgj during the fight, btn_guaji once it is
    // cancelled.
    EXPECT_TRUE(shown("btn_qxgj"));
    EXPECT_FALSE(shown("btn_guaji"));
    step(0.5);
    tap("btn_qxgj");
    EXPECT_FALSE(role()._autoFight);
    EXPECT_TRUE(shown("btn_guaji"));
}

// ---- joystick ----

class Joystick : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        sceneToken = app().session().provided().provide<RockerScene>(&gameScene);
        // Map taps go into the same list as the scene's steering calls, so their relative order is
        // kept.
        net().addEventListener("EVENT_MAP_TOUCHED", [this](Event& e) {
            calls.push_back({"map", {e.data["pos"].value("x", 0.f), e.data["pos"].value("y", 0.f)}});
        });
        step(0.1);
    }
    // Start and previous point equal the location, so a moved or ended touch carries no drag
    // distance. The layer has to use the location and what it kept from the begin.
    engine::Touch touch(int id, engine::Vec2 p) {
        engine::Touch t;
        t.id = id;
        t.location = t.start = t.previous = p;
        return t;
    }
    bool begin(int id, engine::Vec2 p) { return rocker().onTouchBegan(touch(id, p)); }
    struct Call {
        std::string what;
        engine::Vec2 p;
    };
    std::vector<Call> calls;
    std::optional<engine::Vec2> monsterAt;
    // The game scene: records the steering, hits a monster at monsterAt, the role stands at (600, 400).
    struct Scene : RockerScene {
        explicit Scene(Joystick& t) : t(t) {}
        void findingTouchMove(engine::Vec2 p) override { t.calls.push_back({"move", p}); }
        void findingTouchEnd(engine::Vec2 p) override { t.calls.push_back({"end", p}); }
        // Points less than 10 from monsterAt count as a hit; with monsterAt unset nothing is hit.
        bool handleGhostsTouched(engine::Vec2 p) override { return t.monsterAt && p.distance(*t.monsterAt) < 10; }
        std::optional<engine::Vec2> mainRolePos() override { return engine::Vec2{600, 400}; }
        Joystick& t;
    } gameScene{*this};
    // Declared after gameScene and therefore destroyed before it, so the token does not outlive
    // the scene it was given for.
    services::Provided::Token sceneToken;
};

TEST_F(Joystick, TheAreaIsBoundedByTheHomeCentreAndAFloor) {
    // The layer stands at (60, 120): the home centre is at (160, 220) on the screen.
    struct Case {
        engine::Vec2 p;
        bool in;
    };
    // To the right and upwards the area ends about 120 points from the home centre, at x = 280 and
    // y = 340. Downwards it reaches y = 96, and 95 is already outside.
    for (const Case& c : std::vector<Case>{{{100, 150}, true},
                                           {{279, 339}, true},
                                           {{281, 150}, false},
                                           {{100, 341}, false},
                                           {{100, 96}, true},
                                           {{100, 95}, false},
                                           {{5, 20}, false}})
        EXPECT_EQ(rocker().hitTest(c.p), c.in) << c.p.x << "," << c.p.y;
}

TEST_F(Joystick, TouchesAreDebouncedAndOnlyOneIsTracked) {
    EXPECT_TRUE(begin(1, {700, 400}));
    step(0.03);
    EXPECT_FALSE(begin(2, {160, 220})) << "within 50 ms of the last begin";
    // 0.06 s after the first begin the 50 ms are over, so this refusal comes from the finger
    // already being tracked.
    step(0.03);
    EXPECT_FALSE(begin(2, {160, 220})) << "a second finger while one is tracked";
    // Point (700, 400) lies outside the joystick's area, so finger 1 is a map drag. Finger 3 below
    // begins inside it and is a joystick drag.
    EXPECT_FALSE(rocker().joystickDrag());
    rocker().onTouchEnded(touch(2, {160, 220}));
    EXPECT_TRUE(rocker().tracking()) << "the untracked touch ends nothing";
    rocker().onTouchEnded(touch(1, {710, 410}));
    EXPECT_FALSE(rocker().tracking());
    step(0.06);
    EXPECT_TRUE(begin(3, {160, 220}));
    EXPECT_TRUE(rocker().joystickDrag());
}

TEST_F(Joystick, TheKnobStaysOnTheRimAndSteersOneVisibleHeightAway) {
    ASSERT_TRUE(begin(1, {150, 210}));
    // Positions are relative to the layer at (60, 120): the touch at (150, 210) becomes (90, 90).
    EXPECT_EQ(rocker().rockerCenter(), (engine::Vec2{90, 90})) << "the joystick re-centres at the touch";
    EXPECT_EQ(find("img_rockerBg")->getPosition(), (engine::Vec2{90, 90}));
    rocker().onTouchMoved(touch(1, {350, 210}));
    // The finger is 200 points to the right of the centre, but the knob stops at the rim, 70
    // points out: 90 + 70 = 160.
    EXPECT_NEAR(find("btn_rocker")->getPositionX(), 160, 0.01);
    EXPECT_NEAR(find("btn_rocker")->getPositionY(), 90, 0.01);
    ASSERT_EQ(calls.size(), 1u);
    // The steering target is the role's position plus the smaller visible dimension in the knob's
    // direction; the length of the finger's pull does not enter into it.
    const float reach = std::min(Const::VISIBLE_WIDTH(), Const::VISIBLE_HEIGHT());
    EXPECT_EQ(calls[0].what, "move");
    EXPECT_NEAR(calls[0].p.x, 600 + reach, 0.01);
    EXPECT_NEAR(calls[0].p.y, 400, 0.01);
    rocker().onTouchEnded(touch(1, {350, 210}));
    EXPECT_EQ(calls.back().what, "end");
    EXPECT_EQ(rocker().rockerCenter(), (engine::Vec2{100, 100})) << "home again after the release";
    EXPECT_EQ(find("btn_rocker")->getPosition(), (engine::Vec2{100, 100}));
    EXPECT_FALSE(role()._rockCliecked);
}

TEST_F(Joystick, AMapDragEndsTheSteeringBeforeTheMapTap) {
    ASSERT_TRUE(begin(1, {700, 400}));
    EXPECT_TRUE(role()._rockCliecked);
    rocker().onTouchMoved(touch(1, {720, 420}));
    rocker().onTouchEnded(touch(1, {730, 430}));
    // A map drag steers straight to the finger's screen point. On release, steering ends at the
    // screen centre first, and only then does the release point go out as a map tap.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "move");
    EXPECT_EQ(calls[0].p, (engine::Vec2{720, 420}));
    EXPECT_EQ(calls[1].what, "end");
    EXPECT_EQ(calls[1].p, Const::center());
    EXPECT_EQ(calls[2].what, "map");
    EXPECT_EQ(calls[2].p, (engine::Vec2{730, 430}));
}

TEST_F(Joystick, ATapOnAMonsterGoesToTheSceneOnly) {
    monsterAt = engine::Vec2{800, 300};
    // The layer claims the touch, so nothing under it takes the same tap again, and its end
    // (the monster gone from under the finger meanwhile) is no map tap.
    EXPECT_TRUE(begin(1, {800, 300}));
    EXPECT_FALSE(rocker().tracking());
    EXPECT_FALSE(role()._rockCliecked);
    // From here the scene would no longer claim the point, so the layer has to remember at the
    // release that the begin was taken.
    monsterAt.reset();
    rocker().onTouchEnded(touch(1, {800, 300}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Joystick, OnAnUnfoldedBarAMapTapOnlyFoldsAndTheJoystickStartsAtOnce) {
    bar().setToState("unfold");
    // The bar folds but the touch is refused, so it leads to no steering. The joystick touch
    // further down folds the bar too, yet is accepted straight away.
    EXPECT_FALSE(begin(1, {700, 400}));
    step(0.3);
    EXPECT_TRUE(bar().getPKState());
    EXPECT_TRUE(shown("image_ptgj"));
    bar().setToState("unfold");
    EXPECT_TRUE(begin(2, {160, 220}));
    EXPECT_TRUE(rocker().joystickDrag());
    step(0.3);
    EXPECT_TRUE(bar().getPKState());
}

TEST_F(Joystick, TheLayerTakesTheMapsTouchesThroughTheDispatcher) {
    auto& d = engine::director().eventDispatcher();
    // The same kind of tap, but sent through the dispatcher instead of calling the layer directly,
    // which shows that the layer is registered for touches.
    d.touchBegan(9, {700, 400});
    d.touchEnded(9, {700, 400});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().what, "map");
}

}  // namespace
