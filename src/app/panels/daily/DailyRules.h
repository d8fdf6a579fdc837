#pragma once

// The rules of the daily screens without widgets: the daily task table and its go actions, the
// row order, the chest and bar values, merit bars, timed-task states, the demon-slaying sections,
// the bounty runs, the equipment-bounty match and titles, and the activity calendar's table.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

struct ItemDef;

namespace daily {

inline constexpr std::string_view kRichangScript = "newgui.PanelRichang.onPanelData";
inline constexpr std::string_view kActivityScript = "newgui.PanelActivity.onPanelData";
inline constexpr std::string_view kTimedScript = "newgui.PanelTimedTask.onPanelData";
inline constexpr std::string_view kChumoScript = "newgui.PanelChumo.onPanelData";
inline constexpr std::string_view kBountyScript = "task.task3009.onPanelData";
inline constexpr std::string_view kVcoinScript = "newgui.PanelEquipVcoin.onPanelData";
inline constexpr std::string_view kPosNpcScript = "posnpc.onPanelData";

// Today's points that fill the daily bar.
inline constexpr int kFullPoints = 170;

// ---- values ----
int64_t integer(const platform::Json& o, std::string_view key, int64_t otherwise = 0);
std::string text(const platform::Json& o, std::string_view key);
// The element at a position, or null.
const platform::Json& at(const platform::Json& list, size_t i);

// ---- daily tasks ----
// What a go button does.
struct GoAction {
    enum class Kind { None, Open, Request, Notice, Link } kind = Kind::None;
    std::string panel;                 // Open
    platform::Json args;               // Open: the argument record; null for none
    std::string script;                // Request
    platform::Json request;            // Request
    std::string text;                  // Notice: the text; Link: the action link
};
struct TaskKey {
    std::string_view key;
    std::string_view name;
};
// The 22 task keys with their shown names, in table order.
const std::vector<TaskKey>& taskKeys();
// The shown name of a key; empty for an unknown key.
std::string_view taskName(std::string_view key);
// The key's built-in go action at a VIP level.
GoAction builtInAction(std::string_view key, int vipLevel);
// The go action of a key: the stored server action when there is one, else the built-in one.
GoAction goAction(std::string_view key, int vipLevel, const std::map<std::string, std::string, std::less<>>& stored);
// The request of "go to activity N".
platform::Json gotoActivity(int index);

// The rows in drawing order: sorted by `ind`, then finished unclaimed, unfinished unclaimed,
// claimed. Rows that are no records, or whose key is unknown, are dropped.
platform::Json orderTasks(const platform::Json& rcData);
bool finished(const platform::Json& row);
bool claimed(const platform::Json& row);
// "does/times" with does capped at times.
std::string countText(const platform::Json& row);
// The scale of chest k (from 1).
inline float chestScale(int k) { return 0.7f + 0.08f * float(k); }
// The bar fraction of today's points.
double barFraction(int64_t hyToday);
// The placeholder items of the five chests.
const std::vector<std::string>& placeholderChests();

// ---- merit ----
struct MeritView {
    std::optional<double> levelBar, pointsBar;  // unset: keep what the bar shows
    std::optional<std::string> levelText, pointsText;
    std::string level;                          // the level number shown
    bool maxed = false;
};
MeritView meritView(const platform::Json& reply);

// ---- timed tasks ----
struct TimedProgress {
    std::string text;
    uint32_t colour = 0;
    bool effect = false;     // the reward cell plays 900051
    bool touchable = true;   // the progress text takes taps
    bool underline = true;
    bool claimedMark = false;
};
TimedProgress timedProgress(const platform::Json& task);
// `txt_info` is shown for the task under way.
inline bool timedInfoShown(int64_t curTask) { return curTask > 0 && curTask < 3; }

// ---- demon-slaying dialog ----
inline constexpr std::array<std::string_view, 7> kChumoSections{"box_award", "box_btnawards", "box_taskdesp", "box_stars",
                                                                "box_finish", "box_taskend", "box_notask"};
struct ChumoView {
    int state = 1;                    // 1..4 (missing, 0 or unknown: 1)
    std::array<bool, 7> sections{};   // shown, in kChumoSections order
    bool buyBox = false;
    bool buyEnabled = true;           // bright and touchable
    std::string times;                // `txt_times`
    std::string taskTitle;            // `btn_task`'s title; empty in state 1
    bool asksStars = false;           // "reqStarInfo" is sent
};
ChumoView chumoView(const platform::Json& data);
// The experience caption: above 10000 in units of 10000 followed by "W".
std::string expCaption(int64_t exp);
// Ten stars (or a run under way or done) make the task button glow and hide the refresh button.
inline bool starsFull(int64_t stars, int state) { return stars >= 10 || state > 2; }

// ---- bounty dialog ----
struct BountyView {
    int64_t left = 0;
    uint32_t leftColour = 0;
    std::string title;                 // empty: keep the title
    bool touchable = true;
    std::optional<bool> freshBoss;     // unset: leave as it is
};
BountyView bountyView(const platform::Json& reply);

// ---- equipment bounty ----
std::string equipLevelTitle(int64_t level);
// The levels ascending.
std::vector<int64_t> sortedLevels(const platform::Json& equipList);
bool levelHasDot(const platform::Json& redInfo, int64_t level);
struct BagPiece {
    int pos = 0;
    int typeId = 0;
    std::string tag;
};
// A bag piece claims the bounty of `typeId`: equipment, dropped by a monster, of that type, and its
// definition (null: not known yet) allows the role's job and gender.
bool matchesBounty(const BagPiece& piece, const ItemDef* def, int typeId, int job, int gender);
// The bag positions searched: 0 to 80 + bought slots - 1.
inline int bagSearchEnd(int boughtSlots) { return 80 + boughtSlots; }

// ---- activity calendar ----
struct ActivityInfo {
    std::string_view name;
    std::vector<platform::Json> rewards;
    std::string_view desp;
};
// The client's table of the activities; null for a name not in it.
const ActivityInfo* activityInfo(std::string_view name);
// Every activity not ended in server order, then the ended ones in server order.
platform::Json calendarOrder(const platform::Json& infos);
// The state picture of `oflg`; empty for a state outside 0..3.
std::string statePicture(const platform::Json& oflg);
bool canEnter(const platform::Json& openAct, int64_t sx);

}  // namespace daily
