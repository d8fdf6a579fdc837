/*
 * Covers the chat and talk side of NetClient and the cleaning of chat markup. The client tests
 * build server messages, deliver them through gs::Fixture and then check the stored state and the
 * events that were listened for. The markup tests call ChatMarkup directly on strings. The
 * player's own name lives in a global, so a test that sets it clears it again at the end, or later
 * tests would run under that name.
 */
#include "../net/GameStateFixture.h"

#include "app/core/CString.h"
#include "app/net/ChatMarkup.h"
#include "native/NameBounds.h"
#include "testserver/SocialState.h"

namespace np = NetProtocol;
namespace so = testserver::social;

namespace {

// Sets the relation by delivering the server's own message, so the filter sees it just as it would
// in play.
void block(gs::Fixture& f, const std::string& name) { f.deliver(so::friendChange(name, NetClient::kRelationBlocked)); }

}  // namespace

// The prefix before "||" has three characters: the first is head, the other two are vip.
TEST(ChatPrefix, SplitTable) {
    struct Case {
        const char* text;
        std::optional<int> vip;
        const char* msg;
        std::optional<int> head;
    };
    // "112||hi" splits into head 1 and vip 12. In "9a5||y" the head 9 is readable but "a5" is no
    // number, so only vip is empty; "abc" leaves both empty, and the prefix is still removed.
    // "1||x" is too short to hold a prefix, so the text stays whole and both numbers are 0, as for
    // a line with no prefix at all.
    const Case cases[] = {
        {"112||hi", 12, "hi", 1},   {"100||", 0, "", 1},       {"1||x", 0, "1||x", 0},
        {"abc||x", std::nullopt, "x", std::nullopt},           {"@世界", 0, "@世界", 0},
        {"9a5||y", std::nullopt, "y", 9},                      {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        auto r = NetClient::SeparateVipAndMsg(c.text);
        EXPECT_EQ(r.vip, c.vip) << c.text;
        EXPECT_EQ(r.msg, c.msg) << c.text;
        EXPECT_EQ(r.head, c.head) << c.text;
    }
}

TEST(ChatHistory, The251stLineEvictsTheOldest) {
    gs::Fixture f;
    f.listen({Notify::EVENT_CHAT_MSG});
    for (int i = 0; i < 251; ++i)
        f.deliver(so::chatNotify(np::cNotifyGuildChat, 0, "甲", "105||line" + std::to_string(i)));
    ASSERT_EQ(f.net->state().mChatHistroy.size(), 250u);
    EXPECT_EQ(f.net->state().mChatHistroy.front().m_strMsg, "line1");
    EXPECT_EQ(f.net->state().mChatHistroy.back().m_strMsg, "line250");
    // The event is raised for each line, including the one that pushed out the oldest.
    ASSERT_EQ(f.got.size(), 251u);
    EXPECT_EQ(f.got.back().data["msg"]["m_strMsg"], "line250");
    // From the prefix 105: head 1, vip 05.
    EXPECT_EQ(f.got.back().data["msg"]["m_vip"], 5);
    EXPECT_EQ(f.got.back().data["msg"]["m_strType"], CString::str_chat_guild);
}

// A map line from a player whose name is a 300 KB text, and lines of 1 MB: kept and shown as
// long as a name and a chat line may be.
TEST(ChatHistory, LongNamesAndLinesAreKeptAsLongAsTheChatAllows) {
    gs::Fixture f;
    f.listen({Notify::EVENT_CHAT_MSG});
    game::vars().chrName = "我";
    const std::string name(300000, 'N');
    f.deliver(so::chatNotify(np::cNotifyMapChat, 9, name, "105||hello"));
    f.deliver(so::chatNotify(np::cNotifyWorldChat, 9, "丙", "105||" + std::string(1000000, 'A')));
    f.deliver(so::chatEcho(np::cResPrivateChat, "101||b", name));
    const auto& h = f.net->state().mChatHistroy;
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].m_strName, std::string(native::kMaxShownNameBytes, 'N'));
    EXPECT_EQ(h[0].m_strMsg, "hello");
    // The full limit is left for the text itself, so the prefix "105||" is taken off before the
    // cut.
    EXPECT_EQ(h[1].m_strMsg, std::string(ChatMarkup::kMaxLineBytes, 'A'));
    EXPECT_EQ(h[2].m_strName, std::string(native::kMaxShownNameBytes, 'N'));
    ASSERT_EQ(f.got.size(), 3u);
    // The event must carry the shortened name as well, since listeners show that copy and not the
    // history.
    EXPECT_EQ(f.got[0].data["msg"]["m_strName"].get<std::string>().size(), native::kMaxShownNameBytes);
    game::vars().chrName.clear();
}

TEST(ChatHistory, ChannelsFillTheirNameFields) {
    gs::Fixture f;
    game::vars().chrName = "我";
    f.deliver(so::chatEcho(np::cResMapChat, "101||a"));
    f.deliver(so::chatEcho(np::cResPrivateChat, "101||b", "乙"));
    f.deliver(so::chatEcho(np::cResNormalChat, "101||c"));
    f.deliver(so::chatNotify(np::cNotifyWorldChat, 42, "丙", "@d"));
    const auto& h = f.net->state().mChatHistroy;
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].m_strName, "我");
    EXPECT_EQ(h[0].m_strType, CString::str_chat_shout);
    // In the echo of a private line the name is the partner's, and the player's own name goes to
    // m_MyName.
    EXPECT_EQ(h[1].m_strName, "乙");
    EXPECT_EQ(h[1].m_MyName, "我");
    // A normal line has no name field; the name is put in front of the text instead, giving "我:c".
    EXPECT_FALSE(h[2].m_strName);
    EXPECT_EQ(h[2].m_strMsg, "我:c");
    EXPECT_EQ(h[3].m_uSrcId, 42u);
    // Without a "||" prefix the line is kept whole, with its "@", and vip is 0.
    EXPECT_EQ(h[3].m_strMsg, "@d");
    EXPECT_EQ(h[3].m_vip, 0);
    game::vars().chrName.clear();
}

TEST(ChatBlocked, RelationTwentyFiltersEveryChannelAndThePrivateEcho) {
    gs::Fixture f;
    game::vars().chrName = "我";
    block(f, "坏人");
    f.listen({Notify::EVENT_CHAT_MSG, Notify::EVENT_POP_ALERT});
    for (uint16_t id : {np::cNotifyMapChat, np::cNotifyPrivateChat, np::cNotifyGuildChat, np::cNotifyGroupChat,
                        np::cNotifyNoramlChat, np::cNotifyWorldChat, np::cNotifyHornChat})
        f.deliver(so::chatNotify(id, 9, "坏人", "101||x"));
    // The echo of a line the player sent to a blocked name is dropped too, and it must not make
    // that name the private chat target.
    f.deliver(so::chatEcho(np::cResPrivateChat, "101||y", "坏人"));
    EXPECT_TRUE(f.net->state().mChatHistroy.empty());
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.net->state().m_strPrivateChatTarget, "");

    // A friend's private line is kept, names the partner and raises the notice.
    f.deliver(so::chatNotify(np::cNotifyPrivateChat, 9, "好人", "101||hi"));
    // The line's own event comes first and the notice second; the next check relies on that order.
    EXPECT_EQ(f.names(), (std::vector<std::string>{"EVENT_CHAT_MSG", "EVENT_POP_ALERT"}));
    EXPECT_EQ(f.got[1].data["params"], (platform::Json{{"mType", "chat"}, {"data", "private"}}));
    EXPECT_EQ(f.net->state().m_strPrivateChatTarget, "好人");
    game::vars().chrName.clear();
}

TEST(PrivateChatTo, OpensTheChatWindowOnThePrivateTab) {
    gs::Fixture f;
    game::vars().chrName = "我";
    f.listen({Notify::EVENT_OPEN_PANEL});
    // A chat with oneself is refused before anything changes: no panel opens and the target stays
    // empty.
    f.net->privateChatTo("我");
    EXPECT_TRUE(f.got.empty());
    EXPECT_EQ(f.net->state().m_strPrivateChatTarget, "");
    f.net->privateChatTo("乙");
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data["str"], "Panel_chat");
    EXPECT_EQ(f.got[0].data["type"], "private");
    EXPECT_EQ(f.got[0].data["target"], "乙");
    EXPECT_EQ(f.net->state().m_strPrivateChatTarget, "乙");
    game::vars().chrName.clear();
}

TEST(Talk, DialoguesOpenTheirRegisteredPanels) {
    gs::Fixture f;
    f.listen({Notify::EVENT_OPEN_PANEL});
    // An empty body still stores the talk id but opens no panel, so the three events counted below
    // come from the three messages after this one.
    f.deliver(testserver::Writer(np::cResNPCTalk).u(77).i(0).i(0).z("t").z(""));
    EXPECT_EQ(f.net->state().m_nNpcTalkId, 77);
    EXPECT_TRUE(f.got.empty());
    f.deliver(testserver::Writer(np::cResNPCTalk).u(78).i(0).i(0).z("t").z("{}"));
    f.deliver(testserver::Writer(np::cNotifyItemTalk).i(5).i(6).z("t").z("body"));
    f.deliver(testserver::Writer(np::cNotifyPlayerTalk).i(8).z("p"));
    ASSERT_EQ(f.got.size(), 3u);
    EXPECT_EQ(f.got[0].data["str"], "Panel_npctalk");
    EXPECT_EQ(f.got[1].data["str"], "Panel_itemtalk");
    EXPECT_EQ(f.got[2].data["str"], "Panel_playertalk");
    EXPECT_EQ(f.net->state().m_nItemTalkId, 5);
    // The player talk writes its id into the same field as the NPC talk, so 8 has replaced 78. The
    // item talk has a field of its own.
    EXPECT_EQ(f.net->state().m_nNpcTalkId, 8);
    EXPECT_EQ(f.net->state().m_strNpcTalkMsg, "p");
}

TEST(ChatMemory, KeepsTenDroppingTheFirstUnlocked) {
    gs::Fixture f;
    for (int i = 0; i < 10; ++i) f.net->addToMsgMemory(std::to_string(i));
    // With entry 0 locked, the first one that may go is entry 1, so the memory becomes 0, 2 to 9
    // and then "new", still ten long.
    f.net->state().mChatMemory[0].locked = true;
    f.net->addToMsgMemory("new");
    ASSERT_EQ(f.net->state().mChatMemory.size(), 10u);
    EXPECT_EQ(f.net->state().mChatMemory[0].msg, "0");
    EXPECT_EQ(f.net->state().mChatMemory[1].msg, "2");
    EXPECT_EQ(f.net->state().mChatMemory[9].msg, "new");
}

// Image sources from other players name pictures only; a line is cut to a bounded length.
TEST(ChatMarkup, HostileImageSourcesAreDroppedAndLinesCapped) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A src that is a path or an address loses just that attribute: the tag stays, and so does its
    // w='20'. A bare picture name passes unchanged.
    for (const Case& c : {
             Case{"<img src='img_biaoqing3.png' />", "<img src='img_biaoqing3.png' />"},
             Case{"<img src='/etc/shadow.png' w='20' />", "<img w='20' />"},
             Case{"<img src='../../../x.png' />", "<img />"},
             Case{"<img src='http://evil.example/x.png' />", "<img />"},
             Case{"<img src='file:///x.png' />", "<img />"},
         }) {
        EXPECT_EQ(ChatMarkup::sanitize(c.in), c.out) << c.in;
    }
    // A long line is cut at a character boundary, never inside one.
    std::string flood;
    while (flood.size() < 3 * ChatMarkup::kMaxLineBytes) flood += "字";
    for (const std::string& out : {ChatMarkup::sanitize(flood), ChatMarkup::playerLine(flood)}) {
        EXPECT_LE(out.size(), ChatMarkup::kMaxLineBytes);
        // This character takes three bytes in UTF-8, so stepping back to a boundary gives up two
        // bytes at most.
        EXPECT_GE(out.size(), ChatMarkup::kMaxLineBytes - 2);
        EXPECT_EQ(out.size() % 3, 0u) << "whole characters only";
    }
}

TEST(ChatMarkup, CraftedLinesCannotRunScriptsTeleportOrOpenPanels) {
    const char* crafted[] = {
        "<a href='click_gift'>领奖</a>",
        "<a href=\"fly_12\">传送</a>",
        "<a href='open_{&qt;pName&qt;:&qt;Panel_shop&qt;}'>商城</a>",
        "<a href='event:open_{}'>x</a>",
        "<a href='local_goto_v001_10_10'>走</a>",
        "<a href='local_goto_v001_10_10_noFeiXieX'>走</a>",
        "<img cue='click_x' src='a.png'/>",
        "##a' href='click_x##",
        "<a href='tips_x' onclick='fly_1'>y</a>",
        "<a href='cue_{}'>z</a>",
    };
    // The opening quote ties a pattern to the start of an attribute value, so the same word in
    // plain or escaped text does not count. The goto pattern ends in a quote to catch only the
    // bare form; the one ending in _npc_noFeiXie is allowed further down.
    const std::vector<std::string> forbidden{"'click_", "'fly_", "'open_", "'event:open_", "'cue_",
                                             "local_goto_v001_10_10'", "noFeiXieX'", "onclick='"};
    for (const char* c : crafted) {
        // Each line goes through both functions, as markup that is filtered and as typed text that
        // is escaped.
        for (const std::string& out : {ChatMarkup::sanitize(c), ChatMarkup::playerLine(c)}) {
            for (const auto& bad : forbidden) EXPECT_EQ(out.find(bad), std::string::npos) << c << " -> " << out;
        }
    }
    // Typed text is plain: no tag of it survives.
    EXPECT_EQ(ChatMarkup::playerLine("<b>hi</b> & 'x'"), "&lt;b&gt;hi&lt;/b&gt; &amp; &apos;x&apos;");
    // The chat's own forms stay.
    EXPECT_EQ(ChatMarkup::playerLine("看##木剑##"),
              "看<img w='25' h='25' cue='item_木剑' /><a href='tips_木剑'>木剑</a>");
    // The goto link is kept because it ends exactly in noFeiXie; in the list above the same link
    // without that ending, or with an extra letter after it, is refused.
    EXPECT_EQ(ChatMarkup::sanitize("<a href='local_goto_v001_10_10_npc_noFeiXie'>走</a>"),
              "<a href='local_goto_v001_10_10_npc_noFeiXie'>走</a>");
    EXPECT_EQ(ChatMarkup::sanitize("<a href='event:guild_行会'>g</a><a href='voice_r/1.amr'>v</a>"),
              "<a href='event:guild_行会'>g</a><a href='voice_r/1.amr'>v</a>");
    // A refused link loses its href, but the tag and its text stay, so the line still reads the
    // same.
    EXPECT_EQ(ChatMarkup::sanitize("<a href='fly_3'>传送</a>"), "<a>传送</a>");
    // A tag the chat does not know is escaped and shown as text, not removed.
    EXPECT_EQ(ChatMarkup::sanitize("<script>x</script>"), "&lt;script&gt;x&lt;/script&gt;");
    for (const char* ok : {"tips_x", "item_x", "voice_y", "event:tips_x", "event:guild_g", "event:local_func_chat_甲",
                           "local_walkto_m_1_2_noFeiXie"})
        EXPECT_TRUE(ChatMarkup::isSafeLink(ok)) << ok;
    // Some forms count only with their "event:" prefix: event:guild_g passes above, while guild_g
    // alone does not. An empty link is refused as well.
    for (const char* bad : {"guild_g", "local_func_chat_甲", "click_1", "fly_1", "open_{}", "local_goto_m_1_2", ""})
        EXPECT_FALSE(ChatMarkup::isSafeLink(bad)) << bad;
}
