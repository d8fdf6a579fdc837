#include "platform/Checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

TEST(Checked, FloatingValuesAsIntegersAreClampedAndNaNIsZero) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int asInt;
        int64_t asInt64;
    };
    const Case cases[] = {
        {0, 0, 0},
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {2147483647.0, kMax, 2147483647},
        {2147483648.0, kMax, 2147483648},
        {-2147483648.0, kMin, -2147483648LL},
        {-2147483649.0, kMin, -2147483649LL},
        {1e300, kMax, std::numeric_limits<int64_t>::max()},
        {-1e300, kMin, std::numeric_limits<int64_t>::min()},
        {9223372036854775808.0, kMax, std::numeric_limits<int64_t>::max()},
        {inf, kMax, std::numeric_limits<int64_t>::max()},
        {-inf, kMin, std::numeric_limits<int64_t>::min()},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(platform::checkedInt<int>(c.v), c.asInt);
        EXPECT_EQ(platform::checkedInt<int64_t>(c.v), c.asInt64);
    }
    EXPECT_EQ(platform::checkedInt<uint8_t>(300.0), 255);
    EXPECT_EQ(platform::checkedInt<uint8_t>(-1.0), 0);
}

TEST(Checked, IntegerArithmeticIsClampedToIntsRange) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(platform::addClamped(kMax, 1), kMax);
    EXPECT_EQ(platform::addClamped(kMin, -1), kMin);
    EXPECT_EQ(platform::addClamped(2, 3), 5);
    EXPECT_EQ(platform::subClamped(kMin, 1), kMin);
    EXPECT_EQ(platform::subClamped(0, kMin), kMax);
    EXPECT_EQ(platform::mulClamped(kMax, 2), kMax);
    EXPECT_EQ(platform::mulClamped(kMin, -1), kMax);
    EXPECT_EQ(platform::mulClamped(-7, 6), -42);
    EXPECT_EQ(platform::clampedInt<int>(int64_t{1} << 40), kMax);
    EXPECT_EQ(platform::clampedInt<int>(std::numeric_limits<uint64_t>::max()), kMax);
    EXPECT_EQ(platform::clampedInt<uint16_t>(-5), 0);
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max(), kMin64 = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(platform::subClamped64(kMax64, -1), kMax64);
    EXPECT_EQ(platform::subClamped64(kMax64, kMin64), kMax64);
    EXPECT_EQ(platform::subClamped64(kMin64, 1), kMin64);
    EXPECT_EQ(platform::subClamped64(-1, kMax64), kMin64);
    EXPECT_EQ(platform::subClamped64(-2, kMax64), kMin64);
    EXPECT_EQ(platform::subClamped64(5, 8), -3);
}

TEST(Checked, TextsAreCutAtACharacterBoundary) {
    const std::string wide = "字字字";  // three bytes each
    struct Case {
        std::string text;
        size_t max;
        std::string head;
    };
    const Case cases[] = {
        {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abc", 2, "ab"}, {"abc", 0, ""},
        {wide, 9, wide},   {wide, 8, "字字"}, {wide, 6, "字字"}, {wide, 2, ""},
        {"a\xF0\x9F\x98\x80", 4, "a"},       {"\xFF\xFE", 1, "\xFF"},  // malformed bytes are cut as bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.max));
        EXPECT_EQ(platform::utf8Head(c.text, c.max), c.head);
        std::string s = c.text;
        platform::cutUtf8(s, c.max);
        EXPECT_EQ(s, c.head);
    }
}
