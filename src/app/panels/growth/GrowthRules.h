#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"
#include "engine/Geometry.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// The rules of the skills screen, its key wheel and the titles screen, apart from their widgets.
namespace growth {

// ---- skills ----

// One row of the description table: a level reads piece1, splus / divisor, piece2, sadd, piece3.
struct SkillText {
    int id;
    double divisor;
    const char* piece1;
    const char* piece2;
    const char* piece3;
};
// The row of a skill id; none for a skill without one.
const SkillText* skillText(int skillId);

// The skills of a job (100 warrior, 101 mage, 102 taoist): the ids above 100 whose hundreds are
// job - 99, in ascending id order.
std::vector<SkillDesp> jobSkills(const std::vector<SkillDesp>& known, int job);

// The markup of one level record (`sd_id`, `splus`, `sadd`): the pieces of its row with the two
// values in green; a value of 0 is left out. A skill without a row shows the values alone.
std::string levelDescription(const platform::Json& level);
// "技能CD: " + seconds + "秒" from the cool-down in milliseconds.
std::string cooldownText(double ms);
// The required level: up to 80 a role level ("级"), above it the rebirth level (need - 80) / 10 ("转").
std::string requiredLevelText(double need);
// The bar's fill, 0 to 1; a top level (nothing or 0 needed) shows full.
double upgradeFraction(double exp, double need);
// Whether the upgrade glow shows: enough experience for a next level that needs some.
bool upgradeReady(double exp, double need);
// A number of the reply (0 for anything else).
double num(const platform::Json& record, const char* key);

// ---- key wheel ----

inline constexpr int kKeys = 12, kKeysPerPage = 4, kPages = 3;
inline constexpr float kSwipe = 50;
inline constexpr double kTurnTime = 0.6;
inline constexpr float kTension = 0.08f;

// The icon of a key item (10001 to 10005); none for another id.
std::optional<int> keyItemIcon(int typeId);
// The picture of a key entry: "skill/skill" + id below 1000, the key-item icon above 10000;
// empty for an empty key, an entry from 1000 to 10000 or an item without an icon.
std::string keyPicture(const platform::Json& entry);
// The twelve places of the wheel in the key box (size W x H, key height h), as the main screen's
// wheel measures its ring: around the pivot (W - h/2, h/2) at radius H - h, place p at (p - 1) x 30
// degrees from the left of the pivot; nothing without the box or the key.
std::optional<std::array<engine::Vec2, kKeys>> wheelPlaces(const engine::ui::Widget* box, const engine::ui::Widget* key);
// The page a release at `end` of a touch begun at `begin` turns to: next on more than 50 left and
// 50 down, previous on more than 50 right and 50 up; none at the page limits or otherwise.
std::optional<int> swipePage(engine::Vec2 begin, engine::Vec2 end, int page);
// The place (1 to 12) key (1 to 12) stands on at a page (1 to 3).
int keyPlace(int key, int page);
// The five places a key passes through when the wheel turns one page from `page`.
std::vector<int> turnPlaces(int key, int page, bool next);
// Whether an item may go on a key: sub type 4 or 5, or type 10001 or 10005.
bool keyItemAllowed(int typeId, int subType);

// ---- titles ----

struct Title {
    int sIndex;
    int sCode;
    const char* name;
    const char* condition;
    const char* bonusLabel;
    const char* bonusValue;
    const char* bonusLabel2;  // null without a second bonus
    const char* bonusValue2;
    const char* expiry;
};
struct TitleKind {
    const char* name;
    std::vector<Title> titles;
};
// The three kinds in table order.
const std::vector<TitleKind>& titleKinds();
// The kind of an index 1 to 3; none outside.
const TitleKind* titleKind(int kind);
// The image of a title: code 1 by job ("fs" 101, "ws" 102, "zs" otherwise).
std::string titleImage(int code, int job);
// The ownership marks of a list reply for `count` titles: element k set (present, not false, not null).
std::vector<bool> ownedMarks(const platform::Json& result, size_t count);
// The row order: the owned titles first, then the others, each in table order (indices from 1).
std::vector<int> ownedFirst(const std::vector<bool>& owned);

// What the two buttons of the titles screen do after an "openTitle" or "getChInfo" reply.
enum class TitleButtons { BothDim, CanShow, CanHide };
TitleButtons titleButtons(const platform::Json& reply);

}  // namespace growth
