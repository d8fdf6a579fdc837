#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

// The rules of the growth lines without widgets: the star lines (protective aura, HP and defence),
// the wing's cultivation, the kill record, merit rank, experience bottles and refining.
namespace lines {

// ---- reading replies ----
// A number field of an object (`otherwise` for anything else).
double num(const platform::Json& d, const char* key, double otherwise = 0);
int intOf(const platform::Json& d, const char* key, int otherwise = 0);
// A flag of the server's data: present and neither false nor null (0 counts as set).
bool flag(const platform::Json& d, const char* key);
// A number in its shortest form (whole values bare, else up to 14 significant digits).
std::string shortText(double v);
// A pushed value as shown: a text as it is, a number in its shortest form, anything else "".
std::string shown(const platform::Json& v);
// Hundredths of a percent: 1550 -> "15.5%".
std::string percentText(double hundredths);

// ---- star lines ----
enum class Line { Huti, Blood, Dun };
inline constexpr int kStarCells = 10;
inline constexpr int kHutiMaxStar = 10, kHutiMaxJie = 12;
inline constexpr int kLineMaxJie = 12;
// The effect a stage plays on the two large sprites.
int stageEffect(Line line, int stage);
// The aura's effect scale of a stage in percent (current or next stage's table; 100 outside).
int hutiScale(int stage, bool next);
// The stage picture.
std::string stagePicture(int stage);

struct ButtonState {
    std::string title;
    bool bright = true;
    bool hideNeed = false;  // the aura's cost box
};
// The aura's action button from a reply's level and cost (step 8 of its display).
ButtonState hutiButton(int jie, int star, int maxJie, int maxStar, double has, double num);
// The aura at full level, as the last reply gave the maxima.
inline bool hutiFull(int jie, int star, int maxJie, int maxStar) { return jie >= maxJie && star >= maxStar; }

// The HP and defence lines' button: title, light and whether the progress text stays shown.
struct LineButtonState {
    std::string title;
    bool bright = true;
    bool progressShown = true;
};
LineButtonState lineButton(int jie, int xing, int maxJie, double curExp, double needExp);

// ---- wing ----
inline constexpr int kWingMaxStar = 10, kWingMaxJie = 10;
// Enough feathers for one cultivation (or the server buys them).
inline bool canCultivate(bool autoBuy, double has, double num) { return autoBuy || num <= has; }
// The still wing picture of a stage.
std::string wingPicture(int stage);
// The local notice of lacking items (`str_not_enough` with the name and the count).
std::string notEnoughText(const std::string& name, double count);

// The blessing texts of a "baseData" reply (rich-text markup): the threshold line under the wing
// and the bonus summary.
std::string blessingThreshold(const platform::Json& base);
std::string blessingSummary(const platform::Json& base);
// A bonus: `add`, or `add` + "-" + `addMax` when the upper bound is present.
std::string bonusText(const platform::Json& part);
// The next-level text beside a part's value: "(已满级)" at the top, else the next bonus with "↑".
std::string nextBonusText(const platform::Json& info, const platform::Json& next);

// ---- kill record ----
inline constexpr int kTumoMaxLevel = 7;
struct TumoRow {
    int id = 0;  // the entry's number in the server's list, from 1
    platform::Json entry;
    int needed = 0;
    bool ready = false;
    bool hasLevelRow = false;  // the level table has the row of the next level
};
// The rows in display order: ready entries first, each group in the server's order. An entry
// whose next level's row is missing counts as not ready.
std::vector<TumoRow> tumoRows(const platform::Json& tmdata, const platform::Json& lvdata);
// The defence bonus text of a record level ("0" without its row).
std::string tumoBonus(const platform::Json& lvdata, int level);
// Element `index` (from 1) of a list or of an object keyed by number.
platform::Json element(const platform::Json& table, int index);

// ---- merit rank ----
inline constexpr int kMeritMaxLv = 10;
// Fractions of the two bars, clamped to [0, 1] (0 for a need of 0 or less).
double fraction(double value, double whole);

// ---- experience bottle ----
inline constexpr int kDrinkLimit = 10;
inline constexpr int kBottlesInView = 3;
// An amount of experience in 万, or in 亿 above 10000万.
std::string expAmount(double amount);
// Drinks left, never shown below 0.
std::string drinksLeft(double total);
// The red dot of a bottle row.
enum class DotPlace { None, Free, Double };
DotPlace bottleDot(double total, double now, double addexp, double vcoin, double price);
// The bottle that stands at the left edge after a scroll (none: the list stays).
std::optional<int> scrollLeftTo(int leftmost);
std::optional<int> scrollRightTo(int rightmost, int count);
struct BottlePictures {
    const char* name;
    const char* bottle;
};
// The pictures of bottle kind k (from 1); none outside the table.
std::optional<BottlePictures> bottlePictures(int kind);

// ---- experience refining ----
struct RefineTexts {
    std::string desp;
    bool priceShown = false;
    std::string price;
};
RefineTexts refineTexts(const platform::Json& result);

}  // namespace lines
