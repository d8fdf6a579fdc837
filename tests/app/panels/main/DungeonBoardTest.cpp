/*
 * Checks the dungeon board: its counting, highlighting and stacking rules on plain values, then
 * the live board fed by server pushes. Opening data and later pushes build on each other, so a
 * push changes what it names and leaves the rest standing. When a list arrives with every counter
 * complete, a ten-second wait begins, and after it the suitable button is lit. A further push
 * during the wait cancels it, which is why the cases step the clock to either side of ten seconds.
 */
#include "MainScreenFixture.h"

#include "app/core/GlobalDef.h"
#include "app/net/Notify.h"
#include "app/panels/main/Miniboard_fuben.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

TEST(DungeonBoardRules, CountersReadAsTwoNumbersJoinedBySlash) {
    EXPECT_EQ(fubenboard::readCount(Json("9/10")), std::make_pair(9.0, 10.0));
    EXPECT_EQ(fubenboard::readCount(Json("10/10")), std::make_pair(10.0, 10.0));
    // Refused are a missing slash, a part that is no number, three parts, an empty half and
    // anything that is not a string.
    for (const Json& bad : {Json("10"), Json("a/10"), Json("1/2/3"), Json("/5"), Json(7), Json(nullptr)})
        EXPECT_FALSE(fubenboard::readCount(bad)) << bad.dump();
    // The unreadable "boss" counter is left out. The others leave 1 and 0 to do, and their goals
    // add up to 10 + 3 = 13.
    const auto c = fubenboard::sumCounters(Json::array({{{"name", "a"}, {"num", "9/10"}}, {{"name", "b"}, {"num", "3/3"}},
                                                        {{"name", "c"}, {"num", "boss"}}}));
    EXPECT_EQ(c.remaining, 1);
    EXPECT_EQ(c.total, 13);
    EXPECT_FALSE(c.complete());
    EXPECT_TRUE(fubenboard::sumCounters(Json::array({{{"num", "10/10"}}, {{"num", "3/3"}}})).complete());
    EXPECT_FALSE(fubenboard::sumCounters(Json::array({{{"num", "0/0"}}})).complete()) << "a total of 0";
    // Plain sums would give 13 of 13 here and call it complete. Each counter is judged by itself,
    // so the second still lacks two.
    EXPECT_FALSE(fubenboard::sumCounters(Json::array({{{"num", "12/10"}}, {{"num", "1/3"}}})).complete())
        << "a count past its goal does not make up for another";
}

TEST(DungeonBoardRules, HighlightByIngotsLoginDaysAndShownButtons) {
    // The first three flags say which buttons are shown, the last three which of them must be lit.
    struct Case {
        bool one, two, exit;
        int ingots, days;
        bool hOne, hTwo, hExit;
    };
    // With both choice buttons shown, the first is lit below 100 ingots from login day 3 on, and
    // otherwise the second. The rows at 99 and 100 ingots and at days 2 and 3 pin those limits.
    // The second button keeps this rule when it stands alone, so it can be shown and still stay
    // dark.
    const std::vector<Case> cases{
        // Both choice buttons: the first for a role short of ingots past its second login day.
        {true, true, false, 50, 5, true, false, false},
        {true, true, false, 150, 5, false, true, false},
        {true, true, false, 99, 3, true, false, false},
        {true, true, false, 100, 3, false, true, false},
        {true, true, false, 50, 2, false, true, false},
        {true, true, false, 150, 1, false, true, false},
        // The first alone is always lit, the second alone by its rule.
        {true, false, false, 150, 1, true, false, false},
        {false, true, false, 50, 5, false, false, false},
        {false, true, false, 50, 2, false, true, false},
        // The exit button whenever it is shown; hidden buttons never.
        {false, false, true, 0, 0, false, false, true},
        {true, true, true, 50, 5, true, false, true},
        {false, false, false, 50, 5, false, false, false},
    };
    for (const Case& c : cases) {
        const auto h = fubenboard::highlightFor(c.one, c.two, c.exit, c.ingots, c.days);
        const std::string at = std::to_string(c.ingots) + " ingots, day " + std::to_string(c.days) + ", shown " +
                               std::to_string(c.one) + std::to_string(c.two) + std::to_string(c.exit);
        EXPECT_EQ(h.one, c.hOne) << at;
        EXPECT_EQ(h.two, c.hTwo) << at;
        EXPECT_EQ(h.exit, c.hExit) << at;
    }
}

TEST(DungeonBoardRules, StackingFromTheTitleDown) {
    EXPECT_EQ(fubenboard::stackPositions(300, {}), std::vector<float>{});
    // The first section sits 25 under the title: 300 - 25 = 275. Each next one goes down by the
    // height above it plus 3, so 275 - 26 - 3 = 246 and 246 - 26 - 3 = 217. The last height, 60,
    // moves nothing because no section follows.
    EXPECT_EQ(fubenboard::stackPositions(300, {26, 26, 60}), (std::vector<float>{275, 246, 217}));
}

class DungeonBoard : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        putMe(100, 30);
    }
    // The data travels inside the open request, and one frame then passes before the cases look at
    // the board.
    void openBoard(const Json& data) {
        push("openPanel", {{"name", "Miniboard_fuben"}, {"event", data}});
        frame();
    }
    // A board that is not open stops the case with a clear message instead of a null pointer.
    Miniboard_fuben& board() {
        auto* b = dynamic_cast<Miniboard_fuben*>(panels().getPanelByName("Miniboard_fuben"));
        if (!b) throw std::runtime_error("the board is not open");
        return *b;
    }
    engine::ui::Widget* at(const std::string& name) { return find("Miniboard_fuben", name); }
    // When no answer can be given for the button, it counts as not lit.
    bool lit(const std::string& button) { return MyUtil::hasBinEffect(at(button)).value_or(false); }
    engine::ui::Widget* row(int i) {
        auto* list = dynamic_cast<engine::ui::ListView*>(at("list_nums"));
        return list ? list->getItem(size_t(i)) : nullptr;
    }
    // The label is searched for inside its row, because the rows use the same label names and a
    // search from the board could not tell them apart.
    engine::Color3B rowColour(int i, const char* label) {
        auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(row(i), label));
        return t ? t->getTextColor() : engine::Color3B{};
    }
    // The ingots are the third of the four amounts; the rest are set to zero.
    void setIngots(int vcoin) { setMoney(0, 0, vcoin, 0); }
};

TEST_F(DungeonBoard, CounterColoursAndTheHighlightTenSecondsAfterEveryCounterIsComplete) {
    openBoard({{"txt_title", "恶魔广场"}, {"needexit", 1}, {"exitTitle", "离开"}});
    EXPECT_TRUE(shown("btn_exit"));
    EXPECT_EQ(text("btn_exit"), "离开");
    // One counter is short and one complete, so both row colours can be compared in a single list.
    // Name and number in a row share the colour.
    push("Miniboard_fuben", {{"cmd", "showNums"}, {"nums", {{{"name", "小怪"}, {"num", "9/10"}}, {{"name", "首领"}, {"num", "10/10"}}}}});
    EXPECT_TRUE(shown("list_nums"));
    EXPECT_TRUE(shown("txt_tip"));
    EXPECT_EQ(rowColour(0, "txt_num"), fubenboard::kGrey);
    EXPECT_EQ(rowColour(0, "txt_name"), fubenboard::kGrey);
    EXPECT_EQ(rowColour(1, "txt_num"), fubenboard::kComplete);
    EXPECT_EQ(rowColour(1, "txt_name"), fubenboard::kComplete);
    auto* nameLabel = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(row(1), "txt_name"));
    ASSERT_NE(nameLabel, nullptr);
    EXPECT_EQ(nameLabel->getString(), "首领: ");
    // The list is sized to its content: two rows and 5 more.
    EXPECT_EQ(at("list_nums")->getContentSize().height, row(0)->getContentSize().height * 2 + 5);
    // Eleven seconds is longer than the wait, so a dark button here is due to the 9/10 counter and
    // not to the time.
    step(11);
    EXPECT_FALSE(lit("btn_exit")) << "not every counter is complete";
    push("Miniboard_fuben", {{"cmd", "showNums"}, {"nums", {{{"name", "小怪"}, {"num", "10/10"}}, {{"name", "首领"}, {"num", "10/10"}}}}});
    // The wait counts from the second list. At 9.9 s the button is still dark and at 10.1 s it is
    // lit.
    step(9.9);
    EXPECT_FALSE(lit("btn_exit"));
    step(0.2);
    EXPECT_TRUE(lit("btn_exit"));
    EXPECT_FALSE(lit("btn_one")) << "hidden buttons get none";
    // A new list removes the highlight.
    push("Miniboard_fuben", {{"cmd", "showNums"}, {"nums", {{{"name", "小怪"}, {"num", "1/10"}}}}});
    EXPECT_FALSE(lit("btn_exit"));
}

TEST_F(DungeonBoard, WithBothChoiceButtonsTheIngotsAndLoginDaysPickTheOneToLight) {
    struct Case {
        int ingots, days;
        const char* litButton;
        const char* darkButton;
    };
    // The login day is 5 in both cases, past the second, so only the ingots on either side of 100
    // decide.
    for (const Case& c : {Case{50, 5, "btn_one", "btn_two"}, Case{150, 5, "btn_two", "btn_one"}}) {
        G().set(GKey::G_LOGIN_DAYS, double(c.days));
        setIngots(c.ingots);
        // The opening data already holds a complete counter, 1/1, so the wait starts with the
        // opening and needs no further push.
        openBoard({{"txt_title", "个人首领"}, {"personboss", 1}, {"txt_needv", 100},
                   {"nums", {{{"name", "首领"}, {"num", "1/1"}}}}});
        EXPECT_TRUE(shown("btn_one"));
        EXPECT_TRUE(shown("btn_two"));
        EXPECT_EQ(text("txt_needv"), "(100元宝)");
        step(10.1);
        EXPECT_TRUE(lit(c.litButton)) << c.ingots << " ingots";
        EXPECT_FALSE(lit(c.darkButton)) << c.ingots << " ingots";
        // The board is closed so that the next case opens a new one, without a light or a wait
        // left from this one.
        panels().close("Miniboard_fuben", true);
        step(0.1);
    }
}

TEST_F(DungeonBoard, ABaseDataPushDuringTheWaitCancelsTheHighlight) {
    openBoard({{"txt_title", "副本"}, {"needexit", 1}, {"nums", {{{"name", "怪物"}, {"num", "5/5"}}}}});
    // Twelve seconds pass in all. Had the push left the first wait running, the button would have
    // been lit at ten.
    step(6);
    push("Miniboard_fuben", {{"cmd", "baseData"}, {"txt_tip", "坚持住"}});
    step(6);
    EXPECT_FALSE(lit("btn_exit"));
    EXPECT_EQ(text("txt_tip"), "坚持住");
    EXPECT_TRUE(shown("btn_exit")) << "a later application hides nothing";
}

TEST_F(DungeonBoard, SectionsStackUnderTheTitle) {
    openBoard({{"txt_title", "经验副本"}, {"awards", {{{"name", "金创药"}, {"num", 2}}, {{"name", "魔法药"}, {"num", 1}}}}});
    auto* title = at("txt_title");
    auto* req = at("img_yaoqiu");
    auto* awardTitle = at("img_award");
    auto* awards = at("list_award");
    ASSERT_TRUE(title && req && awardTitle && awards);
    EXPECT_TRUE(shown("img_award"));
    EXPECT_TRUE(shown("list_award"));
    EXPECT_FALSE(shown("box_countDown"));
    // These are the stacking rule's own steps on real widgets: 25 under the title, then the height
    // of the section above plus 3. The hidden count-down takes no room.
    EXPECT_FLOAT_EQ(req->getPositionY(), title->getPositionY() - 25);
    EXPECT_FLOAT_EQ(awardTitle->getPositionY(), req->getPositionY() - req->getContentSize().height - 3);
    EXPECT_FLOAT_EQ(awards->getPositionY(), awardTitle->getPositionY() - awardTitle->getContentSize().height - 3);
    auto* list = dynamic_cast<engine::ui::ListView*>(awards);
    ASSERT_EQ(list->getItemCount(), 2u);
    auto* label = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(list->getItem(0), "txt_item"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "金创药*2");
    // A count-down joins the stack between the requirement picture and the awards.
    push("Miniboard_fuben", {{"cmd", "countDown"}, {"seconds", 90}});
    auto* box = at("box_countDown");
    EXPECT_TRUE(shown("box_countDown"));
    EXPECT_EQ(text("txt_countDown"), "90");
    // The box takes the place the awards had, and the awards move down by its height plus 3.
    EXPECT_FLOAT_EQ(box->getPositionY(), req->getPositionY() - req->getContentSize().height - 3);
    EXPECT_FLOAT_EQ(awardTitle->getPositionY(), box->getPositionY() - box->getContentSize().height - 3);
    // The small extra over 3 s makes sure the third tick has happened, so 90 has become 87.
    step(3.05);
    EXPECT_EQ(text("txt_countDown"), "87");
}

TEST_F(DungeonBoard, FirstButtonModesAndTheEightTrigramChooser) {
    // With onemul 2 the first button starts hidden and only its explanation shows. It is already
    // in its single place, so showing it later moves nothing.
    openBoard({{"txt_title", "八卦"}, {"personboss", 1}, {"onemul", 2}});
    EXPECT_FALSE(shown("btn_one"));
    EXPECT_EQ(text("txt_btndesp"), "通关后可前往八卦使者领取绑元");
    EXPECT_EQ(at("btn_one")->getPosition(), fubenboard::kSingleButtonPlace);
    board().showCompSingle("two");
    EXPECT_FALSE(shown("btn_one")) << "other names do nothing";
    board().showCompSingle("one");
    EXPECT_TRUE(shown("btn_one"));
    EXPECT_EQ(text("btn_one"), "打开八卦");
    board().hideCompSingle("one");
    EXPECT_FALSE(shown("btn_one"));
    // The same open board changes mode by a push: onemul 1 brings the button back by itself, with
    // another caption and explanation.
    push("Miniboard_fuben", {{"cmd", "baseData"}, {"onemul", 1}});
    EXPECT_TRUE(shown("btn_one"));
    EXPECT_EQ(text("btn_one"), "进入下层");
    EXPECT_EQ(text("txt_btndesp"), "概率进下一层,失败会传到安全区");
    // For a task dungeon the exit button appears and takes the single place.
    push("Miniboard_fuben", {{"cmd", "baseData"}, {"taskfuben", 1}});
    EXPECT_TRUE(shown("btn_exit"));
    EXPECT_EQ(at("btn_exit")->getPosition(), fubenboard::kSingleButtonPlace);
}

TEST_F(DungeonBoard, ButtonsAskTheBoardScriptWithAShortGuard) {
    openBoard({{"txt_title", "副本"}, {"personboss", 1}, {"needexit", 1}});
    clearScriptRequests();
    // Two taps without time between them count as one; after 0.35 s the button answers again. The
    // guard belongs to each button, as the taps on btn_two and btn_exit follow at once and are all
    // accepted.
    tap("btn_one");
    tap("btn_one");
    step(0.35);
    tap("btn_one");
    tap("btn_two");
    tap("btn_exit");
    std::vector<std::string> asked;
    for (const Json& d : scriptsTo(Miniboard_fuben::kScript)) {
        // A request holds the action and nothing else.
        EXPECT_EQ(d.size(), 1u) << d.dump();
        asked.push_back(d.value("actionid", std::string()));
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"pone", "pone", "ptwo", "exit"})) << "the second quick tap is refused";
    EXPECT_TRUE(bright("btn_one")) << "disabled without greying";
}

TEST_F(DungeonBoard, TheRequiredAmountFollowsTheFightingPowerOnTheTowerBoard) {
    // The attributes have to be created before a value can be written into them.
    net().state().mCharacter.attrs.emplace();
    net().state().mCharacter.attrs->mFightPoint = 4000;
    // The opening gives no "has" value. On this board it is filled from the fighting power, and
    // 4000 against 5000 shows as short.
    openBoard({{"txt_title", "镇妖塔"}, {"mType", "zhenyuanta"}, {"txt_num", 5000}, {"txt_num_desp", "战力要求"}});
    EXPECT_EQ(text("txt_num"), "5000");
    EXPECT_EQ(text("txt_num_desp"), "战力要求");
    EXPECT_EQ(colour("txt_num"), fubenboard::kShort);
    net().state().mCharacter.attrs->mFightPoint = 5000;
    EXPECT_EQ(colour("txt_num"), fubenboard::kShort) << "until the next attribute change";
    // Writing the new power changes nothing on screen by itself; the event makes the board compare
    // again, and an amount equal to the requirement is enough.
    net().DispatchEvent(Notify::EVENT_ATTRIBUTE_CHANGE);
    EXPECT_EQ(colour("txt_num"), fubenboard::kEnough);
    EXPECT_EQ(board().data().value("has", 0), 5000);
    // A board of plain amounts compares what the server gave.
    openBoard({{"txt_num", 3}, {"has", 2}});
    EXPECT_EQ(colour("txt_num"), fubenboard::kShort);
}

TEST_F(DungeonBoard, BadPushesChangeNothing) {
    openBoard({{"txt_title", "副本"}});
    // In turn: a list left out, a list of the wrong type, seconds that are no number, and an
    // unknown command. None of them may open a section or touch the title.
    push("Miniboard_fuben", {{"cmd", "showNums"}});
    push("Miniboard_fuben", {{"cmd", "showAward"}, {"awards", "none"}});
    push("Miniboard_fuben", {{"cmd", "countDown"}, {"seconds", "soon"}});
    push("Miniboard_fuben", {{"cmd", "nothing"}});
    EXPECT_FALSE(shown("list_nums"));
    EXPECT_FALSE(shown("list_award"));
    EXPECT_FALSE(shown("box_countDown"));
    EXPECT_EQ(text("txt_title"), "副本");
}

}  // namespace
