// The magic-weapon screen in the running client under the stepped clock, answered by the test
// server's fabao area: tabs, the attribute view, the boost view and the enchant view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GrowthFixture.h"
#include "NoticeLog.h"
#include "app/world/MainRole.h"
#include "app/manager/CmdManager.h"
#include "app/net/NetClient.h"
#include "app/panels/growth/Panel_fabao.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "app/net/NetProtocol.h"
#include "testserver/GameState.h"
#include "testserver/script/fabao.h"

using engine::ui::Widget;
using platform::Json;
namespace st = testserver::state;
namespace np = NetProtocol;

namespace {

// The tests read the requests sent through this entry; the command inside each one tells the tabs
// and actions apart.
constexpr const char* kEntry = "newgui.PanelFabao.onPanelData";

// Fixture for the screen tests. Its helpers put the weapon, buffs and server records in place
// before the panel opens, then turn lists, choosers and sent requests into strings that can be
// compared whole.
class FabaoScreen : public GrowthScreenTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the notice log is built on net() and the item
        // definitions follow on the same client.
        GrowthScreenTest::SetUp();
        log_ = std::make_unique<NoticeLog>(net());
        // A weapon of grade 2, series 1: attack 10-20, defence 0-5, HP 150, critical chance 150.
        defineItem(st::Def{.name = "地阶法宝", .type = 160021, .icon = 43, .subType = 15,
                           .more = {{16, 10}, {17, 20}, {13, 5}, {41, 150}, {53, 150}}});
        // The second weapon has a clearly higher attack, 30-60, so a redraw after a change of
        // weapon can be told from the old rows.
        defineItem(st::Def{.name = "天阶青珠", .type = 160032, .icon = 42, .subType = 15, .more = {{16, 30}, {17, 60}}});
        // The last two digits of a core's item type are its slot code, so item 10423 is the core
        // that the server's list calls 23.
        for (int core : {10421, 10423, 10425, 10431}) defineItem(st::Def{.name = "魔核" + std::to_string(core), .type = core, .icon = 9});
    }
    void TearDown() override {
        // Lets go of the log before the base class tears down the client it was built on.
        log_.reset();
        GrowthScreenTest::TearDown();
    }
    // The weapon sits at position -60 and its luck field carries the boost level: wear(160021, 5)
    // is what the boost view later shows as 5/20.
    void wear(int type, int luck) { deliver(st::itemChange({.pos = -60, .type = type, .number = 1, .showFlag = -1000, .luck = int16_t(luck)})); }
    void open(Json data = Json::object()) {
        // Requests of earlier steps are cleared before opening, so what sent() returns afterwards
        // was caused by this opening or later actions.
        clearScriptRequests();
        panels().open("Panel_fabao", PanelEvent(data));
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_fabao"));
    }
    // Dereferences the lookup without a check, so it may be called only while the panel is open.
    Panel_fabao& screen() { return *dynamic_cast<Panel_fabao*>(panels().getPanelByName("Panel_fabao")); }
    // Searches inside one box because names repeat: list_item is in both choosers, and listZfAttr
    // is in both the attribute and the boost view.
    Widget* in(const char* box, const char* name) { return Widget::seekWidgetByName(find("Panel_fabao", box), name); }
    // The shown rows of a list as "label value", with "+" for a green value and the mark.
    std::vector<std::string> rows(Widget* list, const char* mark = nullptr) {
        std::vector<std::string> out;
        // A widget without a grid gives an empty result instead of a crash, so a test comparing
        // rows fails with a readable difference.
        auto grid = Com_listView::getWidget(list);
        for (Widget* cell : grid ? grid->getItems() : std::vector<Widget*>{}) {
            if (!cell->isVisible()) continue;
            auto* l = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell, "txt_desp"));
            auto* v = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell, "txt_cur"));
            // Cells lacking either text, or with an empty label, are not counted as rows.
            if (!l || !v || l->getString().empty()) continue;
            std::string s = l->getString() + v->getString() + (v->getTextColor() == engine::Color3B{0, 255, 0} ? "+" : "");
            if (mark)
                if (auto* m = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell, mark))) s += m->getString();
            out.push_back(s);
        }
        return out;
    }
    // The bag positions a chooser shows, with the tip kind and slot index of each cell.
    std::vector<std::string> chooser(const char* box) {
        std::vector<std::string> out;
        auto table = Com_listTable::getWidget(in(box, "list_item"));
        if (!table) return out;
        for (const auto& row : table->rows()) {
            if (!row._hasData) continue;
            for (const auto& ref : row.rowItems) {
                Com_item* cell = asItemCell(ref.lock().get());
                // A table row may hold cells without an item; those are skipped, so the result
                // lists just what can be chosen.
                if (!cell || !cell->isVisible() || !cell->getPos() || !cell->getNetItem()) continue;
                // The slot index is set on cells of the enchant chooser. Cells of the weapon
                // chooser lack it, and their string ends after the kind.
                const Json* slot = cell->get_var("tips_fumo_pos");
                out.push_back(std::to_string(*cell->getPos()) + " kind " + std::to_string(cell->getTipsType()) +
                              (slot ? " slot " + slot->dump() : ""));
            }
        }
        return out;
    }
    std::vector<std::string> sent(const std::string& cmd = "") const { return sentTo(kEntry, cmd); }
    std::string textIn(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(in(box, name));
        // Keeps a missing widget apart from an empty text, which some tests expect.
        return t ? t->getString() : "<none>";
    }
    engine::Color3B colourIn(const char* box, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(in(box, name));
        return t ? t->getTextColor() : engine::Color3B{};
    }
    // Returned by reference: a test writes here what the server will answer and reads back what a
    // request changed.
    testserver::script::FabaoLedger& ledger() { return testserver::script::fabaoLedger(scripts(), 0); }
    // Needs both halves: the definition under id * 1000 + code, such as 60031, and the active
    // status with the same id and code. The definition is taken by value, so the caller's own
    // object is not altered.
    void setBuff(int id, int code, StatusDesp d) {
        d.mStatusID = id;
        d.mLv = code;
        net().state().mStatusDesp[id * 1000 + code] = d;
        MainRole::current()->setStatus(id, 100, code);
    }

    // Returned by reference so that a test can clear it between two actions.
    std::vector<std::string>& notices() { return log_->texts; }

private:
    std::unique_ptr<NoticeLog> log_;
};

// With no weapon the attribute view still draws its rows, as zeros, but tabs 2 and 3 need one and
// are turned down with a notice.
TEST_F(FabaoScreen, NothingWornShowsZeroRowsAndRefusesTheOtherTabsKeepingTheHighlight) {
    open();
    EXPECT_TRUE(shown("txt_info"));
    EXPECT_TRUE(shown("btn_change_fabao"));
    EXPECT_EQ(rows(find("Panel_fabao", "listAttr")),
              (std::vector<std::string>{"物理攻击:0-0", "物理防御:0-0", "魔法防御:0-0", "生命上限:0", "暴击几率:0%", "暴击伤害加成:0%"}));
    EXPECT_EQ(rows(in("box_all_attr", "listFmAttr"), "txt_fm").front(), "物理攻击:0-0");
    for (const char* tab : {"tab_2", "tab_3"}) {
        // Cleared for each tab, so the second refusal has to produce its own notice.
        notices().clear();
        tap(find("Panel_fabao", tab));
        step(0.2);
        EXPECT_EQ(notices(), std::vector<std::string>{"尚未获得法宝"}) << tab;
        // The tapped tab must not keep the highlight, or it would disagree with the view that is
        // still shown.
        EXPECT_TRUE(highlighted("tab_1")) << tab;
        EXPECT_FALSE(highlighted(tab));
    }
    // The refusal happens in the client; neither tap reached the server.
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(screen().selectTab(7));
    // The bag holds no magic weapon: the chooser opens empty.
    tap(find("Panel_fabao", "btn_change_fabao"));
    step(0.2);
    EXPECT_TRUE(shown("box_fabaos"));
    // chooser() also returns an empty list when there is no table, so the table itself is checked
    // first.
    ASSERT_NE(Com_listTable::getWidget(in("box_fabaos", "list_item")), nullptr);
    EXPECT_TRUE(chooser("box_fabaos").empty());
    // Opened on the boost tab with nothing worn: the notice and no view.
    panels().close("Panel_fabao", true);
    step(1);
    notices().clear();
    // Opening with an index takes the same check as a tap: the notice appears and no request goes
    // out.
    open({{"index", 2}});
    EXPECT_EQ(notices(), std::vector<std::string>{"尚未获得法宝"});
    EXPECT_FALSE(shown("box_zengfu"));
    EXPECT_TRUE(sent().empty());
}

// The total is the sum of the three other lists: attack 10 + 1 to 20 + 2, defence 0 + 0 + 5 to 5 +
// 0 + 10, hit points 150 + 15 + 40 = 205, and critical chance 1.5% + 0.15%.
TEST_F(FabaoScreen, AttributesAddOwnBoostAndEnchantValuesWithMarks) {
    wear(160021, 5);
    StatusDesp def1, def2;
    def1.mName = "坚固", def1.mAC = 3, def1.mACmax = 6;
    // Buff 61 has the smaller defence but the higher id, which shows that the mark follows the id
    // and not the size of the value.
    def2.mName = "守护", def2.mAC = 2, def2.mACmax = 4, def2.mHPmax = 40;
    setBuff(60, 31, def1);
    setBuff(61, 41, def2);
    open();
    EXPECT_FALSE(shown("txt_info"));
    EXPECT_EQ(rows(find("Panel_fabao", "listAttr")), (std::vector<std::string>{"物理攻击:10-20+", "物理防御:0-5+", "魔法防御:0-0",
                                                                                "生命上限:150+", "暴击几率:1.5%+", "暴击伤害加成:0%"}));
    // Level 5 adds a tenth, rounded down, so a defence of 0-5 gains nothing while 150 hit points
    // gain 15.
    EXPECT_EQ(rows(in("box_all_attr", "listZfAttr")), (std::vector<std::string>{"物理攻击:1-2+", "物理防御:0-0", "魔法防御:0-0",
                                                                                 "生命上限:15+", "暴击几率:0.15%+", "暴击伤害加成:0%"}));
    EXPECT_EQ(rows(in("box_all_attr", "listAllAttr")), (std::vector<std::string>{"物理攻击:11-22+", "物理防御:5-15+", "魔法防御:0-0",
                                                                                  "生命上限:205+", "暴击几率:1.65%+", "暴击伤害加成:0%"}));
    // Both buffs raise defence: the sum with the mark of the higher buff id.
    EXPECT_EQ(rows(in("box_all_attr", "listFmAttr"), "txt_fm"),
              (std::vector<std::string>{"物理攻击:0-0", "物理防御:5-10+ [守护]", "魔法防御:0-0", "生命上限:40+ [守护]", "暴击几率:0%",
                                        "暴击伤害加成:0%"}));
    // The effect name comes from the last two digits of the worn type: 21 gives 880201.
    EXPECT_NE(find("Panel_fabao", "sprite1")->getChildByName("__effect880201"), nullptr);
    // The chooser lists the bag's magic weapons as "fabao" tips cells; "更换" uses the item and
    // redraws what is worn at that moment (still the earlier weapon: nothing followed yet).
    setBagCell(3, 160032);
    setBagCell(4, 10421);
    tap(find("Panel_fabao", "btn_change_fabao"));
    step(0.2);
    // The core at position 4 must not be listed, since the chooser takes magic weapons only.
    EXPECT_EQ(chooser("box_fabaos"), std::vector<std::string>{"3 kind 13"});
    // Counted beforehand and compared as one more, so the check does not depend on requests that
    // were already recorded.
    const size_t used = sentInts(np::cReqBagUseItem, 3).size();
    // Runs the command directly with the item's data instead of going through the tip window.
    ASSERT_TRUE(CmdManager::current()->execute("changeFabao", Json{{"position", 3}, {"mTypeID", 160032}, {"mNumber", 1}}));
    step(0.2);
    EXPECT_EQ(sentInts(np::cReqBagUseItem, 3).size(), used + 1);
    EXPECT_FALSE(shown("box_fabaos")) << "the attributes view drawn again closes the chooser";
    EXPECT_EQ(rows(find("Panel_fabao", "listAttr")).front(), "物理攻击:10-20+");
    // The next selection of tab 1 after the change arrived draws the new weapon.
    wear(160032, 0);
    // Worn items are read when the tab is drawn, so the new weapon appears after this tap.
    tap(find("Panel_fabao", "tab_1"));
    step(0.2);
    EXPECT_EQ(rows(find("Panel_fabao", "listAttr")).front(), "物理攻击:30-60+");
    // The new weapon arrives with boost level 0, so its boost row drops to zero as well.
    EXPECT_EQ(rows(in("box_all_attr", "listZfAttr")).front(), "物理攻击:0-0");
}

// The costs come from the server's reply, not from a table in the screen. Amounts in hand are
// green when they cover the need and red when they fall short.
TEST_F(FabaoScreen, BoostViewShowsCostsColoursAndTheLossOnlyWithALoss) {
    wear(160021, 5);
    setMoney(12345678, 0, 0, 0);
    // Three essences against a need of six make the stone count red while the gold is green.
    ledger().essences = 3;
    open();
    tap(find("Panel_fabao", "tab_2"));
    step(0.5);
    // Selecting the tab asks the server once, and the costs checked below are drawn from its
    // answer.
    EXPECT_EQ(sent("reqZengfu"), std::vector<std::string>{R"({"cmd":"reqZengfu"})"});
    EXPECT_TRUE(highlighted("tab_2"));
    EXPECT_TRUE(shown("box_zengfu"));
    EXPECT_FALSE(shown("box_all_attr"));
    EXPECT_FALSE(shown("btn_change_fabao"));
    EXPECT_EQ(textIn("box_zengfu", "txt_level"), "5/20级");
    // The server's next level 6: gold 1100000, 6 essences, a loss of one level.
    EXPECT_EQ(textIn("box_zengfu", "txt_hasgold"), "1234万");
    EXPECT_EQ(colourIn("box_zengfu", "txt_hasgold"), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(textIn("box_zengfu", "txt_needgold"), "/110万");
    EXPECT_EQ(textIn("box_zengfu", "txt_hasstone"), "3");
    EXPECT_EQ(colourIn("box_zengfu", "txt_hasstone"), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(textIn("box_zengfu", "txt_needstone"), "/6");
    EXPECT_EQ(textIn("box_zengfu", "txt_stone"), "元素精华");
    // The chance arrives in ten-thousandths like the other rates, so 10000 in the later reply
    // reads 100%.
    EXPECT_EQ(textIn("box_zengfu", "txt_sucprob"), "77.5%");
    // The loss text and the protection box belong together: both show while a failure would cost a
    // level, and both go when the loss is 0.
    EXPECT_TRUE(shown("txt_issublv"));
    EXPECT_EQ(textIn("box_zengfu", "txt_issublv"), "(本次失败增幅等级-1)");
    EXPECT_TRUE(shown("box_sure"));
    EXPECT_EQ(textIn("box_sure", "txt_item"), "法宝增幅保护卷*1");
    // In this box listAllAttr holds the boost at the present level and listZfAttr the boost at the
    // next one.
    EXPECT_EQ(rows(in("box_zengfu", "listAllAttr")).front(), "物理攻击:1-2+");
    // Next rate 3600 (the server's own): 10-20 gain 3-7.
    EXPECT_EQ(rows(in("box_zengfu", "listZfAttr")).front(), "物理攻击:3-7+");
    // A reply without a loss: no loss text and no protection box; red gold below the need.
    setMoney(9999, 0, 0, 0);
    push("Panel_fabao", {{"cmd", "resZengfu"},
                         {"data", {{"jie", 2}, {"hasys", 4}, {"need", {{"zf", 450}, {"needgold", 600000}, {"needyuansu", 4}, {"sucprob", 10000}, {"lvsub", 0}, {"qhjnum", 0}}}}}});
    EXPECT_FALSE(shown("txt_issublv"));
    EXPECT_FALSE(shown("box_sure"));
    EXPECT_EQ(textIn("box_zengfu", "txt_hasgold"), "0万");
    EXPECT_EQ(colourIn("box_zengfu", "txt_hasgold"), (engine::Color3B{255, 0, 0}));
    // Having exactly what is needed counts as enough: 4 of 4 is green.
    EXPECT_EQ(colourIn("box_zengfu", "txt_hasstone"), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(textIn("box_zengfu", "txt_sucprob"), "100%");
    // Every tap sends, at once; the hidden check box still counts.
    dynamic_cast<engine::ui::CheckBox*>(in("box_zengfu", "ckbox_autobuy"))->setSelected(true);
    clearScriptRequests();
    // With no essences left the taps must still send; whether the boost can be paid for is left to
    // the server.
    ledger().essences = 0;
    tap(in("box_zengfu", "btn_upgrade"));
    tap(in("box_zengfu", "btn_upgrade"));
    step(0.2);
    // Two quick taps give two equal requests, with autoUse taken from the check box and mFabao
    // from the worn type.
    EXPECT_EQ(sent("startZengfu"), (std::vector<std::string>{R"({"cmd":"startZengfu","autoUse":true,"mFabao":160021})",
                                                             R"({"cmd":"startZengfu","autoUse":true,"mFabao":160021})"}));
    // A reply without a record changes nothing.
    push("Panel_fabao", {{"cmd", "resZengfu"}});
    // Without a record there is nothing to draw, so the view has to stay as it was.
    EXPECT_TRUE(shown("box_zengfu"));
}

// A reply decides which box is visible, while the highlight and selectedTab() change only by
// choosing a tab. The two can therefore differ, and code that needs the visible view must not
// infer it from the tab.
TEST_F(FabaoScreen, RepliesSwitchOnlyTheBoxUnderTheHighlightedTab) {
    wear(160021, 5);
    open();
    // Pushed while tab 1 is selected, so the box changes without any tap.
    push("Panel_fabao", {{"cmd", "resFumo"}, {"zfjie", 5}, {"fumo", {0, 0, 0, 0, 0}}});
    EXPECT_TRUE(shown("box_fumo"));
    EXPECT_FALSE(shown("box_all_attr"));
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_EQ(screen().selectedTab(), 1);
    tap(find("Panel_fabao", "tab_3"));
    step(0.5);
    EXPECT_EQ(sent("reqFumo"), std::vector<std::string>{R"({"cmd":"reqFumo"})"});
    // The record has no "need" part, which is how the reply looks when there is no next level.
    push("Panel_fabao", {{"cmd", "resZengfu"}, {"data", {{"jie", 5}, {"hasys", 1}}}});
    EXPECT_TRUE(shown("box_zengfu"));
    EXPECT_TRUE(highlighted("tab_3"));
    EXPECT_EQ(textIn("box_zengfu", "txt_needgold"), "") << "no next level: no costs";
    // Brings back the attribute box although tab 3 keeps the highlight.
    push("Panel_fabao", {{"cmd", "onOpen"}});
    EXPECT_TRUE(shown("box_all_attr"));
    EXPECT_TRUE(highlighted("tab_3"));
    // A reply of another command, or without its level, is dropped.
    push("Panel_fabao", {{"cmd", "resFumo"}, {"fumo", {1}}});
    push("Panel_fabao", {{"cmd", "other"}});
    // Had either reply been accepted, another box would have replaced the attributes.
    EXPECT_TRUE(shown("box_all_attr"));
}

// Follows one enchant from the open slots to the server and back. At level 3 slots 1 and 2 are
// open, slot 1 holds 23, and the bag has 21, 25 and 31.
TEST_F(FabaoScreen, EnchantSlotsOfferCandidatesGlowAndTakeCoresOut) {
    wear(160021, 3);
    StatusDesp d;
    d.mName = "锋利", d.mDC = 4, d.mDCmax = 8, d.mIcon = 10423;
    // The buff's code equals the core in slot 1, so that slot has details to show: its attack of
    // 4-8 is the attribute read below.
    setBuff(59, 23, d);
    setBagCell(2, 10421);
    setBagCell(5, 10425);
    setBagCell(6, 10431);
    // The server's record is set before the panel opens, because the enchant view is drawn from
    // the reply to that opening.
    ledger().jie = 3;
    ledger().fumo = {23, 0, 0, 0, 0};
    open({{"index", 3}});
    EXPECT_TRUE(shown("box_fumo"));
    EXPECT_TRUE(highlighted("tab_3"));
    auto slots = Com_listView::getWidget(in("box_fumo", "list_fumo"))->getItems();
    // Must hold before the helpers below, which index the rows without a check.
    ASSERT_EQ(slots.size(), 5u);
    // Captures the row list by reference, so after the list is fetched again the same helper reads
    // the new rows. Slots count from 1 and the vector from 0.
    auto txt = [&](int slot, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(slots[size_t(slot - 1)], name));
        return t ? t->getString() : "<none>";
    };
    auto button = [&](int slot, const char* name) {
        return dynamic_cast<engine::ui::Button*>(Widget::seekWidgetByName(slots[size_t(slot - 1)], name));
    };
    // The glow is a child effect on the change button, so its presence under that name is the
    // test.
    auto glows = [&](int slot) { return button(slot, "btn_change")->getChildByName("__effect900020") != nullptr; };
    // Slot 1: the core 23 with its buff: details, the other title, a better core (25) and kind 3.
    EXPECT_EQ(button(1, "btn_change")->getTitleText(), "更 换");
    EXPECT_TRUE(button(1, "btn_down")->isVisible());
    EXPECT_EQ(txt(1, "txt_item"), "魔核10423");
    auto attrs = Com_listView::getWidget(Widget::seekWidgetByName(slots[0], "list_attr"))->getItems();
    ASSERT_FALSE(attrs.empty());
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(attrs[0], "txt_value"))->getString(), "4-8");
    // Position 2 is missing because 21 is weaker than the 23 in the slot; 25 is stronger and 31 is
    // of a free kind.
    EXPECT_EQ(screen().slotCandidates(1), (std::vector<int>{5, 6}));
    EXPECT_TRUE(glows(1));
    // Slot 2 is open at 3 and offers only kind 3 (kind 2 is held).
    EXPECT_EQ(txt(2, "txt_item"), "可附魔");
    EXPECT_EQ(button(2, "btn_change")->getTitleText(), "附 魔");
    EXPECT_FALSE(button(2, "btn_down")->isVisible());
    EXPECT_EQ(screen().slotCandidates(2), (std::vector<int>{6}));
    EXPECT_TRUE(glows(2));
    // Slots 3 to 5 are closed.
    EXPECT_EQ(txt(3, "txt_item"), "增幅6级开启");
    EXPECT_EQ(txt(5, "txt_item"), "增幅12级开启");
    EXPECT_FALSE(button(3, "btn_change")->isVisible());
    // A closed empty slot offers nothing, even though core 31 would fit by its kind.
    EXPECT_TRUE(screen().slotCandidates(3).empty());
    // The chooser of slot 2: one "fumo" cell with its slot index; "附魔" sends the core.
    tap(button(2, "btn_change"));
    step(0.2);
    EXPECT_TRUE(shown("box_item"));
    // The slot index travels with the cell, so the enchant command knows which slot the chosen
    // core is meant for.
    EXPECT_EQ(chooser("box_item"), std::vector<std::string>{"6 kind 12 slot 2"});
    clearScriptRequests();
    ASSERT_TRUE(CmdManager::current()->execute("fumoItem", Json{{"nitem", {{"position", 6}, {"mTypeID", 10431}, {"mNumber", 1}}}, {"mIndex", 2}}));
    step(0.5);
    EXPECT_EQ(notices(), std::vector<std::string>{"附魔成功"});
    // The command's nested item is sent as flat fields, and the slot index stays counted from 1.
    EXPECT_EQ(sent("fumoItem"), std::vector<std::string>{R"({"cmd":"fumoItem","mPos":6,"mTypeID":10431,"mIndex":2})"});
    EXPECT_FALSE(shown("box_item")) << "the reply redraws and hides the chooser";
    // The reply rebuilt the list, so the rows have to be fetched again before the helpers look at
    // them.
    slots = Com_listView::getWidget(in("box_fumo", "list_fumo"))->getItems();
    EXPECT_TRUE(button(2, "btn_down")->isVisible());
    EXPECT_EQ(button(2, "btn_change")->getTitleText(), "更 换");
    // Its buff is not active: no details, no candidates of its own kind; kind-1 cores none.
    EXPECT_FALSE(glows(2));
    EXPECT_EQ(screen().slotCandidates(1), (std::vector<int>{5})) << "kind 3 is now held by slot 2";
    // Taking a core out.
    clearScriptRequests();
    tap(button(1, "btn_down"));
    step(0.5);
    EXPECT_EQ(sent("reqDownFumo"), std::vector<std::string>{R"({"cmd":"reqDownFumo","index":1})"});
    // The request counts slots from 1 and the server's list from 0, so index 1 empties entry 0.
    EXPECT_EQ(ledger().fumo[0], 0);
}

// This is the state after a boost lost levels: slot 3 needs level 6 but still holds a core at
// level 5. The core cannot be changed, yet the player must be able to take it out.
TEST_F(FabaoScreen, AFilledSlotAboveTheLevelShowsClosedAndCanBeEmptied) {
    wear(160021, 5);
    open();
    push("Panel_fabao", {{"cmd", "resFumo"}, {"zfjie", 5}, {"fumo", {0, 0, 31, 0, 0}}});
    auto slots = Com_listView::getWidget(in("box_fumo", "list_fumo"))->getItems();
    ASSERT_EQ(slots.size(), 5u);
    Widget* row = slots[2];
    // The change button depends on the slot being open and the take-out button on the slot being
    // filled, so here just the second one shows.
    EXPECT_FALSE(Widget::seekWidgetByName(row, "btn_change")->isVisible());
    EXPECT_TRUE(Widget::seekWidgetByName(row, "btn_down")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, "txt_item"))->getString(), "增幅6级开启");
    // The closed picture replaces the core's own icon, although the slot is filled.
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(Widget::seekWidgetByName(row, "img_item"))->getPicture().name(), "btn_fb+01.png");
    clearScriptRequests();
    tap(Widget::seekWidgetByName(row, "btn_down"));
    step(0.2);
    // A closed slot sends the same request as an open one, with its own index.
    EXPECT_EQ(sent("reqDownFumo"), std::vector<std::string>{R"({"cmd":"reqDownFumo","index":3})"});
}

}  // namespace
