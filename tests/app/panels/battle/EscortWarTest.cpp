// The escort, camp-battlefield, city-war screens, the entry dialogs and the god temple board in
// the running client under the stepped clock; the tests push the server's answers themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "app/core/CString.h"
#include "app/core/GlobalDef.h"
#include "app/panels/battle/WarKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// Two different greens are in play: the escort screen writes sufficient amounts in 4F FF 11, the
// scroll count of Panel_zhuanshensd uses pure green. The tests compare colours exactly, so one
// cannot stand in for the other.
const engine::Color3B kEscortGreen{0x4F, 0xFF, 0x11}, kRed{255, 0, 0}, kGreen{0, 255, 0};

// Adds lookups and timed taps to the battle fixture. A typical test opens a screen with
// serverOpens, pushes a reply, runs a frame so that it is drawn, then reads labels, sprites and
// the requests recorded by sentTo.
class EscortWar : public BattleScreenTest {
protected:
    // The first test writes cart settings through G(), so the definitions are loaded again here,
    // before the base fixture is torn down.
    void TearDown() override {
        GlobalDef::load();
        BattleScreenTest::TearDown();
    }
    // The server opens a screen by name, with or without open data.
    void serverOpens(const char* panel, const Json& event = nullptr) {
        // A null event leaves the key out altogether, so the client sees an opening without data
        // rather than one with a null value.
        Json p{{"name", panel}};
        if (!event.is_null()) p["event"] = event;
        push("openPanel", p);
        step(0.3);
        // A failed ASSERT in a helper returns only from the helper. The calling test goes on, and
        // its later lookups then work on a screen that is not there.
        ASSERT_TRUE(panels().isPanelOpened(panel)) << panel;
    }
    // The sprite of a look box inside a control.
    engine::Sprite* sprite(const char* panel, const std::string& holder, const char* name) const {
        // Yields null when the box is missing, the child is missing or the child is no Sprite.
        // Only direct children of box_look are searched.
        Widget* box = inBox(panel, holder, "box_look");
        return box ? dynamic_cast<engine::Sprite*>(box->getChildByName(name)) : nullptr;
    }
    // Folds the sprite's state into one string that can be compared. Visibility is asked before
    // the texture, so a hidden sprite that still holds an older picture reads as "<hidden>" and
    // not as that picture.
    std::string picture(engine::Sprite* s) const {
        if (!s) return "<none>";
        if (!s->isVisible()) return "<hidden>";
        return s->getTexture() ? s->getTexture()->name() : "<empty>";
    }
    // A missing label gives the colour 1, 2, 3, which equals none of the expected constants, so
    // the comparison fails instead of crashing on null.
    engine::Color3B textColour(const char* panel, const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
    // The default of 0.4 s outlasts the 0.3 s button lock checked in the entry dialog test. Taps
    // that close a screen pass 0.6 so that the closing has finished before isPanelOpened is asked.
    void tapStep(Widget* w, double s = 0.4) {
        tap(w);
        step(s);
    }
    // The count shown by the item cell under a holder.
    std::optional<double> cellCount(Widget* holder) {
        // The frame runs first so that data pushed just before has reached the cell. An empty
        // result has two meanings: no holder or cell was found, or the cell shows no count.
        frame();
        Com_item* cell = holder ? MyUtil::showItem(holder) : nullptr;
        return cell ? cell->shownNum() : std::nullopt;
    }
};

// ---- escort ----

Json grades() {
    // Each grade lacks something different: the first is complete, the second has the cloth id -1
    // and no weapon or wing, the third has a single award and no huti, the fourth has just a name.
    // The fallbacks are checked against these gaps.
    return Json::array({
        {{"name", "白银镖车"}, {"awards", Json::array({{{"num", 1000}}, {{"num", 50}}})}, {"cloth", 21003}, {"wp", 11003}, {"wing", 5}, {"huti", 2}},
        {{"name", "黄金镖车"}, {"awards", Json::array({{{"num", 2000}}, {{"num", 80}}})}, {"cloth", -1}, {"huti", 3}},
        {{"name", "翡翠镖车"}, {"awards", Json::array({{{"num", 3000}}})}, {"cloth", 21005}, {"wp", 11005}, {"wing", 2}},
        {{"name", "至尊镖车"}},
    });
}

// Builds a full main reply around the four grades. The extra keys are written last, so a caller
// passing "info" would replace the grades.
Json mainReply(Json extra) {
    Json data{{"info", grades()}};
    for (auto& [k, v] : extra.items()) data[k] = v;
    return {{"cmd", "resMain"}, {"data", data}};
}

// Follows one main reply from the request sent on opening to the drawn grades and the G_DART
// settings, then pushes two poorer replies onto the same open screen to see what survives.
TEST_F(EscortWar, TheMainReplyDrawsTheGradesAndWritesTheCartLooks) {
    clearScriptRequests();
    serverOpens("Panel_yabiao");
    // Only the first recorded request is compared, so the list must be cleared before the screen
    // opens; otherwise an earlier request would be at the front.
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData").front(), R"({"cmd":"reqMain"})");
    // curLv and total arrive as strings while done is a number. Both forms have to work: "3"
    // selects grade 3 and the count reads 2/3.
    push("Panel_yabiao", mainReply({{"curLv", "3"}, {"itemOwn", 0}, {"itemNeed", 1}, {"refresh", "刷新一次"},
                                    {"done", 2}, {"total", "3"}, {"isDouble", 0}}));
    frame();
    // Grade 3 framed, unshaded and in colour; the others shaded and grey.
    Widget* frameBox = find("Panel_yabiao", "img_item_select");
    ASSERT_TRUE(frameBox);
    EXPECT_TRUE(frameBox->isVisible());
    // The selection frame is one shared widget moved onto the chosen item, so its centre is
    // compared with that of item_3.
    EXPECT_EQ(war::centreOf(*frameBox), war::centreOf(*find("Panel_yabiao", "item_3")));
    for (int i = 1; i <= 4; ++i) {
        const std::string item = "item_" + std::to_string(i);
        EXPECT_EQ(shown("shadow_" + std::to_string(i)), i != 3) << i;
        for (const char* s : war::kLookSprites) {
            engine::Sprite* sp = sprite("Panel_yabiao", item, s);
            ASSERT_TRUE(sp) << item << s;
            EXPECT_EQ(sp->isGrey(), i != 3) << item << s;
            // Grade 3 keeps full opacity 255; the other three drop to 100 as well as turning grey.
            EXPECT_EQ(sp->getOpacity(), i != 3 ? 100 : 255) << item << s;
        }
    }
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_CurTarget"), "翡翠镖车");
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_RefreshNeed1"), "(0/1)");
    // The colour follows own against need: 0 of 1 is red, while the later reply with 2 of 1 is
    // green.
    EXPECT_EQ(textColour("Panel_yabiao", "txt_RefreshNeed1"), kRed);
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_RefreshNeed2"), "刷新一次");
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_DoneCount"), "2/3");
    EXPECT_EQ(textColour("Panel_yabiao", "txt_DoneCount"), kEscortGreen);
    // The reply carries no curStatus, and the button then has the start title, not the continue
    // title.
    EXPECT_EQ(titleOf(find("Panel_yabiao", "btn_Start")), std::string(CString::str_yabiao_start));
    // Rewards and looks per grade; a missing cloth or weapon hides its sprite.
    EXPECT_EQ(textIn("Panel_yabiao", "item_1", "txt_exp"), "1000");
    EXPECT_EQ(textIn("Panel_yabiao", "item_1", "txt_coin"), "50");
    // Grade 3 has a single award, which fills the experience text; the coin text has no second
    // entry to read and is left empty.
    EXPECT_EQ(textIn("Panel_yabiao", "item_3", "txt_coin"), "");
    EXPECT_EQ(picture(sprite("Panel_yabiao", "item_1", "sp_cloth")), "miniavatar/cloth/21003.png");
    EXPECT_EQ(picture(sprite("Panel_yabiao", "item_1", "sp_weapon")), "miniavatar/weapon/11003.png");
    EXPECT_EQ(picture(sprite("Panel_yabiao", "item_2", "sp_cloth")), "<hidden>") << "the id -1";
    EXPECT_EQ(picture(sprite("Panel_yabiao", "item_2", "sp_weapon")), "<hidden>");
    EXPECT_EQ(sprite("Panel_yabiao", "item_1", "sp_huti")->getScale(), 0.7f);
    EXPECT_TRUE(sprite("Panel_yabiao", "item_1", "sp_huti")->isVisible());
    // isDouble is 0 in this reply, yet the marks show: the presence of the key decides, not its
    // value. The second reply leaves the key out and the mark is hidden.
    EXPECT_TRUE(inBox("Panel_yabiao", "item_2", "img_double_exp")->isVisible()) << "0 counts as set";
    EXPECT_TRUE(inBox("Panel_yabiao", "item_4", "img_double_coin")->isVisible());
    // The cart settings of each grade, with and without looks.
    struct Setting {
        GKey key;
        double value;
    } settings[] = {{GKey::G_DART_TYPE_PLAYER_WING1, 1005}, {GKey::G_DART_TYPE_PLAYER_HUTI1, 2},
                    {GKey::G_DART_TYPE_PLAYER_WING2, 1006}, {GKey::G_DART_TYPE_PLAYER_HUTI2, 3},
                    {GKey::G_DART_TYPE_PLAYER_WING3, 1002}, {GKey::G_DART_TYPE_PLAYER_HUTI3, 7},
                    {GKey::G_DART_TYPE_PLAYER_WING4, 1008}, {GKey::G_DART_TYPE_PLAYER_HUTI4, 8}};
    // A given wing is stored as 1000 plus its number, a given huti as it is: grade 1 has wing 5
    // and huti 2, stored as 1005 and 2. Where one is missing, grade plus 4 takes its place: grade
    // 2 gets wing 1006, grade 3 gets huti 7, grade 4 gets 1008 and 8.
    for (const Setting& s : settings) EXPECT_EQ(G().num(s.key), s.value) << Globals::name(s.key);

    // A reply with two grades leaves the others and their settings; one without info changes nothing.
    G().set(GKey::G_DART_TYPE_PLAYER_HUTI4, 9.0);
    push("Panel_yabiao", {{"cmd", "resMain"}, {"data", {{"info", Json::array({{{"name", "甲"}}, {{"name", "乙"}}})}, {"itemOwn", 2}, {"itemNeed", 1}}}});
    frame();
    // The new first grade has no huti, so the 2 from the earlier reply is replaced by the fallback
    // 1 + 4 = 5.
    EXPECT_EQ(G().num(GKey::G_DART_TYPE_PLAYER_HUTI1), 5);
    EXPECT_EQ(G().num(GKey::G_DART_TYPE_PLAYER_HUTI4), 9);
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_RefreshNeed1"), "(2/1)");
    EXPECT_EQ(textColour("Panel_yabiao", "txt_RefreshNeed1"), kEscortGreen);
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_CurTarget"), "甲") << "curLv absent: grade 1";
    EXPECT_FALSE(inBox("Panel_yabiao", "item_1", "img_double_exp")->isVisible());
    // Without info the curLv in the same reply is not applied either, so the target stays at the
    // first grade of the last full reply.
    push("Panel_yabiao", {{"cmd", "resMain"}, {"data", {{"curLv", 4}}}});
    frame();
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_CurTarget"), "甲");
}

// Taps the re-draw button under four states on one open screen, then checks the start button. The
// cases overlap on purpose, since the order in which the refusals are checked decides which notice
// appears.
TEST_F(EscortWar, RedrawIsRefusedInOrderAndTheStartButtonClosesFirst) {
    serverOpens("Panel_yabiao");
    struct Case {
        Json reply;
        std::string notice;  // empty: the request goes out
    } cases[] = {
        {{{"curStatus", 1}, {"curLv", 4}, {"done", 3}, {"total", 3}}, std::string(CString::str_yabiao_hsing)},
        {{{"curStatus", 0}, {"curLv", 4}, {"done", 3}, {"total", 3}}, std::string(CString::str_yabiao_countfull)},
        {{{"curStatus", 0}, {"curLv", 4}, {"done", 2}, {"total", 3}}, std::string(CString::str_yabiao_levelfull)},
        {{{"curStatus", 0}, {"curLv", 2}, {"done", 2}, {"total", 3}}, ""},
    };
    // In the first case all three reasons hold (under way, 3 of 3 done, top grade 4) and the one
    // for an escort under way wins. Dropping that leaves the full count, dropping that too leaves
    // the top grade, and the last case at grade 2 is allowed.
    for (const Case& c : cases) {
        push("Panel_yabiao", mainReply(c.reply));
        frame();
        // Cleared after the reply was drawn and before the tap, so that what is recorded belongs
        // to this tap alone.
        clearScriptRequests();
        notices.clear();
        tapStep(find("Panel_yabiao", "btn_Refresh"));
        if (c.notice.empty()) {
            EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData"), std::vector<std::string>{R"({"cmd":"reqRefresh"})"});
            EXPECT_TRUE(notices.empty());
        } else {
            EXPECT_TRUE(sentTo("newgui.PanelYabiao.onPanelData").empty()) << c.notice;
            EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        }
    }
    // The re-draw reply selects the new grade; one without curLv changes nothing.
    push("Panel_yabiao", {{"cmd", "resRefresh"}, {"data", {{"curLv", 3}}}});
    // Comes second so that it meets grade 3 already selected; a fallback to grade 1 here would
    // show up in the target text below.
    push("Panel_yabiao", {{"cmd", "resRefresh"}, {"data", Json::object()}});
    frame();
    EXPECT_EQ(labelOf("Panel_yabiao", "txt_CurTarget"), "翡翠镖车");
    EXPECT_FALSE(shown("shadow_3"));
    EXPECT_TRUE(shown("shadow_2"));

    // Under way: the start button continues, after the screen closed.
    push("Panel_yabiao", mainReply({{"curStatus", 1}}));
    frame();
    EXPECT_EQ(titleOf(find("Panel_yabiao", "btn_Start")), std::string(CString::str_yabiao_contine));
    clearScriptRequests();
    // The closing and the request are both checked after the wait. The recorded list must hold
    // exactly the one command, so the tap may send nothing else to this entry.
    tapStep(find("Panel_yabiao", "btn_Start"), 0.6);
    EXPECT_FALSE(panels().isPanelOpened("Panel_yabiao"));
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData"), std::vector<std::string>{R"({"cmd":"continueEscort"})"});

    // The previous tap closed the screen, so it is opened again before the other state, curStatus
    // 0, can be tried.
    serverOpens("Panel_yabiao");
    push("Panel_yabiao", mainReply({{"curStatus", 0}}));
    frame();
    clearScriptRequests();
    tapStep(find("Panel_yabiao", "btn_Start"), 0.6);
    EXPECT_FALSE(panels().isPanelOpened("Panel_yabiao"));
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData"), std::vector<std::string>{R"({"cmd":"startEscort"})"});
}

// Checks the hand-in screen: the award count, the box for a further run, and the two claim
// buttons, each of which closes the screen and sends its own command.
TEST_F(EscortWar, HandInShowsRewardsTimesTheMultiplierAndClaims) {
    // The awards name the item either by its text or by the id 30001, so it must be defined before
    // the first reply is drawn.
    defineItem(30001, "金创药", 100);
    clearScriptRequests();
    serverOpens("Panel_yabiao_next");
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData").front(), R"({"cmd":"reqNextMain"})");
    struct Case {
        Json data;
        double count;
        bool next;
    } cases[] = {
        {{{"npc", "镖头"}, {"task", "护送镖车"}, {"desp", "辛苦了"}, {"award", Json::array({{{"name", "金创药"}, {"num", 100}}})}, {"mul", 2}, {"left", 2}}, 200, true},
        {{{"award", Json::array({{{"name", "金创药"}, {"num", 100}}})}, {"left", 0}}, 100, false},
        {{{"award", Json::array({{{"name", 30001}, {"num", 30}}})}}, 30, false},
    };
    // The shown count is num times mul, with a missing mul counting as 1: 100 with mul 2 gives
    // 200, 100 without it stays 100, and the entry given by id shows its 30. box_next needs a left
    // above 0; both 0 and a missing value hide it.
    for (const Case& c : cases) {
        push("Panel_yabiao_next", {{"cmd", "resNextMain"}, {"data", c.data}});
        step(0.2);
        const auto list = cells("Panel_yabiao_next", "list_award");
        // Exactly one cell after each reply proves that the list is refilled and not extended, as
        // the three replies go to the same open screen.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(cellCount(Widget::seekWidgetByName(list[0], "img_item")), c.count) << c.data.dump();
        EXPECT_EQ(shown("box_next"), c.next) << c.data.dump();
        // The expected text comes from the shared helper, which also covers the two cases whose
        // reply has no npc.
        EXPECT_EQ(labelOf("Panel_yabiao_next", "txt_npc_name"), battle::shownField(c.data, "npc"));
    }
    push("Panel_yabiao_next", {{"cmd", "resNextMain"}});  // no data: nothing changes
    push("Panel_yabiao_next", {{"cmd", "resNextMain"}, {"data", {{"left", 1}, {"npc", "镖头"}}}});
    frame();
    EXPECT_EQ(labelOf("Panel_yabiao_next", "txt_left"), "1");
    clearScriptRequests();
    tapStep(find("Panel_yabiao_next", "btn_lingqu_next"), 0.6);
    EXPECT_FALSE(panels().isPanelOpened("Panel_yabiao_next"));
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData"), std::vector<std::string>{R"({"cmd":"reqNextNext"})"});
    serverOpens("Panel_yabiao_next");
    clearScriptRequests();
    // The screen was just opened again and the test has pushed no reply to it; claiming still
    // works in that state.
    tapStep(find("Panel_yabiao_next", "btn_lingqu"), 0.6);
    EXPECT_FALSE(panels().isPanelOpened("Panel_yabiao_next"));
    EXPECT_EQ(sentTo("newgui.PanelYabiao.onPanelData"), std::vector<std::string>{R"({"cmd":"reqNextLingqu"})"});
}

// ---- camp battlefield ----

TEST_F(EscortWar, CampOutcomeViewsAndTexts) {
    // Covers the camp entry screen: the outcome texts, the switch to the award view and the way
    // back.
    constexpr const char* kEntry = "npc.smbattle.onPanelData";
    serverOpens("Panel_smzc");
    // Nothing of the award view may show before a reply has arrived.
    for (const char* hidden : {"box_award", "btn_act", "btn_getexp", "btn_getbs"}) EXPECT_FALSE(shown(hidden)) << hidden;
    struct Case {
        Json reply;
        std::string side, score;
        bool exp, bs;
    } cases[] = {
        {{{"isWin", 0}, {"teamid", 1}, {"pm", 0}, {"goal", 5}}, "战场尚未开启/结束", "5 (未入榜)", false, false},
        {{{"isWin", 2}, {"teamid", 2}, {"pm", 3}, {"goal", 120}}, "胜方", "120 (第3名)", true, true},
        {{{"isWin", 2}, {"teamid", 1}, {"pm", 0}, {"goal", 40}}, "败方", "40 (未入榜)", true, true},
        // A later empty result never hides a reward button.
        {{{"isWin", 0}, {"teamid", 1}, {"pm", 0}, {"goal", 0}}, "战场尚未开启/结束", "0 (未入榜)", true, true},
        // Without isWin: nothing changes.
        {{{"teamid", 1}, {"pm", 9}, {"goal", 99}}, "战场尚未开启/结束", "0 (未入榜)", true, true},
    };
    // The replies build on each other in one open screen, so their order matters. isWin carries
    // the winning team: 2 with teamid 2 is a win, 2 with teamid 1 a defeat, 0 no result. A pm of 0
    // reads as unranked, 3 as third place.
    for (const Case& c : cases) {
        Json reply = c.reply;
        // The cases hold only the payload; the action name is added to a copy because the table
        // entries are const and are printed again on failure.
        reply["actionid"] = "resInfo";
        push("Panel_smzc", reply);
        frame();
        EXPECT_EQ(labelOf("Panel_smzc", "txt_zysb"), c.side) << c.reply.dump();
        EXPECT_EQ(labelOf("Panel_smzc", "txt_grjf"), c.score) << c.reply.dump();
        EXPECT_EQ(shown("btn_getexp"), c.exp) << c.reply.dump();
        EXPECT_EQ(shown("btn_getbs"), c.bs) << c.reply.dump();
    }
    clearScriptRequests();
    tapStep(find("Panel_smzc", "btn_in"));
    tapStep(find("Panel_smzc", "btn_ckaward"));
    EXPECT_EQ(sentTo(kEntry), (std::vector<std::string>{R"({"actionid":"reqGotoMap"})", R"({"actionid":"reqShowAward"})"}));
    // The test server's outcome: the winning side, ranked third.
    EXPECT_EQ(labelOf("Panel_smzc", "txt_zysb"), "胜方");
    EXPECT_EQ(labelOf("Panel_smzc", "txt_grjf"), "120 (第3名)");
    EXPECT_TRUE(shown("box_award"));
    EXPECT_TRUE(shown("btn_act"));
    // Showing the awards swaps views: the enter button and the task description go while the award
    // box and the back button come.
    EXPECT_FALSE(shown("btn_in"));
    EXPECT_FALSE(shown("box_taskdesp"));
    clearScriptRequests();
    tapStep(find("Panel_smzc", "btn_getexp"));
    tapStep(find("Panel_smzc", "btn_getbs"));
    EXPECT_EQ(sentTo(kEntry), (std::vector<std::string>{R"({"actionid":"reqExpAward"})", R"({"actionid":"reqBsAward"})"}));
    clearScriptRequests();
    tapStep(find("Panel_smzc", "btn_act"));
    // Going back is handled by the client alone, without a request.
    EXPECT_TRUE(sentTo(kEntry).empty());
    // The two reward buttons were visible from earlier outcomes; returning hides them together
    // with the award box.
    for (const char* hidden : {"box_award", "btn_act", "btn_getexp", "btn_getbs"}) EXPECT_FALSE(shown(hidden)) << hidden;
    for (const char* back : {"box_taskneed", "box_taskdesp", "btn_in", "btn_ckaward"}) EXPECT_TRUE(shown(back)) << back;
}

// Fills the board in two ways, by open data and by a reply, and checks that the first of them
// settles whether lines without an entry are visible for as long as the screen stays open.
TEST_F(EscortWar, CampBoardLinesAndTheFirstFillDecidesEmptyLines) {
    const Json ranking = Json::array({{{"name", "甲"}, {"jf", 30}}, {{"name", "乙"}, {"jf", 0}}, {{"name", "丙"}, {"jf", 12}}});
    auto line = [this](int k, const char* name) {
        const auto list = cells("Panel_smzc_board", "list_pm");
        // k counts from 1 like the rank shown. A line beyond the list gives null, and the callers
        // use the result unchecked, so they must stay within the lines that exist.
        return k <= int(list.size()) ? dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(list[size_t(k - 1)], name)) : nullptr;
    };
    for (bool fromOpen : {true, false}) {
        SCOPED_TRACE(fromOpen ? "open data first" : "reply first");
        if (fromOpen) {
            // The open data names the ranking "tabpm" and gives mypm as a string; the reply in the
            // other branch names it "result" and has no mypm, which reads as unranked.
            serverOpens("Panel_smzc_board", {{"zhenying", "神族"}, {"zgoal", 300}, {"ogoal", 200}, {"pergoal", 42},
                                             {"mypm", "5"}, {"tabpm", ranking}});
        } else {
            serverOpens("Panel_smzc_board");
            push("Panel_smzc_board", {{"actionid", "resPerInfo"}, {"pergoal", 42}, {"zhenying", "魔族"}, {"result", ranking}});
            frame();
        }
        const auto list = cells("Panel_smzc_board", "list_pm");
        // The board has at least ten lines however short the ranking is, which is why the
        // visibility of the unfilled ones has to be decided at all.
        EXPECT_GE(list.size(), 10u);
        EXPECT_EQ(line(1, "txt_num")->getString(), "1");
        EXPECT_EQ(line(1, "txt_goal")->getString(), "30分");
        EXPECT_EQ(line(2, "txt_num")->getString(), "2");
        // The second entry has 0 points and is skipped, so the third one moves up and is numbered
        // 2, not 3.
        EXPECT_EQ(line(2, "txt_name")->getString(), "丙");
        EXPECT_EQ(line(2, "txt_goal")->getString(), "12分");
        // Two entries were drawn, so index 2 is the first line without one: hidden after open
        // data, visible after a reply.
        EXPECT_EQ(list[2]->isVisible(), !fromOpen) << "lines without an entry";
        EXPECT_EQ(labelOf("Panel_smzc_board", "txt_myjf"), "42");
        EXPECT_EQ(labelOf("Panel_smzc_board", "txt_mypm"), fromOpen ? "(第5名)" : "(未入榜)");
        // The second fill keeps the first one's choice.
        push("Panel_smzc_board", {{"actionid", "resPerInfo"}, {"pergoal", 50}, {"mypm", 2}, {"zhenying", "神族"},
                                  {"result", Json::array({{{"name", "丁"}, {"jf", 9}}})}});
        push("Panel_smzc_board", {{"actionid", "resAllInfo"}, {"zgoal", 310}, {"ogoal", 205}});
        // The whole message is dropped, so the 205 set just before must survive the 999.
        push("Panel_smzc_board", {{"actionid", "resAllInfo"}, {"ogoal", 999}});  // no zgoal: nothing
        frame();
        // The new ranking has a single entry, so the second line, filled until now, is empty and
        // follows the choice of the first fill.
        EXPECT_EQ(cells("Panel_smzc_board", "list_pm")[1]->isVisible(), !fromOpen);
        EXPECT_EQ(labelOf("Panel_smzc_board", "txt_mypm"), "(第2名)");
        EXPECT_EQ(labelOf("Panel_smzc_board", "txt_zjf"), "310");
        EXPECT_EQ(labelOf("Panel_smzc_board", "txt_ojf"), "205");
        // The choice lasts as long as the screen, so it must be closed completely before the
        // second pass can start from the other kind of fill.
        panels().close("Panel_smzc_board");
        step(0.6);
    }
}

// ---- sand city and royal city ----

TEST_F(EscortWar, SandCityLordAndDeputiesCrosswise) {
    // Covers the lord screen of the sand city: the request on opening, the looks of the three
    // boxes, replies with parts missing and the travel button.
    constexpr const char* kEntry = "newgui.PanelSczb.onPanelData";
    clearScriptRequests();
    serverOpens("Panel_shacheng");
    EXPECT_EQ(sentTo(kEntry).front(), R"({"cmd":"reqKingInfo"})");
    // One reply holds three kinds of person: a lord with an empty name, a deputy with only a name,
    // and a deputy with a full look. They separate an empty seat, the default look and a given
    // look.
    push("Panel_shacheng", {{"cmd", "resKingInfo"}, {"result", {{"guild", ""}, {"czinfo", {{"king_name", ""}}},
                                                                 {"fczinfo1", {{"king_name", "A"}}},
                                                                 {"fczinfo2", {{"king_name", "B"}, {"king_cloth", 21003}, {"king_weapon", 11004}, {"king_wing", 2}}}}}});
    frame();
    EXPECT_EQ(labelOf("Panel_shacheng", "txt_guild"), "*虚位以待*");
    EXPECT_EQ(textIn("Panel_shacheng", "box_cz", "txt_roleName"), "");
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_cz", "sprite_cloth")), "<hidden>");
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_cz", "sprite_weapon")), "<hidden>");
    // The deputies are drawn crosswise: fczinfo2 fills box_fcz1 and fczinfo1 fills box_fcz2.
    EXPECT_EQ(textIn("Panel_shacheng", "box_fcz1", "txt_roleName"), "B");
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_fcz1", "sprite_cloth")), "miniavatar/cloth/21003.png");
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_fcz1", "sprite_weapon")), "miniavatar/weapon/11004.png");
    EXPECT_TRUE(sprite("Panel_shacheng", "box_fcz1", "sprite_wing")->isVisible());
    EXPECT_EQ(sprite("Panel_shacheng", "box_fcz1", "sprite_wing")->getScale(), 1.5f);
    EXPECT_EQ(textIn("Panel_shacheng", "box_fcz2", "txt_roleName"), "A");
    // A name without cloth or weapon gets the default pictures 21006 and 11006, whereas the empty
    // name of the lord above hides both sprites. A missing wing has no default and stays hidden.
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_fcz2", "sprite_cloth")), "miniavatar/cloth/21006.png");
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_fcz2", "sprite_weapon")), "miniavatar/weapon/11006.png");
    EXPECT_FALSE(sprite("Panel_shacheng", "box_fcz2", "sprite_wing")->isVisible());
    // Without czinfo nothing changes; a missing deputy leaves its box.
    push("Panel_shacheng", {{"cmd", "resKingInfo"}, {"result", {{"guild", "龙门"}, {"fczinfo1", {{"king_name", "C"}}}}}});
    push("Panel_shacheng", {{"cmd", "resKingInfo"}, {"result", {{"guild", "逍遥"}, {"czinfo", {{"king_name", "王"}}}, {"fczinfo2", {{"king_cloth", 3}}}}}});
    frame();
    EXPECT_EQ(labelOf("Panel_shacheng", "txt_guild"), "逍遥");
    EXPECT_EQ(textIn("Panel_shacheng", "box_cz", "txt_roleName"), "王");
    // The lord's cloth was hidden while the seat was empty; a name arriving later must make it
    // visible again, with the default picture.
    EXPECT_EQ(picture(sprite("Panel_shacheng", "box_cz", "sprite_cloth")), "miniavatar/cloth/21006.png");
    // fczinfo2 came without a king_name, so its box keeps B as if the entry were missing.
    EXPECT_EQ(textIn("Panel_shacheng", "box_fcz1", "txt_roleName"), "B");
    // Still A and not C, which shows that the reply without czinfo was dropped as a whole.
    EXPECT_EQ(textIn("Panel_shacheng", "box_fcz2", "txt_roleName"), "A");
    clearScriptRequests();
    tapStep(find("Panel_shacheng", "btn_go"));
    EXPECT_EQ(sentTo(kEntry), std::vector<std::string>{R"({"cmd":"gotoSc"})"});
    EXPECT_TRUE(panels().isPanelOpened("Panel_shacheng"));
}

// Opens the royal city screen once per pair of flags and checks boxes, awards and texts, then taps
// the three award buttons. The amounts 5, 3, 7 and 8 all differ, so a count also tells which award
// list it came from.
TEST_F(EscortWar, RoyalCityBoxesPerFlagPair) {
    defineItem(30001, "金创药", 100);
    defineItem(30002, "魔法药", 100);
    const Json king = Json::array({{{"id", 30001}, {"amount", 5}}});
    const Json member = Json::array({{{"id", 30002}, {"amount", 3}}});
    const Json mobai = Json::array({{{"id", 30001}, {"amount", 7}}, {{"id", 30002}, {"amount", 8}}});
    struct Case {
        int kingFlag, memberFlag;
        const char* guild;
        bool kingBox, memberBox;
        std::optional<double> kingCount, memberCount;
        const char *guildText, *kingText;
    } cases[] = {
        {1, 0, "龙门", true, false, 5, std::nullopt, "龙门", "城主"},
        {1, 0, "", true, false, std::nullopt, std::nullopt, "王城行会虚位以待", "城主"},
        {0, 1, "龙门", false, true, std::nullopt, 3, "龙门", "城主"},
        {0, 0, "龙门", false, false, std::nullopt, std::nullopt, "龙门", "城主"},
    };
    // An empty guild with the lord's flag set still shows the lord's box but leaves its cell
    // without a count. Cells in a box that is not shown stay unfilled, and the worship box is
    // there in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kingFlag) + std::to_string(c.memberFlag) + c.guild);
        serverOpens("Panel_wczb", {{"guild", c.guild}, {"king_name", "城主"}, {"kingFlag", c.kingFlag},
                                   {"memberFlag", c.memberFlag}, {"kingawards", king}, {"memberawards", member},
                                   {"mobaiawards", mobai}});
        EXPECT_EQ(shown("box_kingawd"), c.kingBox);
        EXPECT_EQ(shown("box_memberawd"), c.memberBox);
        EXPECT_TRUE(shown("box_mobaiawd"));
        EXPECT_EQ(cellCount(inBox("Panel_wczb", "box_kingawd", "img_item1")), c.kingCount);
        EXPECT_EQ(cellCount(inBox("Panel_wczb", "box_memberawd", "img_item1")), c.memberCount);
        EXPECT_EQ(cellCount(inBox("Panel_wczb", "box_mobaiawd", "img_item1")), 7);
        EXPECT_EQ(cellCount(inBox("Panel_wczb", "box_mobaiawd", "img_item2")), 8);
        EXPECT_EQ(textIn("Panel_wczb", "box_taskdesp", "txt_guild"), c.guildText);
        EXPECT_EQ(textIn("Panel_wczb", "box_taskdesp", "txt_king"), c.kingText);
        panels().close("Panel_wczb");
        step(0.6);
    }
    // Both flags are set and the award lists are missing. The lord's box is chosen over the
    // member's, and its button can still be tapped.
    serverOpens("Panel_wczb", {{"guild", ""}, {"king_name", ""}, {"kingFlag", 1}, {"memberFlag", 1}});
    EXPECT_EQ(textIn("Panel_wczb", "box_taskdesp", "txt_king"), "王城城主虚位以待");
    EXPECT_FALSE(shown("box_memberawd")) << "the lord's flag wins";
    // Cleared once for all three taps. The list keeps growing over the closing and the second
    // opening, so the check at the end also covers the order of the requests.
    clearScriptRequests();
    tapStep(inBox("Panel_wczb", "box_kingawd", "btn_award"));
    panels().close("Panel_wczb");
    step(0.6);
    // The member's button needs the lord's flag down, hence the second opening with other flags.
    serverOpens("Panel_wczb", {{"guild", "龙门"}, {"kingFlag", 0}, {"memberFlag", 1}});
    for (const char* box : {"box_memberawd", "box_mobaiawd"}) tapStep(inBox("Panel_wczb", box, "btn_award"));
    EXPECT_EQ(sentTo("npc.wczb.onPanelData"),
              (std::vector<std::string>{R"({"actionid":"reqKingAward"})", R"({"actionid":"reqMemberAward"})",
                                        R"({"actionid":"reqMobaiAward"})"}));
}

// Checks the worship screen by moving the clock: the bar fills in real time from min to max, the
// experience runs up to its new value, and a separate countdown is fed by resCntDown.
TEST_F(EscortWar, WorshipBarTimingExperienceAndCountDown) {
    constexpr const char* kEntry = "npc.wczb.onPanelData";
    clearScriptRequests();
    serverOpens("Panel_mobai", {{"exp", 500}, {"min", 30}, {"max", 120}});
    // The request names the screen it comes from in src.
    EXPECT_EQ(sentTo(kEntry).front(), R"({"actionid":"reqCntDown","src":"Panel_mobai"})");
    auto* bar = dynamic_cast<Com_progressBar*>(find("Panel_mobai", "box_bar")->getChildByName("bar_exp"));
    ASSERT_TRUE(bar);
    // The bar starts at 30 of 120, which is 25 percent. The tolerance absorbs the 0.3 s that
    // serverOpens has already let pass, about a quarter of a percent.
    EXPECT_NEAR(bar->getPercent(), 25, 1.5);
    EXPECT_EQ(labelOf("Panel_mobai", "txt_num"), "500") << "from 0 the value is set at once";
    step(45);
    // 45 s later the bar stands at 75 of 120, or 62.5 percent; the remaining 45 s fill it.
    EXPECT_NEAR(bar->getPercent(), 62.5, 1.5);
    step(45.5);
    EXPECT_NEAR(bar->getPercent(), 100, 0.01);
    // Data again: the bar restarts and the experience counts up from what it shows.
    serverOpens("Panel_mobai", {{"exp", 800}, {"min", 0}, {"max", 100}});
    EXPECT_NEAR(bar->getPercent(), 0, 1.5);
    step(0.5);
    // With the 0.3 s from serverOpens the run-up has lasted about 0.8 s, so the number must lie
    // strictly between old and new; 0.7 s later it has arrived.
    const int mid = std::stoi(labelOf("Panel_mobai", "txt_num"));
    EXPECT_GT(mid, 500);
    EXPECT_LT(mid, 800);
    step(0.7);
    EXPECT_EQ(labelOf("Panel_mobai", "txt_num"), "800");
    // A span already over fills at once; no max leaves the bar.
    serverOpens("Panel_mobai", {{"exp", 800}, {"min", 150}, {"max", 100}});
    EXPECT_NEAR(bar->getPercent(), 100, 0.01);
    // A max of 0 gives no span to divide by, so the bar keeps the 100 percent from the data
    // before.
    serverOpens("Panel_mobai", {{"exp", 800}, {"min", 10}, {"max", 0}});
    EXPECT_NEAR(bar->getPercent(), 100, 0.01);

    push("Panel_mobai", {{"actionid", "resCntDown"}, {"cntDown", 59}});
    frame();
    // The clock first shows one second more than was sent: 59 reads as one full minute, and after
    // the first tick as 59 seconds.
    EXPECT_EQ(labelOf("Panel_mobai", "txt_time"), "00时01分00秒");
    step(1.01);
    EXPECT_EQ(labelOf("Panel_mobai", "txt_time"), "00时00分59秒");
    // 65 s is more than the time left, so this checks that the clock stops at zero and does not go
    // negative.
    step(65);
    EXPECT_EQ(labelOf("Panel_mobai", "txt_time"), "00时00分00秒");
    // Neither 0 nor a number sent as text starts the clock; it stays at zero past the next tick.
    for (const Json& none : {Json(0), Json("30")}) {
        push("Panel_mobai", {{"actionid", "resCntDown"}, {"cntDown", none}});
        step(1.5);
        EXPECT_EQ(labelOf("Panel_mobai", "txt_time"), "00时00分00秒") << none.dump();
    }
    clearScriptRequests();
    tapStep(find("Panel_mobai", "btn_mobai"));
    EXPECT_EQ(sentTo(kEntry), std::vector<std::string>{R"({"actionid":"reqMobaiAward"})"});
}

// ---- entry dialogs ----

TEST_F(EscortWar, EveryEntryButtonSendsItsRequestAndOnlyTheMazeLocks) {
    // doubleTapSends is the number of requests expected from two quick taps: 2 where the button
    // has no lock, 1 where the second tap is swallowed. The cid in the Panel_baoshi rows is not
    // the button's number: buttons 1, 4 and 5 send 1, 7 and 10.
    struct Case {
        const char *panel, *button, *entry, *payload;
        int doubleTapSends;
    } cases[] = {
        {"Panel_wlzb", "btn_in", "npc.wlzb.onPanelData", R"({"actionid":"reqGotoMap"})", 2},
        {"Panel_swlx", "btn_in", "npc.shiwang.onPanelData", R"({"actionid":"reqGotoMap"})", 2},
        {"Panel_huanjing", "btn_bossh2", "npc.huanjing.onPanelData", R"({"actionid":"reqGotoMap"})", 1},
        {"Panel_wwdz", "btn_in", "npc.wwdz.onPanelData", R"({"actionid":"GotoMap"})", 2},
        {"Panel_wwdz", "btn_award", "npc.wwdz.onPanelData", R"({"actionid":"GetAward"})", 2},
        {"Panel_tianshen", "btn_in", "newgui.PanelTianshen.onPanelData", R"({"actionid":"enter"})", 2},
        {"Panel_zhuanshensd", "btn_enter", "newgui.PanelZhuanshensd.onPanelData", R"({"actionid":"enter"})", 2},
        {"Panel_baoshi", "btn_c1", "newgui.PanelBaoshi.onPanelData", R"({"actionid":"enter","cid":1})", 2},
        {"Panel_baoshi", "btn_c4", "newgui.PanelBaoshi.onPanelData", R"({"actionid":"enter","cid":7})", 2},
        {"Panel_baoshi", "btn_c5", "newgui.PanelBaoshi.onPanelData", R"({"actionid":"enter","cid":10})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        serverOpens(c.panel);
        clearScriptRequests();
        // Uses tap with short steps instead of tapStep, as the second tap must fall inside the 0.3
        // s lock.
        tap(find(c.panel, c.button));
        step(0.1);
        tap(find(c.panel, c.button));
        step(0.1);
        EXPECT_EQ(sentTo(c.entry), std::vector<std::string>(size_t(c.doubleTapSends), c.payload));
        if (c.doubleTapSends == 1) {
            EXPECT_TRUE(bright(c.button)) << "the lock keeps the look";
            step(0.3);
            tap(find(c.panel, c.button));
            // The list was not cleared, so 2 means the request from the first tap plus this new
            // one.
            EXPECT_EQ(sentTo(c.entry).size(), 2u) << "usable again after 0.3 s";
        }
        EXPECT_TRUE(panels().isPanelOpened(c.panel)) << "no dialog closes itself";
        panels().close(c.panel);
        step(0.6);
    }
    serverOpens("Panel_tianshen");
    // The button must also be reachable as a named node of the panel, and be the same widget that
    // the search by name finds.
    EXPECT_EQ(panels().getPanelByName("Panel_tianshen")->varNode("btn_in"), find("Panel_tianshen", "btn_in"));
}

// Checks the remaining entries of one dialog and the scroll count of another, with the data given
// at opening, sent later, incomplete or taken from the bag.
TEST_F(EscortWar, EntriesLeftItemCountAndLaterOpenDataIgnored) {
    serverOpens("Panel_baoshi", {{"rnum", 1}, {"maxnum", 3}});
    // The text shows what is left, not what is used: 3 minus 1 gives 2 of 3.
    EXPECT_EQ(textIn("Panel_baoshi", "box_ta", "txt_times"), "2/3");
    // If this were applied the text would turn to 0/3, so the unchanged 2/3 is proof that it was
    // not.
    push("openPanel", {{"name", "Panel_baoshi"}, {"event", {{"rnum", 3}, {"maxnum", 3}}}});
    step(0.3);
    EXPECT_EQ(textIn("Panel_baoshi", "box_ta", "txt_times"), "2/3") << "data to an open dialog is ignored";
    panels().close("Panel_baoshi");
    step(0.6);
    // Without maxnum nothing can be worked out, and the rnum alone is not written either.
    serverOpens("Panel_baoshi", {{"rnum", 1}});
    EXPECT_EQ(textIn("Panel_baoshi", "box_ta", "txt_times"), "0/0") << "the layout's text stays";

    defineItem(10014, "转生神殿卷轴", 99);
    serverOpens("Panel_zhuanshensd");
    EXPECT_EQ(labelOf("Panel_zhuanshensd", "txt_jznum"), "0");
    EXPECT_EQ(textColour("Panel_zhuanshensd", "txt_jznum"), kRed);
    panels().close("Panel_zhuanshensd");
    step(0.6);
    setBagCell(1001, 10014, 4);  // the warehouse: not counted
    // Two in the bag and four in the warehouse: the expected 2 shows that the counts are not added
    // up to 6.
    setBagCell(3, 10014, 2);
    step(0.1);
    serverOpens("Panel_zhuanshensd");
    EXPECT_EQ(labelOf("Panel_zhuanshensd", "txt_jznum"), "2");
    EXPECT_EQ(textColour("Panel_zhuanshensd", "txt_jznum"), kGreen);
}

// Puts on zodiac pieces and checks which of the four doors open. All twelve pieces are needed, and
// the lowest grade among them is the highest door that opens.
TEST_F(EscortWar, ZodiacDoorsByTheWornPieces) {
    for (int grade = 1; grade <= 4; ++grade) defineItem(60000 + grade, "生肖" + std::to_string(grade));
    struct Case {
        int worn, lowest;  // pieces worn; the grade of the last one (the others grade 3 or 4)
        int others;
        std::vector<bool> open;
    } cases[] = {
        {11, 4, 4, {false, false, false, false}},
        {12, 2, 3, {true, true, false, false}},
        {12, 4, 4, {true, true, true, true}},
    };
    // Eleven pieces of grade 4 open nothing. Twelve with one of grade 2 among grade 3 open doors 1
    // and 2; twelve of grade 4 open all four.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.worn) + " worn");
        for (size_t k = 0; k < Const::birthPoses.size(); ++k) {
            const int pos = Const::birthPoses[k];
            // The unused places are emptied explicitly, so a case does not depend on the pieces
            // left by the one before it.
            if (int(k) >= c.worn) setBagCell(pos, 0, 0);
            else setBagCell(pos, 60000 + (int(k) == c.worn - 1 ? c.lowest : c.others));
        }
        step(0.1);
        serverOpens("Panel_sxts");
        for (int m = 1; m <= 4; ++m) {
            const std::string door = "btn_in" + std::to_string(m);
            // A closed door is drawn dim but still takes the tap, and answers with a notice
            // instead of a request.
            EXPECT_EQ(bright(door), c.open[size_t(m - 1)]) << door;
            clearScriptRequests();
            notices.clear();
            tapStep(find("Panel_sxts", door));
            if (c.open[size_t(m - 1)]) {
                EXPECT_EQ(sentTo("npc.sxhj.onPanelData"),
                          std::vector<std::string>{R"({"actionid":"reqGotoMap","index":)" + std::to_string(m) + "}"});
                EXPECT_TRUE(notices.empty());
            } else {
                EXPECT_TRUE(sentTo("npc.sxhj.onPanelData").empty());
                EXPECT_EQ(notices, std::vector<std::string>{"不满足进入条件"});
            }
        }
        panels().close("Panel_sxts");
        step(0.6);
    }
}

// ---- god temple board ----

TEST_F(EscortWar, GodTempleBoardRowsShrinkAndPushes) {
    // A link is the prefix cue_ followed by JSON. Tapping the row sends the "data" part to the
    // script named by "cue".
    const std::string link = R"(cue_{"cue":"npc.tianshen.onPanelData","data":{"actionid":"gotoBoss","id":2}})";
    const Json bosses = Json::array({{{"name", "天之魔王1"}, {"exist", 1}},
                                     {{"name", "天之妖王2"}, {"stime", 3700}, {"goto", link}},
                                     {{"name", "天之鬼王3"}, {"nocount", 1}}});
    // The three bosses cover the three states of a row: present, waiting with a time, and gone for
    // good.
    serverOpens("Panel_tianshenboard", {{"boss", bosses}});
    // Collects the row widgets afresh on each call. It has to be called again after a push, since
    // the new data may come with other rows than the pointers held before.
    auto rows = [this] {
        auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_tianshenboard", "list_action"));
        std::vector<Widget*> out;
        if (list)
            for (const auto& r : list->getItems()) out.push_back(r.get());
        return out;
    };
    // A missing text and an invisible one give the same "<hidden>", so one comparison covers both.
    auto rowText = [](Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, name));
        return t && t->isVisible() ? t->getString() : std::string("<hidden>");
    };
    auto stripe = [](Widget* row) { return Widget::seekWidgetByName(row, "img_bg")->isVisible(); };
    std::vector<Widget*> r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(rowText(r[0], "txt_name"), "天之魔王") << "open data: digits only";
    EXPECT_EQ(rowText(r[0], "txt_existed"), "已刷新");
    EXPECT_EQ(rowText(r[0], "txt_time"), "<hidden>");
    // 3700 s are 1 hour, 1 minute and 40 seconds. The 0.3 s spent on opening is less than one
    // tick, so the full value still stands.
    EXPECT_EQ(rowText(r[1], "txt_time"), "01:01:40");
    EXPECT_EQ(rowText(r[1], "txt_later"), "后刷新");
    EXPECT_EQ(rowText(r[1], "txt_existed"), "<hidden>");
    EXPECT_EQ(rowText(r[2], "txt_later"), "已消灭");
    // The background stripe alternates, beginning with a striped first row.
    EXPECT_EQ(std::vector<bool>({stripe(r[0]), stripe(r[1]), stripe(r[2])}), (std::vector<bool>{true, false, true}));
    step(1.01);
    EXPECT_EQ(rowText(r[1], "txt_time"), "01:01:39");
    // Three rows of eight: the board shrinks, the list under the top part.
    Widget* bg = find("Panel_tianshenboard", "img_tsbg");
    Widget* top = find("Panel_tianshenboard", "img_show");
    Widget* list = find("Panel_tianshenboard", "list_action");
    const float rowH = r[0]->getContentSize().height;
    // The height below the top part is scaled by the rows present, 3 of 8. With a top of 50, for
    // example, (330 - 50) * 3 / 8 + 50 + 2 gives 157.
    EXPECT_FLOAT_EQ(bg->getContentSize().height, (330.f - top->getContentSize().height) * 3 / 8 + top->getContentSize().height + 2);
    EXPECT_FLOAT_EQ(list->getContentSize().height, 3 * rowH);
    EXPECT_FLOAT_EQ(find("Panel_tianshenboard", "box_show")->getPositionY(), top->getPositionY() - 3 * rowH + 5);
    // A row runs its link.
    clearScriptRequests();
    tapStep(r[1]);
    EXPECT_EQ(sentTo("npc.tianshen.onPanelData"), std::vector<std::string>{R"({"actionid":"gotoBoss","id":2})"});

    // The push lists the alive, then the waiting, each once, without "天之"; the size stays.
    Json pushed = bosses;
    // This one has both exist and a waiting time. It must be listed once, among the alive ones,
    // although it also fits the waiting ones.
    pushed.push_back({{"name", "天之龙王4"}, {"exist", 1}, {"stime", 60}});
    push("Panel_tianshenboard", {{"cmd", "fresh"}, {"boss", pushed}});
    frame();
    r = rows();
    // Four bosses were pushed but three rows appear: the one with nocount is left out by a push,
    // whereas the open data showed it as destroyed.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(rowText(r[0], "txt_name"), "魔王");
    EXPECT_EQ(rowText(r[1], "txt_name"), "龙王");
    EXPECT_EQ(rowText(r[1], "txt_existed"), "已刷新");
    EXPECT_EQ(rowText(r[2], "txt_name"), "妖王");
    EXPECT_EQ(list->getContentSize().height, 3 * rowH);
    // The size check above had three rows before and after, so it could not reveal a resize. This
    // push leaves no rows at all, and the list must still be three rows high.
    push("Panel_tianshenboard", {{"cmd", "fresh"}, {"boss", Json::array({{{"name", "x"}, {"nocount", 1}}})}});
    frame();
    EXPECT_TRUE(rows().empty());
    EXPECT_FLOAT_EQ(list->getContentSize().height, 3 * rowH) << "a push does not resize";

    // The check text hides and shows the list with the background.
    tapStep(find("Panel_tianshenboard", "txt_check"));
    EXPECT_FALSE(shown("box_show"));
    EXPECT_FALSE(shown("img_tsbg"));
    tapStep(find("Panel_tianshenboard", "txt_check"));
    EXPECT_TRUE(shown("box_show"));
    EXPECT_TRUE(shown("img_tsbg"));
}

}  // namespace
