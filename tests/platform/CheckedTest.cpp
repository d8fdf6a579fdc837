/*
 * Checks the conversions and arithmetic that clamp instead of overflowing, and the text helpers
 * that cut or parse without reading wrongly. Two policies meet here: numbers out of range are
 * moved to the nearest limit, while texts out of range are refused with an empty optional.
 * textIntOr builds on that refusal by giving the caller's default and logging a line. Most tests
 * are tables whose rows sit on both sides of a limit.
 */
#include "platform/Checked.h"
#include "platform/CheckedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Log.h"

TEST(Checked, FloatingValuesAsIntegersAreClampedAndNaNIsZero) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int asInt;
        int64_t asInt64;
    };
    // 2147483648.0 is one past the largest int, so it clamps there but is exact in 64 bits.
    // 9223372036854775808.0 is 2 to the 63rd, the value the largest int64_t rounds to as a double,
    // so comparing with that limit by "greater than" would let it through to an undefined cast.
    // NaN fails every ordered comparison and needs its own answer, zero. Fractions are cut toward
    // zero, so -2.9 gives -2.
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
    // The true result is 2147483648, one more than an int holds. Multiplying the smallest int by
    // -1 below meets the same limit.
    EXPECT_EQ(platform::subClamped(0, kMin), kMax);
    EXPECT_EQ(platform::mulClamped(kMax, 2), kMax);
    EXPECT_EQ(platform::mulClamped(kMin, -1), kMax);
    EXPECT_EQ(platform::mulClamped(-7, 6), -42);
    EXPECT_EQ(platform::clampedInt<int>(int64_t{1} << 40), kMax);
    // A large unsigned value must not turn into -1 on the way to a signed type.
    EXPECT_EQ(platform::clampedInt<int>(std::numeric_limits<uint64_t>::max()), kMax);
    EXPECT_EQ(platform::clampedInt<uint16_t>(-5), 0);
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max(), kMin64 = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(platform::subClamped64(kMax64, -1), kMax64);
    EXPECT_EQ(platform::subClamped64(kMax64, kMin64), kMax64);
    EXPECT_EQ(platform::subClamped64(kMin64, 1), kMin64);
    // This result is exactly the smallest value and needs no clamping; starting from -2 goes one
    // past it and is clamped to the same number.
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
    // The limit is in bytes. Eight bytes hold two of the three-byte characters, since the third
    // would need nine, and two bytes hold none. The four-byte character after "a" ends at byte 5,
    // so a limit of 4 leaves only "a".
    const Case cases[] = {
        {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abc", 2, "ab"}, {"abc", 0, ""},
        {wide, 9, wide},   {wide, 8, "字字"}, {wide, 6, "字字"}, {wide, 2, ""},
        {"a\xF0\x9F\x98\x80", 4, "a"},       {"\xFF\xFE", 1, "\xFF"},  // malformed bytes are cut as bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.max));
        EXPECT_EQ(platform::utf8Head(c.text, c.max), c.head);
        // Cutting in place must agree with the function that returns the head.
        std::string s = c.text;
        platform::cutUtf8(s, c.max);
        EXPECT_EQ(s, c.head);
    }
}

TEST(Checked, DecimalTextsAsIntegersRejectMalformedAndOutOfRangeTexts) {
    struct Case {
        std::string text;
        std::optional<int> asInt;
        std::optional<int64_t> asInt64;
    };
    // The whole text must be the number: a plus sign, blanks, a fraction, a hex prefix or trailing
    // letters refuse it, while leading zeros are allowed. The limits of int and int64_t each
    // appear with the value just beyond them.
    const Case cases[] = {
        {"0", 0, 0},
        {"42", 42, 42},
        {"-7", -7, -7},
        {"007", 7, 7},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 2147483648LL},
        {"-2147483648", std::numeric_limits<int>::min(), -2147483648LL},
        {"-2147483649", std::nullopt, -2147483649LL},
        {"9223372036854775807", std::nullopt, std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"99999999999999999999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make blanks and the empty text visible in a failure message.
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(platform::textInt<int>(c.text), c.asInt);
        EXPECT_EQ(platform::textInt<int64_t>(c.text), c.asInt64);
    }
    // A negative text for an unsigned type is refused, unlike the number -5 above, which clamps to
    // 0.
    EXPECT_EQ(platform::textInt<uint16_t>("-1"), std::nullopt);
    EXPECT_EQ(platform::textInt<uint16_t>("65536"), std::nullopt);
    // A text with more after the number must not read its head: the view ends where it ends.
    const std::string_view head = std::string_view("123456").substr(0, 3);
    EXPECT_EQ(platform::textInt<int>(head), 123);
}

TEST(Checked, ABadDecimalTextIsAConsoleLineAndTheGivenDefault) {
    platform::LogCapture log;
    EXPECT_EQ(platform::textIntOr<int>("15", -1, "group"), 15);
    EXPECT_TRUE(log.lines().empty());
    // The default comes back as given, not the nearest limit, although the text is a well-formed
    // number.
    EXPECT_EQ(platform::textIntOr<int>("99999999999", -1, "group"), -1);
    EXPECT_EQ(platform::textIntOr<int64_t>("x1", 3, "count"), 3);
    ASSERT_EQ(log.lines().size(), 2u);
    // The line must name both the caller's label and the bad text, so the source of the value can
    // be traced.
    EXPECT_NE(log.lines()[0].find("group"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("99999999999"), std::string::npos);
    EXPECT_NE(log.lines()[1].find("count"), std::string::npos);
    // A long text is cut in the line, never inside a character.
    log.clear();
    EXPECT_EQ(platform::textIntOr<int>(std::string(200, '9'), 0, "big"), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].size(), 120u);
}
