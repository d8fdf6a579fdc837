/*
 * Checks how GuideManager queues guides, walks their steps and points arrows at buttons, and where
 * the hint box is placed beside its target. The first fixture replaces the overlays with a panel
 * that journals each aim, so queue and step rules are tested without touches; steps are advanced
 * by event. The second fixture changes only the overlay rows and drives the real overlays with
 * touches. Main-screen bars sit on level 0, guided screens on 2 and overlays on 4, and that
 * matters because an open level-2 screen can hold guides back. The last test needs no fixture and
 * checks the placement as plain geometry.
 */
#include "FrameworkFixture.h"

#include "app/core/GlobalDef.h"
#include "app/manager/GuideManager.h"
#include "app/net/Notify.h"
#include "app/panels/guide/GuideHint.h"
#include "app/services/MainScreen.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

using fwtest::journal;

// A screen with the buttons the guides point at, standing in for the main-screen layers and the
// guided screens.
class TargetsPanel : public fwtest::RecordingPanel {
public:
    // Lays out thirteen buttons 80 apart, from x 40 to 40 + 12 * 80 = 1000. Each is 60 wide, so a
    // gap of 20 keeps a tap on one centre off its neighbours.
    engine::NodePtr init(const PanelEvent& e) override {
        auto w = fwtest::RecordingPanel::init(e);
        // Without a widget from the base there is nothing to add buttons to, so the null goes on
        // to the caller.
        if (!w) return w;
        w->setContentSize({1334, 750});
        float x = 40;
        for (const char* n : {"btn_wing", "btn_qh", "btn_huwei", "btn_boss", "btn_tumo", "btn_input", "btn_recycle",
                              "btn_zhaohuan", "btn_jinjie", "btn_go", "btn_expbottle", "btn_bag", "btn_shop"}) {
            auto b = engine::ui::Button::create();
            b->setName(n);
            b->setContentSize({60, 40});
            b->setPosition({x, 100});
            x += 80;
            w->addChild(b);
        }
        return w;
    }
};

// The bottom and top bars as the guides prepare them, writing each call to the journal.
class BarTargetsPanel : public TargetsPanel, public services::BottomBar, public services::TopBar {
public:
    bool getPKState() const override { return false; }
    void switchPanelState(std::optional<int>, std::function<void()>) override {}
    void setToState(const std::string&) override {}
    // Journaled so a test can see that the manager asked the bar to bring this button into view;
    // the plain getters only return fixed values.
    void checkGuideState(const std::string& node) override { journal().push_back("checkGuideState " + node); }
    void hideBoxDuanzaoSocial() override { journal().push_back("hideBoxDuanzaoSocial"); }
    bool isRedNodeInLeft() override { return false; }
    bool isRedNodeInRight() override { return false; }
    bool isRunningExp() const override { return false; }
    engine::Vec2 getExpProgressPos() override { return {}; }
    void setBoxVisibleByBtn(const std::string& name, bool) override { journal().push_back("setBoxVisibleByBtn " + name); }
};

// The arrow overlays, recording the step they were opened for.
class ArrowStandIn : public fwtest::RecordingPanel {
public:
    // An entry is written on each update, so aiming again at an overlay that is already open
    // leaves another line. The entry is "arrow <panel> <target> <tips>", with "-" when the target
    // is already gone.
    void onUpdate(const PanelEvent& e) override {
        engine::NodePtr t = e.target.lock();
        journal().push_back("arrow " + panelName() + " " + (t ? t->getName() : std::string("-")) + " " +
                            e.data.value("tips", std::string()));
    }
};

// The function gate and the notices are recorders here, so a test can switch the "show is on"
// state by hand instead of running real splashes.
class GuideManagerTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The skip flag would drop each guide as it is added; the tests begin with it off, and one
        // of them turns it on.
        G().set("G_SKIP_GUIDE", 0.0);
        tokens.push_back(session->provided().provide<services::FunctionGate>(&gate));
        tokens.push_back(session->provided().provide<services::Notices>(&noticeRecorder));
        gm = std::make_unique<GuideManager>(bus.get(), lm.get());
        // Called through the virtual function from SetUp, when the object is fully built, so a
        // derived fixture's rows are used.
        const platform::Json strong = arrowRow("Panel_guide"), weak = arrowRow("Panel_weakguide");
        auto targets = [](int lv) { return platform::Json{{"class", "TargetsPanel"}, {"plist", ""}, {"layerLv", lv}}; };
        start({{"Panel_guide", strong},
               {"Panel_weakguide", weak},
               {"minibottom", {{"class", "BarTargetsPanel"}, {"plist", ""}, {"layerLv", 0}}},
               {"minitop", {{"class", "BarTargetsPanel"}, {"plist", ""}, {"layerLv", 0}}},
               {"Panel_recycle", targets(2)},
               {"Panel_hero", targets(2)},
               {"Panel_wing", targets(2)},
               {"Panel_boss", targets(2)},
               {"Panel_bag", targets(2)},
               {"Panel_minishop", targets(2)}});
        // Both bars stay open as the main screen; guides that start on them need their buttons to
        // be found.
        lm->open("minibottom");
        lm->open("minitop");
        step(0.5);
        // Drops what opening the bars wrote, so the first arrow in the journal belongs to the
        // test.
        journal().clear();
        events_->clear();
    }
    void TearDown() override {
        // The recorders are withdrawn before the manager goes, and the manager before the base
        // fixture whose bus and layer manager it points to.
        tokens.clear();
        gm.reset();
        FrameworkTest::TearDown();
    }
    std::vector<std::string> arrows() const {
        std::vector<std::string> out;
        for (const auto& j : journal())
            if (j.rfind("arrow ", 0) == 0) out.push_back(j.substr(0, j.find(' ', j.find(' ', 6) + 1)));
        return out;
    }
    // Sends the event that moves a guide on, in place of a tap on the arrow's target, and gives
    // the next step 0.1 s to show.
    void tapStep() {
        bus->dispatchEvent(Notify::EVENT_NEXT_GUIDE_STEP);
        step(0.1);
    }
    // A copy as a vector, so that tests can compare it with a literal list. The running guide is
    // not in it.
    std::vector<std::string> queue() const { return {gm->queue().begin(), gm->queue().end()}; }
    // The overlays' rows: recording stand-ins here, the real overlays in the overlay tests.
    virtual platform::Json arrowRow(const std::string& /*pName*/) {
        return {{"class", "ArrowStandIn"}, {"plist", ""}, {"layerLv", 4}, {"closeNoDelay", true}};
    }

    std::unique_ptr<GuideManager> gm;
    // The function gate's show state, and the notices shown.
    fwtest::GateRecorder gate;
    fwtest::NoticeRecorder noticeRecorder;
    std::vector<services::Provided::Token> tokens;
    // Aliases into the recorders above; setting funOpening changes what the gate answers.
    bool& funOpening = gate.funOpening;
    std::vector<std::string>& notices = noticeRecorder.texts;
};

TEST_F(GuideManagerTest, TheTableHoldsTheGuidesWithTheirModes) {
    const auto& t = GuideManager::guideData();
    EXPECT_EQ(t.size(), 27u);
    for (const auto& [name, g] : t) {
        // Of the whole table only "huwei" is strong; the other guides run in weak mode.
        EXPECT_EQ(gm->isStrongGuide(name), name == "huwei") << name;
        EXPECT_FALSE(g.steps.empty()) << name;
    }
    EXPECT_EQ(t.at("buydrug").steps.size(), 5u);
    // Index 2 is step 3 as curStep() counts, because the manager counts steps from 1.
    const GuideStep& s = t.at("buydrug").steps[2];
    EXPECT_TRUE(s.alsoWeakGuide && s.delay);
    // The path first takes entry 1 of "list_items" and then the button inside it, so it resolves
    // only once the list has been filled.
    EXPECT_EQ(s.node, platform::Json::parse(R"([["list_items",1],"btn_buy"])"));
    EXPECT_EQ(t.at("xueshi").steps[1].tips, t.at("xueshi").steps[0].tips);
}

TEST_F(GuideManagerTest, QueueRules) {
    // A strong guide runs; another waits behind it.
    gm->addGuide("huwei");
    EXPECT_TRUE(gm->isGuiding("huwei"));
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow Panel_guide btn_huwei"});
    EXPECT_NE(std::find(journal().begin(), journal().end(), "hideBoxDuanzaoSocial"), journal().end());
    EXPECT_NE(std::find(journal().begin(), journal().end(), "checkGuideState btn_huwei"), journal().end());
    gm->addGuide("qianghua");
    gm->addGuide("qianghua");   // queued already
    gm->addGuide("huwei");      // running
    gm->addGuide("nosuchguide");
    // Only one entry: the repeated, the running and the unknown name are all ignored, and none of
    // them disturbs the running guide.
    EXPECT_EQ(queue(), std::vector<std::string>{"qianghua"});
    EXPECT_TRUE(gm->isGuiding("huwei"));
    // putFisrt interrupts: the new guide first, the interrupted one second, to restart from step 1.
    gm->addGuide("tumoji", {{"putFisrt", false}});
    // Before this call huwei runs and the queue is qianghua, tumoji. Afterwards perboss runs and
    // huwei stands at the front, ahead of both.
    gm->addGuide("perboss", {{"putFisrt", true}});
    EXPECT_TRUE(gm->isGuiding("perboss"));
    EXPECT_EQ(queue(), (std::vector<std::string>{"huwei", "qianghua", "tumoji"}));
    EXPECT_EQ(gm->getCurPanel(), std::optional<std::string>("minitop"));
    EXPECT_NE(std::find(journal().begin(), journal().end(), "setBoxVisibleByBtn btn_boss"), journal().end());
    // removeGuide of a queued guide leaves the running one; of the running one ends it.
    gm->removeGuide("tumoji");
    EXPECT_TRUE(gm->isGuiding("perboss"));
    gm->removeGuide("perboss");
    // Ending the running guide does not start the next one, although huwei and qianghua still
    // wait; that takes EVENT_NEXT_GUIDE.
    EXPECT_FALSE(gm->isGuiding());
    EXPECT_EQ(gm->getCurPanel(), std::nullopt);
    // Removing the last queued guide ends a different running guide.
    bus->dispatchEvent(Notify::EVENT_NEXT_GUIDE);
    EXPECT_TRUE(gm->isGuiding("huwei"));
    // huwei runs and qianghua is the only one waiting, so this call empties the queue.
    gm->removeGuide("qianghua");
    EXPECT_TRUE(gm->queue().empty());
    EXPECT_FALSE(gm->isGuiding());
}

TEST_F(GuideManagerTest, NothingStartsWhileSkippedOrWhileAFunctionShowIsOn) {
    G().set("G_SKIP_GUIDE", 1.0);
    gm->addGuide("qianghua");
    // While skipping, the guide is dropped rather than kept for later. During a function show,
    // below, it is kept and waits.
    EXPECT_TRUE(gm->queue().empty());
    G().set("G_SKIP_GUIDE", 0.0);
    funOpening = true;
    gm->addGuide("qianghua");
    EXPECT_FALSE(gm->isGuiding());
    EXPECT_EQ(queue(), std::vector<std::string>{"qianghua"});
    // The gate raises EVENT_NEXT_GUIDE when its queue runs dry.
    funOpening = false;
    bus->dispatchEvent(Notify::EVENT_NEXT_GUIDE);
    EXPECT_TRUE(gm->isGuiding("qianghua"));
}

TEST_F(GuideManagerTest, ACoveringPanelHoldsTheGuidesUnlessTheirFirstStepIsInIt) {
    // A level-2 screen that does not hold the first target of qianghua, so that guide has to wait
    // in the queue.
    lm->open("Panel_wing");
    step(0.5);
    gm->addGuide("qianghua");
    EXPECT_FALSE(gm->isGuiding()) << "a level-2 screen is up";
    lm->open("Panel_recycle");
    step(0.5);
    // qianghua already waits, so putFisrt is needed to bring this guide to the front, where its
    // own first step decides whether it may start.
    gm->addGuide("huishou", {{"putFisrt", true}});
    EXPECT_TRUE(gm->isGuiding("huishou")) << "its first step lies in the open screen";
    EXPECT_EQ(arrows().back(), "arrow Panel_weakguide btn_input");
}

TEST_F(GuideManagerTest, WeakModeShowsStepOneAndMarkedStepsAndEndsAtAnUnmarkedStep) {
    // huishou: step 1 shown, step 2 marked, step 3 not.
    lm->open("Panel_recycle");
    step(0.5);
    gm->addGuide("huishou");
    ASSERT_TRUE(gm->isGuiding("huishou"));
    // Moves to step 2, which is marked for weak mode and therefore gets an arrow in the same open
    // screen.
    tapStep();
    EXPECT_EQ(gm->curStep(), 2);
    EXPECT_EQ(arrows().back(), "arrow Panel_weakguide btn_recycle");
    tapStep();
    EXPECT_FALSE(gm->isGuiding()) << "step 3 is not shown in weak mode";
    // The strong guide shows every step.
    lm->close("Panel_recycle", true);
    step(0.5);
    // The level-2 screen was closed first because it would hold back a guide that starts on the
    // bottom bar.
    gm->addGuide("huwei");
    lm->open("Panel_hero");
    step(0.5);
    // The hero screen is opened before this step, since step 2 looks for its button there.
    tapStep();
    EXPECT_TRUE(gm->isGuiding("huwei"));
    EXPECT_EQ(arrows().back(), "arrow Panel_guide btn_zhaohuan");
    tapStep();
    EXPECT_FALSE(gm->isGuiding()) << "the guide is complete";
}

TEST_F(GuideManagerTest, AMissingTargetEndsTheGuideUnlessItsStepMayWait) {
    // A step in a screen that is not open finds no target and, without delay, ends the guide.
    gm->addGuide("xueshifb");
    // The guide is neither running nor put back into the queue: a missing target gives it up for
    // good.
    EXPECT_FALSE(gm->isGuiding());
    EXPECT_TRUE(gm->queue().empty());
    // buydrug step 3 (weak mode, delay) waits for the first item of "list_items".
    for (const double appears : {0.3, 0.5}) {
        SCOPED_TRACE(appears);
        // Puts the second round back to the same start: no guide, and neither screen with its list
        // from the round before.
        gm->stopCurGuide();
        lm->close("Panel_minishop", true);
        lm->close("Panel_bag", true);
        step(0.5);
        gm->addGuide("buydrug");
        ASSERT_TRUE(gm->isGuiding("buydrug"));
        lm->open("Panel_bag");
        lm->open("Panel_minishop");
        step(0.3);
        tapStep();
        EXPECT_EQ(arrows().back(), "arrow Panel_weakguide btn_shop");
        journal().clear();
        // Sent without tapStep(), whose extra 0.1 s would shift the moments measured below.
        bus->dispatchEvent(Notify::EVENT_NEXT_GUIDE_STEP);  // the wait begins now
        EXPECT_EQ(gm->curStep(), 3);
        EXPECT_TRUE(gm->waiting());
        // The target is not there yet, so no arrow is shown, but the guide counts as current and
        // waits.
        EXPECT_TRUE(arrows().empty());
        auto* w = lm->getWidgetByName("Panel_minishop");
        ASSERT_NE(w, nullptr);
        auto list = engine::Node::create();
        list->setName("list_items");
        auto item = engine::Node::create();
        // The name is the entry number from the step's path, and "btn_buy" below is the rest of
        // that path.
        item->setName("1");
        auto buy = engine::ui::Button::create();
        buy->setName("btn_buy");
        buy->setContentSize({50, 30});
        item->addChild(buy);
        list->addChild(item);
        step(appears);
        w->addChild(list);
        // Goes just past the first tick at 0.4 s. With 0.3 the list is there before the tick and
        // this step ends at 0.45 s; with 0.5 it comes too late, the difference is negative and
        // 0.01 is used instead.
        step(0.45 - appears > 0 ? 0.45 - appears : 0.01);
        if (appears > 0.4) {
            EXPECT_FALSE(gm->isGuiding()) << "missed at the first tick";
            EXPECT_FALSE(gm->waiting());
            continue;
        }
        ASSERT_TRUE(gm->isGuiding());
        EXPECT_EQ(arrows(), std::vector<std::string>{"arrow Panel_weakguide btn_buy"});
        // Re-aimed at every tick up to the eleventh; then the wait ends.
        step(4.2);
        // 4.65 s into the wait. With a tick each 0.4 s the eleventh falls at 4.4 s, and a twelfth
        // would fall at 4.8 s.
        EXPECT_EQ(arrows().size(), 11u);
        EXPECT_FALSE(gm->waiting());
        // Long enough for two further ticks, so an unchanged count shows that the re-aiming has
        // stopped.
        step(1.0);
        EXPECT_EQ(arrows().size(), 11u);
    }
}

TEST_F(GuideManagerTest, AWeakGuideEndsWhenTheScreenOfItsStepCloses) {
    lm->open("Panel_recycle");
    step(0.5);
    gm->addGuide("huishou");
    // Now at step 2, whose button also lies in Panel_recycle, so closing that screen takes the
    // target away.
    tapStep();
    ASSERT_TRUE(gm->isGuiding("huishou"));
    lm->close("Panel_recycle", true);
    step(0.5);
    EXPECT_FALSE(gm->isGuiding());
    // The arrow must go together with the guide, or it would point at a button that no longer
    // exists.
    EXPECT_FALSE(lm->isPanelOpened("Panel_weakguide"));
}

TEST_F(GuideManagerTest, TheNextGuideStartsWhenACoveringScreenCloses) {
    gm->addGuide("wingPeiyang");
    ASSERT_TRUE(gm->isGuiding("wingPeiyang"));
    // A level-2 screen now covers the bars, so a guide added from here on can only queue.
    lm->open("Panel_boss");
    step(0.5);
    gm->addGuide("exphulu");
    EXPECT_EQ(queue(), std::vector<std::string>{"exphulu"});
    lm->close("Panel_boss", true);
    step(0.5);
    EXPECT_TRUE(gm->isGuiding("exphulu")) << "the close raised EVENT_NEXT_GUIDE with a free screen";
    EXPECT_EQ(arrows().back(), "arrow Panel_weakguide btn_expbottle");
}

TEST_F(GuideManagerTest, TheServerStartsGuidesByName) {
    bus->dispatchEvent(Notify::EVENT_SHOW_GUIDE, {{"guideName", "qianghua"}, {"params", {{"putFisrt", true}}}});
    EXPECT_TRUE(gm->isGuiding("qianghua"));
    // The name has to be text; the number is ignored and the running guide goes on.
    bus->dispatchEvent(Notify::EVENT_SHOW_GUIDE, {{"guideName", 5}});
    // With a guide named in it, this event also adds that guide. It queues here because qianghua
    // is still running.
    bus->dispatchEvent(Notify::EVENT_NEXT_GUIDE, {{"guide", "huwei"}});
    EXPECT_EQ(queue(), std::vector<std::string>{"huwei"});
}

// The real overlays over the stand-in screens.
class GuideOverlayTest : public GuideManagerTest {
protected:
    // The class is the overlay's own name, so the row opens the real panel instead of the
    // recorder. The rest of the base setup stays the same.
    platform::Json arrowRow(const std::string& pName) override {
        return {{"class", pName}, {"plist", ""}, {"layerLv", 4}, {"zorder", 100}, {"openNoSound", 1}, {"closeNoDelay", true}};
    }
    engine::ui::Widget* button(const std::string& panel, const std::string& name) {
        // Gives null both for a panel that is not open and for one without such a button.
        auto* w = dynamic_cast<engine::ui::Widget*>(lm->getWidgetByName(panel));
        return w ? engine::ui::Widget::seekWidgetByName(w, name) : nullptr;
    }
    static engine::Vec2 centre(engine::Node* n) {
        const auto s = n->getContentSize();
        return n->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // Press and release at one point with the same touch id, as one tap; the short step lets what
    // it set off take effect. These 0.05 s count in the timings of the tests.
    void touch(engine::Vec2 p) {
        engine::director().eventDispatcher().touchBegan(1, p);
        engine::director().eventDispatcher().touchEnded(1, p);
        step(0.05);
    }
    // The button's click opens a screen, as the real buttons do.
    void opensOnClick(const std::string& panel, const std::string& name, const std::string& opens) {
        auto* b = button(panel, name);
        ASSERT_NE(b, nullptr) << name;
        // The names are captured by value because the listener outlives this call's arguments.
        b->addClickEventListener([this, name, opens](engine::ui::Widget*) {
            journal().push_back("click " + name);
            lm->open(opens);
        });
    }
    int clicks(const std::string& name) const {
        return int(std::count(journal().begin(), journal().end(), "click " + name));
    }
};

// A tap is sent on through the overlay to the button beneath it, so each check looks both at the
// button's own click count and at the guide's step.
TEST_F(GuideOverlayTest, TheStrongOverlayForwardsOnlyTapsOnItsTargetAtMostEvery500Ms) {
    opensOnClick("minibottom", "btn_huwei", "Panel_hero");
    gm->addGuide("huwei");
    step(0.1);
    ASSERT_TRUE(lm->isPanelOpened("Panel_guide"));
    auto* huwei = button("minibottom", "btn_huwei");
    // Outside the target: only the notice.
    touch({1200, 700});
    EXPECT_EQ(notices, std::vector<std::string>{"点击箭头所指"});
    EXPECT_EQ(clicks("btn_huwei"), 0);
    EXPECT_EQ(gm->curStep(), 1);
    // On the target: its click runs (opening the hero screen) and the arrow moves on.
    touch(centre(huwei));
    EXPECT_EQ(clicks("btn_huwei"), 1);
    ASSERT_EQ(gm->curStep(), 2);
    ASSERT_TRUE(lm->isPanelOpened("Panel_hero"));
    EXPECT_TRUE(lm->isPanelOpened("Panel_guide"));
    // The listener for the second button can be set only now, because the first tap is what opened
    // its screen.
    opensOnClick("Panel_hero", "btn_zhaohuan", "Panel_wing");
    auto* zhaohuan = button("Panel_hero", "btn_zhaohuan");
    ASSERT_NE(zhaohuan, nullptr);
    // A tap within 500 ms of the last forwarded one is dropped.
    step(0.3);
    // 0.35 s after the forwarded tap: 0.05 s from touch() and the 0.3 s above. Neither the button
    // nor the guide notices it.
    touch(centre(zhaohuan));
    EXPECT_EQ(clicks("btn_zhaohuan"), 0);
    EXPECT_EQ(gm->curStep(), 2);
    step(0.2);
    // 0.6 s after the forwarded tap but only 0.25 s after the dropped one. It goes through, so a
    // dropped tap does not start the 500 ms again.
    touch(centre(zhaohuan));
    EXPECT_EQ(clicks("btn_zhaohuan"), 1);
    EXPECT_FALSE(gm->isGuiding()) << "the last step was tapped";
}

TEST_F(GuideOverlayTest, WhenTheTargetGoesTheStrongGuideStopsAndTheOverlayCloses) {
    gm->addGuide("huwei");
    step(0.1);
    ASSERT_TRUE(lm->isPanelOpened("Panel_guide"));
    lm->close("minibottom", true);  // the server closes the screen of the target
    // Time for the overlay to notice that the button it points at is gone; no tap or event is
    // sent.
    step(1.0);
    EXPECT_FALSE(gm->isGuiding());
    EXPECT_FALSE(lm->isPanelOpened("Panel_guide"));
}

TEST_F(GuideOverlayTest, TheWeakOverlayTakesOnlyTheTargetsTouchesAndClosesAfter9s) {
    opensOnClick("minibottom", "btn_wing", "Panel_wing");
    // Counts on its own, without the journal, since this button is not part of the guide and opens
    // no screen.
    int qhClicks = 0;
    button("minibottom", "btn_qh")->addClickEventListener([&](engine::ui::Widget*) { ++qhClicks; });
    gm->addGuide("wingPeiyang");
    step(0.1);
    ASSERT_TRUE(lm->isPanelOpened("Panel_weakguide"));
    // Another control still takes its taps.
    touch(centre(button("minibottom", "btn_qh")));
    EXPECT_EQ(qhClicks, 1);
    EXPECT_TRUE(gm->isGuiding("wingPeiyang"));
    // The target's tap runs its click and closes the overlay; step 2 is not shown in weak mode.
    touch(centre(button("minibottom", "btn_wing")));
    EXPECT_EQ(clicks("btn_wing"), 1);
    step(0.5);
    EXPECT_FALSE(lm->isPanelOpened("Panel_weakguide"));
    EXPECT_FALSE(gm->isGuiding());
    // Left alone, the overlay closes after 9 s and the guide stays current without an arrow.
    lm->close("Panel_wing", true);
    // Panel_wing is a level-2 screen and would keep the guide from starting again on the bottom
    // bar.
    step(0.5);
    gm->addGuide("wingPeiyang");
    // 8.8 s is just short of the 9 s limit, and the 0.5 s below makes it 9.3 s.
    step(8.8);
    EXPECT_TRUE(lm->isPanelOpened("Panel_weakguide"));
    step(0.5);
    EXPECT_FALSE(lm->isPanelOpened("Panel_weakguide"));
    EXPECT_TRUE(gm->isGuiding("wingPeiyang"));
}

// Checks the whole placement for each target: side, box centre, arrow angle, arrow place and the
// direction of its bobbing.
TEST(GuideHint, TheSideFollowsTheTargetsQuadrantUnlessGiven) {
    // The middle of a 1334 by 750 screen. The box is taller than its background (110 against 90),
    // and each of the two sizes has its own part in the sums below.
    const engine::Vec2 sc{667, 375};
    const engine::Size s{60, 40}, box{300, 110}, bg{300, 90};
    struct Case {
        engine::Vec2 c;
        const char* dir;
        const char* side;
        engine::Vec2 centre;
        float rotation;
        engine::Vec2 arrow, bob;
    };
    // In the first eight cases the box lies towards the screen's middle, along the axis on which
    // the target is farther from it: (1100, 600) is 433 off in x and 225 in y, so the box goes
    // left. Its centre is half the target plus half the box away, 30 + 150 sideways or 20 + 55 up
    // and down. The arrow sits 8 inside the background's edge: 150 - 8 = 142 or 45 - 8 = 37. An
    // unknown direction keeps its name but is placed like "up".
    const Case cases[] = {
        {{1100, 600}, "", "left", {1100 - 30 - 150, 600}, 270, {142, 0}, {10, 0}},
        {{800, 600}, "", "down", {800, 600 - 20 - 55}, 180, {0, 37}, {0, 10}},
        {{1100, 100}, "", "left", {920, 100}, 270, {142, 0}, {10, 0}},
        {{800, 100}, "", "up", {800, 100 + 20 + 55}, 0, {0, -37}, {0, -10}},
        {{200, 100}, "", "right", {200 + 30 + 150, 100}, 90, {-142, 0}, {-10, 0}},
        {{500, 100}, "", "up", {500, 175}, 0, {0, -37}, {0, -10}},
        {{200, 600}, "", "right", {380, 600}, 90, {-142, 0}, {-10, 0}},
        {{500, 600}, "", "down", {500, 525}, 180, {0, 37}, {0, 10}},
        {{1100, 600}, "up", "up", {1100, 675}, 0, {0, -37}, {0, -10}},
        {{1100, 600}, "sideways", "sideways", {1100, 675}, 0, {0, -37}, {0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " at " + std::to_string(c.c.x) + "," + std::to_string(c.c.y));
        const guide::HintPlace p = guide::placeHint(c.c, s, box, bg, sc, c.dir);
        EXPECT_EQ(p.side, c.side);
        EXPECT_FLOAT_EQ(p.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(p.centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(p.arrowRotation, c.rotation);
        EXPECT_FLOAT_EQ(p.arrowPlace.x, c.arrow.x);
        EXPECT_FLOAT_EQ(p.arrowPlace.y, c.arrow.y);
        EXPECT_FLOAT_EQ(p.bob.x, c.bob.x);
        EXPECT_FLOAT_EQ(p.bob.y, c.bob.y);
    }
}

}  // namespace

// The rows name these classes by text, so each one has to be registered before a screen or overlay
// can be opened from its row.
CLIENT_REGISTER_PANEL(TargetsPanel)
CLIENT_REGISTER_PANEL(BarTargetsPanel)
CLIENT_REGISTER_PANEL(ArrowStandIn)
