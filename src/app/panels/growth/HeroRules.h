#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Json.h"

// The rules of the war-god companion screen and its two summon screens apart from their widgets:
// the tier table, the attribute sums and the meridian texts.
namespace hero {

inline constexpr const char* kEntry = "newgui.PanelHero.onPanelData";
inline constexpr int kTiers = 10;
inline constexpr int kMeridianTier = 3;       // meridians from this tier on
inline constexpr int kMaterialMeridian = 100;  // a material is named from this meridian level on
inline constexpr int kPoints = 10;

struct Tier {
    const char* name;
    const char* nameImage;
    const char* head;
    int figure, weapon;
    int bonus;  // damage bonus against monsters in percent
    int slash;  // instant-slash level
    const char* line1;
    const char* line2;
};
// The row of a tier 1 to 10; none outside.
const Tier* tier(int64_t t);

// A number field of a reply record; 0 for anything else.
int64_t num(const platform::Json& record, const char* key);

struct AttrLine {
    std::string label, value;
};
// The companion's four rows: the meridian and own values added up.
std::vector<AttrLine> baseLines(const platform::Json& lvfo, const platform::Json& upinfo);
// The four rows of what it adds to the role.
std::vector<AttrLine> playerLines(const platform::Json& lvfo);

// "对怪物伤害加成 " + bonus + "%"; empty for bonus 0.
std::string bonusText(int bonus);

// The summon value a state sends next: 0 (recall) while the companion is out (1), else 1.
inline int summonValue(const platform::Json& herostate) { return herostate.is_number() && herostate.get<double>() == 1 ? 0 : 1; }

// ---- meridians ----
struct Coloured {
    std::string text;
    bool ok = false;
};
// The gold owned as floor(gold / 10000) + "万", green when at least the need.
Coloured goldHave(int64_t gold, int64_t need);
// "/" + ceil(need / 10000) + "万".
std::string goldNeed(int64_t need);
// The required level: above 10000 a rebirth level ("3转", against the rebirth level), else the
// role level.
Coloured levelNeed(int64_t needlv, int64_t level, int64_t rebirth);
// The stage title picture "img_" + stage + "chong.png".
std::string stageImage(int64_t stage);
// The point picture: lit up to `lit`.
std::string pointImage(int point, int64_t lit);

// ---- summon prompt ----
inline constexpr int kPromptSeconds = 7;
inline constexpr double kAwakeningSeconds = 5, kDotStep = 0.3;
inline constexpr int kDots = 3;
std::string countText(int seconds);  // "(7秒后自动召唤)"

}  // namespace hero
