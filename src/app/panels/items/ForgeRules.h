#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Json.h"

// The rules of the synthesis, enhancement and gem inlay screens that need no widget: the recipe
// tables, the requests, the tab gates, the worn strip and the texts and colours of costs and
// promotion.
namespace forge {

inline constexpr const char* kSynthesisEntry = "newgui.PanelHecheng.handlePanelData";
inline constexpr const char* kForgeEntry = "newgui.PanelDuanzao.handlePanelData";

// ---- reply reading ----
// Element k (from 1) of a list, or of an object with numeric keys ("1", "2", ...); null when absent.
const platform::Json* element(const platform::Json& list, int k);
// Every element in order: a list as it is, an object with numeric keys from "1" up to the first
// missing one; empty for anything else.
std::vector<platform::Json> elements(const platform::Json& list);
// An integer of a number (a finite float is cut); none for anything else.
std::optional<int64_t> intOf(const platform::Json& v);
std::optional<double> numberOf(const platform::Json& v);
// A number or text as shown; empty for anything else.
std::string shown(const platform::Json& v);

// ---- recipe tables ----
struct GemClass {
    std::string name;          // "攻击宝石", ...
    std::array<int, 13> ids;   // levels 1 to 13
};
// The four gem classes, in class order.
const std::array<GemClass, 4>& gemData();
// The gem of a class (1 to 4) and level (1 to 13).
int gemId(int cls, int level);

struct RecipeRow {
    int id = 0;
    std::string name;
    int needid = 0;
    std::string needname;
    int nitemid = 0;
    std::string nitemname;
    int neednum = 0;
    int sneedid = 0;
    std::string sneedname;
    int sneednum = 0;
};
using RecipeTable = std::vector<std::vector<RecipeRow>>;  // row sets by tier or grade, from index 0
// Extra armour pieces: 5 tiers of 4 slots.
const RecipeTable& addData();
// Zodiac pieces: 3 tiers of 12 signs.
const RecipeTable& birthData();
// Illusory-outfit pieces: 5 grades of 8 pieces.
const RecipeTable& huanData();
// The row set of a tier or grade from 1; null outside the table.
const std::vector<RecipeRow>* rowSet(const RecipeTable& table, int64_t index);

// ---- synthesis tabs and requests ----
struct SynthesisTab {
    const char* box;
    int gate;              // rebirth level needed (0: none)
    const char* gateText;  // the notice below it
};
inline constexpr int kTabs = 8;
// Tab 1 to 8; null outside.
const SynthesisTab* synthesisTab(int tab);
// The notice of a gated tab below its rebirth level; none when the tab opens.
std::optional<std::string> tabRefusal(int tab, int64_t zsLevel);
// The level codes of the equipment sub-tabs of tabs 1 to 3.
const std::vector<int>& equipLevels(int tab);
// Outfit sub-tab button 1 to 5 is shown at this rebirth level.
bool outfitSubTabShown(int button, int64_t zsLevel);
// An info request {actionid, index}.
platform::Json infoRequest(std::string_view actionid, int64_t index);
// A merge request by kind ("equip", "huju", "birth", "huan", "gem", "gemall", "meterial",
// "metall"); none for another kind.
std::optional<platform::Json> mergeRequest(std::string_view kind, int typeId, const platform::Json& levelOrCount,
                                           const platform::Json& index);
// Need lines of the synthesis rows.
std::string equipNeedLine(int levelCode);  // the ordinary lists: "需要: 60级本职业装备"
std::string gemNeedLine(int cls, int level);
// Count colours: green when the have count reaches the need; the equipment lists' red differs.
engine::Color3B countColour(int64_t have, int64_t need, bool equipmentList);

// ---- the worn strip ----
struct StripCell {
    int pos;
    const char* picture;  // the placeholder, without ".png"
};
inline constexpr int kStripCells = 14, kStripShown = 6, kStripLastLeft = kStripCells - kStripShown;
inline constexpr std::array<StripCell, kStripCells> kStrip{{{-4, "img_wq"},
                                                             {-8, "img_tk"},
                                                             {-6, "img_yf"},
                                                             {-14, "img_xl"},
                                                             {-12, "img_sz"},
                                                             {-13, "img_sz"},
                                                             {-10, "img_jz"},
                                                             {-11, "img_jz"},
                                                             {-18, "img_yd"},
                                                             {-20, "img_xz"},
                                                             {-22, "img_hj"},
                                                             {-24, "img_ht"},
                                                             {-26, "img_dz"},
                                                             {-28, "img_mj"}}};
// A strip cell number is 1 to 14.
inline bool stripCellValid(int64_t cell) { return cell >= 1 && cell <= kStripCells; }
// The scroll index that puts a current cell (1 to 14) in view: min(cell - 1, 8).
int stripLeftFor(int cell);
// One scroll step ("left" or "right"), kept within 0 to 8.
int stripStep(int index, std::string_view direction);

// ---- enhancement ----
// Gold in 万 without fraction: 95000 -> "9万".
std::string wanText(double gold);
// The stone count of `needStone`: its last four decimal digits.
int64_t stoneNeed(int64_t needStone);
struct Stone {
    int id;
    const char* name;
    uint32_t colour;
};
// The enhancement stone of a type id; none outside the table.
std::optional<Stone> stoneOf(int64_t typeId);
// The promotion gate: a level that is a multiple of 10 (not 0) above the promotion level's tens.
bool promotionGateOpen(int64_t level, int64_t promotion);
// The promotion arms when the enhancement level's tens exceed the promotion level.
bool promotionArms(int64_t level, int64_t promotion);
inline constexpr int kPromotionTop = 25;
// The percent of a promotion level (0 outside 1 to 25).
int promotionPercent(int64_t level);
// The attack rows of a job: {label, field} twice.
struct AttrRowSpec {
    std::string label;
    const char* field;
};
std::vector<AttrRowSpec> attrRowSpecs(int64_t job);
// The four lines of the total-bonus box from its seven numbers.
std::vector<std::string> totalBonusLines(const std::vector<platform::Json>& seven, int64_t job);

// ---- gem inlay ----
inline constexpr int kGemStoreBegin = 3500, kGemStoreShown = 64, kGemColumns = 4;
inline constexpr int kGemLock = 1;

}  // namespace forge
