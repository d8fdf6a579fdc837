// The member list, the applicant review and the overview with the donation dialog in the running
// client, against the guild world's messages.
#include "GuildFixture.h"

#include <cstdint>
#include <limits>

#include "app/core/Const.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"

namespace {

using guildtest::Lines;
using platform::Json;
namespace gw = testserver::guild;

// Plays guild scenes against the running client: a test writes the own role's guild and title,
// delivers server messages built from g_, taps controls, then reads back the shown texts and the
// requests sent. g_ is the one guild behind those messages, so a test that changes it must deliver
// it again before the panels can show the change. requests() returns what was sent since its last
// call, which is why tests also call it bare to discard earlier traffic. The role's record is set
// before a panel opens, and the server's answer is delivered after the panel has asked for it.
class GuildMemberTest : public guildtest::GuildTest {
protected:
    void SetUp() override {
        GuildTest::SetUp();
        g_.name = "龙腾四海";
        g_.leader = "会长甲";
        g_.level = 3;
        // More gathered than needed, so the overview has to cap the funds: 1200 of 1000 reads
        // "1000/1000".
        g_.exp = 1200;
        g_.needExp = 1000;
        g_.pt = 650;
        auto m = [](std::string n, int title, int online, int enter) {
            gw::Member x;
            x.name = std::move(n);
            x.title = title;
            x.online = online;
            x.entertime = enter;
            return x;
        };
        g_.members = {m("会长甲", Const::GUILD_LEADER, 1, 0), m("副会乙", Const::GUILD_DEPUTY, 1, 0),
                      m(game::vars().chrName, Const::GUILD_DEPUTY, 1, 0)};
        // Seven offline members bring the total to ten, one more than a page holds. Their
        // entertimes run from 1000 to 1006, so 众6 leads the offline ones and 众0 ends up alone on
        // page two.
        for (int i = 0; i < 7; ++i) g_.members.push_back(m("众" + std::to_string(i), Const::GUILD_MEMBER, 0, 1000 + i));
        for (int i = 0; i < 5; ++i) g_.applicants.push_back(m("申" + std::to_string(i), 0, 1, 0));
    }
    void record() {
        deliver(gw::guildInfo(g_));
        step(0.1);
    }
    void members() {
        // Kind 101 carries the members; the review test asks for and delivers kind 100 to get the
        // applicants.
        deliver(gw::memberList(g_, 101));
        step(0.2);
    }
    // Titles in list order, so a comparison checks the order of the actions as well. A missing
    // list gives an empty result.
    std::vector<std::string> actionTitles() {
        Lines out;
        auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_guild_member", "list_actions"));
        if (!list) return out;
        for (const auto& item : list->getItems())
            if (auto* b = dynamic_cast<engine::ui::Button*>(item.get())) out.push_back(b->getTitleText());
        return out;
    }
    // Reaches the tappable row through its name text. The index counts the visible rows of the
    // current page, not the whole member list.
    engine::ui::Widget* memberRow(size_t i) {
        engine::ui::Widget* name = rowControl("Panel_guild_member", "page_member", "txt_name", i);
        return name ? dynamic_cast<engine::ui::Widget*>(name->getParent()) : nullptr;
    }
    gw::Guild g_;
};

TEST_F(GuildMemberTest, MembersInOrderOnPagesWithTheActionsOfTheOwnTitle) {
    belong("龙腾四海", Const::GUILD_DEPUTY);
    record();
    requests();
    panels().open("Panel_guild_member");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"ListGuildMember 龙腾四海 101"});
    members();
    EXPECT_EQ(text("txt_page"), "页码：1/2") << "ten members, nine a page";
    const Lines names = rows("Panel_guild_member", "page_member", "txt_name");
    // Stops the test here on a wrong count, because the fixed indexes below would read past the
    // end.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], "会长甲");
    EXPECT_EQ(names[3], "众6") << "offline members by the later entertime";
    EXPECT_EQ(rows("Panel_guild_member", "page_member", "txt_title")[0], "会长");
    EXPECT_EQ(rows("Panel_guild_member", "page_member", "txt_online")[0], "在线");
    // Two characters of three UTF-8 bytes each. The rest of the text depends on the current time
    // and is left out.
    EXPECT_EQ(rows("Panel_guild_member", "page_member", "txt_online")[3].substr(0, 6), "离线") << "an old time";

    struct Case {
        size_t row;
        Lines actions;
    };
    // The own title is deputy here, so what differs between the cases is the title of the tapped
    // member.
    const Case cases[] = {
        {0, {"查  看", "聊  天"}},                          // the leader
        {1, {"查  看", "聊  天", "剔出公会", "设为会员"}},  // another deputy
        {3, {"查  看", "聊  天", "剔出公会"}},              // a member
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        step(0.4);
        tap(memberRow(c.row));
        EXPECT_TRUE(shown("box_actions"));
        EXPECT_EQ(actionTitles(), c.actions);
    }
    // Oneself: look and chat only.
    for (size_t r = 0; r < 3; ++r)
        if (rows("Panel_guild_member", "page_member", "txt_name")[r] == game::vars().chrName) {
            // The own row is found by name. As one deputy on another it would also offer expelling
            // and making member; being oneself must take both away.
            step(0.4);
            tap(memberRow(r));
            EXPECT_EQ(actionTitles(), (Lines{"查  看", "聊  天"}));
        }

    // Make member: at once, then the list again. Expel: after the question.
    step(0.4);
    tap(memberRow(1));
    // Drops earlier requests, so that the next check sees what the action button alone sends.
    requests();
    tap(find("Panel_guild_member", "btn_action_4"));
    EXPECT_FALSE(shown("box_actions"));
    EXPECT_EQ(requests(), (Lines{"ChangeTitle 龙腾四海 副会乙 102", "ListGuildMember 龙腾四海 101"}));
    step(0.4);
    tap(memberRow(3));
    tap(find("Panel_guild_member", "btn_action_3"));
    // Nothing may leave before the question is answered. The title change and the new list request
    // follow the confirmation, with title 1 standing for expelled.
    EXPECT_EQ(requests(), Lines{});
    EXPECT_TRUE(open("Panel_prompt"));
    confirm();
    EXPECT_EQ(requests(), (Lines{"ChangeTitle 龙腾四海 众6 1", "ListGuildMember 龙腾四海 101"}));

    // An offline member cannot be looked at.
    step(0.4);
    tap(memberRow(3));
    notices();
    tap(find("Panel_guild_member", "btn_action_1"));
    EXPECT_EQ(notices(), Lines{"玩家不在线，无法查看"});

    step(0.4);
    tap(find("Panel_guild_member", "btn_right"));
    step(0.5);
    EXPECT_EQ(text("txt_page"), "页码：2/2");
    EXPECT_EQ(rows("Panel_guild_member", "page_member", "txt_name"), Lines{"众0"}) << "the other eight rows hidden";
    // The same ten members arrive again while page two is shown, so a reset to the first page
    // would be noticed.
    members();
    EXPECT_EQ(text("txt_page"), "页码：2/2") << "a refresh keeps the page";
    // A copy is emptied so that g_ keeps its members. The panel still stands on page two, so the
    // page number has to fall back to 0 as well.
    gw::Guild none = g_;
    none.members.clear();
    deliver(gw::memberList(none, 101));
    step(0.2);
    EXPECT_EQ(text("txt_page"), "页码：0/0") << "no member";
    EXPECT_TRUE(rows("Panel_guild_member", "page_member", "txt_name").empty());
}

TEST_F(GuildMemberTest, ReviewNeedsADeputyAndSendsOneOrAll) {
    // A plain member can open the panel and get the list; the right is tested when a button is
    // tapped.
    belong("龙腾四海", Const::GUILD_MEMBER);
    record();
    requests();
    panels().open("Panel_guild_shenhe");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"ListGuildMember 龙腾四海 100"});
    deliver(gw::memberList(g_, 100));
    step(0.2);
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_guild_shenhe", "list_member"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getItems().size(), 5u);
    // Kept for the taps below. No further list is delivered in this test, so the row is not
    // rebuilt in between.
    engine::ui::Widget* first = list->getItems()[0].get();
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(first, "txt_name"))->getString(), "申0");

    notices();
    tap(engine::ui::Widget::seekWidgetByName(first, "btn_ok"));
    EXPECT_EQ(notices(), Lines{"对不起，您没有权限！"});
    tap(find("Panel_guild_shenhe", "btn_ok_all"));
    EXPECT_EQ(requests(), Lines{}) << "a member sends nothing";

    // The title changes in the role's record while the panel stays open and no event is sent, so
    // the next tap must read the title afresh.
    belong("龙腾四海", Const::GUILD_DEPUTY);
    // Outlasts the second for which a tapped button rests.
    step(1.1);
    tap(engine::ui::Widget::seekWidgetByName(first, "btn_refuse"));
    EXPECT_EQ(requests(), (Lines{"ChangeTitle 龙腾四海 申0 0", "ListGuildMember 龙腾四海 100"}));
    tap(engine::ui::Widget::seekWidgetByName(first, "btn_refuse"));
    EXPECT_EQ(requests(), Lines{}) << "the button rests a second";
    tap(find("Panel_guild_shenhe", "btn_ok_all"));
    Lines all;
    // One title change per applicant in list order, then a single list request. 申0 is still among
    // them although just refused, since no new list has arrived.
    for (int i = 0; i < 5; ++i) all.push_back("ChangeTitle 龙腾四海 申" + std::to_string(i) + " 102");
    all.push_back("ListGuildMember 龙腾四海 100");
    EXPECT_EQ(requests(), all);
    tap(find("Panel_guild_shenhe", "btn_refuse_all"));
    EXPECT_EQ(requests().front(), "ChangeTitle 龙腾四海 申0 0") << "refusing all sends the same title as one";
}

TEST_F(GuildMemberTest, OverviewNoticeModesFundsAndRights) {
    belong("龙腾四海", Const::GUILD_LEADER);
    // Must be empty before the record is delivered, because the notice decides whether the panel
    // starts in edit or view mode.
    g_.notice = "";
    record();
    requests();
    clearScriptRequests();
    panels().open("Panel_guild_info");
    step(0.3);
    EXPECT_EQ(requests(), Lines{"GetGuildInfo 龙腾四海 0"});
    record();
    EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData").back(),
              (Json{{"cmd", "getGuildAttr"}, {"guildLv", 3}, {"src", "Panel_guild_info"}}));
    EXPECT_EQ(text("txt_maxhp"), "600") << "the attributes of this level";
    EXPECT_EQ(text("txt_nxtmaxhp"), "800") << "and of the next";
    auto value = [this](const char* box) {
        auto* t = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(find("Panel_guild_info", box), "txt_value"));
        return t ? t->getString() : "<none>";
    };
    EXPECT_EQ(value("box_name"), "龙腾四海");
    EXPECT_EQ(value("box_money"), "1000/1000") << "funds gathered beyond the need";
    EXPECT_EQ(value("box_gongxian"), "650");
    EXPECT_EQ(value("box_num"), "10/50");
    // An empty notice: edit mode, and confirming an empty input stays there.
    EXPECT_TRUE(shown("input_gonggao"));
    EXPECT_FALSE(shown("txt_gonggao"));
    EXPECT_EQ(text("btn_edit"), "确  认");
    requests();
    tap(find("Panel_guild_info", "btn_edit"));
    // Three strings follow the request's name: the guild, an empty one and the notice. With the
    // notice empty too, the line ends in two blanks.
    EXPECT_EQ(requests(), (Lines{"SetGuildInfo 龙腾四海  ", "GetGuildInfo 龙腾四海 0"}));
    EXPECT_EQ(text("btn_edit"), "确  认");
    EXPECT_TRUE(shown("input_gonggao"));
    // A notice: view mode; edit and confirm send it.
    g_.notice = "集合";
    record();
    EXPECT_EQ(text("btn_edit"), "编  辑");
    EXPECT_EQ(text("txt_gonggao"), "集合");
    step(0.4);
    tap(find("Panel_guild_info", "btn_edit"));
    EXPECT_TRUE(shown("input_gonggao"));
    dynamic_cast<engine::ui::TextField*>(find("Panel_guild_info", "input_gonggao"))->setString("新公告");
    step(0.4);
    tap(find("Panel_guild_info", "btn_edit"));
    EXPECT_EQ(requests(), (Lines{"SetGuildInfo 龙腾四海  新公告", "GetGuildInfo 龙腾四海 0"}));
    // No record was delivered since the confirmation and g_ still says "集合", so the panel shows
    // the typed text without waiting for the server.
    EXPECT_EQ(text("txt_gonggao"), "新公告");
    EXPECT_TRUE(shown("btn_shenhe"));
    panels().close("Panel_guild_info");
    step(1);

    // The leader's case is covered above. A deputy keeps the review button but loses editing, and
    // a member has neither.
    for (int title : {Const::GUILD_DEPUTY, Const::GUILD_MEMBER}) {
        SCOPED_TRACE(title);
        belong("龙腾四海", title);
        panels().open("Panel_guild_info");
        step(0.3);
        record();
        EXPECT_EQ(shown("btn_shenhe"), title == Const::GUILD_DEPUTY);
        EXPECT_FALSE(shown("btn_edit"));
        EXPECT_TRUE(shown("txt_gonggao"));
        panels().close("Panel_guild_info");
        step(1);
    }
}

TEST_F(GuildMemberTest, DonationsLeftInTheirColours) {
    clearScriptRequests();
    panels().open("Panel_donate");
    step(0.3);
    EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData").front(), (Json{{"cmd", "getDonateNum"}, {"src", "Panel_donate"}}));
    EXPECT_EQ(text("txt_num"), "3/3");
    EXPECT_EQ(colour("txt_num"), engine::Color3B(0, 0xFF, 0));
    struct Case {
        int num, maxNum;
        std::string text;
        engine::Color3B colour;
    };
    // Left is the maximum less the number used, never below zero: 5 used of 3 gives "0/3", not
    // "-2/3". Green turns to red once nothing is left.
    for (const Case& c : {Case{2, 3, "1/3", {0, 0xFF, 0}}, Case{3, 3, "0/3", {0xFF, 0, 0}}, Case{5, 3, "0/3", {0xFF, 0, 0}}}) {
        push("Panel_donate", {{"cmd", "getDonateNum"}, {"num", c.num}, {"maxNum", c.maxNum}});
        EXPECT_EQ(text("txt_num"), c.text);
        EXPECT_EQ(colour("txt_num"), c.colour);
    }
    clearScriptRequests();
    // The number of the tapped box travels as "ind", so box_2 must send 2.
    tap(engine::ui::Widget::seekWidgetByName(find("Panel_donate", "box_2"), "btn_juanxian"));
    EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData").front(), (Json{{"cmd", "guildDonate"}, {"ind", 2}, {"src", "Panel_donate"}}));
}

TEST_F(GuildMemberTest, ServerSizedTitlesAreClampedNotWrappedIntoRights) {
    struct Case {
        int64_t title;
        bool edit, review;  // the leader's notice editing, the deputy's review of applicants
    };
    // Clamping turns the oversized titles into the largest int, which ranks above a deputy but is
    // not the leader's title: review without editing. The negative one becomes the smallest int
    // and has neither right.
    const Case cases[] = {
        {Const::GUILD_LEADER, true, true},
        {Const::GUILD_MEMBER, false, false},
        // 2^32 + 1000 and 2^32 + 102 end in a leader's and a member's title when cut to 32 bits.
        {(int64_t{1} << 32) + Const::GUILD_LEADER, false, true},
        {(int64_t{1} << 32) + Const::GUILD_MEMBER, false, true},
        {-(int64_t{1} << 32) + Const::GUILD_LEADER, false, false},
        {std::numeric_limits<int64_t>::max(), false, true},
    };
    g_.notice = "集合";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        me().setNetValue(native::net_guild_name, std::string("龙腾四海"));
        // Set directly, because belong() takes an int and would cut the value before the client
        // sees it.
        me().setNetValue(native::net_guild_title, c.title);
        record();
        panels().open("Panel_guild_info");
        step(0.3);
        record();
        EXPECT_EQ(shown("btn_edit"), c.edit);
        EXPECT_EQ(shown("btn_shenhe"), c.review);
        panels().close("Panel_guild_info");
        step(1);
    }
}

}  // namespace
