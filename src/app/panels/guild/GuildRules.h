#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/NetRecords.h"
#include "platform/Json.h"

// The guild screens' rules without widgets: list orders, row texts, member actions, the offline
// text, funds, deposit-level steps, red-packet checks and texts, log lines, skill checks.
namespace guild {

// ---- window and browser ----
// The eight tab screens in tab order.
inline constexpr std::string_view kTabs[8] = {"Panel_guild_info",    "Panel_guild_member", "Panel_guild_depot",
                                              "Panel_guild_hongbao", "Panel_guild_skill",  "Panel_guild_activity",
                                              "Panel_guild_log",     "Panel_guild_list"};
inline constexpr int kGuildRows = 8;
inline constexpr int kMemberRows = 9;

// Higher level first, then more members, then the greater name.
void sortGuilds(std::vector<NetGuild>& list);

struct ActionText {
    std::string text;
    uint32_t colour = 0;
};
// The browser's action text of a row for a player of that title and guild name.
ActionText actionText(const NetGuild& g, int ownTitle, std::string_view ownGuild);

// What a tap on a row's action text does.
enum class Apply { Dissolved, Join, Withdraw, HaveGuild };
Apply applyAction(const NetGuild& g, int ownTitle);

// Why the creation dialog refuses a name (none: it may be sent). "名称中包含非法字符" is a prompt,
// the others notices.
std::optional<std::string> createRefusal(std::string_view name, int ownTitle);
inline constexpr size_t kMaxGuildNameChars = 7;
size_t utf8Chars(std::string_view text);

// ---- members ----
// Online first, then the higher title, then the later entertime, then the higher guildpt.
void sortMembers(std::vector<GuildMember>& list);
// The offline text of a member who left at `entertime`, by the device clock `now` (seconds).
std::string offlineText(int64_t now, int64_t entertime);
// The shown title text (that of a plain member when the title has none).
std::string titleText(int title);

enum Action { Look = 1, Chat = 2, Expel = 3, MakeMember = 4, MakeDeputy = 5, MakeLeader = 6 };
std::string_view actionCaption(int action);
// The actions offered on a member of `memberTitle` to a player of `ownTitle`.
std::vector<int> memberActions(int ownTitle, int memberTitle, bool self);
// The new title an action sends (none for look and chat).
std::optional<int> actionTitle(int action);
// The confirmation of an action (none: sent at once).
std::optional<std::string> actionPrompt(int action, const std::string& name);

// ---- overview and donation ----
std::string fundsText(int gathered, int needed);
struct DonateLeft {
    std::string text;
    bool canDonate = false;  // drawn green, else red
};
DonateLeft donateLeft(int num, int maxNum);

// ---- depot ----
struct PutStep {
    std::string_view text;
    int level;
};
inline constexpr PutStep kPutSteps[8] = {{"70级以上", 70},      {"80级以上", 80},      {"1转以上", 10001},
                                         {"2转以上", 10002},    {"3转以上", 10003},    {"4转以上", 10004},
                                         {"5转以上", 10005},    {"6转以上", 10006}};
// The step (0-based) of a deposit level; a level of no step counts as the first.
int putStep(int level);
// The level a step button gives, or the notice that refuses it.
struct StepResult {
    std::optional<int> level;
    std::string notice;
};
StepResult stepPutLevel(int level, bool raise, bool leader);
// The leader's destroy hint for the destroy-level setting.
std::string destroyHint(int64_t setting);

// An item for the bag grid: known definition with depot points, unbound, no equipment or
// equipment of level 70 or more.
bool bagItemFits(const ItemDef* def, bool bound, bool equipment);
// A depot entry under the two boxes.
bool depotEntryFits(const ItemDef& def, bool jobOnly, int job, bool affordableOnly, int points);

// ---- red packets ----
// The local refusal of a send (none: the sum and shares pass); `sum` and `shares` as read.
std::optional<std::string> sendRefusal(int sum, int shares);
// A text read as a number taken up to the next whole number (no number: 0).
int readCount(std::string_view text);
// "HH小时MM分钟SS秒" of seconds left (0 or less: zeros).
std::string countdownText(int64_t seconds);
// The sender's portrait picture.
std::string headImage(int jobgender);
// Records and log texts, newest first by their first "#" field; texts without a number there last.
void sortByTime(std::vector<std::string>& texts);
std::vector<std::string> splitFields(std::string_view text, char sep = '#');
// The markup of one red-packet record / one log line (local time).
std::string recordLine(const std::string& text);
std::string logLine(const std::string& text);

// ---- skills ----
bool skillAtTop(const platform::Json& skill);
bool skillGuildLevelReached(const platform::Json& skill, const NetGuild* g);
// Whether the upgrade button carries a red dot.
bool skillUsable(const platform::Json& skill, const NetGuild* g);
// The notice that stops an upgrade (none: the request is sent).
std::optional<std::string> skillRefusal(const platform::Json& skill, const NetGuild* g);

// ---- activities ----
// The guild level of a reply (a number or numeric text; absent or no number: 1).
int replyLevel(const platform::Json& v);
struct LevelImages {
    std::string ones;
    std::optional<std::string> tens;  // shown when set
};
LevelImages levelImages(int level);

}  // namespace guild
