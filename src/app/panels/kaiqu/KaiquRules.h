#pragma once

// The server-opening event's rules without widgets: the page table, the menu's choice and red
// dots, row rotation, the race's carousel, goals and buttons, the fund's buttons and the
// tower-floor race's claims.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/FuliRules.h"
#include "platform/Json.h"

namespace kaiqu {

inline constexpr std::string_view kScript = "newgui.PanelKaiqu.onPanelData";

// ---- the page table ----
struct PageRow {
    int idx;
    std::string_view title;
    std::string_view pname;
};
// The ten pages of the menu, by index 1 to 10.
const std::vector<PageRow>& pages();
// The row of an index; null for an index outside the table.
const PageRow* pageOf(int idx);

// ---- values ----
// An integer field (a whole number or a numeric text), else `otherwise`.
using fuli::integer;
// An array field, else an empty array.
const platform::Json& listOf(const platform::Json& o, std::string_view key);
// The entry at a position from 0, else null.
const platform::Json& at(const platform::Json& list, size_t i);
// "当前开区第 N 天".
std::string serverDayText(const platform::Json& result);

// ---- the menu ----
// The page indices of `lts` in order (entries that are no whole number count as 0).
std::vector<int> indicesOf(const platform::Json& lts);
// The list position (from 0) the list chooses: the last row whose index equals `tab`, none (-1)
// when `tab` is given and not listed, else the first row (-1 for no rows).
int chosenPosition(const std::vector<int>& lts, const platform::Json& tab);
// One row's red-dot handling after "freshRedInfo": untouched (the gift-pack row first), or
// cleared and set when `on`.
struct DotPlan {
    bool touch = true;
    bool on = false;
};
std::vector<DotPlan> redDotPlan(const std::vector<int>& lts, const platform::Json& red);

// ---- rotated rows ----
// Positions 1..n of the server's rows starting at the first one that passes, wrapping round;
// the server's order when none passes.
std::vector<int> rotation(const platform::Json& rows, const std::function<bool(const platform::Json&)>& pass);

// ---- the seven-day race ----
inline constexpr int kCards = 7;
struct Slot {
    float dx;
    float scale;
    int leftOrder;
    int rightOrder;
};
// Slots 1 to 7 (index 0 is slot 1).
const std::array<Slot, kCards>& slots();
// The card (1..7) in a slot (1..7) of the arrangement around card `centre`.
int cardAt(int centre, int slot);
// The slot (1..7) of a card in the arrangement around `centre`.
int slotOf(int centre, int card);
// The day whose card stands in the centre: the server day, 7 from the eighth day on.
int centreDay(int svrday);
// A card can be viewed while its day is at most the server day + 1.
bool viewable(int day, int svrday);
// "第N天后暂时无法查看" for a server day.
std::string notViewableText(int svrday);
// The goal texts of a day (1..7): first place and all players; "" outside.
std::string_view firstGoal(int day);
std::string_view allGoal(int day);
// The leader's achievement of a day 1..6 decoded from `firstlv` (and `heroname` on day 2).
std::string decodeFirst(int day, const platform::Json& entry);
// `txt_first` and `txt_first_need` of day k.
std::string leaderText(int day, int svrday, const platform::Json& entry);
std::string leaderNeedText(int day, int svrday, const platform::Json& entry);

enum class FirstTap { None, Claim, Tomorrow };
struct RaceButtons {
    activity::Look first = activity::Look::Dimmed;
    std::string firstTitle;  // empty: the layout's title stays
    std::string firstGlow;
    FirstTap firstTap = FirstTap::None;
    activity::Look all = activity::Look::Dimmed;
    std::string allGlow;
    bool allClaim = false;
    bool dot = false;  // the card's red dot
};
RaceButtons raceButtons(int day, int svrday, bool own, bool firstClaimed, bool allOpen);

// ---- the fund ----
enum class BuyTap { None, Buy, Bought, LowVip };
enum class RewardTap { None, Preview, Claim };
struct FundButtons {
    activity::Look buy = activity::Look::Dimmed;
    BuyTap buyTap = BuyTap::None;
    activity::Look reward = activity::Look::Dimmed;
    RewardTap rewardTap = RewardTap::None;
};
// The buttons of fund `fund` (1..3).
FundButtons fundButtons(int svrday, bool buyflag, long long buycon, int fund);
// "N级可领取", "N转可领取" or "".
std::string payoutNeed(const platform::Json& row);

// ---- the tower-floor race ----
// Rank row p (from 1) can be claimed: the player's position, the eighth day, not claimed and the
// row's floor reaching the base.
bool towerRowClaimable(int p, const platform::Json& data, const platform::Json& row);
bool towerAllClaimable(const platform::Json& data);

}  // namespace kaiqu
