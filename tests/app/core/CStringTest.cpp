/*
 * Tests the shared text tables: the list of characters a name may hold, the check of single
 * characters against it, and the label and attribute texts. Names are decoded from UTF-8 to code
 * points first, so a Chinese character of several bytes is checked as one value.
 */
#include <gtest/gtest.h>

#include <utf8.h>

#include "app/core/CString.h"

namespace {

// The checked utf8to32 throws on malformed UTF-8, so a broken literal fails the test instead of
// being judged on a partial text.
std::u32string decode(const std::string& s) {
    std::u32string out;
    utf8::utf8to32(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

// An empty name has no character to refuse and would pass the loop, so the last line turns it
// down.
bool allowedName(const std::string& name) {
    for (char32_t c : decode(name))
        if (!CString::isAllowedNameChar(c)) return false;
    return !name.empty();
}

TEST(CString, NameListHoldsDigitsLettersAndTheGb2312Characters) {
    const auto& list = CString::GB2312();
    // The offsets below follow from this sum: digits fill 0 to 9, lower case starts at 10, upper
    // case at 10 + 26 = 36 and Chinese at 10 + 52 = 62.
    ASSERT_EQ(list.size(), 10u + 52u + 6763u);
    EXPECT_EQ(list.front(), "0");
    EXPECT_EQ(list[10], "a");
    EXPECT_EQ(list[36], "A");
    EXPECT_EQ(list[62], "啊");  // first of level 1
    EXPECT_EQ(list.back(), "齄");  // last of level 2
    size_t han = 0;
    // Digits and Latin letters lie far below 0x4E00, so this counts the Chinese characters alone.
    for (char32_t c : CString::nameCodePoints()) han += c >= 0x4E00 ? 1 : 0;
    EXPECT_EQ(han, 6763u);
}

TEST(CString, NameCheckAcceptsAndRefuses) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (Case c : {Case{"李逍遥", true}, {"Abc123", true}, {"齄啊", true}, {"战士9z", true},
                   {"李 逍遥", false},      // space
                   {"a_b", false},          // underscore
                   {"Ａbc", false},         // full-width letter
                   {"國王", false},         // traditional form, outside GB 2312
                   {"㐀", false},           // CJK extension A
                   {"李!", false}, {"", false}})
        EXPECT_EQ(allowedName(c.name), c.ok) << c.name;
}

TEST(CString, TextsAndTables) {
    EXPECT_EQ(CString::str_level, "等级");
    EXPECT_EQ(CString::str_boot, "鞋子");
    EXPECT_EQ(CString::HuiChengShi, "回城石");
    EXPECT_NE(CString::str_chat_all, CString::str_chat_world);
    // The tips copy every listed attribute, with its upper bound.
    std::vector<std::string_view> keys;
    // The keys are views, not copies, so the names must outlive this loop.
    for (const auto& a : CString::BaseAttrs()) keys.push_back(a.str);
    for (std::string_view k : {"mDC", "mDCMax", "mMACMax", "mHpMax", "mLuck", "mDrop_luck"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    for (std::string_view k : keys) EXPECT_FALSE(CString::BaseAttrs2(k).empty()) << k;
}

}  // namespace
