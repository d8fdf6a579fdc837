// The recipe tables, requests, gates and texts of the synthesis, enhancement and inlay screens.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/game/ItemRules.h"
#include "app/panels/items/ForgeRules.h"

namespace {

using platform::Json;
using namespace forge;

// Levels 1 to 12 of a class fill a block of twelve ids, and the four ids of level 13 follow after
// all blocks. For class 2 that means 12013 to 12024, then 12050 for the top level.
TEST(ForgeRecipes, GemClassesRunInLevelOrderAndTheTopLevelComesFromLevelTwelve) {
    const char* names[] = {"攻击宝石", "物防宝石", "魔防宝石", "生命宝石"};
    // Collects the ids of all classes and levels. With 52 different values between 12001 and
    // 12052, there is neither a gap nor a duplicate.
    std::set<int> all;
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(gemData()[size_t(c - 1)].name, names[c - 1]);
        for (int lv = 1; lv <= 13; ++lv) {
            const int id = gemId(c, lv);
            all.insert(id);
            // Checks the opposite direction too: the level worked out from an id must be the level
            // the id was made from.
            EXPECT_EQ(game::GetBaoshiLv(id), lv) << id;
        }
        EXPECT_EQ(gemId(c, 1), 12000 + 12 * (c - 1) + 1);
        EXPECT_EQ(gemId(c, 13), 12048 + c);
        // The lower gem of the top level is the class's level 12, not the id one lower.
        EXPECT_EQ(gemId(c, 12), 12012 + 12 * (c - 1));
    }
    EXPECT_EQ(all.size(), 52u);
    EXPECT_EQ(*all.begin(), 12001);
    EXPECT_EQ(*all.rbegin(), 12052);
    // A class or level outside the tables gives 0 instead of an id.
    EXPECT_EQ(gemId(0, 1), 0);
    EXPECT_EQ(gemId(1, 14), 0);
    // The text names the gem one level below the one being made, so level 13 asks for level 12.
    EXPECT_EQ(gemNeedLine(1, 13), "需要: 12级攻击宝石");
    EXPECT_EQ(gemNeedLine(4, 2), "需要: 1级生命宝石");
}

// In the add and birth rows that take a former piece, five of it make the next: 110002 needs five
// of 110001. The outfit rows listed for sets 2, 4 and 5 need one former piece, shards and one
// stone. The shard counts grow threefold per set from 100, so set 4 needs 100 * 27 = 2700.
TEST(ForgeRecipes, PieceTablesFollowTheirRules) {
    struct Case {
        const RecipeTable* table;
        int set, row;
        // Zero ids and empty names mark an ingredient the recipe does not use. The fields are
        // compared one by one below, so a failure shows which one differs.
        RecipeRow want;
    };
    const Case cases[] = {
        {&addData(), 1, 1, {110001, "荣耀护肩", 0, "", 10176, "护肩碎片", 5, 0, "", 0}},
        {&addData(), 1, 4, {140001, "荣耀面甲", 0, "", 10179, "面甲碎片", 5, 0, "", 0}},
        {&addData(), 2, 1, {110002, "神圣护肩", 0, "", 110001, "荣耀护肩", 5, 0, "", 0}},
        {&addData(), 5, 4, {140005, "太虚面甲", 0, "", 140004, "昆吾面甲", 5, 0, "", 0}},
        {&birthData(), 1, 1, {160002, "银质生肖(鼠)", 0, "", 160001, "铜质生肖(鼠)", 5, 0, "", 0}},
        {&birthData(), 3, 12, {270004, "暗金生肖(猪)", 0, "", 270003, "金质生肖(猪)", 5, 0, "", 0}},
        {&birthData(), 2, 5, {200003, "金质生肖(龙)", 0, "", 200002, "银质生肖(龙)", 5, 0, "", 0}},
        {&huanData(), 1, 1, {310001, "扳指(普通)", 0, "", 10801, "幻装碎片", 100, 0, "", 0}},
        {&huanData(), 2, 4, {340002, "护心镜(精良)", 340001, "护心镜(普通)", 10801, "幻装碎片", 300, 10802, "幻装神石(凡品)", 1}},
        {&huanData(), 4, 6, {360004, "如意令(完美)", 360003, "如意令(卓绝)", 10801, "幻装碎片", 2700, 10804, "幻装神石(极品)", 1}},
        {&huanData(), 5, 8, {380005, "六祸魔盒(超凡)", 380004, "六祸魔盒(完美)", 10801, "幻装碎片", 8100, 10805, "幻装神石(仙品)", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want.name);
        const auto* set = rowSet(*c.table, c.set);
        ASSERT_NE(set, nullptr);
        // Set and row count from 1 in the cases. rowSet takes the set number as it is, while the
        // row has to be lowered by one to index the vector.
        const RecipeRow& r = (*set)[size_t(c.row - 1)];
        EXPECT_EQ(r.id, c.want.id);
        EXPECT_EQ(r.name, c.want.name);
        EXPECT_EQ(r.needid, c.want.needid);
        EXPECT_EQ(r.needname, c.want.needname);
        EXPECT_EQ(r.nitemid, c.want.nitemid);
        EXPECT_EQ(r.nitemname, c.want.nitemname);
        EXPECT_EQ(r.neednum, c.want.neednum);
        EXPECT_EQ(r.sneedid, c.want.sneedid);
        EXPECT_EQ(r.sneedname, c.want.sneedname);
        EXPECT_EQ(r.sneednum, c.want.sneednum);
    }
    // Sizes, and every id once.
    struct Size {
        const RecipeTable* table;
        size_t sets, rows;
    };
    for (const Size& s : {Size{&addData(), 5, 4}, Size{&birthData(), 3, 12}, Size{&huanData(), 5, 8}}) {
        ASSERT_EQ(s.table->size(), s.sets);
        // Starts anew for each table, so ids are compared within one table only. The outfit table,
        // for example, must give 5 * 8 = 40 different ids.
        std::set<int> ids;
        for (const auto& set : *s.table) {
            EXPECT_EQ(set.size(), s.rows);
            for (const auto& r : set) ids.insert(r.id);
        }
        EXPECT_EQ(ids.size(), s.sets * s.rows);
    }
    // Set numbers start at 1, so 0 and the number after the last set both give null.
    EXPECT_EQ(rowSet(addData(), 0), nullptr);
    EXPECT_EQ(rowSet(addData(), 6), nullptr);
    EXPECT_EQ(rowSet(birthData(), 4), nullptr);
}

// The kind decides the action id and the names of the parameters: equipment kinds send hcLevel and
// index, while gem kinds send the same two arguments as lower_num and subType. The two material
// kinds share one action and differ in hctype.
TEST(ForgeRequests, MergeRequestsOfEveryKind) {
    struct Case {
        const char* kind;
        Json levelOrCount, index;
        const char* want;
    };
    const Case cases[] = {
        {"equip", 70, 2, R"({"actionid":"btnMergeEquip","params":{"hcLevel":70,"index":2,"typeId":555}})"},
        {"huju", 3, 4, R"({"actionid":"btnMergeHuju","params":{"hcLevel":3,"index":4,"typeId":555}})"},
        {"birth", 2, 12, R"({"actionid":"btnMergeBirth","params":{"hcLevel":2,"index":12,"typeId":555}})"},
        {"huan", 5, 8, R"({"actionid":"btnMergeHuan","params":{"hcLevel":5,"index":8,"typeId":555}})"},
        {"gem", 7, 17, R"({"actionid":"btnMergeGem","params":{"lower_num":7,"subType":17,"typeId":555}})"},
        {"gemall", 0, 20, R"({"actionid":"btnMergeGemAll","params":{"lower_num":0,"subType":20,"typeId":555}})"},
        {"meterial", 6, 1, R"({"actionid":"btnMergeMet","params":{"hctype":"single","index":1,"lower_num":6,"typeId":555}})"},
        {"metall", 6, 2, R"({"actionid":"btnMergeMet","params":{"hctype":"mul","index":2,"lower_num":6,"typeId":555}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto req = mergeRequest(c.kind, 555, c.levelOrCount, c.index);
        ASSERT_TRUE(req);
        // Both sides are parsed into nlohmann::json, whose objects compare without regard to key
        // order, so only keys, values and nesting count.
        EXPECT_EQ(nlohmann::json::parse(req->dump()), nlohmann::json::parse(c.want)) << "keys and nesting";
        EXPECT_FALSE(req->contains("src"));
    }
    // An unknown kind gives an empty result, not a request with missing fields.
    EXPECT_FALSE(mergeRequest("fashion", 1, 1, 1));
    EXPECT_EQ(infoRequest("reqEquipInfo", 150), Json::parse(R"({"actionid":"reqEquipInfo","index":150})"));
}

// The limits include their own value: tab 2 is refused at 3 and open at 4, and tab 8 is refused at
// 2 and open at 3. An empty optional means that the tab may be opened; otherwise it holds the text
// to show.
TEST(ForgeTabs, RebirthGatesAndOutfitSubTabs) {
    struct Case {
        int tab, zs;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {1, 0, std::nullopt}, {2, 3, "4转以后开启神装合成"}, {2, 4, std::nullopt}, {3, 0, "4转以后开启圣装合成"},
        {3, 9, std::nullopt}, {4, 0, std::nullopt},          {5, 0, std::nullopt}, {6, 0, std::nullopt},
        {7, 0, std::nullopt}, {8, 2, "3转以后开启幻装合成"}, {8, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " at " + std::to_string(c.zs));
        EXPECT_EQ(tabRefusal(c.tab, c.zs), c.refusal);
    }
    EXPECT_EQ(synthesisTab(0), nullptr);
    EXPECT_EQ(synthesisTab(9), nullptr);
    struct Shown {
        int zs;
        std::array<bool, 5> buttons;
    };
    // Buttons appear one after another: none at 2, the first at 3, the second by 7 and the third
    // by 14, while the last two are still hidden there.
    for (const Shown& s : {Shown{2, {false, false, false, false, false}}, Shown{3, {true, false, false, false, false}},
                           Shown{7, {true, true, false, false, false}}, Shown{14, {true, true, true, false, false}}}) {
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(outfitSubTabShown(b, s.zs), s.buttons[size_t(b - 1)]) << s.zs << " " << b;
    }
    EXPECT_EQ(equipLevels(1), (std::vector<int>{70, 80, 90}));
    EXPECT_EQ(equipLevels(3), (std::vector<int>{190, 210, 230, 250}));
    // The line asks for equipment ten levels below the one being made.
    EXPECT_EQ(equipNeedLine(70), "需要: 60级本职业装备");
}

TEST(ForgeTexts, CountColoursCostsAndStones) {
    const engine::Color3B green{0, 255, 0}, red{255, 0, 0}, equipRed{0xE9, 0x09, 0x08};
    // Having exactly the needed count is already enough for green. The last argument only selects
    // which red is used for a shortage.
    EXPECT_EQ(countColour(3, 3, false), green);
    EXPECT_EQ(countColour(2, 3, false), red);
    EXPECT_EQ(countColour(2, 3, true), equipRed);
    EXPECT_EQ(countColour(9, 8, true), green);
    // Amounts are cut down to whole ten-thousands, not rounded: 95000 shows as 9 and 9999 as 0.
    EXPECT_EQ(wanText(95000), "9万");
    EXPECT_EQ(wanText(100000), "10万");
    EXPECT_EQ(wanText(9999), "0万");
    // The value 30002 stands for a need of 2, while a small value such as 7 is the need itself.
    EXPECT_EQ(stoneNeed(30002), 2);
    EXPECT_EQ(stoneNeed(7), 7);
    ASSERT_TRUE(stoneOf(10010));
    EXPECT_STREQ(stoneOf(10010)->name, "中级强化石");
    EXPECT_EQ(stoneOf(10010)->colour, 0xffa500u);
    // An id that is no stone gives nothing, so callers have to test the result before they read a
    // name or colour.
    EXPECT_FALSE(stoneOf(10012));
}

// In these cases the gate opens at a positive multiple of ten whose promotion is still one behind:
// level 20 with promotion 1, or 250 with 24. Level 20 with promotion 2 is already done, 15 is
// between two gates, and level 0 does not count.
TEST(ForgeTexts, PromotionGateArmingAndPercents) {
    struct Case {
        int level, promotion;
        bool gate, arms;
    };
    const Case cases[] = {{20, 1, true, true}, {20, 2, false, false}, {10, 0, true, true}, {0, 0, false, false},
                          {15, 0, false, false}, {30, 3, false, false}, {250, 24, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.promotion));
        EXPECT_EQ(promotionGateOpen(c.level, c.promotion), c.gate);
        EXPECT_EQ(promotionArms(c.level, c.promotion), c.arms);
    }
    EXPECT_EQ(promotionPercent(0), 0);
    EXPECT_EQ(promotionPercent(1), 1);
    EXPECT_EQ(promotionPercent(15), 100);
    // The percentage may pass 100: promotion 25 gives 240, and 26 falls back to 0.
    EXPECT_EQ(promotionPercent(25), 240);
    EXPECT_EQ(promotionPercent(26), 0);
}

TEST(ForgeStrip, CellsPositionsAndScrolling) {
    // The positions do not fall steadily along the strip (-14 comes before -12 and -13), so they
    // are listed one by one. The loop below reads one entry per strip cell, so a new cell needs a
    // value here as well.
    const int positions[] = {-4, -8, -6, -14, -12, -13, -10, -11, -18, -20, -22, -24, -26, -28};
    for (int c = 1; c <= kStripCells; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(kStrip[size_t(c - 1)].pos, positions[c - 1]);
        // The left edge follows the chosen cell until it reaches 8: cell 5 gives 4, while cells 9
        // to 14 all give 8.
        EXPECT_EQ(stripLeftFor(c), std::min(c - 1, 8));
    }
    EXPECT_STREQ(kStrip[5].picture, "img_sz");
    EXPECT_STREQ(kStrip[13].picture, "img_mj");
    // Steps stop at both ends of the range from 0 to 8 instead of wrapping around.
    EXPECT_EQ(stripStep(8, "right"), 8);
    EXPECT_EQ(stripStep(3, "right"), 4);
    EXPECT_EQ(stripStep(0, "left"), 0);
    EXPECT_EQ(stripStep(5, "left"), 4);
    // Cells count from 1, so 0 is as invalid as 15.
    EXPECT_FALSE(stripCellValid(0));
    EXPECT_FALSE(stripCellValid(15));
}

// Replies may hold a list as an array or as an object with the keys "1", "2" and so on. Both are
// read with positions starting at 1, so position 2 gives 20 in either form.
TEST(ForgeReplies, ElementsOfListsAndNumberedObjects) {
    const Json list = Json::array({10, 20, 30});
    const Json numbered = {{"1", 10}, {"2", 20}, {"3", 30}, {"5", 50}};
    for (const Json* j : {&list, &numbered}) {
        ASSERT_NE(element(*j, 2), nullptr);
        EXPECT_EQ(*element(*j, 2), 20);
        EXPECT_EQ(element(*j, 4), nullptr);
        EXPECT_EQ(element(*j, 0), nullptr);
        // The object has no "4", so reading ends after three elements and the entry under "5" is
        // not included.
        EXPECT_EQ(elements(*j).size(), 3u);
    }
    EXPECT_TRUE(elements(Json("x")).empty());
    // The seven values are three pairs of lower and upper bounds followed by the health value, yet
    // health comes out as the first line. The second argument picks the attack label: 101 gives
    // magic and 102 gives the Taoist one.
    const auto lines = totalBonusLines({1, 2, 3, 4, 5, 6, 700}, 101);
    EXPECT_EQ(lines, (std::vector<std::string>{"血量上限: 700", "魔法攻击: 1-2", "物理防御: 3-4", "魔法防御: 5-6"}));
    EXPECT_EQ(totalBonusLines({1, 2, 3, 4, 5, 6, 7}, 102)[1], "道术攻击: 1-2");
    const auto rows = attrRowSpecs(102);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].label, "道攻下限");
    // The row specs keep the order of the values, with hp last at index 6, unlike the bonus lines
    // above.
    EXPECT_STREQ(rows[6].field, "hp");
}

}  // namespace
