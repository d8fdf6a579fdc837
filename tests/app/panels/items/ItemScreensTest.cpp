// The bag, warehouse, role sheet and role page in the running client under the stepped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/ServiceRecorders.h"
#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/session/Session.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "app/panels/items/ItemScreens.h"
#include "app/panels/items/ItemScreenKit.h"
#include "app/panels/items/Panel_depot.h"
#include "app/panels/items/Panel_role.h"
#include "app/screen/InventoryStand.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/Provided.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/ItemSource.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "engine/ui/Text.h"
#include "native/net/ByteArray.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/script/items.h"

namespace {

namespace np = NetProtocol;
using platform::Json;
using engine::ui::Widget;

// Fixture for the item screen tests. It adds a clean purse and slot ledger for role 0 to the
// shared item screen setup, plus helpers that find cells, decode sent messages and answer the
// prompt dialog. The tests follow one pattern: put state into the client, open a panel, tap, let
// the stepped clock run, then compare what is shown with what was sent.
class ItemScreens : public itemtest::ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        // The ledger and the purse live outside the fixture and are reached by reference, so slots
        // bought or money set by one test would carry over into the next without this reset.
        testserver::script::itemsLedger(0) = {};
        testserver::purseOf(0) = {};
    }
    void TearDown() override {
        // Both globals are set by tests here (the warehouse gate and the doll pictures). Putting
        // them back to 0 keeps the later tests independent of run order.
        G().set("G_ZHIZUN_ZHIZUN", 0.0);
        G().set("G_WEAPON_GENDER_DIFF", 0.0);
        ItemScreenTest::TearDown();
    }

    std::shared_ptr<Com_pageView> grid(const char* panel, const char* name) {
        return Com_pageView::getWidget(find(panel, name));
    }
    // page counts from 1 and i from 0 within that page. The result is null when the grid is
    // missing or i is past the page's end, so a test that dereferences it directly relies on that
    // cell existing.
    Com_item* cellAt(const char* panel, const char* name, int page, int i) {
        auto g = grid(panel, name);
        auto cells = g ? g->getItems(page) : std::vector<Widget*>{};
        return size_t(i) < cells.size() ? asItemCell(cells[size_t(i)]) : nullptr;
    }
    // Collects the first int of each sent message with the given id, in sending order. The id
    // comes first in the message, so it has to be read before the payload; anything after the
    // first int is ignored. Nothing is cleared here, so a later call in the same test also returns
    // the earlier messages.
    std::vector<std::vector<int32_t>> sentInts(uint16_t id) const {
        std::vector<std::vector<int32_t>> out;
        for (const auto& m : sentMessages()) {
            native::ByteArray b(m);
            if (b.readUShort() == id) out.push_back({b.readInt()});
        }
        return out;
    }
    bool promptOpen() { return panels().isPanelOpened("Panel_prompt"); }
    void confirm() {
        tap(find("Panel_prompt", "btn_ok"));
        step(0.5);
    }
    void cancel() {
        tap(find("Panel_prompt", "btn_cancel"));
        step(0.5);
    }
    // Writes the level straight into the session's game variables, with no server message, so call
    // it before opening the screen whose gates depend on it.
    void setVip(int vip) { Session::current()->gameVars().viplevel = vip; }
    // A notice shows its numbers in green.
    static std::string green(const std::string& n) { return "<font color='#00FF00'>" + n + "</font>"; }
    static std::string rowText(Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, name));
        return t ? t->getString() : "<none>";
    }

};

// ---- the bag ----

TEST_F(ItemScreens, BagLocksAndPricesFollowTheSlotsBoughtNotTheCell) {
    // The price belongs to the next group of five, not to the cell tapped: group = bought / 5 + 1.
    // With 15 bought that is group 4 at 8900, whichever locked cell is tapped. The first two cases
    // tap opposite ends of the locked range and expect the same offer.
    struct Case {
        int bought, tappedPos, group, price;
    };
    const Case cases[] = {{0, 119, 1, 2200}, {0, 80, 1, 2200}, {5, 85, 2, 4400}, {15, 99, 4, 8900}, {35, 118, 8, 17800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bought);
        deliver(testserver::state::slotAdd(0, c.bought, 120));
        open("Panel_bag");
        // Probes both sides of the lock boundary: the first 80 positions are free and the bought
        // ones follow. With 5 bought, 84 is the last open position and 85 the first locked one.
        // With none bought, 80 + 0 - 1 is simply 79 again.
        for (int pos : {0, 79, 80 + c.bought - 1, 80 + c.bought, 119}) {
            // Forty cells to a page: position 85 is page 3, cell 5.
            Com_item* cell = cellAt("Panel_bag", "page_item", pos / 40 + 1, pos % 40);
            ASSERT_NE(cell, nullptr) << pos;
            EXPECT_EQ(cell->isLocked(), pos >= 80 + c.bought) << pos;
            EXPECT_EQ(cell->getTag(), pos + 1) << "cell k shows position k";
        }
        // Drops whatever was requested while the bag opened, so the counts below cover the
        // prompt's requests alone.
        clearScriptRequests();
        grid("Panel_bag", "page_item")->jumpToPage(3);
        step(0.1);
        // Page 3 starts at position 80, so position 85 is its cell 5.
        tap(cellAt("Panel_bag", "page_item", 3, c.tappedPos - 80));
        ASSERT_TRUE(promptOpen());
        EXPECT_EQ(text("rich_msg").find("是否花费<font color='#ff0000'>" + std::to_string(c.price) +
                                        "元宝</font>解封背包格子<font color='#00ff00'>*5</font>"),
                  6u);
        cancel();
        EXPECT_TRUE(scriptsTo("player.onPanelData").empty()) << "cancel sends nothing";
        step(0.4);
        // The same cell is tapped again after the cancel, which also shows that cancelling leaves
        // the offer available.
        tap(cellAt("Panel_bag", "page_item", 3, c.tappedPos - 80));
        confirm();
        ASSERT_EQ(scriptsTo("player.onPanelData").size(), 1u);
        // The request names the group and the number of slots already held. The tapped position is
        // not part of it.
        EXPECT_EQ(scriptsTo("player.onPanelData").front(),
                  Json({{"cmd", "addBagSlot"}, {"index", c.group}, {"slot", c.bought}, {"per", 5}}));
        panels().close("Panel_bag", true);
        step(1);
        // The confirmed request goes to the test server, so its ledger and purse are reset before
        // the next case delivers its own slot count.
        testserver::script::itemsLedger(0) = {};
        testserver::purseOf(0) = {};
    }
    // All 40 bought: nothing is locked.
    deliver(testserver::state::slotAdd(0, 40, 120));
    open("Panel_bag");
    EXPECT_FALSE(cellAt("Panel_bag", "page_item", 3, 39)->isLocked());
}

TEST_F(ItemScreens, ABoughtGroupOpensOnPageThreeAfterTheServersAnswer) {
    // The third amount is the one shown in box_vcoin. It has to cover the first group's price of
    // 2200.
    setMoney(0, 0, 50000, 0);
    open("Panel_bag");
    auto g = grid("Panel_bag", "page_item");
    g->jumpToPage(3);
    step(0.1);
    EXPECT_EQ(text("txt_page"), items::pageText(3, 3));
    tap(cellAt("Panel_bag", "page_item", 3, 0));
    confirm();
    step(0.5);
    // Read from the client's network state, so this holds once the server's answer has come back
    // and not merely because the request was sent.
    EXPECT_EQ(net().state().mBagSlotAdd, 5);
    for (int pos = 80; pos < 90; ++pos)
        EXPECT_EQ(cellAt("Panel_bag", "page_item", 3, pos - 80)->isLocked(), pos >= 85) << pos;
    auto* money = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find("box_vcoin"), "txt_money"));
    ASSERT_NE(money, nullptr);
    // 50000 - 2200 = 47800: the price quoted for group 1 is what was charged.
    EXPECT_EQ(money->getString(), "47800");
}

TEST_F(ItemScreens, ASlotGroupOutsideTheTableOffersNothing) {
    // Forty slots sold in fives make groups 1 to 8. The numbers just outside that range give an
    // empty result instead of a price.
    EXPECT_FALSE(items::slotPrice(0));
    EXPECT_FALSE(items::slotPrice(9));
    EXPECT_EQ(items::slotPrice(8), 17800);
    // A slot count the table does not cover (negative from the wire) leaves cells locked.
    deliver(testserver::state::slotAdd(0, -5, 120));
    open("Panel_bag");
    // With -5 added, the lock boundary moves down to position 75, so page 2, cell 39 (position 79)
    // is locked although it is normally free. The group works out as -5 / 5 + 1 = 0, which has no
    // price, and so the tap opens no prompt.
    Com_item* locked = cellAt("Panel_bag", "page_item", 2, 39);
    ASSERT_TRUE(locked && locked->isLocked());
    tap(locked);
    step(0.5);
    EXPECT_FALSE(promptOpen());
    EXPECT_TRUE(scriptsTo("player.onPanelData").empty());
}

TEST_F(ItemScreens, MissingMoneyShowsZeroAndChangesFollow) {
    // The bag is opened before any amount is set. The first checks therefore see the empty purse,
    // and the later ones need the open screen to follow each change without being reopened.
    open("Panel_bag");
    auto money = [this](const char* box) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(find(box), "txt_money"));
        return t ? t->getString() : "<none>";
    };
    EXPECT_EQ(money("box_vcoin"), "0");
    EXPECT_EQ(money("box_gmoney"), "0");
    setMoney(1234, 5, 66, 77);
    EXPECT_EQ(money("box_vcoin"), "66");
    EXPECT_EQ(money("box_bcoin"), "77");
    EXPECT_EQ(money("box_gmoney"), "1234");
    // Gold is a floating number on the wire: any size shows as clamped digits.
    const std::pair<double, const char*> golds[] = {
        {1e300, "9223372036854775807"},
        {-1e300, "-9223372036854775808"},
        {9223372036854775808.0, "9223372036854775807"},
        {2147483648.0, "2147483648"},
        {12.9, "12"},
    };
    // The shown figure is a 64-bit integer. 2^63 is one more than its maximum and is clamped like
    // 1e300, 2^31 goes through although it is past the signed 32-bit range, and 12.9 loses its
    // fraction instead of rounding to 13.
    for (const auto& [gold, shown] : golds) {
        setMoney(gold, 5, 66, 77);
        EXPECT_EQ(money("box_gmoney"), shown) << gold;
    }
}

TEST_F(ItemScreens, VipGatesOfRecyclingAndWarehouse) {
    // Expected rules: recycling from the bag needs VIP 2, and the warehouse needs VIP 3, or VIP 2
    // with the global at 2. The hint texts look at the VIP level alone, so in the {2, 2} case the
    // warehouse opens while its hint is still shown.
    struct Case {
        int vip;
        double zhizun;
        bool recycleHint, depotHint, walksToRecycler, depotOpens;
    };
    const Case cases[] = {
        {0, 0, true, true, true, false},
        {2, 0, false, true, false, false},
        {2, 2, false, true, false, true},
        {2, 1, false, true, false, false},
        {3, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: VIP 2 with the global at 2
        // reads 22.
        SCOPED_TRACE(c.vip * 10 + int(c.zhizun));
        setVip(c.vip);
        G().set("G_ZHIZUN_ZHIZUN", c.zhizun);
        open("Panel_bag");
        EXPECT_EQ(shown("txt_viphs"), c.recycleHint);
        EXPECT_EQ(shown("txt_vipck"), c.depotHint);
        clearScriptRequests();
        // Cleared so that front() below is the notice given by this tap.
        notices.clear();
        tap("btn_depot");
        step(0.5);
        EXPECT_EQ(panels().isPanelOpened("Panel_depot"), c.depotOpens);
        EXPECT_TRUE(panels().isPanelOpened("Panel_bag")) << "the bag stays open";
        // An open gate shows the panel and sends no walking request. A closed one sends the role
        // to the warehouse keeper and says which level is needed.
        if (c.depotOpens) {
            EXPECT_TRUE(scriptsTo("posnpc.onPanelData").empty());
            panels().close("Panel_depot", true);
        } else {
            EXPECT_EQ(scriptsTo("posnpc.onPanelData"), (std::vector<Json>{{{"cmd", "go"}, {"npc_name", "比奇仓库"}}}));
            EXPECT_EQ(notices.front(), "Vip" + green("3") + "开启");
        }
        step(1);
        // Separates the recycler's requests and notices from those of the warehouse tap above.
        clearScriptRequests();
        notices.clear();
        tap("btn_huishou");
        step(1);
        EXPECT_FALSE(panels().isPanelOpened("Panel_bag")) << "the bag closes either way";
        // Below VIP 2 the role is sent to the recycler, with a notice naming the level. From VIP 2
        // on no walking request goes out.
        if (c.walksToRecycler) {
            EXPECT_EQ(scriptsTo("posnpc.onPanelData"), (std::vector<Json>{{{"cmd", "go"}, {"npc_name", "回收员"}}}));
            ASSERT_FALSE(notices.empty());
            EXPECT_EQ(notices.front(), "Vip" + green("2") + "开启装备随身回收");
        } else {
            EXPECT_TRUE(scriptsTo("posnpc.onPanelData").empty());
        }
    }
}

TEST_F(ItemScreens, SortShopAndPageText) {
    open("Panel_bag");
    EXPECT_EQ(text("txt_page"), items::pageText(1, 3));
    EXPECT_EQ(items::pageText(2, 4).find("2/4") != std::string::npos, true);
    tap("btn_sort");
    // The int is the side to sort: 0 for the bag, as here, and 1 for the warehouse.
    EXPECT_EQ(sentInts(np::cReqSortItem), (std::vector<std::vector<int32_t>>{{0}}));
    EXPECT_FALSE(find("btn_sort")->isTouchEnabled());
    EXPECT_TRUE(bright("btn_sort")) << "disabled, not greyed";
    // Just past the 0.3 s for which the button is disabled. Until then a second tap can't send
    // another sort.
    step(0.35);
    EXPECT_TRUE(find("btn_sort")->isTouchEnabled());
    // The shop goes through a script request rather than a panel opened directly, which is why the
    // request is checked and the bag is expected to stay.
    tap("btn_shop");
    EXPECT_EQ(scriptsTo("newgui.PanelMiniShop.onPanelData"),
              (std::vector<Json>{{{"cmd", "reqShopGoods"}, {"belong", "bag"}}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_bag"));
}

TEST_F(ItemScreens, UpArrowsWaitForTheLastOfABurst) {
    // These definitions feed the inventory service that the arrow comparison uses. The define()
    // calls further down deliver the server's definitions separately, so the two sets must use the
    // same type ids.
    std::map<int32_t, ItemDef> defs;
    auto def = [&](int32_t type, int32_t comp) {
        ItemDef d;
        d.mTypeID = type;
        d.mEquipComp = comp;
        d.mNeedParam = 1;
        defs[type] = d;
    };
    // The second number decides the comparison: 20 beats an empty weapon slot but loses to the 99
    // worn later. The stone has 0.
    def(21002, 20);
    def(21003, 99);
    def(10101, 0);
    screentest::InventoryStand stand;
    stand.defs = &defs;
    stand.role = game::OwnRoleTraits{50, 0, 100, 200};
    // The stand is in force while the token lives. The token is declared after the stand and the
    // map, so it is destroyed before them and the service never points at a dead object.
    auto token = Session::current()->provided().provide<services::Inventory>(&stand);
    define({.name = "长剑", .type = 21002});
    define({.name = "屠龙", .type = 21003});
    define({.name = "强化石", .type = 10101, .stackMax = 99});
    setBagCell(0, 21002);
    open("Panel_bag");
    Com_item* cell = cellAt("Panel_bag", "page_item", 1, 0);
    // The arrow is a child node that is present or absent, so looking for it by name is enough.
    // The lambda keeps reading the same cell through all the changes.
    auto arrow = [&] { return cell->get_child("_img_up_") != nullptr; };
    EXPECT_TRUE(arrow()) << "nothing worn: the sword is better";
    setBagCell(-4, 21003);  // a better piece is worn
    step(0.15);
    EXPECT_TRUE(arrow()) << "0.15 s after the change";
    // The stone has no bearing on the sword's arrow; it is here to be a second change. The wait is
    // 0.2 s from the last one: the first change is at 0 and this one at 0.15, so the arrow still
    // stands at 0.30 and is gone by 0.37.
    setBagCell(5, 10101, 3);  // another change restarts the wait
    step(0.15);
    EXPECT_TRUE(arrow()) << "0.3 s after the first change, 0.15 s after the last";
    step(0.07);
    EXPECT_FALSE(arrow()) << "0.2 s after the last change";
}

TEST_F(ItemScreens, BoostPromptRules) {
    define({.name = "青龙法宝", .type = 600101, .color = 0xff8000});
    define({.name = "增幅石", .type = 10501, .stackMax = 99, .color = 0x00ff00});
    define({.name = "增幅书", .type = 10502, .stackMax = 99});
    // The cells must match the pushes below in both position and type: stones at 7 and the book at
    // 8.
    setBagCell(7, 10501, 2);
    setBagCell(8, 10502, 1);
    open("Panel_bag");
    const Json stone{{"cmd", "promptFbzf"}, {"item_name", "增幅石"}, {"item_id", 10501}, {"num", 2}, {"pos", 7}};
    const Json book{{"cmd", "promptFbts"}, {"item_name", "增幅书"}, {"item_id", 10502}, {"pos", 8}, {"prob", 30}, {"lv", 5}};

    // No magic weapon worn.
    push("Panel_bag", stone);
    step(0.5);
    EXPECT_FALSE(promptOpen());
    EXPECT_EQ(notices, std::vector<std::string>{"尚未穿戴法宝"});

    // Position -60 is where the worn magic weapon is looked up. With it filled, the refusals that
    // follow can't be put down to a missing weapon.
    testserver::state::Item fabao{.pos = -60, .type = 600101, .number = 1};
    deliver(testserver::state::itemChange(fabao));
    struct Refused {
        const char* what;
        Json push;
    };
    // Copies of the valid stone push, altered so that one check fails in each. The last one moves
    // to position 9, where an item of that type really lies, leaving the missing definition as the
    // sole reason to refuse it.
    Json noId = stone, wrongPos = stone, wrongType = stone, unknown = stone;
    noId.erase("item_id");
    wrongPos["pos"] = 3;  // nothing there
    wrongType["item_id"] = 10502;
    unknown["item_id"] = 10599;  // in the bag, its definition never arrives
    unknown["pos"] = 9;
    setBagCell(9, 10599, 1);
    const Refused refused[] = {{"no item id", noId}, {"nothing at pos", wrongPos}, {"type differs", wrongType},
                               {"no definition", unknown}};
    // Removes the notice about the missing magic weapon, so the emptiness check after the loop
    // speaks for these four pushes alone.
    notices.clear();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        push("Panel_bag", r.push);
        step(0.5);
        EXPECT_FALSE(promptOpen());
    }
    EXPECT_TRUE(notices.empty()) << "dropped without a message";

    // The stone: the prompt and its request.
    push("Panel_bag", stone);
    step(0.5);
    ASSERT_TRUE(promptOpen());
    EXPECT_EQ(text("btn_ok"), "开始增幅");
    // The name colours come from the definitions: 0xff8000 becomes #FF8000 and 0x00ff00 becomes
    // #00FF00. The level reads 0/20 because the delivered item carries no boost.
    EXPECT_NE(text("rich_msg").find("当前法宝:<font color='#FF8000'> 青龙法宝</font><br/>      增幅等级: "
                                    "<font color='#3EE318'>0/20级</font><br/><font color='#00FF00'>增幅石</font>"
                                    "可直接对穿戴中的法宝进行增幅,无需消耗任何材料"),
              std::string::npos)
        << text("rich_msg");
    confirm();
    EXPECT_EQ(scriptsTo("newgui.PanelFabao.onPanelData"),
              (std::vector<Json>{{{"cmd", "reqZengfuByStone"}, {"fbId", 600101}, {"item_id", 10501}}}));

    // The book: a level not above the current boost level is refused at confirmation.
    for (int luck : {5, 7}) {
        SCOPED_TRACE(luck);
        // The worn magic weapon's boost level travels in mLuck of its item record.
        NetItem* worn = const_cast<NetItem*>(net().getNetItem(-60));
        ASSERT_NE(worn, nullptr);
        worn->mLuck = int16_t(luck);
        clearScriptRequests();
        notices.clear();
        push("Panel_bag", book);
        step(0.5);
        // The prompt opens even though the book can't be used. The level is compared when OK is
        // tapped, so the refusal has to be looked for after confirm().
        ASSERT_TRUE(promptOpen());
        EXPECT_NE(text("rich_msg").find("有 <font color='#ff0000'>30%</font>几率使法宝直接增幅至 "
                                        "<font color='#ff0000'>5级</font>,无需消耗任何材料"),
                  std::string::npos);
        confirm();
        EXPECT_TRUE(scriptsTo("newgui.PanelFabao.onPanelData").empty());
        // The notice quotes the book's level, not the weapon's: it says 5 for a weapon at 5 and
        // for one at 7.
        EXPECT_EQ(notices, std::vector<std::string>{"当前法宝增幅大于" + green("5") + "级，无法使用"});
    }
    NetItem* worn = const_cast<NetItem*>(net().getNetItem(-60));
    // 4 is below the book's 5, so the request goes out, with the chance and the level passed on
    // from the push.
    worn->mLuck = 4;
    clearScriptRequests();
    push("Panel_bag", book);
    step(0.5);
    confirm();
    EXPECT_EQ(scriptsTo("newgui.PanelFabao.onPanelData"),
              (std::vector<Json>{{{"cmd", "reqZengfuByBook"}, {"fbId", 600101}, {"item_id", 10502}, {"prob", 30}, {"lv", 5}}}));

    // Closed, the bag ignores the pushes.
    panels().close("Panel_bag", true);
    step(1);
    push("Panel_bag", stone);
    step(0.5);
    EXPECT_FALSE(promptOpen());
}

// ---- the role sheet and page ----

TEST_F(ItemScreens, RoleSheetTabsGoThroughTheGate) {
    // The gate refuses the rebirth and skills pages.
    fwtest::GateRecorder gate;
    gate.decide = [](const std::string& name) { return name != "Panel_reborn" && name != "Panel_skill"; };
    // The gate must be in place before the sheet opens, because the first page is put to it as
    // well.
    auto gateToken = Session::current()->provided().provide<services::FunctionGate>(&gate);
    // A reference, not a copy: clearing it below empties the recorder's own list, and names asked
    // later appear in it.
    std::vector<std::string>& asked = gate.asked;
    open("Panel_role");
    EXPECT_TRUE(panels().isPanelOpened("Panel_avatar"));
    EXPECT_TRUE(highlighted("tab_1"));
    // The two refused tabs come first, so the first page has to survive both refusals before its
    // own tab is tapped.
    for (const char* tab : {"tab_3", "tab_2", "tab_1"}) {
        SCOPED_TRACE(tab);
        tap(tab);
        step(0.5);
        EXPECT_TRUE(highlighted("tab_1")) << "a refused tab stays unselected";
        // Fails if the tapped tab is highlighted, with tab_1 excepted because it is meant to be.
        EXPECT_FALSE(highlighted(tab) && std::string(tab) != "tab_1");
        EXPECT_TRUE(panels().isPanelOpened("Panel_avatar")) << "the page shown stays";
    }
    // Opening data: a refused tab falls back to the first page.
    panels().close("Panel_role", true);
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_avatar")) << "closing the sheet closes its pages";
    open("Panel_role", {{"tab", 3}});
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_avatar"));
    panels().close("Panel_role", true);
    step(1);
    // The gate refusing the role page itself: no tab is selected and no page opens.
    asked.clear();
    // Now every page but the first is allowed. The sheet still opens, but it does not move on to
    // another tab, so none of the five is highlighted.
    gate.decide = [](const std::string& name) { return name != "Panel_avatar"; };
    open("Panel_role");
    EXPECT_TRUE(panels().isPanelOpened("Panel_role"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_avatar"));
    // Tells a refusal apart from a page that was never requested: the name must be among those the
    // gate was asked about.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Panel_avatar"), asked.end()) << "the gate was asked";
    for (const char* tab : {"tab_1", "tab_2", "tab_3", "tab_4", "tab_5"}) EXPECT_FALSE(highlighted(tab)) << tab;
}

TEST_F(ItemScreens, RolePageHeaderAndAttributes) {
    role({{Const::net_zslevel, 2}, {Const::net_level, 80}, {Const::net_gender, Const::SEX_FEMALE},
          {Const::net_job, Const::JOB_FS}, {Const::net_hp, 30}, {Const::net_maxhp, 120}, {Const::net_mp, 0},
          {Const::net_maxmp, 0}, {Const::net_pkvalue, 7}});
    // The attribute notice in wire order (CharAttrs).
    std::vector<int32_t> a(40, 0);
    // The maximum comes before the minimum on the wire, while the sheet shows minimum first: 12
    // and 3 here become "3-12" in the list below.
    a[8] = 12, a[9] = 3;     // mMaxAC, mAC
    a[14] = 40, a[15] = 20;  // mMaxMC, mMC
    a[18] = 9;               // mAccuracy
    a[23] = 5678;            // mFightPoint
    a[27] = 50;              // critProb
    a[28] = 1234;            // critPoint
    a[33] = 1500;            // mMabi_dura
    a[34] = 37;              // mReliveProb
    a[36] = 2000;            // mReliveCD
    // The attributes are delivered before the sheet is opened, so the page has to fill itself from
    // stored values.
    setAttributes(a);
    open("Panel_role");
    EXPECT_EQ(text("txt_lv"), "2转80级");
    EXPECT_EQ(text("txt_job"), std::string(Const::gender_name(Const::SEX_FEMALE)) + std::string(Const::job_name(Const::JOB_FS)));
    EXPECT_EQ(text("txt_guildName"), items::guildText(""));
    EXPECT_NE(items::guildText("").find(": 暂无"), std::string::npos);
    EXPECT_NE(items::guildText("沙城").find(": 沙城"), std::string::npos);
    // The self box of the main screen has a figure of that name too: read the role page's own.
    auto* fight = dynamic_cast<engine::ui::Text*>(find("Panel_avatar", "atlas_fight"));
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->getString(), "5678");
    auto value = [this](int box) {
        return rowText(find("box_hpmp" + std::to_string(box)), "txt_value");
    };
    EXPECT_EQ(value(1), "30/120");
    EXPECT_EQ(value(2), "0/0");
    // Reads name and value of each row in list order. A missing list gives no rows, which the size
    // assertions then catch.
    auto rows = [this](const char* list) {
        std::vector<std::pair<std::string, std::string>> out;
        auto g = Com_listView::getWidget(find(list));
        for (Widget* r : g ? g->getItems() : std::vector<Widget*>{}) out.emplace_back(rowText(r, "txt_name"), rowText(r, "txt_value"));
        return out;
    };
    const auto base = rows("list_baseAttr");
    ASSERT_EQ(base.size(), 5u);
    EXPECT_EQ(base[0], std::make_pair(std::string("物理防御:"), std::string("3-12")));
    EXPECT_EQ(base[3], std::make_pair(std::string("魔法攻击:"), std::string("20-40")));
    const auto sub = rows("list_subAttr");
    ASSERT_EQ(sub.size(), 15u);
    // Row index and expected text. The crit values are hundredths of a percent (50 is 0.50%, 1234
    // is 12.34%), the durations are milliseconds (1500 is 1.5 seconds), and the revive chance of
    // 37 is already a whole percent. Row 14 stands for an attribute left at 0.
    const std::vector<std::pair<int, std::string>> expected{
        {0, "7"}, {1, "9"}, {5, "0.50%"}, {6, "12.34%"}, {10, "1.5 秒"}, {11, "37%"}, {13, "2 秒"}, {14, "0"}};
    for (const auto& [i, v] : expected) EXPECT_EQ(sub[size_t(i)].second, v) << sub[size_t(i)].first;
    EXPECT_EQ(sub[0].first, "PK      值:");
    EXPECT_EQ(sub[13].first, "复 活 CD:");
    // Formats.
    EXPECT_EQ(items::percentText(1234), "12.34%");
    // Percentages keep two decimals even at zero, whereas whole seconds drop the fraction: 2000
    // gives 2, not 2.0.
    EXPECT_EQ(items::percentText(0), "0.00%");
    EXPECT_EQ(items::secondsText(1500), "1.5 秒");
    EXPECT_EQ(items::secondsText(2000), "2 秒");
    EXPECT_EQ(items::levelText(0, 1), "0转1级");
}

TEST_F(ItemScreens, DollPicturesByGenderWeaponAndSetting) {
    // Gives the texture name of a doll sprite. A sprite that is missing and one that is invisible
    // both read "<hidden>", so neither can match a picture path.
    auto textureOf = [this](const char* name) -> std::string {
        Widget* box = find("Panel_avatar", "box_doll");
        auto* s = box ? dynamic_cast<engine::Sprite*>(box->getChildByName(name)) : nullptr;
        if (!s || !s->isVisible()) return "<hidden>";
        return s->getTexture() ? s->getTexture()->name() : "<none>";
    };
    define({.name = "木剑", .type = 20099, .resource = 1020});
    define({.name = "布衣", .type = 30099, .resource = 1030});
    // Without gear the picture is 1000 for a man and 1001 for a woman. Worn gear shows its own
    // resource number, except that a woman's weapon is shifted by 5000 when the setting is 1: 1020
    // becomes 6020. Clothes and the bare-handed picture are not shifted.
    struct Case {
        int gender;
        bool weapon, cloth;
        double diff;
        const char* weaponPic;
        const char* clothPic;
    };
    const Case cases[] = {
        {Const::SEX_MALE, false, false, 0, "miniavatar/weapon/1000.png", "miniavatar/cloth/1000.png"},
        {Const::SEX_FEMALE, false, false, 1, "miniavatar/weapon/1001.png", "miniavatar/cloth/1001.png"},
        {Const::SEX_FEMALE, true, true, 1, "miniavatar/weapon/6020.png", "miniavatar/cloth/1030.png"},
        {Const::SEX_FEMALE, true, false, 0, "miniavatar/weapon/1020.png", "miniavatar/cloth/1001.png"},
        {Const::SEX_MALE, true, true, 1, "miniavatar/weapon/1020.png", "miniavatar/cloth/1030.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weaponPic) + " " + c.clothPic);
        role({{Const::net_gender, c.gender}});
        G().set("G_WEAPON_GENDER_DIFF", c.diff);
        // Type 0 with count 0 empties the slot, so gear from the previous case does not stay on
        // the doll.
        setBagCell(-4, c.weapon ? 20099 : 0, c.weapon ? 1 : 0);
        setBagCell(-6, c.cloth ? 30099 : 0, c.cloth ? 1 : 0);
        open("Panel_role");
        EXPECT_EQ(textureOf("sprite_weapon"), c.weaponPic);
        EXPECT_EQ(textureOf("sprite_cloth"), c.clothPic);
        panels().close("Panel_role", true);
        step(1);
    }
    // The wing from the wing script's answer for the asking page.
    open("Panel_role");
    // The sheet has been opened several times by now, so back() picks the latest request. It names
    // the asking page in src.
    EXPECT_EQ(scriptsTo("newgui.PanelWing.onPanelData").back(), (Json{{"cmd", "getWingData"}, {"src", "Panel_avatar"}}));
    EXPECT_EQ(textureOf("sprite_wing"), "miniavatar/wing/1003.png");
    // An answer that carries no stage must leave the wing as it is instead of clearing it.
    push("Panel_avatar", {{"cmd", "getWingData"}});
    EXPECT_EQ(textureOf("sprite_wing"), "miniavatar/wing/1003.png") << "no stage: unchanged";
}

TEST_F(ItemScreens, RolePageButtons) {
    role({{Const::net_zslevel, 3}});
    open("Panel_role");
    // Drops earlier notices, so the check below sees what the rebirth button itself gave.
    notices.clear();
    tap("btn_birth");
    step(0.5);
    EXPECT_FALSE(notices.empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_role"));
    tap("btn_bianqiang");
    step(1);
    EXPECT_TRUE(panels().isPanelOpened("Panel_bianqiang"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_role")) << "leaving for get-stronger closes the sheet";
    EXPECT_FALSE(panels().isPanelOpened("Panel_avatar"));
}

// ---- the warehouse ----

TEST_F(ItemScreens, WarehousePagesLockByDepotAndTheHintFollowsThePage) {
    open("Panel_depot");
    // The page data is asked for on opening. The answer arrives within the half second that open()
    // waits, which is why pages() can be read straight away.
    EXPECT_EQ(scriptsTo("newgui.PanelVip.onPanelData").front(), (Json{{"cmd", "getDepot"}, {"src", "Panel_depot"}}));
    auto* depot = dynamic_cast<Panel_depot*>(panels().getPanelByName("Panel_depot"));
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(depot->pages().maxDepot, 4) << "the test server's answer for VIP 0";
    EXPECT_EQ(depot->pages().depot, 1);

    // Overrides the server's answer with two open pages out of four, so there is a lock boundary
    // to test.
    push("Panel_depot", {{"cmd", "getDepot"}, {"depot", 2}, {"maxDepot", 4}});
    step(0.1);
    auto g = grid("Panel_depot", "page_depot");
    ASSERT_EQ(g->getTotalPage(), 4);
    // Warehouse positions start at 1000 with 25 to a page. Two open pages end at 1049, so 1050
    // (page 3, cell 0) is the first locked one.
    for (int pos : {1000, 1049, 1050, 1099})
        EXPECT_EQ(cellAt("Panel_depot", "page_depot", (pos - 1000) / 25 + 1, (pos - 1000) % 25)->isLocked(), pos >= 1050)
            << pos;
    EXPECT_FALSE(shown("txt_tipvip"));
    // The order enters the locked pages and then leaves them, so the hint has to appear and also
    // disappear again.
    for (int page : {3, 4, 1, 2}) {
        g->jumpToPage(page);
        EXPECT_EQ(shown("txt_tipvip"), page > 2) << page;
        EXPECT_EQ(text("txt_pagedepot"), items::pageText(page, 4));
    }
    // A locked cell: its tips and the VIP prompt, whose OK leads to recharging.
    g->jumpToPage(3);
    tap(cellAt("Panel_depot", "page_depot", 3, 0));
    step(0.5);
    ASSERT_TRUE(promptOpen());
    EXPECT_EQ(text("rich_msg"), "      是否提升Vip等级？");

    // Clamped page data; malformed data is dropped.
    struct Case {
        Json reply;
        int depot, maxDepot;
    };
    // maxDepot is held within 1 to 4, then depot within 1 to maxDepot: {9, 7} becomes 4 of 4 and
    // {3, 2} becomes 2 of 2. The last reply has text where a number belongs and is dropped, so it
    // keeps the 1 of 3 left by the case before it; moving that case changes its expected values.
    const Case cases[] = {{{{"depot", 4}, {"maxDepot", 4}}, 4, 4}, {{{"depot", 9}, {"maxDepot", 7}}, 4, 4},
                          {{{"depot", 0}, {"maxDepot", 0}}, 1, 1},  {{{"depot", 3}, {"maxDepot", 2}}, 2, 2},
                          {{{"depot", -2}, {"maxDepot", 3}}, 1, 3}, {{{"depot", "2"}, {"maxDepot", 3}}, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        Json reply = c.reply;
        reply["cmd"] = "getDepot";
        push("Panel_depot", reply);
        EXPECT_EQ(depot->pages().depot, c.depot);
        EXPECT_EQ(depot->pages().maxDepot, c.maxDepot);
        EXPECT_EQ(grid("Panel_depot", "page_depot")->getTotalPage(), c.maxDepot);
    }
    // With all four pages open, no page may show the VIP hint.
    push("Panel_depot", {{"cmd", "getDepot"}, {"depot", 4}, {"maxDepot", 4}});
    for (int page = 1; page <= 4; ++page) {
        g->jumpToPage(page);
        EXPECT_FALSE(shown("txt_tipvip"));
    }
}

TEST_F(ItemScreens, TakeOutAllIsBoundedByFreeSlots) {
    define({.name = "强化石", .type = 10101, .stackMax = 99});
    // 70 of the 80 open bag slots are taken, leaving room for ten.
    for (int pos = 0; pos < 70; ++pos) setBagCell(pos, 10101);
    // Thirty items at 1000 to 1009 and 1013 to 1032: from 1010 on, the position is moved up by 3.
    for (int pos = 1000; pos < 1030; ++pos) setBagCell(pos + (pos >= 1010 ? 3 : 0), 10101);  // a gap after 1009
    open("Panel_depot");
    tap("btn_tiqu");
    std::vector<std::vector<int32_t>> expected;
    // One request per item, carrying its warehouse position and stopping at the tenth, because the
    // bag has no room for more.
    for (int pos = 1000; pos < 1010; ++pos) expected.push_back({pos});
    EXPECT_EQ(sentInts(np::cReqUndressItem), expected);
    EXPECT_EQ(sentInts(np::cReqSortItem), (std::vector<std::vector<int32_t>>{{1}}));
    EXPECT_EQ(notices, std::vector<std::string>{"共提取" + green("10") + "件物品"});
    EXPECT_FALSE(find("btn_tiqu")->isTouchEnabled());
    EXPECT_FALSE(bright("btn_tiqu")) << "disabled and greyed";
    step(0.35);
    EXPECT_TRUE(find("btn_tiqu")->isTouchEnabled());
    // A full bag.
    for (int pos = 70; pos < 80; ++pos) setBagCell(pos, 10101);
    notices.clear();
    tap("btn_tiqu");
    EXPECT_EQ(notices, std::vector<std::string>{"背包已满，请先整理背包"});
    // sentInts covers the whole test, so a count still at 10 means that this tap sent nothing.
    EXPECT_EQ(sentInts(np::cReqUndressItem).size(), 10u);
    step(0.35);
    // An empty warehouse.
    setBagCell(79, 0, 0);
    for (int pos = 1000; pos < 1033; ++pos) setBagCell(pos, 0, 0);
    notices.clear();
    tap("btn_tiqu");
    EXPECT_EQ(notices, std::vector<std::string>{"暂无装备可提取"});
    // The one sort is from the first take-out.
    EXPECT_EQ(sentInts(np::cReqSortItem).size(), 1u) << "no sort";
}

TEST_F(ItemScreens, WarehouseSidesRedrawOnceAfterABurstAndKeepTheirPages) {
    define({.name = "强化石", .type = 10101, .stackMax = 99});
    // The bag side has 25 cells to a page, so 30 items fill page 1 and put five on page 2. Cell 4
    // there shows the item at position 29.
    for (int pos = 0; pos < 30; ++pos) setBagCell(pos, 10101);
    open("Panel_depot");
    auto bag = grid("Panel_depot", "page_bag");
    ASSERT_EQ(bag->getTotalPage(), 2);
    EXPECT_EQ(text("txt_pagebag"), items::pageText(1, 2));
    bag->jumpToPage(2);
    // A burst of changes: nothing redrawn until 0.2 s after the last.
    Com_item* last = cellAt("Panel_depot", "page_bag", 2, 4);
    ASSERT_TRUE(last && last->drawnTypeId());
    // The first change is at 0 and the second at 0.1. At 0.25 the old item is still drawn, since
    // the last change is 0.15 s old; at 0.35 the wait of 0.2 s is over.
    setBagCell(29, 0, 0);
    step(0.1);
    setBagCell(28, 0, 0);
    step(0.15);
    EXPECT_TRUE(last->drawnTypeId()) << "not redrawn 0.15 s after the last change";
    step(0.1);
    EXPECT_FALSE(last->drawnTypeId()) << "redrawn 0.2 s after it";
    // Three items are left on page 2, so neither the page count nor the current page may change.
    EXPECT_EQ(bag->getTotalPage(), 2);
    EXPECT_EQ(bag->getCurrentPageIndex(), 2) << "the page is kept";
    // Emptying the last page moves the side to the new last page.
    for (int pos = 25; pos < 28; ++pos) setBagCell(pos, 0, 0);
    step(0.3);
    EXPECT_EQ(bag->getCurrentPageIndex(), 1);
    // An empty bag: one empty page.
    for (int pos = 0; pos < 25; ++pos) setBagCell(pos, 0, 0);
    step(0.3);
    // The page count never falls to 0, so the page text still reads 1 of 1.
    EXPECT_EQ(bag->getTotalPage(), 1);
    EXPECT_EQ(text("txt_pagebag"), items::pageText(1, 1));
    // Sorts: each side its flag, disabled and greyed for 0.3 s.
    tap("btn_sortbag");
    step(0.4);
    tap("btn_sortdepot");
    EXPECT_EQ(sentInts(np::cReqSortItem), (std::vector<std::vector<int32_t>>{{0}, {1}}));
    EXPECT_FALSE(bright("btn_sortdepot")) << "greyed for 0.3 s";
}

}  // namespace

namespace {

TEST_F(ItemScreens, RedDotsFindTheirControls) {
    services::RedDots* dots = Session::current()->layerManager()->redDotService();
    ASSERT_NE(dots, nullptr);
    // The dots are switched on before their panels exist, so each has to attach itself once its
    // control appears on opening.
    for (int id : {35, 87, 4, 17}) dots->checkRedNode(id, true, false);
    open("Panel_bag");
    // Looks the dot up by the control's node, so a renamed or moved control makes this null even
    // though the dot itself is on.
    EXPECT_NE(dots->hasRedNode(engine::NodeRef(find("Panel_bag", "btn_huishou"))), nullptr) << "35, the bag-full dot";
    panels().close("Panel_bag", true);
    open("Panel_role");
    EXPECT_NE(dots->hasRedNode(engine::NodeRef(find("Panel_role", "tab_3"))), nullptr) << "4, rebirth";
    EXPECT_NE(dots->hasRedNode(engine::NodeRef(find("Panel_role", "tab_2"))), nullptr) << "17, skills";
    EXPECT_NE(dots->hasRedNode(engine::NodeRef(find("Panel_avatar", "btn_tujian"))), nullptr) << "87, collection sets";
}

}  // namespace
