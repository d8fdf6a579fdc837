#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

// The rules of the boss and dungeon screens that need no widgets: reading the server's fields,
// the boss list order, the requirement and count lines, the refresh text, the dungeon entry
// cases, reward counts and the team-dungeon buttons.
namespace battle {

// ---- reading pushed fields ----
// A flag is set when it is present and neither false nor null (0 is set).
bool flagSet(const platform::Json& d, const char* key);
// A number field; none when absent or not a number.
std::optional<double> number(const platform::Json& d, const char* key);
// A number field as a whole number, or `otherwise`.
long long whole(const platform::Json& d, const char* key, long long otherwise = 0);
// A number or text as shown: whole numbers without a fraction, texts as they are, "" otherwise.
std::string shown(const platform::Json& v);
// The field of a record as shown ("" when absent).
std::string shownField(const platform::Json& d, const char* key);

// ---- boss screen ----
// Every decimal digit removed.
std::string stripDigits(const std::string& s);
// The rows of an "open" reply: on tab 2 alive bosses (higher `fstate`) first, equal `fstate` by
// ascending id; other tabs keep the server's order. Entries that are no records are dropped.
std::vector<platform::Json> bossRows(const platform::Json& boss, int tab);
// The privilege badge of a row (none without `needvp` 1 to 3).
std::optional<std::string> badgePicture(const platform::Json& entry, const platform::Json& reply);
// The alive mark of a row (none without `fstate`).
std::optional<std::string> alivePicture(const platform::Json& entry);

struct Line {
    std::string text;
    bool green = false;
};
// The requirement line of the personal box, from `info` and the reply's privilege and level
// fields; none when `needlv` or `needzs` is missing or no row matches.
std::optional<Line> requirementLine(const platform::Json& info, const platform::Json& reply);
// "have/need", green once have reaches need.
Line countLine(const platform::Json& have, const platform::Json& need);
// The personal boss's refresh line for the seconds left ("(已刷新)" at 0 or below).
std::string refreshText(double secondsLeft);

// The secret-realm box of a tab-3 entry.
enum class RealmGo { Go, NoKeys, NoEntries };
struct RealmBox {
    std::optional<Line> level;  // "转生达到n转" when `needzs` is above 0
    bool hasKeys = false;       // `needjz` present: the key and entry lines below apply
    std::string need;           // "需要" + needitem + ":"
    Line keys, entries;
    bool keysColoured = true;   // false: the key line keeps its colour
    RealmGo go = RealmGo::NoKeys;
};
RealmBox realmBox(const platform::Json& entry, const platform::Json& reply);

// ---- boss floors ----
// Floor k of a boss-home map: the drop-rate multiplier shown (1.1 for 1-3, 1.2 for 4-6, then one
// tenth more for every further three floors).
std::string dropRate(int floor);
// "第" + the numeral word + "层".
std::string floorTitle(int floor);

// ---- material dungeons ----
struct DungeonView {
    bool sweep = false;        // both sweep buttons shown, enter hidden
    bool enterBright = true;   // when the enter button is shown
    std::string line;          // condition or price line
};
DungeonView dungeonView(const platform::Json& fbinfo, long long level, long long zsLevel);
// Entries left: never below 0.
long long entriesLeft(const platform::Json& fbinfo);
// A reward count with 万 above 10000 and 亿 above 10000 万, in its shortest decimal form.
std::string rewardCount(double n);

// ---- team dungeon ----
enum TeamCode { kCreate = 1, kLeave = 2, kEnter = 3, kJoin = 4 };
const char* teamTitle(int code);
struct TeamView {
    int a = kCreate, b = kEnter;
    bool hint = false, box = false, ownTeam = false;
};
TeamView teamView(bool inTeam, bool teamsNearby);
// The head picture of a job (100 warrior, 101 mage, 102 taoist) and gender (200 male, 201 female).
std::string headPicture(int job, int gender);
// The difficulty picture of 1 to 3.
std::string difficultyPicture(int difficulty);

}  // namespace battle
