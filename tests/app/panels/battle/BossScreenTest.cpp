// The boss screen in the running client under the stepped clock, answered by the test server's
// battle area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "app/core/Const.h"
#include "app/panels/battle/Panel_boss.h"
#include "engine/ui/ImageView.h"

using engine::ui::ImageView;
using engine::ui::Widget;
using platform::Json;

namespace {

// The entry of the boss screen's requests; sent() reads this one alone.
constexpr const char* kEntry = "newgui.PanelBoss.onPanelData";

// Opens the screen from the client side and looks at it from two sides: the rows and selection the
// screen holds, and the controls it draws. The pushes in the tests stand for server replies, so a
// test can set a refresh time or key count directly.
class BossScreen : public BattleScreenTest {
protected:
    void open(const Json& data = nullptr) {
        clearScriptRequests();
        // Null data opens without any event, which is a different path from an event with a tab;
        // the screen then starts on tab 1.
        if (data.is_null()) panels().open("Panel_boss");
        else panels().open("Panel_boss", PanelEvent(data));
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_boss"));
    }
    // Needs the screen to be open, since the result of the cast is not checked. After a wild go it
    // is closed.
    Panel_boss& screen() { return *dynamic_cast<Panel_boss*>(panels().getPanelByName("Panel_boss")); }
    std::vector<std::string> sent() const { return sentTo(kEntry); }
    // The ids in the order the screen holds them, independent of what the grid has drawn.
    std::vector<int> shownIds() {
        std::vector<int> ids;
        for (const Json& r : screen().rows()) ids.push_back(r["id"].get<int>());
        return ids;
    }
    // Counts from 1 in display order, which on the wild tab is not the boss id.
    Widget* row(int k) { return cells("Panel_boss", "list_action").at(size_t(k - 1)); }
    void choose(int k) {
        clearScriptRequests();
        tap(row(k));
        step(0.5);
    }
    std::string picture(Widget* cell, const char* name) {
        auto* img = dynamic_cast<ImageView*>(Widget::seekWidgetByName(cell, name));
        // A hidden image may still carry a picture, so visibility is checked first and both absent
        // and invisible read as "<hidden>".
        return img && img->isVisible() ? img->getPicture().name() : "<hidden>";
    }
    // Looked up through its box, because the personal and the secret realm box each have a
    // "btn_go".
    Widget* personalGo() { return inBox("Panel_boss", "box_person", "btn_go"); }
    Widget* realmGo() { return inBox("Panel_boss", "box_mijing", "btn_go"); }
    Widget* wildGo(int i) { return inBox("Panel_boss", "box_wild", "btn_go" + std::to_string(i)); }
    std::string refresh() { return labelOf("Panel_boss", "txt_pftime"); }
    engine::Color3B lineColour(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(inBox("Panel_boss", box, name));
        // A colour that is neither the green nor the red, so a missing text cannot pass either
        // check.
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
    // Clears requests and notices first, so that both afterwards belong to this tap alone. The
    // half second also keeps successive taps from being merged into one.
    void tapNow(Widget* w) {
        clearScriptRequests();
        notices.clear();
        tap(w);
        step(0.5);
    }
};

// The opening sends one request only, and everything checked below it comes from that single
// reply.
TEST_F(BossScreen, OpeningShowsThePersonalTabAndAReopenChangesNothing) {
    open();
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"open","params":{"tab":1,"index":1}})"})
        << "boss 1's details come with the list: no fresh";
    EXPECT_EQ(screen().tabIndex(), 1);
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_TRUE(shown("box_person"));
    EXPECT_FALSE(shown("box_wild"));
    EXPECT_FALSE(shown("box_mijing"));
    EXPECT_TRUE(shown("txt_pftime"));
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 4})) << "tab 1 keeps the server's order";
    // List titles keep the digit; the name line drops it once the boss is chosen.
    EXPECT_EQ(titleOf(row(2)), "沃玛教主2");
    // Badges by privilege (VIP 2 holds gold, and diamond as the flag 0), alive marks by fstate.
    EXPECT_EQ(picture(row(1), "img_zhizun"), "<hidden>");
    EXPECT_EQ(picture(row(2), "img_zhizun"), "img_bosshj.png");
    EXPECT_EQ(picture(row(3), "img_zhizun"), "img_bosszs.png");
    EXPECT_EQ(picture(row(4), "img_zhizun"), "img_bosszz2.png");
    EXPECT_EQ(picture(row(1), "img_fresh"), "img_bossys.png");
    EXPECT_EQ(picture(row(2), "img_fresh"), "img_bossws.png");
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "牛魔王");
    EXPECT_EQ(textIn("Panel_boss", "box_person", "txt_lv"), "1级");
    EXPECT_EQ(lineColour("box_person", "txt_lv"), Const::COLOR_GREEN1);
    EXPECT_EQ(textIn("Panel_boss", "box_person", "txt_remt"), "1/5");
    // The red count does not block anything: the go button is still bright further down.
    EXPECT_EQ(lineColour("box_person", "txt_remt"), Const::COLOR_RED1);
    EXPECT_EQ(cells("Panel_boss", "list_items").size(), 3u);
    EXPECT_EQ(refresh(), "(已刷新)");
    EXPECT_TRUE(personalGo()->isBright());
    EXPECT_EQ(screen().selectIndex(), Json(1));

    // Opened again, with or without a tab: nothing is asked and the tab stays.
    clearScriptRequests();
    // Asks for another tab on purpose: an open screen ignores it and does not switch.
    panels().open("Panel_boss", PanelEvent(Json{{"tab", 2}}));
    panels().open("Panel_boss");
    step(0.5);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(screen().tabIndex(), 1);
    EXPECT_TRUE(shown("box_person"));

    tapNow(personalGo());
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"goperson","params":{"tab":1,"index":1}})"});
    EXPECT_TRUE(panels().isPanelOpened("Panel_boss")) << "the personal go keeps the screen";
}

// Boss 2 leads the sorted list, although the opening asked for index 1. The selection therefore
// moves to 2, and a second request fetches its details.
TEST_F(BossScreen, TheWildTabSortsAliveFirstAndItsDimButtonsOnlyTell) {
    open(Json{{"tab", 2}});
    const std::vector<std::string> got = sent();
    // Must stop here on a wrong count, as both entries are indexed below.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], R"({"actionid":"open","params":{"tab":2,"index":1}})");
    // The first row shown is boss 2: its details are asked at once.
    EXPECT_EQ(got[1], R"({"actionid":"fresh","params":{"tab":2,"index":2}})");
    EXPECT_EQ(shownIds(), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_TRUE(highlighted("tab_2"));
    EXPECT_TRUE(shown("box_wild"));
    EXPECT_FALSE(shown("box_person"));
    EXPECT_FALSE(shown("txt_pftime"));
    EXPECT_EQ(screen().selectIndex(), Json(2));
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "触龙神");
    EXPECT_EQ(titleOf(wildGo(3)), "狼王领地");

    // The two lists do different jobs: position decides which buttons appear and names them, btn
    // decides which are bright. So button 1 is bright, button 2 is dim, and button 3 stays hidden
    // despite its 1, because there is no third position.
    push("Panel_boss", {{"cmd", "fresh"},
                        {"btn", {1, 0, 1}},
                        {"info", {{"name", "白野猪12号"}, {"position", {{{"mname", "荒野"}}, {{"mname", "荒野深处"}}}}}}});
    step(0.1);
    // The digits inside the name are removed outside the secret realm: 白野猪12号 becomes 白野猪号.
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "白野猪号");
    EXPECT_TRUE(shown("btn_go1"));
    EXPECT_TRUE(shown("btn_go2"));
    EXPECT_FALSE(shown("btn_go3"));
    EXPECT_EQ(titleOf(wildGo(2)), "荒野深处");
    EXPECT_TRUE(wildGo(1)->isBright());
    EXPECT_FALSE(wildGo(2)->isBright());
    // A dim wild button answers with a notice, sends nothing and leaves the screen open.
    tapNow(wildGo(2));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"当前BOSS尚未刷新"});
    EXPECT_TRUE(panels().isPanelOpened("Panel_boss"));
    tapNow(wildGo(1));
    // "goto" is the number of the button and "index" the boss selected by the sorting.
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"gowild","params":{"tab":2,"index":2,"goto":1}})"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_boss")) << "a wild go closes the screen";
}

// Selecting a boss on tab 1 asks for its details unless they are already there. Only the opening
// brings boss 1's along, so coming back to it needs a request.
TEST_F(BossScreen, FreshFollowsTheSelectionAndBossOneIsAskedAgainAfterAnother) {
    open();
    choose(2);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"fresh","params":{"tab":1,"index":2}})"});
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "沃玛教主");
    // Boss 2 needs the gold privilege, which VIP 2 holds: green whatever its level.
    EXPECT_EQ(textIn("Panel_boss", "box_person", "txt_lv"), "激活名扬黄金特权");
    EXPECT_EQ(lineColour("box_person", "txt_lv"), Const::COLOR_GREEN1);
    // The reply's 75 seconds, shown as minutes and seconds; the go button stays dim as long as the
    // count runs.
    EXPECT_EQ(refresh(), "(01:15 后刷新)");
    EXPECT_FALSE(personalGo()->isBright());
    tapNow(personalGo());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"当前BOSS尚未刷新"});
    // Back to boss 1, whose details are no longer shown: asked for.
    choose(1);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"fresh","params":{"tab":1,"index":1}})"});
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "牛魔王");
    EXPECT_EQ(refresh(), "(已刷新)") << "the count of boss 2 stops";
    EXPECT_TRUE(personalGo()->isBright());
    // Taps within 250 ms of each other are one.
    clearScriptRequests();
    // No time passes between the two taps, so the first wins and boss 4 is never asked for.
    tap(row(3));
    tap(row(4));
    step(0.5);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"fresh","params":{"tab":1,"index":3}})"});
}

// Follows one count from 3 to 0 and then the replies that may or may not touch it. The go button
// is dim while the count runs and turns bright at zero without a further reply.
TEST_F(BossScreen, TheRefreshCountTicksAndArmsTheGoButtonAtZero) {
    open();
    push("Panel_boss", {{"cmd", "fresh"}, {"rtime", 3}});
    // Just long enough to deliver the push without using up a second of the count.
    step(0.01);
    EXPECT_EQ(refresh(), "(00:03 后刷新)");
    EXPECT_FALSE(personalGo()->isBright());
    step(1);
    EXPECT_EQ(refresh(), "(00:02 后刷新)");
    // Two more seconds bring the count from 2 to 0.
    step(2);
    EXPECT_EQ(refresh(), "(已刷新)");
    EXPECT_TRUE(personalGo()->isBright()) << "the boss is back: the button is armed";
    tapNow(personalGo());
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"goperson","params":{"tab":1,"index":1}})"});
    EXPECT_TRUE(notices.empty());
    // A reply without rtime leaves line and button; one with rtime 0 stops a running count.
    push("Panel_boss", {{"cmd", "fresh"}, {"rtime", 3700}});
    step(0.01);
    EXPECT_EQ(refresh(), "(01:01:40 后刷新)");
    // This reply has other details but no rtime, so the running count goes on: one second later
    // 01:01:40 has become 01:01:39.
    push("Panel_boss", {{"cmd", "fresh"}, {"info", {{"name", "x"}}}});
    step(1);
    EXPECT_EQ(refresh(), "(01:01:39 后刷新)");
    push("Panel_boss", {{"cmd", "fresh"}, {"rtime", 0}});
    step(2);
    EXPECT_EQ(refresh(), "(已刷新)");
    EXPECT_TRUE(personalGo()->isBright());
    // Pushes of other commands or types change nothing.
    push("Panel_boss", {{"cmd", "other"}, {"rtime", 90000}});
    push("Panel_fuben", {{"cmd", "fresh"}, {"rtime", 90000}});
    step(0.1);
    EXPECT_EQ(refresh(), "(已刷新)");
}

// Walks through the box's states in turn: enough keys, too few keys, no key part, entries used up,
// and an empty list. After each change it also checks that nothing of the state before remains.
TEST_F(BossScreen, TheSecretRealmTabHidesTheRefreshAndJudgesKeysAndEntries) {
    open();
    // Starts a count on the personal tab, so there is something to stop when the tab changes.
    push("Panel_boss", {{"cmd", "fresh"}, {"rtime", 75}});
    step(0.01);
    clearScriptRequests();
    tap("tab_3");
    step(0.5);
    // Only the opening is sent: unlike on the wild tab, no fresh follows.
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"open","params":{"tab":3,"index":1}})"});
    EXPECT_FALSE(shown("txt_pftime"));
    EXPECT_TRUE(shown("box_mijing"));
    EXPECT_FALSE(shown("box_person"));
    // The label is hidden but its text can still be read, which shows whether the count goes on
    // behind it.
    const std::string stopped = refresh();
    step(2);
    EXPECT_EQ(refresh(), stopped) << "the personal count stops on tab 3";

    // Boss 1: keys 2/1 and entries 0/2 suffice.
    EXPECT_EQ(labelOf("Panel_boss", "txt_name"), "秘境魔王1层") << "digits stay in the secret realm";
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_lv"), "转生达到1转");
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_need"), "需要秘境钥匙:");
    // Keys read as held/needed and entries as used/allowed, so 2/1 and 0/2 are both good.
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_remt"), "2/1");
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_remin"), "0/2");
    EXPECT_EQ(lineColour("box_mijing", "txt_remt"), Const::COLOR_GREEN1);
    EXPECT_EQ(lineColour("box_mijing", "txt_remin"), Const::COLOR_GREEN1);
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_desp"), "击杀秘境魔王可获得大量强化材料");
    EXPECT_TRUE(realmGo()->isBright());
    tapNow(realmGo());
    // This request has its index at the top level and no params, unlike those of the other two
    // tabs.
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"gomijing","index":1})"});

    // Boss 2: keys 2/3 lack; nothing is sent for a tab-3 selection.
    choose(2);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_lv"), "转生达到2转");
    EXPECT_EQ(lineColour("box_mijing", "txt_lv"), Const::COLOR_RED1) << "rebirth 1 of 2";
    EXPECT_EQ(lineColour("box_mijing", "txt_remt"), Const::COLOR_RED1);
    EXPECT_FALSE(realmGo()->isBright());
    tapNow(realmGo());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"所需密钥不足"});

    // Boss 3 has no keys: nothing of boss 2 is left.
    choose(3);
    EXPECT_FALSE(shown("txt_need"));
    EXPECT_FALSE(shown("txt_remin"));
    EXPECT_FALSE(inBox("Panel_boss", "box_mijing", "txt_lv")->isVisible());
    EXPECT_FALSE(realmGo()->isBright());
    // Without a key part the dim button has no reason to give, so there is neither a request nor a
    // notice.
    tapNow(realmGo());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(notices.empty());

    // Entries used up: the entry notice even when the keys suffice.
    push("Panel_boss", {{"cmd", "open"},
                        {"pzslv", 3},
                        {"boss", {{{"id", 7}, {"showname", "魔"}, {"needjz", 1}, {"hasjz", 5}, {"hasjr", 2}, {"limit", 2},
                                   {"needitem", "钥匙"}}}}});
    step(0.5);
    EXPECT_EQ(textIn("Panel_boss", "box_mijing", "txt_remin"), "2/2");
    EXPECT_FALSE(realmGo()->isBright());
    tapNow(realmGo());
    EXPECT_EQ(notices, std::vector<std::string>{"可进入次数不足"});

    // An empty list selects nothing and keeps findex as the selection.
    push("Panel_boss", {{"cmd", "open"}, {"findex", 9}, {"boss", Json::array()}});
    step(0.5);
    // The cells of the earlier list may remain in the grid; they only have to be hidden.
    for (Widget* cell : cells("Panel_boss", "list_action")) EXPECT_FALSE(cell->isVisible());
    EXPECT_EQ(screen().selectIndex(), Json(9));
}

// A guide names its target by control name, or by list and row. On tab 1 "btn_go" has to resolve
// to the personal box's button and not the secret realm's. The row number counts from 1, so 2 is
// the second cell.
TEST_F(BossScreen, TheGuidesFindTheGoButtonAndTheList) {
    open();
    EXPECT_EQ(panels().getTargetNode("Panel_boss", "btn_go"), personalGo());
    EXPECT_EQ(panels().getTargetNode("Panel_boss", Json::array({Json::array({"list_action", 2})})), row(2));
}

}  // namespace
