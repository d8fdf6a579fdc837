#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panels/battle/BattleRules.h"
#include "engine/Node.h"
#include "platform/Json.h"

// The rules of the escort, camp-battlefield, city-war, entry-dialog and god-temple screens that
// need no widgets.
namespace war {

// A number, or a text that holds one ("3"); none otherwise.
std::optional<double> numeric(const platform::Json& v);
std::optional<double> numericField(const platform::Json& d, const char* key);
// A list entry by 1-based index, or null.
const platform::Json& entry(const platform::Json& list, size_t k);

// ---- escort ----
inline constexpr int kMaxLevel = 4;
// The cart settings of grade i (1 to 4): wing 1000 + `wing` (else 1004 + i), aura `huti` (else 4 + i).
struct CartLooks {
    int wing = 0, huti = 0;
};
CartLooks cartLooks(const platform::Json& grade, int i);
// Writes G_DART_TYPE_PLAYER_WINGi and G_DART_TYPE_PLAYER_HUTIi.
void writeCartLooks(int i, const CartLooks& looks);
// The notice that refuses a re-draw, tested in order (escort under way, today's escorts used up,
// highest grade); none when a re-draw may be asked for.
std::optional<std::string_view> redrawRefusal(int status, std::optional<double> done, std::optional<double> total,
                                              int level);
// "(own/need)", green when own reaches need.
battle::Line costLine(const platform::Json& own, const platform::Json& need);
// "done/total", green while done is below total.
battle::Line doneLine(double done, double total);
// The grade a reply draws: its number, 1 when it is none.
int gradeOf(const platform::Json& v);
// Experience (first award) and coins (second award) of a grade; "" when missing.
std::string awardNum(const platform::Json& grade, size_t k);

// ---- camp battlefield ----
std::string sideText(long long isWin, long long teamid);
std::string rankText(long long pm);
// "(第n名)" for a number or numeric text, else "(未入榜)".
std::string boardRank(const platform::Json& mypm);
// The ranking entries with a score above 0, in order.
std::vector<platform::Json> boardEntries(const platform::Json& list);
inline constexpr int kBoardLines = 10;

// ---- sand city and royal city ----
inline constexpr int kDefaultCloth = 21006, kDefaultWeapon = 11006;
// The look of a person: a given id above 0, else the default for a non-empty name, else none (hidden).
std::optional<int> personLook(const platform::Json& record, const char* key, int fallback);
struct RoyalBoxes {
    bool king = false, member = false;
};
RoyalBoxes royalBoxes(long long kingFlag, long long memberFlag);

// ---- worship ----
// The bar's start (fraction of full) and the seconds it takes to fill; none when max is no
// number above 0. A min that is not below max fills at once.
struct BarRun {
    double start = 0, seconds = 0;
};
std::optional<BarRun> worshipBar(const platform::Json& data);
// The count-down's first value for a reply (cntDown + 1), none for no positive number.
std::optional<double> worshipCountDown(const platform::Json& reply);

// ---- entry dialogs ----
inline constexpr std::array<int, 5> kBaoshiFloors{1, 3, 5, 7, 10};
// "(maxnum − rnum)/maxnum", none unless both are numbers.
std::optional<std::string> entriesLeft(const platform::Json& data);
// The doors (1 to 4) the worn zodiac pieces open: all twelve worn and the door at most the
// lowest grade (type id modulo 100). `types` holds the worn type ids, 0 for an empty place.
std::array<bool, 4> zodiacDoors(const std::vector<int>& types);

// ---- god temple board ----
// The shown boss name: digits removed, and on the push path every "天之" too.
std::string bossName(const std::string& name, bool pushed);
// The rows of a "fresh" push: the alive bosses, then the waiting ones, each once (a boss alive
// and waiting is listed as alive).
std::vector<platform::Json> freshRows(const platform::Json& boss);
enum class BossState { Alive, Waiting, Killed, Unknown };
BossState bossState(const platform::Json& boss);
// The board's heights for n rows below 8: background, list and the list's y.
struct BoardFit {
    float background = 0, list = 0, listY = 0;
};
std::optional<BoardFit> boardFit(int n, float fullBackground, float topHeight, float topY, float rowHeight);

// ---- widget steps ----
// The look sprites of a grade or a person, back to front.
inline constexpr std::array<const char*, 4> kLookSprites{"sp_huti", "sp_wing", "sp_cloth", "sp_weapon"};
// Adds sprites of these names (hidden, back to front) at the centre of a holder box.
void addSprites(engine::Node* holder, std::initializer_list<const char*> names);
inline void addLookSprites(engine::Node* holder) {
    addSprites(holder, {kLookSprites[0], kLookSprites[1], kLookSprites[2], kLookSprites[3]});
}
// Shows "miniavatar/<folder>/<id>.png" on a sprite (its actions stopped first).
void showMiniLook(engine::Node* sprite, const char* folder, int id);
// Item cells by id under the places "img_item1", "img_item2", ... of a box, with the counts
// `amount`; places past the list are left as they are.
void showAwardPlaces(engine::Node* box, const platform::Json& awards);
engine::Node* lookSprite(engine::Node* holder, const char* name);
// The animated wing look of a stage on a sprite, shown, at a scale.
void showWingLook(engine::Node* sprite, int stage, float scale);
// The centre of a node's box in its parent's space.
engine::Vec2 centreOf(const engine::Node& node);
// A label's text in the escort's green (0x4FFF11) or red (0xFF0000).
void setColoured(engine::Node* label, const battle::Line& line);

}  // namespace war
