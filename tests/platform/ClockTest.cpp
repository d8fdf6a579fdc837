/*
 * Checks that a scoped manual clock replaces the time source, advances by the given amount, and
 * gives way afterwards.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockInstalledForScopeOnly) {
    int64_t before = platform::nowMs();
    {
        platform::ScopedManualClock clock(1000);
        EXPECT_EQ(platform::nowMs(), 1000);
        clock->advance(250);
        EXPECT_EQ(platform::nowMs(), 1250);
    }
    EXPECT_GE(platform::nowMs(), before);
    EXPECT_LT(platform::nowMs(), before + 60'000);
}
