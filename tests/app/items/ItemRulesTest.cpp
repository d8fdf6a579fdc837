/*
 * Checks how item type ids sort into classes and worn slots, and how a piece is judged against
 * what the role wears. The first tests pass bare ids to the rules, and the comparison table passes
 * the role's traits and two definitions directly. The later tests run through a session whose
 * inventory service answers from maps held by the fixture, so each one fills in definitions, worn
 * items and role before it asks. Lookups read those maps at every call, which lets a test change
 * the worn items halfway and ask again.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/session/Session.h"
#include "app/game/ItemRules.h"
#include "app/services/Provided.h"

namespace {

using namespace game;

// The slot follows from the ten-thousands part of the id: 25000 gives 2, hence -4, and 149999
// gives 14, hence -28. Ids that belong to no equipment class give an empty optional instead of a
// number.
TEST(ItemClasses, WornSlotOfTypeIds) {
    struct Case {
        int64_t type;
        std::optional<int32_t> slot;
    };
    // The exceptions sit next to valid ids. 20000 has no slot while 21005 has -4, and 309999 and
    // 310000 have none although 300000 gives -60 and 315000 gives -62.
    const Case cases[] = {
        {25000, -4},   {21005, -4},  {29999, -4},  {35000, -6},  {45000, -8},  {55000, -10},
        {65000, -12},  {75000, -14}, {85000, -16}, {95000, -18}, {105000, -20}, {110001, -22},
        {149999, -28}, {150123, -30}, {160001, -32}, {279999, -54}, {285000, -56}, {295000, -58},
        {299999, -58}, {300000, -60}, {315000, -62}, {399999, -78}, {19000, std::nullopt},
        {20000, std::nullopt}, {309999, std::nullopt}, {310000, std::nullopt}, {0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(getEquipPos(c.type), c.slot);
    }
    EXPECT_EQ(getEquipPos(std::nullopt), std::nullopt);
    EXPECT_FALSE(IsEquipment(std::nullopt));
}

// Each pair probes the last id inside a class and the first one outside. The classes don't line up
// exactly: 29999 is equipment but not a weapon, while 29998 is both, so widening one range can
// silently change another.
TEST(ItemClasses, BoundsOfTheClasses) {
    EXPECT_TRUE(IsEquipment(29999));
    EXPECT_FALSE(IsWeapon(29999));
    EXPECT_TRUE(IsWeapon(29998));
    EXPECT_TRUE(IsEquipment(299999));
    EXPECT_TRUE(isFashionCloth(299999));
    // Small equipment is a subset with a gap: 299999 and 300000 are equipment without being small,
    // and 315000 is both.
    EXPECT_FALSE(IsEquipmentSmall(299999));
    EXPECT_TRUE(IsEquipment(300000));
    EXPECT_FALSE(IsEquipmentSmall(300000));
    EXPECT_FALSE(IsEquipment(309999));
    EXPECT_TRUE(IsEquipment(315000));
    EXPECT_TRUE(IsEquipmentSmall(315000));
    EXPECT_TRUE(isHuanZhuang(399999));
    EXPECT_FALSE(isHuanZhuang(400000));
    EXPECT_TRUE(isSiGeEquip(110000 + 5));
    EXPECT_TRUE(isSiGeEquip(149999));
    EXPECT_FALSE(isSiGeEquip(150000));
    EXPECT_TRUE(isTeJie(150000));
    EXPECT_TRUE(isTeJie(159999));
    EXPECT_FALSE(isTeJie(160000));
    EXPECT_TRUE(isShengxiao(160001));
    EXPECT_FALSE(isShengxiao(160000));
    EXPECT_TRUE(isFashionWeapon(280001));
    EXPECT_FALSE(isFashionWeapon(290000));
    EXPECT_TRUE(isWeapOrCloth(39999));
    EXPECT_FALSE(isWeapOrCloth(40000));
    // The grade is read from inside the ten-thousand block: 21500 passes one check and 21000 does
    // not, while 22500 and 27500 both pass the other.
    EXPECT_TRUE(isShenEquip(21500));
    EXPECT_FALSE(isShenEquip(21000));
    EXPECT_TRUE(isShengEquip(22500));
    EXPECT_TRUE(isShengEquip(27500));
    EXPECT_FALSE(isShengEquip(285500));  // fashion is neither grade
    EXPECT_FALSE(isShenEquip(281500));
}

// These classes may overlap. 12010 is both a gem and a material, and 10420 is both IsMohe and a
// material, but the medicine 10005 is no material. 19009 is a material while 19000 counts as gold.
TEST(ItemClasses, ConsumablesAndGems) {
    EXPECT_TRUE(isMedicine(10005));
    EXPECT_FALSE(isMaterials(10005));
    EXPECT_TRUE(isMedicine(10209));
    EXPECT_TRUE(isMedicine(10245));
    EXPECT_FALSE(isMedicine(10203));
    EXPECT_TRUE(IsBaoShi(12010));
    EXPECT_TRUE(isMaterials(12010));
    EXPECT_TRUE(IsMohe(10420));
    EXPECT_TRUE(isMaterials(10420));
    EXPECT_FALSE(IsMohe(10410));
    EXPECT_TRUE(isMaterials(19009));
    EXPECT_FALSE(isMaterials(19000));
    EXPECT_TRUE(isGold(19000));
    EXPECT_FALSE(IsBaoShi(12053));
    // Levels run in groups of twelve starting at 12001: 12012 is offset 11, so level 12, and 12013
    // starts again at 1. The four ids from 12049 to 12052 leave that pattern and are all level 13;
    // 12053 is no gem at all.
    const std::pair<int64_t, int> levels[] = {{12001, 1}, {12012, 12}, {12013, 1}, {12024, 12},
                                              {12048, 12}, {12049, 13}, {12050, 13}, {12052, 13}};
    for (auto [type, lv] : levels) EXPECT_EQ(GetBaoshiLv(type), lv) << type;
}

// The kind number can't be computed from the slot. 25000 to 75000 give one less than their
// ten-thousands part, but 85000 has no kind and 105000 is 8, so later kinds are shifted.
TEST(ItemClasses, EquipmentKindsAndSlotNames) {
    EXPECT_EQ(getEquipmentType(25000), 1);
    EXPECT_EQ(getEquipmentType(35000), 2);
    EXPECT_EQ(getEquipmentType(55000), 4);
    EXPECT_EQ(getEquipmentType(65000), 5);
    EXPECT_EQ(getEquipmentType(105000), 8);
    EXPECT_EQ(getEquipmentType(135000), 9);
    EXPECT_EQ(getEquipmentType(85000), std::nullopt);  // medal has no kind
    EXPECT_TRUE(isEquipMatchType(75000, 6));
    EXPECT_FALSE(isEquipMatchType(75000, 7));
    EXPECT_FALSE(getEquipTypeName(25000).empty());
    // Two ids of the same block must share a name; comparing them avoids tying the test to the
    // text itself.
    EXPECT_EQ(getEquipTypeName(55000), getEquipTypeName(55001));
    EXPECT_EQ(getEquipTypeName(300000), "");  // not small equipment and no definition
    EXPECT_EQ(getEquipTypeName(10420), "魔核");
    EXPECT_EQ(getEquipTypeName(19000), "");
}

// The bag covers 0 to 119. Worn positions are negative and end at -998, so -999 is already
// outside, and 0 belongs to the bag alone. A missing position is in neither.
TEST(ItemPositions, BagAndAvatar) {
    EXPECT_TRUE(IsPosInBag(0));
    EXPECT_TRUE(IsPosInBag(119));
    EXPECT_FALSE(IsPosInBag(120));
    EXPECT_FALSE(IsPosInBag(-1));
    EXPECT_FALSE(IsPosInBag(std::nullopt));
    EXPECT_TRUE(IsPosInAvatar(-4));
    EXPECT_TRUE(IsPosInAvatar(-998));
    EXPECT_FALSE(IsPosInAvatar(-999));
    EXPECT_FALSE(IsPosInAvatar(0));
    EXPECT_FALSE(IsPosInAvatar(std::nullopt));
    NetItem bound;
    // Binding depends on particular flag bits, not on the flags being nonzero: 0x2 alone leaves
    // the item loose.
    bound.mItemFlags = 0x1 | 0x8;
    NetItem loose;
    loose.mItemFlags = 0x2;
    EXPECT_TRUE(isItemBind(&bound));
    EXPECT_FALSE(isItemBind(&loose));
    EXPECT_FALSE(isItemBind(nullptr));
}

// The defaults describe a piece that anyone can wear: level 1, no rebirth, and 0 for job and
// gender, which means no requirement.
ItemDef def(int32_t type, int32_t comp, int32_t needLv = 1, int32_t job = 0, int32_t gender = 0,
            int32_t needZs = 0) {
    ItemDef d;
    d.mTypeID = type;
    d.mEquipComp = comp;
    d.mNeedParam = needLv;
    d.mJob = job;
    d.mGender = gender;
    d.mNeedZsLevel = needZs;
    return d;
}

TEST(CompareItemDef, TableOfDefinitions) {
    // Level 50, rebirth 1, job 100, gender 200. The definitions below miss exactly one of these
    // where they should be unusable, such as level 60 or rebirth 2.
    const OwnRoleTraits warriorMale{50, 1, 100, 200};
    const ItemDef weak = def(21001, 10);
    const ItemDef strong = def(21002, 99);
    const ItemDef strongHighLv = def(21003, 99, 60);
    const ItemDef strongRebirth = def(21004, 99, 1, 0, 0, 2);
    const ItemDef mageOnly = def(21005, 200, 1, 101);
    const ItemDef femaleOnly = def(31001, 200, 1, 0, 201);
    const ItemDef warriorCloth = def(31002, 5, 1, 100, 200);
    const ItemDef ring = def(51001, 10);
    const ItemDef notEquipment = def(10005, 500);
    const ItemDef equal10 = def(21006, 10);
    // Expected results: 1 or 2 names the better piece, 0 means neither wins, and -1 means two
    // usable pieces of different slot kinds. Usability is judged before the kind, so a weapon and
    // a cloth that are both unusable give 0, not -1. An unusable piece loses whatever its value:
    // mageOnly has 200 and still loses to 10.
    struct Case {
        const char* what;
        const ItemDef* a;
        const ItemDef* b;
        bool ignoreLv;
        int expected;
    };
    const Case cases[] = {
        {"both usable, first better", &strong, &weak, false, 1},
        {"both usable, second better", &weak, &strong, false, 2},
        {"tie", &weak, &equal10, false, 0},
        {"level too low loses", &weak, &strongHighLv, false, 1},
        {"ignoreLv compares values", &weak, &strongHighLv, true, 2},
        {"rebirth too low loses", &weak, &strongRebirth, false, 1},
        {"ignoreLv also ignores rebirth", &weak, &strongRebirth, true, 2},
        {"other job loses", &mageOnly, &weak, false, 2},
        {"other gender loses", &femaleOnly, &warriorCloth, false, 2},
        {"different slot kinds", &weak, &ring, false, -1},
        {"neither usable", &mageOnly, &femaleOnly, false, 0},
        {"not equipment is not usable", &notEquipment, &weak, false, 2},
        {"missing first", nullptr, &weak, false, 2},
        {"missing second", &ring, nullptr, false, 1},
        {"both missing", nullptr, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareItemDefFor(warriorMale, c.a, c.b, c.ignoreLv), c.expected) << c.what;
    }
}

// A bare session whose inventory answers from the test's definitions, worn items and own role.
class BodyFixture : public ::testing::Test {
protected:
    // The session starts with no factories and no native layer, so the item rules can draw only on
    // the inventory provided here. The token is released in TearDown while its session still
    // exists.
    void SetUp() override {
        Session::Options o;
        o.factories = {};
        o.native = nullptr;
        session = std::make_unique<Session>(std::move(o));
        token = session->provided().provide<services::Inventory>(&inventory);
    }
    void TearDown() override {
        token.reset();
        session.reset();
    }

    struct Stand final : services::Inventory {
        // Only the reference is stored at construction, because the maps are declared after this
        // member and don't exist yet. The pointers handed out refer to map nodes, so they survive
        // later insertions but not the erasing of their entry.
        BodyFixture& t;
        explicit Stand(BodyFixture& test) : t(test) {}
        const ItemDef* itemDef(int32_t type) override {
            auto it = t.defs.find(type);
            return it == t.defs.end() ? nullptr : &it->second;
        }
        const NetItem* itemAt(int32_t pos) override {
            auto it = t.items.find(pos);
            return it == t.items.end() ? nullptr : &it->second;
        }
        // No added slots, so the open bag keeps its base size; DefinitionQueriesAndBag finds an
        // item at 79 but not at 80.
        int32_t bagSlotAdd() override { return 0; }
        std::optional<OwnRoleTraits> ownRole() override { return t.role; }
        std::string ownLoveName() override { return t.loveName; }
    } inventory{*this};
    std::unique_ptr<Session> session;
    services::Provided::Token token;

    void addDef(const ItemDef& d) { defs[d.mTypeID] = d; }
    NetItem item(int32_t type, int32_t pos) {
        NetItem n;
        n.mTypeID = type;
        n.position = pos;
        return n;
    }
    // Places an item at any position, bag slots included, replacing what was there.
    void wear(int32_t type, int32_t pos) { items[pos] = item(type, pos); }

    std::map<int32_t, ItemDef> defs;
    std::map<int32_t, NetItem> items;
    std::optional<OwnRoleTraits> role = OwnRoleTraits{50, 0, 100, 200};
    std::string loveName;
};

TEST_F(BodyFixture, BetterThanTheWornPiece) {
    addDef(def(21001, 10));
    addDef(def(21002, 20));
    addDef(def(21003, 99, 80));
    wear(21001, -4);
    NetItem better = item(21002, 5);
    NetItem same = item(21001, 6);
    NetItem tooHigh = item(21003, 7);
    EXPECT_TRUE(isBetterThanBody(&better));
    EXPECT_FALSE(isBetterThanBody(&same));  // as good is not better
    EXPECT_FALSE(isBetterThanBody(&tooHigh));
    EXPECT_TRUE(isBetterThanBody(&tooHigh, true));
    EXPECT_FALSE(isBetterThanBody(nullptr));
    // Indexing the map would create an empty definition for an unknown id, so the piece must have
    // been added first.
    EXPECT_TRUE(isBetterThanBodyByItemdef(&defs[21002]));
    EXPECT_FALSE(isBetterThanBodyByItemdef(&defs[21001]));
    EXPECT_EQ(compareItem(&better, &items[-4]), 1);
    NetItem unknown = item(21999, 8);  // no definition cached
    EXPECT_FALSE(isBetterThanBody(&unknown));
    NetItem material = item(10420, 9);
    EXPECT_FALSE(isBetterThanBody(&material));
}

// Rings have two slots, -10 and -11, and bracelets -12 and -13. A piece counts as better if it
// beats either one, and an empty slot is beaten by any usable piece.
TEST_F(BodyFixture, SecondRingAndBraceletSlots) {
    addDef(def(51001, 10));
    addDef(def(51002, 30));
    addDef(def(61001, 10));
    addDef(def(151001, 10));
    addDef(def(151002, 30));
    wear(51002, -10);
    NetItem ring = item(51001, 3);
    EXPECT_TRUE(isBetterThanBody(&ring));  // the second ring slot is empty
    wear(51002, -11);
    EXPECT_FALSE(isBetterThanBody(&ring));
    items.erase(-10);
    wear(51001, -11);
    NetItem ring2 = item(51002, 4);
    EXPECT_TRUE(isBetterThanBody(&ring2));
    NetItem bracelet = item(61001, 5);
    // The worn bracelet is the same type, a tie, so only the empty second slot can make the answer
    // true. Once -13 holds it as well, both comparisons tie and the answer turns false.
    wear(61001, -12);
    EXPECT_TRUE(isBetterThanBody(&bracelet));  // -13 is empty
    wear(61001, -13);
    EXPECT_FALSE(isBetterThanBody(&bracelet));
    // A special ring is compared with -30 only.
    wear(151002, -30);
    NetItem special = item(151001, 6);
    EXPECT_FALSE(isBetterThanBody(&special));
    EXPECT_FALSE(isBetterThanBodyByItemdef(&defs[151001]));
}

TEST_F(BodyFixture, MarriageRingNeedsAPartner) {
    addDef(def(280008, 50));
    NetItem ring = item(280008, 1);
    // The slot is empty and the ring is usable, so the missing partner name alone makes this
    // false.
    EXPECT_FALSE(isBetterThanBody(&ring));
    EXPECT_TRUE(isBetterThanBodyByItemdef(&defs[280008]));  // no marriage rule here
    loveName = "伴侣";
    EXPECT_TRUE(isBetterThanBody(&ring));
}

TEST_F(BodyFixture, DefinitionQueriesAndBag) {
    addDef(def(21001, 10, 1, 101, 201));
    ItemDef fabao = def(300001, 1);
    // Set before addDef, which stores a copy; a later change to the local would not reach the map.
    fabao.SubType = 15;
    addDef(fabao);
    EXPECT_EQ(isEquipMatchJob(21001, 101), true);
    EXPECT_EQ(isEquipMatchJob(21001, 100), false);
    EXPECT_EQ(isEquipMatchGender(21001, 201), true);
    EXPECT_EQ(isEquipMatchGender(21001, 200), false);
    // Without a definition the answer is an empty optional, which callers must tell apart from a
    // plain mismatch.
    EXPECT_EQ(isEquipMatchJob(21999, 100), std::nullopt);
    EXPECT_TRUE(IsFabao(300001));
    EXPECT_FALSE(IsFabao(21001));
    EXPECT_EQ(getEquipTypeName(300001), "法宝");
    EXPECT_TRUE(IsFabaoMohe(15));
    EXPECT_TRUE(IsFabaoMohe(23));
    EXPECT_FALSE(IsFabaoMohe(26));
    wear(12005, 79);
    EXPECT_TRUE(checkBagItem(12005));
    items.clear();
    wear(12005, 80);  // beyond the open bag
    EXPECT_FALSE(checkBagItem(12005));
    role.reset();  // no main role: a piece with a job requirement is not usable
    EXPECT_EQ(compareItemDef(&defs[21001], nullptr), 0);
}

}  // namespace
