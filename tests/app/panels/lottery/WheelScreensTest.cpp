// The merged-server menu and its pages and the lucky wheels in the running client under the
// stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/panels/lottery/LotteryScreenKit.h"
#include "app/panels/lottery/LuckyWheels.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// Plays the server towards the merged-server pages and the wheels: a pushed result starts a turn,
// the clock is stepped to either side of its end, and the arrow's angle or the lit cells are
// checked together with the closing request. Panels report to different scripts, so the request
// helper takes the script as an argument. Many expected texts come from the demo server's answers
// on opening, and other tests push their own data over them. The sixteen-cell wheel's random
// source is shared between tests and is therefore pinned to its lowest value.
constexpr const char* kHequ = "newgui.ActivityHequ.onPanelData";
// Handed to a wheel as "serverLua" when it opens; the wheel then sends its requests to this
// script.
constexpr const char* kRow = "activity.Zhuanpan.onPanelData";

class WheelScreens : public lotterytest::LotteryScreenTest {
protected:
    void TearDown() override {
        // The random source is static and would outlive the test, so it is left at a fixed choice,
        // the low bound, before the base fixture goes down.
        Panel_module_zhuanpan::setRandom([](int lo, int) { return lo; });
        LotteryScreenTest::TearDown();
    }
    std::vector<Json> sentCmd(const char* script, const std::string& cmd) const { return sentOp(script, cmd); }
    template <class T>
    T* page(const char* name) {
        // Null when the panel is not open or is of another class, so callers assert the result
        // before using it.
        return dynamic_cast<T*>(panels().getPanelByName(name));
    }
};

TEST_F(WheelScreens, MergedMenuSortsRowsOpensTheFirstPageAndClosesThemAll) {
    clearScriptRequests();
    open("Panel_hequ");
    // The menu asks for its rows on opening; the five rows and the first page come from the
    // answer, without a tap.
    EXPECT_EQ(sentCmd(kHequ, "reqActList"), (std::vector<Json>{{{"cmd", "reqActList"}, {"src", "Panel_hequ"}}}));
    auto r = rows("Panel_hequ", "list_activity");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(label(r[0], "btn_tab"), "爆率提升");
    EXPECT_EQ(label(r[1], "btn_tab"), "双倍经验");
    EXPECT_TRUE(panels().isPanelOpened("Panel_hequ_baolv"));
    EXPECT_EQ(text("atlas_fight"), "10") << "merged day 5";
    // A drop rate by day: 8 and 15 show 15, 16 keeps what is shown.
    for (const auto& [day, shownRate] : std::vector<std::pair<int, std::string>>{{8, "15"}, {15, "15"}, {16, "15"}, {7, "10"}}) {
        push("Panel_hequ_baolv", {{"cmd", "onOpen"}, {"data", {{"hequDay", day}}}});
        EXPECT_EQ(text("atlas_fight"), shownRate) << day;
    }
    // The dots of "resListRed": the gift row (mType 13) and the wheel row.
    EXPECT_TRUE(r[2]->getChildByName("__redNode__"));
    EXPECT_FALSE(r[0]->getChildByName("__redNode__"));

    // The treasure-hunt page's button opens the hunt and closes the menu with every page.
    tap(r[3]);
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_hequ_lottery"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_hequ_baolv"));
    EXPECT_EQ(text("txt_time"), "合区第1天 - 合区第7天（当前合区第5天）");
    tap("btn_xunbao");
    step(0.6);
    EXPECT_TRUE(panels().isPanelOpened("Panel_lottery"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_hequ"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_hequ_lottery"));
}

TEST_F(WheelScreens, MergedMenuOfOneRowAndDotsBeforeTheList) {
    open("Panel_hequ");
    // A list of one row replaces the five and still opens its page unasked; the empty list further
    // down must remove that row again.
    push("Panel_hequ", {{"cmd", "resActList"}, {"list", Json::array({{{"ind", 9}, {"mType", 1}, {"actName", "双倍"}, {"pName", "Panel_hequ_exp"}}})}});
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_hequ_exp"));
    EXPECT_EQ(rows("Panel_hequ", "list_activity").size(), 1u);
    push("Panel_hequ", {{"cmd", "resActList"}, {"list", Json::array()}});
    EXPECT_TRUE(rows("Panel_hequ", "list_activity").empty());
}

TEST_F(WheelScreens, DailyGiftRotatesFromTheFirstUnclaimedDayAndClaimsByDay) {
    open("Panel_hequ_libao");
    auto r = rows("Panel_hequ_libao", "list_lianxu");
    ASSERT_EQ(r.size(), 7u);
    std::vector<std::string> days, titles;
    for (Widget* w : r) days.push_back(label(w, "txt_item")), titles.push_back(label(w, "btn_get"));
    // On merged day 5 with days 1 to 3 claimed, day 4 is the first unclaimed. The seven rows start
    // there and wrap round: 4, 5, 6, 7, 1, 2, 3.
    EXPECT_EQ(days, (std::vector<std::string>{"合区第4天", "合区第5天", "合区第6天", "合区第7天", "合区第1天", "合区第2天", "合区第3天"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"可补领", "领 取", "领 取", "领 取", "已领取", "已领取", "已领取"}));
    EXPECT_EQ(text("txt_kaiqu"), "当前合区第 5 天");
    // Day 4 has passed unclaimed and can be made up, which is the row that shows a need; day 5 is
    // today's and shows none. Day 6 is still to come, so its button has the same title but is dim,
    // and a claimed day's button is disabled.
    EXPECT_TRUE(Widget::seekWidgetByName(r[0], "txt_need")->isVisible());
    EXPECT_FALSE(Widget::seekWidgetByName(r[1], "txt_need")->isVisible());
    EXPECT_FALSE(Widget::seekWidgetByName(r[2], "btn_get")->isBright());
    EXPECT_FALSE(Widget::seekWidgetByName(r[4], "btn_get")->isEnabled());
    EXPECT_FALSE(find("Panel_hequ_libao", "btn_get_zong")->isEnabled());

    // The make-up row claims day 4 without a flight.
    clearScriptRequests();
    tap(Widget::seekWidgetByName(r[0], "btn_get"));
    // The index is the day, 4, although the row stands first.
    EXPECT_EQ(sentCmd(kHequ, "reqLibaoAward"), (std::vector<Json>{{{"cmd", "reqLibaoAward"}, {"index", 4}}})) << "no src";
    EXPECT_FALSE(panels().isPanelOpened("Panel_fly_item"));
    step(0.5);
    // Every day claimed: rows from day 1, the grand reward claims days + 1.
    Json awards = Json::array();
    for (int i = 0; i < 7; ++i) awards.push_back({{"con", 1}, {"awd", Json::array()}});
    // Day 9 lies past the seven gift days and all seven are claimed, so there is no unclaimed day
    // to start from and the rows begin at day 1.
    push("Panel_hequ_libao", {{"cmd", "resLibaoData"}, {"data", {{"hequDay", 9}, {"awards", awards}, {"allcon", 7}, {"allawd", Json::array()}}}});
    r = rows("Panel_hequ_libao", "list_lianxu");
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(label(r[0], "txt_item"), "合区第1天");
    EXPECT_TRUE(MyUtil::hasBinEffect(find("Panel_hequ_libao", "btn_get_zong")).value_or(false));
    clearScriptRequests();
    tap("btn_get_zong");
    // Days take the indexes 1 to 7, so the grand reward uses the next one, 7 + 1 = 8.
    EXPECT_EQ(sentCmd(kHequ, "reqLibaoAward"), (std::vector<Json>{{{"cmd", "reqLibaoAward"}, {"index", 8}}}));
}

TEST_F(WheelScreens, EightSectorSpinTurnsToTheCellAndSaysWhenItEnded) {
    panels().open("Panel_kaiqu_module_zhuanpan", PanelEvent(Json{{"serverLua", kRow}}));
    step(0.3);
    auto* wheel = page<Wheel8Page>("Panel_kaiqu_module_zhuanpan");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(text("txt_rule"), "活动时间内每消费500元宝可在转盘抽奖一次。");
    EXPECT_EQ(text("txt_xiaofei"), "1500 元宝");
    EXPECT_EQ(text("txt_time"), "更新后 — 2027年1月7日");
    EXPECT_EQ(text("txt_left"), "3 次");
    // An angle between two sectors of 45 degrees: the start must snap it down, floor(100 / 45) x
    // 45 = 90.
    find("Panel_kaiqu_module_zhuanpan", "img_arrow")->setRotation(100);
    clearScriptRequests();
    push("Panel_kaiqu_module_zhuanpan", {{"cmd", "startRotate"}, {"rInd", 1}});
    EXPECT_TRUE(wheel->spinning());
    EXPECT_DOUBLE_EQ(wheel->arrowAngle(), 90) << "snapped at the start";
    step(0.3);
    EXPECT_NEAR(wheel->arrowAngle(), 360, 1.5) << "the first turn: 270 degrees in 0.3 s";
    // A tap while turning does nothing.
    tap("btn_start");
    EXPECT_TRUE(sentCmd(kRow, "zpRotate").empty());
    // 4.6 s after the start the wheel has yet to report; 0.15 s later it has stopped and sent its
    // end, which places the end between 4.6 and 4.75 s.
    step(4.3);
    EXPECT_TRUE(sentCmd(kRow, "zpRotateEnd").empty());
    step(0.15);
    EXPECT_FALSE(wheel->spinning());
    // The arrow's angle keeps its full turns, so it is compared modulo 360. Result r stops at (r -
    // 1) x 45: 0 for 1, and 180 for the 5 used below.
    EXPECT_NEAR(std::fmod(wheel->arrowAngle(), 360.0), 0, 1e-3);
    EXPECT_EQ(sentCmd(kRow, "zpRotateEnd"), (std::vector<Json>{{{"cmd", "zpRotateEnd"}, {"src", "Panel_kaiqu_module_zhuanpan"}}}));

    // A second result mid-turn stops the first and starts again from the snapped angle.
    push("Panel_kaiqu_module_zhuanpan", {{"cmd", "startRotate"}, {"rInd", 3}});
    step(1.0);
    clearScriptRequests();
    // Read before the push, because the new start snaps the angle at once.
    const double mid = wheel->arrowAngle();
    push("Panel_kaiqu_module_zhuanpan", {{"cmd", "startRotate"}, {"rInd", 5}});
    EXPECT_DOUBLE_EQ(wheel->arrowAngle(), std::floor(std::fmod(mid, 360.0) / 45) * 45);
    // Long enough for the second spin to end, and for the first to have ended as well had it not
    // been stopped; hence the check for a single request.
    step(5.5);
    EXPECT_NEAR(std::fmod(wheel->arrowAngle(), 360.0), 180, 1e-3);
    EXPECT_EQ(sentCmd(kRow, "zpRotateEnd").size(), 1u) << "the stopped chain sends nothing";
}

TEST_F(WheelScreens, ServerOpeningWheelSpeaksActionidSendsTheBoxAndTurnsShortOnNoRotate) {
    constexpr const char* kKaiqu = "newgui.PanelKaiqu.onPanelData";
    // This wheel names its operation under "actionid"; filtering by the usual "cmd" would find
    // nothing.
    auto sentAction = [this](const std::string& op) { return sentOp(kKaiqu, op, "actionid"); };
    clearScriptRequests();
    // Opened without an event: this panel knows its script itself.
    panels().open("Panel_kaiqu_zhuanpan");
    step(0.3);
    EXPECT_EQ(sentAction("reqKaiquInfo"), (std::vector<Json>{{{"actionid", "reqKaiquInfo"}, {"index", 10}}}));
    push("Panel_kaiqu_zhuanpan", {{"actionid", "resKaiquInfo"},
                                  {"result", {{"svrday", 3}, {"hdtime", "开服前7天"}, {"desp", "规则"}, {"allcz", 800},
                                              {"zhuanpan", Json::array({{{"name", "经验丹"}, {"num", 1}}})}}}});
    EXPECT_EQ(text("txt_kaiqu"), "当前开区第 3 天");
    EXPECT_EQ(text("txt_time"), "开服前7天");
    EXPECT_EQ(text("txt_xiaofei"), "800 元宝");
    auto* wheel = page<Wheel8Page>("Panel_kaiqu_zhuanpan");
    ASSERT_TRUE(wheel);
    find("Panel_kaiqu_zhuanpan", "img_arrow")->setRotation(100);
    clearScriptRequests();
    push("Panel_kaiqu_zhuanpan", {{"actionid", "noRotate"}, {"rInd", 1}});
    EXPECT_TRUE(wheel->spinning());
    // A short turn ends within 0.35 s, against more than 4.6 s for a full spin, yet stops at the
    // same angle for result 1.
    step(0.35);
    EXPECT_FALSE(wheel->spinning());
    EXPECT_NEAR(std::fmod(wheel->arrowAngle(), 360.0), 0, 1e-3);
    EXPECT_TRUE(sentAction("zpRotateEnd").empty()) << "a short turn sends no end";
    tap("btn_start");
    // "clear" carries the state of the box, which is unticked here.
    EXPECT_EQ(sentAction("zpRotate"), (std::vector<Json>{{{"actionid", "zpRotate"}, {"clear", false}, {"src", "Panel_kaiqu_zhuanpan"}}}));
    push("Panel_kaiqu_zhuanpan", {{"actionid", "zpLogs"}, {"logs", Json::array({"t#甲#经验丹#2"})}, {"left", 1}});
    EXPECT_EQ(text("txt_left"), "1 次");
}

TEST_F(WheelScreens, LogRepollsAreCoalescedAndEndWithoutAnAnswer) {
    panels().open("Panel_hequ_zhuanpan");
    step(0.3);
    EXPECT_EQ(text("txt_time"), "合区第1天 - 合区第7天（当前合区第5天）");
    clearScriptRequests();
    // Logs arrive at 0, 3 and 6 s, and each puts the re-poll off to 10 s after itself. The loop
    // ends at 9 s with one poll due at 16 s; a timer for each log would already fire at 10 and 13
    // s.
    for (int i = 0; i < 3; ++i) {
        push("Panel_hequ_zhuanpan", {{"cmd", "zpLogs"}, {"logs", Json::array({"t#a#经验丹"})}});
        step(3);
    }
    EXPECT_EQ(text("txt_left"), "0 次") << "no `left`";
    // Sent at 9 s. Had it restarted the wait, the poll would come at 19 s and not at 16 s as
    // checked below.
    push("Panel_hequ_zhuanpan", {{"cmd", "pushZhuanPanLogs"}, {"left", 9}});
    EXPECT_EQ(text("txt_left"), "0 次") << "a reply without logs changes nothing";
    // 9 + 6.9 = 15.9 s, just before the poll is due; the next 0.2 s crosses 16 s.
    step(6.9);  // the last log came at 6 s
    EXPECT_TRUE(sentCmd(kHequ, "getZhuanPanLogs").empty());
    step(0.2);
    EXPECT_EQ(sentCmd(kHequ, "getZhuanPanLogs"), (std::vector<Json>{{{"cmd", "getZhuanPanLogs"}, {"src", "Panel_hequ_zhuanpan"}}}));
    auto t = Com_listTable::getWidget(find("Panel_hequ_zhuanpan", "list_record"));
    ASSERT_TRUE(t);
    // The server answers each re-poll with a log: one more every 10 s, none after closing.
    step(10);
    EXPECT_EQ(sentCmd(kHequ, "getZhuanPanLogs").size(), 2u);
    panels().close("Panel_hequ_zhuanpan");
    step(0.5);
    clearScriptRequests();
    // Covers two periods of 10 s, so a timer left over from the closed page would be noticed.
    step(21);
    EXPECT_TRUE(sentCmd(kHequ, "getZhuanPanLogs").empty());
}

TEST_F(WheelScreens, SixteenCellStepsRunToTheResultAndRefuseWhileBusy) {
    Panel_module_zhuanpan::setRandom([](int lo, int) { return lo; });  // k = 3
    panels().open("Panel_module_zhuanpan", PanelEvent(Json{{"serverLua", kRow}}));
    step(0.3);
    auto* wheel = page<Panel_module_zhuanpan>("Panel_module_zhuanpan");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(text("txt_num_"), "当前消费");
    EXPECT_EQ(text("txt_num"), "1500元宝");
    // Lights the result without a run and so fixes where the next run starts: cell 16.
    push("Panel_module_zhuanpan", {{"cmd", "noRotate"}, {"rInd", 16}});
    EXPECT_EQ(wheel->lit(), (std::set<int>{16}));
    clearScriptRequests();
    // From cell 16 to cell 1 is one step, and three full rounds of 16 come on top: 3 x 16 + 1 = 49
    // steps, 3.43 s at 0.07 s each.
    push("Panel_module_zhuanpan", {{"cmd", "startRotate"}, {"rInd", 1}});
    EXPECT_TRUE(wheel->busy());
    EXPECT_EQ(wheel->current(), 1) << "the result is kept as the run starts";
    notices.clear();
    tap("btn_start");
    EXPECT_EQ(notices, std::vector<std::string>{"正在转圈，请稍后再试."});
    EXPECT_TRUE(sentCmd(kRow, "zpRotate").empty());
    // 49 steps of 0.07 s.
    step(49 * 0.07 - 0.1);
    EXPECT_TRUE(sentCmd(kRow, "zpRotateEnd").empty());
    step(0.12);
    EXPECT_EQ(sentCmd(kRow, "zpRotateEnd"), (std::vector<Json>{{{"cmd", "zpRotateEnd"}, {"src", "Panel_module_zhuanpan"}}}));
    EXPECT_EQ(wheel->lit(), (std::set<int>{1}));
    // Within 0.18 s of the last step the previous cell's clear is pending.
    EXPECT_TRUE(wheel->busy());
    notices.clear();
    tap("btn_start");
    // The end has been reported, but the wheel still refuses a start while the clear is pending,
    // as a new run would overlap with it.
    EXPECT_EQ(notices.size(), 1u);
    // Brings the time since the last step to 0.22 s, past the 0.18 s of the clear. The result's
    // cell must stay lit when the previous one goes out.
    step(0.2);
    EXPECT_FALSE(wheel->busy());
    EXPECT_EQ(wheel->lit(), (std::set<int>{1}));
    clearScriptRequests();
    step(0.3);
    tap("btn_start");
    // The wheel takes a new start once the clear is done, so the refusals above were temporary.
    EXPECT_EQ(sentCmd(kRow, "zpRotate").size(), 1u);
}

}  // namespace
