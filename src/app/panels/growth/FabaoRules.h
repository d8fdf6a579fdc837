#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/world/MainRole.h"
#include "app/net/NetRecords.h"
#include "app/core/records/ItemDef.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

// The rules of the magic-weapon screen apart from its widgets: the boost table, the attribute
// arithmetic of its three views, the weapon's looks and the enchant slots with their candidates.
namespace fabao {

inline constexpr int kPosition = -60;
inline constexpr int kTopBoost = 20;
inline constexpr std::array<int, 5> kEnchantBuffs{58, 59, 60, 61, 62};
inline constexpr std::array<int, 5> kSlotOpening{0, 3, 6, 9, 12};
inline constexpr int kGoldItem = 19000, kEssenceItem = 10229;

// ---- boost table ----
struct BoostRow {
    int zf, needgold, needyuansu, sucprob, lvsub, qhjnum;
};
// The row of a boost level 1 to 20; none for level 0 or any other value.
const BoostRow* boostRow(int level);
// The bonus rate of a level in 1/10000; 0 without a row.
int boostRate(int level);
// The bonus of a value at a rate in 1/10000: floor(value x rate / 10000), in whole numbers.
int64_t boostOf(int64_t value, int64_t rate);

// ---- attributes ----
enum Row { Attack, Defence, MagicDefence, Hp, Crit, CritDamage, kRows };

// The values of one record in row order; attack, defence and magic defence are ranges.
struct Values {
    std::array<int64_t, kRows> lo{};  // the minimum of a range, the value of the others
    std::array<int64_t, kRows> hi{};  // the maximum of a range
    Values& operator+=(const Values& o);
};
inline constexpr bool isRange(int row) { return row <= MagicDefence; }

// The magic weapon's own values by the role's job (100 warrior, 101 mage, others taoist).
Values ofItem(const ItemDef& def, int job);
// An enchant buff's values by job.
Values ofStatus(const StatusDesp& desp, int job);
// Every value boosted at a rate, each on its own.
Values boosted(const Values& v, int64_t rate);

// The enchant buffs of the role added up, with the mark " [name]" of the last buff (in buff-id
// order) whose first value of a row is above 0.
struct EnchantSum {
    Values values;
    std::array<std::string, kRows> marks;
};
using StatusDesps = std::map<int, StatusDesp>;
EnchantSum enchantSum(const std::map<int, RoleStatus>& statuses, const StatusDesps& desps, int job);
// The definition of the buff a status stands for (id x 1000 + param); null when not cached.
const StatusDesp* statusDespOf(const RoleStatus& status, const StatusDesps& desps);

struct AttrRow {
    std::string label, value;
    bool has = false;   // the decisive value (the maximum of a range) is above 0
    std::string mark;   // the enchant list's mark
};
// The attack label of a job.
std::string attackLabel(int job);
// The rows of a record: the job's attack row, defence, magic defence, HP, critical chance and
// critical damage (hundredths of a percent, shown as percent).
std::vector<AttrRow> rowsOf(const Values& v, int job);
// The enchant list's rows, with their marks.
std::vector<AttrRow> rowsOf(const EnchantSum& sum, int job);
// A buff's own rows: those whose first value is above 0.
std::vector<AttrRow> buffRows(const StatusDesp& desp, int job);

// ---- looks ----
struct Look {
    std::string effect;      // "88020" + series
    std::string background;  // "uiimage/img_fabaodmN.png" by grade
    std::string name;        // the name picture by series and grade
};
// The look of a magic weapon by the last two type-id digits; none outside grades and series 1 to 5.
std::optional<Look> lookOf(int typeId);

// ---- boost view ----
inline const engine::Color3B kGreen{0, 255, 0}, kRed{255, 0, 0}, kGrey{200, 200, 200};
std::string levelText(int64_t level);               // "5/20级"
std::string wanText(int64_t amount);                 // floor(amount / 10000) + "万"
std::string percentText(int64_t hundredths);         // 5500 -> "55%"
std::string lossText(int64_t lvsub);                 // "(本次失败增幅等级-1)"
std::string scrollText(int64_t count);               // "法宝增幅保护卷*1"

// ---- enchant ----
inline constexpr int coreCode(int typeId) { return typeId % 100; }
inline constexpr int coreKind(int code) { return code / 10; }
// The enchant buff of a core kind (1 to 5); none for other kinds.
std::optional<int> enchantBuff(int kind);

struct BagCore {
    int pos;
    int code;
};
// The five slot codes of a reply (0 for an empty slot or a value that is no whole number).
std::vector<int> slotCodes(const platform::Json& fumo);
// Whether slot i (from 1) is open at a boost level; a slot past the fifth never is.
bool slotOpen(int slot, int64_t level);

struct Candidates {
    std::vector<int> positions;  // bag positions offered, in bag order
    bool glow = false;           // a better core for a filled slot, any core for an empty open one
};
// The cores a slot offers. A filled slot offers the cores of a kind no slot holds and the higher
// ones of its own kind; an empty open slot the cores of a kind no slot holds; a closed empty slot none.
Candidates candidates(int slot, const std::vector<int>& codes, const std::vector<BagCore>& bag, bool open);

struct SlotLook {
    bool showChange;
    std::string image, text, title;
    engine::Color3B colour;
};
SlotLook slotLook(int slot, int code, int64_t level);

}  // namespace fabao
