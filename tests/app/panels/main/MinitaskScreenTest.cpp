// The task tracker and team list on the running main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/panels/main/Layer_minitask.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "native/net/ByteArray.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// Drives the task tracker on the running main screen by pushing "minitask" commands through the
// net layer, then reads back what the rows show. The helpers find the list widgets by name and
// turn rows into strings. Requests the screen sends are decoded from the recorded messages, which
// pile up over a whole test, so later checks count from its start. Time moves only through step(),
// so a tap or push that needs frames must be followed by one before its result is read.
class MinitaskTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        step(0.1);
    }
    engine::ui::ListView* list(const char* name) { return dynamic_cast<engine::ui::ListView*>(find("minitask", name)); }
    // Rows without a txt_name text are skipped, so the result can be shorter than the item count.
    // The named list must exist, since the lookup is used unchecked.
    std::vector<std::string> rowNames(const char* listName = "list_task") {
        std::vector<std::string> out;
        for (const auto& r : list(listName)->getItems())
            if (auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(r.get(), "txt_name"))) out.push_back(t->getString());
        return out;
    }
    std::string desc(size_t row) {
        auto* d = dynamic_cast<UIRichText*>(list("list_task")->getItem(row)->getChildByName("__desc"));
        return d ? d->getString() : "<none>";
    }
    static Json task(int id, int state, Json info) { return {{"mTaskID", id}, {"mState", state}, {"mParam_1", 0}, {"mInfo", info}}; }
    void addTasks(const Json& tasks) { push("minitask", {{"cmd", "addTasks"}, {"tasks", tasks}}); }
    // The id has to be read before the string, because each read moves the ByteArray on to the
    // next field.
    std::vector<std::string> serverScripts() const {
        std::vector<std::string> out;
        for (const auto& m : sentMessages()) {
            native::ByteArray b(m);
            if (b.readUShort() == NetProtocol::cReqServerScript) out.push_back(b.readString());
        }
        return out;
    }
};

const Json kMain = {{"task_type", "主线"}, {"task_name", "初入江湖"}, {"target_type", "npc"}, {"target_name", "比奇老兵"},
                    {"task_target", "click_talk1000"}};

TEST_F(MinitaskTest, PushedTasksAreListedInTheirOrderAndRemoved) {
    EXPECT_EQ(list("list_task")->getItemCount(), 0u);
    EXPECT_FLOAT_EQ(list("list_task")->getInnerContainerSize().height, list("list_task")->getContentSize().height);
    const Json side = {{"task_type", "日常"}, {"task_name", "日常杀怪"}, {"target_type", "mon"}, {"target_name", "鸡"},
                       {"target_num", 10}};
    // The ids are pushed out of display order with the main task third, yet it must come out as
    // the first row. One of the three side tasks gets no row, while the state still keeps all four
    // records.
    addTasks(Json::array({task(3011, 3, side), task(3006, 4, side), task(1000, 2, kMain), task(3012, 1, side)}));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"[主线]初入江湖", "[日常]日常杀怪", "[日常]日常杀怪"}));
    EXPECT_EQ(net().state().mTasks.size(), 4u);
    EXPECT_EQ(desc(0), "与<font color='#00FF3C'>比奇老兵</font>交谈");
    EXPECT_EQ(desc(1), "<font color='#00FF3C'>击杀鸡(0/10)</font>");
    EXPECT_EQ(desc(2), "击杀<font color='#00FF3C'>鸡</font>(0/10)");
    // 3006 has a row and 4242 was not pushed, so three rows become two and the unknown id is
    // passed over.
    push("minitask", {{"cmd", "removeTasks"}, {"tasks", {3006, 4242}}});
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"[主线]初入江湖", "[日常]日常杀怪"}));
    // A record without an id and a missing list change nothing.
    addTasks({{{"mState", 2}}});
    push("minitask", {{"cmd", "addTasks"}});
    EXPECT_EQ(rowNames().size(), 2u);
}

TEST_F(MinitaskTest, TappingARowPursuesItsTaskAndContinueTaskPlaysNoHighlight) {
    addTasks(Json::array({task(1000, 2, kMain)}));
    Widget* row = list("list_task")->getItem(0);
    Layer_minitask::continueTask();
    step(0.1);
    EXPECT_EQ(serverScripts(), std::vector<std::string>{"talk1000"});
    // An empty optional counts as no effect here.
    EXPECT_FALSE(MyUtil::hasBinEffect(row).value_or(false));
    ASSERT_NE(MainRole::current(), nullptr);
    EXPECT_EQ(MainRole::current()->_taskTarget, "比奇老兵");
    step(0.5);
    tap(row);
    step(0.05);
    // The recorded list still holds the script from continueTask, so 2 means that the tap sent
    // exactly one more.
    EXPECT_EQ(serverScripts().size(), 2u);
    // A continue-task for a task that no row shows does nothing.
    Layer_minitask::continueTask(3015);
    EXPECT_EQ(serverScripts().size(), 2u);
}

TEST_F(MinitaskTest, ActivityCountDownRunsAndEnds) {
    const Json act = {{"task_type", "活动"}, {"task_name", "火龙"}, {"target_type", "actmap"}, {"target_name", "火龙洞"},
                      {"task_count", 3}};
    // task_count is the remaining seconds: 3 shows as 00:03.
    addTasks(Json::array({task(3010, 2, act)}));
    EXPECT_EQ(rowNames(), std::vector<std::string>{"[活动]火龙即将来袭"});
    EXPECT_EQ(desc(0), " <font color='#00FF3C'>00:03</font>后刷在<font color='#00FF3C'>火龙洞</font>");
    // The extra 0.05 s carries the clock past the one-second tick. With the 3 s below, 4.05 s have
    // passed, more than the count of 3, and the text turns into the invitation to go there.
    step(1.05);
    EXPECT_EQ(desc(0), " <font color='#00FF3C'>00:02</font>后刷在<font color='#00FF3C'>火龙洞</font>");
    step(3);
    EXPECT_EQ(desc(0), "点击前往<font color='#00FF3C'>火龙洞</font>");
    // A row that showed the count-down, re-rendered with another type, stops it.
    addTasks(Json::array({task(3010, 2, act)}));
    Json other = act;
    other["task_type"] = "主线";
    other["target_type"] = "panel";
    // The id stays 3010, so this re-renders the row instead of adding a second one.
    addTasks(Json::array({task(3010, 2, other)}));
    // Longer than one tick: a count-down still running would have written over the new text by
    // now.
    step(1.5);
    EXPECT_EQ(desc(0), "火龙洞");
}

TEST_F(MinitaskTest, TabsFoldTheListsAndTheTeamTabListsMembers) {
    EXPECT_TRUE(shown("list_task"));
    tap(find("minitask", "btn_group"));
    step(0.4);
    EXPECT_TRUE(shown("list_groupmembers"));
    EXPECT_FALSE(shown("list_task"));
    EXPECT_EQ(rowNames("list_groupmembers"), std::vector<std::string>{"创建队伍"});
    // A tap on the tab already open folds the box away, and the next tap unfolds it.
    tap(find("minitask", "btn_group"));
    step(0.4);
    EXPECT_FALSE(shown("box_lists"));
    tap(find("minitask", "btn_group"));
    step(0.4);
    EXPECT_TRUE(shown("box_lists"));
    // Outside any team the one row creates a team.
    tap(list("list_groupmembers")->getItem(0));
    size_t creates = 0;
    for (const auto& m : sentMessages()) {
        native::ByteArray b(m);
        if (b.readUShort() == NetProtocol::cReqCreateGroup) ++creates;
    }
    EXPECT_EQ(creates, 1u);
    // Members arrive: leader first, the fill entry while fewer than four.
    net().state().mCharacter.mGroupLeader = "lead";
    GroupMember mate, lead;
    mate.name = "mate";
    mate.gender = 201;
    lead.name = "lead";
    lead.gender = 200;
    // The leader is stored second, so finding "lead" first shows that the list reorders the
    // members.
    net().state().mGroupMembers = {mate, lead};
    // The event carries no data. The list reads the members from the state, which therefore has to
    // be filled first.
    net().DispatchEvent(Notify::EVENT_GROUP_LIST_CHANGED, {});
    EXPECT_EQ(rowNames("list_groupmembers"), (std::vector<std::string>{"lead", "mate", "邀请入伍"}));
}

}  // namespace
