#include <gtest/gtest.h>

#include "app/util/Text.h"
#include "platform/Json.h"

namespace {

const std::string kZhong = "\xE4\xB8\xAD";      // 中 (in GB 2312)
const std::string kGuo = "\xE5\x9B\xBD";        // 国 (in GB 2312)
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600
const std::string kTrad = "\xE9\xBE\x8D";       // 龍, a traditional form outside GB 2312
const std::string kKana = "\xE3\x81\x82";       // あ, three bytes led by 0xE3
const std::string kEAcute = "\xC3\xA9";         // é, two bytes

TEST(Split, FieldsAndEmptyFields) {
    EXPECT_EQ(*util::split("a__b", "_"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(*util::split("", "_"), (std::vector<std::string>{""}));
    EXPECT_EQ(*util::split("_", "_"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(*util::split("a.b", "."), (std::vector<std::string>{"a", "b"}));  // plain text, no pattern
    EXPECT_EQ(*util::split("x||y||", "||"), (std::vector<std::string>{"x", "y", ""}));
    EXPECT_FALSE(util::split("abc", "").has_value());
}

TEST(TrimNumber, DropsTrailingDigitsOnly) {
    EXPECT_EQ(util::trimNumber("v003"), "v");
    EXPECT_EQ(util::trimNumber("比奇城"), "比奇城");
    EXPECT_EQ(util::trimNumber("a1b22"), "a1b");
    EXPECT_EQ(util::trimNumber("123"), "");
    EXPECT_EQ(util::trimNumber(""), "");
}

TEST(Utf8, LengthOfWellFormedAndMalformedText) {
    struct Case {
        std::string text;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"ab" + kZhong, 3},
        {kEmoji + "a", 2},
        {kEAcute + kZhong + kTrad, 3},
        {("ab" + kZhong).substr(0, 4), 0},  // ends inside a character
        {kEmoji.substr(0, 3), 0},
        {"a\x80" "b", 0},                   // stray continuation byte
        {"\xC3" "a", 0},                    // lead without its continuation
        {"\xC0\xAF", 0},                    // overlong form
        {"\xED\xA0\x80", 0},                // surrogate
        {"\xF8\x88\x80\x80\x80", 0},        // five-byte lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(util::utfstrlen(c.text), c.length);
    }
}

TEST(Utf8, CutByCharacters) {
    const std::string text = "ab" + kZhong + kGuo;
    EXPECT_EQ(util::subUTF8String(text, 3, 1), kZhong);
    EXPECT_EQ(util::subUTF8String(text, 4, 1), kGuo);
    EXPECT_EQ(util::subUTF8String(text, 2, 2), "b" + kZhong);
    EXPECT_EQ(util::subUTF8String(text, 1, 1), "a");
    EXPECT_EQ(util::subUTF8String(text, 0, 1), "a");
    EXPECT_EQ(util::subUTF8String(text, 3, 10), kZhong + kGuo);  // the end stops the cut
    EXPECT_EQ(util::subUTF8String(text, 9, 1), "");
    EXPECT_EQ(util::subUTF8String(text, 5, 1), "");
    EXPECT_EQ(util::subUTF8String("a" + kEmoji + "b", 2, 1), kEmoji);
    EXPECT_EQ(util::subUTF8String(kEAcute + "x", 2, 1), "x");
    // Truncated text: the cut stays inside the text.
    EXPECT_EQ(util::subUTF8String(kZhong.substr(0, 2), 1, 1), kZhong.substr(0, 2));
}

TEST(Utf8, NameCheckAgainstTheAllowedList) {
    struct Case {
        std::string text;
        bool invalid;
    };
    const Case cases[] = {
        {"", false},
        {"Abc123", false},
        {kZhong + kGuo + "7", false},
        {"a b", true},                  // space
        {"a_b", true},
        {kTrad, true},                  // outside GB 2312
        {kKana, true},
        {kEAcute, true},
        {"a" + kEmoji, true},
        {kZhong.substr(0, 2), true},    // truncated: malformed text is refused
        {"\x80", true},
        {"ab\xED\xA0\x80", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(util::checkInvalidChar(c.text), c.invalid);
    }
}

TEST(Utf8, ByteLevelChecksWithAndWithoutSymbols) {
    struct Case {
        std::string text;
        bool invalidWithSymbols;
        bool invalidWithout;
    };
    const Case cases[] = {
        {"", false, false},
        {"hello123", false, false},
        {"!?., ;:'\"()[]", false, true},   // ASCII punctuation passes only with symbols
        {kZhong + kTrad, false, false},    // every three-byte character led by 0xE4..0xEF
        {kKana, false, true},              // 0xE3 lead passes, its continuations need symbols
        {kEAcute, false, true},
        {"hi" + kEmoji, true, true},       // four-byte characters never pass
        {kZhong.substr(0, 2), true, true}, // truncated three-byte character
        {"\xE3\x81", true, true},          // truncated, lead 0xE3: malformed, refused
        {"a\xBF", true, true},             // stray continuation byte
        {"\xC3", true, true},              // lone lead byte
        {"\xED\xA0\x80", true, true},      // surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(util::checkInvalidChar2(c.text, true), c.invalidWithSymbols);
        EXPECT_EQ(util::checkInvalidChar(c.text, true), c.invalidWithSymbols);
        EXPECT_EQ(util::checkInvalidChar2(c.text, false), c.invalidWithout);
    }
}

TEST(ColorHex, SixUpperCaseDigits) {
    EXPECT_EQ(util::getColorHex(0x39A3EB), "39A3EB");
    EXPECT_EQ(util::getColorHex(0x00FF00), "00FF00");
    EXPECT_EQ(util::getColorHex(0), "000000");
    EXPECT_EQ(util::getColorHexOf(platform::Json(0x39A3EB)), "39A3EB");
    EXPECT_EQ(util::getColorHexOf(platform::Json()), "000");  // a missing value
    EXPECT_EQ(util::getColorHexOf(platform::Json("39A3EB")), "000");
    EXPECT_EQ(util::decimal2Hex(10), "A");
    EXPECT_EQ(util::decimal2Hex(15), "F");
    EXPECT_EQ(util::decimal2Hex(7), "7");
}

TEST(UnicodeToUtf8, EscapesBecomeCharacters) {
    EXPECT_EQ(util::unicode_to_utf8("\\u4e2d"), kZhong);
    EXPECT_EQ(util::unicode_to_utf8("a\\u4E2Db"), "a" + kZhong + "b");
    EXPECT_EQ(util::unicode_to_utf8("\\u00e9"), kEAcute);
    EXPECT_EQ(util::unicode_to_utf8("\\ud83d\\ude00"), kEmoji);        // a surrogate pair is one character
    EXPECT_EQ(util::unicode_to_utf8("\\ud83d"), "\xEF\xBF\xBD");        // a lone surrogate
    EXPECT_EQ(util::unicode_to_utf8("\\u12"), "\\u12");                 // no four digits: bytes as they are
    EXPECT_EQ(util::unicode_to_utf8("plain"), "plain");
    EXPECT_EQ(util::unicode_to_utf8("\xE9"), kEAcute);                  // a raw byte is its own code point
}

}  // namespace
