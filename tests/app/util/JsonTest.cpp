/*
 * Checks decoding, encoding, deep equality and the mail priority rule through direct calls, with
 * no fixture and no state carried between tests. Decoding returns an optional, so bad text shows
 * up as an empty result plus a log line, while encoding the same bad text still yields output.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/util/Json.h"
#include "app/net/NetRecords.h"
#include "app/util/Mail.h"
#include "platform/Log.h"

namespace {

using platform::Json;

TEST(JsonText, DecodeAndEncodeRoundTrip) {
    auto v = util::decode(R"({"b":1,"a":[1,2.5,"x"],"c":{}})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)["b"], 1);
    EXPECT_EQ(util::encode(*v), R"({"b":1,"a":[1,2.5,"x"],"c":{}})");  // insertion order kept
    EXPECT_EQ(util::encode(Json::object()), "{}");
    // A double without a fraction is written as an integer, so 15.0 comes out as 15.
    EXPECT_EQ(util::encode(Json{{"n", 15.0}}), R"({"n":15})");
}

TEST(JsonText, DecodeHandlesEscapesAndSurrogatePairs) {
    // Web answers carry non-ASCII characters as escapes, an escaped backslash included.
    auto v = util::decode(R"({"t":"\u4e2d\ud83d\ude00","p":"a\\u4e2d"})");
    ASSERT_TRUE(v.has_value());
    // The first escape becomes three UTF-8 bytes, and the two surrogates join into one four-byte
    // character.
    EXPECT_EQ((*v)["t"], "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // The doubled backslash is consumed first, which leaves u4e2d as ordinary text.
    EXPECT_EQ((*v)["p"], "a\\u4e2d");
}

TEST(JsonText, BadInputGivesNothingAndALine) {
    platform::LogCapture log;
    EXPECT_FALSE(util::decode("{not json").has_value());
    EXPECT_FALSE(util::decode("").has_value());
    // A lone lead byte inside quotes is valid JSON syntax but broken UTF-8, and it is refused too.
    EXPECT_FALSE(util::decode("\"\xC3\"").has_value());
    EXPECT_TRUE(log.contains("util.decode"));
    // Encoding does not fail on the broken byte but writes U+FFFD, the bytes EF BF BD, in its
    // place.
    EXPECT_EQ(util::encode(Json("\xC3")), "\"\xEF\xBF\xBD\"");
}

TEST(Equal, DeepEqualityAsTables) {
    struct Case {
        Json a, b;
        bool same;
    };
    const Case cases[] = {
        {Json::array({1, Json::array({2})}), Json::array({1, Json::array({2})}), true},
        {Json{{"a", 1}}, Json{{"a", 1}, {"b", 2}}, false},
        {Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}, true},  // key order does not matter
        {Json(1), Json("1"), false},
        {Json(1), Json(1.0), true},
        {Json{{"a", Json{{"x", 1}, {"y", 2}}}}, Json{{"a", Json{{"y", 2}, {"x", 1}}}}, true},
        {Json{{"a", Json{{"x", 1}}}}, Json{{"a", Json{{"x", 2}}}}, false},
        {Json::array({1, 2}), Json::array({2, 1}), false},
        {Json("s"), Json("s"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.dump() + " vs " + c.b.dump());
        EXPECT_EQ(util::equal(c.a, c.b), c.same);
    }
}

// The check takes this local struct as well as NetMail, so it depends on the member names and not
// on one type.
struct Mail {
    std::vector<int> item;
    int isReceive = 0;
    int isOpen = 0;
};

TEST(MailPriority, UntakenItemsOrUnopenedMail) {
    EXPECT_EQ(util::checkMailPriority(Mail{{1}, 0, 0}), 1);
    EXPECT_EQ(util::checkMailPriority(Mail{{1}, 0, 1}), 1);  // opened, items still there
    EXPECT_EQ(util::checkMailPriority(Mail{{1}, 1, 1}), 0);
    EXPECT_EQ(util::checkMailPriority(Mail{{}, 0, 0}), 1);
    EXPECT_EQ(util::checkMailPriority(Mail{{}, 0, 1}), 0);

    NetMail mail;  // the network client's record
    mail.item = Json::array({Json{{"name", "金币"}}});
    EXPECT_EQ(util::checkMailPriority(mail), 1);
    mail.isReceive = true;
    EXPECT_EQ(util::checkMailPriority(mail), 0);
    mail.item = Json::array();
    // With the list empty, isReceive no longer counts and the unopened mail alone gives 1.
    EXPECT_EQ(util::checkMailPriority(mail), 1);
    mail.isOpen = true;
    EXPECT_EQ(util::checkMailPriority(mail), 0);
}

}  // namespace
