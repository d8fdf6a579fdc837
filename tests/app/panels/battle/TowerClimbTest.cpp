// The tower, its sweep dialog and its inspire board in the running client under the stepped
// clock, answered by the test server's tower area or by pushes of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TowerFixture.h"
#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/GuideManager.h"
#include "app/net/NetClient.h"
#include "app/services/PanelFramework.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "app/panels/battle/TowerRules.h"
#include "testserver/GameState.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// Puts the tower, its sweep dialog and its inspire board into chosen states and checks what they
// draw and send. Most tests push built data, `tower` for the rows of pedestals and `floorData` for
// the view of one floor, then read widgets back through small lookups that give a marker value
// when a text is missing. Others let the test server's area answer, and then its ledger is part of
// the outcome. Drawing the rows itself sends "getCengAward", so the requests must be cleared
// before a push whose picks are counted.
constexpr const char* kEntry = testserver::script::kTowerEntry;
constexpr const char* kPanel = "Panel_zhenyuanta";
const engine::Color3B kGreen{0, 255, 0}, kRed{255, 0, 0};

class TowerClimb : public TowerScreenTest {
protected:
    void SetUp() override {
        TowerScreenTest::SetUp();
        Json rows = Json::object();
        // Both panels get a row because one test goes on from the tower to "Panel_huti" through
        // its button.
        for (const char* key : {"Panel_zhenyuanta", "Panel_huti"}) rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
    }
    // Opening sends requests of its own; they are cleared after the answers had time to arrive, so
    // a test starts with an empty record. A test about the opening requests must call `open`
    // instead.
    void openTower() {
        open(kPanel);
        step(0.2);
        clearScriptRequests();
    }
    // Tower data with progress c and top floor m. The stock of 7 is fixed and comes back as "x7"
    // in box_item.
    static Json tower(int c, int m) {
        return {{"cmd", "getTowerData"}, {"curCeng", c}, {"maxCeng", m},
                {"awardItems", Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}})}, {"hasHtjy", 7}};
    }
    // The list holds the upper row first, so row 1 is item 1 and row 2 is item 0. Null while the
    // list is absent or does not hold exactly two rows.
    Widget* row(int i) const {  // 1 lower, 2 upper
        auto* list = dynamic_cast<engine::ui::ListView*>(find(kPanel, "list_lt"));
        if (!list || list->getItemCount() != 2) return nullptr;
        return list->getItems()[i == 1 ? 1 : 0].get();
    }
    std::string label(int r, int p, const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row(r), name + std::to_string(p)));
        return t ? t->getString() : "<none>";
    }
    // Floors on the pedestals: lower row left to right, then the upper row.
    std::vector<std::string> floors() const {
        std::vector<std::string> out;
        for (int r = 1; r <= 2; ++r)
            for (int p = 1; p <= 2; ++p) out.push_back(label(r, p, "txt_ceng"));
        return out;
    }
    // The pedestal (row, position) whose sweep text shows, or {0, 0}.
    std::pair<int, int> sweepMarker() const {
        for (int r = 1; r <= 2; ++r)
            for (int p = 1; p <= 2; ++p) {
                Widget* t = Widget::seekWidgetByName(row(r), "txt_saodang" + std::to_string(p));
                if (t && t->isVisible()) return {r, p};
            }
        return {0, 0};
    }
    // The floors asked for since the last clearing, in order and with repeats; -1 stands for a
    // request without a floor.
    std::vector<int> picked() const {
        std::vector<int> out;
        for (const Json& j : sent(kEntry))
            if (j.value("cmd", "") == "getCengAward") out.push_back(j.value("ceng", -1));
        return out;
    }
    // The two reward lists share no number, so the count on the first cell tells which was drawn:
    // 10 for the passed rewards, 30 for the first-pass ones.
    static Json floorData(int sel, int next, int first, int m, int maxS, int usedS, int tuijian) {
        return {{"cmd", "getCengAward"}, {"selCeng", sel}, {"nextCeng", next}, {"firstPass", first}, {"maxCeng", m},
                {"maxSaodang", maxS}, {"alreadySaodang", usedS}, {"tuijian", tuijian},
                {"awardItems", Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}})},
                {"award", {{"passAward", Json::array({10, 20})}, {"firstAward", Json::array({30, 40})}}}};
    }
    // The count on reward cell k (the cell writes it a frame later).
    std::string awardCount(int k) {
        frame();
        std::string out = "<none>";
        // Walks the whole subtree because the count's place inside the cell is not fixed here. The
        // last text in the walk that isn't empty wins.
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            if (auto* t = dynamic_cast<engine::ui::Text*>(n); t && !t->getString().empty()) out = t->getString();
            for (const auto& c : n->getChildren()) walk(c.get());
        };
        if (Widget* holder = find(kPanel, "img_award" + std::to_string(k))) walk(holder);
        return out;
    }
    // Looks inside one box, since names such as "txt_num" and "txt_tuijian" occur in several boxes
    // of the panel.
    std::string textIn(const char* box, const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(kPanel, box), name));
        return t ? t->getString() : "<none>";
    }
    engine::Color3B colourIn(const char* box, const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(kPanel, box), name));
        // A colour that is neither kGreen nor kRed, so a missing text fails whichever of the two
        // is expected.
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
};

TEST_F(TowerClimb, RowsShowFourFloorsAroundTheProgressAndPickOne) {
    // The window of four floors normally starts one below the progress: at 5 of 9 it shows 4 to 7,
    // picks 6 and marks 5 on the second lower pedestal. It never starts below floor 1, so at
    // progress 1 the marker moves to the first pedestal. With the whole tower passed the window
    // starts two below, the pick stays at 9 and no sweep is marked. Floor 10 is still labelled
    // there, though the tower ends at 9.
    struct Case {
        int c, m;
        std::vector<std::string> floors;
        std::vector<int> picked;
        std::pair<int, int> marker;
    } cases[] = {
        {0, 9, {"第\n1\n层", "第\n2\n层", "第\n3\n层", "第\n4\n层"}, {1}, {0, 0}},
        {1, 9, {"第\n1\n层", "第\n2\n层", "第\n3\n层", "第\n4\n层"}, {2}, {1, 1}},
        {5, 9, {"第\n4\n层", "第\n5\n层", "第\n6\n层", "第\n7\n层"}, {6}, {1, 2}},
        {8, 9, {"第\n7\n层", "第\n8\n层", "第\n9\n层", "第\n10\n层"}, {9}, {1, 2}},
        {9, 9, {"第\n7\n层", "第\n8\n层", "第\n9\n层", "第\n10\n层"}, {9}, {0, 0}},
    };
    openTower();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        clearScriptRequests();
        push(kPanel, tower(c.c, c.m));
        EXPECT_EQ(floors(), c.floors);
        EXPECT_EQ(picked(), c.picked);
        EXPECT_EQ(sweepMarker(), c.marker);
        EXPECT_EQ(textIn("txt_ceng", "txt_num"), std::to_string(c.c));
        // Odd progress or the top: the first row model (its first pedestal on the left).
        const bool first = c.c % 2 == 1 || c.c == c.m;
        Widget* d1 = Widget::seekWidgetByName(row(1), "img_dun1");
        Widget* d2 = Widget::seekWidgetByName(row(1), "img_dun2");
        // Just the places swap between the two models; pedestal 1 carries the lower floor in both,
        // as the labels above show.
        EXPECT_EQ(d1->getPositionX() < d2->getPositionX(), first);
    }
    EXPECT_EQ(textIn("box_item", "txt_item"), "x7");
}

TEST_F(TowerClimb, PedestalsPickTheirFloorAndThoseAboveTheTopDoNothing) {
    openTower();
    // A tower of two floors: the upper row's pedestals lie above it.
    push(kPanel, tower(0, 2));
    // Drawing this tower asks for floor 1 and then floor 2, while nine floors at the same progress
    // ask for floor 1 alone.
    EXPECT_EQ(picked(), (std::vector<int>{1, 2}));
    step(0.1);
    const struct {
        int row, pedestal;
        std::vector<int> picks;
    } taps[] = {{1, 1, {1}}, {1, 2, {2}}, {2, 1, {}}, {2, 2, {}}};
    // tapNow clears the record before each tap, so every entry lists the picks of that tap alone;
    // an empty one means nothing was sent.
    for (const auto& t : taps) {
        SCOPED_TRACE(t.row * 10 + t.pedestal);
        tapNow(Widget::seekWidgetByName(row(t.row), "img_dun" + std::to_string(t.pedestal)));
        EXPECT_EQ(picked(), t.picks);
    }
    // The own figure stands on the picked pedestal, moved by (5, 25), 0.02 s later.
    tapNow(Widget::seekWidgetByName(row(1), "img_dun2"));
    Widget* avatar = find(kPanel, "box_avatar");
    step(0.05);
    Widget* pedestal = Widget::seekWidgetByName(row(1), "img_dun2");
    // The figure and the pedestal have different parents, so the pedestal's position goes through
    // world space into the figure's own frame before the two are compared.
    const engine::Vec2 at = avatar->getParent()->convertToNodeSpace(pedestal->getParent()->convertToWorldSpace(pedestal->getPosition()));
    EXPECT_TRUE(shown("box_avatar"));
    EXPECT_NEAR(avatar->getPositionX(), at.x + 5, 0.01);
    EXPECT_NEAR(avatar->getPositionY(), at.y + 25, 0.01);
}

TEST_F(TowerClimb, TheFloorViewOffersChallengeOrSweepWithCountsPowersAndRewards) {
    openTower();
    push(kPanel, tower(3, 9));
    ASSERT_EQ(sweepMarker(), (std::pair<int, int>{1, 2}));
    net().state().mCharacter.attrs.emplace();
    // The player's own power, which the cases measure against the recommended one: 4000 is green,
    // 6000 is red, and 5000 is green too, so equal power is enough.
    net().state().mCharacter.attrs->mFightPoint = 5000;
    struct Case {
        Json data;
        bool challenge, sweep, count;
        std::string left;
        bool leftGreen, sweepBright, marker;
        std::string power;
        bool strong;
        std::string award1;
    } cases[] = {
        // A passed floor: the sweep and its count; first-pass rewards are not shown for it.
        {floorData(2, 4, 3, 9, 3, 1, 4000), false, true, true, "2", true, true, true, "4000", true, "10"},
        // The next floor: the challenge, the first-pass rewards above the highest passed.
        {floorData(4, 4, 3, 9, 3, 1, 6000), true, false, false, "2", true, true, true, "6000", false, "30"},
        // Sweeps used up: 0 in red, a dim button, the marker hidden.
        {floorData(3, 4, 3, 9, 2, 2, 5000), false, true, true, "0", false, false, false, "5000", true, "10"},
        // More used than allowed still reads 0.
        {floorData(3, 4, 3, 9, 2, 5, 5000), false, true, true, "0", false, false, false, "5000", true, "10"},
        // The whole tower passed: every floor sweeps, passed rewards.
        {floorData(9, 10, 9, 9, 3, 0, 100), false, true, true, "3", true, true, true, "100", true, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        push(kPanel, c.data);
        EXPECT_EQ(shown("btn_chuangta"), c.challenge);
        EXPECT_EQ(shown("btn_saodang"), c.sweep);
        EXPECT_EQ(shown("txt_cishu"), c.count);
        // Sweeps left are allowed minus used, not below zero: 3 - 1 = 2, while 2 - 5 gives 0. The
        // text is compared even when the count is hidden, hence the "2" of the challenge case.
        EXPECT_EQ(textIn("txt_cishu", "txt_num"), c.left);
        EXPECT_EQ(colourIn("txt_cishu", "txt_num"), c.leftGreen ? kGreen : kRed);
        EXPECT_EQ(bright("btn_saodang"), c.sweepBright);
        EXPECT_EQ(sweepMarker() != (std::pair<int, int>{0, 0}), c.marker);
        EXPECT_EQ(textIn("img_tuijian", "txt_tuijian"), c.power);
        EXPECT_EQ(textIn("box_avatar", "txt_tuijian"), c.power);
        EXPECT_EQ(textIn("img_now", "txt_tuijian"), "5000");
        // The one comparison colours all three power texts, the player's own included.
        for (const char* box : {"img_tuijian", "img_now", "box_avatar"})
            EXPECT_EQ(colourIn(box, "txt_tuijian"), c.strong ? kGreen : kRed) << box;
        // The choice of list follows the selected floor against firstPass: 4 is above 3 and shows
        // 30, while 2 or 3 shows 10.
        EXPECT_EQ(awardCount(1), c.award1);
        // Hidden markers stay hidden for the rest of this drawing of the rows.
        if (!c.marker) push(kPanel, tower(3, 9));
    }
}

TEST_F(TowerClimb, TheBossStandsByTheFloorsOffset) {
    openTower();
    push(kPanel, tower(0, 40));
    Json level = floorData(11, 1, 0, 40, 1, 0, 1);
    level["clothID"] = 3003;
    push(kPanel, level);
    // Floor 11 has offset 0, so this is the height from which the others are measured.
    const float home = find(kPanel, "spriteBoss")->getPositionY();
    // The offsets repeat every eleven floors: 9, 20 and 31 all leave 9 and give -35. Consecutive
    // floors with the same offset also show that each is taken from home and not added to the last
    // position. Keep 10 at the end, as the check after the loop relies on its -10.
    for (auto [floor, offset] : {std::pair{9, -35}, {20, -35}, {31, -35}, {11, 0}, {22, 0}, {2, -20}, {4, -15}, {10, -10}}) {
        SCOPED_TRACE(floor);
        Json d = floorData(floor, 1, 0, 40, 1, 0, 1);
        d["clothID"] = 3003;
        push(kPanel, d);
        EXPECT_FLOAT_EQ(find(kPanel, "spriteBoss")->getPositionY(), home + float(offset));
    }
    // Without a look the boss stays where it is.
    push(kPanel, floorData(9, 1, 0, 40, 1, 0, 1));
    // Floor 9 would give -35; staying at -10 from the previous floor shows that data without
    // clothID did not move the boss.
    EXPECT_FLOAT_EQ(find(kPanel, "spriteBoss")->getPositionY(), home - 10);
}

TEST_F(TowerClimb, ButtonsAndTheLinkSendTheirRequests) {
    openTower();
    push(kPanel, floorData(4, 4, 3, 9, 3, 1, 6000));
    tapNow("btn_chuangta");
    // The request names no floor: the command is all that is sent.
    EXPECT_EQ(sent(kEntry), (std::vector<Json>{Json{{"cmd", "chuangta"}}}));
    // Three of three sweeps used, which dims the button.
    push(kPanel, floorData(2, 4, 3, 9, 3, 3, 6000));
    ASSERT_FALSE(bright("btn_saodang"));
    tapNow("btn_saodang");  // dim, and still sends
    ASSERT_EQ(scriptRequests().size(), 1u);
    EXPECT_EQ(scriptRequests()[0].payload, R"({"cmd":"saoDang"})");
    step(0.5);
    panels().close("Panel_zhenyuanta_saodang");  // the area's answer
    step(0.5);
    tapNow("txt_tisheng");
    ASSERT_EQ(scriptRequests().size(), 1u);
    // The link goes to a different entry from the tower's own, so the whole record is read here
    // and not `sent(kEntry)`.
    EXPECT_EQ(scriptRequests()[0].entry, "newgui.ItemSource.onPanelData");
    EXPECT_EQ(scriptRequests()[0].data,
              (Json{{"cmd", "alert"}, {"mType", "needfight"}, {"itemName", ""}, {"params", {{"tuijian", "战力提升方式推荐："}}}}));
}

TEST_F(TowerClimb, OpeningAsksAndTheAreaDrawsItsTower) {
    // Not openTower, which would clear the very requests this test reads.
    open(kPanel);
    const std::vector<Json> asked = sent(kEntry);
    // An assertion because the next lines index the first two; further requests are allowed.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], (Json{{"cmd", "onOpen"}}));
    // The area's tower of five floors at floor 1: floor 2 is picked and drawn.
    EXPECT_EQ(asked[1], (Json{{"cmd", "getCengAward"}, {"ceng", 2}}));
    step(0.2);
    EXPECT_TRUE(shown("btn_chuangta"));
    EXPECT_FALSE(shown("btn_saodang"));
    EXPECT_EQ(textIn("img_tuijian", "txt_tuijian"), "6000");
    EXPECT_EQ(awardCount(1), "60");
}

TEST_F(TowerClimb, TheGuideTheAuraLinkAndTheRedDot) {
    openTower();
    auto* dots = Session::current()->layerManager()->redDotService();
    ASSERT_NE(dots, nullptr);
    // Checked first without the dot, so that its presence below is the effect of checkRedNode.
    EXPECT_EQ(dots->hasRedNode(engine::NodeRef(find(kPanel, "btn_huti"))), nullptr);
    dots->checkRedNode(36, true, false);
    frame();
    EXPECT_NE(dots->hasRedNode(engine::NodeRef(find(kPanel, "btn_huti"))), nullptr);

    Json d = tower(2, 9);
    d["guide"] = "zhenyuanta";
    push(kPanel, d);
    step(0.5);
    GuideManager& guides = FrameworkModule::current()->guides();
    const auto& queued = guides.queue();
    // The guide may already run or still wait its turn; either shows that the tower data started
    // it.
    EXPECT_TRUE(guides.curGuide() == "zhenyuanta" || std::find(queued.begin(), queued.end(), "zhenyuanta") != queued.end());

    guides.stopCurGuide();
    step(0.5);
    tapNow("btn_huti");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_huti"));
    // The link replaces the tower and does not open on top of it.
    EXPECT_FALSE(panels().isPanelOpened(kPanel));
}

TEST_F(TowerClimb, AFemaleFigureStandsThreeFurtherRight) {
    float x[2];
    for (int female = 0; female <= 1; ++female) {
        // Set before the panel opens, and the panel is closed after each round, so each figure is
        // built with its own gender.
        roleAttrs({{Const::net_gender, female ? Const::GENDER_FEMALE : Const::GENDER_MALE}});
        openTower();
        Widget* avatar = find(kPanel, "box_avatar");
        ASSERT_NE(avatar, nullptr);
        ASSERT_NE(avatar->getChildByName("sprite_cloth"), nullptr);
        x[female] = avatar->getChildByName("sprite_cloth")->getPositionX();
        panels().close(kPanel);
        step(0.5);
    }
    // Measured against the male figure, so a change to the layout's own position does not break
    // the test.
    EXPECT_FLOAT_EQ(x[1], x[0] + 3);
}

// ---- the sweep dialog ----

TEST_F(TowerClimb, TheSweepDialogShowsTheYieldAndTheSweepsLeft) {
    constexpr const char* kDialog = "Panel_zhenyuanta_saodang";
    // Rewards are named by position: awards[k] goes with awardItems[k]. The first case sends no
    // names and gets the two standard ones, and the second sends the floor as a text. Sweeps left
    // follow the tower's rule: 3 - 1 = 2 in green, 2 - 5 gives 0 in red with a dim button.
    struct Case {
        Json data;
        std::vector<std::string> rows;
        std::string left;
        bool green, bright;
    } cases[] = {
        {{{"maxCeng", 12}, {"awards", Json::array({30, 15000})}, {"maxSaodang", 3}, {"alreadySaodang", 1}},
         {"护体精元 x 30", "金币 x 15000"}, "2", true, true},
        {{{"maxCeng", "7"}, {"awardItems", Json::array({{{"name", "金创药"}}})}, {"awards", Json::array({4})},
          {"maxSaodang", 2}, {"alreadySaodang", 5}},
         {"金创药 x 4"}, "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        open(kDialog, c.data);
        std::vector<std::string> rows;
        for (Widget* r : cells(kDialog, "list_saodang"))
            if (r->isVisible()) rows.push_back(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(r, "txt_item"))->getString());
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(text("txt_ceng"), tower::shown(c.data, "maxCeng"));
        auto* num = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(kDialog, "txt_cishu"), "txt_num"));
        EXPECT_EQ(num->getString(), c.left);
        EXPECT_EQ(num->getTextColor(), c.green ? kGreen : kRed);
        EXPECT_EQ(bright("btn_saodang"), c.bright);
        // A tap sweeps and closes the dialog, dim or not.
        testserver::script::towerLedger(scripts(), 0).confirming = true;
        tapNow("btn_saodang");
        // Exactly one request, without floor or count.
        EXPECT_EQ(sent(kEntry), (std::vector<Json>{Json{{"cmd", "saoDang"}}}));
        step(0.5);
        EXPECT_FALSE(panels().isPanelOpened(kDialog));
    }
    // Data without the counts keeps the count and the list.
    open(kDialog, {{"maxCeng", 3}, {"awards", Json::array({5})}, {"maxSaodang", 3}, {"alreadySaodang", 1}});
    // Just the floor changes: the 2 left (3 - 1) and the single reward row must survive from the
    // opening data.
    push("openPanel", {{"name", kDialog}, {"event", {{"maxCeng", 4}}}});
    step(0.1);
    EXPECT_EQ(text("txt_ceng"), "4");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(kDialog, "txt_cishu"), "txt_num"))->getString(), "2");
    EXPECT_EQ(cells(kDialog, "list_saodang").size(), 1u);
}

TEST_F(TowerClimb, TheAreaSweepsThroughTheDialog) {
    openTower();
    // Floor 1 is passed and the next is 2, so the view offers the sweep; none of the two allowed
    // is used yet.
    push(kPanel, floorData(1, 2, 1, 5, 2, 0, 10));
    tapNow("btn_saodang");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_zhenyuanta_saodang"));
    // The first tap opens the dialog and uses nothing up; the tap inside the dialog is the one
    // that counts.
    EXPECT_EQ(testserver::script::towerLedger(scripts(), 0).alreadySaodang, 0);
    // Looked up in the dialog by hand, since the tower has a button of the same name.
    tapNow(find("Panel_zhenyuanta_saodang", "btn_saodang"));
    step(0.5);
    EXPECT_EQ(testserver::script::towerLedger(scripts(), 0).alreadySaodang, 1);
    EXPECT_EQ(notices, std::vector<std::string>{"扫荡成功"});
    // The tower's stock must be redrawn after the sweep, without a push from the test.
    EXPECT_EQ(textIn("box_item", "txt_item"), "x22");
}

// ---- the inspire board ----

TEST_F(TowerClimb, TheInspireBoardShowsItsKindsAndTheTotal) {
    constexpr const char* kBoard = "Panel_guwu";
    // Taken before the board opens, so the comparison below counts just the errors this data
    // causes.
    const size_t lookups = kit::lookupErrorCount();
    open(kBoard, {{"guwuData", Json::array({{{"add", 500}, {"num", 2}, {"maxNum", 2}, {"needType", "金币"}, {"needNum", 150000}, {"succ", 2550}},
                                            {{"add", 1000}, {"num", 1}, {"maxNum", 5}, {"needType", "元宝"}, {"needNum", 9999}, {"succ", 10000}},
                                            {{"add", 300}, {"num", 1}, {"maxNum", 5}, {"needType", "元宝"}, {"needNum", 1}, {"succ", 1}}})}});
    // Each box repeats the same text names, so a text is looked up inside box k.
    auto in = [this](int k, const char* name) {
        return dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(kBoard, "box_add" + std::to_string(k)), name));
    };
    // Shares come in hundredths of a percent: 500 reads "5%" and a chance of 2550 reads "25.5%".
    // The count shows what is left, maxNum - num, over maxNum: 2 - 2 gives "0/2" in red, 5 - 1
    // gives "4/5" in green. A price of 150000 is shortened to 15万, while 9999 stays in full.
    EXPECT_EQ(in(1, "txt_add")->getString(), "5%");
    EXPECT_EQ(in(1, "txt_cishu")->getString(), "0/2");
    EXPECT_EQ(in(1, "txt_cishu")->getTextColor(), kRed);
    EXPECT_EQ(in(1, "txt_need")->getString(), "金币15万");
    EXPECT_EQ(in(1, "txt_gailv")->getString(), "25.5%");
    EXPECT_EQ(in(2, "txt_cishu")->getString(), "4/5");
    EXPECT_EQ(in(2, "txt_cishu")->getTextColor(), kGreen);
    EXPECT_EQ(in(2, "txt_need")->getString(), "元宝9999");
    EXPECT_EQ(in(2, "txt_gailv")->getString(), "100%");
    // A kind without a box still counts in the total: 500 x 2 + 1000 + 300 hundredths.
    EXPECT_EQ(text("txt_addall"), "23%");
    EXPECT_EQ(kit::lookupErrorCount(), lookups) << "a kind without a box is no lookup error";

    // A push with the empty command redraws; another command does not.
    push(kBoard, {{"cmd", "other"}, {"guwuData", Json::array({{{"add", 250}, {"num", 1}, {"maxNum", 3}}})}});
    // The ignored push carries 250, which would read "2.5%", so the old total proves that it was
    // not drawn.
    EXPECT_EQ(text("txt_addall"), "23%");
    push(kBoard, {{"cmd", ""}, {"guwuData", Json::array({{{"add", 250}, {"num", 1}, {"maxNum", 3}}})}});
    EXPECT_EQ(text("txt_addall"), "2.5%");
    // One of three used leaves 2, and 250 x 1 gives the 2.5% above.
    EXPECT_EQ(in(1, "txt_cishu")->getString(), "2/3");

    // Every box's button sends its number, also with no uses left.
    tapNow(Widget::seekWidgetByName(find(kBoard, "box_add2"), "btn_guwu"));
    // The latest data held one kind, yet the second box still sends its own number.
    EXPECT_EQ(sent(kEntry), (std::vector<Json>{{{"cmd", "guwu"}, {"mType", 2}}}));
    // The title bar folds the body away and back.
    tapNow("img_titlebg");
    EXPECT_FALSE(shown("img_bg"));
    tapNow("img_titlebg");
    EXPECT_TRUE(shown("img_bg"));
}

TEST_F(TowerClimb, TheInspireBoardStaysOnTheTowersMapsOnly) {
    // In the game first (the first map entry enters the game scene).
    deliver(testserver::state::mapEnter("novice", 10, 10, "新手村"));
    step(0.5);
    open("Panel_guwu", testserver::script::inspireData(testserver::script::TowerLedger{}));
    // The tower's map must come first: the board is opened once, before the loop, and the other
    // map closes it.
    for (auto [map, stays] : {std::pair{"fbzyt1", true}, std::pair{"novice", false}}) {
        SCOPED_TRACE(map);
        deliver(testserver::state::mapEnter(map, 10, 10, "地图"));
        // The option changes together with the map, 1 on the tower's and 0 on the other.
        deliver(testserver::state::mapOption(map, stays ? 1 : 0));
        step(0.5);
        EXPECT_EQ(panels().isPanelOpened("Panel_guwu"), stays);
    }
}

}  // namespace
