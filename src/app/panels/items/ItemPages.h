#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/panels/items/JobExchange.h"
#include "app/screen/AreaViews.h"
#include "platform/Json.h"

struct NetSkill;

// The rules of the fashion, zodiac, rebirth, job-change and NPC sale screens, apart from their
// widgets: look switches, the rebirth page's texts and brightness, the job-change grants and the
// old-job exchange table, the sale's count and gold text.
namespace itempages {

// ---- fashion looks ----
// A stored switch ("ShieldSZWeapon" / "ShieldSZCloth") is 1 to hide a look; the box is ticked
// while the look is shown.
inline bool lookShown(int64_t shield) { return shield == 0; }
inline int shieldOf(bool shown) { return shown ? 0 : 1; }
// A stored switch as an integer (anything but a whole number counts as 0).
int64_t shieldValue(const std::optional<platform::Json>& stored);

// ---- rebirth ----
struct RebirthLevel {
    std::string need;         // txt_need
    bool needLvShown = false;  // txt_needLv
    std::string needLv;
    bool needLvMet = false;  // green, else red
    std::string has;
    bool hasMet = false;
    bool rebornBright = false;
    int lvzs = 0;
};
// The "getZsData" reply drawn for a role of that level.
RebirthLevel rebirthLevel(const platform::Json& reply, int64_t roleLevel);

struct LevelExchange {
    std::string lvNow, lvNext, xiuwei, left, cost;
    bool costMet = false;
    bool bright = false;
};
// The "getDuihuanData" reply.
LevelExchange levelExchange(const platform::Json& reply);
// Gold in ten-thousands without the fraction and the unit: 20000 -> "2万", 5000 -> "0万".
std::string wanText(int64_t gold);
// The buy button's title of a shop entry.
std::string buyCaption(const platform::Json& entry);
// A whole number of a reply (0 for an absent or other field).
int64_t intOf(const platform::Json& d, const char* key);

// ---- job change ----
inline constexpr int kExchangeTitle = 300;
// Skill boxes of one skill level (skills 101-106, 201-207, 301-307, levels 1..10; 0 otherwise).
int skillJifen(int skillId, int level);
// The skill boxes of a job from the learned skills: the level values plus experience / 2000,
// rounded up.
int64_t skillBoxes(const std::map<int, NetSkill>& skills, int job);
// "战士", "法师", "道士", and "装备兑换" for 300; empty otherwise.
std::string jobTitle(int code);
// The two other jobs in the order 100, 101, 102, then 300; none for a job outside the three.
std::optional<std::array<int, 3>> changeChoices(int job);
// The confirmation's rich text.
std::string grantMarkup(int64_t points, int64_t boxes);

// ---- old-job exchange ----
// The bag pieces of the previous job by tier (index tier - 1): type id and bag position, in bag
// order. Empty for a previous job of 0.
struct BagPiece {
    int typeId = 0, pos = 0;
};
using TierPieces = std::array<std::vector<BagPiece>, kTiers>;
TierPieces oldJobPieces(const screen::NetViews& net, int perjob);
// The first bag piece of a type in a tier, if any.
std::optional<BagPiece> firstPiece(const TierPieces& pieces, int tier, int typeId);

// ---- NPC sale ----
struct SaleEntry {
    std::string item;
    int64_t num = 0;
    double gold = 0;
};
// The goods of an opening: every object entry with a text `item`; others are left out.
std::vector<SaleEntry> saleEntries(const platform::Json& data);
// "金币" + gold / 10000 * count (at most 14 significant digits, no trailing zeros) + "万".
std::string goldText(double gold, int64_t count);
// The count in the count field: a whole number, else 0.
int64_t parseCount(const std::string& text);

}  // namespace itempages
