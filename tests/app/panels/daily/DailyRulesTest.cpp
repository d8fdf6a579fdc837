// The rules of the daily screens without widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "app/panels/daily/DailyRules.h"

namespace {

using platform::Json;
using namespace daily;
using K = GoAction::Kind;

// The meaning of target and detail depends on kind, and the switch in the test below reads them
// accordingly. A null detail on an Open row demands that the action carries no args.
struct GoCase {
    const char* key;
    int vip;
    K kind;
    std::string target;  // panel, script or notice text
    Json detail;         // the args of an open, the request of a request
};

TEST(DailyRules, EveryTaskKeyHasItsNameAndGoAction) {
    // There are 23 rows for 22 keys because huishou changes with the VIP level: at 1 it sends a
    // request to walk to the NPC, at 2 it opens the panel directly.
    const std::vector<GoCase> cases{
        {"xycm", 0, K::None, "", nullptr},
        {"clfb", 0, K::Open, "Panel_fuben", nullptr},
        {"huishou", 1, K::Request, "posnpc.onPanelData", {{"cmd", "go"}, {"npc_name", "回收员"}}},
        {"huishou", 2, K::Open, "Panel_recycle", nullptr},
        {"donate", 0, K::Open, "Panel_guild", nullptr},
        {"qianghua", 0, K::Open, "Panel_qianghua", nullptr},
        {"shopbuy", 0, K::Open, "Panel_shop", nullptr},
        {"perboss", 0, K::Open, "Panel_boss", {{"tab", 1}}},
        {"expbottle", 0, K::Open, "Panel_expbottle", nullptr},
        {"xunbao", 0, K::Open, "Panel_lottery", nullptr},
        {"ctg", 0, K::None, "", nullptr},
        {"husong", 0, K::None, "", nullptr},
        {"killmon", 0, K::Notice, "去哪打怪呢？", nullptr},
        {"killboss", 0, K::Open, "Panel_boss", nullptr},
        {"fmzl", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 1}}},
        {"tjsq", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 2}}},
        {"mobai", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 3}}},
        {"wlzb", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 4}}},
        {"gwgc", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 5}}},
        {"swlx", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 9}}},
        {"wczb", 0, K::Request, "newgui.PanelActivity.onPanelData", {{"actionid", "reqGotoMap"}, {"index", 10}}},
        {"zhenyuanta", 0, K::None, "", nullptr},
        {"jinengshu", 0, K::Open, "Panel_shop", {{"tab", 3}}},
    };
    std::vector<std::string> covered;
    for (const auto& c : cases) {
        // The key and level go into the trace because the checks below are shared by all rows and
        // would not tell which one failed.
        SCOPED_TRACE(std::string(c.key) + " at VIP " + std::to_string(c.vip));
        EXPECT_FALSE(taskName(c.key).empty());
        const GoAction a = builtInAction(c.key, c.vip);
        EXPECT_EQ(a.kind, c.kind);
        // Only the fields that belong to the expected kind are compared; for None the kind itself
        // is the whole check.
        switch (c.kind) {
            case K::Open:
                EXPECT_EQ(a.panel, c.target);
                EXPECT_EQ(a.args, c.detail);
                break;
            case K::Request:
                EXPECT_EQ(a.script, c.target);
                EXPECT_EQ(a.request, c.detail);
                break;
            case K::Notice: EXPECT_EQ(a.text, c.target); break;
            default: break;
        }
        // A key is counted once by comparing it with the last one added, so rows of the same key
        // have to stay next to each other. Separating the two huishou rows would raise the count
        // to 23.
        if (covered.empty() || covered.back() != c.key) covered.push_back(c.key);
    }
    // A key added to taskKeys() breaks this count until the table above gets a row for it.
    ASSERT_EQ(taskKeys().size(), 22u);
    EXPECT_EQ(covered.size(), 22u);
    EXPECT_EQ(taskName("killmon"), "每日消灭怪物1000个");
    EXPECT_EQ(taskName("jinengshu"), "在技能商城购买一次");
    // An unknown key has no name and does nothing.
    EXPECT_TRUE(taskName("nosuch").empty());
    EXPECT_EQ(builtInAction("nosuch", 5).kind, K::None);
}

TEST(DailyRules, AServerActionReplacesTheBuiltInOne) {
    // The two entries cover both cases of replacement: ctg has no action of its own and gains one,
    // while clfb would open Panel_fuben and loses that to the stored link.
    std::map<std::string, std::string, std::less<>> stored{{"ctg", "open_{&qtname&qt:&qtPanel_tianguan&qt}"}, {"clfb", "fly_1"}};
    const GoAction ctg = goAction("ctg", 0, stored);
    EXPECT_EQ(ctg.kind, K::Link);
    EXPECT_EQ(ctg.text, stored["ctg"]);
    EXPECT_EQ(goAction("clfb", 0, stored).text, "fly_1");
    // A key without a stored entry still takes the built-in route.
    EXPECT_EQ(goAction("qianghua", 0, stored).panel, "Panel_qianghua");
}

// Builds a row in the shape the server sends. An lq of 1 marks the reward as claimed; does may
// exceed times, as it does for donate below.
Json task(int ind, const char* key, int does, int times, int lq) {
    return {{"ind", ind}, {"rType", key}, {"does", does}, {"times", times}, {"lq", lq}};
}

TEST(DailyRules, TasksAreOrderedInThreePassesKeepingTheIndOrder) {
    // The middle pass is the one that tells sorting from arrival order: clfb arrives before
    // qianghua, but ind 0 goes ahead of ind 5. In the other two passes both orders happen to
    // agree.
    const Json rc = Json::array({task(5, "clfb", 1, 5, 0), task(2, "xycm", 10, 10, 1), task(1, "ctg", 2, 2, 0),
                                 task(4, "husong", 0, 3, 1), task(3, "donate", 6, 1, 0), task(6, "nosuch", 1, 1, 0),
                                 task(0, "qianghua", 0, 3, 0)});
    std::vector<std::string> keys;
    for (const auto& r : orderTasks(rc)) keys.push_back(r["rType"]);
    // Finished unclaimed (1 ctg, 3 donate), unfinished unclaimed (0 qianghua, 5 clfb), claimed
    // (2 xycm, 4 husong — claimed though unfinished); the unknown key is left out.
    EXPECT_EQ(keys, (std::vector<std::string>{"ctg", "donate", "qianghua", "clfb", "xycm", "husong"}));
    // A reply that is not an array gives an empty list and must not throw.
    EXPECT_TRUE(orderTasks(Json("bad")).empty());
}

TEST(DailyRules, CountTextCapsDoneAtNeeded) {
    // Only the shown figure is capped: 7 of 5 reads "5/5". Missing fields count as 0.
    EXPECT_EQ(countText(task(1, "clfb", 7, 5, 0)), "5/5");
    EXPECT_EQ(countText(task(1, "clfb", 2, 5, 0)), "2/5");
    EXPECT_EQ(countText(Json::object()), "0/0");
}

TEST(DailyRules, ChestScalesAndTheBar) {
    // The scale grows by 0.08 a chest from 0.78, that is 0.70 + 0.08 * k with k counted from 1.
    // The comparison allows for float rounding.
    const float scales[] = {0.78f, 0.86f, 0.94f, 1.02f, 1.10f};
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(chestScale(k), scales[k - 1], 1e-6);
    // The bar is full at 170 points, so 85 is half. Values outside the range are clamped at both
    // ends and never reach the widget as more than 1 or less than 0.
    EXPECT_DOUBLE_EQ(barFraction(85), 0.5);
    EXPECT_DOUBLE_EQ(barFraction(170), 1.0);
    EXPECT_DOUBLE_EQ(barFraction(400), 1.0);
    EXPECT_DOUBLE_EQ(barFraction(-5), 0.0);
}

TEST(DailyRules, MeritBars) {
    const MeritView mid = meritView({{"gdLv", 3}, {"gdMaxLv", 10}, {"hyAll", 900}, {"needHy", 600}});
    EXPECT_FALSE(mid.maxed);
    EXPECT_DOUBLE_EQ(*mid.levelBar, 0.3);
    EXPECT_EQ(*mid.levelText, "3/10");
    EXPECT_DOUBLE_EQ(*mid.pointsBar, 1.0);  // more points than needed: full, with the real numbers
    EXPECT_EQ(*mid.pointsText, "900/600");

    // At the top level needHy is 0, which would leave pointsBar empty as in the last case below.
    // Being maxed therefore has to be decided before the division, and it fills both bars and
    // replaces both texts.
    const MeritView top = meritView({{"gdLv", 10}, {"gdMaxLv", 10}, {"hyAll", 100}, {"needHy", 0}});
    EXPECT_TRUE(top.maxed);
    EXPECT_EQ(*top.levelBar, 1.0);
    EXPECT_EQ(*top.pointsBar, 1.0);
    EXPECT_EQ(*top.levelText, "已满级");
    EXPECT_EQ(*top.pointsText, "已满级");

    // Divisors of 0 or negative counts leave the bars as they were.
    const MeritView none = meritView({{"gdLv", -1}, {"gdMaxLv", 10}, {"hyAll", 5}, {"needHy", 0}});
    // An empty optional tells the screen to leave that bar alone, which differs from a bar set to
    // 0.
    EXPECT_FALSE(none.levelBar);
    EXPECT_FALSE(none.pointsBar);
    EXPECT_FALSE(none.maxed);
}

TEST(DailyRules, TimedTaskStates) {
    struct Case {
        Json task;
        std::string text;
        uint32_t colour;
        bool effect, touchable, mark;
    };
    // The count picks between going and claiming, and con 1 overrides a full count: 3 of 3 is then
    // red, without effect or touch, and carries the claimed mark.
    const std::vector<Case> cases{
        {{{"hasnum", 1}, {"neednum", 3}}, "1/3(立即前往)", 0x3EE318, false, true, false},
        {{{"hasnum", 3}, {"neednum", 3}}, "3/3(点击领奖)", 0xFFEA00, true, true, false},
        {{{"hasnum", 3}, {"neednum", 3}, {"con", 1}}, "3/3(已领取)", 0xFF0000, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TimedProgress p = timedProgress(c.task);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.colour, c.colour);
        EXPECT_EQ(p.effect, c.effect);
        EXPECT_EQ(p.touchable, c.touchable);
        // The underline has no column of its own because it must follow touchable: text that looks
        // like a link has to take taps.
        EXPECT_EQ(p.underline, c.touchable);
        EXPECT_EQ(p.claimedMark, c.mark);
    }
    // The info is shown for the middle values 1 and 2, and hidden on both sides of them.
    EXPECT_FALSE(timedInfoShown(0));
    EXPECT_TRUE(timedInfoShown(1));
    EXPECT_TRUE(timedInfoShown(2));
    EXPECT_FALSE(timedInfoShown(3));
}

TEST(DailyRules, ChumoSectionsByStateAndBuyFlag) {
    using S = std::array<bool, 7>;  // award, btnawards, taskdesp, stars, finish, taskend, notask
    struct Case {
        Json state;
        int buyflag;
        S sections;
        bool buyBox, buyEnabled;
        std::string times, title;
    };
    // States 2, 3 and 4 are the ones with a task; a missing state, 0, 1 and the unknown 7 all fall
    // back to notask alone. The buy box is hidden at flag 9 and shown at 10. The button is off at
    // 20 in state 1 but on at 25 in state 2, so these rows do not make the flag a simple upper
    // limit.
    const std::vector<Case> cases{
        {nullptr, 9, {0, 0, 0, 0, 0, 0, 1}, false, true, "0", ""},
        {0, 10, {0, 0, 0, 0, 0, 0, 1}, true, true, "0", ""},
        {1, 19, {0, 0, 0, 0, 0, 0, 1}, true, true, "0", ""},
        {1, 20, {0, 0, 0, 0, 0, 0, 1}, true, false, "0", ""},
        {2, 25, {1, 0, 1, 1, 1, 0, 0}, true, true, "3", "接受任务"},
        {3, 9, {1, 0, 1, 1, 1, 0, 0}, false, true, "3", "继续任务"},
        {4, 10, {1, 1, 0, 1, 0, 1, 0}, true, true, "3", "完成任务"},
        {7, 0, {0, 0, 0, 0, 0, 0, 1}, false, true, "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + c.state.dump() + " buyflag " + std::to_string(c.buyflag));
        Json d{{"left_times", 3}, {"buyflag", c.buyflag}};
        // The null row leaves the key out of the message, so it tests a missing task_state and not
        // one sent as null.
        if (!c.state.is_null()) d["task_state"] = c.state;
        const ChumoView v = chumoView(d);
        EXPECT_EQ(v.sections, c.sections);
        EXPECT_EQ(v.buyBox, c.buyBox);
        EXPECT_EQ(v.buyEnabled, c.buyEnabled);
        // Without a task the count reads "0" even though left_times is 3 in each row.
        EXPECT_EQ(v.times, c.times);
        EXPECT_EQ(v.taskTitle, c.title);
        // Star data is requested exactly when there is a task title, so the two must change
        // together.
        EXPECT_EQ(v.asksStars, !c.title.empty());
    }
}

TEST(DailyRules, ExperienceCaption) {
    // The short form starts above 10000, not at it: 10000 stays whole and 10001 becomes "1.0001W".
    // Zeros at the end are dropped, as in "25W".
    const std::vector<std::pair<int64_t, std::string>> cases{
        {0, "0"}, {9999, "9999"}, {10000, "10000"}, {10001, "1.0001W"}, {15000, "1.5W"}, {250000, "25W"}};
    for (const auto& [exp, caption] : cases) EXPECT_EQ(expCaption(exp), caption) << exp;
    // Either condition is enough: 10 in the first place with 2 in the second, or 3 in the second
    // with 0 in the first.
    EXPECT_TRUE(starsFull(10, 2));
    EXPECT_FALSE(starsFull(9, 2));
    EXPECT_TRUE(starsFull(0, 3));
}

TEST(DailyRules, BountyRunsAndButton) {
    struct Case {
        int maxNum, taskNum, taskState;
        int64_t left;
        uint32_t colour;
        std::string title;
        bool touchable;
        // An empty value means the view says nothing about the refresh button, as opposed to
        // false, which hides it.
        std::optional<bool> fresh;
    };
    // The last digit of taskState selects the title: 2 accepts, 23 continues, 104 completes, 11
    // cannot be taken, and 7 has no title. Runs left are maxNum - taskNum, held at 0 when negative
    // (3 - 6). With none left, the title, colour and touch ignore the state altogether.
    const std::vector<Case> cases{
        {5, 2, 11, 3, 0x00FF00, "不可接", true, false},
        {5, 2, 2, 3, 0x00FF00, "接受任务", true, true},
        {5, 4, 23, 1, 0x00FF00, "继续任务", true, true},
        {5, 4, 104, 1, 0x00FF00, "完成任务", true, false},
        {5, 4, 7, 1, 0x00FF00, "", true, std::nullopt},
        {5, 5, 2, 0, 0xFF0000, "都已完成", false, std::nullopt},
        {3, 6, 2, 0, 0xFF0000, "都已完成", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxNum) + "/" + std::to_string(c.taskNum) + " state " + std::to_string(c.taskState));
        const BountyView v = bountyView({{"maxNum", c.maxNum}, {"taskNum", c.taskNum}, {"taskState", c.taskState}});
        EXPECT_EQ(v.left, c.left);
        EXPECT_EQ(v.leftColour, c.colour);
        EXPECT_EQ(v.title, c.title);
        EXPECT_EQ(v.touchable, c.touchable);
        EXPECT_EQ(v.freshBoss, c.fresh);
    }
}

TEST(DailyRules, EquipmentLevelsTitlesAndDots) {
    // Only numbers above 10000 are read as turns: 10003 is 3 turns, while 10000 itself is still a
    // plain level.
    EXPECT_EQ(equipLevelTitle(10003), "3转装备");
    EXPECT_EQ(equipLevelTitle(80), "80级装备");
    EXPECT_EQ(equipLevelTitle(10000), "10000级装备");
    // Levels are sorted as numbers and entries that are not numbers are dropped, so one bad entry
    // does not spoil the list.
    EXPECT_EQ(sortedLevels(Json::array({10003, 80, 60, "x"})), (std::vector<int64_t>{60, 80, 10003}));
    // The levels are keys in text form here, and a stored 0 means the same as no entry.
    const Json red{{"80", 1}, {"60", 0}};
    EXPECT_TRUE(levelHasDot(red, 80));
    EXPECT_FALSE(levelHasDot(red, 60));
    EXPECT_FALSE(levelHasDot(red, 10003));
    EXPECT_EQ(bagSearchEnd(10), 90);
}

TEST(DailyRules, TheBountyMatchPredicate) {
    constexpr int kType = 30001;  // a weapon
    ItemDef any;
    any.mTypeID = kType;
    // Each variant starts as a copy of "any" and changes just the field under test, so a refused
    // row has a single cause. The player is given in the call below as job 100 and gender 200.
    ItemDef warriorMale = any;
    warriorMale.mJob = 100;
    warriorMale.mGender = 200;
    ItemDef mage = any;
    mage.mJob = 101;
    ItemDef female = any;
    female.mGender = 201;
    struct Case {
        const char* what;
        BagPiece piece;
        // Points at the local definitions above, which outlive the table; null stands for a type
        // the client has no definition of.
        const ItemDef* def;
        bool match;
    };
    const std::vector<Case> cases{
        {"dropped, every job and gender", {3, kType, "mondrop"}, &any, true},
        {"own job and gender", {3, kType, "mondrop"}, &warriorMale, true},
        {"another tag", {3, kType, "shop"}, &any, false},
        {"no tag", {3, kType, ""}, &any, false},
        {"another type", {3, kType + 1, "mondrop"}, &any, false},
        {"another job", {3, kType, "mondrop"}, &mage, false},
        {"another gender", {3, kType, "mondrop"}, &female, false},
        {"definition unknown", {3, kType, "mondrop"}, nullptr, false},
        {"no equipment", {3, 10101, "mondrop"}, &any, false},
    };
    for (const auto& c : cases) {
        // For the row without equipment the wanted type follows the piece. Otherwise the types
        // would differ, and the row would pass without testing the equipment rule.
        const int type = c.piece.typeId == 10101 ? 10101 : kType;
        EXPECT_EQ(matchesBounty(c.piece, c.def, type, 100, 200), c.match) << c.what;
    }
}

TEST(DailyRules, CalendarOrderPicturesAndTable) {
    // Only an oflg of 2 moves a row, to the back, and arrival order is kept in both groups.
    // Unknown values such as 9 stay in front with the rest.
    const Json infos = Json::array({{{"name", "a"}, {"oflg", 2}}, {{"name", "b"}, {"oflg", 1}}, {{"name", "c"}, {"oflg", 2}},
                                    {{"name", "d"}, {"oflg", 0}}, {{"name", "e"}, {"oflg", 9}}, {{"name", "f"}, {"oflg", 3}}});
    std::vector<std::string> names;
    for (const auto& a : calendarOrder(infos)) names.push_back(a["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "e", "f", "a", "c"}));
    EXPECT_EQ(statePicture(0), "img_weikais.png");
    EXPECT_EQ(statePicture(1), "img_zzaijinx.png");
    EXPECT_EQ(statePicture(2), "img_yjieshu.png");
    EXPECT_EQ(statePicture(3), "img_jijkais.png");
    // States outside 0 to 3, and null, give an empty name, which callers must take as no picture.
    EXPECT_EQ(statePicture(4), "");
    EXPECT_EQ(statePicture(-1), "");
    EXPECT_EQ(statePicture(nullptr), "");
    // The lookup returns null for an unknown name, so the test has to stop here before it reads
    // through the pointer.
    ASSERT_NE(activityInfo("封魔之路"), nullptr);
    EXPECT_EQ(activityInfo("封魔之路")->rewards.size(), 5u);
    EXPECT_EQ(activityInfo("封魔之路")->rewards[2], 70035);
    EXPECT_EQ(activityInfo("不存在"), nullptr);
    // Entry depends on the number being in the list; a list that is null admits nobody.
    EXPECT_TRUE(canEnter(Json::array({1, 9}), 9));
    EXPECT_FALSE(canEnter(Json::array({1, 9}), 2));
    EXPECT_FALSE(canEnter(nullptr, 1));
}

}  // namespace
