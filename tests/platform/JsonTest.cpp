/*
 * Checks the JSON helpers from three sides: decoding text, encoding values and reading numbers as
 * integers. Bad input must come back as an empty result with a message, while good input must
 * survive a trip through the encoder and back. Two tests share the nesting limit: 500 levels have
 * to decode and 600 have to be refused, so a changed limit must stay between those figures or the
 * tests change with it.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

using platform::Json;

TEST(Json, DecodeReportsErrorsInsteadOfThrowing) {
    // Covers empty text, unclosed brackets, a missing value, a cut literal, text after a complete
    // value and a byte that is not UTF-8.
    const char* bad[] = {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}x", "\xff"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        auto v = platform::decodeJson(text, &error);
        EXPECT_FALSE(v.has_value());
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(platform::decodeJson(text).has_value()) << "error output is optional";
    }
    std::string error;
    // The brackets balance, so depth is the only reason to refuse this text, and the message has
    // to say so.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(platform::decodeJson(deep, &error).has_value());
    EXPECT_NE(error.find("deeper"), std::string::npos);
    std::string fine = std::string(500, '[') + std::string(500, ']');
    EXPECT_TRUE(platform::decodeJson(fine).has_value());
    EXPECT_TRUE(platform::decodeJson(R"(["[[[[\"{{{{"])").has_value()) << "brackets in strings do not count";

    auto v = platform::decodeJson(R"({"cmd":"open","n":3,"list":[1,"两"]})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)["cmd"], "open");
    EXPECT_EQ((*v)["list"][1], "两");
    EXPECT_TRUE(platform::decodeJson("5")->is_number_integer());
}

TEST(Json, EncodeKeepsInsertionOrderAndWritesIntegers) {
    Json req;
    req["cmd"] = "claim";
    req["src"] = "Panel_welfare";
    // Whole numbers held as doubles must be written without a fraction or exponent: 15.0 becomes
    // 15 and 3e15 becomes 3000000000000000, while 0.5 keeps its fraction.
    req["id"] = 15.0;
    req["ratio"] = 0.5;
    req["big"] = 3e15;
    req["list"] = Json::array({1.0, 2, -7.0});
    // "z" goes in before "a", so an encoder that sorted its keys would fail here.
    req["nested"] = {{"z", 1}, {"a", 2.0}};
    EXPECT_EQ(platform::encodeJson(req),
              R"({"cmd":"claim","src":"Panel_welfare","id":15,"ratio":0.5,"big":3000000000000000,)"
              R"("list":[1,2,-7],"nested":{"z":1,"a":2}})");
    EXPECT_EQ(platform::encodeJson(Json::object()), "{}");
    // Not UTF-8: replaced, not thrown.
    EXPECT_EQ(platform::encodeJson(Json("a\xff")), "\"a\xEF\xBF\xBD\"");
    // What the encoder writes reads back into the same value.
    auto back = platform::decodeJson(platform::encodeJson(req));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)["nested"]["a"], 2);
    EXPECT_EQ(back->begin().key(), "cmd");
}

TEST(Json, DepthGuardKeepsEscapedQuotesInsideTheirStrings) {
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    struct Case {
        std::string text;
        bool decodes;
    };
    // An even run of backslashes leaves the quote after it real. In the second and fourth texts
    // the string is one escaped backslash, so the next quote closes it; a scan that looked back
    // only one character would stay inside the string and miss the 600 brackets of the fourth.
    const Case cases[] = {
        // Brackets inside a string that holds escaped quotes are text, not nesting.
        {"[\"a\\\"" + std::string(600, '[') + "\\\"b\"]", true},
        {"{\"k\":\"\\\\\",\"v\":[1]}", true},
        // An escaped quote does not end the string, so nesting after the real end still counts.
        {"[\"x\\\"y\"," + deep + "]", false},
        {"[\"\\\\\"," + deep + "]", false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(platform::decodeJson(c.text, &error).has_value(), c.decodes) << c.text.substr(0, 40) << " " << error;
        if (!c.decodes) {
            EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
        }
    }
}

TEST(Json, NumbersAsIntegersAreTruncatedAndClampedOtherTypesGiveNothing) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max(), kMin64 = std::numeric_limits<int64_t>::min();
    struct Case {
        Json v;
        std::optional<int> asInt;
        std::optional<int64_t> asInt64;
        std::optional<uint32_t> asU32;
    };
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and values out of range
    // stop at the nearest limit, so -7 as uint32_t gives 0. 2147483648 is one above the int
    // maximum: it clamps for int but fits the other two types. Text, booleans and null give no
    // number, even "12".
    const Case cases[] = {
        {7, 7, 7, 7u},
        {-7, -7, -7, 0u},
        {2.9, 2, 2, 2u},
        {-2.9, -2, -2, 0u},
        {1e300, kMax, kMax64, UINT32_MAX},
        {-1e300, kMin, kMin64, 0u},
        {Json(uint64_t{1} << 63), kMax, kMax64, UINT32_MAX},
        {Json(std::numeric_limits<uint64_t>::max()), kMax, kMax64, UINT32_MAX},
        {Json(kMin64), kMin, kMin64, 0u},
        {2147483648LL, kMax, 2147483648LL, 2147483648u},
        {"12", std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt, std::nullopt},
        {nullptr, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v.dump());
        EXPECT_EQ(platform::jsonInt<int>(c.v), c.asInt);
        EXPECT_EQ(platform::jsonInt<int64_t>(c.v), c.asInt64);
        EXPECT_EQ(platform::jsonInt<uint32_t>(c.v), c.asU32);
    }
}

