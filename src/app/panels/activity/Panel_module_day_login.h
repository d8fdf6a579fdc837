#pragma once

// The day calendars (`Panel_module_day_login`, `Panel_module_daycz`, `Panel_module_online`): one
// row per activity day, a total reward for claiming on every day. The rules here hold no widgets.
#include <string>
#include <vector>

#include "app/panels/activity/ActivityKit.h"
#include "platform/Json.h"

namespace activity {

enum class Calendar { Login, Recharge, Online };

// Day numbers (from 1) in display order: from the first row whose `con` is 0 or 1, wrapping
// round; day order when every row is claimed.
std::vector<int> calendarOrder(const platform::Json& awards);

// What a tap on a day row does.
enum class DayTap { Claim, ClaimThenRecharge };
// One day row's button. `keepLayout`: the layout row's title and touch state stay, the button is
// dimmed (future days; a missed day of the recharge calendar).
struct DayRow {
    std::string title;
    Look look = Look::Bright;
    bool glow = false;
    bool price = false;  // `txt_need` shown
    bool keepLayout = false;
    bool makeUp = false;
    bool tappable = true;
    DayTap tap = DayTap::Claim;
};
DayRow dayRow(Calendar kind, int day, int today, int con, bool canbl);

// The outcome guess of a tap: the cells fly, the recharge screen opens, or nothing.
enum class DayGuess { None, Fly, Recharge };
// freeCells: free bag cells; vcoin: own yuanbao. Make-up rows test the fixed 300 yuanbao.
DayGuess dayGuess(Calendar kind, int day, int today, int con, int freeCells, long long vcoin);
inline constexpr long long kMakeUpVcoin = 300;

// The total reward's button: claimable only when `allcon` equals the number of rows.
inline bool totalClaimable(int allcon, int rows) { return allcon == rows; }

// `txt_leiji_num` of each calendar.
std::string calendarAmount(Calendar kind, const platform::Json& data);

}  // namespace activity
