// The buff list: icons, the merged illustration set, descriptions; and the screen in the client.
#include "../../screen/ScreenFixture.h"

#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/panels/world/Panel_buff.h"
#include "app/ui/Com_listView.h"
#include "app/util/Timer.h"
#include "engine/ui/Text.h"

using J = platform::Json;
using screentest::ScreenTest;

namespace {

// Checks Panel_buff in two stages: its static rules against hand-built status maps, then the
// opened screen against the live role. The helper turns rows of id, duration and param into
// records keyed by id, with the last member fixed at 1000; when an id repeats, the later row
// replaces the earlier. The same map shape feeds entries(), which decides the cells, and
// describe(), which also needs a table of definitions. The screen test sets statuses on the role
// before opening the panel, so the list is built from them.
std::map<int, RoleStatus> statuses(std::initializer_list<std::tuple<int, int, int>> rows) {
    std::map<int, RoleStatus> m;
    for (auto [id, dura, param] : rows) m[id] = RoleStatus{id, dura, param, 1000};
    return m;
}

TEST(BuffRules, IconsByIdAndParam) {
    EXPECT_EQ(Panel_buff::iconName(7, 20000), "status_exp_2");
    EXPECT_EQ(Panel_buff::iconName(7, 10000), "status_exp_1");
    // Status 7 has its own icons only at the params tested above; 15000 matches neither and gets
    // the same icon as status 44.
    EXPECT_EQ(Panel_buff::iconName(7, 15000), "buff71");
    EXPECT_EQ(Panel_buff::iconName(44, 1), "buff71");
    EXPECT_EQ(Panel_buff::iconName(0, 1), "status_dun");
    EXPECT_EQ(Panel_buff::iconName(71, 1), "status_equip_tujian");
}

TEST(BuffRules, EntriesSkipParamZeroAndMergeTheSetAtItsLowestId) {
    // Five rows become three entries: 4 is dropped for its param 0, and 75 and 80 merge into 71.
    // The rows are given out of order to show that the result is sorted by id.
    auto s = statuses({{80, 300, 2}, {75, 100, 1}, {4, 30, 0}, {7, 60, 20000}, {104, 10, 3}});
    s[75].curtime = 5000;
    auto e = Panel_buff::entries(s);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].id, 7);
    EXPECT_EQ(e[1].id, 71);
    EXPECT_EQ(e[1].status.id, 75);  // the lowest id present lends its time
    EXPECT_EQ(e[1].status.curtime, 5000);
    EXPECT_EQ(e[2].id, 104);
    EXPECT_EQ(s.count(75) + s.count(80), 2u);  // the records keep their own ids
}

TEST(BuffRules, Descriptions) {
    std::map<int, StatusDesp> defs;
    StatusDesp a;
    a.mAC = 5, a.mACmax = 8, a.mHPmax = 100;
    // A definition's key is the id times 1000 plus the param, so status 75 with param 1 is looked
    // up at 75001.
    defs[75 * 1000 + 1] = a;
    StatusDesp b;
    b.mAC = 1, b.mACmax = 2, b.mMC = 3, b.mMCmax = 4;
    defs[80 * 1000 + 2] = b;
    StatusDesp empty;
    empty.mName = "法神盾";
    defs[0 * 1000 + 1] = empty;
    StatusDesp named;
    named.mName = "破军";
    named.mDC = 10, named.mDCmax = 20;
    defs[101 * 1000 + 2] = named;
    auto s = statuses({{75, 100, 1}, {80, 100, 2}, {0, 10, 1}, {5, 10, 1}, {26, 10, 777}, {101, 10, 2}, {44, 10, 1}});

    auto set = Panel_buff::describe(71, s, defs);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->title, "图鉴套装");
    using L = std::vector<std::pair<std::string, std::string>>;
    // The members' values are summed: 5+1 and 8+2 give 6-10. Only status 80 brings magic attack
    // and only 75 brings health, so those pass through unchanged. Attributes that no member has
    // get no line.
    EXPECT_EQ(set->lines, (L{{"物理防御:", "6-10"}, {"魔法攻击:", "3-4"}, {"血量上限:", "100"}}));
    // Defined with no attribute: nothing, though a built-in text exists.
    EXPECT_FALSE(Panel_buff::describe(0, s, defs));
    // Not defined: the built-in text.
    auto pofang = Panel_buff::describe(5, s, defs);
    ASSERT_TRUE(pofang);
    EXPECT_EQ(pofang->title, "破防");
    EXPECT_EQ(pofang->lines.size(), 2u);
    // The line shows the status's own param, 777.
    EXPECT_EQ(Panel_buff::describe(26, s, defs)->lines, (L{{"当前血池:", "777"}}));
    EXPECT_EQ(Panel_buff::describe(101, s, defs)->title, "破军");
    // Status 44 is present but has neither a definition nor a built-in text.
    EXPECT_FALSE(Panel_buff::describe(44, s, defs));
}

TEST_F(ScreenTest, BuffListShowsTheRoleStatusesAndDescribesOnATap) {
    MainRole* role = MainRole::current();
    ASSERT_TRUE(role);
    role->setStatus(7, 120, 20000);
    role->setStatus(5, 60, 1);
    role->setStatus(4, 60, 0);
    push("openPanel", {{"name", "Panel_buff"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_buff"));
    EXPECT_FALSE(shown("box_tips"));
    auto grid = Com_listView::getWidget(find("list_buff"));
    ASSERT_TRUE(grid);
    // A row of 4 cells: the 2 statuses and 2 hidden tail cells.
    std::vector<engine::ui::Widget*> cells;
    // The list may hold null items, so each is checked before its visibility is asked.
    for (auto* c : grid->getItems())
        if (c && c->isVisible()) cells.push_back(c);
    ASSERT_EQ(cells.size(), 2u);
    auto* count = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(cells[0], "txt_count"));
    ASSERT_TRUE(count);
    EXPECT_NE(count->getString().find(':'), std::string::npos) << count->getString();
    // Status 5 came 0.5 s ago for 60 s: it counts down from there.
    const std::string first = count->getString();
    // About 59.5 s remain, so either neighbouring second is accepted; after three more seconds
    // 56.5 s remain, hence 57 or 56.
    EXPECT_TRUE(first == util::formatTimer(60, 2) || first == util::formatTimer(59, 2)) << first;
    step(3);
    EXPECT_TRUE(count->getString() == util::formatTimer(57, 2) || count->getString() == util::formatTimer(56, 2))
        << count->getString();
    tap(cells[1]);  // status 7 sorts after 5
    step(0.1);
    EXPECT_TRUE(shown("box_tips"));
    EXPECT_EQ(text("txt_buffname"), "多倍经验");
}

}  // namespace
