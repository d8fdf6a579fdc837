// The guild window in the running client: the browser and the tabs switching as the membership
// changes, the guild lists' order, pages and actions, the creation dialog and leaving.
#include "GuildFixture.h"

#include "app/core/Const.h"

namespace {

using guildtest::Lines;
using platform::Json;

// Opens the guild feature for the role before the test body runs. The tests set the membership
// with belong() or report() and then read which panels are open, what was requested and which
// notices appeared.
class GuildWindowTest : public guildtest::GuildTest {
protected:
    void SetUp() override {
        GuildTest::SetUp();
        // The guild system is open for the role.
        push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_guild", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    }
    // An empty object is turned into an event without data, so that a plain opening and one that
    // names a tab take different forms.
    void openWindow(Json data = Json::object()) {
        panels().open("Panel_guild", data.empty() ? PanelEvent{} : PanelEvent(data));
        step(0.5);
    }
};

// Changes the membership under an open window, which must swap the browser for the tabs and back
// without being closed.
TEST_F(GuildWindowTest, CreateEnterAndQuitSwitchWithoutAReopen) {
    belong("", 0);
    openWindow();
    EXPECT_TRUE(open("Panel_guild_all"));
    EXPECT_FALSE(shown("guild_tabs"));
    EXPECT_FALSE(open("Panel_guild_info"));

    report("龙腾四海", Const::GUILD_MEMBER);  // the application was accepted
    EXPECT_FALSE(open("Panel_guild_all"));
    EXPECT_TRUE(shown("guild_tabs"));
    EXPECT_TRUE(open("Panel_guild_info"));
    EXPECT_TRUE(highlighted("tab_1"));

    tap(find("Panel_guild", "tab_7"));
    step(0.3);
    EXPECT_TRUE(open("Panel_guild_log"));
    EXPECT_FALSE(open("Panel_guild_info")) << "one tab screen at a time";

    // The log is the tab screen open at this point, so leaving the guild has to close the current
    // screen and not just the first tab's.
    report("", 0);  // expelled
    EXPECT_FALSE(shown("guild_tabs"));
    EXPECT_FALSE(open("Panel_guild_log"));
    EXPECT_TRUE(open("Panel_guild_all"));

    report("新公会", Const::GUILD_LEADER);  // founded
    EXPECT_TRUE(open("Panel_guild_info"));
    EXPECT_FALSE(open("Panel_guild_all"));
    EXPECT_TRUE(open("Panel_guild")) << "the same window all along";

    // The screens are panels of their own, so closing the window has to take the one still open
    // along with it.
    panels().close("Panel_guild");
    step(1);
    for (const char* p : {"Panel_guild_info", "Panel_guild_all", "Panel_guild_log"}) EXPECT_FALSE(open(p)) << p;
}

TEST_F(GuildWindowTest, AMemberOpensOnTheTabGivenElseTheOverview) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    openWindow({{"tab", 3}});
    EXPECT_TRUE(open("Panel_guild_depot"));
    EXPECT_FALSE(open("Panel_guild_info"));
    EXPECT_FALSE(open("Panel_guild_all"));
    panels().close("Panel_guild");
    step(1);
    EXPECT_FALSE(open("Panel_guild_depot"));
    openWindow({{"tab", 12}});
    EXPECT_TRUE(open("Panel_guild_info")) << "a tab out of range opens the first";
}

// Covers the request made on opening, the sort order, the actions of a row and the page kept over
// a refresh.
TEST_F(GuildWindowTest, BrowserOrderPagesAndActionTexts) {
    belong("", 0);
    requests();
    panels().open("Panel_guild_all");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"ListGuild 0"}) << "asked while the screen is built";
    EXPECT_EQ(text("txt_page"), "页码：0/0") << "before the first list";
    list({});
    EXPECT_EQ(text("txt_page"), "页码：1/1") << "an empty list is one empty page";

    std::vector<guildtest::gw::Guild> guilds;
    // Eight guilds of level 1 fill the front of the list, and the three strong ones come last, so
    // the first rows are right only if the client sorts. Eleven guilds at 8 rows to a page make
    // two pages.
    for (int i = 0; i < 8; ++i) guilds.push_back(guildOf("会" + std::to_string(i), 1, 1));
    guilds.push_back(guildOf("b", 5, 3));
    guilds.push_back(guildOf("a", 5, 3));
    guilds.push_back(guildOf("c", 5, 4));
    // The flags go by the order in which the guilds are sent, not by the sorted one: index 8 is b,
    // which ends up in row 1.
    list(guilds, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    const Lines page1 = rows("Panel_guild_all", "page_guild", "txt_name");
    ASSERT_EQ(page1.size(), 8u);
    // All three have level 5. c leads with 4 members; b and a tie at 3, and the name decides.
    EXPECT_EQ(Lines(page1.begin(), page1.begin() + 3), (Lines{"c", "b", "a"})) << "level, members, then the greater name";
    EXPECT_EQ(rows("Panel_guild_all", "page_guild", "txt_num")[0], "4/50");
    const Lines actions = rows("Panel_guild_all", "page_guild", "txt_action");
    EXPECT_EQ(actions[0], "申请加入");
    EXPECT_EQ(actions[1], "撤销申请") << "b has the pending application";
    EXPECT_EQ(colour("txt_action"), engine::Color3B(0x36, 0xFF, 0x00));

    requests();
    tap(rowControl("Panel_guild_all", "page_guild", "txt_action", 0));
    EXPECT_EQ(requests(), Lines{"JoinGuild c 0"});
    tap(rowControl("Panel_guild_all", "page_guild", "txt_action", 1));
    EXPECT_EQ(requests(), Lines{"LeaveGuild b"}) << "withdraws the application";

    tap(find("Panel_guild_all", "btn_right"));
    step(0.5);
    EXPECT_EQ(text("txt_page"), "页码：2/2");
    EXPECT_EQ(rows("Panel_guild_all", "page_guild", "txt_name").size(), 3u) << "the last page hides its empty rows";
    list(guilds);
    EXPECT_EQ(text("txt_page"), "页码：2/2") << "a refresh keeps the page";
}

TEST_F(GuildWindowTest, ActionTapsOfDissolvedGuildsAndMembers) {
    belong("", 0);
    panels().open("Panel_guild_all");
    step(0.3);
    list({guildOf("甲", 3, 1, "")});
    EXPECT_TRUE(rows("Panel_guild_all", "page_guild", "txt_name").empty()) << "a guild without a leader is not listed";
    list({guildOf("乙", 3, 2)});
    // A guild whose leader has gone, as the guild details can leave it.
    net().state().mGuildList.push_back({});
    net().state().mGuildList.back().mName = "散了";
    net().state().mGuildList.back().mMemberNumber = 1;
    deliver(guildtest::gw::listEnd());
    step(0.1);
    EXPECT_EQ(rows("Panel_guild_all", "page_guild", "txt_action"), (Lines{"申请加入", "无法申请"}));
    requests();
    notices();
    tap(rowControl("Panel_guild_all", "page_guild", "txt_action", 1));
    EXPECT_EQ(notices(), Lines{"该公会已解散"});
    // The list is not sent again, so the row was drawn for a player without a guild. The refusal
    // therefore comes from a check at the tap.
    belong("乙", Const::GUILD_MEMBER);
    step(0.4);
    tap(rowControl("Panel_guild_all", "page_guild", "txt_action", 0));
    EXPECT_EQ(notices(), Lines{"您已经拥有公会了"});
    EXPECT_EQ(requests(), Lines{});
}

// One dialog serves all the cases, so the accepted name, which closes it, has to come last. Seven
// characters are the longest name allowed by "fewer than 8".
TEST_F(GuildWindowTest, CreateDialogChecks) {
    belong("", 0);
    panels().open("Panel_guild_create");
    step(0.3);
    struct Case {
        std::string name;
        int title;
        Lines sent, notices;
        bool stays;
    };
    const Case cases[] = {
        {"好会", Const::GUILD_MEMBER, {}, {"退出公会后才能创建"}, true},
        {"", 0, {}, {"公会名称不能为空，且要小于<font color='#00FF00'>8</font>个字！"}, true},
        {"坏#会", 0, {}, {}, true},  // the sender's prompt, then closed
        {"一二三四五六七", 0, {"CreateGuild 一二三四五六七 0"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The guild name stays empty even in the first case; the title alone makes the dialog
        // refuse a player as a member.
        belong("", c.title);
        requests();
        notices();
        type("Panel_guild_create", c.name);
        step(0.4);
        tap(find("Panel_guild_create", "btn_ok"));
        step(0.5);
        EXPECT_EQ(requests(), c.sent);
        EXPECT_EQ(notices(), c.notices);
        EXPECT_EQ(open("Panel_guild_create"), c.stays);
        if (open("Panel_prompt")) {
            EXPECT_EQ(c.name, "坏#会") << "only characters not allowed are prompted";
            // Closed here so that the prompt is gone before the next case types into the dialog.
            panels().close("Panel_prompt");
            step(0.5);
        }
    }
}

// Quitting sends the same LeaveGuild request that withdraws an application in the browser, but
// only after the question is confirmed.
TEST_F(GuildWindowTest, LeavingAsksFirstAndRefusesWhenAlreadyOut) {
    belong("龙腾四海", Const::GUILD_MEMBER);
    panels().open("Panel_guild_list");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"ListGuild 0"});
    list({guildOf("龙腾四海", 3, 2)});
    EXPECT_FALSE(shown("txt_action")) << "tab 8 rows have no action";
    tap(find("Panel_guild_list", "btn_quit"));
    EXPECT_EQ(requests(), Lines{}) << "asks first";
    confirm();
    EXPECT_EQ(requests(), Lines{"LeaveGuild 龙腾四海"});
    // Membership ends while the panel stays open. The question still comes up, and the refusal
    // follows only on confirming.
    belong("", 0);
    step(0.4);
    tap(find("Panel_guild_list", "btn_quit"));
    // Empties the notices between the tap and the answer, so the one expected below must come from
    // confirming.
    notices();
    confirm();
    EXPECT_EQ(requests(), Lines{});
    EXPECT_EQ(notices(), Lines{"您已经退出了公会"});
}

}  // namespace
