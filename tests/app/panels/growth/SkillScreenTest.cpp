// The skills screen and its key wheel in the running client under the stepped clock, answered by
// the test server's growth area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/manager/RedNodeManager.h"
#include "app/panels/growth/Panel_skill.h"
#include "app/panels/main/Layer_miniskill.h"
#include "GrowthFixture.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/ImageView.h"
#include "testserver/GameState.h"
#include "testserver/script/funopen.h"
#include "testserver/script/growth.h"

using engine::ui::ImageView;
using engine::ui::Widget;
using platform::Json;

namespace {

// The script entry the skills screen sends to; sent() compares whole payloads, so the order of
// their keys counts too.
constexpr const char* kEntry = "newgui.PanelSkill.onPanelData";

// Drives the screen through its two views. The info view asks for a row by index and draws the
// reply; the key wheel asks for the key list, draws it, turns by swipes and takes drops. The
// helpers find widgets by name at each call, so a test reads what is on screen at that moment.
class SkillScreen : public GrowthScreenTest {
protected:
    void SetUp() override {
        GrowthScreenTest::SetUp();
        push("FunManager", testserver::script::funOpenSync(10));
        // 106 is delivered before 101 so that the list's order cannot come from arrival. 100 and
        // 201 get descriptions as well, to show that the list leaves them out.
        for (int id : {100, 106, 101, 102, 103, 104, 105, 201})
            deliver(testserver::state::skillDesp(id, "技能" + std::to_string(id)));
        // Just these six are learned, at level 1. A skill with a description alone counts as not
        // learned.
        for (int id : {101, 102, 103, 104, 105, 106}) deliver(testserver::state::skillChange(id, 1));
    }
    // The screen is reached through the role sheet's second tab, so closing Panel_role closes it
    // too.
    void open() {
        openRoleTab(2);
        ASSERT_TRUE(panels().isPanelOpened("Panel_skill"));
    }
    // Valid only while Panel_skill is open.
    Panel_skill& screen() { return *dynamic_cast<Panel_skill*>(panels().getPanelByName("Panel_skill")); }
    std::vector<Widget*> cells(const char* list) {
        auto grid = Com_listView::getWidget(find("Panel_skill", list));
        return grid ? grid->getItems() : std::vector<Widget*>{};
    }
    // Rows count from 1, as the `index` in the requests does. An index of 0 or past the end gives
    // null.
    Widget* cell(const char* list, int index) {
        auto all = cells(list);
        return index >= 1 && size_t(index) <= all.size() ? all[size_t(index - 1)] : nullptr;
    }
    std::string rowText(int row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell("list_action", row), name));
        return t ? t->getString() : "<none>";
    }
    // The payloads sent to the skills entry, as sent.
    std::vector<std::string> sent() const { return sentTo(kEntry); }
    // The markup the screen gave a rich text.
    std::string rich(const char* name) {
        auto* r = dynamic_cast<UIRichText*>(find("Panel_skill", name));
        return r ? r->getString() : "<none>";
    }
    // No answer about the effect counts as no glow.
    bool glows(const char* name) { return MyUtil::hasBinEffect(find("Panel_skill", name)).value_or(false); }
    Com_progressBar* bar() { return screen().expBar(); }
    // The twelve keys are image1 to image12, and the picture is a child of the key. A hidden
    // picture means an empty key; the key itself stays.
    ImageView* keyIcon(int k) {
        return dynamic_cast<ImageView*>(Widget::seekWidgetByName(find("Panel_skill", "image" + std::to_string(k)), "imageskill"));
    }
    std::string picture(ImageView* v) { return v ? v->getPicture().name() : "<none>"; }
    void enterWheel() {
        tap(find("Panel_skill", "btn_skillset"));
        step(0.5);
    }
    // Keys move and places are fixed. keyPlace gives the 1-based place of a key on a page, hence
    // the minus 1: key 5 on page 2 has place 1 and is compared with places[0].
    void expectKeysOnPlaces(int page) {
        ASSERT_TRUE(screen().places());
        for (int k = 1; k <= 12; ++k) {
            const engine::Vec2 at = find("Panel_skill", "image" + std::to_string(k))->getPosition();
            const engine::Vec2 want = (*screen().places())[size_t(growth::keyPlace(k, page) - 1)];
            EXPECT_NEAR(at.x, want.x, 0.01) << "key " << k << " page " << page;
            EXPECT_NEAR(at.y, want.y, 0.01) << "key " << k << " page " << page;
        }
    }
    // The dragged picture is put under one of these two boxes, so children left in either mean a
    // drag that was not cleaned up.
    bool dragAreasEmpty() {
        return find("Panel_skill", "box_drag_skill")->getChildren().empty() &&
               find("Panel_skill", "box_drag_item")->getChildren().empty();
    }
};

// ---- the info view ----

TEST_F(SkillScreen, AWarriorSeesHisJobsSkillsInIdOrderAndRowOneIsAskedFor) {
    open();
    // 101 to 106: eight descriptions less the basic attack 100 and the mage's 201.
    ASSERT_EQ(screen().jobSkills().size(), 6u);
    EXPECT_EQ(rowText(1, "txt_btn_name"), "技能101");
    EXPECT_EQ(rowText(6, "txt_btn_name"), "技能106") << "106 arrived first, it is listed last";
    EXPECT_EQ(rowText(2, "txt_btn_lv"), "LV.1");
    EXPECT_EQ(cells("list_action").size(), 6u) << "neither the basic attack nor the mage's skill";
    ASSERT_FALSE(sent().empty());
    // The request names the row and not the skill id, and the screen sends it on opening, without
    // a tap.
    EXPECT_EQ(sent().front(), R"({"actionid":"reqSkillInfo","index":1})");
    EXPECT_EQ(text("txt_skillname"), "技能101");
    EXPECT_EQ(picture(dynamic_cast<ImageView*>(find("Panel_skill", "img_miniskill"))), "skill/skill101.png");
    // The server's answer: level 1 with the two books needed already earned.
    EXPECT_EQ(rich("rich_curdesp"), "增加<font color='#00ff00'>5</font>%的伤害，额外造成<font color='#00ff00'>10</font>点伤害");
    EXPECT_EQ(rich("rich_nextdesp"), "增加<font color='#00ff00'>10</font>%的伤害，额外造成<font color='#00ff00'>20</font>点伤害");
    EXPECT_EQ(text("txt_skillCD"), "技能CD: 1.5秒");
    EXPECT_EQ(text("txt_progress"), "2/2");
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 100);
    EXPECT_TRUE(glows("btn_skillup")) << "enough experience shows the upgrade glow";
    EXPECT_EQ(text("txt_skill_nlv"), "下级技能等级: 2");
    EXPECT_EQ(text("txt_skill_nplv"), "需求人物等级: 10级");
    EXPECT_FALSE(shown("box_switch"));
    EXPECT_FLOAT_EQ(find("Panel_skill", "img_point")->getPositionX(), 86);
    // The book is not known yet: its costs wait for the definition.
    EXPECT_EQ(text("txt_needpage"), "");
    // The definition arrives while the screen is open, and the cost texts fill in without a new
    // request or a reopening.
    defineItem(10201, "技能书", 99);
    EXPECT_EQ(text("txt_needpage"), "2");
    EXPECT_EQ(text("txt_needmoney"), "10000");
}

TEST_F(SkillScreen, RowThreeIsAskedForByIndexAndUpgradedWithItsSkill) {
    open();
    // The same row is tapped twice, half a second apart, which is beyond the 250 ms limit. Both
    // taps send, so choosing the row already chosen asks again.
    tap(cell("list_action", 3));
    step(0.5);
    tap(cell("list_action", 3));
    step(0.5);
    tap(find("Panel_skill", "btn_skillup"));
    step(0.5);
    // The upgrade carries both the row's index and the skill id, here 3 and 103.
    const std::vector<std::string> want{R"({"actionid":"reqSkillInfo","index":1})", R"({"actionid":"reqSkillInfo","index":3})",
                                        R"({"actionid":"reqSkillInfo","index":3})", R"({"actionid":"up_skill","index":3,"sid":103})"};
    EXPECT_EQ(sent(), want);
    EXPECT_EQ(screen().chosenSkill(), 103);
    // The server raised the level: the skill record and then the new reply.
    EXPECT_EQ(rowText(3, "txt_btn_lv"), "LV.2");
    EXPECT_EQ(rowText(2, "txt_btn_lv"), "LV.1");
    EXPECT_EQ(text("txt_progress"), "0/4");
    EXPECT_FALSE(glows("btn_skillup")) << "below the threshold the glow goes";
    EXPECT_EQ(text("txt_skill_nplv"), "需求人物等级: 1转");
    // A second tap within 250 ms of the one before is ignored.
    clearScriptRequests();
    tap(cell("list_action", 2));
    step(0.1);
    // Only 0.1 s after the tap on row 2, so no request for row 4 follows.
    tap(cell("list_action", 4));
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"reqSkillInfo","index":2})"});
}

TEST_F(SkillScreen, ATopLevelReplyShowsAFullBarWithoutGlowOrCosts) {
    open();
    const Json cur{{"sd_id", 102}, {"splus", 1550}, {"sadd", 0}, {"scd", 2500}};
    // Two ways to say top level: no next part at all, and a next part whose needed count is 0.
    // Both must draw the same.
    for (const Json& next : {Json(), Json{{"sd_id", 102}, {"slv", 4}, {"snum", 0}, {"sitem", 10201}, {"sgold", 5}}}) {
        SCOPED_TRACE(next.dump());
        Json reply{{"cmd", "resSkillInfo"}, {"skill_cur", cur}, {"skill_exp", 7}};
        if (!next.is_null()) reply["skill_next"] = next;
        push("Panel_skill", reply);
        // splus is in hundredths of a percent: 1550 gives 15.5. An sadd of 0 leaves its number out
        // of the sentence. Likewise scd is in milliseconds, 2500 giving 2.5 seconds.
        EXPECT_EQ(rich("rich_curdesp"), "增加<font color='#00ff00'>15.5</font>%的伤害，额外造成点伤害");
        EXPECT_EQ(text("txt_skillCD"), "技能CD: 2.5秒");
        EXPECT_FLOAT_EQ(bar()->getPercentage(), 100);
        EXPECT_FALSE(glows("btn_skillup"));
        EXPECT_EQ(text("txt_progress"), "已满级");
        // Stays empty in the second round too, although that reply names a book and a price.
        EXPECT_EQ(text("txt_needpage"), "");
        EXPECT_EQ(text("txt_skill_nplv"), "");
    }
    // Half way to a rebirth-level requirement.
    push("Panel_skill", {{"cmd", "resSkillInfo"},
                         {"skill_cur", cur},
                         {"skill_exp", 1},
                         {"skill_next", {{"sd_id", 102}, {"slv", 2}, {"snum", 2}, {"sneedlv", 85}}}});
    EXPECT_FLOAT_EQ(bar()->getPercentage(), 50);
    EXPECT_EQ(text("txt_skill_nplv"), "需求人物等级: 0.5转");
    // Other commands are ignored.
    push("Panel_skill", {{"cmd", "resSomething"}, {"skill_exp", 9}});
    EXPECT_EQ(text("txt_progress"), "1/2");
}

TEST_F(SkillScreen, ARoleWithoutAJobsFirstSkillGetsAnInertScreen) {
    deliver(testserver::state::skillDesp(107, "x"));
    // Taken away before opening, since the screen looks for the job's first skill as it opens. 102
    // to 106 are still learned, so it is 101 alone that decides.
    net().state().m_netSkill.erase(101);
    open();
    EXPECT_TRUE(screen().inert());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(cells("list_action").empty()) << "the list is not filled";
    tap(find("Panel_skill", "btn_skillup"));
    tap(find("Panel_skill", "btn_skillset"));
    step(0.5);
    EXPECT_TRUE(sent().empty()) << "no button is wired";
    EXPECT_FALSE(shown("box_skillset"));
    // An inert screen ignores replies as well: a working one would show a cooldown of 1 second
    // here.
    push("Panel_skill", {{"cmd", "resSkillInfo"}, {"skill_cur", {{"scd", 1000}}}});
    EXPECT_NE(text("txt_skillCD"), "技能CD: 1秒");
}

TEST_F(SkillScreen, RedDotNMarksRowNMinusSixteen) {
    open();
    services::RedDots* dots = app().session().layerManager()->redDotService();
    ASSERT_NE(dots, nullptr);
    // 19 minus 16 is row 3.
    dots->checkRedNode(19, true, false);
    frame();
    EXPECT_NE(cell("list_action", 3)->getChildByName(RedNodeManager::kDotName), nullptr);
    EXPECT_EQ(cell("list_action", 2)->getChildByName(RedNodeManager::kDotName), nullptr);
    // Guides call the list list_skill while the widget is list_action; the path with row 3 has to
    // lead to the same cell.
    EXPECT_EQ(panels().getTargetNode("Panel_skill", Json::array({"list_skill", 3})), cell("list_action", 3));
}

TEST_F(SkillScreen, ReopeningListsADescriptionThatArrivedMeanwhile) {
    open();
    deliver(testserver::state::skillDesp(107, "技能107"));
    EXPECT_EQ(screen().jobSkills().size(), 6u) << "the open screen keeps its list";
    // Closing the role sheet takes the skills screen with it. The job's list is built on opening,
    // so it has seven entries the next time.
    panels().close("Panel_role", true);
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_skill"));
    open();
    EXPECT_EQ(screen().jobSkills().size(), 7u);
    EXPECT_EQ(rowText(7, "txt_btn_name"), "技能107");
    // 107 has a description but was never learned, so it is listed without a level.
    EXPECT_EQ(rowText(7, "txt_btn_lv"), "未学习");
}

// ---- the key wheel ----

TEST_F(SkillScreen, TheWheelAsksForItsKeysAndDrawsThemOnTheirPlaces) {
    open();
    clearScriptRequests();
    enterWheel();
    EXPECT_FALSE(shown("box_skillinfo"));
    EXPECT_TRUE(shown("box_skillset"));
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"reqSkillIds"})"});
    // The warrior's defaults: 100, 103, 105, 106, the potion 10002, then empty keys.
    EXPECT_EQ(picture(keyIcon(1)), "skill/skill100.png");
    // The keys and the basic attack button scale their pictures differently, 1.08 here and 1.1
    // below.
    EXPECT_FLOAT_EQ(keyIcon(1)->getScale(), 1.08f);
    EXPECT_EQ(picture(keyIcon(5)), "picicon/100663.png");
    EXPECT_TRUE(keyIcon(5)->isVisible());
    for (int k = 6; k <= 12; ++k) EXPECT_FALSE(keyIcon(k)->isVisible()) << k;
    auto* basic = dynamic_cast<ImageView*>(Widget::seekWidgetByName(find("Panel_skill", "image_ptgj"), "imageskill"));
    EXPECT_EQ(picture(basic), "skill/skill100.png");
    EXPECT_FLOAT_EQ(basic->getScale(), 1.1f);
    // The places follow the key box and the key height.
    Widget* box = find("Panel_skill", "box_skills");
    const float W = box->getContentSize().width, H = box->getContentSize().height;
    const float h = find("Panel_skill", "image1")->getContentSize().height;
    ASSERT_TRUE(screen().places());
    const auto& places = *screen().places();
    // The sum comes to W - H + h / 2. The pivot is at (W - h/2, h/2) and the places lie H - h away
    // from it. With W 300, H 280 and h 60, say, the pivot is (270, 30), place 1 is (50, 30) and
    // place 4 is (270, 250).
    EXPECT_NEAR(places[0].x, h / 2 + h - H + W - h, 0.01) << "place 1 left of the pivot";
    EXPECT_NEAR(places[0].y, h / 2, 0.01);
    EXPECT_NEAR(places[3].x, W - h / 2, 0.01) << "place 4 above the pivot";
    EXPECT_NEAR(places[3].y, h / 2 + H - h, 0.01);
    expectKeysOnPlaces(1);
    // Entries the wheel cannot show leave their keys empty.
    push("Panel_skill", {{"cmd", "resSkillId"}, {"mSkillIds", {10003, 5000, 10009, 0, 301}}});
    EXPECT_EQ(picture(keyIcon(1)), "picicon/100617.png");
    for (int k : {2, 3, 4, 6}) EXPECT_FALSE(keyIcon(k)->isVisible()) << k;
    EXPECT_EQ(picture(keyIcon(5)), "skill/skill301.png");
    // A string where a list is expected must leave the keys as they were.
    push("Panel_skill", {{"cmd", "resSkillId"}, {"mSkillIds", "bad"}});
    EXPECT_EQ(picture(keyIcon(5)), "skill/skill301.png") << "a malformed reply is dropped";
    // Back to the info view: list re-filled, row 1 asked for again.
    clearScriptRequests();
    tap(find("Panel_skill", "btn_relook"));
    step(0.5);
    EXPECT_TRUE(shown("box_skillinfo"));
    EXPECT_FALSE(shown("box_skillset"));
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"reqSkillInfo","index":1})"});
}

TEST_F(SkillScreen, DiagonalSwipesTurnTheWheelAlongSplinesUnderTheSteppedClock) {
    open();
    enterWheel();
    // Leaves and re-enters the wheel before any swipe. With a second handler, one swipe would turn
    // two pages, which the check for page 2 below would catch.
    tap(find("Panel_skill", "btn_relook"));
    step(0.5);
    enterWheel();  // a second entry adds no second handler
    const engine::Vec2 b = centre(find("Panel_skill", "box_touch"));
    // Press and release follow each other with no time between, so the offset alone decides.
    auto swipe = [&](float dx, float dy) {
        press(b);
        release({b.x + dx, b.y + dy});
    };
    // Turning needs enough distance downwards as well: 40 down is too little, 60 is enough.
    swipe(-60, -40);
    ASSERT_TRUE(panels().isPanelOpened("Panel_skill")) << "the swipe passes on to the role sheet's frame";
    EXPECT_EQ(screen().page(), 1) << "not far enough down";
    swipe(60, 60);
    EXPECT_EQ(screen().page(), 1) << "no page before the first";
    swipe(-60, -60);
    EXPECT_EQ(screen().page(), 2) << "one swipe, one page";
    step(0.3);
    // Key 5 is bound for place 1 on page 2. After 0.3 s it must not be there yet; after 0.7 s in
    // all the turn is over.
    const engine::Vec2 mid = find("Panel_skill", "image5")->getPosition();
    const engine::Vec2 place1 = (*screen().places())[0];
    EXPECT_FALSE(std::abs(mid.x - place1.x) < 0.01f && std::abs(mid.y - place1.y) < 0.01f) << "still moving";
    step(0.4);
    expectKeysOnPlaces(2);
    swipe(-60, -60);
    step(0.7);
    EXPECT_EQ(screen().page(), 3);
    expectKeysOnPlaces(3);
    swipe(-80, -80);
    step(0.7);
    EXPECT_EQ(screen().page(), 3) << "no page after the last";
    // Two swipes with no step between them: the second counts while the first turn is still
    // running, and the pages go from 3 to 1.
    swipe(60, 60);
    swipe(70, 70);
    step(0.7);
    EXPECT_EQ(screen().page(), 1);
    expectKeysOnPlaces(1);
    // A new assignment lays the keys out on page 1 afresh.
    swipe(-60, -60);
    step(0.1);
    // Sent 0.1 s into a turn. The keys must be on page 1 at once, without a step, so the running
    // move may not carry them on.
    push("Panel_skill", {{"cmd", "resSkillId"}, {"mSkillIds", Json::array()}});
    EXPECT_EQ(screen().page(), 1);
    expectKeysOnPlaces(1);
}

TEST_F(SkillScreen, DroppingASkillOrAnItemSendsTheKeyAndTheIdNeverABagPosition) {
    // Sub type 4 is accepted for the keys, while the other item's sub type 0 keeps it out of the
    // list.
    testserver::state::Def potion;
    potion.name = "强效金创药";
    potion.type = 10002;
    potion.stackMax = 20;
    potion.icon = 28;
    potion.subType = 4;
    defineItem(potion);
    defineItem(30001, "金创药", 20);  // sub type 0: not for the keys
    // The item left out sits in the earlier bag cell. The potion from cell 7 therefore comes first
    // in the list, and neither number may turn up in what is sent.
    setBagCell(3, 30001, 5);
    setBagCell(7, 10002, 12);
    open();
    enterWheel();
    ASSERT_EQ(cells("list_item").size(), 18u) << "three rows of six, empty cells kept";
    EXPECT_TRUE(cells("list_item")[1]->isVisible());
    clearScriptRequests();
    // Skill 103 is the third of the warrior's list.
    // On page 2 key 5 stands on place 1, inside the key box.
    const engine::Vec2 b = centre(find("Panel_skill", "box_touch"));
    press(b);
    release({b.x - 60, b.y - 60});
    step(0.7);
    ASSERT_EQ(screen().page(), 2);
    // Key 5 is dropped on while it stands on place 1, so pos 5 in the request shows that the key
    // is sent and not its place.
    drag(centre(cell("list_skillsets", 3)), centre(find("Panel_skill", "image5")));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent().front(), R"({"actionid":"reqStoreSkill","pos":5,"mId":103})");
    EXPECT_TRUE(dragAreasEmpty());
    step(0.1);
    // The server kept it on key 5 and emptied its old key 2.
    EXPECT_EQ(picture(keyIcon(5)), "skill/skill103.png");
    EXPECT_FALSE(keyIcon(2)->isVisible());
    clearScriptRequests();
    // The reply laid the keys out on page 1 again: key 4 stands on place 4.
    EXPECT_EQ(screen().page(), 1);
    drag(centre(cell("list_item", 1)), centre(find("Panel_skill", "image4")));
    ASSERT_EQ(sent().size(), 1u);
    // mId is the item's id, 10002, not bag cell 7 or list cell 1.
    EXPECT_EQ(sent().front(), R"({"actionid":"reqStoreSkill","pos":4,"mId":10002})");
    EXPECT_EQ(picture(keyIcon(4)), "picicon/100663.png");
}

TEST_F(SkillScreen, ReleasesOffTheKeysAndTouchesWithoutAMoveSendNothingAndLeaveNoPicture) {
    open();
    enterWheel();
    step(0.5);
    // Cleared once for all the attempts below; the single check at the end covers them together.
    clearScriptRequests();
    const engine::Vec2 from = centre(cell("list_skillsets", 2));
    // Mid-drag the picture follows the finger under the skill list's drag area.
    press(from);
    moveTo({from.x + 30, from.y + 10});
    Widget* area = find("Panel_skill", "box_drag_skill");
    ASSERT_EQ(area->getChildren().size(), 1u);
    EXPECT_EQ(picture(dynamic_cast<ImageView*>(area->getChildren().front().get())), "skill/skill102.png");
    // A release outside the key box has to remove the picture too.
    release({5, 5});
    EXPECT_TRUE(dragAreasEmpty());
    // Inside the key box but on no key.
    Widget* box = find("Panel_skill", "box_skills");
    // Two units in from the top left corner of the box, away from the arc of keys around the lower
    // right.
    const engine::Vec2 corner = box->convertToWorldSpace({2, box->getContentSize().height - 2});
    drag(from, corner);
    EXPECT_TRUE(dragAreasEmpty());
    // A touch without a move, and a drag from an empty cell.
    press(from);
    // The release is on a key, but without a move no drag has begun, so nothing is assigned.
    release(centre(find("Panel_skill", "image1")));
    // The bag is empty here, so the second item cell has nothing to drag.
    drag(centre(cell("list_item", 2)), centre(find("Panel_skill", "image1")));
    EXPECT_TRUE(dragAreasEmpty());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(picture(keyIcon(1)), "skill/skill100.png");
}

TEST_F(SkillScreen, ClearingHidesEveryKeyHereAndEmptiesTheMainScreensWheel) {
    // The main screen's wheel is opened first and stays open, so that the test can watch it change
    // while the skills screen does the clearing.
    panels().open("miniskill");
    step(0.5);
    auto* wheel = dynamic_cast<Layer_miniskill*>(panels().getPanelByName("miniskill"));
    ASSERT_NE(wheel, nullptr);
    // Key 1 holds the basic attack's id 100 before the clearing; an empty slot reads 0.
    ASSERT_EQ(wheel->slotValue(1), 100.0);
    open();
    enterWheel();
    clearScriptRequests();
    tap(find("Panel_skill", "btn_clearset"));
    step(0.5);
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"clearSkillSet"})"});
    for (int k = 1; k <= 12; ++k) EXPECT_FALSE(keyIcon(k)->isVisible()) << k;
    EXPECT_EQ(wheel->slotValue(1), 0.0);
    Widget* slot = find("miniskill", "image1");
    // An emptied slot hides its picture and also stops taking touches.
    EXPECT_FALSE(slot->isTouchEnabled());
    EXPECT_FALSE(Widget::seekWidgetByName(slot, "imageskill")->isVisible());
    // The server keeps the cleared keys.
    EXPECT_EQ(testserver::script::growthLedger(scripts(), 0).keys, Json(std::vector<int>(12, 0)));
}

}  // namespace
