// The kill record and body refining, merit rank, the experience bottles and refining in the
// running client under the stepped clock, answered by the test server's lines area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinesFixture.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/growth/Panel_expbottle.h"
#include "app/panels/growth/Panel_tumo.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Layout.h"

#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// The script entries the screens send to. sent() picks requests by this name, so a wrong name
// shows up as an empty list and not as an error.
constexpr const char* kTumo = "newgui.PanelTumo.onPanelData";
constexpr const char* kBottle = "newgui.PanelExpbottle.onPanelData";

// Each test opens a screen, lets the test server answer or pushes a hand-made reply, and then
// reads the widgets. The ledger behind the server is read to check what a tap changed, and written
// before opening to choose what the first reply holds.
class RecordScreens : public LinesScreenTest {
protected:
    void SetUp() override {
        LinesScreenTest::SetUp();
        // The gate is opened by a push to the running client, so the base SetUp has to come first.
        openGate({"Panel_tumo", "Panel_tumo_lt", "Panel_expbottle"});
    }
    // Gives the visible items in list order, leaving out hidden ones. The result is empty both
    // when the list has no grid and when no row is visible.
    std::vector<Widget*> rows(const char* panel, const char* list) {
        auto grid = Com_listView::getWidget(find(panel, list));
        std::vector<Widget*> out;
        if (grid)
            for (Widget* w : grid->getItems())
                if (w->isVisible()) out.push_back(w);
        return out;
    }
    // One row of the level table: level(5) needs 5 kills and gives ac 5 and ac2 6. A row's
    // position in lvdata is the level it leads on from, so the first row serves kinds at level 0.
    static Json level(int need) { return {{"neednum", need}, {"ac", need}, {"ac2", need + 1}}; }
    // Gives -1 when the holder, its sprite or the bar is missing. That lies outside a bar's
    // percentages, so a missing bar fails the comparison.
    float barPercent(const char* holder) {
        auto* bar = dynamic_cast<engine::ui::LoadingBar*>(child(find(holder), "sprite"));
        return bar ? bar->getPercent() : -1;
    }
};

TEST_F(RecordScreens, KillRecordOrdersReadyRowsFirstAndSendsTheServersIndex) {
    open("Panel_tumo");
    ASSERT_TRUE(panels().isPanelOpened("Panel_tumo_tmj"));
    EXPECT_EQ(sent(kTumo, "freshtm"), std::vector<Json>{Json({{"actionid", "freshtm"}, {"src", "Panel_tumo_tmj"}})});
    // The server's kinds: 稻草人 (1, 12 of 20), 鹿 (0, 30 of 10: ready), 狼 (7: top), 骷髅 (2, 3 of 30).
    auto* record = dynamic_cast<Panel_tumo_tmj*>(panels().getPanelByName("Panel_tumo_tmj"));
    // The ids are 1-based positions in the server's list. The second kind, with 30 of 10, moves to
    // the front; the other three keep the server's order.
    EXPECT_EQ(record->rowIds(), (std::vector<int>{2, 1, 3, 4}));
    std::vector<Widget*> list = rows("Panel_tumo_tmj", "list_tumos");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(textOf(child(list[0], "txt_name")), "鹿");
    EXPECT_EQ(textOf(child(list[0], "txt_neednum")), "/10次");
    EXPECT_EQ(textOf(child(list[0], "txt_attr2")), "0");
    EXPECT_TRUE(lines::hasRedDot(child(list[0], "btn_up")));
    EXPECT_EQ(panels().getTargetNode("Panel_tumo_tmj", "guideBtn"), child(list[0], "btn_up"));
    // The top kind: needs 0, green, dim, no red dot.
    Widget* top = list[2];
    EXPECT_EQ(textOf(child(top, "txt_level")), "LV.7");
    EXPECT_EQ(textOf(child(top, "txt_neednum")), "/0次");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(child(top, "txt_killed"))->getTextColor(), (engine::Color3B{0, 255, 0}));
    EXPECT_FALSE(child(top, "btn_up")->isBright());
    EXPECT_FALSE(lines::hasRedDot(child(top, "btn_up")));
    EXPECT_EQ(textOf(child(top, "txt_attr2")), "7-14");
    // 12 kills of 20 are short, so the count is red, while the top kind above is green with its
    // need of 0.
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(child(list[1], "txt_killed"))->getTextColor(), (engine::Color3B{255, 0, 0}));
    // ltflag shows the body-refining tab.
    EXPECT_TRUE(shown("tab_2"));
    clearScriptRequests();
    tap(child(list[1], "btn_up"));
    // The second row on screen holds the server's first kind, so the tap sends curid 1 and not the
    // row's place 2.
    EXPECT_EQ(sent(kTumo, "uptumo"), std::vector<Json>{Json({{"actionid", "uptumo"}, {"curid", 1}, {"src", "Panel_tumo_tmj"}})});
}

TEST_F(RecordScreens, GuideTargetStaysOnTheFirstReadyButtonAndMissingLevelRowsAreNotReady) {
    // Set before opening, because the screen asks for its data as it opens and the answer is built
    // from the ledger.
    ledger().refiningOpen = false;
    open("Panel_tumo");
    // Against needs of 5 and 20: a at level 0 has 5 of 5 and is ready, b at level 1 has 50 of 20
    // and is ready, c at level 2 would need a third row. Its 99 kills therefore count for nothing,
    // and the order stays 1, 2, 3.
    push("Panel_tumo_tmj", {{"cmd", "freshtm"},
                            {"tmdata", Json::array({{{"name", "a"}, {"level", 0}, {"now", 5}}, {{"name", "b"}, {"level", 1}, {"now", 50}},
                                                    {{"name", "c"}, {"level", 2}, {"now", 99}}})},
                            {"lvdata", Json::array({level(5), level(20)})}});
    auto* record = dynamic_cast<Panel_tumo_tmj*>(panels().getPanelByName("Panel_tumo_tmj"));
    EXPECT_EQ(record->rowIds(), (std::vector<int>{1, 2, 3}));
    std::vector<Widget*> list = rows("Panel_tumo_tmj", "list_tumos");
    ASSERT_EQ(list.size(), 3u);
    // c's next level has no row: no red dot, and it never becomes the guide target.
    EXPECT_FALSE(lines::hasRedDot(child(list[2], "btn_up")));
    EXPECT_TRUE(lines::hasRedDot(child(list[0], "btn_up")));
    // The widget itself is kept, so that the check after the redraw compares identity and not just
    // that some target exists.
    Widget* target = static_cast<Widget*>(panels().getTargetNode("Panel_tumo_tmj", "guideBtn"));
    // Without ltflag the second tab stays hidden.
    EXPECT_FALSE(shown("tab_2"));
    // Redrawn with only b ready: the target stays where it was found first.
    push("Panel_tumo_tmj", {{"cmd", "freshtm"},
                            {"tmdata", Json::array({{{"name", "a"}, {"level", 1}, {"now", 5}}, {{"name", "b"}, {"level", 1}, {"now", 50}}})},
                            {"lvdata", Json::array({level(5), level(20)})}});
    EXPECT_EQ(panels().getTargetNode("Panel_tumo_tmj", "guideBtn"), target);
    // An unknown command is dropped whole: had its empty list been taken, no rows would be left.
    // The order 2, 1 comes from the push before, where a has 5 of 20 and b 50 of 20.
    push("Panel_tumo_tmj", {{"cmd", "other"}, {"tmdata", Json::array()}});
    EXPECT_EQ(record->rowIds(), (std::vector<int>{2, 1}));
}

TEST_F(RecordScreens, KillRecordRowsShowTheMonstersHead) {
    open("Panel_tumo");
    // Taken after opening, so that the comparison at the end counts just the lookups that failed
    // while the pushed rows were drawn.
    const size_t errors = kit::lookupErrorCount();
    // The head may be a number, a string or absent. With 1, 2 and 3 kills of 5 no row is ready, so
    // the rows keep the pushed order and can be matched to the expected names by index.
    push("Panel_tumo_tmj", {{"cmd", "freshtm"},
                            {"tmdata", Json::array({{{"name", "a"}, {"level", 0}, {"now", 1}, {"head", 12}},
                                                    {{"name", "b"}, {"level", 0}, {"now", 2}, {"head", "wolf"}},
                                                    {{"name", "c"}, {"level", 0}, {"now", 3}}})},
                            {"lvdata", Json::array({level(5)})}});
    std::vector<Widget*> list = rows("Panel_tumo_tmj", "list_tumos");
    ASSERT_EQ(list.size(), 3u);
    const std::vector<std::string> heads = {"monhead/12.png", "monhead/wolf.png", ""};
    for (size_t i = 0; i < list.size(); ++i) {
        auto* head = dynamic_cast<engine::ui::Layout*>(child(list[i], "img_head"));
        ASSERT_NE(head, nullptr) << i;
        EXPECT_EQ(head->getBackgroundImage().name(), heads[i]) << i;
    }
    // The last lookup error goes into the failure message; the empty check is needed because
    // back() on an empty list is undefined.
    EXPECT_EQ(kit::lookupErrorCount(), errors) << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
}

TEST_F(RecordScreens, BodyRefiningTextsAndItsTop) {
    // The tab number in the open data leads straight to the body-refining panel, without a tap on
    // tab_2.
    open("Panel_tumo", {{"tab", 2}});
    ASSERT_TRUE(panels().isPanelOpened("Panel_tumo_lt"));
    EXPECT_EQ(text("txt_lt_lv"), "1/5");
    EXPECT_EQ(text("txt_lt_tmz"), "120/100");
    EXPECT_EQ(text("dc_cur"), "1-2");
    EXPECT_EQ(text("hp_cur"), "50");
    EXPECT_EQ(text("dc_next"), "(2-4↑)");
    EXPECT_EQ(text("hp_next"), "(100↑)");
    tap("btn_upliant");
    step(0.5);
    EXPECT_EQ(ledger().refineLv, 2);
    EXPECT_EQ(text("txt_lt_lv"), "2/5");
    // A next dc of 0 marks the top level. All six next texts then say so, hp_next included,
    // although the same reply gives an hp of 9.
    push("Panel_tumo_lt", {{"cmd", "freshlt"}, {"nextdata", {{"dc", 0}, {"hp", 9}}}});
    for (const char* name : {"dc_next", "mc_next", "sc_next", "ac_next", "mac_next", "hp_next"}) EXPECT_EQ(text(name), "(已满级)") << name;
    EXPECT_EQ(text("txt_lt_lv"), "2/5") << "absent parts stay";
}

TEST_F(RecordScreens, MeritBarsAndTheReplyKeyRule) {
    open("Panel_gongxun");
    EXPECT_EQ(sent("newgui.PanelGongxun.onPanelData", "reqGongxunInfo").size(), 1u);
    // The bars are percentages of the texts below: 4 of 10 is 40 and 30 of 120 is 25.
    EXPECT_FLOAT_EQ(barPercent("prog_lv"), 40);
    EXPECT_FLOAT_EQ(barPercent("prog_exp"), 25);
    EXPECT_EQ(text("txt_proglv"), "4/10");
    EXPECT_EQ(text("txt_progress"), "30/120");
    EXPECT_EQ(text("atlas_fight"), "40");
    std::vector<Widget*> base = rows("Panel_gongxun", "list_base");
    ASSERT_EQ(base.size(), 3u);
    EXPECT_EQ(textOf(child(base[1], "txt_desp")), "魔法攻击:");
    EXPECT_EQ(textOf(child(base[1], "txt_cur")), "32-64");
    EXPECT_EQ(textOf(child(base[1], "txt_next")), "40-80");
    // A reply under `cmd`, or of another action, changes nothing.
    const Json params{{"curLv", 9}, {"curExp", 1}, {"needExp", 2}};
    // This screen takes its replies under `actionid`. Had either push been accepted, the level
    // text would have changed to start with 9.
    push("Panel_gongxun", {{"cmd", "resGongxunInfo"}, {"params", params}});
    push("Panel_gongxun", {{"actionid", "other"}, {"params", params}});
    EXPECT_EQ(text("txt_proglv"), "4/10");
    tap("btn_upgx");
    step(0.5);
    EXPECT_EQ(text("txt_proglv"), "4/10");
    // The server's answer to the tap raises the experience from 30 to 90, still short of 120, so
    // the level stays at 4.
    EXPECT_EQ(text("txt_progress"), "90/120");
}

TEST_F(RecordScreens, BottleAmountsDotsAndPointer) {
    open("Panel_expbottle");
    std::vector<Widget*> list = rows("Panel_expbottle", "list_expus");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(textOf(child(list[0], "txt_free")), "500万");
    EXPECT_EQ(textOf(child(list[0], "txt_double")), "1000万");
    // The unit changes above 10000万: that amount is still written in 万, while its double, 20000万,
    // becomes 2亿.
    EXPECT_EQ(textOf(child(list[2], "txt_free")), "10000万");
    EXPECT_EQ(textOf(child(list[2], "txt_double")), "2亿");
    EXPECT_EQ(textOf(child(list[0], "txt_have")), "1个");
    EXPECT_EQ(textOf(child(list[0], "txt_needvcoin")), "20元宝");
    EXPECT_EQ(text("txt_times"), "10次");
    // Nothing is full yet: the pointer goes to the boss screen's button, bottles being owned.
    EXPECT_NE(find("Panel_expbottle", "btn_hc")->getChildByName("__effect900020"), nullptr);
    EXPECT_EQ(find("Panel_expbottle", "btn_jfdh")->getChildByName("__effect900020"), nullptr);

    // Three drinks used of ten leave 7. Both bottles are full. The first is owned, so its free
    // button gets a dot, but 50 ingots are more than the 20 held. The second is not owned, and its
    // price of 10 can be paid, so the dots are the other way round.
    push("Panel_expbottle", {{"cmd", "fresh"}, {"total", 3}, {"vcoin", 20},
                             {"edata", Json::array({{{"have", 1}, {"now", 100}, {"addexp", 100}, {"double", 50}},
                                                    {{"have", 0}, {"now", 100}, {"addexp", 100}, {"double", 10}}})}});
    list = rows("Panel_expbottle", "list_expus");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(text("txt_times"), "7次");
    EXPECT_TRUE(lines::hasRedDot(child(list[0], "btn_free")));
    EXPECT_FALSE(lines::hasRedDot(child(list[0], "btn_double")));
    EXPECT_TRUE(lines::hasRedDot(child(list[1], "btn_double")));
    // With a drink ready to take, the pointer leaves the button.
    EXPECT_EQ(find("Panel_expbottle", "btn_hc")->getChildByName("__effect900020"), nullptr);

    // Drinks used up: never below 0, no dots, the pointer to the points shop when nothing is owned.
    push("Panel_expbottle", {{"cmd", "fresh"}, {"total", 12}, {"vcoin", 20},
                             {"edata", Json::array({{{"have", 0}, {"now", 100}, {"addexp", 100}, {"double", 5}}})}});
    EXPECT_EQ(text("txt_times"), "0次");
    list = rows("Panel_expbottle", "list_expus");
    EXPECT_FALSE(lines::hasRedDot(child(list[0], "btn_double")));
    EXPECT_FALSE(lines::hasRedDot(child(list[0], "btn_free")));
    EXPECT_NE(find("Panel_expbottle", "btn_jfdh")->getChildByName("__effect900020"), nullptr);
}

TEST_F(RecordScreens, BottlesFillDrinkAndScrollBetweenTheirEnds) {
    // Filled in the ledger before opening, so that the first reply already shows the bottles full.
    for (auto& b : ledger().bottles) b.now = b.capacity;  // full since the last look
    open("Panel_expbottle");
    auto* screen = dynamic_cast<Panel_expbottle*>(panels().getPanelByName("Panel_expbottle"));
    std::vector<Widget*> list = rows("Panel_expbottle", "list_expus");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(lines::hasRedDot(child(list[0], "btn_double")));  // 20 of 100 ingots
    EXPECT_TRUE(lines::hasRedDot(child(list[2], "btn_free")));    // 200 of 100
    clearScriptRequests();
    tap(child(list[0], "btn_double"));
    EXPECT_EQ(sent(kBottle, "doubleget"), std::vector<Json>{Json({{"actionid", "doubleget"}, {"curid", 1}})});
    step(0.5);
    EXPECT_EQ(text("txt_times"), "9次");
    // The double drink of the first bottle costs 20, taking the ingots from 100 to 80.
    EXPECT_EQ(ledger().vcoin, 80);
    // 80 ingots and nine drinks would still allow another; the dot goes because the bottle has
    // been drunk. The rows are fetched again to read the list as it stands after the reply.
    EXPECT_FALSE(lines::hasRedDot(child(rows("Panel_expbottle", "list_expus")[0], "btn_double")));

    // Five bottles with three in view: the leftmost index runs from 0 to 2, and taps at either end
    // change nothing. The index is read straight after a tap, before any step, so it must change
    // with the tap and not when the scrolling is done.
    EXPECT_EQ(screen->leftmostInView(), 0);
    EXPECT_EQ(screen->rightmostInView(), 2);
    tap("btn_left");
    EXPECT_EQ(screen->leftmostInView(), 0);
    step(0.5);
    tap("btn_right");
    EXPECT_EQ(screen->leftmostInView(), 1);
    step(0.5);
    tap("btn_right");
    step(0.5);
    EXPECT_EQ(screen->leftmostInView(), 2);
    EXPECT_EQ(screen->rightmostInView(), 4);
    tap("btn_right");
    EXPECT_EQ(screen->leftmostInView(), 2);
    step(0.5);
    tap("btn_left");
    EXPECT_EQ(screen->leftmostInView(), 1);
}

TEST_F(RecordScreens, BottleButtonsLeadToTheBossScreenAndThePointsShopIsRefused) {
    open("Panel_expbottle");
    tap("btn_jfdh");
    step(0.5);
    // The tap closes the bottle screen even though the shop does not open. The gate rows pushed in
    // SetUp hold no key for the shop.
    EXPECT_FALSE(panels().isPanelOpened("Panel_expbottle"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_jifenshop"));
}

TEST_F(RecordScreens, RefiningTextsAndItsCountdownOverADay) {
    open("Panel_explianzhi");
    EXPECT_EQ(sent("newgui.PanelExpLianzhi.onPanelData", "reqLianzhiInfo").size(), 1u);
    // This is 100000 seconds: 86400 for the day, 10800 for three hours, 2760 for 46 minutes and 40
    // left over.
    EXPECT_EQ(text("txt_count"), "01天03时46分40秒");
    EXPECT_EQ(text("txt_exp"), "1500000");
    EXPECT_EQ(text("txt_level"), "62级");
    EXPECT_EQ(text("txt_times"), "5次");
    EXPECT_EQ(text("txt_desp"), "本次经验炼制免费");
    EXPECT_FALSE(shown("txt_vcoin"));
    EXPECT_NE(find("Panel_explianzhi", "sprite_tx")->getChildByName("__effect811001"), nullptr);
    // A little over a second, so that one tick is surely due and rounding in the stepped clock
    // cannot hold it back.
    step(1.01);
    EXPECT_EQ(text("txt_count"), "01天03时46分39秒");
    // Past a day the days are left out.
    push("Panel_explianzhi", {{"actionid", "resLianzhiInfo"}, {"result", {{"countdown", 86401}, {"lefttimes", 4}, {"need", 100}}}});
    step(1.01);
    EXPECT_EQ(text("txt_count"), "01天00时00分00秒");
    step(1.01);
    EXPECT_EQ(text("txt_count"), "23时59分59秒");
    EXPECT_EQ(text("txt_desp"), "本次炼制需要");
    EXPECT_TRUE(shown("txt_vcoin"));
    EXPECT_EQ(text("txt_vcoin"), "100元宝");
    // The tap sends without a sound or lock; a reply under `cmd` is ignored.
    clearScriptRequests();
    tap("btn_lianzhi");
    tap("btn_lianzhi");
    EXPECT_EQ(sent("newgui.PanelExpLianzhi.onPanelData", "reqLianzhi").size(), 2u);
    // Five times left would bring the free text back if this reply were taken.
    push("Panel_explianzhi", {{"cmd", "resLianzhiInfo"}, {"result", {{"lefttimes", 5}}}});
    EXPECT_EQ(text("txt_desp"), "本次炼制需要");
}

}  // namespace
