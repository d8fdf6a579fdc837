// The escort, camp-battlefield, city-war, entry-dialog and god-temple rules without widgets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/core/GlobalDef.h"
#include "app/panels/battle/WarKit.h"

using platform::Json;

namespace {

// A number in the grade replaces the default of its own field alone: with i = 2, wing 5 gives 1005
// while the absent huti stays at 6. A stored 0 is a value too and gives 1000 and 0, so a default
// must be chosen by absence and not by a falsy number.
TEST(WarKit, CartLooksFallBackOnTheGradeDefaults) {
    struct Case {
        Json grade;
        int i, wing, huti;
    } cases[] = {
        {Json::object(), 2, 1006, 6},
        {{{"wing", 5}}, 2, 1005, 6},
        {{{"huti", 3}}, 3, 1007, 3},
        {{{"wing", 0}, {"huti", 0}}, 1, 1000, 0},
        {{{"wing", "5"}}, 4, 1008, 8},  // a text is no grade
    };
    for (const Case& c : cases) {
        const war::CartLooks looks = war::cartLooks(c.grade, c.i);
        EXPECT_EQ(looks.wing, c.wing) << c.grade.dump();
        EXPECT_EQ(looks.huti, c.huti) << c.grade.dump();
    }
    // G() is shared across tests, so the table is loaded before the writes, which gives grade 2
    // its known 6, and once more at the end to keep 1009 and 11 away from later tests.
    GlobalDef::load();
    war::writeCartLooks(3, {1009, 11});
    EXPECT_EQ(G().num(GKey::G_DART_TYPE_PLAYER_WING3), 1009);
    EXPECT_EQ(G().num(GKey::G_DART_TYPE_PLAYER_HUTI3), 11);
    EXPECT_EQ(G().num(GKey::G_DART_TYPE_PLAYER_HUTI2), 6) << "other grades keep theirs";
    // Grade 5 has no key to write to, and the write must not add one. The key is asked for by its
    // text.
    war::writeCartLooks(5, {1, 1});
    EXPECT_FALSE(G().has("G_DART_TYPE_PLAYER_HUTI5"));
    GlobalDef::load();
}

TEST(WarKit, RedrawRefusalsComeInTheirOrder) {
    using O = std::optional<double>;
    // The first row meets all three reasons at once, so it proves the order: status 1, then the
    // count, then the level. The count refuses from done = total upwards and is skipped when done
    // is missing; the level refuses at 4 and lets 3 pass.
    struct Case {
        int status;
        O done, total;
        int level;
        // An empty optional means that nothing forbids the redraw.
        std::optional<std::string_view> refusal;
    } cases[] = {
        {1, 3, 3, 4, CString::str_yabiao_hsing},
        {0, 3, 3, 4, CString::str_yabiao_countfull},
        {0, 4, 3, 1, CString::str_yabiao_countfull},
        {0, 2, 3, 4, CString::str_yabiao_levelfull},
        {0, std::nullopt, 3, 4, CString::str_yabiao_levelfull},
        {0, std::nullopt, std::nullopt, 2, std::nullopt},
        {2, 2, 3, 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(war::redrawRefusal(c.status, c.done, c.total, c.level), c.refusal) << c.status << " " << c.level;
}

TEST(WarKit, CountLinesAndNumbers) {
    // Green has opposite senses in the two helpers: costLine turns green when enough is owned (2
    // of 1), doneLine while runs are left (2 of 3) and no longer at 3 of 3.
    EXPECT_EQ(war::costLine(0, 1).text, "(0/1)");
    EXPECT_FALSE(war::costLine(0, 1).green);
    EXPECT_TRUE(war::costLine(2, 1).green);
    EXPECT_TRUE(war::doneLine(2, 3).green);
    EXPECT_EQ(war::doneLine(3, 3).text, "3/3");
    EXPECT_FALSE(war::doneLine(3, 3).green);
    EXPECT_EQ(war::numeric(Json("5")), 5);
    EXPECT_EQ(war::numeric(Json("2.5")), 2.5);
    // Text counts as a number only when it is one to its end, so "5a" fails as a whole instead of
    // giving 5.
    for (const Json& bad : {Json("5a"), Json(""), Json(nullptr), Json::array()}) EXPECT_FALSE(war::numeric(bad)) << bad.dump();
    // Unlike numeric, gradeOf has to return a grade, and unreadable text falls back to 1.
    EXPECT_EQ(war::gradeOf(Json("3")), 3);
    EXPECT_EQ(war::gradeOf(Json("x")), 1);
    // The first figure is what remains: 3 - 1 = 2. Without maxnum there is no text at all.
    EXPECT_EQ(war::entriesLeft({{"rnum", 1}, {"maxnum", 3}}), "2/3");
    EXPECT_FALSE(war::entriesLeft({{"rnum", 1}}));
}

TEST(WarKit, CampTexts) {
    EXPECT_EQ(war::sideText(0, 1), "战场尚未开启/结束");
    // Both numbers are equal here, which would read as a win, so the check for a closed
    // battlefield has to come before the comparison.
    EXPECT_EQ(war::sideText(-1, -1), "战场尚未开启/结束");
    EXPECT_EQ(war::sideText(2, 2), "胜方");
    EXPECT_EQ(war::sideText(2, 1), "败方");
    EXPECT_EQ(war::rankText(0), "未入榜");
    EXPECT_EQ(war::rankText(3), "第3名");
    EXPECT_EQ(war::boardRank(Json("5")), "(第5名)");
    EXPECT_EQ(war::boardRank(Json(7)), "(第7名)");
    EXPECT_EQ(war::boardRank(Json("无")), "(未入榜)");
    EXPECT_EQ(war::boardRank(Json()), "(未入榜)");
    // Rows whose jf is 0 or missing drop out and the others keep their order, which moves "c" from
    // index 2 to index 1.
    const auto entries = war::boardEntries(Json::array({{{"name", "a"}, {"jf", 30}}, {{"name", "b"}, {"jf", 0}},
                                                        {{"name", "c"}, {"jf", 12}}, {{"name", "d"}}}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]["name"], "c");
}

TEST(WarKit, PersonLooksAndRoyalBoxes) {
    // The default cloth needs a name beside it, and a cloth of 0 counts as missing. A real cloth
    // is enough by itself, even when the name is empty.
    EXPECT_EQ(war::personLook({{"king_name", "A"}}, "king_cloth", 21006), 21006);
    EXPECT_EQ(war::personLook({{"king_name", "A"}, {"king_cloth", 0}}, "king_cloth", 21006), 21006);
    EXPECT_EQ(war::personLook({{"king_name", "A"}, {"king_cloth", 21003}}, "king_cloth", 21006), 21003);
    EXPECT_FALSE(war::personLook({{"king_name", ""}}, "king_cloth", 21006));
    EXPECT_EQ(war::personLook({{"king_name", ""}, {"king_cloth", 21003}}, "king_cloth", 21006), 21003);
    // The king's box wins when both numbers are 1, and the member's box needs king to be 0. A king
    // of 2 shows neither, so the numbers are not plain truth values.
    struct Case {
        long long king, member;
        bool k, m;
    } cases[] = {{1, 0, true, false}, {1, 1, true, false}, {0, 1, false, true}, {0, 0, false, false}, {2, 1, false, false}};
    for (const Case& c : cases) {
        const war::RoyalBoxes b = war::royalBoxes(c.king, c.member);
        EXPECT_EQ(b.king, c.k) << c.king << c.member;
        EXPECT_EQ(b.member, c.m) << c.king << c.member;
    }
}

TEST(WarKit, WorshipBarAndCountDown) {
    auto bar = war::worshipBar({{"min", 30}, {"max", 120}});
    ASSERT_TRUE(bar);
    // The bar starts at 30 / 120 = 0.25 and runs for the remaining 120 - 30 = 90 seconds.
    EXPECT_DOUBLE_EQ(bar->start, 0.25);
    EXPECT_DOUBLE_EQ(bar->seconds, 90);
    // A span already over fills at once, never with a negative time.
    for (const Json& over : {Json{{"min", 120}, {"max", 120}}, Json{{"min", 200}, {"max", 120}}}) {
        bar = war::worshipBar(over);
        ASSERT_TRUE(bar) << over.dump();
        EXPECT_DOUBLE_EQ(bar->start, 1);
        EXPECT_DOUBLE_EQ(bar->seconds, 0);
    }
    // A max that is 0, missing or text gives no bar, which also keeps 0 out of the division.
    for (const Json& none : {Json{{"min", 1}, {"max", 0}}, Json{{"min", 1}}, Json{{"max", "9"}}})
        EXPECT_FALSE(war::worshipBar(none)) << none.dump();
    // One second is added to the number sent, 59 to 60, while 0 and text give no countdown.
    EXPECT_EQ(war::worshipCountDown({{"cntDown", 59}}), 60);
    for (const Json& none : {Json{{"cntDown", 0}}, Json{{"cntDown", "59"}}, Json::object()}) EXPECT_FALSE(war::worshipCountDown(none));
}

TEST(WarKit, ZodiacDoorsFollowTheLowestGradeOfTwelvePieces) {
    auto doors = [](std::vector<int> t) { return war::zodiacDoors(t); };
    using A = std::array<bool, 4>;
    // Eleven good pieces open nothing, as the set must be complete. The parentheses around A{...}
    // stop the preprocessor from splitting the macro arguments at its commas.
    EXPECT_EQ(doors(std::vector<int>(11, 60004)), (A{false, false, false, false}));
    std::vector<int> worn(12, 60003);
    // This piece counts as grade 2 among eleven of grade 3, and the weakest decides: two doors
    // open.
    worn[5] = 60102;
    EXPECT_EQ(doors(worn), (A{true, true, false, false}));
    EXPECT_EQ(doors(std::vector<int>(12, 60004)), (A{true, true, true, true}));
    worn.assign(12, 60004);
    worn[11] = 0;  // a place without an item
    EXPECT_EQ(doors(worn), (A{false, false, false, false}));
}

TEST(WarKit, GodTempleRows) {
    EXPECT_EQ(war::bossName("天之魔王3", false), "天之魔王");
    // With the flag set, the digits go and so does "天之" at both ends, not just at the start.
    EXPECT_EQ(war::bossName("天之魔王3天之", true), "魔王");
    // "k" is neither alive nor timed and is left out. "both" qualifies twice but is listed only
    // among the living, and "w2" shows that exist 0 counts as not alive.
    const Json bosses = Json::array({{{"name", "w"}, {"stime", 10}},
                                     {{"name", "k"}, {"nocount", 1}},
                                     {{"name", "a"}, {"exist", 1}},
                                     {{"name", "both"}, {"exist", 1}, {"stime", 5}},
                                     {{"name", "w2"}, {"exist", 0}, {"stime", 3}}});
    std::vector<std::string> names;
    for (const Json& r : war::freshRows(bosses)) names.push_back(r["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "both", "w", "w2"})) << "alive first, each boss once";
    const auto fit = war::boardFit(3, 330, 40, 290, 32);
    ASSERT_TRUE(fit);
    // Three rows of 32 make a list 96 high at y = 199, on a background of 108.75 + 42 = 150.75.
    // Eight rows get no fit, so callers must handle the empty result.
    EXPECT_FLOAT_EQ(fit->background, 290.f * 3 / 8 + 42);
    EXPECT_FLOAT_EQ(fit->list, 96);
    EXPECT_FLOAT_EQ(fit->listY, 290 - 96 + 5);
    EXPECT_FALSE(war::boardFit(8, 330, 40, 290, 32));
}

}  // namespace
