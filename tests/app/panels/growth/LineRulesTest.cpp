// The growth lines' rules without widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/growth/LineRules.h"

using platform::Json;
using namespace lines;

namespace {

TEST(LineRules, AuraButtonAtStageZeroTenStarsAndTheTop) {
    struct Case {
        const char* what;
        int jie, star, maxJie, maxStar;
        double has, num;
        ButtonState want;
    };
    // Stage 0 is decided before the items are counted, so 0 of 5 still lights the button. While
    // stars are open, has must reach num; once they are full, advancing needs no items and the
    // need is hidden. Only stage and star both at their maximum dim it as full. The maxima are
    // arguments: stage 12 of 15 still advances, and 5 stars of 5 are enough.
    const Case cases[] = {
        {"stage 0 lights even without items", 0, 0, 12, 10, 0, 5, {"激 活", true, false}},
        {"stars to fill, enough items", 3, 4, 12, 10, 5, 5, {"升 星", true, false}},
        {"stars to fill, too few items", 3, 4, 12, 10, 4, 5, {"升 星", false, false}},
        {"ten stars below the top advance", 3, 10, 12, 10, 0, 5, {"进 阶", true, true}},
        {"the top is full", 12, 10, 12, 10, 9, 1, {"已满级", false, true}},
        {"a server maximum above 12", 12, 10, 15, 10, 9, 1, {"进 阶", true, true}},
        {"a server star count of 5", 2, 5, 12, 5, 0, 1, {"进 阶", true, true}},
    };
    for (const Case& c : cases) {
        const ButtonState s = hutiButton(c.jie, c.star, c.maxJie, c.maxStar, c.has, c.num);
        EXPECT_EQ(s.title, c.want.title) << c.what;
        EXPECT_EQ(s.bright, c.want.bright) << c.what;
        EXPECT_EQ(s.hideNeed, c.want.hideNeed) << c.what;
    }
    EXPECT_TRUE(hutiFull(12, 10, 12, 10));
    // The last stage alone is not full; its stars must be complete too.
    EXPECT_FALSE(hutiFull(12, 9, 12, 10));
}

TEST(LineRules, HpAndDefenceButtonStates) {
    struct Case {
        const char* what;
        int jie, xing, maxJie;
        double curExp, needExp;
        LineButtonState want;
    };
    // No star maximum is passed here: ten stars are what makes the line advance. Unlike the aura
    // button, the full state stays lit and only loses its progress text. Between those cases the
    // button lights when curExp reaches needExp, so 100 of 100 is enough and 40 is not.
    const Case cases[] = {
        {"stage 0 activates, lit", 0, 0, 12, 0, 100, {"激 活", true, true}},
        {"progress short of a star: dim", 2, 3, 12, 40, 100, {"升 星", false, true}},
        {"progress full: lit", 2, 3, 12, 100, 100, {"升 星", true, true}},
        {"ten stars advance, lit", 2, 10, 12, 0, 100, {"进 阶", true, true}},
        {"the top: full, lit, no progress text", 12, 10, 12, 0, 100, {"已满级", true, false}},
        {"a defence maximum of 14 keeps advancing", 12, 10, 14, 0, 100, {"进 阶", true, true}},
    };
    for (const Case& c : cases) {
        const LineButtonState s = lineButton(c.jie, c.xing, c.maxJie, c.curExp, c.needExp);
        EXPECT_EQ(s.title, c.want.title) << c.what;
        EXPECT_EQ(s.bright, c.want.bright) << c.what;
        EXPECT_EQ(s.progressShown, c.want.progressShown) << c.what;
    }
}

TEST(LineRules, StageEffectsAndAuraScales) {
    // The lines number their effects differently: Blood and Dun add the stage to their base, so 7
    // gives 871007 and 12 gives 861012, while Huti at stage 5 gives 880010 and not 880005.
    EXPECT_EQ(stageEffect(Line::Huti, 0), 880000);
    EXPECT_EQ(stageEffect(Line::Huti, 5), 880010);
    EXPECT_EQ(stageEffect(Line::Blood, 7), 871007);
    EXPECT_EQ(stageEffect(Line::Dun, 12), 861012);
    // Scales are in stage order, stage 1 first, hence the index stage - 1 below. The same stage
    // can differ by where it is drawn: stage 2 has 160 as the current aura and 130 as the next
    // one.
    const std::vector<int> current{80, 160, 100, 100, 120, 100, 100, 120, 105, 100, 40, 100};
    const std::vector<int> next{80, 130, 80, 80, 100, 80, 100, 100, 100, 50, 40, 100};
    for (int stage = 1; stage <= 12; ++stage) {
        EXPECT_EQ(hutiScale(stage, false), current[size_t(stage - 1)]) << stage;
        EXPECT_EQ(hutiScale(stage, true), next[size_t(stage - 1)]) << stage;
    }
    // Stages outside 1 to 12 have no entry and fall back to 100 instead of reading past the table.
    for (int outside : {0, 13, -1}) {
        EXPECT_EQ(hutiScale(outside, false), 100);
        EXPECT_EQ(hutiScale(outside, true), 100);
    }
    EXPECT_EQ(stagePicture(3), "img_wjie3.png");
}

TEST(LineRules, NumbersInTheirShortestForm) {
    // The values are hundredths of a percent, and trailing zeros are dropped: 1550 / 100 = 15.5
    // and 300 / 100 = 3.
    EXPECT_EQ(percentText(1550), "15.5%");
    EXPECT_EQ(percentText(300), "3%");
    EXPECT_EQ(percentText(250), "2.5%");
    // A whole number stored as a double loses its ".0", a string passes through without quotes,
    // and null gives an empty text.
    EXPECT_EQ(shown(Json(3.0)), "3");
    EXPECT_EQ(shown(Json("abc")), "abc");
    EXPECT_EQ(shown(Json()), "");
    // A flag is set when it is present and neither false nor null, so a 0 counts as set.
    EXPECT_TRUE(flag(Json{{"f", 0}}, "f"));
    EXPECT_FALSE(flag(Json{{"f", false}}, "f"));
    EXPECT_FALSE(flag(Json{{"f", nullptr}}, "f"));
    EXPECT_FALSE(flag(Json::object(), "f"));
}

TEST(LineRules, KillRecordOrderNeedsAndReadiness) {
    const Json lv = Json::array({{{"neednum", 10}, {"ac", 1}, {"ac2", 2}},
                                 {{"neednum", 20}, {"ac", 3}, {"ac2", 4}},
                                 {{"neednum", 30}, {"ac", 5}, {"ac2", 6}},
                                 {{"neednum", 40}, {"ac", 7}, {"ac2", 8}},
                                 {{"neednum", 50}, {"ac", 9}, {"ac2", 10}},
                                 {{"neednum", 60}, {"ac", 11}, {"ac2", 12}},
                                 {{"neednum", 70}, {"ac", 13}, {"ac2", 14}}});
    const Json tm = Json::array({{{"name", "a"}, {"level", 1}, {"now", 5}},     // 1: needs 20, not ready
                                 {{"name", "b"}, {"level", 0}, {"now", 10}},    // 2: needs 10, ready
                                 {{"name", "c"}, {"level", 7}, {"now", 999}},   // 3: at the top
                                 {{"name", "d"}, {"level", 2}, {"now", 30}}});  // 4: needs 30, ready
    const std::vector<TumoRow> rows = tumoRows(tm, lv);
    std::vector<int> ids, needs;
    std::vector<bool> ready;
    for (const TumoRow& r : rows) {
        ids.push_back(r.id);
        needs.push_back(r.needed);
        ready.push_back(r.ready);
    }
    // Each entry is measured against the row after its level, and its id is its place from 1.
    // Entry 2 at level 0 needs 10 and has 10, entry 4 at level 2 needs 30 and has 30; both are
    // ready and come first. Entry 1 has 5 of 20, and entry 3 stands at the last level, where the
    // need is 0 but nothing is ready despite its 999. Inside both groups the ids ascend.
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(needs, (std::vector<int>{10, 30, 20, 0}));
    EXPECT_EQ(ready, (std::vector<bool>{true, true, false, false}));
    // The bonus comes from the row of the level itself, not the next one: level 2 reads the second
    // row, and level 0 has none.
    EXPECT_EQ(tumoBonus(lv, 2), "3-4");
    EXPECT_EQ(tumoBonus(lv, 0), "0");
}

TEST(LineRules, AKillRecordEntryWithoutItsLevelRowIsNeverReady) {
    // The level table is short: level 3's row is missing, and an object table is read by key.
    const Json lv = Json{{"1", {{"neednum", 10}}}, {"2", {{"neednum", 20}}}};
    const Json tm = Json::array({{{"level", 2}, {"now", 0}}, {{"level", 1}, {"now", 25}}});
    const std::vector<TumoRow> rows = tumoRows(tm, lv);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 2);
    // Level 1 looks up key "2": 25 covers the 20 needed.
    EXPECT_TRUE(rows[0].ready);
    EXPECT_EQ(rows[1].id, 1);
    // The absent row gives a need of 0, which the count of 0 would already meet. The test for the
    // row itself is what keeps this entry from being ready.
    EXPECT_FALSE(rows[1].ready);
    EXPECT_FALSE(rows[1].hasLevelRow);
    EXPECT_EQ(rows[1].needed, 0);
    // A list that is no array gives no rows and raises no error.
    EXPECT_TRUE(tumoRows(Json("bad"), lv).empty());
}

TEST(LineRules, BottleAmountsDrinksAndDots) {
    struct Amount {
        double value;
        const char* text;
    };
    // Amounts are in units of 万 and switch to 亿 only above 100000000: that value itself still
    // reads 10000万, while 150000000 reads 1.5亿. Small amounts keep their decimals, so 12345 gives
    // 1.2345万.
    for (const Amount& a : {Amount{5000000, "500万"}, Amount{10000000, "1000万"}, Amount{100000000, "10000万"},
                            Amount{200000000, "2亿"}, Amount{150000000, "1.5亿"}, Amount{12345, "1.2345万"}, Amount{0, "0万"}})
        EXPECT_EQ(expAmount(a.value), a.text) << a.value;
    // Ten drinks are allowed, and the argument is the number already used: 10 - 3 leaves 7.
    EXPECT_EQ(drinksLeft(3), "7次");
    EXPECT_EQ(drinksLeft(10), "0次");
    EXPECT_EQ(drinksLeft(14), "0次");  // never below 0
    struct Dot {
        const char* what;
        double total, now, cap, vcoin, price;
        DotPlace want;
    };
    // A dot needs drinks left and a bottle filled to its cap; 99 of 100 or ten used drinks give
    // none. Only then does the price choose: 50 ingots for a price of 50 place it on the double
    // drink, 20 on the free one.
    const Dot dots[] = {
        {"full, ingots enough: double", 3, 100, 100, 50, 50, DotPlace::Double},
        {"full, too few ingots: free", 3, 100, 100, 20, 50, DotPlace::Free},
        {"not full", 3, 99, 100, 50, 50, DotPlace::None},
        {"drinks used up", 10, 100, 100, 50, 50, DotPlace::None},
    };
    for (const Dot& d : dots) EXPECT_EQ(bottleDot(d.total, d.now, d.cap, d.vcoin, d.price), d.want) << d.what;
}

TEST(LineRules, BottleScrollEnds) {
    // The argument is the first bottle in view. At 0 there is nothing further left, so the result
    // is empty and not 0.
    EXPECT_EQ(scrollLeftTo(0), std::nullopt);
    EXPECT_EQ(scrollLeftTo(2), 1);
    EXPECT_EQ(scrollRightTo(2, 5), 1);  // bottles 0 to 2 in view: bottle 1 to the left edge
    // The first argument is the last bottle in view. Once that is the last of all, 4 of 5 or 2 of
    // 3, there is nowhere to scroll.
    EXPECT_EQ(scrollRightTo(4, 5), std::nullopt);
    EXPECT_EQ(scrollRightTo(2, 3), std::nullopt);
    // The result is empty for an unknown bottle, so it is asserted before the dereference below.
    ASSERT_TRUE(bottlePictures(5));
    EXPECT_STREQ(bottlePictures(5)->bottle, "img_huzhongz.png");
    EXPECT_FALSE(bottlePictures(6));
}

TEST(LineRules, RefiningTextsFreeOnlyAtExactlyFive) {
    const RefineTexts free = refineTexts({{"lefttimes", 5}, {"need", 100}});
    EXPECT_EQ(free.desp, "本次经验炼制免费");
    EXPECT_FALSE(free.priceShown);
    // Six is as paid as four: the free text depends on the exact count and not on reaching it.
    for (int left : {4, 6, 0}) {
        const RefineTexts paid = refineTexts({{"lefttimes", left}, {"need", 100}});
        EXPECT_EQ(paid.desp, "本次炼制需要") << left;
        EXPECT_TRUE(paid.priceShown);
        EXPECT_EQ(paid.price, "100元宝");
    }
}

TEST(LineRules, BlessingTexts) {
    // A reply without a next step means that everything is at its maximum.
    EXPECT_EQ(blessingThreshold(Json::object()), "全身神佑已经满级！");
    // nextFive selects the percent sentence, where 550 hundredths are cut to 5%. nextTen selects
    // the life sentence, where nextAdd is taken as plain points.
    EXPECT_EQ(blessingThreshold({{"nextAdd", 550}, {"nextFive", 10}}),
              "全身神佑<font color='#00FF00'>+10</font>，翅膀总属性将提升<font color='#00FF00'>5%</font>");
    EXPECT_EQ(blessingThreshold({{"nextAdd", 8}, {"nextTen", 20}}),
              "全身神佑<font color='#00FF00'>+20</font>将可获得：每秒自动回复生命<font color='#00FF00'>+8</font>点");
    const std::string none = blessingSummary({{"addPct", 1250}, {"addHp", 3}, {"attToGet", Json::array()}});
    // The percentage is cut to whole numbers here, 1250 giving 12%, unlike percentText, which
    // would keep the half. With nothing left to gain the text ends after the two current values,
    // without a dividing line.
    EXPECT_EQ(none, "当前属性：\n翅膀总属性<font color='#00FF00'>+12%</font>\n每秒自动回复生命<font color='#00FF00'>3点</font>");
    const std::string two = blessingSummary(
        {{"addPct", 0}, {"addHp", 0}, {"attToGet", Json::array({{{"needLv", 10}, {"addHp", 5}}, {{"needLv", 5}, {"addPct", 500}}})}});
    const size_t line = two.find(std::string(30, '-'));
    // The searches return npos when a part is absent, and npos is the largest value, so each is
    // asserted before the positions are compared.
    ASSERT_NE(line, std::string::npos);
    const size_t five = two.find("+5</font>激活：翅膀总属性"), ten = two.find("+10</font>激活：每秒自动回复生命");
    ASSERT_NE(five, std::string::npos);
    ASSERT_NE(ten, std::string::npos);
    // The steps still to gain follow the dividing line. They were passed in with 10 before 5, so
    // the order found proves the sort by needLv.
    EXPECT_LT(line, five);
    EXPECT_LT(five, ten);  // ascending needLv
    // The range is written only when addMax is there; without it the single value stands alone.
    EXPECT_EQ(bonusText({{"add", 10}, {"addMax", 20}}), "10-20");
    EXPECT_EQ(bonusText({{"add", 10}}), "10");
    // A full level wins over the next values, which are passed here but not shown.
    EXPECT_EQ(nextBonusText({{"lv", 5}, {"maxLv", 5}}, {{"add", 1}}), "(已满级)");
    EXPECT_EQ(nextBonusText({{"lv", 4}, {"maxLv", 5}}, {{"add", 6}, {"addMax", 9}}), "(6-9↑)");
    EXPECT_EQ(nextBonusText({{"lv", 4}, {"maxLv", 5}}, {{"add", 6}}), "(6↑)");
}

TEST(LineRules, WingNoticeAndFractions) {
    EXPECT_EQ(notEnoughText("羽毛", 3), "羽毛不足，需要3个");
    // The first argument lifts the item check, so 0 of 5 passes; without it the count must reach
    // the need.
    EXPECT_TRUE(canCultivate(true, 0, 5));
    EXPECT_TRUE(canCultivate(false, 5, 5));
    EXPECT_FALSE(canCultivate(false, 4, 5));
    // The result 0.4 for level 4 ties the meter to a maximum of ten levels.
    EXPECT_DOUBLE_EQ(fraction(4, kMeritMaxLv), 0.4);
    EXPECT_DOUBLE_EQ(fraction(30, 120), 0.25);
    // A maximum of 0 gives an empty bar, not a division by zero.
    EXPECT_DOUBLE_EQ(fraction(30, 0), 0);
    // The fraction is held at 1, so 150 of 120 cannot overfill a bar.
    EXPECT_DOUBLE_EQ(fraction(150, 120), 1);
    EXPECT_EQ(wingPicture(3), "miniavatar/wing/1003.png");
}

}  // namespace
