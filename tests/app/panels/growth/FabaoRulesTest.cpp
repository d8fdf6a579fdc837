// The magic-weapon and war-god rules without widgets: boost arithmetic, attribute rows by job,
// enchant sums and marks, looks, slots and candidates, and the companion's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/growth/FabaoRules.h"
#include "app/panels/growth/HeroRules.h"

using platform::Json;

namespace {

// The three attack ranges differ (10-20, 3-7, 1-2), so a row built from another job's attack fails
// the comparison. Critical values are in hundredths of a percent: 150 reads 1.5% and 300 reads 3%.
ItemDef weapon() {
    ItemDef d;
    d.mDC = 10, d.mDCMax = 20, d.mMC = 3, d.mMCMax = 7, d.mSC = 1, d.mSCMax = 2;
    d.mAC = 0, d.mACMax = 5, d.mMAC = 4, d.mMACMax = 8, d.mHpMax = 150, d.mBaoji = 150, d.mDrop_luck = 300;
    return d;
}

// Fills just the defence range and hit points; a test that needs attack sets it on the stored
// entry afterwards. The caller also has to file the result under id * 1000 + level, as in 58023.
StatusDesp buff(int id, int lv, const char* name, int ac, int acMax, int hp = 0) {
    StatusDesp d;
    d.mStatusID = id, d.mLv = lv, d.mName = name, d.mAC = ac, d.mACmax = acMax, d.mHPmax = hp;
    return d;
}

// Folds label, value, the "+" of a row that has a value, and the mark into one string, so a single
// vector comparison checks the content and the order of the rows.
std::vector<std::string> values(const std::vector<fabao::AttrRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.label + r.value + (r.has ? "+" : "") + r.mark);
    return out;
}

}  // namespace

// Rates are in ten-thousandths: level 5 has rate 1000, so 20 gains 20 * 1000 / 10000 = 2. Levels
// 0, 21 and -1 lie outside the table and must give no bonus instead of failing.
TEST(FabaoRules, BoostIsComputedInWholeNumbers) {
    struct Case {
        int64_t value;
        int level;
        int64_t bonus;
    } cases[] = {
        {10, 5, 1},   {20, 5, 2},    {100, 20, 315}, {150, 2, 3},   {150, 8, 37},
        // A double-precision rate (0.82) gives 122.99999... and floors one short.
        {150, 13, 123}, {0, 13, 0}, {150, 0, 0},    {150, 21, 0},  {150, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(fabao::boostOf(c.value, fabao::boostRate(c.level)), c.bonus) << c.value << "@" << c.level;
    // -15 * 1000 / 10000 is -1.5. C++ integer division would cut that to -1, so the rule has to
    // round towards minus infinity itself.
    EXPECT_EQ(fabao::boostOf(-15, 1000), -2) << "a negative value floors downwards";
    // Stops the test on a null row before the next line dereferences it.
    ASSERT_NE(fabao::boostRow(6), nullptr);
    // From level 6 a failed boost costs a level, while level 5 still costs none; level 0 has no
    // row.
    EXPECT_EQ(fabao::boostRow(6)->lvsub, 1);
    EXPECT_EQ(fabao::boostRow(5)->lvsub, 0);
    EXPECT_EQ(fabao::boostRow(0), nullptr);
}

// Jobs 100, 101 and 102 pick the DC, MC and SC range for the first row; the other five rows are
// the same for the three jobs.
TEST(FabaoRules, RowsFollowTheJobWithRangesPercentagesAndFlags) {
    const struct {
        int job;
        std::vector<std::string> own, boost;
    } cases[] = {
        {100,
         {"物理攻击:10-20+", "物理防御:0-5+", "魔法防御:4-8+", "生命上限:150+", "暴击几率:1.5%+", "暴击伤害加成:3%+"},
         // Level 5, rate 1000: 0.5 of defence floors to 0 and the row has no value.
         {"物理攻击:1-2+", "物理防御:0-0", "魔法防御:0-0", "生命上限:15+", "暴击几率:0.15%+", "暴击伤害加成:0.3%+"}},
        {101,
         {"魔法攻击:3-7+", "物理防御:0-5+", "魔法防御:4-8+", "生命上限:150+", "暴击几率:1.5%+", "暴击伤害加成:3%+"},
         {"魔法攻击:0-0", "物理防御:0-0", "魔法防御:0-0", "生命上限:15+", "暴击几率:0.15%+", "暴击伤害加成:0.3%+"}},
        {102,
         {"道术攻击:1-2+", "物理防御:0-5+", "魔法防御:4-8+", "生命上限:150+", "暴击几率:1.5%+", "暴击伤害加成:3%+"},
         {"道术攻击:0-0", "物理防御:0-0", "魔法防御:0-0", "生命上限:15+", "暴击几率:0.15%+", "暴击伤害加成:0.3%+"}},
    };
    for (const auto& c : cases) {
        const fabao::Values own = fabao::ofItem(weapon(), c.job);
        EXPECT_EQ(values(fabao::rowsOf(own, c.job)), c.own) << c.job;
        // The boost is taken from the values already chosen for the job. For job 101, 3-7 at rate
        // 1000 is 0.3 and 0.7, which floor to 0-0 and lose the "+", while 150 hit points still
        // give 15.
        EXPECT_EQ(values(fabao::rowsOf(fabao::boosted(own, fabao::boostRate(5)), c.job)), c.boost) << c.job;
    }
    // Rate 2500 on a critical chance of 150: floor(37.5) = 37, shown as 0.37%.
    EXPECT_EQ(fabao::rowsOf(fabao::boosted(fabao::ofItem(weapon(), 100), 2500), 100)[fabao::Crit].value, "0.37%");
    // An empty set of values still yields its rows, and a zero percentage is written "0%" without
    // decimals or "+".
    EXPECT_EQ(values(fabao::rowsOf(fabao::Values{}, 100))[4], "暴击几率:0%");
}

// Buffs 60 and 61 both raise defence: 3-6 plus 2-4 is 5-10, marked with the name of 61. Hit points
// come from 60 alone, so that row keeps the mark of 60. Definition 59011 has no active status, and
// its values of 100 would stand out if it were counted.
TEST(FabaoRules, EnchantSumAddsBuffsAndTheHigherBuffMarksASharedRow) {
    std::map<int, RoleStatus> statuses{{58, {58, 100, 23, 0}}, {60, {60, 100, 31, 0}}, {61, {61, 100, 41, 0}}};
    fabao::StatusDesps desps{{58023, buff(58, 23, "攻击", 0, 0)}, {60031, buff(60, 31, "坚固", 3, 6, 40)},
                             {61041, buff(61, 41, "守护", 2, 4)}, {59011, buff(59, 11, "未激活", 100, 100)}};
    // Gives buff 58 its attack range; its defence stays 0-0, so it must not put its mark on the
    // defence row.
    desps[58023].mDC = 5, desps[58023].mDCmax = 9;
    const fabao::EnchantSum sum = fabao::enchantSum(statuses, desps, 100);
    EXPECT_EQ(values(fabao::rowsOf(sum, 100)),
              (std::vector<std::string>{"物理攻击:5-9+ [攻击]", "物理防御:5-10+ [守护]", "魔法防御:0-0", "生命上限:40+ [坚固]",
                                        "暴击几率:0%", "暴击伤害加成:0%"}));
    // A buff whose definition is not cached adds nothing.
    statuses[62] = {62, 100, 51, 0};
    // Status 62 with level 51 would need the key 62051, which the table lacks, so the sum has to
    // stay as it was.
    EXPECT_EQ(values(fabao::rowsOf(fabao::enchantSum(statuses, desps, 100), 100)), values(fabao::rowsOf(sum, 100)));
    // The mark goes by the first value: a buff with only a maximum leaves the row unmarked.
    fabao::StatusDesps onlyMax{{58023, buff(58, 23, "上限", 0, 7)}};
    const fabao::EnchantSum s2 = fabao::enchantSum({{58, {58, 1, 23, 0}}}, onlyMax, 100);
    EXPECT_EQ(s2.marks[fabao::Defence], "");
    // buffRows also goes by the first value and drops the 0-7 row altogether, whereas rowsOf flags
    // a 0-5 range as having a value.
    EXPECT_TRUE(fabao::buffRows(onlyMax[58023], 100).empty());
    // Unlike rowsOf, buffRows leaves out the rows without a value, so this buff gives two lines
    // and no zeros.
    EXPECT_EQ(values(fabao::buffRows(desps[60031], 102)), (std::vector<std::string>{"物理防御:3-6+", "生命上限:40+"}));
}

// The last digit picks the picture family and the tens digit the number within it: 32 gives "qz"
// with 3, and 55 gives "yhs" with 5.
TEST(FabaoRules, LooksComeFromTheLastTwoDigits) {
    const auto a = fabao::lookOf(160021);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->effect, "880201");
    EXPECT_EQ(a->background, "uiimage/img_fabaodm2.png");
    EXPECT_EQ(a->name, "img_dijie.png");
    EXPECT_EQ(fabao::lookOf(160055)->name, "fbname_yhs5.png");
    EXPECT_EQ(fabao::lookOf(160032)->name, "fbname_qz3.png");
    // These codes have a zero in one of the last two digits, or a last digit of 6, and get no
    // look.
    for (int bad : {160060, 160016, 160001, 160010, 5}) EXPECT_FALSE(fabao::lookOf(bad)) << bad;
}

TEST(FabaoRules, BoostTexts) {
    // Amounts are cut to whole units of ten thousand: 12345678 / 10000 is 1234, and the remaining
    // 5678 is dropped.
    EXPECT_EQ(fabao::wanText(12345678), "1234万");
    EXPECT_EQ(fabao::wanText(1200000), "120万");
    EXPECT_EQ(fabao::percentText(10000), "100%");
    EXPECT_EQ(fabao::percentText(5500), "55%");
    // Takes the same ten-thousandths as the rates, so 250 is 2.5%.
    EXPECT_EQ(fabao::percentText(250), "2.5%");
    EXPECT_EQ(fabao::levelText(5), "5/20级");
    EXPECT_EQ(fabao::lossText(1), "(本次失败增幅等级-1)");
    EXPECT_EQ(fabao::scrollText(2), "法宝增幅保护卷*2");
}

// The level decides the picture, the text and whether the change button shows; the code in the
// slot decides just the title. Slots 2, 3 and 5 open at levels 3, 6 and 12, while slot 1 is open
// from level 0.
TEST(FabaoRules, SlotLooksByBoostLevel) {
    const struct {
        int slot, code, level;
        bool change;
        const char* image;
        const char* text;
        const char* title;
    } cases[] = {
        {1, 0, 0, true, "btn_fb+02.png", "可附魔", "附 魔"},
        {2, 0, 2, false, "btn_fb+01.png", "增幅3级开启", "附 魔"},
        {2, 0, 3, true, "btn_fb+02.png", "可附魔", "附 魔"},
        {5, 0, 5, false, "btn_fb+01.png", "增幅12级开启", "附 魔"},
        // A filled slot above the level (after a boost lost levels): closed, with the other title.
        {3, 31, 5, false, "btn_fb+01.png", "增幅6级开启", "更 换"},
        {1, 23, 5, true, "btn_fb+02.png", "可附魔", "更 换"},
    };
    for (const auto& c : cases) {
        const fabao::SlotLook l = fabao::slotLook(c.slot, c.code, c.level);
        EXPECT_EQ(l.showChange, c.change) << c.slot;
        EXPECT_EQ(l.image, c.image) << c.slot;
        EXPECT_EQ(l.text, c.text) << c.slot;
        EXPECT_EQ(l.title, c.title) << c.slot;
    }
    EXPECT_EQ(fabao::slotLook(1, 0, 0).colour, (engine::Color3B{220, 250, 10}));
    EXPECT_EQ(fabao::slotLook(4, 0, 0).colour, (engine::Color3B{220, 220, 220}));
    // There are five slots, so a sixth stays closed even at a level far above the last threshold.
    EXPECT_FALSE(fabao::slotOpen(6, 99));
    // Entries that are not numbers become 0 instead of being skipped, because the place in the
    // list is the slot: 41 must remain in slot 5.
    EXPECT_EQ(fabao::slotCodes(Json::parse(R"([23, 0, "x", null, 41])")), (std::vector<int>{23, 0, 0, 0, 41}));
}

// The tens digit of a code is its kind and the last digit its strength. A slot accepts a stronger
// core of its own kind, or a core of a kind that no other slot holds.
TEST(FabaoRules, CandidatesOfFilledAndEmptySlots) {
    // Bag: codes 21, 25, 31 at positions 4, 7, 9.
    const std::vector<fabao::BagCore> bag{{4, 21}, {7, 25}, {9, 31}};
    const std::vector<int> codes{23, 0, 0, 0, 0};
    const fabao::Candidates filled = fabao::candidates(1, codes, bag, true);
    // With 23 in the slot, 21 is weaker and drops out, 25 is stronger, and 31 is of a kind not yet
    // in use.
    EXPECT_EQ(filled.positions, (std::vector<int>{7, 9}));
    EXPECT_TRUE(filled.glow) << "25 is better than 23";
    const fabao::Candidates empty = fabao::candidates(2, codes, bag, true);
    EXPECT_EQ(empty.positions, (std::vector<int>{9})) << "kind 2 is held by slot 1";
    EXPECT_TRUE(empty.glow);
    EXPECT_TRUE(fabao::candidates(2, codes, bag, false).positions.empty()) << "a closed empty slot offers none";
    // Only other kinds to offer: no glow for a filled slot.
    const fabao::Candidates top = fabao::candidates(1, {25, 0, 0, 0, 0}, bag, true);
    EXPECT_EQ(top.positions, (std::vector<int>{9}));
    // The slot holds 25, so nothing of its own kind in the bag is stronger. Core 31 can still be
    // chosen, but a filled slot glows just for an improvement.
    EXPECT_FALSE(top.glow);
    // Its kind held by another slot: a core is left out of every other slot.
    const fabao::Candidates other = fabao::candidates(2, {23, 31, 0, 0, 0}, bag, true);
    // Slot 2 already holds 31, so an equal core is no improvement, and 21 and 25 belong to the
    // kind held by slot 1.
    EXPECT_TRUE(other.positions.empty());
    EXPECT_FALSE(other.glow);
    // All empty: every core in each open slot.
    const fabao::Candidates fresh = fabao::candidates(1, {0, 0, 0, 0, 0}, {{4, 11}, {5, 21}}, true);
    EXPECT_EQ(fresh.positions, (std::vector<int>{4, 5}));
    // A slot number beyond the five codes must give an empty result, not a read past the vector.
    EXPECT_TRUE(fabao::candidates(9, codes, bag, true).positions.empty());
}

TEST(HeroRules, TierTableSumsAndTexts) {
    ASSERT_NE(hero::tier(4), nullptr);
    EXPECT_STREQ(hero::tier(4)->head, "img_jinniu01.png");
    EXPECT_EQ(hero::tier(5)->bonus, 300);
    EXPECT_EQ(hero::tier(2)->slash, 0);
    // Tiers outside the table give null, so callers have to test the pointer before reading a
    // field.
    EXPECT_EQ(hero::tier(0), nullptr);
    EXPECT_EQ(hero::tier(11), nullptr);
    EXPECT_EQ(hero::bonusText(250), "对怪物伤害加成 250%");
    EXPECT_EQ(hero::bonusText(0), "");
    const Json lvfo = {{"dc", 10}, {"dc2", 20}, {"hp", 7}, {"pdc", 3}, {"pdc2", 4}, {"php", 90}};
    const Json up = {{"dc", 5}, {"dc2", 7}, {"ac", "x"}, {"hp", 3}};
    // Adds both records key by key: 10 + 5 to 20 + 7 gives 15-27. The text under "ac" counts as 0,
    // and so do keys that are absent.
    const auto base = hero::baseLines(lvfo, up);
    ASSERT_EQ(base.size(), 4u);
    EXPECT_EQ(base[0].label + base[0].value, "攻击加成:15-27");
    EXPECT_EQ(base[1].label + base[1].value, "物理防御:0-0");
    EXPECT_EQ(base[3].label + base[3].value, "生命上限:10");
    // Reads the keys with the "p" prefix from the same record, so 3-4 comes from "pdc" and "pdc2",
    // not from "dc".
    const auto mine = hero::playerLines(lvfo);
    EXPECT_EQ(mine[0].value, "3-4");
    EXPECT_EQ(mine[3].value, "90");
    EXPECT_EQ(hero::summonValue(Json(1)), 0);
    // The value to send is the opposite of the current state, and just the number 1 counts as on;
    // null, 2 and the string "1" are treated as off.
    for (const Json& other : {Json(0), Json(), Json("1"), Json(2)}) EXPECT_EQ(hero::summonValue(other), 1) << other.dump();
}

TEST(HeroRules, MeridianTexts) {
    // Gold in hand is rounded down and the need is rounded up: 9999 shows 0 and 10001 shows 2, so
    // the texts never make the player look closer to the goal than he is.
    const hero::Coloured g = hero::goldHave(9999, 10001);
    EXPECT_EQ(g.text, "0万");
    EXPECT_FALSE(g.ok);
    EXPECT_EQ(hero::goldNeed(10001), "/2万");
    EXPECT_EQ(hero::goldNeed(20000), "/2万");
    EXPECT_TRUE(hero::goldHave(30000, 20000).ok);
    // A need above 10000 asks for rebirths: 10003 means 3 of them, and level 90 does not make up
    // for having 2. A plain need such as 60 is compared with the level, and 9 rebirths do not help
    // at level 59.
    const struct {
        int64_t needlv, level, rebirth;
        const char* text;
        bool ok;
    } levels[] = {{10003, 90, 3, "3转", true}, {10003, 90, 2, "3转", false}, {60, 60, 0, "60", true}, {60, 59, 9, "60", false}};
    for (const auto& c : levels) {
        const hero::Coloured l = hero::levelNeed(c.needlv, c.level, c.rebirth);
        EXPECT_EQ(l.text, c.text);
        EXPECT_EQ(l.ok, c.ok) << c.needlv << " " << c.level << " " << c.rebirth;
    }
    EXPECT_EQ(hero::stageImage(2), "img_2chong.png");
    // A point up to the reached count gets the first picture; the next one, 4 of 3, gets the
    // other.
    EXPECT_EQ(hero::pointImage(3, 3), "img_zsdian1.png");
    EXPECT_EQ(hero::pointImage(4, 3), "img_zsdianhui.png");
    EXPECT_EQ(hero::countText(7), "(7秒后自动召唤)");
}
