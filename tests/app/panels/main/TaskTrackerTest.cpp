// The task tracker's rules: which tasks it lists, the texts of a row, the team entries.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/panels/main/TaskTracker.h"

namespace {

using platform::Json;
using namespace minitask;

// Fills the fields the tests vary; the rest of the record keeps its defaults.
NetTask task(int id, int state, Json info, int param1 = 0) {
    NetTask t;
    t.mTaskID = id;
    t.mState = state;
    t.mParam_1 = param1;
    t.mInfo = std::move(info);
    return t;
}

// A task whose info is empty is not listed, so the selection cases need at least this much.
const Json kInfo = {{"task_type", "主线"}, {"task_name", "x"}};

TEST(TaskSelection, MainTaskFirstThenByStateThenDisplayOrder) {
    struct Case {
        const char* what;
        // A map hands the tasks over by rising id, so the expected order cannot come from the
        // order in which a case is written.
        std::map<int, int> states;  // id -> mState
        std::vector<int> expected;
    };
    // States 0 and 1 list just the main task 1000: with 3011 also in state 1, only 1000 remains.
    // The other tasks go by the last digit of their state, highest first, so 14 counts as 4 and 23
    // as 3. Within one state a fixed display order applies that is not the id order, as 3014
    // before 3009 shows. State 5 and ids the tracker does not know, such as 4242, drop out.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"main task in state 0 and 1 still first", {{1000, 0}, {3011, 2}}, {1000, 3011}},
        {"main task in state 1", {{1000, 1}, {3011, 1}}, {1000}},
        {"higher state wins over display order", {{3006, 4}, {3011, 3}, {3012, 2}}, {3006, 3011, 3012}},
        {"tens digit is ignored", {{3007, 14}, {3013, 23}}, {3007, 3013}},
        {"done tasks and unknown ids are left out", {{1000, 5}, {3011, 5}, {4242, 4}, {2000, 2}}, {2000}},
        {"state groups each in display order",
         {{3015, 2}, {3006, 2}, {3010, 3}, {2000, 3}, {3014, 4}, {3009, 4}, {1000, 3}},
         {1000, 3014, 3009, 2000, 3010, 3006, 3015}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, NetTask> tasks;
        for (auto [id, st] : c.states) tasks[id] = task(id, st, kInfo);
        EXPECT_EQ(selectTasks(tasks), c.expected);
    }
    // Leading the list does not save the main task: without info it is dropped even in state 3.
    std::map<int, NetTask> noDescription{{1000, task(1000, 3, Json::object())}, {3011, task(3011, 3, kInfo)}};
    EXPECT_EQ(selectTasks(noDescription), std::vector<int>{3011});
}

// Runs rowText over one table of states and target types. The three texts of a row are compared
// separately, because a special case often changes just one of them.
TEST(TaskRows, TextsByStateAndTargetType) {
    const std::string g = "<font color='#00FF3C'>";
    const std::string e = "</font>";
    struct Case {
        const char* what;
        int id, state, param1;
        Json info;
        std::string name, tag, desc;
    };
    const Json base = {{"task_type", "主线"}, {"task_name", "寻找"}, {"target_name", "比奇老兵2"}, {"target_num", 5}};
    // Copies base and lays the extra keys over it, replacing those of the same name, so a case
    // cannot leak its changes into the next.
    auto with = [&](Json extra) {
        Json j = base;
        for (auto& [k, v] : extra.items()) j[k] = v;
        return j;
    };
    // The trailing digit of a target name is cut where the text talks to, kills, opens or escorts
    // it, but kept for const and zhixian targets and for panel and actmap targets in state 2.
    // Progress is mParam_1 out of target_num and is capped: 7 of 5 reads (5/5). A tuiJianText
    // replaces the description and leaves the tag alone. An item task without target_name takes
    // its need_item instead. In state 3 the colour covers the target's name, in state 4 the whole
    // sentence.
    const std::vector<Case> cases = {
        {"state 0 main task", 1000, 0, 0, base, "[主线]寻找", "[]", ""},
        {"state 1 level", 1000, 1, 0, with({{"need_level", 50}}), "[主线]寻找", "[50级可接]", "等级达到50级可接"},
        {"state 1 rebirth", 1000, 1, 0, with({{"need_level", 1}, {"need_zslevel", 2}}), "[主线]寻找", "[2转可接]",
         "等级达到2转可接"},
        {"state 1 recommendation", 1000, 1, 0, with({{"need_level", 50}, {"tuiJianText", "去升级"}}), "[主线]寻找",
         "[50级可接]", "去升级"},
        {"state 1 no tries", 1000, 1, 0, with({{"task_name", "降妖除魔"}}), "[主线]降妖除魔", "[不可接]", "当前无剩余次数"},
        {"state 2 npc", 1000, 2, 0, with({{"target_type", "npc"}}), "[主线]寻找", "[可接]", "与" + g + "比奇老兵" + e + "交谈"},
        {"state 2 panel", 3011, 2, 0, with({{"target_type", "panel"}}), "[主线]寻找", "[可接]", "比奇老兵2"},
        {"state 2 huti", 3011, 2, 0, with({{"target_type", "huti"}, {"task_num", 1}, {"task_maxnum", 3}}), "[主线]寻找",
         "(1/3)", "与" + g + "比奇老兵" + e + "交谈"},
        {"state 2 zhixian", 3011, 2, 7, with({{"target_type", "zhixian"}, {"task_type", "支线"}}), "[支线]寻找", "(5/5)",
         "比奇老兵2"},
        {"state 2 actmap spawned", 3010, 2, 0, with({{"target_type", "actmap"}, {"task_type", "活动"}, {"task_count", 0}}),
         "[活动]寻找已刷新", "", "点击前往" + g + "比奇老兵2" + e},
        {"state 3 mon", 3011, 3, 2, with({{"target_type", "mon"}}), "[主线]寻找", "[已接]",
         "击杀" + g + "比奇老兵" + e + "(2/5)"},
        {"state 3 ore", 3011, 3, 2, with({{"target_type", "mon"}, {"target_name", "矿石"}}), "[主线]寻找", "[已接]",
         "采集" + g + "矿石" + e + "(2/5)"},
        {"state 3 panel", 3011, 3, 0, with({{"target_type", "panel"}}), "[主线]寻找", "[已接]", "打开[比奇老兵]界面"},
        {"state 3 fuben", 3011, 3, 0, with({{"target_type", "fuben"}}), "[主线]寻找", "[已接]", "挑战一次[比奇老兵]"},
        {"state 3 item from need_item", 3011, 3, 1,
         Json{{"task_type", "日常"}, {"task_name", "收集"}, {"target_type", "item"}, {"need_item", "金创药1"}, {"target_num", 3}},
         "[日常]收集", "", "获取" + g + "金创药" + e + "(1/3)"},
        {"state 3 biao", 3011, 3, 0, with({{"target_type", "biao"}}), "[主线]寻找", "[已接]", "护送至" + g + "比奇老兵" + e},
        {"state 3 const", 3011, 3, 4, with({{"target_type", "const"}}), "[主线]寻找", "[已接]", "比奇老兵2(4/5)"},
        {"state 3 equip", 3011, 3, 0, with({{"target_type", "equip"}}), "[主线]寻找(3/5)", "[已接]", ""},
        {"state 3 recommendation", 3011, 3, 0, with({{"target_type", "mon"}, {"tuiJianText", "天神殿挂机"}}), "[主线]寻找",
         "[已接]", "天神殿挂机"},
        {"state 4 mon", 3011, 4, 5, with({{"target_type", "mon"}}), "[主线]寻找", "[完成]", g + "击杀比奇老兵(5/5)" + e},
        {"state 4 npc", 3011, 4, 0, with({{"target_type", "npc"}}), "[主线]寻找", "[完成]", g + "与比奇老兵交谈" + e},
        {"state 4 zhixian", 3011, 4, 0, with({{"target_type", "zhixian"}}), "[主线]寻找", "(完成)", g + "比奇老兵2" + e},
        {"state 4 other", 3011, 4, 0, with({{"target_type", "item"}}), "[主线]寻找", "[完成]", ""},
    };
    RoleFacts role;
    // Level 10 is below the need_level of 50 but meets the need_level of 1, where the row names
    // the rebirth instead.
    role.level = 10;
    // The equip case counts worn pieces and not mParam_1, which is 0 there: hence 3/5 behind its
    // name.
    role.wornCount = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, because rowText can write a count into it that would carry over to
        // the next row.
        std::optional<long long> remembered;
        const RowText r = rowText(task(c.id, c.state, c.info, c.param1), role, remembered);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.tag, c.tag);
        EXPECT_EQ(r.desc, c.desc);
        // This includes the activity whose task_count is 0: it has already appeared, so there is
        // nothing to count down.
        EXPECT_FALSE(r.countDown);
    }
}

// The name's colour tells the main task 1000 from the others. The tag's colour follows the state:
// red while not yet available, pale when it can be taken, green once accepted or done.
TEST(TaskRows, ColoursOfNameAndTag) {
    RoleFacts role;
    std::optional<long long> none;
    const Json info = {{"task_type", "主线"}, {"task_name", "a"}, {"target_type", "npc"}, {"target_name", "b"}};
    // The parentheses round the colour are needed: without them the macro would split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(rowText(task(1000, 2, info), role, none).nameColour, (engine::Color3B{255, 241, 16}));
    EXPECT_EQ(rowText(task(3011, 2, info), role, none).nameColour, (engine::Color3B{255, 163, 43}));
    EXPECT_EQ(rowText(task(1000, 1, info), role, none).tagColour, (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(rowText(task(1000, 2, info), role, none).tagColour, (engine::Color3B{253, 247, 223}));
    EXPECT_EQ(rowText(task(1000, 3, info), role, none).tagColour, (engine::Color3B{10, 249, 15}));
    EXPECT_EQ(rowText(task(1000, 4, info), role, none).tagColour, (engine::Color3B{10, 249, 15}));
}

TEST(TaskRows, ActivityCountDownUsesTheRememberedCount) {
    RoleFacts role;
    const Json info = {{"task_type", "活动"}, {"task_name", "火龙"}, {"target_type", "actmap"}, {"target_name", "火龙洞"},
                       {"task_count", 90}};
    std::optional<long long> remembered;
    // Nothing is remembered yet, so the task_count of 90 is taken over and stored in the caller's
    // variable.
    RowText r = rowText(task(3010, 2, info), role, remembered);
    EXPECT_EQ(r.name, "[活动]火龙即将来袭");
    EXPECT_TRUE(r.countDown);
    EXPECT_EQ(remembered, 90);
    // A count already remembered is kept.
    remembered = 12;
    // The returned row does not matter here. The task still says 90, and the 12 must not be
    // overwritten by it.
    rowText(task(3010, 2, info), role, remembered);
    EXPECT_EQ(remembered, 12);
    // 75 seconds are one minute and 15 seconds, both written with two digits.
    EXPECT_EQ(countDownText(75, "火龙洞"), " <font color='#00FF3C'>01:15</font>后刷在<font color='#00FF3C'>火龙洞</font>");
    // A remembered 0 is a count that has run out, not a missing one, so it ends the countdown
    // although the task still carries 90.
    remembered = 0;
    EXPECT_FALSE(rowText(task(3010, 2, info), role, remembered).countDown);
}

TEST(TeamEntries, ByTeamSizeLeaderFirst) {
    // Makes p1 to pn in order, with the gender switching between 200 for odd and 201 for even
    // numbers.
    auto members = [](int n) {
        std::vector<GroupMember> out;
        for (int i = 1; i <= n; ++i) {
            GroupMember m;
            m.name = "p" + std::to_string(i);
            m.gender = i % 2 ? 200 : 201;
            out.push_back(m);
        }
        return out;
    };
    // Reduces the entries to their names, since order and the extra entry are what the cases
    // compare.
    auto names = [](const std::vector<MemberEntry>& es) {
        std::vector<std::string> out;
        for (const auto& e : es) out.push_back(e.name);
        return out;
    };
    // Without a team there is a single entry for creating one. With one or three members an entry
    // for inviting follows them; with four or five it is gone.
    EXPECT_EQ(names(memberEntries(members(0), "")), (std::vector<std::string>{"创建队伍"}));
    EXPECT_EQ(names(memberEntries(members(1), "p1")), (std::vector<std::string>{"p1", "邀请入伍"}));
    // The leader moves to the front and the others keep their order: p3, then p1 and p2.
    EXPECT_EQ(names(memberEntries(members(3), "p3")), (std::vector<std::string>{"p3", "p1", "p2", "邀请入伍"}));
    EXPECT_EQ(names(memberEntries(members(4), "p2")), (std::vector<std::string>{"p2", "p1", "p3", "p4"}));
    // A leader's name that matches nobody leaves the order as it came.
    EXPECT_EQ(names(memberEntries(members(5), "nobody")), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
    // The entry for creating a team is no member, and its added flag tells the two apart.
    EXPECT_TRUE(memberEntries(members(0), "").front().added);
}

TEST(TaskRecords, FromPushRecords) {
    // The state comes as the text "2" and must still be read as the number 2.
    auto t = taskFromJson({{"mTaskID", 3010}, {"mState", "2"}, {"mParam_1", 3}, {"mInfo", {{"task_name", "a"}}}});
    // Stops the test on an empty result, which the lines below would dereference.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->mTaskID, 3010);
    EXPECT_EQ(t->mState, 2);
    EXPECT_EQ(t->mParam_1, 3);
    EXPECT_EQ(t->mInfo["task_name"], "a");
    // A record has no use without a readable id. It is refused when the id is absent, is not a
    // number, or does not fit an int as with 1e12, and also when the record is not an object.
    EXPECT_FALSE(taskFromJson({{"mState", 2}}));
    EXPECT_FALSE(taskFromJson({{"mTaskID", "x"}}));
    EXPECT_FALSE(taskFromJson(Json::array()));
    EXPECT_FALSE(taskFromJson({{"mTaskID", 1e12}}));
}

}  // namespace
