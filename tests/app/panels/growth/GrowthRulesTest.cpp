// The rules of the skills screen, the key wheel and the titles screen, apart from their widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/panels/growth/GrowthRules.h"
#include "engine/ui/Layout.h"

using platform::Json;

namespace {

// The rules return finished rich text, so the expected strings hold the whole markup. The
// comparison is exact: the lower-case hex and the single quotes count.
const std::string kGreen = "<font color='#00ff00'>";

std::string green(const std::string& v) { return kGreen + v + "</font>"; }

// Fills only the id and a name made from it. The id alone is enough for the job filter under test;
// the other fields keep their defaults.
SkillDesp desp(int id) {
    SkillDesp d;
    d.skill_id = id;
    d.mName = "s" + std::to_string(id);
    return d;
}

// The job picks a block of a hundred ids: job 100 takes 101 to 199, job 101 the 200s, job 102 the
// 300s. Id 100 is left out although it is known. The input is deliberately unsorted, so the
// expected order proves a sort by id.
TEST(SkillRules, TheJobListTakesTheJobsHundredsInIdOrderWithoutTheBasicAttack) {
    const std::vector<SkillDesp> known{desp(105), desp(100), desp(201), desp(101), desp(199), desp(301), desp(103)};
    struct Case {
        int job;
        std::vector<int> ids;
    };
    for (const Case& c : std::vector<Case>{{100, {101, 103, 105, 199}}, {101, {201}}, {102, {301}}, {103, {}}}) {
        std::vector<int> got;
        for (const SkillDesp& d : growth::jobSkills(known, c.job)) got.push_back(d.skill_id);
        EXPECT_EQ(got, c.ids) << c.job;
    }
}

TEST(SkillRules, LevelDescriptionsCooldownsAndRequiredLevels) {
    struct Case {
        Json level;
        std::string text;
    };
    // The row's id picks the sentence and how its values are scaled. For 101 and 205 splus is in
    // hundredths of a percent, so 1550 reads 15.5 and 50 reads 0.5; for 104 it is plain seconds,
    // so 3 stays 3. A value of 0 drops both the number and its font tag, which leaves the bare
    // "增加%".
    for (const Case& c : std::vector<Case>{
             {{{"sd_id", 101}, {"splus", 1550}, {"sadd", 20}}, "增加" + green("15.5") + "%的伤害，额外造成" + green("20") + "点伤害"},
             {{{"sd_id", 101}, {"splus", 0}, {"sadd", 20}}, "增加%的伤害，额外造成" + green("20") + "点伤害"},
             {{{"sd_id", 205}, {"splus", 50}, {"sadd", 0}}, "减少" + green("0.5") + "%的伤害"},
             {{{"sd_id", 104}, {"splus", 3}, {"sadd", 800}}, green("3") + "秒内额外造成" + green("800") + "的伤害(效果CD时间:60秒)"},
             {{{"sd_id", 305}, {"splus", 12}, {"sadd", 5}}, "每秒增加" + green("12") + "点生命,持续" + green("5") + "秒"},
             // Without a row of its own the values stand alone; bad values count as 0.
             {{{"sd_id", 999}, {"splus", 7}, {"sadd", 8}}, green("7") + " " + green("8")},
             {{{"sd_id", 101}, {"splus", "x"}}, "增加%的伤害，额外造成点伤害"},
         })
        EXPECT_EQ(growth::levelDescription(c.level), c.text) << c.level.dump();

    // The cooldown comes in milliseconds and is shown in seconds without trailing zeros: 1500
    // gives 1.5, 3000 gives 3 and not 3.0.
    EXPECT_EQ(growth::cooldownText(1500), "技能CD: 1.5秒");
    EXPECT_EQ(growth::cooldownText(3000), "技能CD: 3秒");
    // Up to 80 the number is a plain level. Above it the text counts turns of ten levels past 80:
    // 90 is (90 - 80) / 10 = 1 turn, 85 is half a turn and 100 is two.
    for (auto [need, text] : std::vector<std::pair<double, std::string>>{
             {10, "10级"}, {80, "80级"}, {90, "1转"}, {85, "0.5转"}, {100, "2转"}})
        EXPECT_EQ(growth::requiredLevelText(need), text) << need;
}

TEST(SkillRules, TheGlowStartsAtTheThresholdAndATopLevelDividesByNothing) {
    struct Case {
        double exp, need, fraction;
        bool ready;
    };
    // The fraction is exp / need held at 1, so 9 of 5 still gives 1, and reaching the need exactly
    // is already ready. A need of 0 or below marks the top level: the bar is full without a
    // division, but the glow stays off because there is nothing left to upgrade.
    for (const Case& c : std::vector<Case>{{5, 5, 1, true}, {4, 5, 0.8, false}, {9, 5, 1, true}, {0, 5, 0, false},
                                           {3, 0, 1, false}, {0, 0, 1, false}, {2, -1, 1, false}}) {
        EXPECT_DOUBLE_EQ(growth::upgradeFraction(c.exp, c.need), c.fraction) << c.exp << "/" << c.need;
        EXPECT_EQ(growth::upgradeReady(c.exp, c.need), c.ready) << c.exp << "/" << c.need;
    }
}

TEST(KeyWheelRules, KeyPictures) {
    struct Case {
        Json entry;
        std::string picture;
    };
    // Positive ids below 1000 name their own picture, whether or not such a skill exists. 10001 to
    // 10005 have fixed pictures, and the neighbours 10000 and 10006 show that this range ends
    // sharply. The entry must be a number: the string "203" gives no picture, as null does.
    for (const Case& c : std::vector<Case>{{203, "skill/skill203.png"}, {999, "skill/skill999.png"},
                                           {10001, "picicon/100294.png"}, {10002, "picicon/100663.png"},
                                           {10003, "picicon/100617.png"}, {10004, "picicon/100192.png"},
                                           {10005, "picicon/100872.png"}, {0, ""}, {-5, ""}, {nullptr, ""},
                                           {"203", ""}, {1000, ""}, {5000, ""}, {10000, ""}, {10006, ""}, {30001, ""}})
        EXPECT_EQ(growth::keyPicture(c.entry), c.picture) << c.entry.dump();
}

TEST(KeyWheelRules, PlacesComeFromTheKeyBoxAndTheKeyHeight) {
    auto box = engine::ui::Layout::create();
    box->setContentSize({300, 200});
    auto key = engine::ui::Layout::create();
    key->setContentSize({80, 80});
    // Without a key node there is no height to measure, so the result is empty. It has to be
    // tested before it is dereferenced.
    EXPECT_FALSE(growth::wheelPlaces(box.get(), nullptr));
    const auto p = *growth::wheelPlaces(box.get(), key.get());
    // The places come from float sines and cosines, so they are compared within a thousandth
    // instead of exactly.
    auto near = [](engine::Vec2 a, engine::Vec2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
    // With these sizes the centre is (260, 40) and the radius 120. Index 0 lies at the left, and
    // each index turns 30 degrees further: index 3 has the greatest y, index 6 lies at the right,
    // index 9 has the smallest y.
    EXPECT_TRUE(near(p[0], {140, 40}));
    EXPECT_TRUE(near(p[3], {260, 160}));
    EXPECT_TRUE(near(p[6], {380, 40}));
    EXPECT_TRUE(near(p[9], {260, -80}));
    EXPECT_TRUE(near(p[1], {260 - 120 * std::cos(float(M_PI) / 6), 40 + 60}));
}

TEST(KeyWheelRules, SwipesTurnOnlyDiagonallyPastFiftyAndStopAtThePageLimits) {
    struct Case {
        engine::Vec2 move;
        int page;
        std::optional<int> to;
    };
    // Both axes must move more than 50 in the same direction: -40 on one axis fails, and so does
    // exactly -50. Two negative moves go one page up, two positive ones a page down, and pages 1
    // and 3 give no target beyond them.
    for (const Case& c : std::vector<Case>{{{-60, -40}, 1, std::nullopt},
                                           {{-60, -60}, 1, 2},
                                           {{-60, -60}, 2, 3},
                                           {{-60, -60}, 3, std::nullopt},
                                           {{-50, -50}, 1, std::nullopt},
                                           {{60, 60}, 1, std::nullopt},
                                           {{60, 60}, 2, 1},
                                           {{60, 60}, 3, 2},
                                           {{60, -60}, 2, std::nullopt},
                                           {{-60, 60}, 2, std::nullopt}}) {
        const engine::Vec2 b{400, 300};
        EXPECT_EQ(growth::swipePage(b, {b.x + c.move.x, b.y + c.move.y}, c.page), c.to)
            << c.move.x << "," << c.move.y << " on page " << c.page;
    }
}

TEST(KeyWheelRules, KeysStandFourPlacesBackPerPageAndTurnThroughFivePlaces) {
    // On page 1 a key stands at the place of its own number. Each further page moves it back four
    // places around the ring of twelve: key 1 on page 2 is at 1 - 4 = -3, which wraps to 9.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(growth::keyPlace(k, 1), k);
    EXPECT_EQ(growth::keyPlace(5, 2), 1);
    EXPECT_EQ(growth::keyPlace(8, 2), 4);
    EXPECT_EQ(growth::keyPlace(1, 2), 9);
    EXPECT_EQ(growth::keyPlace(9, 3), 1);
    EXPECT_EQ(growth::keyPlace(1, 3), 5);
    // The path holds five places, start and end included, so it spans the four steps of one page.
    // Key 12 on page 2 stands at 8 and walks down to 4, its place on page 3; with false the walk
    // goes up, back to the previous page's place.
    EXPECT_EQ(growth::turnPlaces(1, 1, true), (std::vector<int>{1, 12, 11, 10, 9}));
    EXPECT_EQ(growth::turnPlaces(5, 2, false), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(growth::turnPlaces(12, 2, true), (std::vector<int>{8, 7, 6, 5, 4}));
    EXPECT_TRUE(growth::keyItemAllowed(30001, 4));
    EXPECT_TRUE(growth::keyItemAllowed(30001, 5));
    EXPECT_TRUE(growth::keyItemAllowed(10001, 0));
    EXPECT_TRUE(growth::keyItemAllowed(10005, 1));
    EXPECT_FALSE(growth::keyItemAllowed(10002, 1));
    EXPECT_FALSE(growth::keyItemAllowed(30001, 0));
}

TEST(TitleRules, TheTableHoldsNineteenTitlesOfThreeKinds) {
    const auto& kinds = growth::titleKinds();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_STREQ(kinds[0].name, "稀有称号");
    EXPECT_STREQ(kinds[1].name, "历练称号");
    EXPECT_STREQ(kinds[2].name, "成长称号");
    std::set<int> codes;
    size_t count = 0;
    std::vector<std::string> twoBonuses;
    for (size_t k = 0; k < kinds.size(); ++k)
        for (size_t i = 0; i < kinds[k].titles.size(); ++i) {
            const growth::Title& t = kinds[k].titles[i];
            ++count;
            codes.insert(t.sCode);
            // sIndex is the title's place within its own kind, counted from 1, while sCode is
            // unique over all kinds.
            EXPECT_EQ(t.sIndex, int(i) + 1) << t.name;
            const std::string label = t.bonusLabel;
            // The full-width colon takes three bytes in UTF-8, so the last three bytes are
            // compared, not the last char.
            EXPECT_EQ(label.substr(label.size() - 3), "：") << t.name;
            // The second label is a null pointer where a title has one bonus; it must be tested
            // before it is used as text.
            if (t.bonusLabel2) twoBonuses.push_back(t.name);
            // The first five titles of the first kind are exempt, because their expiry text is not
            // held to the permanent one.
            if (k > 0 || i >= 5) {
                EXPECT_STREQ(t.expiry, "永久属性，达到目标即可享受增益") << t.name;
            }
        }
    EXPECT_EQ(count, 19u);
    EXPECT_EQ(codes.size(), 19u) << "codes are unique over all kinds";
    EXPECT_EQ(twoBonuses, std::vector<std::string>{"驱虫大师"});
    // Kinds are looked up from 1, so kind 1 is the table's element 0; 0 and 4 lie outside and give
    // null.
    EXPECT_EQ(growth::titleKind(1)->titles[8].sCode, 18);
    EXPECT_EQ(growth::titleKind(0), nullptr);
    EXPECT_EQ(growth::titleKind(4), nullptr);
}

TEST(TitleRules, ImagesOwnershipOrderAndButtons) {
    // Title 1 has a picture per job, and a job other than 101 or 102 falls back to the zs one.
    // Title 18 has one picture whatever the job.
    EXPECT_EQ(growth::titleImage(1, 101), "title/img_ch1_fs.png");
    EXPECT_EQ(growth::titleImage(1, 102), "title/img_ch1_ws.png");
    EXPECT_EQ(growth::titleImage(1, 100), "title/img_ch1_zs.png");
    EXPECT_EQ(growth::titleImage(1, 0), "title/img_ch1_zs.png");
    EXPECT_EQ(growth::titleImage(18, 101), "title/img_ch18.png");

    // Present and neither false nor null marks a title owned, 0 included; the rest stays not owned.
    const auto marks = growth::ownedMarks(Json::array({false, 0, nullptr, true, "x"}), 7);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, true, false, false}));
    // The result has exactly the requested length: surplus marks are cut, absent ones count as not
    // owned, and a reply that is no array owns nothing.
    EXPECT_EQ(growth::ownedMarks(Json::array({1, 1, 1}), 2), (std::vector<bool>{true, true}));
    EXPECT_EQ(growth::ownedMarks(Json::object(), 2), (std::vector<bool>{false, false}));
    // The order lists positions from 1, the owned ones first, and keeps the table order inside
    // both groups.
    EXPECT_EQ(growth::ownedFirst(marks), (std::vector<int>{2, 4, 5, 1, 3, 6, 7}));

    using B = growth::TitleButtons;
    struct Case {
        Json reply;
        B buttons;
    };
    // Ownership is decided first, by the same rule as the marks, so 0 still counts as owned. Only
    // then does used == scode choose hiding over showing; the comparison is numeric, so 7.0
    // matches 7. A title that is not owned dims both buttons even when it is the one in use.
    for (const Case& c : std::vector<Case>{{{{"alreadyHas", true}, {"scode", 7}, {"used", 0}}, B::CanShow},
                                           {{{"alreadyHas", 1}, {"scode", 7}, {"used", 7.0}}, B::CanHide},
                                           {{{"alreadyHas", 0}, {"scode", 7}, {"used", 7}}, B::CanHide},
                                           {{{"alreadyHas", false}, {"scode", 7}, {"used", 7}}, B::BothDim},
                                           {{{"alreadyHas", nullptr}, {"scode", 7}, {"used", 0}}, B::BothDim},
                                           {{{"scode", 7}, {"used", 0}}, B::BothDim}})
        EXPECT_EQ(growth::titleButtons(c.reply), c.buttons) << c.reply.dump();
}

}  // namespace
