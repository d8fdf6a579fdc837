/*
 * Drives the panel manager through the FrameworkTest fixture and checks what it does from outside.
 * Most tests register rows with start(), open and close panels on lm, advance time with step(),
 * and then compare the journal, the panel state and the sounds played. The journal is shared, so a
 * test drains it with take() before the action it wants to observe. Closing has an immediate part
 * and a part that runs on the next frame, which is why so many closes are followed by a step of
 * 1/60 second. The registry tests work on PanelRegistry directly, without starting the manager.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/manager/LayerManager.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Log.h"

using fwtest::FrameworkTest;
using fwtest::journal;
using J = platform::Json;

namespace {
// Copies the journal before clearing the shared one, so each call returns only the entries written
// since the last. Calling it and dropping the result is how a test discards the noise of its
// setup.
std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
}
using V = std::vector<std::string>;
}  // namespace

TEST_F(FrameworkTest, RootHasFiveBaseLayersByLevel) {
    EXPECT_EQ(lm->getComponentByName("Panel_test"), nullptr);  // before init
    start();
    ASSERT_EQ(lm->root()->getName(), "UI_LAYER");
    // The index in this array is the level, and the same number is expected as the layer's
    // z-order, so reordering the names breaks both lookups.
    const char* names[] = {"UI_BOTTOM_LAYER", "UI_BOARD_LAYER", "UI_CENTER_LAYER", "UI_TOP_LAYER", "UI_TIPS_LAYER"};
    for (int lv = 0; lv < 5; ++lv) {
        auto* layer = lm->root()->getChildByName(names[lv]);
        ASSERT_NE(layer, nullptr) << names[lv];
        EXPECT_EQ(layer->getLocalZOrder(), lv);
        // Comparing two booleans checks both directions: the level 2 layer must have a width, and
        // the other four must have none.
        EXPECT_EQ(layer->getContentSize().width > 0, lv == 2) << names[lv];
    }
    EXPECT_EQ(lm->getPanelLv("Panel_tips"), 4);
    EXPECT_EQ(lm->getPanelLv("nothing"), std::nullopt);
}

TEST_F(FrameworkTest, DefaultZOrderByLevel) {
    // Z5 sits on level 2 like a default panel but sets its own zorder, so it must come out as 5
    // and not as the 100 that Panel_test gets.
    start({{"Z5", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"zorder", 5}}}});
    struct Case {
        const char* name;
        int z;
    } cases[] = {{"bar", 1}, {"Panel_board", 100}, {"Panel_test", 100}, {"Panel_top", 100}, {"Panel_tips", 1}, {"Z5", 5}};
    for (auto& c : cases) {
        ASSERT_NE(lm->open(c.name), nullptr) << c.name;
        EXPECT_EQ(lm->getWidgetByName(c.name)->getLocalZOrder(), c.z) << c.name;
    }
}

TEST_F(FrameworkTest, ShippedRegistryHasTheMainScreenRowsAndAliases) {
    auto reg = PanelRegistry::load();
    for (const char* k : {"minirocker", "rightcenter", "miniskill", "Panel_ghosthead", "Bottom_notice", "minibottom",
                          "minitop", "Top_notice", "minimap", "minitask", "miniself", "Panel_prompt",
                          "Panel_prompt_input", "Panel_prompt_use", "Panel_mini_computer", "Panel_effect"})
        EXPECT_NE(reg.find(k), nullptr) << k;
    auto* rocker = reg.find("minirocker");
    ASSERT_NE(rocker, nullptr);
    EXPECT_EQ(rocker->needAdapt, 1001);
    EXPECT_EQ(rocker->z(), 1);
    EXPECT_FLOAT_EQ(*rocker->align->x, 60);
    EXPECT_FLOAT_EQ(*rocker->align->y, 120);
    EXPECT_EQ(reg.find("Panel_ghosthead")->plist, "ui_ghosthead");
    EXPECT_EQ(reg.find("Panel_ghosthead")->openNoSound, 1);
    // resolve() maps a lower-case alias to the key the row is stored under; open() accepts the
    // same aliases.
    EXPECT_EQ(reg.resolve("panel_chat"), "Panel_chat");
    EXPECT_EQ(reg.resolve("panel_check_equip"), "Panel_check_equip");
}

// The rows read keep the document's order (the screen tour and the fuzzing walk it); a malformed
// row is skipped, a missing or broken file is an empty registry.
TEST_F(FrameworkTest, RegistryRowsKeepTheDocumentsOrder) {
    // The keys are deliberately not alphabetical: a container that sorts would give alpha, mid,
    // zeta. The row "broken" has a number for its class and must vanish without disturbing its
    // neighbours.
    const platform::Json doc = platform::Json::parse(
        R"({"rows": {"zeta": {"class": "RecordingPanel", "layerLv": 2}, "alpha": {"class": "RecordingPanel", "layerLv": 2},
                     "broken": {"class": 5}, "mid": {"class": "RecordingPanel", "layerLv": 1}}})");
    EXPECT_EQ(PanelRegistry::fromJson(doc).order, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    const std::string file = ::testing::TempDir() + "registry_order.json";
    ASSERT_TRUE(platform::writeFile(file, doc.dump()));
    // Dumping to text and reading it back must keep the order too, so neither the writer nor the
    // file reader may sort the keys.
    EXPECT_EQ(PanelRegistry::fromFile(file).order, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    // The text stops in the middle of the object, so parsing fails; the result is an empty
    // registry and not an exception that reaches the caller.
    ASSERT_TRUE(platform::writeFile(file, "{\"rows\": "));
    EXPECT_TRUE(PanelRegistry::fromFile(file).rows.empty());
    EXPECT_TRUE(PanelRegistry::fromFile(file + ".missing").order.empty());
}

// A registry file read again (every start of the framework reads it) gives what its text says
// now, at the screen size of now, and a row with a fault is reported on every read.
TEST_F(FrameworkTest, RegistryFileReadAgainFollowsItsTextAndTheScreen) {
    const std::string file = ::testing::TempDir() + "registry_again.json";
    // Builds the text of a registry with one row, where only the key and the horizontal alignment
    // vary between reads.
    const auto doc = [](const std::string& key, const J& x) {
        return J{{"rows", {{key, {{"class", "RecordingPanel"}, {"layerLv", 2}, {"align", {{"x", x}}}}}}}}.dump();
    };
    // An x of ["right", -10] is measured from the right edge, so on a screen 1000 wide it resolves
    // to 990. The value depends on the screen at the time of reading, which is what the table
    // below exercises.
    const std::string right = doc("a", J::array({"right", -10}));
    engine::Director& d = engine::director();
    // The director is shared by the whole process, so its design size, frame size and policy are
    // kept here and put back after the loop; otherwise later tests would run at the sizes set
    // below.
    const engine::Size design = d.getDesignResolutionSize(), frame = d.getFrameSize();
    const engine::ResolutionPolicy policy = d.getResolutionPolicy();
    const engine::Size screen = d.getVisibleSize();
    const engine::Size wide{screen.width + 200, screen.height};
    struct Read {
        const char* what;
        std::string text;
        engine::Size size;
        const char* key;
        float x;
    };
    // The order matters. Going back to the old text catches a cache that remembers only that the
    // file was once read, and "wider screen" changes the size but not the text, so a result cached
    // by text alone would be 200 too small.
    const Read reads[] = {
        {"first read", right, screen, "a", screen.width - 10},
        {"same text", right, screen, "a", screen.width - 10},
        {"new text", doc("b", J::array({"left", 60})), screen, "b", 60},
        {"old text again", right, screen, "a", screen.width - 10},
        {"wider screen", right, wide, "a", wide.width - 10},
        {"back to the screen", right, screen, "a", screen.width - 10},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        d.setDesignResolution(r.size, r.size);
        ASSERT_TRUE(platform::writeFile(file, r.text));
        const PanelRegistry reg = PanelRegistry::fromFile(file);
        ASSERT_EQ(reg.order, V{r.key});
        // Both optionals are checked first, because the next line dereferences them.
        ASSERT_TRUE(reg.rows.at(r.key).align && reg.rows.at(r.key).align->x);
        EXPECT_FLOAT_EQ(*reg.rows.at(r.key).align->x, r.x);
    }
    d.setDesignResolution(design, frame, policy);

    const std::string faulty =
        J{{"rows", {{"good", {{"class", "RecordingPanel"}, {"layerLv", 2}}}, {"bad", {{"class", 5}}}}}}.dump();
    ASSERT_TRUE(platform::writeFile(file, faulty));
    // The capture is created anew in each pass, so the message of the first read cannot satisfy
    // the second; a reader that reported a fault only once would fail at read 1.
    for (int read = 0; read < 2; ++read) {
        platform::LogCapture log;
        EXPECT_EQ(PanelRegistry::fromFile(file).order, V{"good"});
        EXPECT_TRUE(log.contains("registry row 'bad' is malformed")) << "read " << read;
    }
}

TEST_F(FrameworkTest, NotchShiftsOnlyOnTheNotchedDevice) {
    // dx and dy are the shifts expected on top of the aligned position (100, 200). On the notched
    // device 1001 gives x = 144 and y = 200, 10 gives x = 56, and 100 gives y = 166. A value of 2
    // shifts nothing, and neither does any value used here on the other devices.
    struct Case {
        const char* device;
        int needAdapt;
        float dx, dy;
    } cases[] = {
        {"iPhone_X", 1001, 44, 0},  // right by the left offset; the bottom offset is 0
        {"iPhone_X", 10, -44, 0},   {"iPhone_X", 1, 44, 0},  {"iPhone_X", 100, 0, -34},
        {"iPhone_X", 2, 0, 0},      {"iPhone_X", 0, 0, 0},   {"iPhone_8", 1001, 0, 0},
        {"iPhone_8", 111, 0, 0},    {"", 10, 0, 0},
    };
    for (auto& c : cases) {
        // Each pass drops the previous layout and disposes the manager before starting again, so
        // that N is loaded afresh with this case's device and needAdapt.
        LayoutManager::clear();
        LayoutManager::setLayoutParam(c.device);
        lm->dispose();
        start({{"N", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}, {"needAdapt", c.needAdapt},
                      {"align", {{"anchor", {0, 0}}, {"x", 100}, {"y", 200}}}}}});
        ASSERT_NE(lm->open("N"), nullptr);
        auto p = lm->getWidgetByName("N")->getPosition();
        EXPECT_FLOAT_EQ(p.x, 100 + c.dx) << c.device << " " << c.needAdapt;
        EXPECT_FLOAT_EQ(p.y, 200 + c.dy) << c.device << " " << c.needAdapt;
    }
}

TEST_F(FrameworkTest, LoadWidgetTwiceGivesTwoTrees) {
    auto a = LayerManager::LoadWidget("uilayout/UI_background.csb");
    auto b = LayerManager::LoadWidget("uilayout/UI_background.csb", true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // Checking a child as well as the root shows that the trees are separate all the way down to
    // the button, so changes to one do not show in the other.
    ASSERT_NE(a->getChildByName("btn_close"), nullptr);
    EXPECT_NE(a->getChildByName("btn_close"), b->getChildByName("btn_close"));
}

TEST_F(FrameworkTest, AfterDisposeNoRowAnswers) {
    start();
    lm->open("Panel_test");
    // Clears the sounds and entries of the opening, so that what follows can only come from
    // dispose().
    audio->clear();
    take();
    lm->dispose();
    // Every listed panel was closed silently and its module ended.
    EXPECT_EQ(take(), (V{"preClose Panel_test", "close Panel_test", "EVENT_NEXT_GUIDE", "EVENT_PANEL_CLOSED Panel_test"}));
    EXPECT_EQ(played("sound/closewin3.mp3"), 0);
    for (const char* n : {"Panel_test", "Panel_other", "bar", "panel_test"}) {
        EXPECT_EQ(lm->getComponentByName(n), nullptr) << n;
        EXPECT_EQ(lm->open(n), nullptr) << n;
        EXPECT_FALSE(lm->isPanelOpened(n));
    }
    lm->close("Panel_test");  // nothing, no crash
}

TEST_F(FrameworkTest, OpeningAnUnknownNameWritesAConsoleLine) {
    {
        platform::LogCapture log;
        EXPECT_EQ(lm->open("Panel_test"), nullptr);
        EXPECT_TRUE(log.contains("cannot open 'Panel_test': the panel framework is not started"));
    }
    start();
    struct Case {
        const char* name;
        bool opens;
    };
    // The alias opens the panel, so the last case meets one that is already open; that still
    // returns a panel and logs no missing row.
    for (Case c : {Case{"Panel_nosuch", false}, Case{"", false}, Case{"panel_test", true}, Case{"Panel_test", true}}) {
        platform::LogCapture log;
        EXPECT_EQ(lm->open(c.name) != nullptr, c.opens) << c.name;
        EXPECT_EQ(log.contains("no registry row"), !c.opens) << c.name;
        if (!c.opens) {
            // The name is expected in quotes, which keeps the message readable for the empty name:
            // it appears as ''.
            EXPECT_TRUE(log.contains("'" + std::string(c.name) + "'")) << c.name;
        }
    }
}

TEST_F(FrameworkTest, OpenReopenAndCloseRunTheLifeInOrder) {
    start();
    Panel* p = lm->open("Panel_test");
    ASSERT_NE(p, nullptr);
    // The opened event comes last, after the panel's own init and open steps, so a listener finds
    // the panel ready.
    EXPECT_EQ(take(), (V{"init Panel_test", "open Panel_test", "EVENT_PANEL_OPENED Panel_test"}));
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Opened);
    EXPECT_EQ(played("sound/openwin3.mp3"), 1);

    // Parameters on a first open: onUpdate follows onOpen.
    step(2.0);
    EXPECT_EQ(take(), (V{"EVENT_CHECK_REDPOINT Panel_test"}));
    // A second opening sound is not played on top of a first one, as
    // TwoPanelsOpenedAtOnceSoundOnce shows. Stopping the effects removes that reason, so a count
    // that stays at 1 really means that reopening is silent.
    audio->stopAllEffects();
    // Opening an open panel returns the same object and only passes on the new parameters: neither
    // init nor open is written again.
    EXPECT_EQ(lm->open("Panel_test", PanelEvent(J{{"tab", 2}})), p);
    EXPECT_EQ(take(), (V{"update Panel_test {\"tab\":2}", "EVENT_PANEL_OPENED Panel_test"}));
    EXPECT_EQ(played("sound/openwin3.mp3"), 1);  // the open-again path is silent

    lm->close("Panel_test");
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
    // Only preClose and the sound happen inside close(). The panel is no longer counted as opened,
    // yet its state is Closing until the next frame finishes the work.
    EXPECT_EQ(take(), (V{"preClose Panel_test"}));
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Closing);
    EXPECT_EQ(played("sound/closewin3.mp3"), 1);
    step(1.0 / 60);
    EXPECT_EQ(take(), (V{"close Panel_test", "EVENT_NEXT_GUIDE", "EVENT_PANEL_CLOSED Panel_test"}));
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Cleaned);
    step(3.0);
    EXPECT_TRUE(take().empty());  // no late red-dot check nor safety step

    // A fresh load with parameters: init, onOpen, then onUpdate.
    lm->open("panel_test", PanelEvent(J{{"tab", 1}}));
    EXPECT_EQ(take(), (V{"init Panel_test", "open Panel_test", "update Panel_test {\"tab\":1}",
                         "EVENT_PANEL_OPENED Panel_test"}));
}

TEST_F(FrameworkTest, OpenWhileClosingIsRefusedAndLaterLoadsAfresh) {
    start();
    lm->open("Panel_test");
    lm->close("Panel_test");
    take();
    // While the state is Closing an open is refused with null and leaves no trace in the journal,
    // so a caller has to try again after the next frame.
    EXPECT_EQ(lm->open("Panel_test"), nullptr);
    EXPECT_TRUE(take().empty());
    step(1.0 / 60);
    take();
    EXPECT_NE(lm->open("Panel_test"), nullptr);
    // Finding init as the first entry proves a new load and not a revival of the closed panel.
    EXPECT_EQ(take().front(), "init Panel_test");
}

TEST_F(FrameworkTest, DoubleCloseInOneTickStillEndsCleaned) {
    start();
    lm->open("Panel_test");
    lm->close("Panel_test");
    // The second close finds the panel still Closing and sets it back to Init, but the steps
    // queued by the first one stay pending and bring it to Cleaned on the next frame.
    lm->close("Panel_test");
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Init);
    step(1.0 / 60);
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Cleaned);
}

TEST_F(FrameworkTest, CloseStepsRunWhateverTheLengthOfTheNextFrame) {
    start();
    // The lengths run from an ordinary frame to a full minute and lie on both sides of three
    // seconds, so closing must not depend on how much time the next frame happens to cover.
    for (double frame : {1.0 / 60, 2.999, 3.0, 3.5, 60.0}) {
        SCOPED_TRACE(frame);
        Panel* p = lm->open("Panel_test");
        ASSERT_NE(p, nullptr);
        take();
        lm->close("Panel_test");
        EXPECT_EQ(take(), (V{"preClose Panel_test"}));
        // One frame, however long, right after the close.
        stepped_ += frame;
        (*clock)->set(1000000 + int64_t(stepped_ * 1000 + 0.5));
        engine::director().step(frame);
        EXPECT_EQ(take(), (V{"close Panel_test", "EVENT_NEXT_GUIDE", "EVENT_PANEL_CLOSED Panel_test"}));
        EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Cleaned);
        EXPECT_EQ(lm->getWidgetByName("Panel_test"), nullptr);
        step(4.0);
        EXPECT_TRUE(take().empty());  // the steps ran once
    }
}

TEST_F(FrameworkTest, ClosingStepsOfAnEarlierLoadLeaveANewerLoadAlone) {
    start();
    lm->open("Panel_test");
    lm->close("Panel_test");
    lm->close("Panel_test");  // resets to Init while the first close's steps are pending
    take();
    // This open is accepted because the state is Init; after a single close it would still be
    // Closing and the call would return null. The steps of the first close now belong to a load
    // that has been replaced.
    Panel* fresh = lm->open("Panel_test");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Opened);
    take();
    events_->clear();
    step(1.0 / 60);
    // The old module is closed; the new load keeps its state and no close is announced.
    EXPECT_EQ(take(), (V{"close Panel_test"}));
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Opened);
    EXPECT_TRUE(lm->isPanelOpened("Panel_test"));
    EXPECT_EQ(lm->getPanelByName("Panel_test"), fresh);
    EXPECT_TRUE(lm->getWidgetByName("Panel_test")->isVisible());
    step(4.0);  // the old close's safety timer died with the old widget
    EXPECT_TRUE(lm->isPanelOpened("Panel_test"));
}

TEST_F(FrameworkTest, MFlagRefusesWhileAnOpenIsUnderWay) {
    start({{"Flagged", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"mFlag", 1}}},
           {"Plain", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}}}});
    // reopenInInit makes the recording panel try to open itself while it is still being
    // initialised; it writes into the journal whether that was accepted.
    lm->open("Flagged", PanelEvent(J{{"reopenInInit", true}}));
    EXPECT_EQ(take()[1], "reopen refused");
    lm->open("Plain", PanelEvent(J{{"reopenInInit", true}}));
    auto j = take();
    // Without mFlag the state Creating lets a nested open through.
    EXPECT_NE(std::find(j.begin(), j.end(), "reopen accepted"), j.end());
}

TEST_F(FrameworkTest, FailedInitLeavesThePanelUnlisted) {
    start();
    EXPECT_EQ(lm->open("Panel_test", PanelEvent(J{{"failInit", true}})), nullptr);
    // A failed init returns the state to Init and not to Closing or Cleaned, and open() hands the
    // caller null.
    EXPECT_EQ(lm->getPanelState("Panel_test"), PSTATE::Init);
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
    EXPECT_EQ(lm->open("nothing"), nullptr);
}

TEST_F(FrameworkTest, ClosingAPanelOpenedFromAnotherReopensItOnce) {
    start();
    lm->open("Panel_other");
    // The name in openedFrom is kept with Panel_test until it closes. Panel_other is then fully
    // closed, step included, so that finding it open later can only be the work of that return.
    lm->open("Panel_test", PanelEvent(J{{"openedFrom", "Panel_other"}}));
    lm->close("Panel_other");
    step(1.0 / 60);
    take();
    lm->close("Panel_test");
    // The return happens inside close(), since no frame has run yet.
    EXPECT_TRUE(lm->isPanelOpened("Panel_other"));
    step(1.0 / 60);
    lm->close("Panel_other");
    step(1.0 / 60);
    take();
    lm->open("Panel_test");
    lm->close("Panel_test");  // the field was cleared: no second return
    EXPECT_FALSE(lm->isPanelOpened("Panel_other"));
}

TEST_F(FrameworkTest, SoundRulesByLevelAndRow) {
    start({{"loud0", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}, {"openNoSound", 0}}},
           {"mute2", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"openNoSound", 1}}}});
    // An openNoSound of 0 in the row makes loud0 sound on level 0 even though the caller asks for
    // silence. A value of 1 silences mute2 both ways, while the caller's noSound silences only the
    // opening: Panel_test still sounds when it closes.
    struct Case {
        const char* name;
        bool noSound;
        int open, close;
    } cases[] = {{"loud0", true, 1, 1}, {"Panel_board", false, 0, 1}, {"Panel_test", false, 1, 1},
                 {"Panel_test", true, 0, 1}, {"mute2", false, 0, 0},      {"bar", false, 0, 1}};
    for (auto& c : cases) {
        audio->clear();
        audio->stopAllEffects();
        lm->open(c.name, PanelEvent(J{{"noSound", c.noSound}}));
        EXPECT_EQ(played("sound/openwin3.mp3"), c.open) << c.name;
        // The opening sound may still be playing and must not get in the way of the closing one.
        audio->stopAllEffects();
        lm->close(c.name);
        EXPECT_EQ(played("sound/closewin3.mp3"), c.close) << c.name;
        // Finishes the close before the next case. Panel_test appears twice in a row, and its
        // second open would be refused while it is still Closing.
        step(1.0 / 60);
    }
    // closeAll is silent.
    lm->open("Panel_test");
    lm->open("Panel_other");
    audio->stopAllEffects();
    audio->clear();
    lm->closeAll();
    EXPECT_EQ(played("sound/closewin3.mp3"), 0);
}

TEST_F(FrameworkTest, TwoPanelsOpenedAtOnceSoundOnce) {
    start();
    lm->open("Panel_test");
    lm->open("Panel_other");
    EXPECT_EQ(played("sound/openwin3.mp3"), 1);
}

TEST_F(FrameworkTest, ScaleAnimationRunsOpenStepsAtTheFirstTick) {
    start({{"Anim", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"openAnimation", "Scale"}}}});
    lm->open("Anim");
    // With an animation, open() only runs init and leaves the state at Updating; onOpen and the
    // opened event wait for the first tick. Code that needs an opened panel cannot rely on open()
    // having returned.
    EXPECT_EQ(take(), (V{"init Anim"}));
    EXPECT_EQ(lm->getPanelState("Anim"), PSTATE::Updating);
    step(1.0 / 60);
    EXPECT_EQ(take(), (V{"open Anim", "EVENT_PANEL_OPENED Anim"}));
    EXPECT_EQ(lm->getPanelState("Anim"), PSTATE::Opened);
    auto* w = lm->getWidgetByName("Anim");
    float peak = 0;
    // Half a second in 30 frames, keeping the largest scale seen. The animation overshoots to
    // about 1.06 before it settles at 1; since only whole frames are sampled, the peak gets a
    // tolerance.
    for (int i = 0; i < 30; ++i) {
        step(1.0 / 60);
        peak = std::max(peak, w->getScaleX());
    }
    EXPECT_NEAR(peak, 1.06f, 0.02f);
    EXPECT_FLOAT_EQ(w->getScaleX(), 1.0f);
    EXPECT_EQ(w->getOpacity(), 255);
}

TEST_F(FrameworkTest, RightInSlidesBackByItsWidth) {
    start({{"Slide", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"openAnimation", "RightIn"},
                      {"align", {{"x", 300}, {"y", 300}}}}}});
    lm->open("Slide");
    auto* w = lm->getWidgetByName("Slide");
    // The slide starts 200 to the right of the aligned x of 300 and has to end exactly on it.
    EXPECT_FLOAT_EQ(w->getPosition().x, 500);
    step(0.5);
    EXPECT_FLOAT_EQ(w->getPosition().x, 300);
}

TEST_F(FrameworkTest, SharedShadeFollowsLevelTwoAndItsTapClosesThem) {
    start();
    auto* shade = lm->sharedShade();
    EXPECT_FALSE(shade->isVisible());
    lm->open("Panel_test");
    lm->open("Panel_other");
    // Panel_top is here to show the limit of the tap: it must survive while both level 2 panels
    // close, and it does not keep the shade visible by itself.
    lm->open("Panel_top");
    EXPECT_TRUE(shade->isVisible());
    lm->onSharedShadeTapped();
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
    EXPECT_FALSE(lm->isPanelOpened("Panel_other"));
    EXPECT_TRUE(lm->isPanelOpened("Panel_top"));
    EXPECT_FALSE(shade->isVisible());
    step(1.0 / 60);
    lm->open("Panel_test");
    // With the 1/60 second above, about 217 ms have passed since the accepted tap, which is less
    // than 350 ms.
    step(0.2);
    lm->onSharedShadeTapped();  // within 350 ms of the accepted tap
    EXPECT_TRUE(lm->isPanelOpened("Panel_test"));
    // Now about 417 ms after the accepted tap, but only 200 ms after the ignored one. The tap
    // below works, so an ignored tap must not restart the waiting time.
    step(0.2);
    lm->onSharedShadeTapped();
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
}

TEST_F(FrameworkTest, OwnShadeSwallowsOrClosesByItsRow) {
    start({{"Shade0", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"shade", 0}, {"bgOpacity", 40}}},
           {"Shade1", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"shade", 1}}}});
    // The opacity passed with the open wins over the row's: 99 is expected, not 40.
    lm->open("Shade0", PanelEvent(J{{"bgOpacity", 99}}));
    auto* s0 = dynamic_cast<engine::ui::Layout*>(lm->getWidgetByName("Shade0")->getChildByName("panel_shade"));
    ASSERT_NE(s0, nullptr);
    // A negative order draws the shade behind the panel's other content.
    EXPECT_EQ(s0->getLocalZOrder(), -101);
    EXPECT_EQ(s0->getBackgroundColorOpacity(), 99);
    EXPECT_TRUE(s0->isTouchEnabled());
    // The shade takes touches but has no click listener, so the call reports false and the panel
    // stays open. With shade 1, further down, the same tap closes it.
    EXPECT_FALSE(s0->doClickEventListener());  // a tap only stops there
    EXPECT_TRUE(lm->isPanelOpened("Shade0"));
    lm->open("Shade1");
    auto* s1 = dynamic_cast<engine::ui::Widget*>(lm->getWidgetByName("Shade1")->getChildByName("panel_shade"));
    ASSERT_NE(s1, nullptr);
    s1->doClickEventListener();
    EXPECT_FALSE(lm->isPanelOpened("Shade1"));
}

TEST_F(FrameworkTest, OwnShadeCoversTheScreenAfterAScaledOpening) {
    // The shade is added while the panel is scaled from 0: it must still end on the whole screen.
    start({{"ShadeS", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}, {"shade", 1},
                       {"openAnimation", "Scale"}, {"animateTime", 0.2}}}});
    lm->open("ShadeS");
    step(1.0);
    auto* s = lm->getWidgetByName("ShadeS")->getChildByName("panel_shade");
    ASSERT_NE(s, nullptr);
    const auto vs = engine::director().getVisibleSize();
    // The corners are compared in world space because that includes the scale and position of the
    // panel; the shade's own size would look right even if its parent had distorted it.
    const engine::Vec2 lo = s->convertToWorldSpace({0, 0});
    const engine::Vec2 hi = s->convertToWorldSpace({s->getContentSize().width, s->getContentSize().height});
    EXPECT_NEAR(lo.x, 0, 1);
    EXPECT_NEAR(lo.y, 0, 1);
    EXPECT_NEAR(hi.x, vs.width, 1);
    EXPECT_NEAR(hi.y, vs.height, 1);
}

TEST_F(FrameworkTest, CloseButtonAndFrameCloseThePanel) {
    start();
    lm->open("Panel_test");
    Panel* p = lm->getPanelByName("Panel_test");
    auto* btn = dynamic_cast<engine::ui::Widget*>(p->varNode("btn_close"));
    ASSERT_NE(btn, nullptr);
    // The frame's button took over (levels 2 and 3 get the common frame).
    EXPECT_NE(btn, lm->getWidgetByName("Panel_test")->getChildByName("btn_close"));
    btn->doClickEventListener();
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
}

TEST_F(FrameworkTest, SheetIsReleasedThirtySecondsAfterTheClose) {
    start();
    auto& cache = engine::SpriteFrameCache::instance();
    lm->open("Panel_test");
    lm->close("Panel_test");
    step(1.0 / 60);
    // loadFrameTime has a value as long as the sheet counts as loaded, and is emptied on release.
    // The row outlives the closed panel, so this pointer stays usable through the later steps.
    auto* row = lm->getComponentByName("Panel_test");
    ASSERT_TRUE(row->loadFrameTime.has_value());
    // After 31 seconds the sheet is old enough, so from here on only the conditions hold it back:
    // first the busy player, then the visible Panel_other.
    mainRole.idle = false;
    step(31);  // busy player: the sheet stays
    EXPECT_TRUE(row->loadFrameTime.has_value());
    mainRole.idle = true;
    lm->open("Panel_other");  // a visible ordinary panel holds the release back
    step(30);
    EXPECT_TRUE(row->loadFrameTime.has_value());
    lm->close("Panel_other");
    step(1.0 / 60);  // the close itself runs the release
    EXPECT_FALSE(row->loadFrameTime.has_value());
    (void)cache;
}

TEST_F(FrameworkTest, SheetIsNotReleasedBeforeThirtySeconds) {
    start();
    lm->open("Panel_test");
    lm->close("Panel_test");
    step(1.0 / 60);
    step(20);
    // Called directly at about 20 seconds, so that the age check itself is tested and not merely
    // the absence of a timer tick.
    lm->autoReleaseUnusedFrames();
    EXPECT_TRUE(lm->getComponentByName("Panel_test")->loadFrameTime.has_value());
    // This brings the age to about 30 seconds, where a tick could still fall just short of the
    // limit. The further 30 seconds cover a whole timer period, so one tick surely comes late
    // enough.
    step(10);
    // The 30-second timer's tick after the gap releases it.
    step(30);
    EXPECT_FALSE(lm->getComponentByName("Panel_test")->loadFrameTime.has_value());
}

TEST_F(FrameworkTest, MainScreenLayersOpenAtStart) {
    lm->init(registry());
    // The bar row is registered but does not open by itself: init() opens particular names, not
    // whatever the registry holds.
    EXPECT_TRUE(lm->isPanelOpened("bar") == false);
    lm->dispose();
    auto reg = registry({{"minitask", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}}},
                         {"minimap", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 0}}}});
    // Without this, entry 0 could belong to the earlier init or dispose and the check of the order
    // would mean nothing.
    journal().clear();
    lm->init(reg);
    EXPECT_TRUE(lm->isPanelOpened("minitask"));
    EXPECT_TRUE(lm->isPanelOpened("minimap"));
    EXPECT_EQ(journal()[0], "init minitask");  // the fixed order: minitask before minimap
}

TEST_F(FrameworkTest, OpenAndCloseEventsAndCallPanelFunc) {
    start();
    bus->dispatchEvent("EVENT_OPEN_PANEL", {{"str", "Panel_test"}, {"tab", 3}});
    EXPECT_TRUE(lm->isPanelOpened("Panel_test"));
    bus->dispatchEvent("EVENT_CLOSE_PANEL", {{"str", "Panel_test"}});
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
    J got;
    lm->registerPanelFunc("f", [&](const J& args) { got = args; });
    // A single value is wrapped, so the function receives [5]; the list in the next call is passed
    // on as it is. A registered function can therefore always expect an array here.
    bus->dispatchEvent("EVENT_CALL_PANEL_FUNC", {{"func", "f"}, {"params", 5}});
    EXPECT_EQ(got, J::array({5}));
    bus->dispatchEvent("EVENT_CALL_PANEL_FUNC", {{"func", "f"}, {"params", {1, "two"}}});
    EXPECT_EQ(got, J::array({1, "two"}));
    // Set to null so that a call made by mistake would show; an event without a func name must
    // reach nobody.
    got = nullptr;
    bus->dispatchEvent("EVENT_CALL_PANEL_FUNC", {{"params", 1}});
    EXPECT_TRUE(got.is_null());
}

TEST_F(FrameworkTest, ServerOpenSetDataCloseSequence) {
    start();
    services::PanelFramework& fw = *lm;
    fw.open("Panel_test", J{{"page", 2}});
    ASSERT_TRUE(lm->isPanelOpened("Panel_test"));
    EXPECT_EQ(take()[2], "update Panel_test {\"page\":2}");
    // A text control found through `var`, then through `locate`.
    auto text = engine::ui::Text::create();
    text->setName("txt");
    // The text sits inside lbl and not directly under the panel, so that locate has to walk two
    // names.
    lm->getWidgetByName("Panel_test")->getChildByName("lbl")->addChild(text);
    lm->getPanelByName("Panel_test")->setVar("txt_area", text.get());
    // Each entry of does is an operation name with its arguments, and the unknown noSuchOp is
    // passed over. J::array is spelled out because a braced list of pairs that begin with a string
    // turns into an object, as the registry rows in this file do.
    fw.setPanelData("Panel_test", J{{"var", "txt_area"}, {"does", J::array({J::array({"setString", "安全区"}), J::array({"noSuchOp", 1})})}});
    EXPECT_EQ(text->getString(), "安全区");
    fw.setPanelData("Panel_test", J{{"locate", {"lbl", "txt"}}, {"does", J::array({J::array({"setString", "野外"}), J::array({"setVisible", false})})}});
    EXPECT_EQ(text->getString(), "野外");
    EXPECT_FALSE(text->isVisible());
    // A walk whose first name is missing applies nothing, even though "txt" is reachable later.
    fw.setPanelData("Panel_test", J{{"locate", {"nothing", "txt"}}, {"does", J::array({J::array({"setString", "x"})})}});
    EXPECT_EQ(text->getString(), "野外");
    // Server data reaches the panel whose module name is the push type.
    bus->dispatchEvent("EVENT_PUSH_PANEL_DATA", {{"type", "RecordingPanel"}, {"data", {{"cmd", "x"}}}});
    EXPECT_EQ(take(), (V{"data Panel_test {\"cmd\":\"x\"}"}));
    audio->stopAllEffects();
    audio->clear();
    fw.close("Panel_test", true);  // "closePanel" with an event: silent
    EXPECT_EQ(played("sound/closewin3.mp3"), 0);
    EXPECT_FALSE(lm->isPanelOpened("Panel_test"));
    // The test still holds its own reference to the text, so it can be read after the close, and
    // data sent to a closed panel must leave it unchanged.
    fw.setPanelData("Panel_test", J{{"var", "txt_area"}, {"does", J::array({J::array({"setString", "late"})})}});
    EXPECT_EQ(text->getString(), "野外");
}

TEST_F(FrameworkTest, VisibilityQueries) {
    start();
    // Starts as true so that the first query has to write false into it; for an open panel it must
    // turn true again.
    bool listed = true;
    EXPECT_FALSE(lm->isPanelVisible("Panel_test", &listed));
    EXPECT_FALSE(listed);
    lm->open("Panel_test");
    EXPECT_TRUE(lm->isPanelVisible("Panel_test", &listed));
    EXPECT_TRUE(listed);
    lm->setPanelVisible("Panel_test", false);
    EXPECT_FALSE(lm->isPanelVisible("Panel_test"));
    EXPECT_FALSE(lm->hasOpenedAndVisiblePanels(2));
    EXPECT_TRUE(lm->sharedShade()->isVisible());  // the shade is not updated by setPanelVisible
}

TEST_F(FrameworkTest, ClosingTheLastLevelTwoPanelHidesTheSharedShade) {
    start();
    auto* shade = lm->sharedShade();
    lm->open("Panel_test");
    lm->open("Panel_other");
    ASSERT_TRUE(shade->isVisible());
    lm->close("Panel_test");
    step(1.0 / 60);
    EXPECT_TRUE(shade->isVisible()) << "another level-2 panel is still open";
    lm->close("Panel_other");
    step(1.0 / 60);
    EXPECT_FALSE(shade->isVisible());
}

TEST_F(FrameworkTest, ClosingLevelTwoAndThreePanelsRaisesTheNextGuide) {
    start();
    // The step before take() flushes what the opening left over. Counting the event, instead of
    // comparing the whole journal, keeps the check to the one thing that differs between these
    // panels.
    for (auto [name, guides] : {std::pair{"Panel_board", false}, {"Panel_test", true}, {"Panel_top", true},
                                {"Panel_tips", false}}) {
        SCOPED_TRACE(name);
        lm->open(name);
        step(1.0 / 60);
        take();
        lm->close(name);
        step(1.0 / 60);
        const V got = take();
        EXPECT_EQ(std::count(got.begin(), got.end(), "EVENT_NEXT_GUIDE"), guides ? 1 : 0);
    }
}

TEST_F(FrameworkTest, TheFirstLoginGreetingOpensOnceWithTheMainScreen) {
    start({{"Panel_helloworld", {{"class", "RecordingPanel"}, {"plist", ""}, {"layerLv", 2}}}});
    lm->showBottomUI();
    EXPECT_FALSE(lm->isPanelOpened("Panel_helloworld")) << "not a first login";
    // The flag is used up by the first showBottomUI() that sees it. The panel is closed and
    // stepped to its end before the last call, so that staying closed proves the flag is gone.
    session->gameVars().mFirstLogin = true;
    lm->showBottomUI();
    EXPECT_TRUE(lm->isPanelOpened("Panel_helloworld"));
    EXPECT_EQ(session->gameVars().mFirstLogin, false) << "the flag is taken";
    lm->close("Panel_helloworld", true);
    step(1);
    lm->showBottomUI();
    EXPECT_FALSE(lm->isPanelOpened("Panel_helloworld"));
}
