#pragma once

// Today's recharge tiers (`Panel_module_daychongzhi`), the spending gifts by date
// (`Panel_module_xfsongli`) and the timed gift (`Panel_module_ontime`). The rules hold no widgets.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace activity {

// A recharge in hundredths of a yuan as whole yuan (rounded down).
long long wholeYuan(double hundredths);
// The tier rows: from the first tier whose `con` is 0, wrapping round; tier order when all are
// claimed.
std::vector<int> rechargeTierOrder(const platform::Json& tiers);

// The local dates of the spending-gift rows: `startTime` becomes a local calendar date once and
// row d is that date plus d - 1 whole days, so a day of 23 or 25 hours never shifts a row.
struct MonthDay {
    int month = 0;
    int day = 0;
};
std::vector<MonthDay> rowDates(int64_t startTime, int rows);
// "10月1日".
std::string monthDayText(MonthDay date);
// A day's claim flag in `lqTable`, whose keys are day numbers written as text.
bool claimedOn(const platform::Json& lqTable, int day);

// The spending-gift row's button.
struct GiftDay {
    std::string title;
    bool bright = true;
    bool glow = false;
};
GiftDay giftDay(bool claimed, int day, int actDay, bool reached);

// The timed gift's countdown: days, hours, minutes, seconds while a day is left, else hours,
// minutes and seconds.
std::string timedGiftCount(double seconds);

}  // namespace activity
