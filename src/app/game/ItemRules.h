#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "app/services/Inventory.h"

// Item classes by type id, the worn-slot rule and the better-equipment rule. Plain functions of
// `game`; the few that need the session (definition cache, worn items, the own role) read it
// through services::inventory().
namespace game {

using services::OwnRoleTraits;

// Positions.
bool IsPosInBag(std::optional<int64_t> pos);
bool IsPosInAvatar(std::optional<int64_t> pos);
bool checkBagItem(int64_t type_id);
bool isItemBind(const NetItem* netitem);

// Classes (bounds exclusive unless said otherwise).
bool IsEquipment(std::optional<int64_t> type_id);
bool IsEquipmentSmall(std::optional<int64_t> type_id);
bool IsWeapon(int64_t type_id);
bool IsCloth(int64_t type_id);
bool IsHat(int64_t type_id);
bool IsRing(int64_t type_id);
bool IsGlove(int64_t type_id);
bool IsNecklace(int64_t type_id);
bool IsBelt(int64_t type_id);
bool IsBoot(int64_t type_id);
bool IsCloak(int64_t type_id);
bool IsWing(int64_t type_id);
bool isWeapOrCloth(int64_t type_id);
bool isSiGeEquip(int64_t type_id);
bool isTeJie(int64_t type_id);
bool isShengxiao(int64_t type_id);
bool isFashion(int64_t type_id);
bool isFashionWeapon(int64_t type_id);
bool isFashionCloth(int64_t type_id);
bool isHuanZhuang(int64_t type_id);
bool isShenEquip(int64_t type_id);
bool isShengEquip(int64_t type_id);
bool IsBaoShi(int64_t type_id);
bool IsMohe(int64_t type_id);
bool isMedicine(int64_t id);
bool isMaterials(int64_t id);
bool isGold(int64_t id);
bool IsFabao(int64_t type_id);
bool IsFabaoMohe(int64_t subtype);

// The worn slot of equipment: -2 * floor(t / 10000); nothing for other items. The second ring,
// bracelet and special ring are worn one below the first slot (-11, -13, -31).
std::optional<int32_t> getEquipPos(std::optional<int64_t> type_id);
// The slot's display name for small equipment, "法宝" for a magic weapon, "魔核" for a magic
// core, else the empty text.
std::string getEquipTypeName(int64_t type_id);
// Weapon 1, clothes 2, helmet 3, ring 4, bracelet 5, necklace 6, belt 7, boots 8, wing 9.
std::optional<int> getEquipmentType(int64_t type_id);
// A gem's level: 13 for 12049 to 12052, else the type id mod 12 with 0 meaning 12.
int GetBaoshiLv(int64_t type_id);

std::optional<bool> isEquipMatchGender(int64_t type_id, int32_t gender);
std::optional<bool> isEquipMatchJob(int64_t type_id, int32_t job);
bool isEquipMatchType(int64_t type_id, int etype);
// No pick-up rule lives here (the main role's pick-up reads the classes with its settings).
inline std::optional<int> getPickState(int64_t) { return std::nullopt; }

// Result codes of the comparison.
enum CompareResult : int { kCannotCompare = -1, kAsGood = 0, kFirstBetter = 1, kSecondBetter = 2 };

// Which of two definitions is better for a role with these values (-1, 0, 1 or 2); a missing
// definition is not usable.
int compareItemDefFor(const OwnRoleTraits& role, const ItemDef* itemdef1, const ItemDef* itemdef2,
                      bool ignoreLv = false);
// The same for the own role.
int compareItemDef(const ItemDef* itemdef1, const ItemDef* itemdef2, bool ignoreLv = false);
// compareItemDef of the two items' cached definitions.
int compareItem(const NetItem* netitem1, const NetItem* netitem2, bool ignoreLv = false);
// True when the item is better than what the own role wears in its slot.
bool isBetterThanBody(const NetItem* netitem, bool ignoreLv = false);
// The same for a definition, without the marriage rule.
bool isBetterThanBodyByItemdef(const ItemDef* itemdef, bool ignoreLv = false);

}  // namespace game
