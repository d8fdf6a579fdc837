// The layout reader's JSON parse against the JSON library's strict parser: the same texts
// accepted, the same values (and number kinds) read.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/layout/LayoutJson.h"

using engine::layout::readJson;
using platform::Json;

namespace {

// Both accept or both refuse; accepted, the values, their dumps and number kinds agree.
::testing::AssertionResult agrees(const std::string& text) {
    std::optional<Json> ours = readJson(text);
    Json lib = Json::parse(text, nullptr, false);
    if (bool(ours) != !lib.is_discarded())
        return ::testing::AssertionFailure() << (ours ? "accepted" : "refused") << " what the library "
                                             << (ours ? "refuses" : "accepts") << ": " << text;
    if (ours && (*ours != lib || ours->dump() != lib.dump()))
        return ::testing::AssertionFailure() << "read " << ours->dump() << ", the library " << lib.dump();
    return ::testing::AssertionSuccess();
}

TEST(LayoutJson, ReadsAndRefusesWhatTheLibraryDoes) {
    const std::string cases[] = {
        // values and layout
        R"({"a": [1, -2, 3.5, 1e2, -0, 0.5e-3, true, false, null, "x"], "b": {}, "c": []})",
        " \t\r\n{\"k\" : \"v\" } \n", "17", "\"top\"", "[[[[[]]]]]",
        // numbers: unsigned, signed, doubles; at and past the 64-bit ranges
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[1e308, 1e309, -1e309, 1e-400, 2.2250738585072014e-308]", "[01]", "[1.]", "[.5]", "[-]",
        "[1e]", "[1e+]", "[+1]", "[0x10]", "[1.5e+3, 1E-2]", "[NaN]", "[Infinity]",
        // strings: escapes, surrogates, control bytes and UTF-8
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "\u0000"])", R"(["\ud83d"])",
        R"(["\ude00"])", R"(["\ud83d\u0041"])", R"(["\x41"])", R"(["\u12"])", R"(["\U0041"])",
        "[\"tab\tinside\"]", "[\"\x01\"]", "[\"\xC3\xA9\"]", "[\"\xC3\"]", "[\"\xC0\x80\"]",
        "[\"\xE0\x80\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF0\x9F\x98\x80\"]", "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF5\x80\x80\x80\"]", "[\"\xFF\"]", "\"unterminated",
        // structure
        "", "   ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{\"a\":1 \"b\":2}", "[1 2]",
        "{} {}", "[] x", "tru", "nul", "falsey", "[true false]", std::string("{\"a\":1}\0", 8),
        std::string("{\"a\":1}\0junk", 12), std::string("[1\0]", 4), std::string("\0", 1),
        // a repeated key keeps its first place and the last value
        R"({"a": 1, "b": 2, "a": 3})",
        // a byte order mark before the text
        "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{\"a\":1}", "{\"a\":1}\xEF\xBB\xBF",
    };
    for (const std::string& c : cases) EXPECT_TRUE(agrees(c));
}

TEST(LayoutJson, AgreesOnMangledLayouts) {
    // A layout with every kind of value, cut, doubled and overwritten at random places.
    const std::string base =
        R"({"version":1,"root":{"kind":"Layout","name":"根","size":[960,640],"children":[)"
        R"({"kind":"Text","name":"t","position":[1.5,-2e1],"props":{"text":"屠龙\u5b9d\"刀\n","fontSize":20}},)"
        R"({"kind":"Button","tag":18446744073709551615,"visible":false,"opacity":null,"props":{"normal":{"frame":"b.png"}}}]}})";
    const std::string bytes = "{}[]\",:0123456789-+.eE \\/utrue\xC3\xA9\xED\xA0\x80\x01";
    std::mt19937 rng(7);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string t = base;
        for (int edits = 1 + int(rng() % 3); edits > 0; --edits) {
            const size_t at = rng() % (t.size() + 1);
            const char c = bytes[rng() % bytes.size()];
            switch (rng() % 3) {
                case 0: if (at < t.size()) t.erase(at, 1); break;
                case 1: t.insert(at, 1, c); break;
                default: if (at < t.size()) t[at] = c; break;
            }
        }
        ASSERT_TRUE(agrees(t)) << "case " << i;
        accepted += readJson(t).has_value();
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(accepted, 19000);
}

TEST(LayoutJson, RefusesNestingPastItsDepth) {
    const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_TRUE(readJson(nested(engine::layout::kMaxJsonDepth)));
    EXPECT_FALSE(readJson(nested(engine::layout::kMaxJsonDepth + 1)));
    EXPECT_FALSE(readJson(std::string(100000, '{'))) << "refused without running out of stack";
}

}  // namespace
