// The chat window in the running client: sending per tab, the speaking rules, the list and its
// refresh, the private tab and its dot, the pickers, the voice button and the player menu.
#include "SocialFixture.h"

#include "app/ui/ActionLink.h"
#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/CmdManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/social/Panel_chat.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/PageView.h"

namespace {

using platform::Json;
using socialtest::Lines;
namespace np = NetProtocol;

// The tests work the window the way a player does: sendText() types and taps, hear() brings in
// lines from other players, and step() lets timers and layouts run before anything is checked.
// Reading sent() or notices() also empties that record, so a bare call throws away what came
// before, and a second read proves that nothing new was added.
class ChatScreenTest : public socialtest::SocialTest {
protected:
    // The half second passes before the live window is looked up. The result is null when no
    // window came up, so callers assert on it before use.
    Panel_chat* open(const Json& data = Json()) {
        // A null Json takes the overload without open data, so the panel gets no event at all
        // rather than an empty one.
        data.is_null() ? (void)panels().open("Panel_chat") : (void)panels().open("Panel_chat", PanelEvent(data));
        step(0.5);
        return Panel_chat::live();
    }
    // The text replaces whatever the input held, and 0.4 s passes before the tap so that sends in
    // a loop stay apart.
    void sendText(const std::string& text) {
        type("Panel_chat", text);
        step(0.4);
        tap(find("Panel_chat", "btn_send"));
    }
    // The dot is a child node added to the tab, so being present is what counts, not being
    // visible.
    bool dot6() { return find("Panel_chat", "tab_6")->getChildByName("__redNode__") != nullptr; }
    std::string placeholder() { return input("Panel_chat")->getPlaceHolder(); }
    // The notice list shows numbers in green.
    static std::string green(const std::string& n) { return "<font color='#00FF00'>" + n + "</font>"; }
};

TEST_F(ChatScreenTest, SendingPerTabAndTheRefusalsThatKeepTheTypedText) {
    Panel_chat* chat = open();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->shownTab(), 1);
    EXPECT_EQ(placeholder(), "点击向" + std::string(CString::str_chat_all) + "频道发送消息");
    // The rows run in order on one window and their setups add up: the level, guild title, team id
    // and partner set by one row still hold for the rows after it. Each refusal therefore stands
    // before the row whose setup lifts it, and a row cannot be moved freely.
    struct Case {
        int tab;
        // Runs after the tab is selected and before the records are emptied.
        std::function<void()> setup;
        std::string typed;
        Lines sent, notices;
    };
    const std::string longText(10, 'a');
    // What goes out depends on the tab. World and map send a text starting with @ bare, while the
    // guild tab puts 103|| before the same "@x". Tags are dropped, so "@x <b>y</b>" leaves as "@x
    // y". On the private tab the leading "@张三:" is taken off and only "hi" goes to the partner.
    // Level 0 is refused on the world tab and level 1 is enough, which the last row also relies
    // on.
    const Case cases[] = {
        {1, [] {}, "hi", {"World 103||hi"}, {}},
        {2, [this] { me().setNetValue(native::net_level, int64_t(0)); }, "hi", {}, {green("1") + "级后才可以发送世界消息。"}},
        {2, [this] { me().setNetValue(native::net_level, int64_t(1)); }, "@x <b>y</b>", {"World @x y"}, {}},
        {3, [] {}, "@x", {"Map @x"}, {}},
        {4, [] {}, "hi", {}, {"您尚未加入公会！"}},
        {4, [this] { me().setNetValue(native::net_guild_title, int64_t(Const::GUILD_MEMBER)); }, "@x", {"Guild 103||@x"}, {}},
        {5, [] {}, "hi", {}, {"您尚未加入队伍！"}},
        {5, [this] { net().state().mCharacter.mGroupID = "12"; }, "hi", {"Group 103||hi"}, {}},
        {6, [] {}, "hi", {}, {"您还没有聊天对象！"}},
        {6, [this] { net().state().m_strPrivateChatTarget = "张三"; }, "@张三:hi", {"Private 张三 103||hi"}, {}},
        // The network client's own character check refuses; the text stays too.
        {2, [] {}, "\xF0\x9F\x98\x80", {}, {"请不要发送非法字符"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " on tab " + std::to_string(c.tab));
        chat->selectTab(c.tab);
        c.setup();
        // Drops whatever selecting the tab and the setup recorded, so the checks below see this
        // one send.
        sent();
        notices();
        sendText(c.typed);
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(notices(), c.notices);
        // The expected input follows from the row itself: one that sends leaves the input empty,
        // one that sends nothing leaves the typed text.
        EXPECT_EQ(typed("Panel_chat"), c.sent.empty() ? c.typed : "") << "a refused text stays in the input";
    }
    // An empty input sends nothing and only hides the pickers.
    sendText("");
    EXPECT_EQ(sent(), Lines{});
}

TEST_F(ChatScreenTest, AnOverlongTextIsRefusedByTheClientAndKeptInTheInput) {
    ASSERT_TRUE(open());
    // The id goes into the link's target and the name is what players read, so the two differ here
    // to show which one lands where.
    net().state().mNetMap.mMapID = "novice";
    net().state().mNetMap.mName = "新手村";
    native::CCGhostManager::getInstance().getMainAvatar()->placeAt({20, 12}, 4);
    tap(find("Panel_chat", "btn_chose"));
    tap(find("Panel_chat", "btn_pos"));
    // The input holds only the readable text. The link is put in on sending, as the sent line
    // below shows.
    EXPECT_EQ(typed("Panel_chat"), " 我在[新手村](20,12)");
    sendText(" 我在[新手村](20,12)");
    EXPECT_EQ(sent(), (Lines{"World 103|| 我在[<a href='event:local_goto_novice_20_12_noFeiXie'>新手村</a>](20,12)"}));
    // Every later text of the opening with that name carries the link; ten of them are too long.
    std::string many;
    // The typed text has only 30 characters, but each name turns into a link of 56, so ten names
    // make 560. The limit has to be checked on the text after the links are in; a check on the
    // typed text would see the short form.
    for (int i = 0; i < 10; ++i) many += "新手村";
    sendText(many);
    EXPECT_EQ(sent(), Lines{});
    EXPECT_EQ(notices(), Lines{std::string(Const::str_msg_too_long)});
    EXPECT_EQ(typed("Panel_chat"), many);
}

TEST_F(ChatScreenTest, TheListFollowsTheTabAndABurstOfLinesRebuildsOnce) {
    // The mini chat has to be open from the start, because its private mark is checked at the end.
    panels().open("minichat");
    Panel_chat* chat = open();
    ASSERT_TRUE(chat);
    hear(np::cNotifyWorldChat, "甲", "100||早");
    hear(np::cNotifyGuildChat, "乙", "100||会");
    step(0.2);
    ASSERT_EQ(chat->rows().size(), 2u) << "the all tab shows every line";
    chat->selectTab(2);
    ASSERT_EQ(chat->rows().size(), 1u);
    EXPECT_NE(chat->rows()[0].find("早"), std::string::npos);
    // Taken after the tab change, so a rebuild caused by selecting the tab is not counted.
    const int before = chat->rebuilds();
    for (int i = 0; i < 5; ++i) hear(np::cNotifyWorldChat, "甲", "100||第" + std::to_string(i) + "句");
    step(0.05);
    EXPECT_EQ(chat->rebuilds(), before) << "the rebuild waits 0.1 s after the last line";
    // Together with the 0.05 s above this makes 0.15 s since the last line, past the 0.1 s wait.
    // Five lines must still give one rebuild.
    step(0.1);
    EXPECT_EQ(chat->rebuilds(), before + 1);
    // One world line from before plus the burst of five.
    EXPECT_EQ(chat->rows().size(), 6u);
    // A private line on the world tab neither refreshes nor marks tab 6; on the all tab it does both.
    hear(np::cNotifyPrivateChat, "丙", "100||在吗");
    step(0.2);
    EXPECT_EQ(chat->rebuilds(), before + 1);
    EXPECT_FALSE(dot6());
    chat->selectTab(1);
    // A new baseline, again taken after the tab change.
    const int onAll = chat->rebuilds();
    hear(np::cNotifyPrivateChat, "丙", "100||在吗?");
    step(0.2);
    EXPECT_EQ(chat->rebuilds(), onAll + 1);
    EXPECT_TRUE(dot6());
    chat->selectTab(6);
    EXPECT_FALSE(dot6()) << "the private tab takes the dot off";
    // Nobody picked a partner here: the last player who wrote privately became it.
    EXPECT_EQ(placeholder(), "私聊:丙");
    // Both private lines are here, including the one that came while the world tab was shown and
    // caused no refresh. Lines are kept whether or not the current tab shows them.
    EXPECT_EQ(chat->rows().size(), 2u);
    // Closing clears the mini chat's private mark.
    auto* mini = Layer_minichat::live();
    ASSERT_TRUE(mini);
    // Reading the private tab took off the dot on tab 6 but left this mark on; only the close
    // below clears it.
    EXPECT_TRUE(mini->getMiniChatRed());
    panels().close("Panel_chat");
    step(1);
    EXPECT_FALSE(mini->getMiniChatRed());
}

// The shown rows of the message list, top down: each row's text and the pieces it was laid out into.
struct ShownRow {
    std::string text;
    // Weak, so that the test does not keep a piece alive: a piece freed by a new layout then fails
    // to lock, which is how the refresh test notices it.
    std::vector<engine::WeakRef<engine::Node>> pieces;
};
// Collects the visible rich texts under the list with their heights and returns them from top to
// bottom. It reads the nodes on the screen, while rows() gives the panel's own list of lines, so
// comparing the two checks the drawing.
std::vector<ShownRow> messageRows(engine::Node* list) {
    std::vector<std::pair<float, ShownRow>> rows;
    std::function<void(engine::Node*, float)> walk = [&](engine::Node* n, float y) {
        if (!n || !n->isVisible()) return;
        // Positions are relative to the parent, so adding them up along the path gives heights
        // that can be compared between rows under different parents. Hidden nodes are left out
        // above with all they contain.
        y += n->getPositionY();
        if (auto* t = dynamic_cast<UIRichText*>(n)) {
            ShownRow row{t->getString(), {}};
            for (const auto& c : t->getChildren()) row.pieces.emplace_back(c);
            rows.emplace_back(y, std::move(row));
            // The children were just taken as this row's pieces, so the walk does not go into
            // them.
            return;
        }
        for (const auto& c : n->getChildren()) walk(c.get(), y);
    };
    walk(list, 0);
    // Height grows upwards, so the largest comes first. Rows at equal height keep the order of the
    // walk.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ShownRow> out;
    for (auto& [y, row] : rows) out.push_back(std::move(row));
    return out;
}

TEST_F(ChatScreenTest, ARefreshShowsTheNewestLinesAndLaysOutOnlyRowsWhoseTextChanged) {
    Panel_chat* chat = open();
    ASSERT_TRUE(chat);
    chat->selectTab(2);
    for (int i = 0; i < 40; ++i) hear(np::cNotifyWorldChat, "甲", "100||第" + std::to_string(i) + "句");
    step(0.2);
    ASSERT_EQ(chat->rows().size(), 40u);
    engine::Node* list = find("Panel_chat", "list_world");
    const auto before = messageRows(list);
    // The comparisons further down need several rows, and fewer than 40 shows that the list does
    // not make one per line.
    ASSERT_GE(before.size(), 3u);
    ASSERT_LT(before.size(), 40u) << "the rows are reused, not one per line";
    EXPECT_NE(before.back().text.find("第39句"), std::string::npos) << "the newest line is the bottom row";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].text, chat->rows()[40 - before.size() + i]) << "rows show the newest lines in order";

    // Nothing new: every row keeps its laid-out pieces.
    chat->refresh(0);
    const auto same = messageRows(list);
    ASSERT_EQ(same.size(), before.size());
    for (size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i].text, before[i].text);
        // The text alone would be equal even after a fresh layout, so the old pieces have to be
        // still alive as well.
        for (const auto& piece : before[i].pieces) EXPECT_TRUE(piece.lock()) << "row " << i << " was laid out again";
    }

    // One new line moves every row on by one, the newest at the bottom.
    hear(np::cNotifyWorldChat, "甲", "100||第40句");
    step(0.2);
    const auto after = messageRows(list);
    ASSERT_EQ(after.size(), before.size());
    // The old second row is now the first, and so on, which leaves the bottom row for the new
    // line.
    for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].text, before[i + 1].text);
    EXPECT_NE(after.back().text.find("第40句"), std::string::npos);
}

TEST_F(ChatScreenTest, OpenedOnThePrivateTabWithAPartnerAndFollowingANewPartner) {
    // Both lines arrive before the window is open, and 丙 writes last, so the partner 乙 below can
    // only come from the open data.
    hear(np::cNotifyPrivateChat, "乙", "100||一");
    hear(np::cNotifyPrivateChat, "丙", "100||二");
    // This relation fills the partner list whose row is tapped at the end.
    net().state().mFriends["丁"] = socialtest::relationRecord("丁", 100);
    panels().open("minichat");
    step(0.2);
    ASSERT_TRUE(Layer_minichat::live()->getMiniChatRed());
    Panel_chat* chat = open({{"type", "private"}, {"target", "乙"}});
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->shownTab(), 6);
    EXPECT_EQ(placeholder(), "私聊:乙");
    EXPECT_TRUE(dot6()) << "the mini chat's unread mark is put on after the tab is selected";
    // The tab is already the shown one, and selecting it again still has to take the dot off.
    chat->selectTab(6);
    EXPECT_FALSE(dot6());
    // Only the line of 乙 is listed; the one from 丙 is held back because he is not the partner.
    ASSERT_EQ(chat->rows().size(), 1u);
    EXPECT_NE(chat->rows()[0].find("一"), std::string::npos);
    EXPECT_TRUE(shown("list_friend"));
    // Opening it again changes nothing, open data included.
    panels().open("Panel_chat", PanelEvent(Json{{"type", "guild"}}));
    step(0.2);
    EXPECT_EQ(chat->shownTab(), 6);
    // A private line from another player makes him the partner.
    hear(np::cNotifyPrivateChat, "丙", "100||三");
    step(0.2);
    // The list now belongs to 丙: his earlier line and the new one, with the line of 乙 gone.
    ASSERT_EQ(chat->rows().size(), 2u);
    EXPECT_NE(chat->rows()[1].find("三"), std::string::npos);
    sent();
    sendText("好");
    EXPECT_EQ(sent(), Lines{"Private 丙 103||好"});
    // The partner list row makes its name the partner.
    tap(find("Panel_chat", "lbl_friend_name"));
    EXPECT_EQ(net().state().m_strPrivateChatTarget, "丁");
    EXPECT_EQ(placeholder(), "私聊:丁");
}

TEST_F(ChatScreenTest, EmoticonPickerCountsFourTapsUntilTheNextSend) {
    Panel_chat* chat = open();
    ASSERT_TRUE(chat);
    tap(find("Panel_chat", "btn_chose"));
    EXPECT_TRUE(shown("box_choice"));
    tap(find("Panel_chat", "btn_emoj"));
    EXPECT_FALSE(shown("box_choice"));
    EXPECT_TRUE(shown("box_emoj"));
    // The first cell of the grid is emoticon 1.
    engine::ui::Widget* first = nullptr;
    // Goes depth first and stops at the first image that takes touches. Images that take none are
    // searched like any other node, since a cell may lie below them.
    std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
        for (const auto& c : n->getChildren()) {
            if (first) return;
            if (auto* img = dynamic_cast<engine::ui::ImageView*>(c.get()); img && img->isTouchEnabled()) first = img;
            else walk(c.get());
        }
    };
    walk(find("Panel_chat", "page_emoj"));
    ASSERT_TRUE(first);
    step(0.4);
    tap(first);
    EXPECT_EQ(typed("Panel_chat"), "/wx");
    // The tap above was the first of four, so three of these six calls add a code and the last
    // three add nothing.
    for (int i = 0; i < 6; ++i) chat->appendEmoticon(2);
    EXPECT_EQ(typed("Panel_chat"), "/wx/dx/dx/dx") << "four in all until the next send";
    type("Panel_chat", "");
    chat->appendEmoticon(1);
    EXPECT_EQ(typed("Panel_chat"), "") << "deleting the codes does not give the taps back";
    // A send that goes through starts the count again, so the next code is accepted.
    sendText("x");
    chat->appendEmoticon(1);
    EXPECT_EQ(typed("Panel_chat"), "/wx");
}

TEST_F(ChatScreenTest, TheVoiceButtonShowsTheSignAndACancelledTouchSaysSo) {
    ASSERT_TRUE(open());
    const engine::Vec2 at = centre("btn_voice");
    press(at);
    EXPECT_TRUE(shown("box_voice"));
    release(at);
    EXPECT_FALSE(shown("box_voice"));
    EXPECT_EQ(notices(), Lines{});
    press(at);
    // The finger leaves the button before it lifts, which makes the touch a cancelled one instead
    // of a release on the button.
    moveTo({at.x + 400, at.y + 300});
    release({at.x + 400, at.y + 300});
    EXPECT_FALSE(shown("box_voice"));
    EXPECT_EQ(notices(), Lines{"录音已取消！"});
    // Nothing was read from this record before, so it covers both touches.
    EXPECT_EQ(sent(), Lines{}) << "the desktop build records nothing";
}

TEST_F(ChatScreenTest, NameLinksOpenTheMenuAndItsEntriesActOnTheChatWindow) {
    Panel_chat* chat = open();
    ASSERT_TRUE(chat);
    EXPECT_FALSE(shown("box_operate"));
    // The name follows the fixed start of the link and ends up as the menu's title.
    MyUtil::clickUrl("event:local_func_chat_甲");
    EXPECT_TRUE(shown("box_operate"));
    EXPECT_EQ(text("txt_friendname"), "甲");
    step(0.4);
    tap(find("Panel_chat", "btn_privatechat"));
    EXPECT_FALSE(shown("box_operate"));
    EXPECT_EQ(chat->shownTab(), 6);
    EXPECT_EQ(net().state().m_strPrivateChatTarget, "甲");
    // The entry tapped before closed the menu, so it is opened again, this time directly and not
    // through a link.
    chat->openOperate("甲");
    step(0.4);
    tap(find("Panel_chat", "btn_checkequip"));
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_chat"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_other_avatar"));
    // The equipment request is the only message of the whole test, so choosing private chat from
    // the menu sent nothing.
    EXPECT_EQ(sent(), Lines{"InfoPlayer 甲"});
}

TEST_F(ChatScreenTest, TheTipsActionAppendsTheItemMarkOnceTheDefinitionIsHeld) {
    // The tips' "sendChat" action, which finds the open chat window.
    auto sendChat = [](int pos, int type) {
        CmdManager::current()->execute("sendChat", {{"position", pos}, {"mTypeID", type}, {"mNumber", 1}});
    };
    // Slot 3 holds the item from the start, so the first refusal below comes from the missing
    // definition and not from an empty slot.
    setBagCell(3, 10001);
    ASSERT_TRUE(open());
    sendChat(3, 10001);
    EXPECT_EQ(typed("Panel_chat"), "") << "no definition yet: the lookup asks the server";
    defineItem(10001, "木剑");
    sendChat(3, 10001);
    EXPECT_EQ(typed("Panel_chat"), "##木剑##");
    // The definition is held by now, so only the empty slot 4 can be the reason that nothing is
    // added.
    sendChat(4, 10001);
    EXPECT_EQ(typed("Panel_chat"), "##木剑##") << "an empty slot adds nothing";
}

}  // namespace
