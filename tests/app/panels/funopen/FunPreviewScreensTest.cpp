// The function preview on the main screen and its presenting popup, in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/manager/GuideManager.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/funopen/Panel_yugao.h"
#include "app/screen/ScreenFixture.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

namespace {

using platform::Json;

// Runs the preview and its popup in the client by pushing openPanel messages as the server would,
// then reads the widgets and the script requests sent back. Time moves only by the steps, so each
// wait in a test adds to the popup's countdown or summon delay.
class FunPreview : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Counts the event from all senders, so a test compares with the value it noted before.
        net().addEventListener(Notify::EVENT_NEXT_GUIDE, [this](Event&) { ++nextGuides; });
    }
    // Looked up anew at each call, because the panel may have closed in between; null when it is
    // not there.
    Panel_yugao* preview() { return dynamic_cast<Panel_yugao*>(panels().getPanelByName("Panel_yugao")); }
    // Also used on a preview that is already open, which then receives the event as an update.
    void openPreview(const Json& event) {
        push("openPanel", {{"name", "Panel_yugao"}, {"event", event}});
        step(0.5);
    }
    void openPopup(const Json& event) {
        push("openPanel", {{"name", "Panel_show_yugao"}, {"event", event}});
        step(0.5);
    }
    // Counts since the last clearScriptRequests. Requests that are not objects are passed over
    // before cmd is read.
    int requestsOf(const std::string& cmd) {
        int n = 0;
        for (const Json& d : scriptsTo("FunManager")) n += d.is_object() && d.value("cmd", std::string()) == cmd;
        return n;
    }
    // Only announces the level, with a rebirth level of 0. One frame is enough for the text, but
    // the bar needs a longer step to reach its new value.
    void levelTo(int level) {
        net().DispatchEvent(Notify::EVENT_LEVEL_CHANGE, {{"level", level}, {"zsLv", 0}});
        frame();
    }
    // Carries no attrData, so a popup opened with it has no attribute list.
    static Json popupOf(const std::string& pName, bool isOpen, const Json& yg) {
        return {{"pName", pName}, {"isOpen", isOpen}, {"ygData", yg}};
    }
    // The companion's summon requests sent so far.
    int summons() {
        int n = 0;
        // Compares the whole request, so one with another field or value is not counted.
        for (const Json& d : scriptsTo("newgui.PanelHero.onPanelData")) n += d == Json{{"actionid", "genhero"}, {"curid", 0}};
        return n;
    }
    int nextGuides = 0;
};

// Checks the choice without a running client. A rebirth requirement above 0 wins over a level
// (needZsLv 3 with needLv 80 follows rebirths), and a task count also wins over needLv. The task
// under way is not yet done, so nowTask 5 gives the value 4. Without ygData there is no goal.
TEST(FunPreviewBar, EventsChooseWhatTheBarFollows) {
    struct Case {
        Json event;
        YugaoGoal goal;
        std::string text;
        double value, target;
    };
    const Json yg{{"icon", "icon-qianghua01.png"}};
    for (const Case& c : std::vector<Case>{
             {{{"ygData", yg}, {"needZsLv", 0}, {"needLv", 40}, {"myLv", 32}}, YugaoGoal::Level, "40级开启", 32, 40},
             {{{"ygData", yg}, {"nowTask", 5}, {"maxTask", 20}, {"needLv", 40}}, YugaoGoal::Task, "主线任务开启", 4, 20},
             {{{"ygData", yg}, {"needZsLv", 3}, {"myZsLv", 1}, {"needLv", 80}}, YugaoGoal::Rebirth, "3转开启", 1, 3},
             {{{"needLv", 40}, {"myLv", 32}}, YugaoGoal::None, "", 0, 0},
             // Numbers past any integer type are still whole numbers in digits.
             {{{"ygData", yg}, {"needZsLv", 0}, {"needLv", 1e20}, {"myLv", 1}}, YugaoGoal::Level, "100000000000000000000级开启", 1, 1e20},
             {{{"ygData", yg}, {"needZsLv", 0}, {"needLv", -4e19}, {"myLv", 1}}, YugaoGoal::Level, "-40000000000000000000级开启", 1, -4e19},
         }) {
        const YugaoBar b = yugaoBarOf(c.event);
        EXPECT_EQ(b.goal, c.goal) << c.event.dump();
        EXPECT_EQ(b.text, c.text) << c.event.dump();
        EXPECT_EQ(b.value, c.value) << c.event.dump();
        EXPECT_EQ(b.target, c.target) << c.event.dump();
    }
}

// Level 32 of 40 is 80 percent and 33 of 40 is 82.5.
TEST_F(FunPreview, TheBarShowsTheRequirementAndFollowsTheLevel) {
    openPreview({{"ygData", {{"icon", "icon-qianghua01.png"}}}, {"needZsLv", 0}, {"needLv", 40}, {"myLv", 32}});
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(text("txt_open"), "40级开启");
    EXPECT_EQ(text("txt_progress"), "32/40");
    EXPECT_NEAR(preview()->percent(), 80, 0.01);
    // The glow over the bar is as wide as the part reached.
    const float at32 = find("box_eff")->getContentSize().width;
    EXPECT_GT(at32, 0);
    levelTo(33);
    // The bar moves to its new value over a moment, so the percentage is read after this step.
    step(0.35);
    EXPECT_NEAR(preview()->percent(), 82.5, 0.01);
    EXPECT_EQ(text("txt_progress"), "33/40");
    // The glow's width is in proportion to the value: one more level makes it 33/32 of what it
    // was.
    EXPECT_NEAR(find("box_eff")->getContentSize().width, at32 * 33 / 32, 0.01);
    // An event that repeats the shown value changes nothing.
    dynamic_cast<engine::ui::Text*>(find("txt_progress"))->setString("unchanged");
    // The text set by hand serves as a marker: any redraw would put 33/40 back over it.
    levelTo(33);
    EXPECT_EQ(text("txt_progress"), "unchanged");
    // A rebirth change does not move a bar that follows the level.
    net().DispatchEvent(Notify::EVENT_LEVEL_CHANGE, {{"level", 33}, {"zsLv", 2}});
    EXPECT_NEAR(preview()->percent(), 82.5, 0.01);
    // An event without the preview's record changes nothing.
    openPreview({{"needLv", 90}, {"myLv", 1}});
    EXPECT_EQ(text("txt_open"), "40级开启");
}

// Task 5 under way means four done, so the bar starts at 4/20, which is 20 percent.
TEST_F(FunPreview, TheMainTaskBarAndARequirementOfZero) {
    openPreview({{"ygData", {{"icon", "icon-xueshi01.png"}}}, {"nowTask", 5}, {"maxTask", 20}});
    EXPECT_EQ(text("txt_open"), "主线任务开启");
    EXPECT_EQ(text("txt_progress"), "4/20");
    EXPECT_NEAR(preview()->percent(), 20, 0.01);
    // The main task's state carries the count in its tens.
    NetTask task;
    task.mTaskID = 1000;
    // 93 holds 9 in its tens; the last digit 3 is not part of the count. The bar then reads 9/20,
    // or 45 percent.
    task.mState = 93;
    net().state().mTasks[1000] = task;
    // The event names only the task, so the new state has to be stored before it is sent.
    net().DispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", 1000}});
    step(0.35);
    EXPECT_NEAR(preview()->percent(), 45, 0.01);
    EXPECT_EQ(text("txt_progress"), "9/20");
    // Another task leaves the bar alone.
    net().DispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", 1001}});
    EXPECT_EQ(text("txt_progress"), "9/20");
    // A requirement of 0 shows an empty bar rather than dividing by zero.
    openPreview({{"ygData", {{"icon", "icon-xueshi01.png"}}}, {"nowTask", 1}, {"maxTask", 0}});
    EXPECT_EQ(preview()->percent(), 0);
    EXPECT_EQ(find("box_eff")->getContentSize().width, 0);
}

TEST_F(FunPreview, ATapAsksForThePopupAndTheCloseChecksAgain) {
    openPreview({{"ygData", {{"icon", "icon-qianghua01.png"}}}, {"needLv", 2}, {"myLv", 1}});
    clearScriptRequests();
    tap("img_bg");
    EXPECT_EQ(requestsOf("showyugao"), 1);
    // The test server answers with the popup of the next function; a tap while it is up asks nothing.
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_show_yugao"));
    // Hidden but still open, the popup no longer covers the preview, so the tap reaches it. The
    // count staying at 1 is then due to the popup being open, not to a blocked touch.
    panels().setPanelVisible("Panel_show_yugao", false);
    tap(find("Panel_yugao", "img_bg"));
    EXPECT_EQ(requestsOf("showyugao"), 1);
    panels().close("Panel_show_yugao", true);
    step(0.5);
    panels().close("Panel_yugao", true);
    step(0.5);
    // The count covers both closes: together they send a single check.
    EXPECT_EQ(requestsOf("checkyugao"), 1);
}

// Closing the preview sends a request, so at the session's end the screens have to close while the
// network client still exists. The request must arrive and the log must not report a missing
// client.
TEST_F(FunPreview, AtTheSessionsEndThePreviewClosesThroughTheLiveClient) {
    openPreview({{"ygData", {{"icon", "icon-qianghua01.png"}}}, {"needLv", 2}, {"myLv", 1}});
    clearScriptRequests();
    // Has to start before endApp to catch what is logged during the shutdown.
    platform::LogCapture log;
    endApp();
    EXPECT_EQ(requestsOf("checkyugao"), 1);
    EXPECT_FALSE(log.contains("no network client")) << "screens closed after the session's modules left";
}

// A popup whose function is still shut shows a dimmed button and closes by itself after six
// seconds. The steps make about 3.7 s at the second reading of the countdown, which then says 3,
// and about 7.2 s at the end.
TEST_F(FunPreview, APopupForAClosedFunctionCountsDownAndCloses) {
    openPopup({{"pName", "Panel_qianghua"},
               {"isOpen", false},
               {"ygData", {{"title", "去强化"}, {"guide", "qianghua"}, {"img", "icon-qianghua01.png"}}},
               {"attrData", Json::array({{{"k", "mDC"}, {"v", "+20"}}, {{"k", "mAC"}, {"v", 10}}})}});
    ASSERT_TRUE(panels().isPanelOpened("Panel_show_yugao"));
    EXPECT_EQ(text("btn_jihuo"), "去强化");
    EXPECT_FALSE(bright("btn_jihuo")) << "dimmed";
    EXPECT_EQ(text("txt_cntdown"), "6秒后自动关闭");
    auto* list = dynamic_cast<engine::ui::ListView*>(find("list_attr"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u);
    // The rows hold children of the same names, so the search starts at the row's own widget and
    // not at the popup.
    auto rowText = [&](size_t i, const char* name) {
        return dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(list->getItems()[i].get(), name))->getString();
    };
    EXPECT_EQ(rowText(0, "txt_value"), "+20");
    // Values may come as text or as a number: "+20" is shown as it stands and 10 becomes "10".
    EXPECT_EQ(rowText(1, "txt_value"), "10");
    EXPECT_NE(rowText(0, "txt_name"), ":") << "the attribute's label";
    // Its function cannot open: the tap leaves the popup up.
    tap("btn_jihuo");
    step(0.2);
    EXPECT_TRUE(panels().isPanelOpened("Panel_show_yugao"));
    step(3);
    EXPECT_EQ(text("txt_cntdown"), "3秒后自动关闭");
    clearScriptRequests();
    // Opening the popup may have raised the event already, so only the increase is checked.
    const int before = nextGuides;
    step(3.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
    // One from the popup, one from the framework's close of a level-3 screen.
    EXPECT_EQ(nextGuides, before + 2);
    EXPECT_EQ(requestsOf("checkyugao"), 0) << "only a popup of an open function checks again";
}

// With isOpen true the button is lit and leads to the screen in pName, closing the popup and
// sending one check. The record has no title here, so the button shows its standard text.
TEST_F(FunPreview, APopupForAnOpenFunctionGoesThereAndChecksAgain) {
    GuideManager* guides = GuideManager::current();
    ASSERT_NE(guides, nullptr);
    openPopup(popupOf("Panel_bag", true, {{"guide", "qianghua"}}));
    EXPECT_TRUE(bright("btn_jihuo"));
    EXPECT_EQ(text("btn_jihuo"), "立即前往");
    EXPECT_FALSE(shown("txt_cntdown"));
    EXPECT_FALSE(shown("list_attr")) << "no attribute list without attributes";
    // Longer than the six seconds after which a popup of a shut function would have closed.
    step(7);
    EXPECT_TRUE(panels().isPanelOpened("Panel_show_yugao")) << "no countdown for an open function";
    clearScriptRequests();
    tap("btn_jihuo");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_bag"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
    EXPECT_EQ(requestsOf("checkyugao"), 1);
    // Going to the screen by the button does not leave the guide named in the record running.
    EXPECT_FALSE(guides->isGuiding("qianghua"));
}

TEST_F(FunPreview, OpeningThePreviewedScreenAnotherWayClosesThePopup) {
    openPopup(popupOf("Panel_bag", true, {{"guide", "qianghua"}}));
    // The screen is opened past the popup's button, and the popup still notices and closes.
    panels().open("Panel_bag");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
    // An event without the preview's record closes the popup.
    openPopup(popupOf("Panel_depot", false, {{"guide", "x"}}));
    ASSERT_TRUE(panels().isPanelOpened("Panel_show_yugao"));
    // pName is there but ygData is not. This popup is of a shut function and would close by itself
    // after six seconds; only about one second passes here, so it is the event that closes it.
    push("openPanel", {{"name", "Panel_show_yugao"}, {"event", {{"pName", "Panel_depot"}}}});
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
}

// For Panel_hero the popup stays open but hidden and asks for the companion after eight seconds,
// then closes. On the companion's own map nothing is sent and the popup waits for a tap.
TEST_F(FunPreview, TheCompanionsPopupSummonsAfterEightSecondsUnlessOnItsMap) {
    openPopup(popupOf("Panel_hero", true, {{"guide", "huwei"}}));
    EXPECT_FALSE(panels().isPanelVisible("Panel_show_yugao")) << "hidden while the summon waits";
    // A second event restarts the wait rather than adding a summon.
    step(4);
    openPopup(popupOf("Panel_hero", true, {{"guide", "huwei"}}));
    // By now about 7.8 s have passed since the second event but over 12 since the first. A wait
    // left over from the first would already have summoned; the next second completes the
    // restarted one.
    step(7.3);
    EXPECT_EQ(summons(), 0);
    step(1);
    EXPECT_EQ(summons(), 1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
    // On the companion's own map the popup shows again, and its button only closes it.
    net().state().mNetMap.mMapID = "fubenjsd1";
    openPopup(popupOf("Panel_hero", true, {{"guide", "huwei"}}));
    // With the half second of the opening this is 9 s, past the eight of the summon, so the popup
    // still showing proves that no wait was started.
    step(8.5);
    EXPECT_TRUE(panels().isPanelVisible("Panel_show_yugao"));
    tap("btn_jihuo");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_show_yugao"));
    // The function counts as open, yet the button does not lead to its screen here, unlike the
    // popup for Panel_bag.
    EXPECT_FALSE(panels().isPanelOpened("Panel_hero"));
    EXPECT_EQ(summons(), 1);
}

}  // namespace
