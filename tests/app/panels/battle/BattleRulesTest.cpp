/*
 * Checks the battle rules as plain functions, with no screen, clock or server: JSON records go in,
 * and texts, colours and button states come out. Most tests walk a table of cases whose first
 * field names the case in a failure. Where several conditions could hold at once, the rows are
 * chosen so that the expected result also fixes which one is judged first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/panels/battle/BattleRules.h"

using platform::Json;

namespace {

// Privilege is judged first, then rebirth, then level: with needvp 2, needzs 3 and needlv 70 only
// the privilege line appears. A privilege flag of 0 counts as held, while false does not. If
// needzs or needlv is missing there is no line, even where needvp alone would have given one.
TEST(BattleRules, RequirementLineTakesTheFirstMatchingRow) {
    struct Case {
        const char* what;
        Json info, reply;
        // Empty means that no line is expected; green is then not compared.
        std::optional<std::string> text;
        bool green;
    };
    const Case cases[] = {
        {"diamond before rebirth and level", {{"needvp", 2}, {"needzs", 3}, {"needlv", 70}}, {{"zsstate", 0}},
         "激活璀璨钻石特权", true},
        {"gold not held", {{"needvp", 1}, {"needzs", 0}, {"needlv", 1}}, {{"hjstate", false}}, "激活名扬黄金特权", false},
        {"supreme held", {{"needvp", 3}, {"needzs", 0}, {"needlv", 0}}, {{"zzstate", 1}}, "激活荣誉至尊特权", true},
        {"rebirth before level", {{"needzs", 2}, {"needlv", 70}}, {{"pzslv", 2}, {"plevel", 1}}, "转生达到2转", true},
        {"rebirth unknown", {{"needzs", 2}, {"needlv", 70}}, {{"plevel", 99}}, "转生达到2转", false},
        {"level below", {{"needzs", 0}, {"needlv", 70}}, {{"plevel", 69}}, "70级", false},
        {"level reached", {{"needzs", 0}, {"needlv", 70}}, {{"plevel", 70}}, "70级", true},
        {"nothing needed", {{"needzs", 0}, {"needlv", 0}}, Json::object(), std::nullopt, false},
        {"needzs missing", {{"needvp", 1}, {"needlv", 5}}, {{"hjstate", 1}}, std::nullopt, false},
        {"needlv missing", {{"needzs", 1}}, Json::object(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<battle::Line> line = battle::requirementLine(c.info, c.reply);
        // Must stop the test on a mismatch, because the line and the expected text are both
        // dereferenced below.
        ASSERT_EQ(line.has_value(), c.text.has_value()) << c.what;
        if (!line) continue;
        EXPECT_EQ(line->text, *c.text) << c.what;
        EXPECT_EQ(line->green, c.green) << c.what;
    }
}

// Each larger unit appears only when it is needed: 75 s is 1 min 15 s, 3700 s is 1 h 1 min 40 s,
// and 90000 s is 1 day 1 h, so four fields. Zero and negative times both read as refreshed.
TEST(BattleRules, RefreshTextInItsThreeLengths) {
    EXPECT_EQ(battle::refreshText(75), "(01:15 后刷新)");
    EXPECT_EQ(battle::refreshText(3700), "(01:01:40 后刷新)");
    EXPECT_EQ(battle::refreshText(90000), "(01:01:00:00 后刷新)");
    EXPECT_EQ(battle::refreshText(0), "(已刷新)");
    EXPECT_EQ(battle::refreshText(-4), "(已刷新)");
}

// Only tab 2 sorts: bosses 2 and 4 have fstate 1 and lead, then 1 and 3 follow by id. The entry
// that is not an object is dropped, and a value that is not an array gives no rows.
TEST(BattleRules, WildBossesAliveFirstThenById) {
    const Json boss = Json::array({{{"id", 1}, {"fstate", 0}}, {{"id", 2}, {"fstate", 1}}, {{"id", 3}, {"fstate", 0}},
                                   {{"id", 4}, {"fstate", 1}}, "not a record"});
    auto ids = [](const std::vector<Json>& rows) {
        std::vector<int> out;
        for (const Json& r : rows) out.push_back(r["id"].get<int>());
        return out;
    };
    EXPECT_EQ(ids(battle::bossRows(boss, 2)), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(ids(battle::bossRows(boss, 1)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ids(battle::bossRows(boss, 3)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(battle::bossRows(Json("x"), 2).empty());
    // Digits go from anywhere in the name, not just from its ends.
    EXPECT_EQ(battle::stripDigits("12魔龙3教主45"), "魔龙教主");
}

// The unit changes just above its boundary, not on it: 10000 stays plain while 10001 becomes
// 1.0001万, and 100000000 is still 10000万. Trailing zeros are cut, so 20000 gives 2万.
TEST(BattleRules, RewardCountsAroundTheUnitBoundaries) {
    const std::pair<double, const char*> cases[] = {
        {9999, "9999"},        {10000, "10000"},        {10001, "1.0001万"}, {15000, "1.5万"},
        {20000, "2万"},        {100000000, "10000万"},  {100010000, "1.0001亿"}, {150000000, "1.5亿"},
        {0, "0"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(battle::rewardCount(n), text) << n;
}

// The order is rebirth to enter, level to enter, rebirth to sweep, then cleared. A non-zero zslv
// replaces the level check: in "not cleared" level 1 against needlv 99 still leaves the enter
// button bright. Once all hold, the line is the sweep price taken from fbdouble.
TEST(BattleRules, DungeonCasesTakeTheFirstThatHolds) {
    struct Case {
        const char* what;
        Json fb;
        long long level, zs;
        bool sweep, bright;
        const char* line;
    };
    const Case cases[] = {
        {"rebirth lacking", {{"zslv", 2}, {"needlv", 1}, {"sdlv", 0}, {"fcon", 1}}, 99, 1, false, false, "需求:转世2转"},
        {"level lacking", {{"zslv", 0}, {"needlv", 60}, {"sdlv", 0}, {"fcon", 1}}, 59, 5, false, false, "需求:60级"},
        {"sweep not yet", {{"zslv", 0}, {"needlv", 60}, {"sdlv", 1}, {"fcon", 1}}, 70, 0, false, true, "1转开启扫荡"},
        {"not cleared", {{"zslv", 1}, {"needlv", 99}, {"sdlv", 1}, {"fcon", 0}}, 1, 1, false, true, "通关后开启扫荡"},
        {"sweep", {{"zslv", 1}, {"needlv", 1}, {"sdlv", 1}, {"fcon", 1}, {"fbdouble", 20}}, 70, 1, true, true, "20元宝"},
    };
    for (const Case& c : cases) {
        const battle::DungeonView v = battle::dungeonView(c.fb, c.level, c.zs);
        EXPECT_EQ(v.sweep, c.sweep) << c.what;
        EXPECT_EQ(v.enterBright, c.bright) << c.what;
        EXPECT_EQ(v.line, c.line) << c.what;
    }
    // More entries used than allowed gives 0, not -2.
    EXPECT_EQ(battle::entriesLeft({{"fbmax", 3}, {"fbnum", 5}}), 0);
    EXPECT_EQ(battle::entriesLeft({{"fbmax", 3}, {"fbnum", 1}}), 2);
}

// Keys suffice when hasjz is at least needjz, and entries remain while hasjr is below limit. With
// 9 keys for 1 but 2 of 2 entries used, the result is NoEntries.
TEST(BattleRules, SecretRealmBoxByKeysAndEntries) {
    struct Case {
        const char* what;
        Json entry;
        battle::RealmGo go;
        // Two separate answers: with the entries used up the keys are still judged green, but that
        // colour is not to be applied.
        bool keysGreen, keysColoured;
    };
    const Case cases[] = {
        {"enough", {{"needjz", 1}, {"hasjz", 1}, {"hasjr", 0}, {"limit", 2}}, battle::RealmGo::Go, true, true},
        {"keys lacking", {{"needjz", 3}, {"hasjz", 2}, {"hasjr", 1}, {"limit", 2}}, battle::RealmGo::NoKeys, false, true},
        {"entries used", {{"needjz", 1}, {"hasjz", 9}, {"hasjr", 2}, {"limit", 2}}, battle::RealmGo::NoEntries, true, false},
    };
    for (const Case& c : cases) {
        const battle::RealmBox b = battle::realmBox(c.entry, Json::object());
        EXPECT_TRUE(b.hasKeys) << c.what;
        EXPECT_EQ(b.go, c.go) << c.what;
        EXPECT_EQ(b.keys.green, c.keysGreen) << c.what;
        EXPECT_EQ(b.keysColoured, c.keysColoured) << c.what;
    }
    // A record without needjz has no key part, and a needzs of 0 gives no level line.
    EXPECT_FALSE(battle::realmBox({{"needzs", 0}}, Json::object()).hasKeys);
    EXPECT_FALSE(battle::realmBox({{"needzs", 0}}, Json::object()).level.has_value());
}

TEST(BattleRules, TeamButtonsHeadsAndFloors) {
    // The first argument is being in a team, the second having a team to show. Leave goes with
    // Enter, Create with Join when only a nearby team exists, and Create with Enter when there is
    // none; the hint replaces the box in that last case.
    const battle::TeamView inTeam = battle::teamView(true, true), nearby = battle::teamView(false, true),
                           alone = battle::teamView(false, false);
    EXPECT_EQ(std::pair(inTeam.a, inTeam.b), std::pair(int(battle::kLeave), int(battle::kEnter)));
    EXPECT_TRUE(inTeam.box && inTeam.ownTeam && !inTeam.hint);
    EXPECT_EQ(std::pair(nearby.a, nearby.b), std::pair(int(battle::kCreate), int(battle::kJoin)));
    EXPECT_TRUE(nearby.box && !nearby.ownTeam && !nearby.hint);
    EXPECT_EQ(std::pair(alone.a, alone.b), std::pair(int(battle::kCreate), int(battle::kEnter)));
    EXPECT_TRUE(!alone.box && alone.hint);
    EXPECT_EQ(battle::headPicture(101, 201), "head_ffs.png");
    EXPECT_EQ(battle::headPicture(100, 200), "head_mzs.png");
    EXPECT_EQ(battle::headPicture(102, 201), "head_fds.png");
    // An unknown pair gives an empty name, not a default head.
    EXPECT_EQ(battle::headPicture(7, 7), "");
    EXPECT_EQ(battle::floorTitle(3), "第三层");
    EXPECT_EQ(battle::dropRate(1), "1.1");
    EXPECT_EQ(battle::dropRate(5), "1.2");
    EXPECT_EQ(battle::dropRate(7), "1.3");
}

}  // namespace
