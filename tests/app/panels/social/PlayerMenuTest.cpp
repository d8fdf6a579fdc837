// The player action menu on a small host box: what each entry sends and prompts, per copy.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/panels/social/PlayerMenu.h"
#include "app/services/GameWorld.h"
#include "app/services/Provided.h"
#include "app/screen/ScreenFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "native/net/ByteArray.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// A box with the menu's buttons in a column and both header labels.
std::shared_ptr<engine::ui::Layout> buttonBox(engine::Vec2 at) {
    auto box = engine::ui::Layout::create();
    box->setContentSize({120, 400});
    box->setPosition(at);
    // Raised by 40 before each use, so the nine buttons sit at 50, 90 and so on to 370, inside the
    // height of 400. At 36 high they leave a gap of 4, and a tap meets one button only.
    float y = 10;
    for (const char* n : {"btn_checkequip", "btn_addfriend", "btn_addenemy", "btn_shield", "btn_applytrade",
                          "btn_privatechat", "btn_invitegroup", "btn_inviteguild", "btn_closeop"}) {
        auto b = engine::ui::Button::create();
        b->setName(n);
        b->setContentSize({100, 36});
        b->setPosition({60, y += 40});
        box->addChild(b);
    }
    // A copy writes the target's name into the label that its header field names. With both labels
    // present, one box serves every copy.
    for (const char* n : {"txt_friendname", "txt_name"}) {
        auto t = engine::ui::Text::create();
        t->setName(n);
        box->addChild(t);
    }
    return box;
}

// Runs the menu against the client's real net state and collects what an entry can cause: requests
// through sent(), prompt texts through takePrompts(), and pop alerts in popAlerts. Tests set the
// state directly, press a button and compare these.
class PlayerMenuTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        roleToken = app().session().provided().provide<services::MainRole>(&ownRole);
        // The host: a box with the menu's buttons in a column.
        host = buttonBox({400, 200});
        host->setName("menu_host");
        // Inside a holder above the main-screen layers, as the frame sits in its layer: the menu's
        // tap-elsewhere catcher goes beside the box, above the joystick's touch layer.
        holder = engine::ui::Layout::create();
        holder->addChild(host);
        scene->addChild(holder, 100);
        listeners = std::make_unique<ListenerGroup>(net());
        listeners->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            // Only alerts of level 1 count as prompts; those of other levels are dropped here and
            // never fail a comparison.
            if (e.data.is_object() && e.data["params"].value("lv", 0) == 1)
                prompts.push_back(e.data["params"].value("msg", std::string()));
        });
        listeners->addEventListener(Notify::EVENT_POP_ALERT, [this](Event& e) { popAlerts.push_back(e.data["params"]); });
        frame();
    }
    void TearDown() override {
        // The callbacks write into this fixture and the token refers to ownRole, so both go first,
        // before the base class takes down what SetUp took them from.
        listeners.reset();
        roleToken.reset();
        host->removeFromParent();
        holder->removeFromParent();
        ScreenTest::TearDown();
    }
    // The requests sent since the last call, as short lines.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        // The full log is never cleared; seen marks how far earlier calls have read, so each call
        // returns only the newer messages. A message starts with its id, and the fields must be
        // read in the order they were written.
        const auto& all = sentMessages();
        for (; seen < all.size(); ++seen) {
            native::ByteArray b(all[seen]);
            switch (b.readUShort()) {
                case NetProtocol::cReqFriendChange: {
                    // Read in a statement of its own: the operands of + have no fixed order of
                    // evaluation, so two reads in one expression could take the fields the wrong
                    // way round.
                    std::string n = b.readString();
                    out.push_back("FriendChange " + n + " " + std::to_string(b.readInt()));
                    break;
                }
                case NetProtocol::cReqTradeInvite: out.push_back("TradeInvite " + b.readString()); break;
                case NetProtocol::cReqAgreeTradeInvite: out.push_back("AgreeTradeInvite " + b.readString()); break;
                case NetProtocol::cReqJoinGroup: out.push_back("JoinGroup " + std::to_string(b.readInt())); break;
                case NetProtocol::cReqInviteGroup: out.push_back("InviteGroup " + b.readString()); break;
                case NetProtocol::cReqCreateGroup: out.push_back("CreateGroup"); break;
                case NetProtocol::cReqPrivateChat: {
                    // The name is taken out first for the same reason as in FriendChange: two
                    // reads in one sum have no fixed order.
                    std::string to = b.readString();
                    out.push_back("PrivateChat " + to + " " + b.readString());
                    break;
                }
                // Requests of other kinds are skipped. An empty result therefore means that none
                // of the kinds above was sent, not that the client was silent.
                default: break;
            }
        }
        // Script requests are added after the net messages, whichever came first. That is why the
        // expected lists have the count line behind the trade line.
        for (const auto& r : scriptRequests())
            if (r.entry == "count.onClientData") out.push_back("count " + r.data.dump());
        clearScriptRequests();
        return out;
    }
    // Hands over the prompts and leaves the list empty, so each check covers only what came since
    // the last one.
    std::vector<std::string> takePrompts() { return std::exchange(prompts, {}); }
    void press(const char* name) {
        step(0.4);  // taps are guarded against repeats
        // The host box is searched first, because other screens may have buttons of the same
        // names. The fallback to find() reaches widgets outside the box, such as the empty_spot of
        // a later test.
        Widget* w = Widget::seekWidgetByName(host.get(), name);
        tap(w ? w : find(name));
    }

    std::shared_ptr<engine::ui::Layout> holder;
    std::shared_ptr<engine::ui::Layout> host;
    std::string ownName = "我";
    // Empty means that the player has no guild.
    std::string ownGuild;
    std::vector<std::string> prompts;
    std::vector<Json> popAlerts;
    std::unique_ptr<ListenerGroup> listeners;
    // The own role as the menu reads it: ownName and ownGuild.
    struct OwnRole : services::MainRole, services::Avatar {
        explicit OwnRole(PlayerMenuTest& t) : t(t) {}
        void initVar() override {}
        services::Avatar* getMainRole() override { return this; }
        double numAttr(int) const override { return 0; }
        // Reads the fixture's fields at the time of the call, so a test can change ownName or
        // ownGuild while a menu exists. Other ids give an empty string.
        std::string textAttr(int id) const override {
            return id == Const::net_name ? t.ownName : id == Const::net_guild_name ? t.ownGuild : std::string();
        }
        PlayerMenuTest& t;
    } ownRole{*this};
    // Declared after ownRole and so destroyed before it: the registration cannot outlast the
    // object it points to.
    services::Provided::Token roleToken;
    // Index of the first message in the log that sent() has not yet reported.
    size_t seen = 0;
};

using Lines = std::vector<std::string>;

TEST_F(PlayerMenuTest, RelationsAreSentOnlyWhenTheyChange) {
    auto menu = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    // One friend (title 100) and one shielded player (title 20). The second name holds markup, to
    // show where it gets escaped.
    for (auto [name, title] : {std::pair{"阿甲", 100}, std::pair{"<i>乙", 20}}) {
        NetFriend f;
        f.name = name;
        f.title = title;
        net().state().mFriends[name] = f;
    }
    struct Case {
        const char* name;
        const char* button;
        Lines sent, prompts;
    };
    // Asking for the relation that already exists sends nothing: a friend gets a prompt, a
    // shielded player gets none. Any other choice sends the new title, 100, 50 or 20, also when it
    // replaces an old relation. The name <i>乙 goes raw into the request but escaped into the
    // prompt, where it would otherwise act as markup.
    const Case cases[] = {
        {"阿甲", "btn_addfriend", {}, {"该玩家已经是您的好友"}},
        {"阿甲", "btn_addenemy", {"FriendChange 阿甲 50"}, {"已发送添加[阿甲]为对手的请求"}},
        {"<i>乙", "btn_shield", {}, {}},
        {"<i>乙", "btn_addfriend", {"FriendChange <i>乙 100"}, {"已发送添加[&lt;i&gt;乙]为好友的请求"}},
        {"丙", "btn_shield", {"FriendChange 丙 20"}, {"已发送屏蔽[丙]的请求,可在黑名单中查看"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.button);
        // This copy is bound to a target first and shown separately, unlike open(), which does
        // both.
        menu->bind(c.name, 7);
        menu->show();
        press(c.button);
        EXPECT_FALSE(menu->isShown()) << "every entry first hides the menu";
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(takePrompts(), c.prompts);
    }
}

// Three facts decide the outcome: whether the player has a team, whether the target has one, and
// who leads the player's team. Two of the five cases end in a refusal that sends nothing.
TEST_F(PlayerMenuTest, TeamInvitationMatrix) {
    GroupMember me, mate;
    me.name = "我";
    mate.name = "队友";
    struct Case {
        const char* what;
        bool inTeam;
        bool targetHasTeam;
        const char* leader;
        Lines sent, prompts;
    };
    // Without a team, the target's team is joined by its id, 33; if the target has none either, a
    // team must be created before the invitation can go out. With a team, the target's own team is
    // tested before the leader, and only the leader's invitation is sent.
    const Case cases[] = {
        {"no team, target has one", false, true, "", {"JoinGroup 33"}, {"已申请入队，请等待批准"}},
        {"no team, target has none", false, false, "", {"CreateGroup", "InviteGroup 丁"}, {}},
        {"team, target has one", true, true, "我", {}, {"对方有队伍，无法组队"}},
        {"team led by another", true, false, "队友", {}, {"队长才能邀请组队"}},
        {"team led by me", true, false, "我", {"InviteGroup 丁"}, {}},
    };
    auto menu = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything the decision reads is set again in each round, since the net state lives on
        // through the loop and would carry one case into the next.
        net().state().mGroupMembers = c.inTeam ? std::vector<GroupMember>{me, mate} : std::vector<GroupMember>{};
        net().state().mCharacter.mGroupID = c.inTeam ? "5" : "";
        net().state().mCharacter.mGroupLeader = c.leader;
        net().lasting().nearByGroupInfo.clear();
        // The key 9 is the id given to bind() below: this is how the menu finds the target's team.
        // The value 33 is what JoinGroup then carries.
        if (c.targetHasTeam) net().lasting().nearByGroupInfo[9].group_id = 33;
        menu->bind("丁", 9);
        menu->show();
        press("btn_invitegroup");
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(takePrompts(), c.prompts);
    }
}

TEST_F(PlayerMenuTest, TheChatCopyFindsTheTeamByNameAmongThePlayersInView) {
    auto chat = PlayerMenu::create(host.get(), PlayerMenuCopy::miniChat());
    // The team of id 12 is known, but no player in view ties the name 戊 to that id. The first
    // press therefore treats 戊 as having no team.
    net().lasting().nearByGroupInfo[12].group_id = 44;
    chat->open("戊");  // not in view: an invitation
    press("btn_invitegroup");
    EXPECT_EQ(sent(), (Lines{"CreateGroup", "InviteGroup 戊"}));
    // Now the name leads to id 12 and from there to team 44, so the same press asks to join
    // instead of inviting.
    net().lasting().nearPlayers[12].pid = 12;
    net().lasting().nearPlayers[12].pname = "戊";
    chat->open("戊");
    press("btn_invitegroup");
    EXPECT_EQ(sent(), (Lines{"JoinGroup 44"}));
}

TEST_F(PlayerMenuTest, TheChatCopyRefusesTheOwnName) {
    // A guild is needed for the last case: without one, the guild entry answers 你还没有行会！ even for
    // the own name, as the decision table below shows.
    ownGuild = "龙门";
    auto chat = PlayerMenu::create(host.get(), PlayerMenuCopy::miniChat());
    // Viewing the equipment and private chat are left out because they are not refused for the own
    // name; the decision table covers them.
    const std::pair<const char*, const char*> cases[] = {
        {"btn_addfriend", "不能加自己为好友"}, {"btn_addenemy", "不能加自己为对手"}, {"btn_shield", "不能屏蔽自己"},
        {"btn_applytrade", "不能跟自己交易"},  {"btn_invitegroup", "不能邀请自己"},  {"btn_inviteguild", "不能邀请自己"},
    };
    for (auto [button, prompt] : cases) {
        SCOPED_TRACE(button);
        // Opened again in each round, because pressing an entry hides the menu.
        chat->open("我");
        EXPECT_EQ(text("txt_friendname"), "我");
        press(button);
        EXPECT_EQ(sent(), Lines{});
        EXPECT_EQ(takePrompts(), Lines{prompt});
    }
    // The target frame's copy does not test the own name.
    auto frame = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    frame->bind("我", 1);
    frame->show();
    press("btn_addenemy");
    EXPECT_EQ(sent(), (Lines{"FriendChange 我 50"}));
}

TEST_F(PlayerMenuTest, TradeInvitesOrAcceptsAndCountsTheUse) {
    auto chat = PlayerMenu::create(host.get(), PlayerMenuCopy::miniChat());
    chat->open("庚");
    press("btn_applytrade");
    // The use is counted once per press, whether the trade is offered or accepted. The text is the
    // request's data as dumped, so spacing and quoting must match exactly.
    const Lines counted{"count {\"cmd\":\"点击交易\"}"};
    EXPECT_EQ(sent(), (Lines{"TradeInvite 庚", counted[0]}));
    EXPECT_EQ(takePrompts(), Lines{"交易请求已发送,请稍候"});
    // The pending inviter's invitation is accepted, and the trade line comes up again.
    net().state().mTradeInviter = "庚";
    chat->open("庚");
    press("btn_applytrade");
    EXPECT_EQ(sent(), (Lines{"AgreeTradeInvite 庚", counted[0]}));
    EXPECT_EQ(takePrompts(), Lines{});
    // Exactly one over the whole test so far, so the plain invitation above raised none.
    ASSERT_EQ(popAlerts.size(), 1u);
    EXPECT_EQ(popAlerts[0], (Json{{"mType", "trade"}, {"data", "庚"}}));
    // The frame's copy sends the invitation without a prompt.
    auto frame = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    // The pending inviter is still 庚. As 辛 is someone else, this is an invitation again and not an
    // acceptance.
    frame->bind("辛", 3);
    frame->show();
    press("btn_applytrade");
    EXPECT_EQ(sent(), (Lines{"TradeInvite 辛", counted[0]}));
    EXPECT_EQ(takePrompts(), Lines{});
}

TEST_F(PlayerMenuTest, GuildInvitationText) {
    auto frame = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    frame->bind("壬", 3);
    frame->show();
    press("btn_inviteguild");
    EXPECT_EQ(sent(), Lines{});
    EXPECT_EQ(takePrompts(), Lines{"你还没有行会！"});
    // The guild is looked up at the press, not when the menu is created: the same menu now sends
    // the invitation.
    ownGuild = "龙门";
    frame->show();
    press("btn_inviteguild");
    // The invitation travels as a private chat message to the target, with the guild name both in
    // the link and in the visible text.
    EXPECT_EQ(sent(), (Lines{"PrivateChat 壬 热血行会<a color='#ff0000' href='event:guild_龙门'>[龙门]</a>"
                             "高举聚义大旗，欢迎有志之士加入共创辉煌！"}));
    EXPECT_EQ(net().state().m_strPrivateChatTarget, "壬");
    // A guild name that could carry markup goes into no invitation.
    ownGuild = "<b>龙";
    // Still holds 壬 from the invitation above. Emptied so that the check below proves the refused
    // one left the partner untouched.
    net().state().m_strPrivateChatTarget.clear();
    frame->show();
    press("btn_inviteguild");
    EXPECT_EQ(sent(), Lines{});
    EXPECT_EQ(net().state().m_strPrivateChatTarget, "");
    // Called directly, past the menu's refusal: 龙@x:门 comes out as 龙门 in both places, and the
    // colour is passed through as given.
    EXPECT_EQ(PlayerMenu::guildInvitation("龙@x:门", "#FF0000"),
              "热血行会<a color='#FF0000' href='event:guild_龙门'>[龙门]</a>高举聚义大旗，欢迎有志之士加入共创辉煌！");
    // Markup that reaches the text is escaped. The apostrophe matters too, since the attributes
    // are enclosed in single quotes and a raw one would end the href early.
    EXPECT_EQ(PlayerMenu::guildInvitation("<b>'", "#ff0000"),
              "热血行会<a color='#ff0000' href='event:guild_&lt;b&gt;&apos;'>[&lt;b&gt;&apos;]</a>高举聚义大旗，欢迎有志之士加入共创辉煌！");
}

TEST_F(PlayerMenuTest, OpeningClosingAndPrivateChat) {
    auto chat = PlayerMenu::create(host.get(), PlayerMenuCopy::miniChat());
    EXPECT_FALSE(chat->isShown());
    // An empty name is no target, so the menu stays hidden.
    chat->open("");
    EXPECT_FALSE(chat->isShown());
    chat->open("癸");
    EXPECT_TRUE(chat->isShown());
    press("btn_closeop");
    EXPECT_FALSE(chat->isShown());
    chat->open("癸");
    press("btn_privatechat");
    EXPECT_EQ(net().state().m_strPrivateChatTarget, "癸");
    // The frame's copy: its button toggles, a tap elsewhere hides.
    auto toggle = engine::ui::Button::create();
    toggle->setName("btn_operate");
    toggle->setContentSize({40, 40});
    toggle->setPosition({100, 100});
    // Lies in the scene and not in the host box, like the button of a frame that the menu belongs
    // to.
    scene->addChild(toggle, 100);
    auto frame = PlayerMenu::create(host.get(), PlayerMenuCopy::targetFrame());
    frame->bindToggle(toggle.get());
    frame->bind("癸", 5);
    tap(toggle.get());
    EXPECT_TRUE(frame->isShown());
    // These taps do not go through press(), so the pause that keeps the repeat guard from
    // swallowing them has to be made here.
    step(0.4);
    tap(toggle.get());
    // The button is outside the box, so this tap is also one elsewhere. It must leave the menu
    // hidden, not hide it and show it again.
    EXPECT_FALSE(frame->isShown());
    step(0.4);
    tap(toggle.get());
    EXPECT_TRUE(frame->isShown());
    // A tap on an empty spot of the screen.
    auto spot = engine::ui::Layout::create();
    spot->setName("empty_spot");
    spot->setContentSize({20, 20});
    spot->setPosition({900, 600});
    scene->addChild(spot, 100);
    // The host box has no such child, so press() falls back to the whole screen and taps well away
    // from the menu.
    press("empty_spot");
    EXPECT_FALSE(frame->isShown());
    // Both widgets were added to the scene itself, so TearDown, which removes only the host and
    // its holder, would leave them there.
    spot->removeFromParent();
    toggle->removeFromParent();
}

// Every carrier over the menu's cases, in the order of its rules: the own name, no guild, a
// relation that is not the one asked for, the pending trade, an offline player.
TEST_F(PlayerMenuTest, CarrierDecisionTable) {
    // With no guild, the guild entry ends in a notice on each carrier that offers it, even for the
    // own name.
    ownGuild = "";
    net().state().mFriends["敌"] = [] {
        NetFriend f;
        f.name = "敌";
        f.title = 50;
        return f;
    }();
    net().state().mTradeInviter = "商";
    std::vector<std::string> opened;
    // Declared after the list its callback fills, so that it is destroyed first and no event can
    // reach a list that is gone.
    ListenerGroup opens(net());
    opens.addEventListener(Notify::EVENT_PANEL_OPENED, [&](Event& e) {
        const std::string p = e.data.value("pName", std::string());
        // The role sheet's own page is not the menu's doing.
        if (p.starts_with("Panel_") && p != "Panel_avatar") opened.push_back(p);
    });
    // The name is also the key into the expected results, so a new carrier needs a row there, or
    // at() throws.
    struct Carrier {
        const char* name;
        PlayerMenuCopy copy;
    };
    const Carrier carriers[] = {
        {"frame", PlayerMenuCopy::targetFrame()}, {"mini", PlayerMenuCopy::miniChat()},
        {"chat", PlayerMenuCopy::chatWindow()},   {"team", PlayerMenuCopy::team()},
        {"friends", PlayerMenuCopy::friends()},   {"rank", PlayerMenuCopy::rankings()},
        {"guild", PlayerMenuCopy::guildMembers()},
    };
    // Steps are matched to results by position: step i belongs to entry i of a carrier's row.
    // Adding or moving a step means doing the same in all seven rows.
    struct Step {
        const char* target;
        bool online;
        const char* button;
    };
    const Step steps[] = {
        {"我", true, "btn_checkequip"}, {"我", true, "btn_addfriend"},  {"我", true, "btn_privatechat"},
        {"我", true, "btn_inviteguild"}, {"敌", true, "btn_addfriend"}, {"商", true, "btn_applytrade"},
        {"路", true, "btn_applytrade"}, {"友", false, "btn_checkequip"},
    };
    // An empty entry means the button does nothing there: the rankings have no trade, and the
    // guild list has only viewing and private chat of the entries tried. The frame alone tests
    // neither the own name nor whether the player is online; the mini and chat copies refuse the
    // own name but still open the view of an offline player.
    const std::string count = "count {\"cmd\":\"点击交易\"}";
    // What each step gives on each carrier: requests, "notice ..." and "open ..." lines.
    const std::map<std::string, std::vector<Lines>> expected{
        {"frame",
         {{"open Panel_other_avatar"}, {"FriendChange 我 100", "notice 已发送添加[我]为好友的请求"}, {"open Panel_chat"},
          {"notice 你还没有行会！"}, {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"},
          {"AgreeTradeInvite 商", count}, {"TradeInvite 路", count}, {"open Panel_other_avatar"}}},
        {"mini",
         {{"open Panel_role"}, {"notice 不能加自己为好友"}, {"open Panel_chat"}, {"notice 你还没有行会！"},
          {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"}, {"AgreeTradeInvite 商", count},
          {"TradeInvite 路", count, "notice 交易请求已发送,请稍候"}, {"open Panel_other_avatar"}}},
        {"chat",
         {{"open Panel_role"}, {"notice 不能加自己为好友"}, {"private tab 我"}, {"notice 你还没有行会！"},
          {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"}, {"AgreeTradeInvite 商", count},
          {"TradeInvite 路", count, "notice 交易请求已发送,请稍候"}, {"open Panel_other_avatar"}}},
        {"team",
         {{"open Panel_role"}, {"notice 不能加自己为好友"}, {"open Panel_chat"}, {"notice 你还没有行会！"},
          {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"}, {"AgreeTradeInvite 商", count},
          {"TradeInvite 路", count}, {"notice 玩家不在线，无法查看"}}},
        {"friends",
         {{"open Panel_role"}, {"notice 不能加自己为好友"}, {"open Panel_chat"}, {"notice 你还没有行会！"},
          {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"}, {"AgreeTradeInvite 商", count},
          {"TradeInvite 路", count}, {"notice 玩家不在线，无法查看"}}},
        {"rank",
         {{"open Panel_role"}, {"notice 不能加自己为好友"}, {"open Panel_chat"}, {"notice 你还没有行会！"},
          {"FriendChange 敌 100", "notice 已发送添加[敌]为好友的请求"}, {}, {}, {"notice 玩家不在线，无法查看"}}},
        {"guild",
         {{"open Panel_role"}, {}, {"open Panel_chat"}, {}, {}, {}, {}, {"notice 玩家不在线，无法查看"}}},
    };
    for (const Carrier& c : carriers) {
        // Each carrier has its own box, as each screen has its own layout.
        auto box = buttonBox({600, 200});
        holder->addChild(box);
        auto menu = PlayerMenu::create(box.get(), c.copy);
        std::string privateTab;
        // Each menu gets the handler, but only the chat window's copy is expected to call it; the
        // others open Panel_chat instead.
        menu->setPrivateChatHandler([&](const std::string& n) { privateTab = n; });
        for (size_t i = 0; i < std::size(steps); ++i) {
            const Step& st = steps[i];
            SCOPED_TRACE(std::string(c.name) + " " + st.button + " " + st.target);
            // The id is 0, so the outcomes rest on the name and the online flag alone.
            menu->open(st.target, 0, st.online);
            EXPECT_EQ(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(box.get(), c.copy.header))->getString(),
                      st.target);
            step(0.4);
            // Tapped in this carrier's own box. press() would look in the host first, which has
            // buttons of the same names.
            tap(Widget::seekWidgetByName(box.get(), st.button));
            step(0.5);
            // The order of the parts is fixed here: requests, notices, opened panels, private tab.
            // The expected lines must follow it, whatever order things really happened in.
            Lines got = sent();
            for (const auto& p : takePrompts()) got.push_back("notice " + p);
            for (const auto& p : opened) got.push_back("open " + p);
            if (!privateTab.empty()) got.push_back("private tab " + privateTab);
            EXPECT_EQ(got, expected.at(c.name)[i]);
            opened.clear();
            privateTab.clear();
            // Whatever a step opened is closed and given a second to go, so the next step starts
            // from the same screen.
            for (const char* p : {"Panel_chat", "Panel_role", "Panel_other_avatar"}) panels().close(p, true);
            step(1);
            net().state().m_strPrivateChatTarget.clear();
        }
        box->removeFromParent();
    }
}

}  // namespace
