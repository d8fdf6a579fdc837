// The activity pages' rules without widgets: targets, texts, orders, the ranking rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/records/NetItem.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/activity/RankRules.h"

namespace {

using platform::Json;
using namespace activity;

TEST(ActivityRules, EveryModuleFindsItsTargetWithAndWithoutARowScript) {
    // The three forms of a row's script: given, missing and empty. A page of kind Row must treat
    // the last two alike and fall back to the hub's script.
    const Json withRow{{"serverLua", "activity.RowScript.onPanelData"}};
    const Json without = Json::object();
    const Json emptyRow{{"serverLua", ""}};
    int rows = 0, own = 0, hub = 0;
    for (const PageTarget& t : pageTargets()) {
        SCOPED_TRACE(std::string(t.module));
        const std::string m(t.module);
        // The kind under test comes from the same table as the module, so this switch proves that
        // targetOf follows the table, not that the table is right. The counts and the named pages
        // below pin the table itself.
        switch (t.kind) {
            case TargetKind::Row:
                ++rows;
                EXPECT_EQ(targetOf(m, withRow), "activity.RowScript.onPanelData");
                EXPECT_EQ(targetOf(m, without), kHubScript);
                EXPECT_EQ(targetOf(m, emptyRow), kHubScript);
                break;
            case TargetKind::Own:
                ++own;
                // A script in the row must not displace the page's own one.
                EXPECT_EQ(targetOf(m, withRow), t.script);
                EXPECT_EQ(targetOf(m, without), t.script);
                break;
            case TargetKind::Hub:
                ++hub;
                EXPECT_EQ(targetOf(m, withRow), kHubScript);
                EXPECT_EQ(targetOf(m, without), kHubScript);
                break;
        }
    }
    // Moving a page from one kind to another would pass the loop but changes two of these counts.
    // Adding a page means raising one of them; together they make 56.
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(own, 28) << "27 pages of the hub and the merged-server recharge ranking";
    EXPECT_EQ(hub, 8);
    // Literal scripts, because the loop compares an own script only with the table it came from.
    // The three pages of kind Own and the one of kind Hub are all given a row or none at random
    // kinds of input, and the answer must not depend on it.
    EXPECT_EQ(targetOf("Panel_module_bagua", withRow), "activity.ModuleBagua.onPanelData");
    EXPECT_EQ(targetOf("Panel_module_czlibao_sec", without), "activity.ModuleCzlibao_Sec.onPanelData");
    EXPECT_EQ(targetOf("Panel_hequ_chongzhi", withRow), "newgui.ActivityHequ.onPanelData");
    EXPECT_EQ(targetOf("Panel_module_huoyue", withRow), kHubScript);
}

TEST(ActivityRules, DatesAndMergedDaysReadWithoutLeadingZeros) {
    EXPECT_EQ(endDateText({{"year", 2026}, {"month", 1}, {"day", 5}}), "更新后 — 2026年1月5日");
    EXPECT_EQ(endDateText({{"year", 2026}, {"month", 12}, {"day", 31}}), "更新后 — 2026年12月31日");
    // Without a date the text is empty, not a date with blank parts.
    EXPECT_EQ(endDateText(nullptr), "");
    EXPECT_EQ(mergedDayText({{"startDay", 1}, {"endDay", 7}, {"hequDay", 3}}), "合区第1天 - 合区第7天（当前合区第3天）");
}

// The same rule as truth in Lua, where only nil and false are false: 0 and "" count as set. An
// absent key reads like null.
TEST(ActivityRules, IsSetCountsZeroAndEmptyButNotFalseOrNull) {
    const Json o{{"zero", 0}, {"empty", ""}, {"no", false}, {"null", nullptr}, {"yes", true}};
    EXPECT_TRUE(isSet(o, "zero"));
    EXPECT_TRUE(isSet(o, "empty"));
    EXPECT_TRUE(isSet(o, "yes"));
    EXPECT_FALSE(isSet(o, "no"));
    EXPECT_FALSE(isSet(o, "null"));
    EXPECT_FALSE(isSet(o, "absent"));
    // A value that is not an object has no keys, so the answer is false and not an error.
    EXPECT_FALSE(isSet(Json::array(), "zero"));
}

TEST(ActivityRules, TheHubSortsByIndAndPreselectsTheLastMatchingRow) {
    // The rows arrive with ind 5, 1, 9 and leave as 1, 5, 9, that is a, b, c. The string among
    // them is dropped, which is why three of four remain.
    const Json rows = sortedRows(Json::array({{{"ind", 5}, {"mType", 7}, {"pName", "b"}},
                                              {{"ind", 1}, {"mType", 2}, {"pName", "a"}},
                                              {{"ind", 9}, {"mType", 7}, {"pName", "c"}},
                                              "not a row"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["pName"], "a");
    EXPECT_EQ(rows[2]["pName"], "c");
    // The result is a zero-based index into the sorted rows. Flag 7 matches at 1 and 2, and the
    // later one is taken.
    EXPECT_EQ(preselect(rows, 7), 2) << "the later of two rows of the flag";
    EXPECT_EQ(preselect(rows, 2), 0);
    EXPECT_EQ(preselect(rows, 99), 0) << "no match: the first row";
    EXPECT_EQ(preselect(rows, nullptr), 0);
    // -1 tells an empty list apart from the fallback to row 0, so a caller must check it before
    // indexing.
    EXPECT_EQ(preselect(Json::array(), 7), -1);
    EXPECT_EQ(preselect(sortedRows(Json::array({{{"ind", 1}, {"mType", 0}}, {{"ind", 2}, {"mType", 0}}})), 0), 1)
        << "a flag of 0 is a flag";
}

TEST(ActivityRules, OrdersRotateAndPartition) {
    // The numbers are 1-based and the second argument is the one to start from; 0 leaves the plain
    // order.
    EXPECT_EQ(rotated(5, 3), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(rotated(3, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(rotated(0, 1).empty());
    // The second argument is the number of claimed tiers. With 2 of 5 claimed, tiers 3, 4, 5 come
    // first and 1, 2 sink to the end. With none or all claimed there is nothing to sink, so the
    // order stays plain.
    EXPECT_EQ(tierOrder(5, 2), (std::vector<int>{3, 4, 5, 1, 2}));
    EXPECT_EQ(tierOrder(5, 0), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tierOrder(5, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    // The numbers that meet the condition come first, and both groups keep their own order.
    EXPECT_EQ(partitioned(4, [](int i) { return i % 2 == 0; }), (std::vector<int>{2, 4, 1, 3}));
}

TEST(ActivityRules, RewardsFollowGenderAndJob) {
    // One reward for anybody and one for each gender value. With the filter on and gender 200 the
    // first and third remain; with it off all three do.
    const Json awards = Json::array({{{"name", "a"}, {"num", 1}}, {{"name", "f"}, {"gender", 201}}, {{"name", "m"}, {"gender", 200}}});
    EXPECT_EQ(shownRewards(awards, true, 200).size(), 2u);
    EXPECT_EQ(shownRewards(awards, true, 200)[1]["name"], "m");
    EXPECT_EQ(shownRewards(awards, false, 200).size(), 3u);
    const Json three = Json::array({"zs", "fs", "ds"});
    // A list of six holds the three jobs twice, the second half for gender 201. Job 102 is the
    // third, so with 201 the entry is at index 3 + 2 = 5, "ds_f". A list of three ignores the
    // gender.
    const Json six = Json::array({"zs_m", "fs_m", "ds_m", "zs_f", "fs_f", "ds_f"});
    EXPECT_EQ(byJob(three, 101, 201), "fs");
    EXPECT_EQ(byJob(six, 102, 201), "ds_f");
    EXPECT_EQ(byJob(six, 100, 200), "zs_m");
    // A value that is not a list applies to each job as it stands.
    EXPECT_EQ(byJob("plain", 100, 200), "plain");
    EXPECT_EQ(rewardItem({{"item", six}}, 101, 200), "fs_m");
    // Without "item" the reward is taken from "good", and the number comes back unchanged.
    EXPECT_EQ(rewardItem({{"good", 30001}}, 100, 200), 30001);
}

// One ranking: places 1, 2, 3, the band 4-10 and the participation row (after a gap, above maxRank).
Json ranking(const Json& over) {
    // The defaults describe an event that is over with its claim window open, the player at place
    // 5 and a count of 50 over the minimum of 40. A row's `need` is the last place it covers.
    Json d{{"txtName", "等级"}, {"unitName", "级"}, {"ljNum", 50}, {"minLjNum", 40}, {"myRank", 5}, {"maxRank", 10},
           {"isOpen1", false}, {"isOpen2", true}, {"lqInd", 0}, {"lqInd2", 0},
           {"items", Json::array({{{"need", 1}, {"needNum", 60}}, {{"need", 2}}, {{"need", 3}}, {{"need", 10}}, {{"need", 99}}})},
           {"rank1", {{"pn", "甲"}, {"v", 62}}}};
    // Replaces whole top-level values without merging: an override of "items" swaps the full list,
    // and null leaves the key present with a null value.
    for (auto& [k, v] : over.items()) d[k] = v;
    return d;
}

std::vector<RankButton> buttons(const std::vector<RankRowView>& rows) {
    std::vector<RankButton> out;
    for (const auto& r : rows) out.push_back(r.button);
    return out;
}

TEST(ActivityRules, RankingRowsTakeTheirLookFromPlaceFlagsAndCount) {
    using B = RankButton;
    const B C = B::Claim, D = B::Claimed, G = B::Go, g = B::GoDimmed;
    // `type` keeps the defaults, so its cases show what an unset style does.
    RankStyle type, kb, chongzhi;
    kb.holder = RankStyle::Holder::PlaceBare;
    kb.bandClaim = true;
    chongzhi.holder = RankStyle::Holder::Numbered;
    // `over` holds only what differs from the defaults of ranking(), and `want` has one entry for
    // each of its five rows.
    struct Case {
        const char* what;
        Json over;
        const RankStyle* style;
        std::vector<B> want;
    };
    const std::vector<Case> cases{
        {"running: all bright go", {{"isOpen1", true}, {"isOpen2", true}}, &type, {G, G, G, G, G}},
        {"over, window closed: all dimmed go", {{"isOpen2", false}}, &type, {g, g, g, g, g}},
        {"short of the minimum: all dimmed go", {{"ljNum", 39}}, &type, {g, g, g, g, g}},
        {"count equal to the minimum claims", {{"ljNum", 40}}, &type, {g, g, g, g, C}},
        {"5th inside a band: the type only the last row", {}, &type, {g, g, g, g, C}},
        {"5th: the band claim on the 4-10 row", {}, &kb, {g, g, g, C, g}},
        {"2nd: place and participation", {{"myRank", 2}}, &type, {g, C, g, g, C}},
        {"2nd, place claimed", {{"myRank", 2}, {"lqInd", 1}}, &type, {g, D, g, g, C}},
        {"2nd, both claimed", {{"myRank", 2}, {"lqInd", 1}, {"lqInd2", 3}}, &type, {g, D, g, g, D}},
        {"band claim claimed", {{"lqInd", 1}}, &kb, {g, g, g, D, g}},
        {"band claim needs a place", {{"myRank", 0}}, &kb, {g, g, g, g, g}},
        {"band claim has no participation", {{"myRank", 100}}, &kb, {g, g, g, g, g}},
        {"recharge ranking as the type", {{"myRank", 1}}, &chongzhi, {C, g, g, g, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Place 5 lies in the 4-10 band. The default style gives that band no claim, and only the
        // last row claims because 50 reaches 40; with bandClaim the fourth row claims and the last
        // one does not.
        EXPECT_EQ(buttons(rankRows(ranking(c.over), *c.style)), c.want);
    }
}

TEST(ActivityRules, BandAndHolderTextsOfEachStyle) {
    RankStyle type, rank2, kb, fabao, huoyue, chongzhi;
    rank2.holder = RankStyle::Holder::Numbered;
    kb.holder = RankStyle::Holder::PlaceBare;
    fabao.holder = RankStyle::Holder::PlaceBare;
    fabao.holderNameOnly = true;
    fabao.participationFixed = true;
    fabao.participationPrefix = "穿戴法宝即可领取";
    // The copies build on each other: huoyue takes the numbered holders of rank2, and chongzhi
    // takes those and the unused unit name from huoyue. A change to an earlier style reaches the
    // later ones.
    huoyue = rank2;
    huoyue.useUnitName = false;
    huoyue.participationPrefix = "活跃度达到";
    huoyue.participationSuffix = "可领";
    chongzhi = huoyue;
    chongzhi.fixedUnit = "元宝";
    chongzhi.participationPrefix = "充值";
    chongzhi.participationSuffix = "元宝可领";
    // Places 1 and 2 have holders and place 3 has none, so it must show the text for a vacant
    // place.
    const Json d = ranking({{"rank2", {{"pn", "乙"}, {"v", 55}}}});

    auto type_ = rankRows(d, type);
    ASSERT_EQ(type_.size(), 5u);
    EXPECT_EQ(type_[0].band, "第1名");
    EXPECT_EQ(type_[0].holder, "甲 (62级)");
    EXPECT_EQ(type_[1].holder, "乙 (55级)");
    EXPECT_EQ(type_[2].holder, "暂无");
    // A band starts one after the previous row's `need`: 3 + 1 = 4, up to 10.
    EXPECT_EQ(type_[3].band, "第4-10名");
    EXPECT_EQ(type_[3].holder, "") << "bands have no holder";
    // The row's need of 99 is above maxRank 10, which makes it the participation row. Its text
    // uses minLjNum and not the 99.
    EXPECT_EQ(type_[4].band, "等级达到40级可领");
    EXPECT_EQ(type_[4].holder, "");

    auto needNum = rankRows(ranking({{"items", Json::array({{{"need", 1}, {"needNum", 60}}})}, {"rank1", nullptr}}), type);
    // A vacant place with a needNum names the count it takes to enter. The unit is left out when
    // it is null, and the PlaceBare style shows no such hint.
    EXPECT_EQ(needNum[0].holder, "暂无(等级60级可上榜)");
    auto noUnit = rankRows(ranking({{"items", Json::array({{{"need", 1}, {"needNum", 60}}})}, {"rank1", nullptr}, {"unitName", nullptr}}), type);
    EXPECT_EQ(noUnit[0].holder, "暂无(等级60可上榜)");
    EXPECT_EQ(rankRows(ranking({{"items", Json::array({{{"need", 1}, {"needNum", 60}}})}, {"rank1", nullptr}}), kb)[0].holder, "暂无");
    auto first3 = rankRows(ranking({{"items", Json::array({{{"need", 3}}, {{"need", 4}}})}}), type);
    EXPECT_EQ(first3[0].band, "第3名") << "a first row is a single place";

    auto r2 = rankRows(d, rank2);
    // Here the row's number is compared with maxRank, not its `need`: rows 4 and 5 are both within
    // 10. With maxRank 4 the fifth row loses its text.
    EXPECT_EQ(r2[3].holder, "暂无") << "numbered rows up to maxRank, bands included";
    EXPECT_EQ(r2[4].holder, "暂无");
    EXPECT_EQ(rankRows(ranking({{"maxRank", 4}}), rank2)[4].holder, "") << "rows above maxRank";
    EXPECT_EQ(r2[1].holder, "乙 (55级)");

    auto fb = rankRows(d, fabao);
    EXPECT_EQ(fb[0].holder, "甲");
    EXPECT_EQ(fb[4].band, "穿戴法宝即可领取");

    auto hy = rankRows(d, huoyue);
    // The unit name "级" is in the data but not used by this style; the recharge style puts its
    // fixed unit in the same spot.
    EXPECT_EQ(hy[0].holder, "甲 (62)");
    EXPECT_EQ(hy[4].band, "活跃度达到40可领");

    auto cz = rankRows(d, chongzhi);
    EXPECT_EQ(cz[0].holder, "甲 (62元宝)");
    EXPECT_EQ(cz[3].holder, "暂无");
    EXPECT_EQ(cz[4].band, "充值40元宝可领");
}

TEST(ActivityRules, TheOwnPlaceLine) {
    // The place equal to maxRank still counts as ranked, and 11 of 10 is the first that does not.
    // The second argument is placed right after the count.
    EXPECT_EQ(rankLine({{"ljNum", 58}, {"myRank", 10}, {"maxRank", 10}}, "级 ，"), "58级 ，当前排名第 10");
    EXPECT_EQ(rankLine({{"ljNum", 58}, {"myRank", 11}, {"maxRank", 10}}, "级 ，"), "58级 ，当前排名未进前10");
    EXPECT_EQ(rankLine({{"ljNum", 3000}, {"myRank", 2}, {"maxRank", 3}}, " 元宝，"), "3000 元宝，当前排名第 2");
}

TEST(ActivityRules, TheMagicWeaponTextKeepsToItsTables) {
    EXPECT_EQ(fabaoText(nullptr), "尚未获得法宝");
    NetItem w;
    struct Case {
        int type;
        const char* want;
    };
    // In these cases the last digit goes with the name and the one before it with the grade: 95032
    // is the second name with the third grade. A grade outside the table leaves the bare name
    // (95061, 95001), and an unknown name leaves nothing (95013).
    for (const Case& c : {Case{95011, "七宝琉璃塔(人级)"}, Case{95052, "青樽(创世神级)"}, Case{95032, "青樽(天级)"},
                          Case{95061, "七宝琉璃塔"}, Case{95001, "七宝琉璃塔"}, Case{95013, ""}}) {
        SCOPED_TRACE(c.type);
        w.mTypeID = c.type;
        EXPECT_EQ(fabaoText(&w), c.want);
    }
}

}  // namespace
