// The daily screens in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "testserver/script/daily.h"

namespace {

using engine::ui::Widget;
using platform::Json;

// Both pages of the container send to this one entry, and src in the request tells them apart.
constexpr const char* kRichang = "newgui.PanelRichang.onPanelData";
// Serves as the panel's name, as the address of server pushes and as the src of its requests, so
// the three have to stay equal.
constexpr const char* kTask = "Panel_richang_task";

// The default awards fill two slots, which matches the two names pushTasks sends; pass other
// counts to test the slot limits.
Json task(int ind, const char* key, int does, int times, int lq, Json awards = Json::array({5, 2})) {
    return {{"ind", ind}, {"rType", key}, {"does", does}, {"times", times}, {"lq", lq}, {"awards", awards}};
}

class DailyTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        // The base comes first because the lines below already use the client and the server
        // scripts it sets up.
        ScreenTest::SetUp();
        // Click times live in MyUtil and not in the fixture, so taps from an earlier test could
        // otherwise affect the first ones here.
        MyUtil::resetClickTimes();
        // A quiet daily script leaves the answers to the tests. With its own replies on, they
        // would mix with the pushed data and change rows and request counts.
        scripts().kept<testserver::script::DailyServer>("daily").quiet = true;
        Json rows = Json::object();
        // Both panels get their open data before a test uses them.
        for (const char* p : {"Panel_richang", "Panel_activity"}) rows[p] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
        alerts_ = std::make_unique<ListenerGroup>(net());
        alerts_->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            // Missing fields become an empty string, so an incomplete alert still shows up in
            // notices as an entry.
            notices.push_back(e.data.value("params", Json::object()).value("msg", std::string()));
        });
    }
    void TearDown() override {
        // The listener was registered through net() and refers to this fixture, so it goes before
        // the base takes the client down.
        alerts_.reset();
        ScreenTest::TearDown();
    }
    void open(const std::string& name, const Json& args = nullptr) {
        // Remembers the screen for ctl() and the helpers built on it. A test that moves on to
        // another page by a tab has to set page_ itself.
        page_ = name;
        // Without args the panel is opened with no event at all, which is different from an event
        // holding null.
        if (args.is_null())
            panels().open(name);
        else
            panels().open(name, PanelEvent(args));
        step(0.3);
    }
    std::vector<Widget*> rows(const char* panel, const char* list) const { return shownRows(panel, list); }
    static std::string label(Widget* row, const char* name) { return label(Widget::seekWidgetByName(row, name)); }
    static std::string label(Widget* w) {
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
        return "<none>";
    }
    std::vector<std::string> cmds(const char* entry, const char* key = "cmd") const {
        std::vector<std::string> out;
        // A request without the key adds an empty string, so the size still equals the number of
        // requests sent.
        for (const auto& d : scriptsTo(entry)) out.push_back(d.value(key, std::string()));
        return out;
    }
    // One inner list per talk message, holding the NPC id as its only number.
    std::vector<std::vector<int32_t>> npcTalks() const { return sentInts(NetProtocol::cReqNPCTalk, 1); }
    void pushTasks(const Json& rc) {
        // Two names go with each push, whatever the rows hold, so no row can show more than two
        // rewards.
        push(kTask, {{"cmd", "getRichangData"}, {"rcData", rc}, {"rcAwards", Json::array({"绑定元宝", "金币"})}});
    }
    // Accepts null, so a find() that fails can be passed straight in; the caller then checks one
    // pointer.
    static Com_item* cellIn(Widget* w) { return w ? dynamic_cast<Com_item*>(w->getChildByName("Com_item")) : nullptr; }

    // Controls of the screen opened last (names such as "btn_task" also live on the main screen).
    Widget* ctl(const char* name) const { return find(page_, name); }
    std::string txt(const char* name) const { return label(ctl(name)); }
    bool vis(const char* name) const {
        // A node's own flag says nothing about its parents, so the walk goes up to the root: a
        // button in a hidden box counts as hidden. For a missing control the loop does not run and
        // the last line returns false.
        for (engine::Node* n = ctl(name); n; n = n->getParent())
            if (!n->isVisible()) return false;
        return ctl(name) != nullptr;
    }
    bool lit(const char* name) const { return ctl(name) && ctl(name)->isBright(); }
    bool high(const char* name) const { return ctl(name) && ctl(name)->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT; }
    engine::Color3B col(const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(ctl(name));
        // Black stands for a missing text and is none of the colours the tests expect, so it
        // cannot pass by accident.
        return t ? t->getTextColor() : engine::Color3B{0, 0, 0};
    }
    // Takes the path by which the server opens a panel, with its event in the message, where
    // open() calls the panel manager directly.
    void serverOpens(const char* name, const Json& event) {
        page_ = name;
        push("openPanel", {{"name", name}, {"event", event}});
        step(0.3);
    }
    size_t items(const char* list) const {
        auto* l = dynamic_cast<engine::ui::ListView*>(ctl(list));
        // Counts the items the list holds. A missing list gives 0 too, so a 0 means something only
        // after the same list has shown items, as in the calendar test.
        return l ? l->getItems().size() : 0;
    }

    // Collects alert texts in order of arrival. Tests that compare the whole list clear it first.
    std::vector<std::string> notices;
    std::string page_;

private:
    std::unique_ptr<ListenerGroup> alerts_;
};



TEST_F(DailyTest, TheContainerOpensOnTheTasksTabAndClosesBothPages) {
    // Cleared before the opening, so that front() below is the very first request the container
    // causes.
    clearScriptRequests();
    open("Panel_richang");
    EXPECT_TRUE(panels().isPanelOpened(kTask));
    EXPECT_FALSE(panels().isPanelOpened("Panel_richang_gongde"));
    ASSERT_FALSE(scriptsTo(kRichang).empty());
    EXPECT_EQ(scriptsTo(kRichang).front(), (Json{{"cmd", "onOpen"}, {"src", kTask}}));
    EXPECT_EQ(rows(kTask, "list_items").size(), 3u) << "three unfilled rows until the reply";
    // The placeholder chests at their scales.
    Com_item* chest5 = cellIn(find(kTask, "img_award5"));
    ASSERT_NE(chest5, nullptr);
    EXPECT_NEAR(chest5->getScale(), 1.10f, 1e-4);

    // The pages are panels of their own, so changing the tab must close one and open the other,
    // and the new page asks for its data at once.
    tap(find("Panel_richang", "tab_2"));
    step(0.3);
    EXPECT_TRUE(panels().isPanelOpened("Panel_richang_gongde"));
    EXPECT_FALSE(panels().isPanelOpened(kTask));
    EXPECT_EQ(scriptsTo(kRichang).back(), (Json{{"cmd", "getGongDe"}, {"src", "Panel_richang_gongde"}}));
    EXPECT_TRUE(high("tab_2"));

    panels().close("Panel_richang");
    // Closing takes time, so the client runs on before the pages are checked.
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_richang_gongde"));
    EXPECT_FALSE(panels().isPanelOpened(kTask));
    open("Panel_richang");
    EXPECT_TRUE(panels().isPanelOpened(kTask)) << "reopening starts on the tasks tab again";
}

TEST_F(DailyTest, TaskRowsAreOrderedCountedAndClaimedOnlyOnce) {
    open("Panel_richang");
    clearScriptRequests();
    // Five reward counts against three slots: only the slots that exist are drawn.
    pushTasks(Json::array({task(3, "clfb", 2, 5, 0), task(1, "xycm", 12, 10, 1), task(2, "qianghua", 3, 3, 0, Json::array({1, 2, 3, 4, 5})),
                                  task(4, "husong", 1, 3, 1), task(5, "bogus", 1, 1, 0)}));
    // Rows are fetched after the push, since the three unfilled ones from the opening no longer
    // describe the list. The order expected below is finished qianghua, then open clfb, then the
    // claimed xycm and husong.
    auto list = rows(kTask, "list_items");
    ASSERT_EQ(list.size(), 4u) << "the unknown key is left out";
    std::vector<std::string> names, counts, titles;
    for (Widget* r : list) {
        names.push_back(label(r, "txt_cishu"));
        counts.push_back(label(r, "txt_num"));
        titles.push_back(label(r, "btn_lingqu"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"每日装备强化3次", "完成任意材料副本5次", "完成降妖除魔10次", "护送至尊3次"}));
    EXPECT_EQ(counts, (std::vector<std::string>{"3/3", "2/5", "10/10", "1/3"}));
    // husong is claimed and sorted to the end, yet at 1 of 3 its button still says go. The place
    // follows the claim flag, while the title also depends on the count.
    EXPECT_EQ(titles, (std::vector<std::string>{"领取奖励", "立即前往", "已经领取", "立即前往"}));
    // The smallest of three limits decides what is drawn: five counts, two names and three slots
    // leave two rewards.
    EXPECT_TRUE(in(list[0], "award_2")->isVisible());
    EXPECT_FALSE(in(list[0], "award_3")->isVisible()) << "rcAwards has two names: the third slot stays hidden";
    EXPECT_FALSE(in(list[1], "award_3")->isVisible()) << "two counts: the third slot of a reused row is hidden";
    EXPECT_EQ(label(in(list[0], "award_2"), "txt_num"), "x2");
    // The claimed button is dimmed but still takes taps; the notice further down depends on that.
    EXPECT_FALSE(in(list[2], "btn_lingqu")->isBright());
    EXPECT_TRUE(in(list[0], "btn_lingqu")->getChildByName("__redNode__"));

    tapInView(in(list[0], "btn_lingqu"));
    EXPECT_EQ(scriptsTo(kRichang).back(), (Json{{"cmd", "getRCAward"}, {"src", kTask}, {"rType", "qianghua"}}));
    // The number of requests is kept so that the next tap can be shown to add none, without
    // clearing the list.
    const size_t sent = scriptsTo(kRichang).size();
    tapInView(in(list[2], "btn_lingqu"));
    EXPECT_EQ(scriptsTo(kRichang).size(), sent) << "a claimed task sends nothing";
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "该奖励已经领取过了");
    EXPECT_TRUE(panels().isPanelOpened(kTask)) << "nothing changes until the server pushes";
}

TEST_F(DailyTest, GoButtonsCloseTheContainerAndRunTheTaskAction) {
    struct Case {
        const char* key;
        int vip;
        const char* entry;
        Json request;
    };
    const std::vector<Case> cases{
        {"fmzl", 0, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 1}}},
        {"wczb", 0, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 10}}},
        {"huishou", 1, "posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "回收员"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Set before the page is filled and tapped, because huishou sends its walking request at
        // level 1 and opens a panel at level 2.
        Session::current()->gameVars().viplevel = c.vip;
        open("Panel_richang");
        pushTasks(Json::array({task(1, c.key, 0, 1, 0)}));
        // Cleared after the page has opened and been filled, so the single request counted below
        // can only come from the tap.
        clearScriptRequests();
        tapInView(in(rows(kTask, "list_items").at(0), "btn_lingqu"));
        // Gives the container and its page time to close before they are checked.
        step(1);
        EXPECT_FALSE(panels().isPanelOpened("Panel_richang"));
        EXPECT_FALSE(panels().isPanelOpened(kTask));
        ASSERT_EQ(scriptsTo(c.entry).size(), 1u);
        EXPECT_EQ(scriptsTo(c.entry).back(), c.request);
    }
    // A notice for the monster task.
    open("Panel_richang");
    pushTasks(Json::array({task(1, "killmon", 0, 1, 0)}));
    tapInView(in(rows(kTask, "list_items").at(0), "btn_lingqu"));
    EXPECT_EQ(notices.back(), "去哪打怪呢？");
}

TEST_F(DailyTest, AServerActionStaysForLaterRepliesOfThePage) {
    open("Panel_richang");
    // The built-in action of ctg is None, so Panel_activity can only open through this text. The
    // row is built in place because task() has no parameter for an action.
    pushTasks(Json::array({[] {
        Json t = task(1, "ctg", 0, 2, 0);
        t["action"] = "open_{&qtpName&qt:&qtPanel_activity&qt}";
        return t;
    }()}));
    // The row is redrawn with a new count here. If the action were kept in the row and not with
    // the page, this push would lose it and the tap would do nothing.
    pushTasks(Json::array({task(1, "ctg", 1, 2, 0)}));  // the later reply carries none
    tapInView(in(rows(kTask, "list_items").at(0), "btn_lingqu"));
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_richang"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_activity")) << "the kept action ran";
}

TEST_F(DailyTest, ChestsFollowTheBarThresholdsAndClaimFlags) {
    open("Panel_richang");
    // open() pointed page_ at the container, but the texts checked below belong to the task page.
    page_ = kTask;
    clearScriptRequests();
    Json bx = Json::array();
    // Each chest has two awards, and the cell shows the count of the first one, 2.
    for (int need : {30, 60, 90, 120, 150}) bx.push_back({{"needHy", need}, {"awards", Json::array({Json::array({"金币", 2}), Json::array({"x", 1})})}});
    // With 95 points the chests at 30, 60 and 90 are reached, those at 120 and 150 are not. The
    // flags make chest 1 claimed, chest 2 ready and chest 3 an odd case with flag 2.
    push(kTask, {{"cmd", "getBXData"}, {"hyToday", 95}, {"hyAll", 700}, {"bxData", bx}, {"lq", Json::array({1, 0, 2, 0, 0})}});
    step(0.1);
    EXPECT_EQ(txt("txt_hyz_today"), "95");
    EXPECT_EQ(txt("txt_hyz_total"), "700");
    EXPECT_EQ(txt("txt_num4"), "120");
    // The same pointer is read again after the second push, so a refresh has to update this bar
    // and may not replace it.
    auto* bar = dynamic_cast<Com_progressBar*>(find(kTask, "img_barbg")->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    // 95 of 170 points is about 55.9 percent.
    EXPECT_NEAR(bar->getPercent(), 95.0 * 100 / 170, 0.01);

    // Looks the chest up anew on each call, so the checks after a push see the cell that is then
    // in place.
    auto chest = [this](int k) { return cellIn(find(kTask, "img_award" + std::to_string(k))); };
    auto marked = [&](int k) { return chest(k)->getChildByName("_img_already_got_") != nullptr; };
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(marked(3)) << "a flag other than 1 shows no mark";
    EXPECT_FALSE(marked(4));
    EXPECT_EQ(chest(1)->shownNum(), 2);
    EXPECT_TRUE(chest(4)->icon()->isGrey()) << "below the threshold";
    EXPECT_FALSE(chest(2)->icon()->isGrey());
    EXPECT_NE(chest(2)->getActionByTag(0x52c1), nullptr) << "a reached unclaimed chest pulses";
    EXPECT_EQ(chest(1)->getActionByTag(0x52c1), nullptr);

    tapInView(chest(2));
    EXPECT_EQ(scriptsTo(kRichang).back(), (Json{{"cmd", "getBXAward"}, {"src", kTask}, {"index", 2}}));
    const size_t sent = scriptsTo(kRichang).size();
    // Chest 3 has no claimed mark but refuses like chest 1: only flag 1 draws the mark, while flag
    // 2 also blocks the claim.
    for (int k : {1, 3}) {
        notices.clear();
        tapInView(chest(k));
        EXPECT_EQ(notices, (std::vector<std::string>{"该奖励已经领取过了。"})) << k;
    }
    // The threshold blocks the request although the flag of chest 4 is 0.
    tapInView(chest(4));
    EXPECT_EQ(scriptsTo(kRichang).size(), sent) << "claimed and unreached chests send nothing";

    // 400 points lie far beyond the end of the bar, and all chests are reached but claimed, so
    // only the flags can stop the pulse.
    push(kTask, {{"cmd", "getBXData"}, {"hyToday", 400}, {"hyAll", 900}, {"bxData", bx}, {"lq", Json::array({1, 1, 1, 1, 1})}});
    EXPECT_NEAR(bar->getPercent(), 100, 0.01) << "full from 170 on";
    EXPECT_EQ(chest(2)->getActionByTag(0x52c1), nullptr) << "the pulse stops once claimed";
}

TEST_F(DailyTest, MeritAtTheTopLevelStopsSending) {
    open("Panel_richang");
    tap(find("Panel_richang", "tab_2"));
    step(0.3);
    const char* page = "Panel_richang_gongde";
    // The second page was opened by a tab, so txt() has to be pointed at it by hand.
    page_ = page;
    // Current and next attributes are paired by position. With one current entry for two next
    // ones, the second row has nothing to pair with and shows "0-0".
    push(page, {{"cmd", "getGongDe"}, {"gdLv", 4}, {"gdMaxLv", 5}, {"hyAll", 900}, {"needHy", 600},
                {"nxtAttr", Json::array({{{"k", "ac"}, {"v", "5-9"}}, {{"k", "mac"}, {"v", "3-4"}}})},
                {"nowAttr", Json::array({{{"v", "4-8"}}})}});
    auto attrs = rows(page, "list_attr");
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(label(attrs[0], "txt_value"), "4-8");
    EXPECT_EQ(label(attrs[1], "txt_value"), "0-0") << "no current value";
    EXPECT_EQ(label(attrs[0], "txt_value_nxt"), "↑5-9");
    EXPECT_EQ(label(find(page, "img_barhy"), "txt_pct"), "900/600");
    clearScriptRequests();
    tapInView(find(page, "btn_up"));
    EXPECT_EQ(cmds(kRichang), (std::vector<std::string>{"upGongDe"}));

    // The same page gets a second reply at level 5 of 5. All that belonged to level 4 has to go,
    // even though a next attribute is still sent, and needHy 0 must not be divided by.
    push(page, {{"cmd", "getGongDe"}, {"gdLv", 5}, {"gdMaxLv", 5}, {"hyAll", 900}, {"needHy", 0},
                {"nxtAttr", Json::array({{{"k", "ac"}, {"v", "5-9"}}})}, {"nowAttr", Json::array({{{"v", "5-9"}}})}});
    EXPECT_EQ(label(find(page, "img_barlv"), "txt_pct"), "已满级");
    EXPECT_EQ(label(find(page, "img_barhy"), "txt_pct"), "已满级");
    EXPECT_EQ(txt("btn_up"), "已满级");
    // Passes both when the next value is absent from the row and when it is merely hidden.
    EXPECT_FALSE(rows(page, "list_attr")[0]->getChildByName("txt_value_nxt") &&
                 in(rows(page, "list_attr")[0], "txt_value_nxt")->isVisible());
    EXPECT_EQ(label(rows(page, "list_attr")[0], "txt_nxtlv"), " (已满级");
    clearScriptRequests();
    notices.clear();
    tapInView(find(page, "btn_up"));
    // The refusal comes from the client: the tap gives the notice and no request leaves.
    EXPECT_TRUE(scriptsTo(kRichang).empty());
    EXPECT_EQ(notices, (std::vector<std::string>{"阅历已满级！"}));
}

TEST_F(DailyTest, TimedTaskStatesAndTaps) {
    open("Panel_timedtask");
    EXPECT_EQ(scriptsTo("newgui.PanelTimedTask.onPanelData").back(), (Json{{"cmd", "onOpen"}}));
    // One row for each state: claimed, ready to claim and unfinished, with a fourth unfinished one
    // that gets no taps.
    const Json info = Json::array({
        {{"desp", "一"}, {"hasnum", 5}, {"neednum", 5}, {"con", 1}, {"award", {{"item", "金币"}, {"num", 3}}}},
        {{"desp", "二"}, {"hasnum", 2}, {"neednum", 2}, {"con", 0}, {"award", {{"item", "金币"}, {"num", 3}}}},
        {{"desp", "三"}, {"hasnum", 0}, {"neednum", 4}, {"con", 0}, {"award", {{"item", "金币"}, {"num", 3}}}},
        {{"desp", "四"}, {"hasnum", 0}, {"neednum", 4}, {"con", 0}, {"award", {{"item", "金币"}, {"num", 3}}}},
    });
    // The count is in seconds: 90061 = 86400 + 3600 + 60 + 1, which gives one of each unit in the
    // text.
    push("Panel_timedtask", {{"actionid", "resTTInfo"},
                             {"result", {{"curTask", 2}, {"info", info}, {"count", 90061}, {"ttaward", {{"item", "元宝"}, {"num", 9}}}}}});
    // Shorter than a second on purpose, so the countdown is read before its first tick.
    step(0.1);
    EXPECT_TRUE(vis("txt_info"));
    EXPECT_EQ(txt("task_time_1"), "5/5(已领取)");
    EXPECT_EQ(txt("task_time_2"), "2/2(点击领奖)");
    EXPECT_EQ(txt("task_time_3"), "0/4(立即前往)");
    EXPECT_EQ(col("task_time_1"), (engine::Color3B{0xFF, 0, 0}));
    EXPECT_EQ(col("task_time_2"), (engine::Color3B{0xFF, 0xEA, 0}));
    EXPECT_TRUE(vis("img_ylq_1"));
    EXPECT_FALSE(vis("img_ylq_2"));
    // The query may return no value, and value_or(false) treats that as no effect.
    EXPECT_FALSE(MyUtil::hasBinEffect(ctl("img_award_1")).value_or(false));
    EXPECT_TRUE(MyUtil::hasBinEffect(ctl("img_award_2")).value_or(false));
    EXPECT_EQ(txt("txt_count"), "01天01时01分01秒");
    step(2);
    // Two ticks from 90061 lead to 90059, which also carries over from the minute to the seconds.
    EXPECT_EQ(txt("txt_count"), "01天01时00分59秒") << "once a second";
    EXPECT_EQ(cellIn(ctl("img_total"))->shownNum(), 9);

    clearScriptRequests();
    tapInView(ctl("task_time_1"));   // claimed: the progress text takes no taps
    tapInView(ctl("task_desp_1"));
    tapInView(ctl("box_touch1"));
    tapInView(ctl("task_time_3"));
    std::vector<int> indices;
    // A request without an index would appear as 0 and fail the comparison.
    for (const auto& d : scriptsTo("newgui.PanelTimedTask.onPanelData")) indices.push_back(d.value("index", 0));
    // Four taps give three requests. The description and the box of the claimed task still send
    // index 1; its progress text alone is dead.
    EXPECT_EQ(indices, (std::vector<int>{1, 1, 3}));
}

TEST_F(DailyTest, ChumoSectionsStarsAndNpcReplies) {
    NetClient& n = net();
    // The id belongs to the dialogue that led to the panel, and the answer button later sends its
    // reply to it.
    n.state().m_nNpcTalkId = 77;
    serverOpens("Panel_chumo", {{"task_state", 3}, {"left_times", 2}, {"buyflag", 10}});
    ASSERT_TRUE(panels().isPanelOpened("Panel_chumo"));
    EXPECT_TRUE(vis("box_taskdesp"));
    EXPECT_FALSE(vis("box_btnawards"));
    EXPECT_FALSE(vis("box_notask"));
    EXPECT_TRUE(vis("box_buy"));
    EXPECT_EQ(txt("txt_times"), "2");
    EXPECT_EQ(txt("btn_task"), "继续任务");
    // The opening asks for the stars once, because state 3 has a task.
    EXPECT_EQ(cmds("newgui.PanelChumo.onPanelData", "actionid"), (std::vector<std::string>{"reqStarInfo"}));

    // No task 2000 in the task map: no count, nothing read out of nothing.
    push("Panel_chumo", {{"actionid", "resChumoInfo"}, {"data", {{"mstar", 3}, {"mapname", "郊外"}, {"monNum", 30}, {"exp", 15000}}}});
    EXPECT_EQ(txt("txt_num"), "");
    EXPECT_EQ(txt("txt_map"), "郊外");
    // State 3 is a run already taken on, while the refresh belongs to the time before it.
    EXPECT_FALSE(vis("btn_freshstar")) << "a run under way hides the refresh";
    EXPECT_EQ(cellIn(ctl("img_item1"))->countText()->getString(), "1.5W");
    n.state().mTasks[2000].mInfo = {{"target_num", 30}};
    push("Panel_chumo", {{"actionid", "resChumoInfo"}, {"data", {{"mstar", 3}, {"mapname", "郊外"}, {"exp", 10000}}}});
    // The figure comes from target_num of task 2000 and not from the push: the first reply carried
    // monNum 30 and still left the text empty.
    EXPECT_EQ(txt("txt_num"), "任意怪物*30");
    EXPECT_EQ(cellIn(ctl("img_item1"))->countText()->getString(), "10000");
    // Counts the star rows whose light is visible, which has to equal mstar. The name hides the
    // fixture's lit() inside this test.
    int lit = 0;
    for (Widget* s : rows("Panel_chumo", "list_star")) lit += in(s, "img_light")->isVisible();
    EXPECT_EQ(lit, 3);

    // Closed without the task button: no reply.
    panels().close("Panel_chumo");
    step(1);
    EXPECT_TRUE(npcTalks().empty());

    serverOpens("Panel_chumo", {{"task_state", 2}, {"left_times", 2}, {"buyflag", 0}});
    EXPECT_EQ(txt("btn_task"), "接受任务");
    tapInView(ctl("btn_task"));
    // The tap both sends the reply and closes the panel, and the closing needs this time.
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_chumo"));
    // Sent talks add up over the whole test, so a single entry also proves that the earlier
    // closing sent none.
    EXPECT_EQ(npcTalks(), (std::vector<std::vector<int32_t>>{{77}})) << "\"done1\" once, to the dialogue's NPC";
    EXPECT_EQ(n.state().m_nNpcTalkId, 0);

    // The id is cleared: a further reply goes to nobody.
    serverOpens("Panel_chumo", {{"task_state", 4}, {"left_times", 1}, {"buyflag", 0}});
    EXPECT_TRUE(vis("box_btnawards"));
    tapInView(ctl("btn_award3"));
    // Still the one talk from before: with the id at 0 the award button has nobody to reply to.
    EXPECT_EQ(npcTalks().size(), 1u);
}

TEST_F(DailyTest, ChumoStateOneAndTheBuyFlagBoundaries) {
    for (const auto& [flag, box, usable] : std::vector<std::tuple<int, bool, bool>>{{9, false, true}, {19, true, true}, {20, true, false}}) {
        SCOPED_TRACE(flag);
        // The panel stays open through the loop, so each round also checks that a second event
        // redraws it. The flags 9, 19 and 20 give no box, a usable button and a dead one.
        serverOpens("Panel_chumo", {{"task_state", 0}, {"left_times", 5}, {"buyflag", flag}});
        EXPECT_TRUE(vis("box_notask"));
        EXPECT_FALSE(vis("box_award"));
        // left_times is 5, but without a task the text shows "0".
        EXPECT_EQ(txt("txt_times"), "0");
        EXPECT_EQ(vis("box_buy"), box);
        EXPECT_EQ(ctl("btn_buytimes")->isBright(), usable);
        // Brightness and touch are set separately, so both are checked: a dim button that still
        // took taps would buy past the limit.
        EXPECT_EQ(ctl("btn_buytimes")->isTouchEnabled(), usable);
    }
    EXPECT_TRUE(scriptsTo("newgui.PanelChumo.onPanelData").empty()) << "state 1 asks for no stars";
}

TEST_F(DailyTest, TheBountyWithNoRunsLeft) {
    open("Panel_xuanshang");
    EXPECT_EQ(scriptsTo("task.task3009.onPanelData").back(), (Json{{"cmd", "onOpen"}, {"src", "Panel_xuanshang"}}));
    // 3 - 5 is held at 0, and having no runs left beats state 2, which would otherwise offer the
    // task.
    push("Panel_xuanshang", {{"cmd", "onOpen"}, {"awards", Json::array({{{"name", "金币"}, {"num", 5}}})}, {"maxNum", 3},
                             {"taskNum", 5}, {"taskState", 2}, {"map", "郊外"}, {"boss", "教主"}});
    EXPECT_EQ(txt("txt_left"), "0");
    EXPECT_EQ(col("txt_left"), (engine::Color3B{0xFF, 0, 0}));
    EXPECT_EQ(txt("btn_task"), "都已完成");
    EXPECT_FALSE(lit("btn_task"));
    EXPECT_FALSE(ctl("btn_task")->isTouchEnabled());
    EXPECT_EQ(txt("txt_boss"), "教主");

    // 3 - 1 leaves two runs, and 12 is read by its last digit, the same 2 as before, which now
    // offers the task. This push names no boss, so the earlier text has to be emptied, and the
    // button must come back to life.
    push("Panel_xuanshang", {{"cmd", "onOpen"}, {"maxNum", 3}, {"taskNum", 1}, {"taskState", 12}, {"freshNeed", {{"name", "元宝"}, {"num", 20}}}});
    EXPECT_EQ(txt("txt_left"), "2");
    EXPECT_EQ(txt("btn_task"), "接受任务");
    EXPECT_TRUE(vis("btn_freshboss"));
    EXPECT_EQ(txt("txt_need"), "(20元宝)");
    EXPECT_EQ(txt("txt_boss"), "") << "a missing boss is empty";
}

TEST_F(DailyTest, EquipmentBountyLevelsAndTheLowerMatchingPiece) {
    testserver::state::Def def;
    def.name = "战甲";
    def.type = 30001;
    // The type is defined before the items arrive, since a piece whose definition is unknown
    // matches no bounty.
    defineItem(def);
    auto cell = [this](int pos, int type, const char* tag) {
        testserver::state::Item it;
        it.pos = pos;
        it.type = type;
        it.tag = tag;
        deliver(testserver::state::itemChange(it));
    };
    // Position 9 is delivered before 5, so picking the first to arrive would fail. Position 2 is
    // lower than both but has the wrong tag, which leaves 5 as the lowest match.
    cell(9, 30001, "mondrop");
    cell(2, 30001, "shop");
    cell(5, 30001, "mondrop");
    open("Panel_equip_vcoin");
    const char* entry = "newgui.PanelEquipVcoin.onPanelData";
    EXPECT_EQ(scriptsTo(entry).back(), (Json{{"cmd", "onOpen"}, {"src", "Panel_equip_vcoin"}}));
    // The levels come unsorted and are shown as 60, 80 and 10003; only 80 has a dot.
    push("Panel_equip_vcoin", {{"cmd", "getEquipList"}, {"equipList", Json::array({10003, 80, 60})}, {"redInfo", {{"80", 1}}}});
    auto levels = rows("Panel_equip_vcoin", "list_equip");
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(label(levels[0], "btn_level"), "60级装备");
    EXPECT_EQ(label(levels[2], "btn_level"), "3转装备");
    EXPECT_FALSE(levels[0]->getChildByName("__redNode__"));
    EXPECT_TRUE(levels[1]->getChildByName("__redNode__"));
    EXPECT_EQ(levels[0]->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT) << "the first row is marked without a request";
    // The one request is still the onOpen from before, so marking the first row asked for nothing.
    EXPECT_EQ(scriptsTo(entry).size(), 1u);

    tapInView(levels[1]);
    EXPECT_EQ(scriptsTo(entry).back(), (Json{{"cmd", "getAwardList"}, {"src", "Panel_equip_vcoin"}, {"equiplv", 80}}));
    // Three cases in a row: a free award with a piece in the bag, a free one of a type the bag
    // lacks, and one taken. A name in lingqu means claimed, an empty text means free.
    push("Panel_equip_vcoin", {{"cmd", "getAwardList"}, {"equiplv", 80},
                               {"awardList", Json::array({{{"mTypeID", 30001}, {"vcoin", 500}, {"lingqu", ""}},
                                                          {{"mTypeID", 30002}, {"vcoin", 800}, {"lingqu", ""}},
                                                          {{"mTypeID", 30001}, {"vcoin", 300}, {"lingqu", "甲"}}})}});
    auto awards = rows("Panel_equip_vcoin", "list_award");
    ASSERT_EQ(awards.size(), 3u);
    EXPECT_EQ(label(awards[0], "txt_num"), "500元宝");
    EXPECT_EQ(label(awards[0], "txt_state"), "未领取");
    EXPECT_EQ(label(awards[2], "txt_state"), "甲");
    // The dot needs both a free award and a matching piece, so it appears on the first row alone.
    EXPECT_TRUE(in(awards[0], "btn_get")->getChildByName("__redNode__"));
    EXPECT_FALSE(in(awards[1], "btn_get")->getChildByName("__redNode__"));
    EXPECT_FALSE(in(awards[2], "btn_get")->isBright());

    clearScriptRequests();
    tapInView(in(awards[0], "btn_get"));
    // The request names the position found in the bag along with the type, so the search for the
    // piece happens on the client.
    EXPECT_EQ(scriptsTo(entry).back(),
              (Json{{"cmd", "getAward"}, {"src", "Panel_equip_vcoin"}, {"equiplv", 80}, {"mPos", 5}, {"mTypeID", 30001}}));
    notices.clear();
    tapInView(in(awards[1], "btn_get"));
    tapInView(in(awards[2], "btn_get"));
    // Still only the getAward from the first row. The other two buttons answer with their notices,
    // in the order of the taps.
    EXPECT_EQ(scriptsTo(entry).size(), 1u);
    EXPECT_EQ(notices, (std::vector<std::string>{"您背包没有满足条件的装备，快去打BOSS吧", "该奖励已经被[甲]领取过了"}));
}

TEST_F(DailyTest, CalendarOrderStatesAndTheGoButton) {
    clearScriptRequests();
    open("Panel_activity");
    const char* entry = "newgui.PanelActivity.onPanelData";
    EXPECT_EQ(scriptsTo(entry).back(), (Json{{"actionid", "reqActInfo"}}));
    // These rows stand there before any reply; the push below replaces them with four.
    EXPECT_EQ(rows("Panel_activity", "list_act").size(), 6u);
    // Arrival order is kept except that the ended activity, oflg 2, goes last. The unknown oflg 7
    // stays between the two that are under way, so those are not moved ahead of it.
    const Json infos = Json::array({
        {{"name", "王城争霸"}, {"time", "20:00"}, {"lv", 60}, {"oflg", 2}, {"sx", 10}, {"npc", "使者"}, {"map", "王城"}},
        {{"name", "封魔之路"}, {"time", "12:00"}, {"lv", 40}, {"oflg", 1}, {"sx", 1}, {"npc", ""}, {"map", "封魔地图"}},
        {{"name", "无名活动"}, {"time", "13:00"}, {"lv", 50}, {"oflg", 7}, {"sx", 4}, {"npc", "盟主"}, {"map", "城"}},
        {{"name", "尸王来袭"}, {"time", "19:00"}, {"lv", 55}, {"oflg", 1}, {"sx", 9}, {"npc", "守卫"}, {"map", "殿"}},
    });
    // openAct lists values of sx, not positions in infos: 1 stands for the second entry here.
    push("Panel_activity", {{"actionid", "resActInfo"}, {"result", {{"infos", infos}, {"openAct", Json::array({1})}}}});
    auto acts = rows("Panel_activity", "list_act");
    ASSERT_EQ(acts.size(), 4u);
    std::vector<std::string> names;
    for (Widget* r : acts) names.push_back(label(r, "txt_name"));
    EXPECT_EQ(names, (std::vector<std::string>{"封魔之路", "无名活动", "尸王来袭", "王城争霸"}));
    auto* pic = dynamic_cast<engine::ui::ImageView*>(in(acts[0], "img_isopen"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getPicture().name(), "img_zzaijinx.png");
    EXPECT_FALSE(in(acts[1], "img_isopen")->isVisible()) << "an unknown state has no picture";
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(in(acts[3], "img_isopen"))->getPicture().name(), "img_yjieshu.png");
    // The first row's details: reached through its map.
    EXPECT_EQ(txt("txt_desp_name"), "封魔之路");
    EXPECT_EQ(txt("txt_npc_map"), "活动地图");
    EXPECT_EQ(txt("txt_desp_npc"), "封魔地图");
    EXPECT_EQ(txt("txt_desp_lv"), "40级以上");
    // The rewards come from the client's own table by name; the push contains none.
    EXPECT_EQ(items("list_award"), 5u);
    EXPECT_TRUE(vis("btn_go"));

    // oflg 1 is not enough for the go button: sx 9 is missing from openAct.
    tapInView(acts[2]);  // under way but not enterable
    EXPECT_EQ(txt("txt_npc_map"), "活动NPC");
    EXPECT_EQ(txt("txt_desp_npc"), "守卫");
    EXPECT_FALSE(vis("btn_go"));
    // The text and awards of the row before must be cleared, because nothing in the table
    // overwrites them.
    tapInView(acts[1]);  // a name the client has no table row for
    EXPECT_EQ(txt("txt_info"), "");
    EXPECT_EQ(items("list_award"), 0u);

    // Back to the one row that can be entered, as the go button is hidden for the others. The row
    // pointers are from before, so a selection may not rebuild the list.
    tapInView(acts[0]);
    clearScriptRequests();
    tapInView(ctl("btn_go"));
    step(1);
    // The index sent is the sx of the selected row, and the calendar closes along with the
    // request.
    EXPECT_EQ(scriptsTo(entry).back(), (Json{{"actionid", "reqGotoMap"}, {"index", 1}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_activity"));
}

}  // namespace

namespace {

// The test server's own answers, as local play sees them.
class DailyServerTest : public DailyTest {
protected:
    void SetUp() override {
        // The base switches the script to quiet, so turning the answers on has to come after it.
        DailyTest::SetUp();
        scripts().kept<testserver::script::DailyServer>("daily").quiet = false;
    }
};

TEST_F(DailyServerTest, AClaimIsAnsweredWithTheTableAgain) {
    open("Panel_richang");
    auto list = rows(kTask, "list_items");
    ASSERT_FALSE(list.empty());
    // The test needs a claimable row at the top, which the server's own table provides through the
    // normal order; without one the tap would not be a claim.
    ASSERT_EQ(label(list[0], "btn_lingqu"), "领取奖励");
    const std::string first = label(list[0], "txt_cishu");
    tapInView(in(list[0], "btn_lingqu"));
    step(0.2);
    // Fetched again, because the answer refills the list and the old order no longer holds.
    list = rows(kTask, "list_items");
    EXPECT_EQ(label(list.back(), "txt_cishu"), first) << "the claimed task moves to the end";
    EXPECT_EQ(label(list.back(), "btn_lingqu"), "已经领取");
}

TEST_F(DailyServerTest, TheNpcLinkOpensTheDemonSlayingDialog) {
    // Sends the request an NPC link would send, so the whole way through the server script is
    // used, not a pushed panel.
    net().PushLuaTable("npc.chumo.onPanelData", Json{{"cmd", "reqOpen"}}.dump());
    // Long enough for two exchanges: the opening of the panel, then its star request and the
    // reply.
    step(0.5);
    // The server opened the panel, so the helpers have to be told which page to search.
    page_ = "Panel_chumo";
    ASSERT_TRUE(panels().isPanelOpened("Panel_chumo"));
    EXPECT_EQ(txt("btn_task"), "接受任务");
    EXPECT_EQ(txt("txt_map"), "比奇郊外") << "the star reply was answered";
}

}  // namespace
