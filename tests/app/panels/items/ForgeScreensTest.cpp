// The synthesis, enhancement and gem inlay screens in the running client under the stepped clock.
#include "ForgeFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::ui::Widget;
using forgetest::ForgeScreens;
using forgetest::kForge;
using forgetest::kSynthesis;
using platform::Json;

// ---- synthesis ----

TEST_F(ForgeScreens, AGatedOpeningTabStaysMarkedAndTheOpeningSubTabWaitsForTheFirstTabThatOpens) {
    // Rebirth 3 is one short of the 4 that tab 2 asks for, so the opening tab is refused with a
    // notice while its sub tab 3 stays pending.
    rebirth(3);
    clearScriptRequests();
    open("Panel_hecheng", {{"sel", 2}, {"sel_child", 3}});
    EXPECT_EQ(notices, std::vector<std::string>{"4转以后开启神装合成"});
    EXPECT_TRUE(highlighted("tab_2"));
    EXPECT_TRUE(scriptsTo(kSynthesis).empty()) << "no list is asked for";
    EXPECT_FALSE(shown("box_jz"));
    // Tab 6 is the first one that really opens, so it takes up the pending sub tab: the request
    // has index 3 rather than the usual 1.
    tap("tab_6");
    step(0.1);
    ASSERT_EQ(scriptsTo(kSynthesis).size(), 1u);
    EXPECT_EQ(scriptsTo(kSynthesis)[0], Json({{"actionid", "reqHujuInfo"}, {"index", 3}}));
    EXPECT_TRUE(shown("box_hj"));
    EXPECT_TRUE(highlighted("tab_6"));
}

// The opening sub tab counts once. Index 3 comes from the opening and 4 from the tap on the sub
// tab; after that tab 7, the return to tab 6 and the second tap on tab 6 each ask for index 1.
TEST_F(ForgeScreens, EveryTabChangeAndRetapRestartsAtSubTabOne) {
    open("Panel_hecheng", {{"sel", 6}, {"sel_child", 3}});
    tap(subTab("box_hj", 4));
    step(0.4);
    tap("tab_7");
    step(0.4);
    tap("tab_6");
    step(0.4);
    tap("tab_6");
    step(0.4);
    std::vector<Json> want = {{{"actionid", "reqHujuInfo"}, {"index", 3}},   {{"actionid", "reqHujuInfo"}, {"index", 4}},
                              {{"actionid", "reqBirthInfo"}, {"index", 1}},  {{"actionid", "reqHujuInfo"}, {"index", 1}},
                              {{"actionid", "reqHujuInfo"}, {"index", 1}}};
    EXPECT_EQ(scriptsTo(kSynthesis), want);
    // The info requests of the other tabs.
    clearScriptRequests();
    // Tab 1 asks for the level 70 equipment and tab 5 for material index 1, so with the later sub
    // tab tap four actions leave only three requests.
    for (const char* t : {"tab_1", "tab_4", "tab_5"}) {
        tap(t);
        step(0.4);
    }
    tap(subTab("box_cl", 2));
    step(0.4);
    want = {{{"actionid", "reqEquipInfo"}, {"index", 70}},
            {{"actionid", "reqMetMergeInfo"}, {"index", 1}},
            {{"actionid", "reqMetMergeInfo"}, {"index", 2}}};
    EXPECT_EQ(scriptsTo(kSynthesis), want) << "the gem tab sends nothing";
}

// The rebirth level decides which grade buttons are visible, but it does not limit the grade asked
// for through the opening data.
TEST_F(ForgeScreens, OutfitTabGateAndItsSubTabButtons) {
    struct Case {
        int zs;
        std::array<bool, 5> buttons;
    };
    // The visible buttons grow with the rebirth level: one at 3, two at 7 and three at 14. Buttons
    // 4 and 5 are hidden in all three cases, which makes the sub tab 4 asked for below a hidden
    // one each time.
    for (const Case& c : {Case{3, {true, false, false, false, false}}, Case{7, {true, true, false, false, false}},
                          Case{14, {true, true, true, false, false}}}) {
        SCOPED_TRACE(c.zs);
        rebirth(c.zs);
        clearScriptRequests();
        open("Panel_hecheng", {{"sel", 8}, {"sel_child", 4}});
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(subTab("box_hz", b)->isVisible(), c.buttons[size_t(b - 1)]) << b;
        ASSERT_EQ(requests(kSynthesis, "reqHuanzhuangInfo").size(), 1u);
        EXPECT_EQ(requests(kSynthesis, "reqHuanzhuangInfo")[0]["index"], 4) << "a hidden grade is still asked for";
        EXPECT_TRUE(shown("list_hz"));
        EXPECT_FALSE(shown("list_hc"));
        // The tab is passed in the opening data, so each case needs the panel closed and opened
        // afresh.
        panels().close("Panel_hecheng", true);
        step(1);
    }
    // At rebirth 3 the divine tab is refused and the outfit list stays.
    rebirth(3);
    open("Panel_hecheng", {{"sel", 8}});
    // Clears earlier notices, so that the comparison below sees just the refusal of tab 2.
    notices.clear();
    tap("tab_2");
    step(0.2);
    EXPECT_EQ(notices, std::vector<std::string>{"4转以后开启神装合成"});
    EXPECT_TRUE(shown("list_hz"));
    EXPECT_TRUE(shown("box_hz"));
    EXPECT_TRUE(highlighted("tab_8"));
}

// Follows a gem row from the store count through drawing to the request. The count is fixed at
// drawing time, and a new one is taken when the list is redrawn.
TEST_F(ForgeScreens, GemRowsCountTheStoreAndSendTheCountsShownWhenDrawn) {
    define(12002, "2级攻击宝石", 0x00ff00);
    define(12049, "13级攻击宝石", 0xff0000);
    // Cells 3500 and 3501 belong to the gem store. With 7 pieces there and 50 in bag cell 5, the
    // first row must show 7, not 57.
    setBagCell(3500, 12001, 7);
    setBagCell(3501, 12012, 2);
    setBagCell(5, 12001, 50);  // bag pieces are not gem-store pieces
    open("Panel_hecheng", {{"sel", 4}});
    // Twelve rows cover the results of level 2 to 13, each made from the gem one level lower: row
    // 0 turns 12001 into 12002, and row 11 turns 12012 into 12049, so ids do not simply count up
    // by one.
    auto list = rows("list_hc");
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(rowText(list[0], "txt_itemname"), "2级攻击宝石");
    EXPECT_EQ(rowColour(list[0], "txt_itemname"), (engine::Color3B{0, 255, 0}));
    EXPECT_EQ(rowText(list[0], "txt_desp"), "需要: 1级攻击宝石");
    EXPECT_EQ(rowText(list[0], "txt_havenum"), "7");
    EXPECT_EQ(rowText(list[0], "txt_neednum"), "3");
    // 7 held against 3 needed is green; the last row holds 2 and is red.
    EXPECT_EQ(rowColour(list[0], "txt_havenum"), green);
    EXPECT_EQ(rowText(list[11], "txt_desp"), "需要: 12级攻击宝石");
    EXPECT_EQ(rowText(list[11], "txt_havenum"), "2");
    EXPECT_EQ(rowColour(list[11], "txt_havenum"), red);
    EXPECT_TRUE(rowShown(list[11], "btnMergeAll"));
    // The store changes after drawing: the request carries the count shown.
    setBagCell(3500, 12001, 4);
    clearScriptRequests();
    tap(Widget::seekWidgetByName(list[0], "btnMerge"));
    ASSERT_FALSE(scriptsTo(kSynthesis).empty());
    EXPECT_EQ(scriptsTo(kSynthesis)[0],
              Json({{"actionid", "btnMergeGem"}, {"params", {{"typeId", 12002}, {"lower_num", 7}, {"subType", 17}}}}));
    // The guard covers every merge button of the list, for 0.3 s, and not the merge-all buttons.
    for (Widget* r : rows("list_hc")) EXPECT_FALSE(Widget::seekWidgetByName(r, "btnMerge")->isBright());
    EXPECT_TRUE(Widget::seekWidgetByName(rows("list_hc")[3], "btnMergeAll")->isBright());
    // Just past the 0.3 s guard, so every merge button must be bright again.
    step(0.35);
    for (Widget* r : rows("list_hc")) EXPECT_TRUE(Widget::seekWidgetByName(r, "btnMerge")->isBright());
    // The last row has to be scrolled into view before its button can be tapped.
    bottom("list_hc");
    clearScriptRequests();
    tap(Widget::seekWidgetByName(rows("list_hc")[11], "btnMergeAll"));
    EXPECT_EQ(scriptsTo(kSynthesis).at(0),
              Json({{"actionid", "btnMergeGemAll"}, {"params", {{"typeId", 12049}, {"lower_num", 2}, {"subType", 17}}}}));
    step(0.5);
    // "resGemMerge" redraws with the store as it stands.
    setBagCell(3501, 12012, 9);
    push("Panel_hecheng", {{"actionid", "resGemMerge"}, {"param", 1}});
    step(0.2);
    EXPECT_EQ(rowText(rows("list_hc")[11], "txt_havenum"), "9");
    push("Panel_hecheng", {{"actionid", "resGemMerge"}, {"param", 5}});
    step(0.2);
    EXPECT_EQ(rowText(rows("list_hc")[11], "txt_havenum"), "9") << "a class outside 1 to 4 changes nothing";
}

// Ordinary lists count the lows together for all rows, while divine lists give each row its own
// entry from highs. The two kinds also differ in the need line and in the luck note.
TEST_F(ForgeScreens, EquipmentListsAndTheirNeedLines) {
    define(501, "屠龙刀", 0xffa500);
    define(502, "天魔神甲");
    define(503, "圣战头盔");
    open("Panel_hecheng");
    // Three lows make a held count of 3 on each row. The reply's neednum of 2 is shown as it is on
    // the third row, but the first two rows ask for 8.
    push("Panel_hecheng", {{"actionid", "resEquipMerge"},
                           {"result", {{"level", 70}, {"shows", {501, 502, 503}}, {"neednum", 2}, {"lows", {9, 9, 9}}, {"highs", {0, 0, 0}}}}});
    step(0.2);
    auto list = rows("list_hc");
    ASSERT_EQ(list.size(), 3u);
    // Only the first row carries the note that luck is lost on merging.
    EXPECT_EQ(rowText(list[0], "txt_itemname"), "屠龙刀   (合成后幸运消失)");
    EXPECT_EQ(rowText(list[1], "txt_itemname"), "天魔神甲");
    for (size_t i = 0; i < 3; ++i) {
        // The need line names the level ten below the list's: 70 gives 60.
        EXPECT_EQ(rowText(list[i], "txt_desp"), "需要: 60级本职业装备");
        EXPECT_EQ(rowText(list[i], "txt_havenum"), "3") << "every row counts the lows";
        EXPECT_FALSE(rowShown(list[i], "btnMergeAll"));
    }
    EXPECT_EQ(rowText(list[0], "txt_neednum"), "8");
    EXPECT_EQ(rowText(list[1], "txt_neednum"), "8");
    EXPECT_EQ(rowText(list[2], "txt_neednum"), "2");
    // 3 held is short of 8, so the first row is red, while the same 3 covers the 2 needed on the
    // third row and is green.
    EXPECT_EQ(rowColour(list[0], "txt_havenum"), (engine::Color3B{0xE9, 0x09, 0x08}));
    EXPECT_EQ(rowColour(list[2], "txt_havenum"), green);
    clearScriptRequests();
    tap(Widget::seekWidgetByName(list[2], "btnMerge"));
    // The index sent is the row counted from 1, and hcLevel is the level from the reply that drew
    // the list.
    EXPECT_EQ(scriptsTo(kSynthesis).at(0),
              Json({{"actionid", "btnMergeEquip"}, {"params", {{"typeId", 503}, {"hcLevel", 70}, {"index", 3}}}}));
    step(0.5);
    // Divine lists count highs and name the piece one grade lower once it is known.
    define(1501, "神·屠龙刀");
    // The lower piece has an id 1000 below the result: 1501 needs 501, already defined above, and
    // 1509 needs 509, which is not. Held counts are 5 and 1 from highs, so just the first row
    // reaches the 5 needed.
    push("Panel_hecheng", {{"actionid", "resEquipMerge"},
                           {"result", {{"level", 130}, {"shows", {1501, 1509}}, {"neednum", 5}, {"lows", Json::array()}, {"highs", {5, 1}}}}});
    step(0.2);
    list = rows("list_hc");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(rowText(list[0], "txt_itemname"), "神·屠龙刀");
    EXPECT_EQ(rowText(list[0], "txt_desp"), "需要: 屠龙刀");
    EXPECT_EQ(rowText(list[0], "txt_havenum"), "5");
    EXPECT_EQ(rowColour(list[0], "txt_havenum"), green);
    EXPECT_EQ(rowText(list[1], "txt_havenum"), "1");
    EXPECT_EQ(rowText(list[1], "txt_neednum"), "5");
    EXPECT_EQ(rowText(list[1], "txt_desp"), "需要: ") << "the lower piece is not known yet";
    // The definition arrives after drawing, and the same row widget must fill in its need line
    // without a new list reply.
    define(509, "圣战戒指");
    step(0.1);
    EXPECT_EQ(rowText(list[1], "txt_desp"), "需要: 圣战戒指");
}

// Pushes several kinds of lists into one open panel in turn, so each reply has to replace the
// rows, buttons and request form of the list before it.
TEST_F(ForgeScreens, MaterialPieceAndOutfitLists) {
    define(10010, "中级强化石", 0xffa500);
    setBagCell(0, 10009, 6);
    open("Panel_hecheng", {{"sel", 5}, {"sel_child", 2}});
    // The reply brings the row's name, which wins over the name in the item definition; the colour
    // still comes from the definition. Cell 0 holds 6 stones against 5 needed, hence green.
    push("Panel_hecheng", {{"actionid", "resMererialMerge"},
                           {"result", Json::array({Json{{"typeid", 10010}, {"name", "中级石"}, {"needtype", 10009},
                                                        {"needname", "初级强化石"}, {"num", 5}}})}});
    step(0.2);
    auto list = rows("list_hc");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(rowText(list[0], "txt_itemname"), "中级石");
    EXPECT_EQ(rowColour(list[0], "txt_itemname"), (engine::Color3B{0xff, 0xa5, 0}));
    EXPECT_EQ(rowText(list[0], "txt_desp"), "需要: 初级强化石");
    EXPECT_EQ(rowText(list[0], "txt_havenum"), "6");
    EXPECT_EQ(rowColour(list[0], "txt_havenum"), green);
    clearScriptRequests();
    // Merge-all sends the full held count of 6 and marks itself with hctype "mul"; index 2 is the
    // open sub tab, not the row.
    tap(Widget::seekWidgetByName(list[0], "btnMergeAll"));
    EXPECT_EQ(scriptsTo(kSynthesis).at(0),
              Json({{"actionid", "btnMergeMet"},
                    {"params", {{"typeId", 10010}, {"lower_num", 6}, {"index", 2}, {"hctype", "mul"}}}}));
    step(0.5);

    // Armour pieces after the material list: no merge-all buttons.
    push("Panel_hecheng", {{"actionid", "resHujuMerge"}, {"result", {{"index", 2}, {"addhas", {5, 4, 0, 9}}}}});
    step(0.2);
    list = rows("list_hc");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(rowText(list[0], "txt_itemname"), "神圣护肩");
    EXPECT_EQ(rowColour(list[0], "txt_itemname"), red);
    EXPECT_EQ(rowText(list[3], "txt_desp"), "合成需要: 荣耀面甲");
    EXPECT_EQ(rowText(list[1], "txt_havenum"), "4");
    EXPECT_EQ(rowColour(list[1], "txt_havenum"), red);
    EXPECT_EQ(rowColour(list[0], "txt_havenum"), green);
    for (Widget* r : list) EXPECT_FALSE(rowShown(r, "btnMergeAll"));
    clearScriptRequests();
    // Here hcLevel carries the tier from the reply (2) and index the row counted from 1 (4).
    tap(Widget::seekWidgetByName(list[3], "btnMerge"));
    EXPECT_EQ(scriptsTo(kSynthesis).at(0),
              Json({{"actionid", "btnMergeHuju"}, {"params", {{"typeId", 140002}, {"hcLevel", 2}, {"index", 4}}}}));
    step(0.5);
    // A tier outside the table is dropped: the list stays.
    for (int bad : {0, 6}) {
        push("Panel_hecheng", {{"actionid", "resHujuMerge"}, {"result", {{"index", bad}, {"addhas", {1, 1, 1, 1}}}}});
        step(0.2);
        EXPECT_EQ(rowText(rows("list_hc")[0], "txt_itemname"), "神圣护肩");
    }
    // An empty addhas still draws all twelve rows, with 0 as the held count.
    push("Panel_hecheng", {{"actionid", "resBirthMerge"}, {"result", {{"index", 3}, {"addhas", Json::array()}}}});
    step(0.2);
    ASSERT_EQ(rows("list_hc").size(), 12u);
    EXPECT_EQ(rowText(rows("list_hc")[11], "txt_itemname"), "暗金生肖(猪)");
    EXPECT_EQ(rowText(rows("list_hc")[11], "txt_havenum"), "0");
    push("Panel_hecheng", {{"actionid", "resBirthMerge"}, {"result", {{"index", 4}}}});
    step(0.2);
    EXPECT_EQ(rows("list_hc").size(), 12u);

    // Outfit rows: grade 1 shows one need, the others three, left to right.
    rebirth(3);
    tap("tab_8");
    step(0.3);
    // Grade 1 has a single need, and it sits in the second need text, so the first and third must
    // be hidden along with their labels.
    push("Panel_hecheng", {{"actionid", "resHuanzhuangMerge"}, {"result", {{"index", 1}, {"addhas", {}}, {"stonehas", 0}}}});
    step(0.2);
    auto hz = rows("list_hz");
    ASSERT_EQ(hz.size(), 8u);
    EXPECT_EQ(rowText(hz[0], "txt_itemname"), "扳指(普通)");
    EXPECT_EQ(rowText(hz[0], "txt_need2"), "幻装碎片*100");
    EXPECT_TRUE(rowShown(hz[0], "txt_desp"));
    for (const char* hidden : {"txt_need1", "txt_desp2", "txt_desp3", "txt_need3"}) EXPECT_FALSE(rowShown(hz[0], hidden)) << hidden;
    // This reply has neither addhas nor stonehas, and the rows must be drawn all the same.
    push("Panel_hecheng", {{"actionid", "resHuanzhuangMerge"}, {"result", {{"index", 3}}}});
    step(0.2);
    hz = rows("list_hz");
    EXPECT_EQ(rowText(hz[0], "txt_need1"), "扳指(精良)*1");
    EXPECT_EQ(rowText(hz[0], "txt_need2"), "幻装碎片*900");
    EXPECT_EQ(rowText(hz[0], "txt_need3"), "幻装神石(上品)*1");
    // Starts left of any expected position. Each text must lie strictly to the right of the one
    // before, which catches labels and needs that are swapped or stacked on one spot.
    float x = -1;
    for (const char* name : {"txt_desp", "txt_need1", "txt_desp2", "txt_need2", "txt_desp3", "txt_need3"}) {
        Widget* w = Widget::seekWidgetByName(hz[0], name);
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_GT(w->getPositionX(), x) << name;
        x = w->getPositionX();
    }
    bottom("list_hz");
    clearScriptRequests();
    // The eighth row sends index 8 and the piece id of grade 3.
    tap(Widget::seekWidgetByName(hz[7], "btnMerge"));
    EXPECT_EQ(scriptsTo(kSynthesis).at(0),
              Json({{"actionid", "btnMergeHuan"}, {"params", {{"typeId", 380003}, {"hcLevel", 3}, {"index", 8}}}}));
}

// A target is either a plain widget name or a path of names. The path form is needed for sub tabs,
// because tab_4 alone means the main tab.
TEST_F(ForgeScreens, RedDotAndGuideTargetsResolveOnTheScreens) {
    open("Panel_hecheng");
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(panels().getTargetNode("Panel_hecheng", Json::array({"box_bs", "tab_" + std::to_string(k)})), subTab("box_bs", k));
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(panels().getTargetNode("Panel_hecheng", Json::array({"box_cl", "tab_" + std::to_string(k)})), subTab("box_cl", k));
    EXPECT_EQ(panels().getTargetNode("Panel_hecheng", "tab_4"), find("Panel_hecheng", "tab_4"));
    open("Panel_qianghua");
    EXPECT_EQ(panels().getTargetNode("Panel_qianghua", "btn_upgrade"), find("Panel_qianghua", "btn_upgrade"));
    EXPECT_NE(panels().getTargetNode("Panel_qianghua", "btn_close"), nullptr) << "the frame's close button";
    open("Panel_xiangqian");
    EXPECT_EQ(panels().getTargetNode("Panel_xiangqian", "btn_embed"), find("Panel_xiangqian", "btn_embed"));
}

// ---- enhancement ----

TEST_F(ForgeScreens, EnhancementOpensAsksAndFollowsTheCurrentCell) {
    // Cleared before the opening, since the request checked below is sent by the opening itself.
    clearScriptRequests();
    open("Panel_qianghua");
    ASSERT_FALSE(scriptsTo(kForge).empty());
    EXPECT_EQ(scriptsTo(kForge)[0], Json({{"actionid", "reqCurAttr"}, {"params", Json::object()}}));
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_qianghua", "list_equip"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemCount(), 14u);
    auto* p = screen<Panel_qianghua>("Panel_qianghua");
    ASSERT_NE(p, nullptr);
    // Cell k has level k + 2, so no two cells share a level and a wrong cell shows up as a wrong
    // number.
    std::vector<int> levels{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int cell = 1; cell <= 14; ++cell) {
        SCOPED_TRACE(cell);
        pushUpAttr(upAttr(levels, cell, 9));
        frame();
        // The strip scrolls to the current cell until the last index, 8: cell 1 gives 0, cell 9
        // gives 8, and cells 10 to 14 stay at 8.
        EXPECT_EQ(p->scrollIndex(), std::min(cell - 1, 8));
        EXPECT_EQ(p->currentLevel(), levels[size_t(cell - 1)]);
        EXPECT_EQ(text("atlas_qh"), "/" + std::to_string(levels[size_t(cell - 1)]));
    }
    step(0.1);
    // The strip's count texts, and a numbered object in place of a list.
    auto* c3 = asItemCell(Widget::seekWidgetByName(list->getItem(2), "Com_item"));
    ASSERT_NE(c3, nullptr);
    // The third cell has level 5 in the list above.
    EXPECT_EQ(c3->countText()->getString(), "+5");
    Json numbered = Json::object();
    const Json arr = upAttr(levels, 12, 9);
    // Keys count from "1", so entry 0 of the list becomes "1" and the levels become "3". Cell 12
    // then reads level 14.
    for (size_t i = 0; i < arr.size(); ++i) numbered[std::to_string(i + 1)] = arr[i];
    pushUpAttr(numbered);
    frame();
    EXPECT_EQ(p->currentLevel(), 14);
    EXPECT_EQ(p->scrollIndex(), 8);
    // "right" stays at the last index.
    tap("btn_right");
    step(0.5);
    EXPECT_EQ(p->scrollIndex(), 8);
    tap("btn_left");
    step(0.5);
    EXPECT_EQ(p->scrollIndex(), 7);
    // A current cell out of range, or beyond the levels sent, is dropped.
    for (const Json& bad : {upAttr(levels, 15, 9), upAttr(levels, 0, 9), upAttr({1, 2, 3}, 5, 9)}) {
        pushUpAttr(bad);
        frame();
        EXPECT_EQ(p->currentLevel(), 14);
        EXPECT_EQ(p->scrollIndex(), 7);
    }
    // Position -24 belongs to cell 12, the last valid current cell, so the name must not have
    // changed either.
    EXPECT_EQ(text("txt_curpos"), std::string(CString::equipTypeName(-24)));
}

TEST_F(ForgeScreens, CostsInWanAndTheirColours) {
    // 95000 shows as 9万 because the amount is rounded down, but the colour compares the full
    // amounts: 95000 is less than 100000, so it is red.
    setMoney(95000, 0, 0, 0);
    open("Panel_qianghua");
    // The needed stones come as 30002, and the screen shows just 2.
    Json next{{"maxDef", 4}, {"minDef", 0}, {"needGood", 100000}, {"needStone", 30002}, {"sucProb", 85}};
    Json reply = upAttr(std::vector<int>(14, 0), 1, 0, next);
    // A current value may come as text. minDef gets no row since its next value is 0; maxDef goes
    // from 2 to 4 and makes the only row.
    reply[0] = {{"maxDef", 2}, {"minDef", "1"}};
    reply[4] = 1;
    reply[5] = 10010;
    // The reply now holds one stone of type 10010: 1 against 2 is red, and the name and colour
    // follow that type.
    pushUpAttr(reply);
    step(0.1);
    EXPECT_EQ(text("txt_hasgold"), "9万");
    EXPECT_EQ(colour("txt_hasgold"), red);
    EXPECT_EQ(text("txt_needgold"), "/10万");
    EXPECT_EQ(text("txt_needstone"), "/2");
    EXPECT_EQ(text("txt_hasstone"), "1");
    EXPECT_EQ(colour("txt_hasstone"), red);
    EXPECT_EQ(text("txt_stone"), "中级强化石");
    EXPECT_EQ(colour("txt_stone"), (engine::Color3B{0xff, 0xa5, 0x00}));
    EXPECT_EQ(text("txt_sucprob"), "85%");
    // Rows: a current value (number or text) and a next value above 0.
    auto attrs = rows("listAttr");
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_EQ(rowText(attrs[0], "txt_desp"), "物防上限: ");
    EXPECT_EQ(rowText(attrs[0], "txt_cur"), "2");
    EXPECT_EQ(rowText(attrs[0], "txt_next"), "4");
    // Totals for the warrior.
    auto totals = rows("list_allattr");
    ASSERT_GE(totals.size(), 4u);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(totals[1])->getString(), "物理攻击: 1-2");
    // The refresh compares stones as sent.
    push("Panel_qianghua", {{"actionid", "resFreshMoney"}, {"haveMoney", 200000}, {"needGood", 100000}, {"haveStone", 3}, {"needStone", 30002}});
    EXPECT_EQ(text("txt_hasgold"), "20万");
    EXPECT_EQ(colour("txt_hasgold"), green);
    EXPECT_EQ(text("txt_hasstone"), "3");
    EXPECT_EQ(colour("txt_hasstone"), red);
    EXPECT_EQ(text("txt_needstone"), "/2") << "the needed counts stay";
    // A full reply compares with the shown need instead: 2 held against 2 needed is green.
    reply[4] = 2;
    pushUpAttr(reply);
    EXPECT_EQ(colour("txt_hasstone"), green);
}

// The loop is driven by the server: each echo schedules the next request. Stopping clears the
// running state but leaves a request already scheduled in place, and its echo then schedules
// nothing.
TEST_F(ForgeScreens, AutoEnhanceRunsOnEchoesAndAStopInsideTheWindowSendsOneMore) {
    open("Panel_qianghua");
    auto* p = screen<Panel_qianghua>("Panel_qianghua");
    ASSERT_NE(p, nullptr);
    clearScriptRequests();
    const auto autos = [this] { return requests(kForge, "autoQianghua").size(); };
    EXPECT_EQ(text("btn_autoUpgrade"), "自动强化");
    tap("btn_autoUpgrade");
    EXPECT_EQ(text("btn_autoUpgrade"), std::string(CString::str_click_to_stop));
    ASSERT_EQ(autos(), 1u);
    EXPECT_EQ(requests(kForge, "autoQianghua")[0], Json({{"actionid", "autoQianghua"}, {"autoBuy", false}}));
    // The server echoes at once; the next request goes 0.5 s after the echo.
    step(0.45);
    EXPECT_EQ(autos(), 1u);
    step(0.1);
    EXPECT_EQ(autos(), 2u);
    // A stop inside the window: the scheduled request still goes; its echo ends the loop.
    step(0.2);
    tap("btn_autoUpgrade");
    EXPECT_EQ(text("btn_autoUpgrade"), "自动强化");
    EXPECT_FALSE(p->autoRunning());
    step(0.4);
    EXPECT_EQ(autos(), 3u);
    // Long enough for several more rounds, had the last echo kept the loop going.
    step(2);
    EXPECT_EQ(autos(), 3u);
    // The levels are summed over the first three cells because the current cell moves on after a
    // success, so the three gains need not sit in one cell.
    EXPECT_EQ(testserver::script::forgeState(0).levels[0] + testserver::script::forgeState(0).levels[1] +
                  testserver::script::forgeState(0).levels[2],
              3)
        << "three enhancements on the server";

    // "stopAutoQianghua" ends it and cancels the scheduled request.
    tap("btn_autoUpgrade");
    // Gives the echo time to arrive, so that a request is really scheduled when the stop message
    // comes.
    step(0.1);
    push("Panel_qianghua", {{"actionid", "stopAutoQianghua"}});
    EXPECT_EQ(text("btn_autoUpgrade"), "自动强化");
    // Counted after the stop, so one second without growth proves that the scheduled request was
    // cancelled.
    const size_t before = autos();
    step(1);
    EXPECT_EQ(autos(), before);
    // The enhance button cancels the scheduled request and keeps the caption.
    tap("btn_autoUpgrade");
    // Again lets the echo schedule a request first, which the enhance button must then cancel.
    step(0.1);
    clearScriptRequests();
    tap("btn_upgrade");
    EXPECT_EQ(requests(kForge, "btnQiangHua").size(), 1u);
    EXPECT_EQ(text("btn_autoUpgrade"), std::string(CString::str_click_to_stop));
    step(0.2);
    // Taken after the tap has settled; the count must not move in the next second, although the
    // caption still offers to stop.
    const size_t afterTap = autos();
    // The enhance reply's echo never came for btnQiangHua: nothing is scheduled.
    step(1);
    EXPECT_EQ(autos(), afterTap);
}

// Covers the promotion box from closed to open, armed and done. What the promotion button sends
// depends on whether a promotion reply has armed it.
TEST_F(ForgeScreens, PromotionGateTipsAndTheArmedButton) {
    open("Panel_qianghua");
    auto* p = screen<Panel_qianghua>("Panel_qianghua");
    ASSERT_NE(p, nullptr);
    // The auto loop is started here just so that the opening of the promotion box can be seen to
    // end it.
    tap("btn_autoUpgrade");
    step(0.1);
    clearScriptRequests();
    std::vector<int> levels(14, 20);
    // With all levels at 20, promotion 2 is already up to date and the box stays shut; promotion 1
    // leaves a step to take and opens it.
    pushUpAttr(upAttr(levels, 3, 2));
    EXPECT_FALSE(shown("box_js")) << "promotion 2 at level 20: closed";
    EXPECT_TRUE(requests(kForge, "reqCurJsAttr").empty());
    pushUpAttr(upAttr(levels, 3, 1));
    EXPECT_TRUE(shown("box_js"));
    EXPECT_FALSE(p->autoRunning());
    EXPECT_EQ(requests(kForge, "reqCurJsAttr").size(), 1u);
    EXPECT_EQ(requests(kForge, "reqCurJsAttr")[0], Json({{"actionid", "reqCurJsAttr"}, {"params", Json::object()}}));
    // Before the promotion reply arms it, the button asks with autoBuy.
    clearScriptRequests();
    tap("btn_js");
    EXPECT_EQ(scriptsTo(kForge).at(0), Json({{"actionid", "btnJinsheng"}, {"autoBuy", false}}));
    // Lets the server's own promotion reply arrive, which the following check relies on.
    step(0.5);
    EXPECT_TRUE(p->promotionArmed()) << "the server's promotion reply (level 0) arms it at level 20";
    // A next level of 30 shows as 25 and arms the button.
    push("Panel_qianghua", {{"actionid", "showJinjieAttr"}, {"params", {1, 30}}});
    EXPECT_EQ(text("lab_curlv"), "1 级");
    EXPECT_EQ(text("lab_nextlv"), "25 级");
    EXPECT_EQ(text("lab_curattr"), "1%");
    EXPECT_EQ(text("lab_nextattr"), "240%");
    EXPECT_TRUE(p->promotionArmed());
    clearScriptRequests();
    tap("btn_js");
    // Once armed, the button sends a different action, and without the autoBuy flag.
    EXPECT_EQ(scriptsTo(kForge).at(0), Json({{"actionid", "reqJinsheng"}, {"params", Json::object()}}));
    // The tips: swapped by the level button, filled while shown, back after 10 s.
    clearScriptRequests();
    tap("btn_shuzi");
    EXPECT_TRUE(shown("box_jstips"));
    EXPECT_FALSE(shown("box_allattr"));
    EXPECT_EQ(requests(kForge, "reqCurJsAttr").size(), 1u);
    // The tip texts are filled from this reply because the tips are on screen now. The capped
    // level 25 gives +250, ten enhancement levels for each promotion level.
    push("Panel_qianghua", {{"actionid", "showJinjieAttr"}, {"params", {1, 30}}});
    EXPECT_EQ(text("txt_curqh"), "20级");
    EXPECT_EQ(text("txt_curjs"), "穿戴装备属性提升1%");
    EXPECT_EQ(text("txt_curattr"), "全身装备强化+250");
    EXPECT_EQ(text("txt_nextattr"), "穿戴装备属性提升240%");
    // 9.5 s is short of the 10 s and 10.1 s is past it, so the two checks enclose the moment the
    // tips swap back.
    step(9.5);
    EXPECT_TRUE(shown("box_jstips"));
    step(0.6);
    EXPECT_FALSE(shown("box_jstips"));
    EXPECT_TRUE(shown("box_allattr"));
    // A done mark (0 counts) hides the box 1 s later.
    push("Panel_qianghua", {{"actionid", "showJinjieAttr"}, {"params", {2, 3, 0}}});
    step(0.9);
    EXPECT_TRUE(shown("box_js"));
    step(0.2);
    EXPECT_FALSE(shown("box_js"));
    // A level of 0 never opens the gate.
    pushUpAttr(upAttr(std::vector<int>(14, 0), 1, 0));
    EXPECT_FALSE(shown("box_js"));
}

// Two changes reach the same bag cell: a gain of two stones and then its emptying. Only the gain
// may ask for the attributes again, hence one request.
TEST_F(ForgeScreens, ItemGainsAskAgainAndClosingTellsTheServer) {
    open("Panel_qianghua");
    clearScriptRequests();
    deliver(testserver::state::itemChange({.pos = 3, .type = 10009, .number = 2, .showFlag = 1}));
    deliver(testserver::state::itemChange({.pos = 3, .type = 0, .number = 0, .showFlag = 0}));
    EXPECT_EQ(requests(kForge, "reqCurAttr").size(), 1u);
    // The step afterwards lets the closing run through, since the message to the server is checked
    // only then.
    panels().close("Panel_qianghua", true);
    step(1);
    EXPECT_EQ(requests(kForge, "btnCloseQH").size(), 1u);
    EXPECT_EQ(requests(kForge, "btnCloseQH")[0], Json({{"actionid", "btnCloseQH"}, {"params", Json::object()}}));
}

// No reply is pushed by hand here: the tap goes to the test server and its answer updates the
// strip.
TEST_F(ForgeScreens, EnhancingAgainstTheTestServerRaisesTheLevelShown) {
    open("Panel_qianghua");
    EXPECT_EQ(text("atlas_qh"), "/0");
    tap("btn_upgrade");
    step(0.5);
    // The weapon went to 1; the helmet (level 0) is current now.
    EXPECT_EQ(testserver::script::forgeState(0).levels[0], 1);
    // Reads the weapon's own cell in the strip, because the large level text follows the current
    // cell, which has moved on.
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_qianghua", "list_equip"));
    auto* weapon = asItemCell(Widget::seekWidgetByName(list->getItem(0), "Com_item"));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->countText()->getString(), "+1");
}

// ---- gem inlay ----

TEST_F(ForgeScreens, InlayAsksForTheWeaponThenForTheTappedCell) {
    // Cleared first, so that entry 0 below is the request made by the opening.
    clearScriptRequests();
    open("Panel_xiangqian");
    ASSERT_FALSE(scriptsTo(kForge).empty());
    EXPECT_EQ(scriptsTo(kForge)[0], Json({{"actionid", "reqGemInfo"}, {"params", {{"epos", -4}, {"index", 1}}}}));
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_xiangqian", "list_equip"));
    ASSERT_EQ(list->getItemCount(), 14u);
    // The weapon is asked for at opening, yet no cell carries the selection mark until one is
    // tapped.
    for (size_t i = 0; i < 14; ++i) EXPECT_FALSE(Widget::seekWidgetByName(list->getItem(i), "img_selected")->isVisible());
    // The red dots find cell k as list item k - 1.
    EXPECT_EQ(panels().getTargetNode("Panel_xiangqian", Json::array({"list_equip", 12})), list->getItem(11));
    // Item 11 is brought into view first, so that the tap lands on it.
    list->jumpToItem(11, {0, 0.5f}, {0, 0.5f});
    step(0.1);
    clearScriptRequests();
    tap(list->getItem(11));
    // Cell 12 is sent both as its equipment position, -24, and as its index counted from 1.
    EXPECT_EQ(scriptsTo(kForge).at(0), Json({{"actionid", "reqGemInfo"}, {"params", {{"epos", -24}, {"index", 12}}}}));
    EXPECT_EQ(screen<Panel_xiangqian>("Panel_xiangqian")->selectedCell(), 12);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(Widget::seekWidgetByName(list->getItem(i), "img_selected")->isVisible(), i == 11) << i;
    clearScriptRequests();
    tap("btn_embed");
    // This request has no params entry at all, unlike the closing message below.
    EXPECT_EQ(requests(kForge, "btnEmbedAll").at(0), Json({{"actionid", "btnEmbedAll"}}));
    panels().close("Panel_xiangqian", true);
    step(1);
    EXPECT_EQ(requests(kForge, "btnCloseXQ").at(0), Json({{"actionid", "btnCloseXQ"}, {"params", Json::object()}}));
}

// In a slot's data, a type id is an inlaid gem, 0 is an open empty slot and 1 is a locked slot.
// The eff list names the slots, counted from 1, that should flash.
TEST_F(ForgeScreens, GemSlotsLocksAndFlashes) {
    define(12001, "1级攻击宝石");
    define(12003, "3级攻击宝石");
    open("Panel_xiangqian");
    auto slot = [this](int k) { return find("Panel_xiangqian", "img_xqpos" + std::to_string(k)); };
    // Gives no value both when the slot has no cell and when its cell draws nothing, so either way
    // of showing an empty slot passes.
    auto gemIn = [&](int k) -> std::optional<int> {
        auto* cell = asItemCell(slot(k)->getChildByName("Com_item"));
        return cell ? cell->drawnTypeId() : std::nullopt;
    };
    // The lock is looked for as a child of the slot, so unlocking has to remove it and not merely
    // hide it.
    auto locked = [&](int k) { return slot(k)->getChildByName("img_lock") != nullptr; };
    auto flashes = [&](int k) {
        int n = 0;
        // The recorder's plays refer to sprites that may be gone, so each one is locked before use
        // and counted only while it hangs in the slot asked about.
        for (const auto& pl : effects->plays)
            if (pl.id == "900027" && pl.sprite.lock() && pl.sprite.lock()->getParent() == slot(k)) ++n;
        return n;
    };
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {12001, 0, 1, 1}}, {"eff", Json::array()}}}});
    step(0.1);
    EXPECT_EQ(gemIn(1), 12001);
    EXPECT_FALSE(gemIn(2));
    EXPECT_TRUE(locked(3));
    EXPECT_TRUE(locked(4));
    EXPECT_FALSE(locked(1));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(flashes(k), 0);
    // Slot 2 gets a gem and is named in eff, slot 3 changes from locked to empty, and slot 1 keeps
    // its gem. Only slot 2 may flash.
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {12001, 12003, 0, 1}}, {"eff", Json::array({2})}}}});
    step(0.1);
    EXPECT_EQ(gemIn(2), 12003);
    EXPECT_FALSE(locked(3));
    EXPECT_FALSE(gemIn(3));
    EXPECT_TRUE(locked(4));
    EXPECT_EQ(flashes(2), 1);
    EXPECT_EQ(flashes(1), 0);
    // Only slot 2 has flashed so far, so its size can be used for each recorded play. The sprite
    // sits 5 right of and 4 above the middle.
    for (const auto& pl : effects->plays)
        if (pl.id == "900027") {
            EXPECT_EQ(pl.loop, 1);
            auto s = pl.sprite.lock();
            ASSERT_TRUE(s);
            const auto sz = slot(2)->getContentSize();
            EXPECT_FLOAT_EQ(s->getPositionX(), sz.width / 2 + 5);
            EXPECT_FLOAT_EQ(s->getPositionY(), sz.height / 2 + 4);
        }
    // A fifth slot has no picture: skipped.
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {0, 0, 0, 0, 12001}}}}});
    step(0.1);
    EXPECT_FALSE(gemIn(1));
}

// gpos moves the big cell and the scroll for one reply without changing the selected cell. The
// next reply without it brings the big cell back.
TEST_F(ForgeScreens, AReplyWithGposMovesTheBigCellBehindAMask) {
    open("Panel_xiangqian");
    auto* p = screen<Panel_xiangqian>("Panel_xiangqian");
    ASSERT_NE(p, nullptr);
    auto bigPos = [this]() -> std::optional<int> {
        auto* cell = asItemCell(find("Panel_xiangqian", "img_chose")->getChildByName("Com_item"));
        return cell ? cell->getPos() : std::nullopt;
    };
    EXPECT_EQ(bigPos(), -4);
    // Cell 14 has position -28 and scrolls to the last index, 8. The selection stays at cell 1.
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {0, 0, 1, 1}}, {"gpos", 14}}}});
    frame();
    EXPECT_EQ(bigPos(), -28);
    EXPECT_EQ(p->scrollIndex(), 8);
    EXPECT_EQ(p->selectedCell(), 1);
    EXPECT_TRUE(panels().isPanelOpened("Panel_mask"));
    // The mask is still up after 1.0 s and gone by 1.5 s.
    step(1.0);
    EXPECT_TRUE(panels().isPanelOpened("Panel_mask"));
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_mask"));
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {0, 0, 1, 1}}}}});
    frame();
    EXPECT_EQ(bigPos(), -4) << "the selected cell again";
    // A gpos out of range is dropped: no mask, no move.
    push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {12001, 0, 1, 1}}, {"gpos", 15}}}});
    frame();
    EXPECT_FALSE(panels().isPanelOpened("Panel_mask"));
    EXPECT_EQ(bigPos(), -4);
    EXPECT_EQ(p->scrollIndex(), 8);
}

TEST_F(ForgeScreens, AllGemsBoxAndTheWayToTheGemTab) {
    open("Panel_xiangqian");
    EXPECT_FALSE(shown("box_allattr"));
    clearScriptRequests();
    // The first tap opens the box and asks for the totals; a second tap further down closes it.
    tap("txt_allattr");
    EXPECT_TRUE(shown("box_allattr"));
    EXPECT_EQ(requests(kForge, "reqAllGemAttr").size(), 1u);
    // zlv stands beside param, not inside it, and fills its own text.
    push("Panel_xiangqian", {{"actionid", "resAllGemInfo"}, {"param", {"攻击: +5", "物防: +0"}}, {"zlv", 7}});
    step(0.1);
    EXPECT_EQ(text("txt_zlv"), "7");
    auto lines = rows("list_allattr");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(lines[0])->getString(), "攻击: +5");
    // Two lines were sent, so the fourth row has no text and must not take up visible space.
    EXPECT_FALSE(lines[3]->isVisible()) << "empty tail rows are hidden";
    step(0.3);
    tap("txt_allattr");
    EXPECT_FALSE(shown("box_allattr"));
    // The button closes this panel and opens synthesis on tab 4, whose twelve gem rows are drawn
    // without a server reply.
    tap("btn_hcbs");
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_xiangqian"));
    ASSERT_TRUE(panels().isPanelOpened("Panel_hecheng"));
    EXPECT_EQ(screen<Panel_hecheng>("Panel_hecheng")->selectedTab(), 4);
    EXPECT_EQ(rows("list_hc").size(), 12u);
}

// ---- numbers beyond 32 bits ----

// 2^32 + n ends in n when cut to 32 bits: such a value must never show n.
constexpr int64_t kWrap = int64_t{1} << 32;

// Feeds one slot with ids outside the 32-bit range. Each must leave the slot empty, because a
// plain cut would turn some of them into a real gem.
TEST_F(ForgeScreens, ServerSizedGemIdsAreClampedNotWrappedIntoOtherGems) {
    define(12001, "1级攻击宝石");
    open("Panel_xiangqian");
    auto gemIn = [this]() -> std::optional<int> {
        auto* cell = asItemCell(find("Panel_xiangqian", "img_xqpos1")->getChildByName("Com_item"));
        return cell ? cell->drawnTypeId() : std::nullopt;
    };
    struct Case {
        Json value;
        std::optional<int> gem;
    };
    // 2^32 + 12001 is 4294979297, whose low 32 bits are 12001 again; the doubled and negative
    // forms end the same way. The two largest values test the limits of signed and unsigned 64
    // bits, and 12001.9 loses its fraction and is still a valid id.
    const Case cases[] = {
        {12001, 12001},
        {kWrap + 12001, std::nullopt},
        {2 * kWrap + 12001, std::nullopt},
        {-kWrap + 12001, std::nullopt},
        {std::numeric_limits<int64_t>::max(), std::nullopt},
        {uint64_t{1} << 63, std::nullopt},
        {12001.9, 12001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Empties the slot before each case, so that a gem left from the previous case cannot pass
        // for the result.
        push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {0, 0, 0, 0}}}}});
        push("Panel_xiangqian", {{"actionid", "resGemInfo"}, {"param", {{"data", {c.value, 0, 0, 0}}}}});
        step(0.1);
        EXPECT_EQ(gemIn(), c.gem);
    }
}

// Runs the same cut test on two screens: the stone type on the enhancement screen, and the piece
// id and list level on the synthesis screen.
TEST_F(ForgeScreens, ServerSizedStoneAndEquipmentIdsAreClampedNotWrapped) {
    define(10009, "强化石");
    define(501, "屠龙刀");
    struct Case {
        int64_t id, level;
        std::optional<int> stone;
        std::string equipName, need;
    };
    // Each oversized case changes one value and keeps the other normal. An id past the range gives
    // no stone and an empty name; a level past it must not be read as 70.
    const Case cases[] = {
        {10009, 70, 10009, "屠龙刀   (合成后幸运消失)", "需要: 60级本职业装备"},
        {kWrap + 10009, 70, std::nullopt, "", "需要: 60级本职业装备"},
        // A level past 100 reads as a high tier: no luck note, no level in the need line.
        {10009, kWrap + 70, 10009, "屠龙刀", "需要: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.level));
        open("Panel_qianghua");
        Json reply = upAttr(std::vector<int>(14, 0), 1, 0);
        // Entry 5 of the reply is the stone type.
        reply[5] = c.id;
        pushUpAttr(reply);
        step(0.1);
        auto* stone = asItemCell(find("Panel_qianghua", "img_stone")->getChildByName("Com_item"));
        EXPECT_EQ(stone ? stone->drawnTypeId() : std::nullopt, c.stone);
        panels().close("Panel_qianghua");
        step(1);
        open("Panel_hecheng");
        // Carries the case's offset over to the equipment id: a plain 10009 gives 501, and 2^32 +
        // 10009 gives 2^32 + 501, which would be 501 if cut.
        const int64_t shown = c.id == 10009 ? 501 : c.id - 10009 + 501;
        push("Panel_hecheng", {{"actionid", "resEquipMerge"},
                               {"result", {{"level", c.level}, {"shows", {shown}}, {"neednum", 2}, {"lows", {9}}, {"highs", {0}}}}});
        step(0.2);
        auto list = rows("list_hc");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(rowText(list[0], "txt_itemname"), c.equipName);
        EXPECT_EQ(rowShown(list[0], "txt_desp") ? rowText(list[0], "txt_desp") : "<none>", c.need);
        panels().close("Panel_hecheng");
        step(1);
    }
}

// The opening data takes the same path as in normal use, but with a tab or sub tab beyond 32 bits.
TEST_F(ForgeScreens, ServerSizedOpeningTabsAreClampedNotWrapped) {
    struct Case {
        Json sel, sub;
        std::vector<Json> asked;
    };
    // A main tab of 2^32 + 6 must not open tab 6, so nothing is asked for. A sub tab of 2^32 + 3
    // is clamped to the largest 32-bit number, 2147483647, and sent as that, not as 3.
    const Case cases[] = {
        {6, 3, {{{"actionid", "reqHujuInfo"}, {"index", 3}}}},
        {kWrap + 6, 3, {}},
        {6, kWrap + 3, {{{"actionid", "reqHujuInfo"}, {"index", 2147483647}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel.dump() + " " + c.sub.dump());
        clearScriptRequests();
        open("Panel_hecheng", {{"sel", c.sel}, {"sel_child", c.sub}});
        EXPECT_EQ(scriptsTo(kSynthesis), c.asked);
        // Closed without the flag used elsewhere; the second after it lets the closing finish, so
        // the next case opens the panel with its own data.
        panels().close("Panel_hecheng");
        step(1);
    }
}

}  // namespace
