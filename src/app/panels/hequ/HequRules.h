#pragma once

// The merged-server pages' rules without widgets: the drop rate by day and the daily gift's rows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/panels/activity/ActivityKit.h"
#include "platform/Json.h"

namespace hequ {

inline constexpr std::string_view kScript = "newgui.ActivityHequ.onPanelData";

// The drop-rate label: "10" before day 8, "15" on days 8 to 15; none later (the layout's value).
std::optional<std::string> dropRate(int hequDay);

// Day numbers in display order: from the first day whose `con` is 0 (day 1 when all are claimed),
// wrapping round.
std::vector<int> giftOrder(const platform::Json& awards);

// One day row's button.
struct GiftRow {
    std::string title;
    activity::Look look = activity::Look::Bright;
    bool glow = false;
    bool makeUp = false;     // the note shown
    bool claimable = false;  // a tap sends the claim
    bool today = false;      // the claim may fly its rewards
};
GiftRow giftRow(int day, int hequDay, int con);

}  // namespace hequ
