// The team window in the running client: the rows of each tab, the buttons in and out of a team,
// and the three request settings as the network client's auto-answer reads them.
#include "TeamScreensFixture.h"

#include <set>

#include "app/session/UserConfig.h"
#include "app/manager/LayerManager.h"
#include "app/panels/social/Panel_group.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/CheckBox.h"

namespace {

using platform::Json;
using socialtest::Lines;
using engine::ui::Widget;
namespace social = testserver::social;

// The near teams and settings are read from the client's own stores, while a change of the own
// team is delivered as a server message. Requests are checked through reqs(), which empties its
// record like notices() does.
class GroupScreenTest : public teamtest::TeamScreensTest {
protected:
    Panel_group* open() { return openScreen<Panel_group>("Panel_group"); }
    // Finds the window without opening it. names() uses the result unchecked, so the window has to
    // be open by then.
    Panel_group* panel() { return dynamic_cast<Panel_group*>(panels().getPanelByName("Panel_group")); }
    void tab(const char* name) {
        step(0.4);
        tap(find("Panel_group", name));
        step(0.1);
    }
    // Several boxes hold widgets with the same name, such as lst_tmembers, so a lookup has to
    // start from the box that is meant. A search over the whole panel could return the list of a
    // hidden tab.
    Widget* inBox(const char* box, const char* name) {
        Widget* b = find("Panel_group", box);
        return b ? Widget::seekWidgetByName(b, name) : nullptr;
    }
    void press(const char* box, const char* name) {
        step(0.4);
        tap(inBox(box, name));
    }
    // List items count from 1 while rows() counts from 0, so row(box, 2) shows rows()[1].
    Widget* row(const char* box, int k) { return Com_listView::getItemByIndex(inBox(box, "lst_tmembers"), k); }
    // The star marks the leader, which lets one comparison check both the order and the mark.
    Lines names() {
        Lines out;
        for (const auto& r : panel()->rows()) out.push_back(r.name + (r.leader ? "*" : ""));
        return out;
    }
    static std::set<std::string> asSet(const Lines& l) { return {l.begin(), l.end()}; }
    // An empty member list is sent with team id 0 instead of 9. The members all get level 20,
    // which the first row's text is checked against.
    void team(const std::string& leader, const std::vector<std::string>& members) {
        std::vector<social::Member> m;
        for (const auto& n : members) m.push_back({n, 20, 100, 200, 5000});
        deliver(social::groupInfoChange(members.empty() ? 0 : 9, "队", leader, m));
        step(0.05);
    }
    // The store is keyed by the player, not by the team, so several players can bring in the same
    // team. Writing to it raises no event; a window that is already open needs teamChanged()
    // afterwards.
    void nearTeam(uint32_t actor, int id, const std::string& leader) {
        NearGroup g;
        g.group_id = id;
        g.group_leader = leader;
        g.group_job = 101;
        g.group_gender = 201;
        g.group_lv = 40;
        net().lasting().nearByGroupInfo[actor] = g;
    }
    void teamChanged() {
        net().DispatchEvent(Notify::EVENT_GROUP_LIST_CHANGED, {{"type", 0}});
        step(0.05);
    }
};

TEST_F(GroupScreenTest, OwnTeamPutsTheLeaderFirstAndTheButtonFollowsTheTeam) {
    Panel_group* p = open();
    ASSERT_TRUE(p);
    EXPECT_TRUE(shownIn("Panel_group", "box_myteam"));
    EXPECT_FALSE(shownIn("Panel_group", "box_nearteam"));
    EXPECT_EQ(textOf("Panel_group", "btn_disgroup"), "创建队伍");
    EXPECT_FALSE(inBox("box_myteam", "lst_tmembers")->isVisible()) << "no team, no list";
    press("box_myteam", "btn_disgroup");
    EXPECT_EQ(reqs(), Lines{"CreateGroup 0"});

    // The leader is given as the second member on purpose, so the expected order shows that he was
    // moved to the front.
    team("乙", {"甲", "乙", "丙"});
    EXPECT_EQ(names(), (Lines{"乙*", "甲", "丙"})) << "redrawn on the team change, leader first";
    EXPECT_EQ(textOf("Panel_group", "btn_disgroup"), "解散队伍");
    Widget* first = row("box_myteam", 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(textIn(first, "txt_glevel"), "LV: 20");
    EXPECT_TRUE(Widget::seekWidgetByName(first, "img_leader")->isVisible());
    EXPECT_FALSE(Widget::seekWidgetByName(row("box_myteam", 2), "img_leader")->isVisible());
    press("box_myteam", "btn_disgroup");
    press("box_myteam", "btn_leavegroup");
    // With a team both buttons send the same request, although their captions differ.
    EXPECT_EQ(reqs(), (Lines{"LeaveGroup", "LeaveGroup"}));

    // The leader's name matches no member, and the first row still gets the leader mark.
    team("无人", {"甲", "乙"});
    EXPECT_EQ(names(), (Lines{"甲*", "乙"})) << "a leader of no member keeps the order";
}

// Job and gender come from the wire: any pair gets its head or none, without overflowing on the
// way (the sanitizer tree reports the overflow of a job of 1668966914).
TEST(GroupHeads, AnyJobAndGenderGetTheirHeadOrNone) {
    struct Case {
        int32_t job, gender;
        std::string head;
    };
    // Heads exist for jobs 100 to 102 with gender 200 or 201. The gender picks the m or f and the
    // job the letters after it, so 101 with 200 gives head_mfs.png. The rows 99, 103, 199 and 202
    // lie just outside, and the rest are at or near the ends of the range. The smallest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {100, 200, "head_mzs.png"}, {100, 201, "head_fzs.png"}, {101, 200, "head_mfs.png"},
        {102, 201, "head_fds.png"}, {99, 200, ""},              {103, 200, ""},
        {100, 199, ""},             {100, 202, ""},             {1668966914, 200, ""},
        {-2147483647 - 1, 201, ""}, {101, 2147483647, ""},      {101, -2147483647 - 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Panel_group::headFrame(c.job, c.gender), c.head) << c.job << " " << c.gender;
}

TEST_F(GroupScreenTest, NearTeamsOneRowPerLeaderAndApplyingNeedsAChosenTeam) {
    // Players 31 and 32 belong to the same team, so three entries must give two rows.
    nearTeam(31, 5, "队长甲");
    nearTeam(32, 5, "队长甲");
    nearTeam(33, 8, "队长乙");
    Panel_group* p = open();
    ASSERT_TRUE(p);
    tab("btn_neargroup");
    EXPECT_TRUE(shownIn("Panel_group", "box_nearteam"));
    EXPECT_EQ(asSet(names()), (std::set<std::string>{"队长甲*", "队长乙*"}));
    EXPECT_EQ(p->selectedTeam(), 0);
    press("box_nearteam", "btn_askingroup");
    EXPECT_EQ(reqs(), Lines{}) << "no team chosen: nothing sent";
    EXPECT_EQ(notices(), Lines{"请先选择要加入的队伍"});

    // The order of the teams is left open, so the expected id is read from whichever team stands
    // second: 8 for 队长乙, otherwise 5.
    const int second = p->rows()[1].name == "队长乙" ? 8 : 5;
    tapInView(row("box_nearteam", 2));
    EXPECT_EQ(p->selectedTeam(), second);
    press("box_nearteam", "btn_askingroup");
    EXPECT_EQ(reqs(), Lines{"JoinGroup " + std::to_string(second)});

    // The entries have not changed and the choice is dropped all the same, so after a redraw a
    // team has to be chosen again before applying.
    teamChanged();
    EXPECT_EQ(p->selectedTeam(), 0) << "a redraw forgets the chosen team";
    press("box_nearteam", "btn_askcreategroup");
    EXPECT_EQ(reqs(), Lines{"CreateGroup 0"});

    net().lasting().nearByGroupInfo.clear();
    teamChanged();
    EXPECT_FALSE(inBox("box_nearteam", "lst_tmembers")->isVisible());

    // The player now has a team, and both buttons must refuse with the same notice and send
    // nothing.
    team("我自己", {"我自己"});
    notices();
    for (const char* b : {"btn_askcreategroup", "btn_askingroup"}) {
        SCOPED_TRACE(b);
        press("box_nearteam", b);
        EXPECT_EQ(reqs(), Lines{});
        EXPECT_EQ(notices(), Lines{"已拥有队伍"});
    }
}

TEST_F(GroupScreenTest, PlayerTabsListOnlyWhatTheyShouldAndTheSearchInvites) {
    // The fourth argument says whether the avatar is on the scene. The second player is known to
    // the client but not on it, and must be missing from the lists.
    player(41, "在场", 200, true, 101, 33);
    player(42, "不在场", 201, false);
    net().state().mFriends["友"] = socialtest::relationRecord("友", 100);
    // A relation of 50 is not a friend, so the friends tab must leave this one out.
    net().state().mFriends["敌"] = socialtest::relationRecord("敌", 50);
    Panel_group* p = open();
    ASSERT_TRUE(p);
    tab("btn_nearplayer");
    EXPECT_TRUE(shownIn("Panel_group", "box_nearplayer"));
    EXPECT_FALSE(shownIn("Panel_group", "box_serach"));
    EXPECT_EQ(names(), Lines{"在场"}) << "only avatars on the scene";
    Widget* r = row("box_nearplayer", 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(textIn(r, "txt_gjob"), "法师");
    EXPECT_EQ(textIn(r, "txt_glevel"), "33");
    tapInView(r);
    EXPECT_TRUE(shownIn("Panel_group", "box_operate"));
    EXPECT_EQ(textOf("Panel_group", "txt_friendname"), "在场");

    tab("btn_friends");
    EXPECT_EQ(names(), Lines{"友"});
    EXPECT_FALSE(shownIn("Panel_group", "box_operate")) << "a tab change hides the menu";

    notices();
    tab("btn_guilds");
    EXPECT_EQ(names(), Lines{});
    EXPECT_EQ(notices(), Lines{"尚未拥有行会"});
    EXPECT_FALSE(inBox("box_nearplayer", "lst_tmembers")->isVisible());

    tab("btn_serach");
    EXPECT_TRUE(shownIn("Panel_group", "box_serach"));
    EXPECT_EQ(names(), Lines{"在场"}) << "the search tab lists the players in view";
    // Empties the request record, so that the list further down holds only what the search button
    // sends.
    reqs();
    press("box_serach", "btn_search_in");
    EXPECT_EQ(notices(), Lines{"玩家姓名不能为空"});
    dynamic_cast<engine::ui::TextField*>(inBox("box_serach", "txt_input"))->setString("远方");
    press("box_serach", "btn_search_in");
    // The order matters: the team is asked for first and the invitation follows.
    EXPECT_EQ(reqs(), (Lines{"CreateGroup 0", "InviteGroup 远方"})) << "no team id: a team first";
}

TEST_F(GroupScreenTest, SettingsAreKeptOverAReopenAndDecideTheAutoAnswer) {
    auto cbx = [this](const char* n) { return dynamic_cast<engine::ui::CheckBox*>(find("Panel_group", n)); };
    // Delivers one invitation and returns how many agreements have been sent since the test began.
    // The count is a running total, because sentMessages() keeps the earlier ones: after one
    // agreement, another result of 1 means that the new invitation was not answered.
    auto invite = [this] {
        reqs();
        deliver(std::move(testserver::Writer(NetProtocol::cNotifyInviteGroupToMember).z("邀请者").i(77)));
        step(0.05);
        Lines agreed;
        for (const auto& m : sentMessages()) {
            native::ByteArray b(m);
            // A message starts with its 16-bit number, so that is read first, and the string is
            // read only from a message that has the wanted one.
            if (b.readUShort() == NetProtocol::cReqAgreeInviteGroup) agreed.push_back(b.readString());
        }
        return agreed.size();
    };
    ASSERT_TRUE(open());
    EXPECT_FALSE(cbx("cbx_autozd")->isSelected());
    EXPECT_TRUE(cbx("cbx_unautozd")->isSelected());
    EXPECT_FALSE(cbx("cbx_nozd")->isSelected());
    EXPECT_EQ(invite(), 0u) << "by hand is the default";

    step(0.4);
    tap(cbx("cbx_autozd"));
    EXPECT_FALSE(cbx("cbx_unautozd")->isSelected()) << "the two accept boxes stay opposite";
    EXPECT_EQ(settings().getConf("autoAgreeGroup"), Json(1));
    EXPECT_EQ(invite(), 1u) << "agreed at once";

    step(0.4);
    tap(cbx("cbx_unautozd"));
    EXPECT_FALSE(cbx("cbx_autozd")->isSelected());
    EXPECT_EQ(settings().getConf("autoAgreeGroup"), Json(0));
    EXPECT_EQ(settings().getConf("unautoAgreeGroup"), Json(1));
    step(0.4);
    // Refusing is a setting of its own, and ticking it leaves the two accept boxes as they are;
    // the reopen below finds all three unchanged.
    tap(cbx("cbx_nozd"));
    EXPECT_EQ(settings().getConf("refuseGroup"), Json(1));
    EXPECT_EQ(invite(), 1u) << "refused: still only the earlier answer";

    panels().close("Panel_group");
    step(1);
    // The boxes of the new window are filled from the stored settings, so this shows that the taps
    // were saved and not just drawn.
    ASSERT_TRUE(open());
    EXPECT_FALSE(cbx("cbx_autozd")->isSelected());
    EXPECT_TRUE(cbx("cbx_unautozd")->isSelected());
    EXPECT_TRUE(cbx("cbx_nozd")->isSelected());
}

}  // namespace
