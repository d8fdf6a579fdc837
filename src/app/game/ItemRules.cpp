/*
 * Classifies items by numeric ranges of their type id, derives the worn slot from the id, and
 * decides whether one piece of equipment beats another. The class tests are pure arithmetic,
 * except those that need a definition, which go through cachedDef. The better-than-worn checks
 * find the slot with getEquipPos, fetch what is worn there and end in compareItemDefFor, which
 * first asks usable whether the role can wear each piece. Session data is read from
 * services::inventory() on each call, and nothing is kept here.
 */
#include "app/game/ItemRules.h"

#include "app/core/Const.h"

namespace game {

namespace {

constexpr int64_t kMarriageRingType = 280008;
constexpr int32_t kFabaoSubType = 15;

bool between(int64_t t, int64_t lowExcl, int64_t highExcl) { return t > lowExcl && t < highExcl; }

const ItemDef* cachedDef(int64_t typeId) {
    // Without this range test the cast could wrap a large id onto another item's id.
    if (typeId < INT32_MIN || typeId > INT32_MAX) return nullptr;
    return services::inventory().itemDef(static_cast<int32_t>(typeId));
}

// A plain lookup by position: the comparisons pass worn slots, which are negative, while
// checkBagItem passes bag positions.
const NetItem* wornAt(int32_t pos) { return services::inventory().itemAt(pos); }
int32_t bagSlotAdd() { return services::inventory().bagSlotAdd(); }
std::string ownLoveName() { return services::inventory().ownLoveName(); }
// No main role: nothing with a job, gender or level requirement is usable.
OwnRoleTraits ownRole() { return services::inventory().ownRole().value_or(OwnRoleTraits{}); }

// Job 0 and gender 0 in a definition mean no restriction. ignoreLv skips both level tests, but job
// and gender still count.
bool usable(const OwnRoleTraits& role, const ItemDef* def, bool ignoreLv) {
    if (!def) return false;
    if (!IsEquipment(def->mTypeID)) return false;
    if (def->mJob != 0 && def->mJob != role.job) return false;
    if (def->mGender != 0 && def->mGender != role.gender) return false;
    if (ignoreLv) return true;
    return role.zsLevel >= def->mNeedZsLevel && role.level >= def->mNeedParam;
}

// Slots whose second piece is worn one position below the first.
bool hasSecondSlot(int32_t slot) { return slot == Const::ITEM_RING1_POSITION || slot == Const::ITEM_GLOVE1_POSITION; }

}  // namespace

bool IsPosInBag(std::optional<int64_t> pos) { return pos && *pos >= Const::ITEM_BAG_BEGIN && *pos < Const::ITEM_BAG_END; }
bool IsPosInAvatar(std::optional<int64_t> pos) { return pos && *pos > -999 && *pos < 0; }

bool checkBagItem(int64_t type_id) {
    int32_t extra = bagSlotAdd();
    for (int32_t pos = Const::ITEM_BAG_BEGIN; pos < Const::ITEM_BAG_SIZE + extra; ++pos) {
        const NetItem* item = wornAt(pos);
        if (item && item->mTypeID == type_id) return true;
    }
    return false;
}

bool isItemBind(const NetItem* netitem) { return netitem && (netitem->mItemFlags & Const::ITEM_FLAG_BIND) != 0; }

bool IsEquipment(std::optional<int64_t> t) {
    // Ids 300000 to 309998 count as equipment here but not in IsEquipmentSmall; the huanzhuang
    // range is added to both.
    return t && (between(*t, 20000, 309999) || isHuanZhuang(*t));
}
bool IsEquipmentSmall(std::optional<int64_t> t) {
    return t && (between(*t, 20000, 299999) || isHuanZhuang(*t));
}
bool IsWeapon(int64_t t) { return between(t, 20000, 29999); }
bool IsCloth(int64_t t) { return between(t, 30000, 39999); }
bool IsHat(int64_t t) { return between(t, 40000, 49999); }
bool IsRing(int64_t t) { return between(t, 50000, 59999); }
bool IsGlove(int64_t t) { return between(t, 60000, 69999); }
bool IsNecklace(int64_t t) { return between(t, 70000, 79999); }
bool IsBelt(int64_t t) { return between(t, 90000, 99999); }
bool IsBoot(int64_t t) { return between(t, 100000, 109999); }
bool IsCloak(int64_t t) { return between(t, 120000, 129999); }
bool IsWing(int64_t t) { return between(t, 130000, 139999); }
bool isWeapOrCloth(int64_t t) { return between(t, 20000, 40000); }

bool isSiGeEquip(int64_t t) {
    // Decided by the worn slot and not by an id range, so an id for which getEquipPos has no slot
    // gives false.
    auto pos = getEquipPos(t);
    return pos && (*pos == Const::ITEM_HUJIAN_POSITION || *pos == Const::ITEM_HUTUI_POSITION ||
                   *pos == Const::ITEM_DIAOZHUI_POSITION || *pos == Const::ITEM_MIANJU_POSITION);
}
bool isTeJie(int64_t t) {
    auto pos = getEquipPos(t);
    return pos && (*pos == Const::ITEM_TEJIE1_POSITION || *pos == Const::ITEM_TEJIE2_POSITION);
}
bool isShengxiao(int64_t t) { return between(t, 160000, 279999); }
bool isFashion(int64_t t) { return between(t, 280000, 300000); }
bool isFashionWeapon(int64_t t) { return between(t, 280000, 290000); }
bool isFashionCloth(int64_t t) { return between(t, 290000, 300000); }
bool isHuanZhuang(int64_t t) { return between(t, 310000, 400000); }

bool isShenEquip(int64_t t) {
    if (isFashion(t)) return false;
    // Folds each block of ten thousand into two halves of 5000: 36500 gives 6500, then 1500, so
    // true. Exactly 2000 belongs neither here nor to isShengEquip.
    int64_t r = (t % 10000) % 5000;
    return r > 1000 && r < 2000;
}
bool isShengEquip(int64_t t) {
    if (isFashion(t)) return false;
    return (t % 10000) % 5000 > 2000;
}

bool IsBaoShi(int64_t t) { return t >= 12001 && t <= 12052; }
bool IsMohe(int64_t t) { return between(t, 10410, 10500); }
bool isMedicine(int64_t t) {
    return (t >= 10001 && t <= 10008) || (t >= 10200 && t <= 10202) || t == 10209 || t == 10245;
}
// The medicine ids lie inside this range, so they have to be taken out: 10200 is medicine and
// 10203 is material.
bool isMaterials(int64_t t) { return ((t >= 10001 && t < 19000) || t == 19009) && !isMedicine(t); }
bool isGold(int64_t t) { return t == 19000; }

bool IsFabao(int64_t t) {
    // Needs the definition: while none is available the answer is false, whatever the item is.
    const ItemDef* def = cachedDef(t);
    return def && def->SubType == kFabaoSubType;
}
bool IsFabaoMohe(int64_t subtype) { return subtype == kFabaoSubType || (subtype >= 21 && subtype <= 25); }

std::optional<int32_t> getEquipPos(std::optional<int64_t> t) {
    if (!IsEquipment(t)) return std::nullopt;
    // A ring 50123 gives 50123 / 10000 = 5, so slot -10. First slots are therefore even, which
    // leaves -11 free for the second ring.
    return static_cast<int32_t>(-2 * (*t / 10000));
}

std::string getEquipTypeName(int64_t t) {
    // getEquipPos holds a value here, because whatever IsEquipmentSmall accepts IsEquipment
    // accepts too. Widening only the small range would break this dereference.
    if (IsEquipmentSmall(t)) return std::string(Const::equipTypeName(*getEquipPos(t)));
    if (IsFabao(t)) return "法宝";
    if (IsMohe(t)) return "魔核";
    return {};
}

std::optional<int> getEquipmentType(int64_t t) {
    if (IsWeapon(t)) return 1;
    if (IsCloth(t)) return 2;
    if (IsHat(t)) return 3;
    if (IsRing(t)) return 4;
    if (IsGlove(t)) return 5;
    if (IsNecklace(t)) return 6;
    if (IsBelt(t)) return 7;
    if (IsBoot(t)) return 8;
    if (IsWing(t)) return 9;
    return std::nullopt;
}

int GetBaoshiLv(int64_t t) {
    // Has to come before the modulo: 12049 % 12 is 1, which would read as level 1. Elsewhere 12001
    // gives 1, and 12012 gives 0 and so 12.
    if (t >= 12049 && t <= 12052) return 13;
    int64_t lv = t % 12;
    return lv == 0 ? 12 : static_cast<int>(lv);
}

std::optional<bool> isEquipMatchGender(int64_t type_id, int32_t gender) {
    const ItemDef* def = cachedDef(type_id);
    // No value means the definition is unknown, which callers must tell apart from false, a real
    // mismatch.
    if (!def) return std::nullopt;
    return def->mGender == 0 || def->mGender == gender;
}

std::optional<bool> isEquipMatchJob(int64_t type_id, int32_t job) {
    const ItemDef* def = cachedDef(type_id);
    if (!def) return std::nullopt;
    return def->mJob == 0 || def->mJob == job;
}

bool isEquipMatchType(int64_t type_id, int etype) {
    auto kind = getEquipmentType(type_id);
    return kind && *kind == etype;
}

// Usability decides first: a usable piece beats an unusable one whatever their scores, and two
// unusable ones are as good as each other. mEquipComp counts only when both are usable and of the
// same class.
int compareItemDefFor(const OwnRoleTraits& role, const ItemDef* d1, const ItemDef* d2, bool ignoreLv) {
    bool u1 = usable(role, d1, ignoreLv);
    bool u2 = usable(role, d2, ignoreLv);
    if (u1 && u2) {
        // The class is the id without its last four digits: 50010 and 60010 give 5 and 6, so they
        // cannot be compared.
        if (d1->mTypeID / 10000 != d2->mTypeID / 10000) return kCannotCompare;
        if (d1->mEquipComp == d2->mEquipComp) return kAsGood;
        return d1->mEquipComp > d2->mEquipComp ? kFirstBetter : kSecondBetter;
    }
    if (!u1 && !u2) return kAsGood;
    return u1 ? kFirstBetter : kSecondBetter;
}

int compareItemDef(const ItemDef* d1, const ItemDef* d2, bool ignoreLv) {
    return compareItemDefFor(ownRole(), d1, d2, ignoreLv);
}

int compareItem(const NetItem* n1, const NetItem* n2, bool ignoreLv) {
    // A missing item becomes a missing definition, which is unusable. Any usable item therefore
    // beats an empty slot.
    const ItemDef* d1 = n1 ? cachedDef(n1->mTypeID) : nullptr;
    const ItemDef* d2 = n2 ? cachedDef(n2->mTypeID) : nullptr;
    return compareItemDef(d1, d2, ignoreLv);
}

bool isBetterThanBody(const NetItem* netitem, bool ignoreLv) {
    if (!netitem) return false;
    auto slot = getEquipPos(netitem->mTypeID);
    if (!slot) return false;
    // While the own love name is empty, this ring never counts as better, even against an empty
    // slot.
    if (netitem->mTypeID == kMarriageRingType) {
        if (ownLoveName().empty()) return false;
    }
    if (compareItem(netitem, wornAt(*slot), ignoreLv) == kFirstBetter) return true;
    // Beating either worn piece is enough. With a stronger ring at -10 and nothing at -11, a
    // usable ring is still better.
    return hasSecondSlot(*slot) && compareItem(netitem, wornAt(*slot - 1), ignoreLv) == kFirstBetter;
}

bool isBetterThanBodyByItemdef(const ItemDef* itemdef, bool ignoreLv) {
    if (!itemdef) return false;
    auto slot = getEquipPos(itemdef->mTypeID);
    if (!slot) return false;
    // An empty slot and a worn item without a cached definition both give nullptr, so both lose to
    // a usable itemdef.
    auto wornDef = [](int32_t pos) -> const ItemDef* {
        const NetItem* worn = wornAt(pos);
        return worn ? cachedDef(worn->mTypeID) : nullptr;
    };
    if (compareItemDef(itemdef, wornDef(*slot), ignoreLv) == kFirstBetter) return true;
    return hasSecondSlot(*slot) && compareItemDef(itemdef, wornDef(*slot - 1), ignoreLv) == kFirstBetter;
}

}  // namespace game
