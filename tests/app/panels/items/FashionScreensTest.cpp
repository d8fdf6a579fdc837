// The fashion page, wardrobe, zodiac and illusory-outfit pages, rebirth page, job change, old-job
// exchange and the NPC sale in the running client under the stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/ServiceRecorders.h"
#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/net/NetRecords.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemPages.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/items/ItemScreenKit.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/ItemSource.h"
#include "engine/Director.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/script/fashion.h"
#include "SourceDir.h"

namespace {

namespace np = NetProtocol;
using engine::ui::Widget;
using platform::Json;

// Shared base of the tests here. A test puts the role, item definitions and bag in place, opens a
// panel, taps widgets, moves the clock with step, then compares widget state, notices and the
// requests the client sent. Some tests push the server's replies by hand, others let the test
// server answer. Time moves when a test calls step or frame, so delays and button locks can be
// checked to a few hundredths of a second.
class FashionScreens : public itemtest::ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        // The rebirth ledger and the purse are reached through functions of the test server, not
        // held by the fixture, so they outlast one test. Assigning empty values for slot 0 gives
        // each test the starting state. Without it, gold paid or a rebirth made in one test would
        // shift the amounts expected in the next.
        testserver::script::fashionLedger(0) = {};
        testserver::purseOf(0) = {};
    }
    void TearDown() override {
        // The token came from the current session's provider, so it is given back before the base
        // class takes down its own state.
        gateToken.reset();
        ItemScreenTest::TearDown();
    }

    // The rebirth page passes the function gate, which the server opens.
    void openRebirth() {
        // The provider gets the address of openGate, and the gate counts as provided while the
        // token is held. The token therefore has to live in the fixture; a local one would end the
        // provision as soon as this function returned.
        gateToken = Session::current()->provided().provide<services::FunctionGate>(&openGate);
        open("Panel_role", {{"tab", 3}});
    }
    // The rows of a list, laid out as a drawn frame would (the stepped frames draw nothing).
    std::vector<Widget*> rows(const char* panel, const char* list) {
        // Gives an empty vector when the widget is missing or has no Com_listView, so callers
        // assert the size before they index. The pointers belong to the list as it is now; tests
        // fetch the rows again after a push or tap that changes the offers.
        if (auto* lv = dynamic_cast<engine::ui::ListView*>(find(panel, list))) lv->refreshView();
        auto g = Com_listView::getWidget(find(panel, list));
        return g ? g->getItems() : std::vector<Widget*>{};
    }
    // Scrolls a list so that row k shows.
    void showRow(const char* panel, const char* list, size_t k) {
        // Called before a tap on the last exchange row, whose button may lie outside the visible
        // part of the list. The layout has to be refreshed first, since a jump needs the row
        // positions. A widget that is no ListView is passed over silently.
        if (auto* lv = dynamic_cast<engine::ui::ListView*>(find(panel, list))) {
            lv->refreshView();
            lv->jumpToItem(k, {0.5f, 0.5f}, {0.5f, 0.5f});
        }
    }
    static std::string textOf(Widget* root, const char* name) {
        Widget* w = Widget::seekWidgetByName(root, name);
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
        return "<none>";
    }
    // Looks at direct children alone and gives null both for a missing holder and for a holder
    // without a cell. A cell that exists but is hidden is still returned, so tests check existence
    // and visibility separately.
    static Com_item* cellIn(Widget* holder) {
        return holder ? dynamic_cast<Com_item*>(holder->getChildByName("Com_item")) : nullptr;
    }
    std::string spriteTexture(const char* panel, const char* name) {
        Widget* box = find(panel, "box_doll");
        auto* s = box ? dynamic_cast<engine::Sprite*>(box->getChildByName(name)) : nullptr;
        if (!s || !s->isVisible()) return "<hidden>";
        return s->getTexture() ? s->getTexture()->name() : "<none>";
    }
    bool promptOpen() { return panels().isPanelOpened("Panel_prompt"); }
    static services::RedDots* dots() { return Session::current()->layerManager()->redDotService(); }
    // A notice shows its numbers in green.
    static std::string num(const std::string& n) { return "<font color='#00FF00'>" + n + "</font>"; }
    // Both colour checks want the exact pure colour. Red is not written as "not green", so a text
    // left in its layout colour fails either check.
    static bool green(engine::Color3B c) { return c.r == 0 && c.g == 255 && c.b == 0; }
    static bool red(engine::Color3B c) { return c.r == 255 && c.g == 0 && c.b == 0; }

    // Opens every function while provided.
    fwtest::GateRecorder openGate;
    // Declared after openGate on purpose: members are destroyed in reverse order, so a token still
    // held goes before the gate it points to.
    services::Provided::Token gateToken;
};

// ---- fashion page ----

TEST_F(FashionScreens, LookSwitchesSendAndStoreTheInverseOfTheBoxes) {
    // Tab 5 of the role sheet is the fashion page, which is a panel of its own, Panel_shizhuang.
    // The request and the stored settings use opposite senses: a ticked box sends 1 for shown,
    // while the Shield key stores 1 for hidden.
    open("Panel_role", {{"tab", 5}});
    ASSERT_TRUE(panels().isPanelOpened("Panel_shizhuang"));
    auto* box1 = dynamic_cast<engine::ui::CheckBox*>(find("Panel_shizhuang", "cbox_1"));
    auto* box2 = dynamic_cast<engine::ui::CheckBox*>(find("Panel_shizhuang", "cbox_2"));
    ASSERT_TRUE(box1 && box2);
    EXPECT_TRUE(box1->isSelected() && box2->isSelected()) << "a new role shows both looks";
    struct Step {
        const char* box;
        std::vector<int32_t> sent;  // ShowFashion (weapon shown, clothes shown)
        int weaponKey, clothKey;    // stored ShieldSZWeapon, ShieldSZCloth
    };
    // The steps build on each other, so their order matters. From both boxes ticked, the first tap
    // clears cbox_1: 0 and 1 are sent, the weapon key becomes 1 and the clothes key stays 0. The
    // four taps pass through the four combinations and end where they began.
    const Step steps[] = {{"cbox_1", {0, 1}, 1, 0}, {"cbox_2", {0, 0}, 1, 1}, {"cbox_1", {1, 0}, 0, 1},
                          {"cbox_2", {1, 1}, 0, 0}};
    size_t n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(++n) + " " + s.box);
        tap(find("Panel_shizhuang", s.box));
        step(0.4);
        // The list holds the requests since the start of the test, so its size must equal the
        // number of taps. That catches a tap that sends twice as well as one that sends nothing.
        const auto sent = sentInts(np::cReqShowFashion, 2);
        ASSERT_EQ(sent.size(), n);
        EXPECT_EQ(sent.back(), s.sent);
        EXPECT_EQ(settings().getConf("ShieldSZWeapon"), Json(s.weaponKey));
        EXPECT_EQ(settings().getConf("ShieldSZCloth"), Json(s.clothKey));
    }
    // Stored switches set the boxes of the next opening.
    panels().close("Panel_role", true);
    step(1);
    // Written while the page is closed, because the boxes take the settings on opening. Weapon 1
    // and clothes 0 must give cbox_1 clear and cbox_2 ticked. Both pointers are fetched again
    // below, as the old ones belong to the closed page.
    setSetting("ShieldSZWeapon", 1);
    setSetting("ShieldSZCloth", 0);
    open("Panel_role", {{"tab", 5}});
    box1 = dynamic_cast<engine::ui::CheckBox*>(find("Panel_shizhuang", "cbox_1"));
    box2 = dynamic_cast<engine::ui::CheckBox*>(find("Panel_shizhuang", "cbox_2"));
    ASSERT_TRUE(box1 && box2);
    EXPECT_FALSE(box1->isSelected());
    EXPECT_TRUE(box2->isSelected());
}

TEST_F(FashionScreens, BagGridByTabWornCellsAndOneRedrawAfterABurst) {
    define({.name = "霓裳羽衣", .type = 290011, .resource = 1040});
    define({.name = "紫霞仙衣", .type = 290012, .resource = 1041});
    define({.name = "龙吟时装剑", .type = 280011, .resource = 1050});
    define({.name = "轻型盔甲", .type = 30031, .resource = 1030});
    // Position 9 is filled before position 2, yet the grid must list 290011 first. This proves the
    // order comes from the bag position and not from the order of arrival. The armour 30031 must
    // not show on either tab used here.
    setBagCell(9, 290012);
    setBagCell(2, 290011);
    setBagCell(4, 280011);
    setBagCell(5, 30031);
    setBagCell(7, 290099);  // a fashion piece whose definition never arrives
    open("Panel_role", {{"tab", 5}});
    auto grid = Com_pageView::getWidget(find("Panel_shizhuang", "page_bag"));
    ASSERT_TRUE(grid);
    // Collects what the cells of page 1 have drawn, not what the bag holds. That difference is
    // what makes the delayed redraw visible further down. Cells that have drawn nothing are left
    // out, so an empty page gives an empty list.
    auto shownTypes = [&grid] {
        std::vector<int> out;
        for (Widget* w : grid->getItems(1))
            if (Com_item* c = asItemCell(w); c && c->drawnTypeId()) out.push_back(*c->drawnTypeId());
        return out;
    };
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_EQ(shownTypes(), (std::vector<int>{290011, 290012})) << "fashion clothes in bag order, known only";
    EXPECT_EQ(text("txt_pagebag"), items::pageText(1, 1));
    tap(find("Panel_shizhuang", "tab_2"));
    step(0.3);
    EXPECT_EQ(shownTypes(), (std::vector<int>{280011}));
    // No piece of the kind: one empty page.
    setBagCell(4, 0, 0);
    // 0.2 s is longer than the 0.1 s redraw delay, so the grid has settled. An empty kind still
    // counts as one page, which keeps the caption at page 1 of 1 instead of 1 of 0.
    step(0.2);
    EXPECT_EQ(shownTypes(), std::vector<int>{});
    EXPECT_EQ(grid->getTotalPage(), 1);
    EXPECT_EQ(text("txt_pagebag"), items::pageText(1, 1));

    // Putting clothes on: at once in img_pos2; the grid and doll follow 0.1 s after the last change.
    tap(find("Panel_shizhuang", "tab_1"));
    step(0.3);
    EXPECT_EQ(spriteTexture("Panel_shizhuang", "sprite_cloth"), "miniavatar/cloth/1000.png") << "the bare body";
    // Wearing the piece is played as the server would report it: the bag cell empties and the same
    // type appears at the worn position. These are two changes in one burst, and one redraw must
    // cover both.
    setBagCell(2, 0, 0);
    deliver(testserver::state::itemChange({.pos = Const::ITEM_FASHION_CLOTH_POSITION, .type = 290011}));
    frame();
    Com_item* worn = cellIn(find("Panel_shizhuang", "img_pos2"));
    ASSERT_NE(worn, nullptr);
    EXPECT_TRUE(worn->isVisible() && worn->getNetItem() && worn->getNetItem()->mTypeID == 290011);
    EXPECT_EQ(shownTypes(), (std::vector<int>{290011, 290012})) << "not redrawn yet";
    step(0.05);
    setBagCell(11, 0, 0);  // a later change restarts the wait
    // 0.12 s have passed since the clothes were put on but 0.07 s since the later change, so the
    // grid must still be the old one. The next 0.05 s bring the second wait to 0.12 s and the
    // redraw happens. A timer that did not restart would fail here.
    step(0.07);
    EXPECT_EQ(shownTypes(), (std::vector<int>{290011, 290012}));
    step(0.05);
    EXPECT_EQ(shownTypes(), (std::vector<int>{290012}));
    // The doll's picture number is the resource of the definition, 1040 for type 290011, and not
    // the type itself.
    EXPECT_EQ(spriteTexture("Panel_shizhuang", "sprite_cloth"), "miniavatar/cloth/1040.png");
    Com_item* weaponCell = cellIn(find("Panel_shizhuang", "img_pos1"));
    ASSERT_NE(weaponCell, nullptr);
    EXPECT_FALSE(weaponCell->isVisible()) << "empty worn cell hidden";
    // The page asks for the wing with its own name in src. The illusory-outfit page sends the same
    // command with a different src, so the name tells the two requests apart.
    EXPECT_EQ(scriptsTo("newgui.PanelWing.onPanelData").back(),
              (Json{{"cmd", "getWingData"}, {"src", "Panel_shizhuang"}}));
    EXPECT_EQ(spriteTexture("Panel_shizhuang", "sprite_wing"), "miniavatar/wing/1003.png");
}

TEST_F(FashionScreens, WardrobeChangesOnlyASelectedPiece) {
    define({.name = "紫霞仙衣", .type = 290012});
    // Position 1501 shows in the second cell of the first page, so that page counts from 1500.
    // With 16 cells a page and 3 pages the wardrobe has 48 cells.
    setBagCell(1501, 290012);
    open("Panel_fashion_yigui");
    auto grid = Com_pageView::getWidget(find("Panel_fashion_yigui", "page_item"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->getTotalPage(), 3);
    EXPECT_EQ(text("txt_page"), items::pageText(1, 3));
    const auto cells = grid->getItems(1);
    ASSERT_EQ(cells.size(), 16u);
    // No selection: the notice, nothing sent.
    tap("btn_change");
    step(0.4);
    EXPECT_EQ(notices, std::vector<std::string>{"请先选择要更换的时装"});
    // An empty cell takes no selection.
    tap(cells[0]);
    step(0.4);
    EXPECT_FALSE(asItemCell(cells[0])->isSelected());
    tap("btn_change");
    step(0.4);
    // Covers both presses of the change button so far, with nothing tapped and after a tap on an
    // empty cell. An empty cell that could be selected would send a request for type 0 here.
    EXPECT_TRUE(sentInts(np::cReqBagUseItem, 3).empty());
    tap(cells[1]);
    step(0.6);
    EXPECT_TRUE(asItemCell(cells[1])->isSelected());
    tap("btn_change");
    step(0.4);
    EXPECT_EQ(sentInts(np::cReqBagUseItem, 3), (std::vector<std::vector<int32_t>>{{1501, 290012, 1}}));
    // The selected piece has gone since: the notice again.
    setBagCell(1501, 0, 0);
    notices.clear();
    tap("btn_change");
    step(0.4);
    EXPECT_EQ(notices, std::vector<std::string>{"请先选择要更换的时装"});
    EXPECT_EQ(sentInts(np::cReqBagUseItem, 3).size(), 1u);
}

// ---- zodiac and illusory outfits ----

TEST_F(FashionScreens, ZodiacPageOutlivesTheSheetAndFollowsItsCells) {
    // Level 4 is the lowest that opens the zodiac page from the role sheet. The end of this test
    // repeats the tap at level 3 to check the other side of the bound.
    role({{Const::net_zslevel, 4}});
    define({.name = "子鼠", .type = 160001});
    open("Panel_role");
    tap(find("Panel_avatar", "btn_birth"));
    step(0.5);
    tap(find("Panel_avatar", "btn_huanzhuang"));
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_birth"));
    ASSERT_TRUE(panels().isPanelOpened("Panel_huanzhuang"));
    // The twelve cells are built with the page and merely hidden while nothing is worn. A null
    // cell would mean a holder was not filled, which is a different failure from a visible empty
    // cell.
    for (int k = 1; k <= 12; ++k) {
        Com_item* c = cellIn(find("Panel_birth", "img_" + std::to_string(k)));
        ASSERT_NE(c, nullptr) << k;
        EXPECT_FALSE(c->isVisible()) << "nothing worn: hidden " << k;
    }
    // Putting a piece on shows its cell at once.
    deliver(testserver::state::itemChange({.pos = Const::birthPoses[0], .type = 160001}));
    frame();
    EXPECT_TRUE(cellIn(find("Panel_birth", "img_1"))->isVisible());
    // Taking a piece off arrives as a change of the same position with type 0 and number 0. One
    // frame is enough for the cell to hide, unlike the bag grid of the fashion page, which waits.
    deliver(testserver::state::itemChange({.pos = Const::birthPoses[0], .type = 0, .number = 0, .showFlag = 0}));
    frame();
    EXPECT_FALSE(cellIn(find("Panel_birth", "img_1"))->isVisible());
    // The description toggles.
    EXPECT_FALSE(shown("box_desp"));
    tap(find("Panel_birth", "btn_desp"));
    step(0.4);
    EXPECT_TRUE(find("Panel_birth", "box_desp")->isVisible());
    tap(find("Panel_birth", "btn_desp"));
    step(0.4);
    EXPECT_FALSE(find("Panel_birth", "box_desp")->isVisible());
    EXPECT_EQ(scriptsTo("newgui.PanelWing.onPanelData").back(),
              (Json{{"cmd", "getWingData"}, {"src", "Panel_huanzhuang"}}));
    // Closing the sheet: the illusory outfits go with it, the zodiac page stays.
    panels().close("Panel_role", true);
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_huanzhuang"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_birth"));
    // The zodiac page has to be closed by hand, as it outlived the sheet. Left open, it would make
    // the check after the tap at level 3 fail for the wrong reason.
    panels().close("Panel_birth", true);
    step(1);
    // Below rebirth level 4 the role page gives a notice instead.
    role({{Const::net_zslevel, 3}});
    open("Panel_role");
    tap(find("Panel_avatar", "btn_birth"));
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_birth"));
}

TEST_F(FashionScreens, IllusoryOutfitsShowTheOrdinaryDollAndCloseWithTheBackButton) {
    define({.name = "幻影之刃", .type = 310001});
    define({.name = "轻型盔甲", .type = 30031, .resource = 1030});
    define({.name = "霓裳羽衣", .type = 290011, .resource = 1040});
    // Ordinary armour and fashion clothes are worn together so that the doll has to choose. On
    // this page the picture must come from the armour, resource 1030, while 1040 would mean the
    // fashion piece had covered it.
    setBagCell(Const::ITEM_CLOTH_POSITION, 30031);
    setBagCell(Const::ITEM_FASHION_CLOTH_POSITION, 290011);
    // Index 2 of the position table belongs to img_3: the table counts from 0 and the widgets from
    // 1. The neighbour img_1 must stay hidden.
    setBagCell(Const::huanZhuangPoses[2], 310001);
    open("Panel_huanzhuang");
    EXPECT_EQ(spriteTexture("Panel_huanzhuang", "sprite_cloth"), "miniavatar/cloth/1030.png") << "not the fashion";
    EXPECT_TRUE(cellIn(find("Panel_huanzhuang", "img_3"))->isVisible());
    EXPECT_FALSE(cellIn(find("Panel_huanzhuang", "img_1"))->isVisible());
    // The wing's picture number is 1000 plus curJie, so 5 gives 1005. The reply is pushed to the
    // page by name, and the doll changes without a step of the clock.
    push("Panel_huanzhuang", {{"cmd", "getWingData"}, {"lvInfo", {{"curJie", 5}}}});
    EXPECT_EQ(spriteTexture("Panel_huanzhuang", "sprite_wing"), "miniavatar/wing/1005.png");
    tap(find("Panel_huanzhuang", "btn_fanhui"));
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_huanzhuang"));
}

// ---- rebirth ----

TEST_F(FashionScreens, RebirthLevelBrightnessAndColours) {
    role({{Const::net_level, 70}});
    openRebirth();
    ASSERT_TRUE(panels().isPanelOpened("Panel_reborn"));
    ASSERT_FALSE(scriptsTo("newgui.PanelReborn.onPanelData").empty());
    // The page's first request announces the opening. Checking the front of the list shows nothing
    // was sent to this script before it.
    EXPECT_EQ(scriptsTo("newgui.PanelReborn.onPanelData").front(), (Json{{"cmd", "onOpen"}}));
    struct Case {
        const char* what;
        int lvzs, lvmax, needExp, hasExp, needLv;
        const char* need;
        bool needLvShown, needLvGreen, hasGreen, bright;
    };
    // The role is level 70. The level text is green from needLv 70 on and red at 71 or 80. The
    // experience text is green when hasExp reaches needExp: 100 of 100 is enough, 299 of 300 is
    // not. The button's brightness follows experience alone, so the second row is bright with its
    // level short. At the highest level the level text is hidden and the button is dim even with
    // 900 of 100.
    const Case cases[] = {
        {"highest level", 5, 5, 100, 900, 60, "转生等级已满", false, false, true, false},
        {"experience enough, level short", 2, 5, 100, 100, 80, "100", true, false, true, true},
        {"level enough, experience short", 2, 5, 300, 299, 70, "300", true, true, false, false},
        {"both short", 0, 5, 300, 0, 71, "300", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        push("Panel_reborn", {{"cmd", "getZsData"},
                              {"lvzs", c.lvzs},
                              {"lvmax", c.lvmax},
                              {"needExp", c.needExp},
                              {"hasExp", c.hasExp},
                              {"needLv", c.needLv}});
        EXPECT_EQ(text("txt_need"), c.need);
        EXPECT_EQ(find("Panel_reborn", "txt_needLv")->isVisible(), c.needLvShown);
        // A hidden level text may keep its old wording and colour, so both are compared only when
        // it shows.
        if (c.needLvShown) {
            EXPECT_EQ(text("txt_needLv"), "需等级达到" + std::to_string(c.needLv) + "级");
            EXPECT_TRUE(c.needLvGreen ? green(colour("txt_needLv")) : red(colour("txt_needLv")));
        }
        EXPECT_EQ(text("txt_has"), std::to_string(c.hasExp));
        EXPECT_TRUE(c.hasGreen ? green(colour("txt_has")) : red(colour("txt_has")));
        EXPECT_EQ(bright("btn_reborn"), c.bright);
    }
    // A dim button sends too, and locks for 0.3 s.
    clearScriptRequests();
    tap("btn_reborn");
    EXPECT_EQ(scriptsTo("newgui.PanelReborn.onPanelData"), (std::vector<Json>{{{"cmd", "reborn"}}}));
    EXPECT_FALSE(find("Panel_reborn", "btn_reborn")->isTouchEnabled());
    EXPECT_FALSE(bright("btn_reborn")) << "locked without greying: still the dim of the reply";
    step(0.4);
    EXPECT_TRUE(find("Panel_reborn", "btn_reborn")->isTouchEnabled());
    // The level picture takes the rebirth level's picture; attributes show their labels.
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("images/ui_com.plist"));
    push("Panel_reborn", {{"cmd", "getZsAttr"},
                          {"nowAttr", Json::array({{{"k", "mHpMax"}, {"v", 200}}})},
                          {"nxtAttr", Json::array({{{"k", "mHpMax"}, {"v", 400}}, {{"k", "mDCMax"}, {"v", 10}}})}});
    push("Panel_reborn", {{"cmd", "getZsData"}, {"lvzs", 3}, {"lvmax", 5}, {"needExp", 1}, {"hasExp", 1}, {"needLv", 1}});
    // A reply with another command must be ignored even though it carries a level. If it were
    // read, the picture below would be img_zs_1.png instead of img_zs_3.png.
    push("Panel_reborn", {{"cmd", "other"}, {"lvzs", 1}});
    step(0.5);
    const auto now = rows("Panel_reborn", "list_nowAttr"), next = rows("Panel_reborn", "list_nextAttr");
    ASSERT_EQ(now.size(), 1u);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(textOf(now[0], "txt_name"), "生命:");
    EXPECT_EQ(textOf(next[1], "txt_name"), "攻击:");
    EXPECT_EQ(textOf(next[1], "txt_value"), "10");
    auto* pic = dynamic_cast<engine::ui::ImageView*>(find("Panel_reborn", "img_lvzs"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getPicture().name(), "img_zs_3.png");
    push("Panel_reborn", {{"cmd", "getZsData"}, {"lvzs", 99}, {"lvmax", 100}, {"needExp", 1}, {"hasExp", 1}, {"needLv", 1}});
    EXPECT_EQ(pic->getPicture().name(), "img_zs_3.png") << "no such picture: unchanged";
    engine::SpriteFrameCache::instance().removeSpriteFramesFromFile("images/ui_com.plist");
}

TEST_F(FashionScreens, LevelExchangeCaptionsAndWanAmounts) {
    openRebirth();
    struct Case {
        const char* what;
        int nowLv, maxDh, alreadyDh, needGold, hasGold, needLv;
        const char* left;
        const char* cost;
        bool costGreen, bright;
    };
    // The exchanges left are maxDh minus alreadyDh, so 5 - 2 shows 3. The button is bright when
    // some are left, the gold suffices and the level lies above needLv. The last row has plenty of
    // gold and exchanges, but level 80 against a bound of 80 is still dim. The cost colour looks
    // at gold alone, so the second row is green with a dim button.
    const Case cases[] = {
        {"all met", 81, 5, 2, 20000, 20000, 80, "3", "2万", true, true},
        {"no exchanges left", 81, 5, 5, 20000, 90000, 80, "0", "2万", true, false},
        {"gold short, below 10000", 81, 5, 0, 5000, 4999, 80, "5", "0万", false, false},
        {"level equal to the bound", 80, 5, 0, 120000, 200000, 80, "5", "12万", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        push("Panel_reborn", {{"cmd", "getDuihuanData"},
                              {"nowLv", c.nowLv},
                              {"nxtLv", c.nowLv - 1},
                              {"getXw", 500},
                              {"maxDh", c.maxDh},
                              {"alreadyDh", c.alreadyDh},
                              {"needGold", c.needGold},
                              {"hasGold", c.hasGold},
                              {"needLv", c.needLv}});
        EXPECT_EQ(text("txt_lvnow"), std::to_string(c.nowLv));
        EXPECT_EQ(text("txt_lvnext"), std::to_string(c.nowLv - 1));
        EXPECT_EQ(text("txt_xiuwei"), "500");
        EXPECT_EQ(text("txt_cishu"), c.left);
        EXPECT_EQ(text("txt_xiaohao"), c.cost);
        EXPECT_TRUE(c.costGreen ? green(colour("txt_xiaohao")) : red(colour("txt_xiaohao")));
        EXPECT_EQ(bright("btn_duihuan"), c.bright);
    }
    clearScriptRequests();
    tap("btn_duihuan");
    EXPECT_EQ(scriptsTo("newgui.PanelReborn.onPanelData"), (std::vector<Json>{{{"cmd", "duihuanByLv"}}}))
        << "a dim button sends too";
    // The amount is cut to whole units of 10000 and not rounded: 129999 gives 12, where rounding
    // would give 13. The sale dialog's goldText keeps the fraction instead.
    EXPECT_EQ(itempages::wanText(9999), "0万");
    EXPECT_EQ(itempages::wanText(129999), "12万");
}

TEST_F(FashionScreens, ShopCaptionsAndTheBuyLock) {
    openRebirth();
    // The four goods cover the caption choice. Usable and none held reads buy and use; usable with
    // 2 held reads use; not usable reads buy. The second item leaves canUse out and holds 3, yet
    // reads buy, so a missing flag counts as 0. The last leaves hasNum out.
    push("Panel_reborn", {{"cmd", "getShopData"},
                          {"data", Json::array({{{"name", "经验丹"}, {"price", 200}, {"mType", "vcoin"}, {"canUse", 1}, {"hasNum", 0}},
                                                {{"name", "强化石"}, {"price", 50000}, {"mType", "gold"}, {"hasNum", 3}},
                                                {{"name", "金创药"}, {"price", 20}, {"mType", "bcoin"}, {"canUse", 1}, {"hasNum", 2}},
                                                {{"name", "魔法药"}, {"price", 5}, {"mType", "gold"}, {"canUse", 0}}})}});
    step(0.5);
    const auto shop = rows("Panel_reborn", "list_shop");
    ASSERT_EQ(shop.size(), 4u);
    const char* captions[] = {"购买并使用", "购买", "使用", "购买"};
    for (size_t i = 0; i < shop.size(); ++i) EXPECT_EQ(textOf(shop[i], "btn_buy"), captions[i]) << i;
    EXPECT_EQ(textOf(shop[1], "txt_name"), "强化石");
    EXPECT_EQ(textOf(shop[1], "txt_price"), "50000");
    clearScriptRequests();
    Widget* buy = Widget::seekWidgetByName(shop[1], "btn_buy");
    tap(buy);
    EXPECT_EQ(scriptsTo("newgui.PanelReborn.onPanelData"), (std::vector<Json>{{{"cmd", "buyItem"}, {"name", "强化石"}}}));
    // The two steps bracket the lock: at 0.45 s the button still refuses touches, at 0.55 s it
    // takes them again. The second tap then brings the count of requests to 2, because the list
    // was not cleared in between.
    step(0.45);
    EXPECT_FALSE(buy->isTouchEnabled()) << "locked for 0.5 s";
    EXPECT_TRUE(buy->isBright()) << "without greying";
    step(0.1);
    EXPECT_TRUE(buy->isTouchEnabled());
    tap(buy);
    EXPECT_EQ(scriptsTo("newgui.PanelReborn.onPanelData").size(), 2u);
}

TEST_F(FashionScreens, RebirthThroughTheTestServer) {
    role({{Const::net_level, 70}});
    openRebirth();
    // The demo state: rebirth level 0 of 5, 25000 experience of 10000 needed.
    EXPECT_EQ(text("txt_need"), "10000");
    EXPECT_EQ(text("txt_has"), "25000");
    EXPECT_TRUE(bright("btn_reborn"));
    // The server takes the 10000 needed from the 25000 held, which leaves 15000. The next rebirth
    // needs 20000, so the button turns dim with the same reply.
    tap("btn_reborn");
    step(0.5);
    EXPECT_EQ(text("txt_has"), "15000");
    EXPECT_EQ(text("txt_need"), "20000");
    EXPECT_FALSE(bright("btn_reborn"));
    EXPECT_NE(std::find(notices.begin(), notices.end(), "转生成功，当前" + num("1") + "转"), notices.end());
}

// ---- job change ----

TEST_F(FashionScreens, GrantsByRebirthLevelAndSkillExperience) {
    struct Case {
        int job, zs;
        std::map<int, NetSkill> skills;
        int points;
        int64_t boxes;
    };
    // Points follow the rebirth level unevenly: 3 gives 400, 9 gives 3200, 11 and 16 both give
    // 6400, and 17 gives 0. Boxes depend on the job as well as the skill: skill 201 at level 10
    // gives none to job 100 in the second row. In the last two rows the role has no skills, which
    // must read as 0 boxes.
    const Case cases[] = {
        {100, 3, {{101, {101, 4, 2500, 0}}}, 400, 17},
        {100, 0, {{101, {101, 1, 0, 0}}, {201, {201, 10, 0, 0}}}, 0, 0},
        {101, 17, {{201, {201, 10, 1, 0}}, {207, {207, 2, 4000, 0}}, {100, {100, 5, 9000, 0}}}, 0, 425 + 1 + 1 + 2},
        {102, 16, {{307, {307, 11, 2001, 0}}, {308, {308, 3, 0, 0}}}, 6400, 2},
        {102, 11, {}, 6400, 0},
        {101, 9, {}, 3200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.job) + " rebirth " + std::to_string(c.zs));
        role({{Const::net_job, c.job}, {Const::net_zslevel, c.zs}});
        // The whole skill map is replaced, so skills of the case before cannot add boxes to this
        // one. It is set before the panel opens and the prompt is built.
        net().state().m_netSkill = c.skills;
        push("openPanel", {{"name", "Panel_changejob"}});
        step(0.5);
        clearScriptRequests();
        tap(find("Panel_changejob", "btn_gn1"));
        step(0.5);
        ASSERT_TRUE(promptOpen());
        // The message is checked against the markup function and then against the written-out
        // words. The function alone would agree with itself even if its wording were wrong.
        EXPECT_NE(text("rich_msg").find(itempages::grantMarkup(c.points, c.boxes)), std::string::npos);
        EXPECT_NE(text("rich_msg").find("装备互换积分" + std::to_string(c.points) + "点"), std::string::npos);
        EXPECT_NE(text("rich_msg").find("职业技能宝箱" + std::to_string(c.boxes) + "个"), std::string::npos);
        // The first button offers the lowest job that is not the role's own: 101 for job 100,
        // otherwise 100. The same number must go out as the index of the request.
        const int first = c.job == 100 ? 101 : 100;
        EXPECT_EQ(text("btn_ok"), "转职" + itempages::jobTitle(first));
        // Cancelling comes first, so the later list of exactly one request proves that OK sent it.
        // It also shows that the prompt can be opened a second time.
        tap(find("Panel_prompt", "btn_cancel"));
        step(0.5);
        EXPECT_TRUE(scriptsTo("npc.changejob.onPanelData").empty()) << "cancel sends nothing";
        tap(find("Panel_changejob", "btn_gn1"));
        step(0.5);
        tap(find("Panel_prompt", "btn_ok"));
        step(0.5);
        EXPECT_EQ(scriptsTo("npc.changejob.onPanelData"), (std::vector<Json>{{{"cmd", "reqChange"}, {"index", first}}}));
        panels().close("Panel_changejob", true);
        step(1);
    }
}

TEST_F(FashionScreens, ButtonTitlesPerJob) {
    struct Case {
        int job;
        const char* gn1;
        const char* gn2;
    };
    // The two buttons list the other jobs in the order 100, 101, 102, leaving out the role's own.
    const Case cases[] = {{100, "转职为法师", "转职为道士"}, {101, "转职为战士", "转职为道士"}, {102, "转职为战士", "转职为法师"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        role({{Const::net_job, c.job}});
        push("openPanel", {{"name", "Panel_changejob"}});
        step(0.5);
        EXPECT_EQ(text("btn_gn1"), c.gn1);
        EXPECT_EQ(text("btn_gn2"), c.gn2);
        EXPECT_EQ(text("btn_gn3"), "装备兑换");
        panels().close("Panel_changejob", true);
        step(1);
    }
    // A job outside the three: the layout's buttons without actions.
    role({{Const::net_job, 0}});
    push("openPanel", {{"name", "Panel_changejob"}});
    step(0.5);
    const std::string layoutTitle = text("btn_gn1");
    EXPECT_EQ(layoutTitle.find("转职为"), std::string::npos);
    clearScriptRequests();
    for (const char* b : {"btn_gn1", "btn_gn2", "btn_gn3"}) {
        tap(find("Panel_changejob", b));
        step(0.5);
    }
    EXPECT_FALSE(promptOpen());
    EXPECT_TRUE(scriptsTo("npc.changejob.onPanelData").empty());
    panels().close("Panel_changejob", true);
    step(1);
    // The exchange button asks the server, which opens the exchange screen.
    role({{Const::net_job, 100}});
    push("openPanel", {{"name", "Panel_changejob"}});
    step(0.5);
    // The client does not open the exchange itself; it sends openDuihuan and the test server
    // answers with the panel. The ledger is fresh, so the server knows of no former job and the
    // screen comes up as a preview.
    tap(find("Panel_changejob", "btn_gn3"));
    step(0.5);
    EXPECT_EQ(scriptsTo("npc.changejob.onPanelData"), (std::vector<Json>{{{"cmd", "openDuihuan"}}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_cjob_equip"));
    EXPECT_TRUE(find("Panel_cjob_equip", "box_chose_job")->isVisible()) << "no job change yet: the preview";
}

TEST_F(FashionScreens, ExchangeRowsForOldAndNewJobAndTheRequest) {
    // A former taoist, now a mage, with two taoist tier-1 boots in the bag.
    role({{Const::net_job, 101}, {Const::net_gender, 200}});
    define({.name = "道士战靴", .type = 100022, .zsLevel = 1, .job = 102});
    define({.name = "法师战靴", .type = 100021, .zsLevel = 1, .job = 101});
    define({.name = "道士头盔", .type = 42028, .zsLevel = 14, .job = 102});  // beyond the 13 tiers
    // Two equal pieces are put in, the higher position first. The request below has to name
    // position 5, which fails if the screen takes the piece that arrived first or the last one it
    // finds.
    setBagCell(12, 100022);
    setBagCell(5, 100022);
    setBagCell(7, 42028);
    push("openPanel", {{"name", "Panel_cjob_equip"}, {"event", {{"perjob", 102}, {"jifen", 20}}}});
    step(0.5);
    EXPECT_FALSE(find("Panel_cjob_equip", "box_chose_job")->isVisible());
    EXPECT_EQ(text("txt_jifen"), "20");
    const auto tiers = rows("Panel_cjob_equip", "list_equip");
    ASSERT_EQ(tiers.size(), 13u);
    EXPECT_EQ(textOf(tiers[0], "btn_tier"), "1转装备");
    EXPECT_NE(dots()->hasRedNode(engine::NodeRef(tiers[0])), nullptr) << "tier 1 holds a piece";
    for (size_t t = 1; t < tiers.size(); ++t) EXPECT_EQ(dots()->hasRedNode(engine::NodeRef(tiers[t])), nullptr) << t + 1;
    auto award = rows("Panel_cjob_equip", "list_award");
    ASSERT_EQ(award.size(), 8u);
    // The last row is the boots. The old piece 100022 belongs to job 102 and the offered 100021 to
    // job 101: a warrior piece 100020 plus the job's distance from 100. The trade costs 16 of the
    // 20 points, so the button is bright.
    Com_item* offered = cellIn(Widget::seekWidgetByName(award[7], "item_hc"));
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->getItemID(), 100021);
    EXPECT_EQ(textOf(award[7], "txt_neednum"), "道士战靴");
    EXPECT_EQ(textOf(award[7], "txt_havenum"), "装备兑换积分*16");
    EXPECT_EQ(textOf(award[7], "txt_itemname"), "法师战靴");
    Widget* trade = Widget::seekWidgetByName(award[7], "btnMerge");
    EXPECT_TRUE(trade->isBright());
    EXPECT_FALSE(Widget::seekWidgetByName(award[0], "btnMerge")->isBright()) << "no weapon in the bag";
    clearScriptRequests();
    // A dim trade behaves in two ways. With no piece in the bag the tap sends nothing, as here;
    // with a piece but too few points it still asks the server, as checked at the end.
    tap(Widget::seekWidgetByName(award[0], "btnMerge"));
    step(0.6);
    EXPECT_TRUE(scriptsTo("npc.changejob.onPanelData").empty()) << "no piece: nothing sent";
    showRow("Panel_cjob_equip", "list_award", 7);
    tap(trade);
    // Tier and row are counted from 1 in the request, so tiers[0] and award[7] become mTab 1 and
    // mIndex 8.
    EXPECT_EQ(scriptsTo("npc.changejob.onPanelData"),
              (std::vector<Json>{{{"cmd", "resDuihuan"}, {"mTab", 1}, {"mIndex", 8}, {"typeId", 100022}, {"pos", 5}}}))
        << "the lower bag position";
    // Points fall short: dim, but still asked.
    push("Panel_cjob_equip", {{"cmd", "freshJifen"}, {"jifen", 15}});
    step(0.3);
    EXPECT_EQ(text("txt_jifen"), "15");
    step(0.5);
    // 15 points are one short of the 16 needed, so the trade must turn dim. The rows are fetched
    // again afterwards, because the earlier pointers may belong to a list that has been filled
    // anew.
    push("Panel_cjob_equip", {{"cmd", "freshJifen"}, {"jifen", 15}, {"pjob", 102}});
    step(0.5);
    award = rows("Panel_cjob_equip", "list_award");
    trade = Widget::seekWidgetByName(award[7], "btnMerge");
    EXPECT_FALSE(trade->isBright());
    clearScriptRequests();
    showRow("Panel_cjob_equip", "list_award", 7);
    tap(trade);
    EXPECT_EQ(scriptsTo("npc.changejob.onPanelData").size(), 1u);
}

TEST_F(FashionScreens, FemaleClothesAndThePreviewChooser) {
    // A female former warrior, now a mage: the clothes row trades the +5000 pieces.
    role({{Const::net_job, 101}, {Const::net_gender, 201}});
    define({.name = "战士女衣", .type = 35018, .zsLevel = 1, .job = 100});
    push("openPanel", {{"name", "Panel_cjob_equip"}, {"event", {{"perjob", 100}, {"jifen", 0}}}});
    step(0.5);
    auto award = rows("Panel_cjob_equip", "list_award");
    ASSERT_EQ(award.size(), 8u);
    // For a woman the clothes id gains 5000: the warrior base 30018 becomes 35018 for the old
    // piece, and 35019 for the mage. The weapon in row 0 gains the job offset alone, so it is
    // 20019.
    EXPECT_EQ(cellIn(Widget::seekWidgetByName(award[1], "item_hc"))->getItemID(), 35019);
    EXPECT_EQ(textOf(award[1], "txt_neednum"), "战士女衣");
    EXPECT_EQ(cellIn(Widget::seekWidgetByName(award[0], "item_hc"))->getItemID(), 20019) << "a weapon is not adjusted";
    panels().close("Panel_cjob_equip", true);
    step(1);

    // Before any job change: the preview, every trade greyed, the chooser changing the offers.
    role({{Const::net_job, 100}, {Const::net_gender, 200}});
    // A former job of 0 means no change has been made. The 999 points are there so that greyed
    // trades cannot be blamed on a lack of points.
    push("openPanel", {{"name", "Panel_cjob_equip"}, {"event", {{"perjob", 0}, {"jifen", 999}}}});
    step(0.5);
    EXPECT_TRUE(find("Panel_cjob_equip", "box_chose_job")->isVisible());
    EXPECT_EQ(text("txt_job"), std::string(Const::job_name(101)));
    EXPECT_EQ(text("txt_cur_job"), std::string(Const::job_name(100)));
    award = rows("Panel_cjob_equip", "list_award");
    // In the preview the buttons also refuse touches. This differs from a trade that is dim for
    // want of points, which still takes a tap.
    for (Widget* r : award) {
        Widget* b = Widget::seekWidgetByName(r, "btnMerge");
        EXPECT_FALSE(b->isBright());
        EXPECT_FALSE(b->isTouchEnabled());
    }
    EXPECT_EQ(cellIn(Widget::seekWidgetByName(award[0], "item_hc"))->getItemID(), 20019);
    EXPECT_FALSE(find("Panel_cjob_equip", "list_job")->isVisible());
    tap(find("Panel_cjob_equip", "btn_chose_job"));
    step(0.5);
    EXPECT_TRUE(find("Panel_cjob_equip", "list_job")->isVisible());
    EXPECT_TRUE(find("Panel_cjob_equip", "box_hide")->isVisible());
    const auto jobs = rows("Panel_cjob_equip", "list_job");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(textOf(jobs[0], "btn_job"), "转职为" + std::string(Const::job_name(101)));
    EXPECT_EQ(textOf(jobs[1], "btn_job"), "转职为" + std::string(Const::job_name(102)));
    tap(jobs[1]);
    step(0.5);
    EXPECT_FALSE(find("Panel_cjob_equip", "list_job")->isVisible());
    EXPECT_EQ(text("txt_job"), std::string(Const::job_name(102)));
    award = rows("Panel_cjob_equip", "list_award");
    EXPECT_EQ(cellIn(Widget::seekWidgetByName(award[0], "item_hc"))->getItemID(), 20020);
    // Another tier keeps the chosen job.
    const auto tiers = rows("Panel_cjob_equip", "list_equip");
    // The third tier has six rows. Its third row must show 21026, the piece for the chosen job
    // 102; 21025 would mean the choice had fallen back to job 101.
    tap(tiers[2]);
    step(0.5);
    award = rows("Panel_cjob_equip", "list_award");
    ASSERT_EQ(award.size(), 6u);
    EXPECT_EQ(cellIn(Widget::seekWidgetByName(award[2], "item_hc"))->getItemID(), 21026);
}

TEST_F(FashionScreens, JobChangeAndExchangeThroughTheTestServer) {
    // The server grants points from its own ledger, not from the role's properties, so the rebirth
    // level has to be set in both places.
    testserver::script::fashionLedger(0).lvzs = 1;  // 100 points for a change
    role({{Const::net_job, 100}, {Const::net_gender, 200}, {Const::net_zslevel, 1}});
    define({.name = "战士战靴", .type = 100020, .zsLevel = 1, .job = 100});
    define({.name = "法师战靴", .type = 100021, .zsLevel = 1, .job = 101});
    setBagCell(3, 100020);
    net().PushLuaTable("npc.changejob.onPanelData", Json({{"cmd", "reqOpen"}}).dump());
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_changejob"));
    tap(find("Panel_changejob", "btn_gn1"));
    step(0.5);
    tap(find("Panel_prompt", "btn_ok"));
    step(0.5);
    EXPECT_NE(std::find(notices.begin(), notices.end(), "转职成功，获得装备互换积分" + num("100") + "点"), notices.end());
    // The server's change reaches the role as a mage; the exchange screen opens with the points.
    role({{Const::net_job, 101}, {Const::net_gender, 200}, {Const::net_zslevel, 1}});
    tap(find("Panel_changejob", "btn_gn3"));
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_cjob_equip"));
    EXPECT_EQ(text("txt_jifen"), "100");
    EXPECT_FALSE(find("Panel_cjob_equip", "box_chose_job")->isVisible());
    auto award = rows("Panel_cjob_equip", "list_award");
    ASSERT_EQ(award.size(), 8u);
    showRow("Panel_cjob_equip", "list_award", 7);
    tap(Widget::seekWidgetByName(award[7], "btnMerge"));
    step(0.5);
    // Earlier requests of this test are still in the list, so the last one is compared instead of
    // the whole.
    EXPECT_EQ(scriptsTo("npc.changejob.onPanelData").back(),
              (Json{{"cmd", "resDuihuan"}, {"mTab", 1}, {"mIndex", 8}, {"typeId", 100020}, {"pos", 3}}));
    // Answered as an item change and fresh points: the mage's boots in the bag, no warrior piece left.
    ASSERT_NE(net().getNetItem(3), nullptr);
    EXPECT_EQ(net().getNetItem(3)->mTypeID, 100021);
    // The boots cost 16, so 100 - 16 leaves 84. The first tier's red dot must go as well: the
    // mage's boots now at position 3 do not count, since the dot looks for pieces of the former
    // job.
    EXPECT_EQ(text("txt_jifen"), "84");
    const auto tiers = rows("Panel_cjob_equip", "list_equip");
    ASSERT_FALSE(tiers.empty());
    EXPECT_EQ(dots()->hasRedNode(engine::NodeRef(tiers[0])), nullptr);
    // The same piece again: refused by the server, nothing changes.
    notices.clear();
    // Sent straight to the server, past the screen, because it names the mage's boots as the piece
    // to give away. The server has to check the type itself, refuse with a notice and leave the
    // item at position 3 alone.
    net().PushLuaTable("npc.changejob.onPanelData",
                       Json({{"cmd", "resDuihuan"}, {"mTab", 1}, {"mIndex", 8}, {"typeId", 100021}, {"pos", 3}}).dump());
    step(0.5);
    EXPECT_EQ(notices, std::vector<std::string>{"兑换数据有误"});
    EXPECT_EQ(net().getNetItem(3)->mTypeID, 100021);
}

TEST_F(FashionScreens, ExchangeTableShape) {
    const auto& tiers = itempages::exchangeTiers();
    // The rows of each of the 13 tiers. Requests name a trade by tier and row number, so a row
    // added or dropped in the middle would shift the meaning of those after it.
    const size_t sizes[] = {8, 8, 6, 18, 6, 18, 6, 18, 6, 18, 2, 6, 6};
    for (size_t t = 0; t < tiers.size(); ++t) EXPECT_EQ(tiers[t].size(), sizes[t]) << t + 1;
    EXPECT_EQ(tiers[3][6].warriorId, 41026);
    EXPECT_EQ(tiers[3][6].points, 96);
    EXPECT_EQ(tiers[3][17].warriorId, 102026);
    EXPECT_EQ(tiers[3][17].points, 192);
    EXPECT_EQ(tiers[8][4].warriorId, 31033);
    EXPECT_EQ(tiers[8][4].points, 4800);
    EXPECT_EQ(tiers[12][5].warriorId, 100041);
    EXPECT_EQ(tiers[12][5].points, 1536);
    // 31024 plus 5000 for a woman's clothes plus 2 for job 102 gives 36026. The boots below gain
    // the 2 alone, although the gender is the same.
    EXPECT_EQ(itempages::pieceOf(31024, 102, 201), 36026) << "divine clothes of a female taoist";
    EXPECT_EQ(itempages::pieceOf(100020, 102, 201), 100022);
}

// ---- NPC sale ----

class SaleDialog : public FashionScreens {
protected:
    // The third entry has neither name nor count and must be skipped, so row 2 of the list is the
    // fourth entry. That one has nothing to sell, which the bounds test relies on.
    void openSale() {
        push("openPanel", {{"name", "Panel_huishou"},
                           {"event", {{"item_data", Json::array({{{"item", "金创药"}, {"num", 5}, {"gold", 3000}},
                                                                 {{"item", "魔法药"}, {"num", 10}, {"gold", 1000}},
                                                                 {"not an entry"},
                                                                 {{"item", "空瓶"}, {"num", 0}, {"gold", 1}}})}}}});
        step(0.5);
    }
    // Opens the list, taps a row and waits 0.4 s, longer than the 0.3 s for which the rows are
    // locked. The assertion leaves this helper alone, so a missing row is reported but the calling
    // test goes on.
    void pick(size_t row) {
        tap(find("Panel_huishou", "box_touch"));
        step(0.1);
        const auto list = rows("Panel_huishou", "list_items");
        ASSERT_GT(list.size(), row);
        tap(list[row]);
        step(0.4);
    }
    // Starts a touch in the middle of the widget and leaves the finger down, which a tap cannot
    // do. The dispatcher wants world coordinates, hence the conversion. Touch id 0 has to be the
    // same in release, or the touch would never end.
    void press(const char* name) {
        Widget* w = find("Panel_huishou", name);
        const engine::Size sz = w->getContentSize();
        engine::director().eventDispatcher().touchBegan(0, w->convertToWorldSpace({sz.width / 2, sz.height / 2}));
        frame();
    }
    void release(const char* name) {
        Widget* w = find("Panel_huishou", name);
        const engine::Size sz = w->getContentSize();
        engine::director().eventDispatcher().touchEnded(0, w->convertToWorldSpace({sz.width / 2, sz.height / 2}));
        frame();
    }
    std::vector<Json> sales() const { return scriptsTo("npc.huishou.onPanelData"); }
};

TEST_F(SaleDialog, PickingCountsAndGoldText) {
    openSale();
    EXPECT_EQ(text("txt_gold"), "金币*0");
    tap(find("Panel_huishou", "box_touch"));
    step(0.1);
    EXPECT_TRUE(shown("box_list"));
    const auto list = rows("Panel_huishou", "list_items");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(textOf(list[0], "btn_item"), "金创药");
    EXPECT_EQ(textOf(list[2], "btn_item"), "空瓶");
    tap(list[0]);
    step(0.1);
    EXPECT_FALSE(shown("box_list"));
    EXPECT_TRUE(shown("box_num"));
    EXPECT_EQ(text("txt_item"), "金创药");
    // Picking an item starts with the full count held, 5. At 3000 each that is 15000, shown as 1.5
    // units of 10000; one less gives 12000 and 1.2.
    EXPECT_EQ(text("txt_input"), "5");
    EXPECT_EQ(text("txt_gold"), "金币1.5万");
    EXPECT_FALSE(list[1]->isTouchEnabled()) << "rows locked for 0.3 s";
    step(0.3);
    EXPECT_TRUE(list[1]->isTouchEnabled());
    tap("btn_dec");
    EXPECT_EQ(text("txt_input"), "4");
    EXPECT_EQ(text("txt_gold"), "金币1.2万");
    // Starting at 4, three taps reach 1 and the fourth is refused. That gives exactly one notice
    // and leaves the count where it was.
    for (int i = 0; i < 4; ++i) {
        step(0.4);
        tap("btn_dec");
    }
    EXPECT_EQ(text("txt_input"), "1");
    EXPECT_EQ(notices, std::vector<std::string>{"数量不能少于" + num("1")});
    // Plus at the bound: the notice and the count kept.
    step(0.4);
    tap("btn_huishou");
    EXPECT_EQ(sales(), (std::vector<Json>{{{"actionid", "reqHuishou"}, {"item", "金创药"}, {"num", 1}}}));
    // Gold texts of many significant digits and of fractions.
    EXPECT_EQ(itempages::goldText(3000, 4), "金币1.2万");
    EXPECT_EQ(itempages::goldText(20000, 1), "金币2万");
    EXPECT_EQ(itempages::goldText(2500, 1), "金币0.25万");
    EXPECT_EQ(itempages::goldText(1, 3), "金币0.0003万");
    EXPECT_EQ(itempages::goldText(12345678901234567.0, 1), "金币1234567890123.5万") << "14 significant digits";
}

TEST_F(SaleDialog, HoldingPlusRepeatsUnderTheSteppedClock) {
    openSale();
    pick(1);  // 魔法药, 10 held
    EXPECT_EQ(text("txt_input"), "10");
    // The count is already at the 10 held, so the press changes nothing and gives the notice at
    // once, before any repeat could start.
    press("btn_add");
    release("btn_add");
    EXPECT_EQ(text("txt_input"), "10");
    EXPECT_EQ(notices, std::vector<std::string>{"数量不能超过" + num("10")});
    notices.clear();
    for (int i = 0; i < 9; ++i) {
        step(0.4);
        tap("btn_dec");
    }
    ASSERT_EQ(text("txt_input"), "1");
    notices.clear();
    // From here the button stays down until the later release. The press itself counts one, 1 to
    // 2. Nothing more happens up to 0.75 s; after that the repeats come about 0.1 s apart, and the
    // first of them changes nothing visible.
    press("btn_add");
    EXPECT_EQ(text("txt_input"), "2") << "at once";
    step(0.75);
    EXPECT_EQ(text("txt_input"), "2");
    step(0.1);  // 0.85 s: the first repeat step shows the value already shown
    EXPECT_EQ(text("txt_input"), "2");
    step(0.11);  // 0.96 s
    EXPECT_EQ(text("txt_input"), "3");
    step(0.11);
    EXPECT_EQ(text("txt_input"), "4");
    EXPECT_EQ(text("txt_gold"), "金币0.4万");
    // Six repeats take the count from 4 to 10. Reaching the bound is allowed without a notice; the
    // next repeat, which would pass it, brings the notice and ends the repeating.
    step(0.11 * 6);  // 1.62 s
    EXPECT_EQ(text("txt_input"), "10");
    EXPECT_TRUE(notices.empty());
    step(0.11);
    EXPECT_EQ(text("txt_input"), "10");
    EXPECT_EQ(notices, std::vector<std::string>{"数量不能超过" + num("10")}) << "passing the bound stops the repeat";
    // The finger is still down, so a repeat that went on would add a notice every tenth of a
    // second. The count of one proves it ended, and the release afterwards must not add to the
    // count either.
    step(1);
    EXPECT_EQ(notices.size(), 1u);
    release("btn_add");
    EXPECT_EQ(text("txt_input"), "10");
    // A release before the repeat starts stops it.
    notices.clear();
    step(0.4);
    tap("btn_dec");
    step(0.4);
    tap("btn_dec");
    // Two taps brought 10 down to 8. The short press adds one, giving 9, and two seconds later it
    // must still be 9. A repeat that outlived the release would have climbed back to 10 and given
    // the notice.
    press("btn_add");
    release("btn_add");
    step(2);
    EXPECT_EQ(text("txt_input"), "9");
    EXPECT_TRUE(notices.empty());
}

TEST_F(SaleDialog, NothingIsSoldOutsideTheBoundsOrAfterAReset) {
    openSale();
    // Nothing chosen: the sale button does nothing.
    tap("btn_huishou");
    EXPECT_TRUE(sales().empty());
    // An entry with nothing to sell: its name, no count box, nothing sent.
    pick(2);
    EXPECT_EQ(text("txt_item"), "空瓶");
    EXPECT_FALSE(shown("box_num"));
    tap("btn_huishou");
    EXPECT_TRUE(sales().empty());
    // A count that does not read as a whole number is 0 and sends nothing.
    pick(0);
    // The text is written straight into the label, because the sale reads its count from there.
    // The entries cover empty text, letters, a fraction, digits followed by a letter and a number
    // too large for 64 bits. Each must read as 0 instead of as its leading digits.
    for (const char* bad : {"", "abc", "3.5", "2x", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        dynamic_cast<engine::ui::Text*>(find("Panel_huishou", "txt_input"))->setString(bad);
        step(0.4);
        tap("btn_huishou");
        EXPECT_TRUE(sales().empty());
    }
    // A sign is accepted but a leading space is not, so the whole text has to be the number. A
    // negative count is passed on as it is, and the bounds check has to deal with it.
    EXPECT_EQ(itempages::parseCount("7"), 7);
    EXPECT_EQ(itempages::parseCount("-2"), -2);
    EXPECT_EQ(itempages::parseCount(" 7"), 0);
    // The server's answer to a sale: the dialog resets; a tap then sends nothing.
    pick(0);
    step(0.4);
    tap("btn_huishou");
    ASSERT_EQ(sales().size(), 1u);
    step(0.5);
    EXPECT_FALSE(shown("box_num"));
    EXPECT_FALSE(shown("box_list"));
    EXPECT_EQ(text("txt_input"), "0");
    EXPECT_EQ(text("txt_item"), "点击选择道具");
    EXPECT_EQ(text("txt_gold"), "金币*0");
    step(0.4);
    tap("btn_huishou");
    EXPECT_EQ(sales().size(), 1u);
    // An empty goods list: the notice, nothing opens.
    push("openPanel", {{"name", "Panel_huishou"}, {"event", {{"item_data", Json::array()}}}});
    step(0.5);
    notices.clear();
    tap(find("Panel_huishou", "box_touch"));
    step(0.1);
    EXPECT_FALSE(shown("box_list"));
    EXPECT_EQ(notices, std::vector<std::string>{"背包中暂无可回收道具"});
    // An opening without goods changes nothing.
    panels().open("Panel_huishou");
    step(0.5);
    tap(find("Panel_huishou", "box_touch"));
    EXPECT_FALSE(shown("box_list"));
}

TEST_F(SaleDialog, TheDemoNpcsLinksOpenTheSaleAndTheJobChange) {
    // The greeting of the local world's demo NPC, as its dialogue shows it.
    const auto file = platform::readFile(testenv::sourceDir() + "/tools/testserver/world/play.json");
    ASSERT_TRUE(file);
    const auto world = platform::decodeJson(*file);
    ASSERT_TRUE(world && world->contains("npcs"));
    std::string talk;
    for (const Json& n : (*world)["npcs"])
        if (n.value("name", std::string()) == "转职使者") talk = n.value("talk", std::string());
    std::vector<std::string> links;
    // Each href=' is six characters long, so the address begins at at + 6 and runs to the next
    // single quote. Searching on from at + 1 finds the following link. The order matters below:
    // the sale comes first, the job change second.
    for (size_t at = talk.find("href='"); at != std::string::npos; at = talk.find("href='", at + 1)) {
        const size_t end = talk.find('\'', at + 6);
        links.push_back(talk.substr(at + 6, end - at - 6));
    }
    ASSERT_EQ(links.size(), 2u) << talk;
    MyUtil::clickUrl(links[0]);
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_huishou"));
    MyUtil::clickUrl(links[1]);
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_changejob"));
}

TEST_F(SaleDialog, TheTestServerPaysGoldAndListsTheRest) {
    // The demo NPC's sale link opens the dialog with the server's stock.
    net().PushLuaTable("npc.huishou.onPanelData", Json({{"actionid", "reqOpen"}}).dump());
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_huishou"));
    pick(0);  // 金创药 x10 at 3000
    EXPECT_EQ(text("txt_input"), "10");
    tap("btn_dec");
    step(0.4);
    tap("btn_huishou");
    step(0.5);
    // Ten were offered and one was taken off, so nine are sold for 27000. The exact amount holds
    // because the purse was emptied before the test.
    EXPECT_EQ(net().state().mCharacter.mGameMoney.value_or(0), 9 * 3000) << "paid into the purse";
    EXPECT_EQ(text("txt_item"), "点击选择道具");
    // The second pick reads the list the server sent after the sale, where 10 - 9 leaves 1. A
    // dialog still using the old goods would show 10.
    pick(0);
    EXPECT_EQ(text("txt_input"), "1") << "the new stock: one left";
}

}  // namespace
