// The boss home, the boss-floor entrance and the boss-list NPC, opened by the server's
// "openPanel" and answered by the test server's battle area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "app/core/Const.h"
#include "app/panels/battle/Panel_npc_showmon.h"
#include "app/ui/ItemSource.h"
#include "engine/ui/ImageView.h"

using engine::ui::ImageView;
using engine::ui::Widget;
using platform::Json;

namespace {

// The entry that the floor panel's requests go to; requests of other entries do not disturb the
// comparisons.
constexpr const char* kFloors = "newgui.PanelNPC.onPanelData";

// Drives the floor panel as a player would: role sets what the requirements are judged against,
// openFloors sends the kind, choose taps a row, and sentTo(kFloors) tells what the panel asked
// for.
class BossFloors : public BattleScreenTest {
protected:
    // Sets both attributes at once and leaves every other at 0. The tests call it before
    // openFloors, so the first requirement line is already judged by it.
    void role(int zs, int vip) { roleAttrs({{Const::net_zslevel, zs}, {Const::net_vip, vip}}); }
    void openFloors(const Json& event) {
        // Cleared before the push, so that requests made by the opening itself can be checked.
        clearScriptRequests();
        push("openPanel", {{"name", "Panel_npc_showmon"}, {"event", event}});
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_npc_showmon"));
    }
    // The panel must be open: the cast pointer is dereferenced without a check.
    Panel_npc_showmon& floors() {
        return *dynamic_cast<Panel_npc_showmon*>(panels().getPanelByName("Panel_npc_showmon"));
    }
    // k counts from 1, as the requests do; a row that does not exist throws from at(). Afterwards
    // the record holds only what this tap sent.
    void choose(const char* list, int k) {
        clearScriptRequests();
        tap(cells("Panel_npc_showmon", list).at(size_t(k - 1)));
        step(0.5);
    }
    std::string enterTitle() { return titleOf(find("Panel_npc_showmon", "btn_in")); }
    // Builds the event for one kind of floor NPC with the given number of floors. The alive list
    // is one shorter than the boss list on purpose, so the third boss tests a missing entry.
    static Json kind(const char* npc, int floors) {
        return {{"npc", npc},
                {"mon_num", floors},
                {"list_mon_left", {"暗之骷髅", "暗之触龙", "暗之虹魔"}},
                {"list_mon_exist", {1, 0}},
                {"mon_pic", 3003},
                {"mon_desp", "掉落转生装备"},
                {"mon_drop", {10001, 30001}}};
    }
};

TEST_F(BossFloors, TheBossHomeColoursItsLinesAndEveryFloorAsksToEnter) {
    clearScriptRequests();
    push("openPanel", {{"name", "Panel_bosshome"}, {"event", {{"vip", 3}}}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_bosshome"));
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(colour("txt_vip" + std::to_string(k)), k <= 3 ? (engine::Color3B{0, 255, 0}) : (engine::Color3B{255, 0, 0}))
            << k;
    tap("btn_bossh5");
    step(0.5);
    EXPECT_EQ(sentTo("newgui.PanelBosshome.onPanelData"), std::vector<std::string>{R"({"actionid":"enter","curid":5})"});
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(highlighted("btn_bossh" + std::to_string(k))) << "no floor stays chosen";
    EXPECT_TRUE(panels().isPanelOpened("Panel_bosshome"));

    // Without a VIP level every line is red.
    panels().close("Panel_bosshome", true);
    // Lets the close finish, so the next push opens the panel anew instead of finding the old one.
    step(1);
    push("openPanel", {{"name", "Panel_bosshome"}});
    step(0.5);
    EXPECT_EQ(colour("txt_vip1"), (engine::Color3B{255, 0, 0}));
}

// Rebirth 5 is chosen to fall between the floors: it meets floor 1 (needs 1) and floor 2 (needs 3)
// but not floor 4 (needs 7).
TEST_F(BossFloors, RebirthFloorsFollowTheChosenFloorAndEnterAlwaysAsks) {
    role(5, 0);
    openFloors(kind("zhuanshi", 4));
    EXPECT_TRUE(sentTo(kFloors).empty()) << "the first floor and boss are chosen without a request";
    auto* title = dynamic_cast<ImageView*>(find("Panel_npc_showmon", "img_title"));
    EXPECT_EQ(title->getPicture().name(), "title_zssd.png");
    const auto ups = cells("Panel_npc_showmon", "list_up");
    ASSERT_EQ(ups.size(), 4u);
    EXPECT_EQ(titleOf(ups[3]), "第四层");
    const auto bosses = cells("Panel_npc_showmon", "list_left");
    ASSERT_EQ(bosses.size(), 3u);
    // Reads the alive mark of a boss row by its picture name.
    auto mark = [](Widget* row) {
        return dynamic_cast<ImageView*>(Widget::seekWidgetByName(row, "img_fresh"))->getPicture().name();
    };
    EXPECT_EQ(mark(bosses[0]), "img_bossys.png");
    EXPECT_EQ(mark(bosses[1]), "img_bossws.png");
    EXPECT_EQ(mark(bosses[2]), "img_bossws.png") << "no alive entry";
    EXPECT_EQ(labelOf("Panel_npc_showmon", "txt_drop"), "掉落转生装备");
    // The kind names just two drops, so the grid holds more cells than items.
    EXPECT_GE(cells("Panel_npc_showmon", "list_drop").size(), 6u) << "two rows of three";
    // The requirement text keeps its markup, so the colour is checked within the string: 00ff00
    // when met, ff0000 when not.
    EXPECT_EQ(floors().requirement(), "需要: ①转生等级<font color='#00ff00'>1转</font> ②消耗转生神殿卷*1");
    EXPECT_EQ(enterTitle(), "进入三层");
    EXPECT_TRUE(bright("btn_in"));

    choose("list_up", 2);
    EXPECT_EQ(sentTo(kFloors), std::vector<std::string>{R"({"cmd":"choseCeng","npc":"zhuanshi","ceng":2})"});
    EXPECT_EQ(floors().selectUp(), 2);
    EXPECT_EQ(floors().requirement(), "需要: ①转生等级<font color='#00ff00'>3转</font> ②消耗转生神殿卷*1");
    EXPECT_EQ(enterTitle(), "进入三层") << "the rebirth floors keep the title";
    // The opening took this text from mon_desp; after a floor change it is the server's answer to
    // choseCeng.
    EXPECT_EQ(labelOf("Panel_npc_showmon", "txt_drop"), "第2层掉落: 转生装备、技能书");

    choose("list_left", 3);
    // A boss request carries the floor chosen before it, here 2, along with the boss's row.
    EXPECT_EQ(sentTo(kFloors), std::vector<std::string>{R"({"cmd":"choseBoss","npc":"zhuanshi","ceng":2,"guai":3})"});
    choose("list_up", 4);
    EXPECT_EQ(floors().selectLeft(), 1) << "a new floor starts on its first boss";
    EXPECT_EQ(floors().requirement(), "需要: ①转生等级<font color='#ff0000'>7转</font> ②消耗转生神殿卷*1");
    EXPECT_FALSE(bright("btn_in"));
    choose("list_up", 4);
    EXPECT_TRUE(sentTo(kFloors).empty()) << "the chosen floor again";
    clearScriptRequests();
    tap("btn_in");
    step(0.5);
    // The button is dim, because 5 is less than 7, yet the tap still sends the request: on this
    // panel the dimming only informs.
    EXPECT_EQ(sentTo(kFloors), std::vector<std::string>{R"({"cmd":"entermap","npc":"zhuanshi","ceng":4})"});
}

// VIP 4 meets floor 1 and falls one short of floor 5. Here the enter title follows the chosen
// floor, unlike on the rebirth floors.
TEST_F(BossFloors, BossHomeFloorsShowTheirDropRateAndVipLevel) {
    role(0, 4);
    openFloors(kind("bosshome", 6));
    EXPECT_EQ(floors().requirement(), "需要: VIP等级达到<font color='#00ff00'>1级</font>(爆率1.1倍)");
    EXPECT_EQ(enterTitle(), "进入一层");
    choose("list_up", 5);
    EXPECT_EQ(floors().requirement(), "需要: VIP等级达到<font color='#ff0000'>5级</font>(爆率1.2倍)");
    EXPECT_EQ(enterTitle(), "进入五层");
    EXPECT_FALSE(bright("btn_in"));
    // A push without its result is dropped.
    push("Panel_npc_showmon", {{"cmd", "refreshCeng"}});
    step(0.1);
    EXPECT_EQ(enterTitle(), "进入五层");
}

// Each kind has its own requirement for the first floor: rebirth 1, 2 and 7. Role values of 1, 1
// and 7 put two cases exactly on the limit and one just below it.
TEST_F(BossFloors, RebirthKindsAndUnknownKinds) {
    struct Case {
        const char* npc;
        int zs;
        const char* line;
        bool bright;
    };
    const Case cases[] = {
        {"cbg", 1, "需要: ①等级达到<font color='#00ff00'>1转</font> ②消耗宝阁传送卷*1", true},
        {"xuanjing", 1, "需要: ①等级达到<font color='#ff0000'>2转</font> ②消耗金币100万", false},
        {"lianyu", 7, "需要: ①转生等级<font color='#00ff00'>7转</font> ②消耗炼狱通行令*1", true},
    };
    for (const Case& c : cases) {
        role(c.zs, 0);
        openFloors(kind(c.npc, 2));
        EXPECT_EQ(floors().requirement(), c.line) << c.npc;
        EXPECT_EQ(bright("btn_in"), c.bright) << c.npc;
        EXPECT_EQ(enterTitle(), "进入一层") << c.npc;
        // Closed after each case, so that every kind starts from a fresh opening.
        panels().close("Panel_npc_showmon", true);
        step(1);
    }
    role(0, 0);
    // An unknown kind leaves the title, requirement and floor list empty. Entering still asks, but
    // with an empty npc and floor 1: the unknown name is not passed on.
    openFloors({{"npc", "nowhere"}});
    EXPECT_FALSE(shown("img_title"));
    EXPECT_EQ(floors().requirement(), "");
    EXPECT_TRUE(cells("Panel_npc_showmon", "list_up").empty());
    clearScriptRequests();
    tap("btn_in");
    step(0.5);
    EXPECT_EQ(sentTo(kFloors), std::vector<std::string>{R"({"cmd":"entermap","npc":"","ceng":1})"});
}

// Only exist 1 reads as refreshed; 0 and a missing field both read as dead. The second push
// arrives while the panel is open and must replace the three rows with its one.
TEST_F(BossFloors, TheBossListNpcRedrawsFromEachOpening) {
    push("openPanel", {{"name", "Panel_lycsy"},
                       {"event", Json::array({{{"monname", "炼狱魔王"}, {"exist", 1}}, {{"monname", "炼狱魔将"}, {"exist", 0}},
                                              {{"monname", "炼狱魔卒"}}})}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_lycsy"));
    auto rows = cells("Panel_lycsy", "list_boss");
    ASSERT_EQ(rows.size(), 3u);
    auto state = [](Widget* row) { return dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, "txt_existed"))->getString(); };
    EXPECT_EQ(state(rows[0]), "已刷新");
    EXPECT_EQ(state(rows[1]), "死亡");
    EXPECT_EQ(state(rows[2]), "死亡");
    push("openPanel", {{"name", "Panel_lycsy"}, {"event", Json::array({{{"monname", "炼狱魔将"}, {"exist", 1}}})}});
    step(0.5);
    rows = cells("Panel_lycsy", "list_boss");
    size_t visible = 0;
    // Counts visible cells and not all cells, because a shorter list may leave spare ones in the
    // grid.
    for (Widget* r : rows) visible += r->isVisible();
    EXPECT_EQ(visible, 1u);
    EXPECT_EQ(state(rows[0]), "已刷新");
    clearScriptRequests();
    tap("btn_next");
    step(0.5);
    EXPECT_EQ(sentTo("npc.lycsy.onPanelData"), std::vector<std::string>{R"({"actionid":"reqGotoMap"})"});
}

}  // namespace
