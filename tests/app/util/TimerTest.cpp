/*
 * Checks the formatting of a number of seconds as text, one layout for each kind number. A table
 * pairs each duration with the expected text of the kinds, and one loop runs every row through all
 * of them. Further tests cover the variant that returns numbers and the rounding and overflow
 * edges.
 */
#include <gtest/gtest.h>

#include "app/util/Timer.h"

namespace {

struct Row {
    double seconds;
    // Expected texts for: none, 1, 2, 3, 4, 6, 7, 8, 9, 10.
    const char* none;
    const char* k1;
    const char* k2;
    const char* k3;
    const char* k6;
    const char* k7;
    const char* k8;
    const char* k9;
    const char* k10;
};

// The kinds differ in what they do with larger units. For 3725 seconds, 1 h 2 min 5 s, kind 1
// drops the hour and shows 02 minutes, while kinds 3 and 8 fold it in and show 62.
const Row kRows[] = {
    {0, "00时00分00秒", "00分00秒", "00:00:00", "00:00", "00:00:00", "00小时00分钟00秒", "00分00秒",
     "00时00分00秒", "00:00"},
    {59, "00时00分59秒", "00分59秒", "00:00:59", "00:59", "00:00:59", "00小时00分钟59秒", "00分59秒",
     "00时00分59秒", "00:59"},
    {65, "00时01分05秒", "01分05秒", "00:01:05", "01:05", "00:01:05", "00小时01分钟05秒", "01分05秒",
     "00时01分05秒", "01:05"},
    {3600, "01时00分00秒", "00分00秒", "01:00:00", "60:00", "01:00:00", "01小时00分钟00秒", "60分00秒",
     "01时00分00秒", "01:00:00"},
    {3725, "01时02分05秒", "02分05秒", "01:02:05", "62:05", "01:02:05", "01小时02分钟05秒", "62分05秒",
     "01时02分05秒", "01:02:05"},
    {86399, "23时59分59秒", "59分59秒", "23:59:59", "1439:59", "23:59:59", "23小时59分钟59秒",
     "1439分59秒", "23时59分59秒", "23:59:59"},
    {90061, "25时01分01秒", "01分01秒", "25:01:01", "1501:01", "01:01:01:01", "25小时01分钟01秒",
     "1501分01秒", "01天01时01分01秒", "01:01:01:01"},
};

TEST(FormatTimer, EveryKindOnTheTableOfSeconds) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.seconds);
        EXPECT_EQ(util::formatTimer(r.seconds), r.none);
        EXPECT_EQ(util::formatTimer(r.seconds, 4), r.none);
        EXPECT_EQ(util::formatTimer(r.seconds, 1), r.k1);
        EXPECT_EQ(util::formatTimer(r.seconds, 2), r.k2);
        EXPECT_EQ(util::formatTimer(r.seconds, 3), r.k3);
        EXPECT_EQ(util::formatTimer(r.seconds, 6), r.k6);
        EXPECT_EQ(util::formatTimer(r.seconds, 7), r.k7);
        EXPECT_EQ(util::formatTimer(r.seconds, 8), r.k8);
        EXPECT_EQ(util::formatTimer(r.seconds, 9), r.k9);
        EXPECT_EQ(util::formatTimer(r.seconds, 10), r.k10);
        EXPECT_EQ(util::formatTimer(r.seconds, 11), "");
        EXPECT_EQ(util::formatTimer(r.seconds, 0), "");
        // Kind 5 has no text form; its values come from formatTimerNumbers.
        EXPECT_EQ(util::formatTimer(r.seconds, 5), "");
    }
}

TEST(FormatTimer, KindFiveGivesTheNumbers) {
    using A = std::array<int64_t, 4>;
    EXPECT_EQ(util::formatTimerNumbers(65), (A{0, 0, 1, 5}));
    EXPECT_EQ(util::formatTimerNumbers(3725), (A{0, 1, 2, 5}));
    // The hours are the total and are not reduced by the day: 90061 / 3600 is 25, next to 1 day.
    EXPECT_EQ(util::formatTimerNumbers(90061), (A{1, 25, 1, 1}));
    EXPECT_EQ(util::formatTimerNumbers(0), (A{0, 0, 0, 0}));
}

TEST(FormatTimer, EdgeCases) {
    EXPECT_EQ(util::formatTimer(360000, 2), "100:00:00");  // hours are not limited to two digits
    // Exactly one day is where kind 10 gains its fourth field.
    EXPECT_EQ(util::formatTimer(86400, 10), "01:00:00:00");
    EXPECT_EQ(util::formatTimer(59.9, 3), "00:59");  // fractions are floored
    // Rounding up would give 3600 and switch kind 10 to its three-field form, 01:00:00.
    EXPECT_EQ(util::formatTimer(3599.99, 10), "59:59");
}

}  // namespace
