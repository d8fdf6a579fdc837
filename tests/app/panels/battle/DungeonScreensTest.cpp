// The material dungeons, the result board and the team dungeon in the running client under the
// stepped clock, answered by the test server's battle area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "app/core/Const.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/GuideManager.h"
#include "app/net/NetProtocol.h"
#include "app/panels/battle/Panel_drfuben.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "testserver/SocialState.h"

using engine::ui::ImageView;
using engine::ui::Widget;
using platform::Json;
namespace np = NetProtocol;

namespace {

// The server entries the panels send to. Requests are looked up by entry, so one sent to the wrong
// entry counts as not sent.
constexpr const char* kFuben = "newgui.PanelFuben.onPanelData";
constexpr const char* kResult = "newgui.PanelFubenResult.onPanelData";
constexpr const char* kGroup = "newgui.PanelFubenGroup.onPanelData";

// Two sources feed these tests. What the server knows, such as cleared dungeons, is put in
// ledger() and reaches the panel when it asks; replies the server would not give by itself are
// pushed straight to the panel. The ledger and the role must be set before the opening or tap that
// asks for data.
class DungeonScreens : public BattleScreenTest {
protected:
    void role(int level, int zs) { roleAttrs({{Const::net_level, level}, {Const::net_zslevel, zs}}); }
    // Cleared before the opening, not after it, so a test can still read the request the opening
    // sends. The ASSERT ends only this helper; the test itself goes on after a failure.
    void openFuben() {
        clearScriptRequests();
        panels().open("Panel_fuben");
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_fuben"));
    }
    // Both logs are emptied first, so requests and notices read afterwards come from this tap or
    // its answer, for which the half second leaves time.
    void tapNow(const std::string& name) {
        clearScriptRequests();
        notices.clear();
        tap(name);
        step(0.5);
    }
    std::vector<std::string> awardTexts(const char* panel, const char* list, const char* label) {
        std::vector<std::string> out;
        std::vector<Widget*> rows = cells(panel, list);
        // When cells() finds no rows, the items of the plain list view are read instead. Hidden
        // rows are left out either way.
        if (rows.empty())
            if (auto* l = dynamic_cast<engine::ui::ListView*>(find(panel, list)))
                for (const auto& item : l->getItems()) rows.push_back(item.get());
        for (Widget* c : rows)
            if (c->isVisible())
                out.push_back(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(c, label))->getString());
        return out;
    }
    engine::Color3B textColour(const char* panel, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        // A widget that is missing or is no text gives an odd colour, so the comparison fails
        // instead of reading through a null pointer.
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
};

TEST_F(DungeonScreens, EachTabAsksAndShowsItsCaseEntriesVouchersAndRewards) {
    role(70, 1);
    // The sweep buttons are shown for a cleared dungeon only, so this has to be on record before
    // the panel asks.
    ledger().fubenCleared.insert(1);
    openFuben();
    EXPECT_EQ(sentTo(kFuben), std::vector<std::string>{R"({"actionid":"freshfb","curid":1})"});
    EXPECT_TRUE(highlighted("btn_xfu"));
    // Dungeon 1 is cleared and open to this role: the sweep buttons and the price.
    EXPECT_TRUE(shown("btn_saod"));
    EXPECT_TRUE(shown("btn_saod2"));
    EXPECT_FALSE(shown("btn_enter"));
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fbsdvcoin"), "20元宝");
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fb_num"), "3/3");
    EXPECT_EQ(textColour("Panel_fuben", "txt_fb_num"), Const::COLOR_GREEN1);
    // The brackets hold the vouchers owned and the number needed, 3 against 1, hence green.
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fbpz"), "进入条件：副本凭证(3/1)");
    EXPECT_EQ(textColour("Panel_fuben", "txt_fbpz"), Const::COLOR_GREEN1);
    EXPECT_EQ(awardTexts("Panel_fuben", "list_items", "txt_item"), (std::vector<std::string>{"1.5万", "1"}));

    struct Case {
        const char* tab;
        int curid, level, zs;
        bool bright;
        const char* line;
    };
    // A dimmed button goes with the unmet need, a bright one with the condition for sweeping. The
    // two btn_ymao rows sit on either side of level 80: at 79 even five rebirths do not help. The
    // second of them also taps a tab that is already chosen.
    const Case cases[] = {
        {"btn_hdun", 2, 70, 0, true, "1转开启扫荡"},
        {"btn_hero", 3, 99, 1, false, "需求:转世2转"},
        {"btn_ymao", 4, 79, 5, false, "需求:80级"},
        {"btn_ymao", 4, 80, 3, true, "通关后开启扫荡"},
        {"btn_skill", 5, 1, 3, true, "4转开启扫荡"},
    };
    for (const Case& c : cases) {
        // Set before the tap, because the tap brings the data that is shown for this role.
        role(c.level, c.zs);
        tapNow(c.tab);
        EXPECT_EQ(sentTo(kFuben), std::vector<std::string>{"{\"actionid\":\"freshfb\",\"curid\":" + std::to_string(c.curid) + "}"})
            << c.tab;
        EXPECT_TRUE(shown("btn_enter")) << c.tab;
        EXPECT_FALSE(shown("btn_saod")) << c.tab;
        EXPECT_EQ(bright("btn_enter"), c.bright) << c.tab;
        EXPECT_EQ(labelOf("Panel_fuben", "txt_fbsdvcoin"), c.line) << c.tab;
        // Bright or dimmed, the enter button asks the server.
        tapNow("btn_enter");
        EXPECT_EQ(sentTo(kFuben), std::vector<std::string>{"{\"actionid\":\"enterfb\",\"curid\":" + std::to_string(c.curid) + "}"})
            << c.tab;
    }
    // The chosen tab again asks again.
    tapNow("btn_skill");
    EXPECT_EQ(sentTo(kFuben), std::vector<std::string>{R"({"actionid":"freshfb","curid":5})"});

    // Used up: no entries left, never fewer than none.
    push("Panel_fuben", {{"cmd", "freshfb"},
                         {"pznum", 0},
                         {"fbinfo", {{"zslv", 0}, {"needlv", 1}, {"sdlv", 0}, {"fcon", 0}, {"fbmax", 3}, {"fbnum", 5}, {"needpz", 1}}}});
    step(0.1);
    // Five of three entries used would be -2; the line stops at 0. No voucher against the one
    // needed turns the second line red as well.
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fb_num"), "0/3");
    EXPECT_EQ(textColour("Panel_fuben", "txt_fb_num"), Const::COLOR_RED1);
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fbpz"), "进入条件：副本凭证(0/1)");
    EXPECT_EQ(textColour("Panel_fuben", "txt_fbpz"), Const::COLOR_RED1);
    // Without fbinfo the lines stay; rewards still change.
    push("Panel_fuben", {{"cmd", "freshfb"}, {"award", {{{"id", 10001}, {"num", 150000000}}}}});
    step(0.1);
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fb_num"), "0/3");
    // Large amounts are shortened with one decimal: 150000000 is 1.5 times a hundred million.
    EXPECT_EQ(awardTexts("Panel_fuben", "list_items", "txt_item"), std::vector<std::string>{"1.5亿"});
}

TEST_F(DungeonScreens, ServerSizedEntryCountsClampInsteadOfWrapping) {
    role(70, 1);
    ledger().fubenCleared.insert(1);
    openFuben();
    struct Case {
        // Kept as Json so that a case can hold doubles and unsigned values beyond the range of a
        // signed 64-bit number.
        Json fbmax, fbnum;
        std::string left;
    };
    // Each number is first brought into the signed 64-bit range, and the difference is held there
    // too. 2^63 becomes 9223372036854775807, less 1 ends in 806; 3 minus a huge negative stays at
    // the maximum; 3 minus a huge positive gives 0. 2147483648 is one more than 32 bits hold and
    // must come through whole, and 2.9 with 0.5 gives the whole number 2.
    const Case cases[] = {
        {1e300, 0, "9223372036854775807"},
        {1e300, -1e300, "9223372036854775807"},
        {3, -1e300, "9223372036854775807"},
        {3, 1e300, "0"},
        {Json(uint64_t{1} << 63), 1, "9223372036854775806"},
        {2147483648.0, 0, "2147483648"},
        {2.9, 0.5, "2"},
    };
    for (const Case& c : cases) {
        push("Panel_fuben", {{"cmd", "freshfb"},
                             {"pznum", 0},
                             {"fbinfo", {{"zslv", 0}, {"needlv", 1}, {"sdlv", 0}, {"fcon", 0}, {"fbmax", c.fbmax}, {"fbnum", c.fbnum}}}});
        step(0.1);
        const std::string line = labelOf("Panel_fuben", "txt_fb_num");
        // Only the part before the slash is compared, which is the count left; the message names
        // both inputs of the failing case.
        EXPECT_EQ(line.substr(0, line.find('/')), c.left) << c.fbmax << " - " << c.fbnum;
    }
}

// A role that has not felled the first dungeon's boss yet is offered its way in, bright, and the
// server refuses to sweep it.
TEST_F(DungeonScreens, AnUnclearedDungeonOffersItsWayInAndNoSweep) {
    // Nothing is entered as cleared, so dungeon 1 lacks just that: level 1 without a rebirth is
    // enough to enter it.
    role(1, 0);
    openFuben();
    EXPECT_TRUE(shown("btn_enter"));
    EXPECT_TRUE(bright("btn_enter"));
    EXPECT_FALSE(shown("btn_saod"));
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fbsdvcoin"), "通关后开启扫荡");
    tapNow("btn_enter");
    EXPECT_EQ(sentTo(kFuben), std::vector<std::string>{R"({"actionid":"enterfb","curid":1})"});
    // The sweep button is hidden, so the request goes to the server directly. That way the
    // server's own refusal is tested and not the panel's.
    net().PushLuaTable(kFuben, platform::Json{{"actionid", "saod"}, {"curid", 1}}.dump());
    step(0.1);
    // The tap above emptied the notices, so this one can only stem from the refused sweep.
    EXPECT_EQ(notices, std::vector<std::string>{"通关后开启扫荡"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuben_result"));
}

TEST_F(DungeonScreens, AGuideInAnyPushIsQueued) {
    role(1, 0);
    openFuben();
    GuideManager& guides = FrameworkModule::current()->guides();
    // Makes sure that neither the role nor the opening has started a guide, otherwise the check
    // after the push would prove nothing.
    EXPECT_FALSE(guides.isGuiding());
    // The command is none that fills the panel; the guide is taken from the reply regardless of
    // it.
    push("Panel_fuben", {{"cmd", "other"}, {"guide", "xueshifb"}});
    step(1);
    EXPECT_TRUE(guides.isGuiding());
    EXPECT_EQ(guides.getCurPanel(), "Panel_fuben");
}

TEST_F(DungeonScreens, TheSweepOpensTheResultBoardAndItsButtonsSendOrOfferTheRecharge) {
    role(70, 1);
    // The third amount is the yuanbao: 20 is short of the 50 that the double claim costs.
    setMoney(0, 0, 20, 0);
    ledger().fubenCleared.insert(1);
    openFuben();
    tapNow("btn_saod2");
    // Only the first request is compared, so others that follow the sweep do not disturb the test.
    EXPECT_EQ(sentTo(kFuben).front(), R"({"actionid":"saod2","curid":1})");
    ASSERT_TRUE(panels().isPanelOpened("Panel_fuben_result"));
    // The server has booked one entry, and the dungeon panel behind the board has followed: 3 - 1
    // = 2.
    EXPECT_EQ(ledger().fubenUsed[1], 1);
    EXPECT_EQ(labelOf("Panel_fuben", "txt_fb_num"), "2/3");
    auto* result = dynamic_cast<ImageView*>(find("Panel_fuben_result", "img_result"));
    EXPECT_EQ(result->getPicture().name(), "img_mshengli.png");
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_title"), "血石副本");
    EXPECT_EQ(awardTexts("Panel_fuben_result", "list_award", "txt_item"), (std::vector<std::string>{"x2", "x1万"}));
    EXPECT_TRUE(shown("btn_1"));
    EXPECT_TRUE(shown("btn_2"));
    EXPECT_TRUE(shown("txt_need"));
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_num"), "10");
    // The countdown starts at 10 when the board opens and loses one each second.
    step(1);
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_num"), "9");

    // 20 yuanbao held, 50 asked: the double claim takes the recharge road and the board stays.
    tapNow("btn_2");
    EXPECT_TRUE(sentTo(kResult).empty());
    EXPECT_EQ(notices, std::vector<std::string>{"元宝不足50"});
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuben_result"));
    tapNow("btn_1");
    // The plain claim costs nothing, so it is sent in spite of the lack of yuanbao and closes the
    // board.
    EXPECT_EQ(sentTo(kResult), std::vector<std::string>{R"({"cmd":"getAward","data":1})"});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuben_result"));
}

TEST_F(DungeonScreens, AHugeRewardListIsDrawnAsFarAsItIsSeen) {
    Json awards = Json::array({"not a reward"});
    // The n-th reward has the amount n, so the text of a row tells which entry it was made from.
    // 9259 stays below ten thousand, where amounts are still written in full.
    for (int i = 0; i < 9259; ++i) awards.push_back({{"name", "金创药"}, {"num", i + 1}});
    push("openPanel", {{"name", "Panel_fuben_result"}, {"event", {{"result", "win"}, {"awards", awards}}}});
    step(0.1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_fuben_result"));
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_fuben_result", "list_award"));
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->getItemCount(), 0u);
    // The bound is generous, twice the size a list may have to be drawn whole; the point is that
    // the count does not grow with the 9259 rewards.
    EXPECT_LE(list->getItemCount(), size_t(Com_listView::kWholeList) * 2) << "every reward drawn at once";
    auto textOf = [](Widget* row) { return dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, "txt_item"))->getString(); };
    // Rows are counted from 1. The first is x1 and not the text entry at the head of the array,
    // which shows that the entry is skipped before counting.
    EXPECT_EQ(textOf(Com_listView::getItemByIndex(list, 1)), "x1");
    // The last reward is drawn when it is asked for; the entry that is no reward is left out.
    Widget* last = Com_listView::getItemByIndex(list, 9259);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(textOf(last), "x9259");
}

TEST_F(DungeonScreens, TheBoardsButtonsCountDownAndPictureFollowItsPushes) {
    // 80 yuanbao cover the 50 that the double claim asks for at the end of this test.
    setMoney(0, 0, 80, 0);
    push("openPanel", {{"name", "Panel_fuben_result"}, {"event", {{"result", "fail"}, {"txt_need", "需要"}}}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_fuben_result"));
    // The opening event names no commands, so neither button has anything to send and both stay
    // hidden.
    EXPECT_FALSE(shown("btn_1"));
    EXPECT_FALSE(shown("btn_2"));
    EXPECT_EQ(dynamic_cast<ImageView*>(find("Panel_fuben_result", "img_result"))->getPicture().name(), "img_mshibai.png");
    // Taken while the button is still hidden and has not been moved; both checks of the shift
    // measure from here.
    const float x = find("Panel_fuben_result", "btn_1")->getPositionX();

    push("Panel_fuben_result", {{"cmd", "btnActs"},
                                {"btnActs", {{"cmds", {{{"cmd", "getDouble"}, {"data", {{"id", 3}}}}}}, {"lua", kResult}, {"nd_vcoin", 50}}}});
    step(0.1);
    EXPECT_TRUE(shown("btn_1"));
    EXPECT_FALSE(shown("btn_2"));
    EXPECT_FALSE(shown("txt_need"));
    // A single button is moved 95 to the right, as the second one beside it is missing.
    EXPECT_FLOAT_EQ(find("Panel_fuben_result", "btn_1")->getPositionX(), x + 95);
    // Set up again: moved once, not twice; board data with a need text shows it after the buttons.
    push("Panel_fuben_result", {{"cmd", "baseData"},
                                {"txt_need", "双倍需要50元宝"},
                                {"btnActs", {{"cmds", {{{"cmd", "getDouble"}, {"data", 3}}}}, {"lua", kResult}, {"nd_vcoin", 50}}}});
    step(0.1);
    // The shift counts from the first place and not from the current one, otherwise this would be
    // x + 190.
    EXPECT_FLOAT_EQ(find("Panel_fuben_result", "btn_1")->getPositionX(), x + 95);
    EXPECT_TRUE(shown("txt_need"));
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_need"), "双倍需要50元宝");

    push("Panel_fuben_result", {{"cmd", "countDown"}, {"seconds", 10}});
    // A very short step lets the push take effect while the first second is still running, so the
    // full 10 can be read.
    step(0.01);
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_num"), "10");
    step(3);
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_num"), "7");
    // Eleven seconds have now passed for a count of ten. It stops at 0 instead of going negative,
    // and the board stays open.
    step(8);
    EXPECT_EQ(labelOf("Panel_fuben_result", "txt_num"), "0");
    // A result that is not a win gets the picture of the defeat, a draw included.
    push("Panel_fuben_result", {{"cmd", "result"}, {"result", "draw"}});
    step(0.1);
    EXPECT_EQ(dynamic_cast<ImageView*>(find("Panel_fuben_result", "img_result"))->getPicture().name(), "img_mshibai.png");

    // Enough yuanbao: the double claim is sent whole to the named entry and the board closes.
    tapNow("btn_1");
    // The data is the 3 of the later push, so setting up the buttons again has replaced the
    // command and not just the layout.
    EXPECT_EQ(sentTo(kResult), std::vector<std::string>{R"({"cmd":"getDouble","data":3})"});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuben_result"));
}

// Adds the group messages to the dungeon tests. They reach the client as binary messages through
// deliver(), while the panel's own data still comes as script replies through push().
class TeamDungeon : public DungeonScreens {
protected:
    // The server opens this panel by a push, and the opening request stays readable because the
    // log is cleared before it.
    void open() {
        clearScriptRequests();
        push("openPanel", {{"name", "Panel_drfuben"}});
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_drfuben"));
    }
    // Valid only while the panel is open, since the pointer is used unchecked.
    Panel_drfuben& screen() { return *dynamic_cast<Panel_drfuben*>(panels().getPanelByName("Panel_drfuben")); }
    void nearTeam(uint32_t actor, int group, const std::string& leader) {
        // The values must be written in just this order, as the reader takes them one after
        // another. The last one, 5000, is shown as the team's power.
        deliver(testserver::Writer(np::cNotifyGroupInfo).u(actor).i(group).z("队").z(leader).i(30).i(101).i(201).i(5000));
        step(0.1);
    }
    size_t sentOf(uint16_t id) const {
        size_t n = 0;
        for (const auto& m : sentMessages())
            if (m.size() >= 2 && ((m[0] << 8) | m[1]) == id) ++n;
        return n;
    }
};

TEST_F(TeamDungeon, ButtonsFollowTheTeamSituation) {
    open();
    EXPECT_EQ(sentTo(kGroup), std::vector<std::string>{R"({"actionid":"askdata","curid":1})"});
    EXPECT_EQ(labelOf("Panel_drfuben", "txt_rtime"), "2/2");
    EXPECT_TRUE(shown("txt_noteam"));
    EXPECT_FALSE(shown("box_myteam"));
    EXPECT_EQ(titleOf(find("Panel_drfuben", "btn_teama")), "创建队伍");
    EXPECT_EQ(titleOf(find("Panel_drfuben", "btn_teamb")), "进入副本");
    EXPECT_FALSE(highlighted("btn_teama"));
    // Without a team and with none nearby the second button enters directly, so one may go in
    // alone.
    tapNow("btn_teamb");
    EXPECT_EQ(sentTo(kGroup), std::vector<std::string>{R"({"actionid":"enterfb","curid":1})"}) << "alone";

    // A team nearby: join it, after choosing it.
    nearTeam(7001, 55, "甲");
    EXPECT_FALSE(shown("txt_noteam"));
    EXPECT_TRUE(shown("box_myteam"));
    EXPECT_EQ(titleOf(find("Panel_drfuben", "btn_teamb")), "加入队伍");
    auto rows = cells("Panel_drfuben", "list_myteam");
    // Checked with ASSERT because the first row is tapped further down.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(textIn("Panel_drfuben", "list_myteam", "txt_t_name"), "队长:甲");
    EXPECT_EQ(textIn("Panel_drfuben", "list_myteam", "txt_t_power"), "战力:5000");
    EXPECT_EQ(dynamic_cast<ImageView*>(inBox("Panel_drfuben", "list_myteam", "img_t_head"))->getPicture().name(), "head_ffs.png");
    // Counted before and after the tap, so join requests sent earlier do not matter.
    const size_t joins = sentOf(np::cReqJoinGroup);
    tapNow("btn_teamb");
    EXPECT_EQ(sentOf(np::cReqJoinGroup), joins) << "no team chosen: nothing is sent";
    EXPECT_EQ(notices, std::vector<std::string>{"请先选择要加入的队伍"});
    tap(rows[0]);
    step(0.5);
    // The tap on the row stores the group's number, and the join request below has to carry that
    // same 55.
    EXPECT_EQ(screen().curGroup(), 55);
    tapNow("btn_teamb");
    EXPECT_EQ(sentInts(np::cReqJoinGroup, 1).back(), std::vector<int32_t>{55});
    // The chosen team leaves: the choice goes with it.
    deliver(testserver::Writer(np::cNotifyGroupInfo).u(7001).i(0).z("").z("").i(0).i(0).i(0).i(0));
    step(0.1);
    // A choice left standing would let the button ask for a team that is gone.
    EXPECT_EQ(screen().curGroup(), 0);
    EXPECT_TRUE(shown("txt_noteam"));

    tapNow("btn_teama");
    EXPECT_EQ(sentInts(np::cReqCreateGroup, 1).back(), std::vector<int32_t>{0});
    // The server's answer makes the own team: leave and enter.
    deliver(testserver::social::groupInfoChange(9, "队", "我", {{"我", 30, 101, 201, 800}, {"乙", 20, 100, 200, 700}}));
    step(0.1);
    EXPECT_EQ(titleOf(find("Panel_drfuben", "btn_teama")), "退出队伍");
    EXPECT_EQ(titleOf(find("Panel_drfuben", "btn_teamb")), "进入副本");
    EXPECT_TRUE(shown("box_myteam"));
    EXPECT_FALSE(shown("txt_noteam"));
    // Fetched again, because the rows held so far belong to the former contents of the list.
    rows = cells("Panel_drfuben", "list_myteam");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(rows[1], "txt_t_name"))->getString(), "乙");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(rows[0], "txt_t_power"))->getString(), "战力:800");
    const size_t leaves = sentOf(np::cReqLeaveGroup);
    tapNow("btn_teama");
    // Exactly one more than before: a single tap must not ask to leave twice.
    EXPECT_EQ(sentOf(np::cReqLeaveGroup), leaves + 1);
}

TEST_F(TeamDungeon, DifficultiesAskEachTimeAndEntriesNeverGoBelowNone) {
    open();
    // The second round taps a difficulty that is already chosen. It has to ask again, as the
    // entries may have changed meanwhile.
    for (int k = 0; k < 2; ++k) {
        tapNow("btn_kunnan");
        EXPECT_EQ(sentTo(kGroup), std::vector<std::string>{R"({"actionid":"askdata","curid":3})"});
    }
    EXPECT_EQ(screen().curIndex(), 3);
    EXPECT_EQ(dynamic_cast<ImageView*>(find("Panel_drfuben", "img_kntype"))->getPicture().name(), "img_kunnan.png");
    EXPECT_TRUE(highlighted("btn_kunnan"));
    push("Panel_drfuben", {{"cmd", "resdata"}, {"fbinfo", {{"fbmax", 2}, {"fbnum", 2}}}});
    step(0.1);
    EXPECT_EQ(labelOf("Panel_drfuben", "txt_rtime"), "0/2");
    // Three used of two would be -1; the line stays at 0/2 just as with two used.
    push("Panel_drfuben", {{"cmd", "resdata"}, {"fbinfo", {{"fbmax", 2}, {"fbnum", 3}}}});
    step(0.1);
    EXPECT_EQ(labelOf("Panel_drfuben", "txt_rtime"), "0/2");
    // A reply with another command is ignored even though it carries fbinfo; if it were read, the
    // line would say 9/9.
    push("Panel_drfuben", {{"cmd", "other"}, {"fbinfo", {{"fbmax", 9}, {"fbnum", 0}}}});
    step(0.1);
    EXPECT_EQ(labelOf("Panel_drfuben", "txt_rtime"), "0/2");
}

}  // namespace
