// The chat window's rules without widgets: the text that goes out for a typed text, the speaking
// rules, and how a history line is drawn on each tab.
#include <gtest/gtest.h>

#include <string>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetRecords.h"
#include "app/panels/social/ChatLine.h"

namespace {

using namespace chatline;

// The position link in full: map id, tile x and tile y sit between "local_goto_" and "_noFeiXie",
// and the map name is the visible text. The send test expects positionLink("novice", 20, 12,
// "新手村") to yield this string, and the format tests feed the same string back as a received body,
// so both directions are held to one spelling.
const std::string kLink = "<a href='event:local_goto_novice_20_12_noFeiXie'>新手村</a>";

// Runs each typed text through compose with a fresh Outgoing, so no row inherits a map name from
// the one before. The link row also fixes an order: markup has to be stripped before the link goes
// in, or the link's own tags would be lost. The inserted link contains the map name again, so a
// replacement must not search its own output.
TEST(ChatSend, TheTextThatGoesOutForATypedText) {
    struct Case {
        const char* typed;
        int tab;
        int vip;
        // When false, posMapName and posLink keep their defaults, and a typed "新手村" goes out as
        // plain text, as the guild row shows.
        bool posUsed;
        std::string sent;
    };
    // Three rows worked through. "1<2>3 > 4" loses "<2>" as a tag and then the lone ">", which
    // leaves both spaces around it: "13  4". "a@b:c:d" loses everything from the "@" to the last
    // ":", so "ad" remains. The "@" row on the world tab keeps all five emoticon codes, because
    // the cap of four is not applied to a text sent as typed.
    const Case cases[] = {
        // Prefix: head digit, two VIP digits, separator; VIP above 99 is written as 99.
        {"hi", kWorld, 7, false, "107||hi"},
        {"hi", kWorld, 0, false, "100||hi"},
        {"hi", kGuild, 123, false, "199||hi"},
        // Emoticon cap: the fifth code goes, a "/" and two letters that are no code stay.
        {"/wx/dx/ku/nu/jy!", kWorld, 0, false, "100||/wx/dx/ku/nu!"},
        {"a/zzb/wx", kWorld, 0, false, "100||a/zzb/wx"},
        // Markup removal: tags, then stray brackets.
        {"<b>x</b>", kWorld, 0, false, "100||x"},
        {"1<2>3 > 4", kCurrent, 0, false, "100||13  4"},
        // The remembered map name becomes the position link, every time it occurs.
        {" 我在[新手村](20,12) 新手村", kWorld, 0, true, "100|| 我在[" + kLink + "](20,12) " + kLink},
        {"新手村", kGuild, 0, false, "100||新手村"},
        // "@": as typed on the world, current and all tabs (markup still removed), prefixed elsewhere.
        {"@<i>路人</i> /wx/wx/wx/wx/wx", kWorld, 5, false, "@路人 /wx/wx/wx/wx/wx"},
        {"@x", kAll, 5, false, "@x"},
        {"@x", kCurrent, 5, false, "@x"},
        {"@x", kGuild, 5, false, "105||@x"},
        {"@x", kGroup, 0, false, "100||@x"},
        // On the private tab the "@...:" stretches go after the prefix; an "@" without ":" stays.
        {"@abc:hello", kPrivate, 0, false, "100||hello"},
        {"a@b:c:d", kPrivate, 0, false, "100||ad"},
        {"mail@home", kPrivate, 0, false, "100||mail@home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on tab " + std::to_string(c.tab));
        Outgoing o;
        o.tabIndex = c.tab;
        o.vip = c.vip;
        if (c.posUsed) {
            o.posMapName = "新手村";
            o.posLink = positionLink("novice", 20, 12, "新手村");
        }
        EXPECT_EQ(compose(c.typed, o), c.sent);
    }
}

// A code "/fo" would match inside "</font>", the tag that closes each coloured part of a line. The
// size is pinned too, so adding or dropping a code means changing the number here.
TEST(ChatSend, EmoticonCodesAreSlashAndTwoLettersAndNeverInTheClosingFontTag) {
    const auto& codes = Const::expressions_item();
    ASSERT_EQ(codes.size(), 56u);
    for (auto code : codes) {
        // A fatal check, because the lines below index characters 0 to 2 and must not run on a
        // shorter code.
        ASSERT_EQ(code.size(), 3u) << code;
        EXPECT_EQ(code[0], '/');
        // The casts matter: isalpha is undefined for a negative char, which a non-ASCII byte can
        // be.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(code[1])) && std::isalpha(static_cast<unsigned char>(code[2])))
            << code;
        EXPECT_NE(code, "/fo");
    }
}

// Both sides of each limit are covered: level 0 is refused on the world tab and level 1 passes.
// The level does not count on the private tab, where level 0 with a partner may speak.
TEST(ChatSend, SpeakingRulesPerTab) {
    struct Case {
        int tab;
        Speaker who;
        // Empty when the speaker may send; otherwise the notice to show.
        std::optional<std::string> notice;
    };
    // Fields a row leaves out keep Speaker's defaults. The first private row relies on this: with
    // no partner named, it must be refused.
    const Case cases[] = {
        {kAll, {.level = 0}, "1级后才可以发送世界消息。"},
        {kWorld, {.level = 0}, "1级后才可以发送世界消息。"},
        {kWorld, {.level = 1}, std::nullopt},
        {kCurrent, {}, std::nullopt},
        {kGuild, {.level = 9, .guildTitle = 101}, "您尚未加入公会！"},
        {kGuild, {.level = 9, .guildTitle = Const::GUILD_MEMBER}, std::nullopt},
        {kGroup, {.level = 9, .groupId = 0}, "您尚未加入队伍！"},
        {kGroup, {.level = 9, .groupId = 3}, std::nullopt},
        {kPrivate, {.level = 9}, "您还没有聊天对象！"},
        {kPrivate, {.level = 0, .partner = "张三"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(refusal(c.tab, c.who), c.notice);
    }
}

// The all tab has no channel of its own and records into the world channel.
TEST(ChatSend, RecordingChannelOfEachTab) {
    EXPECT_EQ(recordingChannel(kAll), Const::CHANNEL_WORLD_WILDCARD);
    EXPECT_EQ(recordingChannel(kWorld), Const::CHANNEL_WORLD_WILDCARD);
    EXPECT_EQ(recordingChannel(kGuild), Const::CHANNEL_GUILD_WILDCARD);
    EXPECT_EQ(recordingChannel(kGroup), Const::CHANNEL_GROUP_WILDCARD);
    // Their own codes, which the voice service sends nowhere.
    EXPECT_EQ(recordingChannel(kCurrent), Const::CHANNEL_TAG.CURRENT);
    EXPECT_EQ(recordingChannel(kPrivate), Const::CHANNEL_TAG.PRIVATE);
}

// Builds a received line. A name of nullopt means no sender at all, which differs from a sender
// with an empty name; a vip of 0 leaves m_vip untouched.
NetChat line(std::string_view label, std::optional<std::string> name, std::string msg, int vip = 0) {
    NetChat c;
    c.m_strType = std::string(label);
    c.m_strName = std::move(name);
    c.m_strMsg = std::move(msg);
    if (vip) c.m_vip = vip;
    return c;
}

// Expected body in its channel colour. The body goes in unescaped, so callers pass it as it should
// appear in the row.
std::string colour(std::string_view label, const std::string& body) {
    // The numbers count from 1 and are lowered by one for the array: world is 2 and reads entry
    // [1]. A label not listed, such as system, falls to 1 and reads entry [0].
    const int idx = label == CString::str_chat_world     ? 2
                    : label == CString::str_chat_private ? 3
                    : label == CString::str_chat_guild   ? 4
                    : label == CString::str_chat_group   ? 5
                    : label == CString::str_chat_shout   ? 6
                                                         : 1;
    return "<font color='#" + std::string(Const::CHANNEL_CHAT_COLOR[size_t(idx - 1)]) + "'>" + body + "</font>";
}

// An empty label still yields the font pair. Rows with a sender carry that empty pair on tabs
// other than the all tab.
std::string labelPart(std::string_view label) { return "<font color='#f7ce85'>" + std::string(label) + "</font>"; }
std::string nameLinkOf(const std::string& n) {
    return "<font color='#6464ff'><a href='event:local_func_chat_" + n + "'>" + n + "</a></font>";
}

// Rows without a sender get no brackets, and off the all tab not even the empty label part. A line
// counts as one's own when its name equals ownName, and then shows "我" without a link.
TEST(ChatLineFormat, SenderWordsPerTabAndLabel) {
    LineView me{.ownName = "我自己"};
    const std::string_view W = CString::str_chat_world, P = CString::str_chat_private, S = CString::str_chat_system;
    NetChat echo = line(P, "乙", "在");
    // In a private echo m_strName holds the partner and m_MyName the speaker. This field turns the
    // row into "我对[乙]说:"; without it the same kind of record reads as the partner's answer.
    echo.m_MyName = "我自己";
    struct Case {
        const char* what;
        NetChat c;
        int tab;
        std::string row;
    };
    const Case cases[] = {
        {"world line on the all tab", line(W, "甲", "hi", 3), kAll,
         labelPart(W) + "[<img src='img_title_V3.png'/>" + nameLinkOf("甲") + "]:" + colour(W, "hi")},
        {"the same on the world tab", line(W, "甲", "hi", 3), kWorld,
         labelPart("") + "[<img src='img_title_V3.png'/>" + nameLinkOf("甲") + "]:" + colour(W, "hi")},
        {"own line", line(W, "我自己", "ok"), kWorld, labelPart("") + "[我]:" + colour(W, "ok")},
        {"no sender", line(W, std::nullopt, "公告"), kWorld, colour(W, "公告")},
        {"system on the all tab", line(S, std::nullopt, "维护"), kAll, labelPart(S) + colour(S, "维护")},
        {"own private echo", echo, kPrivate, labelPart("") + "我对[" + nameLinkOf("乙") + "]说:" + colour(P, "在")},
        {"partner's answer", line(P, "乙", "嗯", 2), kPrivate,
         labelPart("") + "[<img src='img_title_V2.png'/>" + nameLinkOf("乙") + "]对我说:" + colour(P, "嗯")},
        {"private on the all tab", line(P, "乙", "嗯"), kAll,
         labelPart(P) + "[" + nameLinkOf("乙") + "]对我说:" + colour(P, "嗯")},
        {"VIP above 99", line(W, "甲", "x", 150), kWorld,
         labelPart("") + "[<img src='img_title_V99.png'/>" + nameLinkOf("甲") + "]:" + colour(W, "x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(format(c.c, c.tab, me), c.row);
    }
}

TEST(ChatLineFormat, ForeignBodiesKeepOnlyPositionAndGuildLinks) {
    LineView me{.ownName = "我"};
    const std::string_view W = CString::str_chat_world;
    struct Case {
        std::string body, shown;
    };
    // The accepted form of a guild link: the visible text must be the name from the href in square
    // brackets.
    const std::string guild = "<a color='#ff0000' href='event:guild_龙门'>[龙门]</a>";
    // The third row shows that links are judged one by one: the good link survives while the "<b>"
    // beside it is escaped. Escaping covers "&" as well, so a received "&lt;" becomes "&amp;lt;"
    // and is displayed just as it was sent.
    const Case cases[] = {
        {kLink, kLink},
        {guild, guild},
        {"<a href='event:local_goto_novice_20_12_noFeiXie'>x</a><b>y</b>",
         "<a href='event:local_goto_novice_20_12_noFeiXie'>x</a>&lt;b&gt;y&lt;/b&gt;"},
        // A tile that is no whole number, a map id with markup, a teleporting goto: text.
        {"<a href='event:local_goto_novice_2x_12_noFeiXie'>x</a>",
         "&lt;a href=&apos;event:local_goto_novice_2x_12_noFeiXie&apos;&gt;x&lt;/a&gt;"},
        {"<a href='event:local_goto_1_2_3'>x</a>", "&lt;a href=&apos;event:local_goto_1_2_3&apos;&gt;x&lt;/a&gt;"},
        // Other links and pictures show as text.
        {"<a href='event:click_x'>t</a>", "&lt;a href=&apos;event:click_x&apos;&gt;t&lt;/a&gt;"},
        {"<img src='img_a.png' cue='event:click_x'/>", "&lt;img src=&apos;img_a.png&apos; cue=&apos;event:click_x&apos;/&gt;"},
        // A guild link whose name fails the check, or whose text differs from the name.
        {"<a color='#ff0000' href='event:guild_a&lt;b'>[a&lt;b]</a>",
         "&lt;a color=&apos;#ff0000&apos; href=&apos;event:guild_a&amp;lt;b&apos;&gt;[a&amp;lt;b]&lt;/a&gt;"},
        {"<a color='#ff0000' href='event:guild_龙门'>[虎门]</a>",
         "&lt;a color=&apos;#ff0000&apos; href=&apos;event:guild_龙门&apos;&gt;[虎门]&lt;/a&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ChatMarkup::foreignBody(c.body), c.shown);
        // The same body goes through format under another player's name, which proves that the
        // filter is applied when a line is drawn and not just when called directly.
        EXPECT_EQ(format(line(W, "甲", c.body), kWorld, me),
                  labelPart("") + "[" + nameLinkOf("甲") + "]:" + colour(W, c.shown));
    }
    // The own line keeps the link the chat wrote, not foreign markup.
    EXPECT_EQ(format(line(W, "我", kLink), kWorld, me), labelPart("") + "[我]:" + colour(W, kLink));
}

TEST(ChatLineFormat, VoiceBubbleAgainstTextAndEmoticonLimits) {
    LineView me{.ownName = "我"};
    const std::string_view G = CString::str_chat_guild;
    NetChat voice = line(G, "甲", "/wx听");
    voice.httpPath = "http://v/1";
    // Shown in whole seconds, rounded down: 2500 gives the 2 at the end of the cue and the 2'
    // beside the bubble.
    voice.duration = 2500;
    bool isVoiceLine = false;
    const std::string bubble = "<img src='img_qipao.png' cue='event:voice_http://v/1_2'/><font color='#9a9a9a' "
                               "size='14'>2'</font>";
    EXPECT_EQ(format(voice, kGuild, me, &isVoiceLine), labelPart("") + "[" + nameLinkOf("甲") + "]:" + bubble);
    EXPECT_TRUE(isVoiceLine);
    // Stays on for the rest of the test. Before this the recognised text was left out and the
    // bubble stood alone.
    me.showVoiceText = true;
    EXPECT_EQ(format(voice, kGuild, me),
              labelPart("") + "[" + nameLinkOf("甲") + "]:" + bubble + "<br/><font color='#ead9b7' size='14'>" +
                  colour(G, "/wx听") + "</font>")
        << "the recognised text under the bubble keeps its codes";
    // The record still has its httpPath, yet with this duration it is drawn as an ordinary text
    // line, and its emoticon code becomes a picture.
    voice.duration = 1;
    EXPECT_EQ(format(voice, kGuild, me, &isVoiceLine),
              labelPart("") + "[" + nameLinkOf("甲") + "]:" + colour(G, "<img src='img_biaoqing1.png'/>听"));
    // The flag was left true by the first call, so format has to write false for a text line and
    // not merely set true for a voice line.
    EXPECT_FALSE(isVoiceLine);

    // Three of emoticon 1 and three of 2 all become pictures; a fifth of 1 stays as code.
    const std::string p1 = "<img src='img_biaoqing1.png'/>", p2 = "<img src='img_biaoqing2.png'/>";
    // Six pictures in one line are allowed here, so the limit of four is not a total over
    // different codes.
    EXPECT_EQ(format(line(G, "甲", "/wx/wx/wx/dx/dx/dx"), kGuild, me),
              labelPart("") + "[" + nameLinkOf("甲") + "]:" + colour(G, p1 + p1 + p1 + p2 + p2 + p2));
    // Four pictures, then the fifth "/wx" stays as text, and so does the "/dx" behind it, although
    // that is the first of its kind.
    EXPECT_EQ(format(line(G, "甲", "/wx/wx/wx/wx/wx/dx"), kGuild, me),
              labelPart("") + "[" + nameLinkOf("甲") + "]:" + colour(G, p1 + p1 + p1 + p1 + "/wx/dx"));
}

// The third argument is the current private partner. A horn line appears on the all tab but not on
// the world tab, and a private line needs a sender equal to the partner.
TEST(ChatLineFormat, WhichLinesATabShows) {
    const NetChat world = line(CString::str_chat_world, "甲", "a"), horn = line(CString::str_chat_horn, "甲", "b"),
                  fromB = line(CString::str_chat_private, "乙", "c"), fromC = line(CString::str_chat_private, "丙", "d"),
                  noName = line(CString::str_chat_private, std::string(), "e");
    EXPECT_TRUE(shows(horn, kAll, ""));
    EXPECT_FALSE(shows(horn, kWorld, ""));
    EXPECT_TRUE(shows(world, kWorld, ""));
    EXPECT_FALSE(shows(world, kGuild, ""));
    EXPECT_TRUE(shows(fromB, kPrivate, "乙"));
    EXPECT_FALSE(shows(fromC, kPrivate, "乙"));
    // Sender and partner are both empty and thus equal, but a nameless line must still not show
    // when no partner is chosen.
    EXPECT_FALSE(shows(noName, kPrivate, ""));
}

TEST(ChatMarkupCheck, GuildNames) {
    for (const char* good : {"龙门", "a_b", "逍遥 派"}) EXPECT_TRUE(ChatMarkup::isGuildName(good)) << good;
    // The quote and the markup characters would break the link, where the name stands inside a
    // single-quoted href. "\xE9\xBE" is a three-byte UTF-8 character cut after two bytes, and the
    // last entry is refused for its length of 65.
    for (std::string bad : {std::string(), std::string("a<b"), std::string("a'b"), std::string("a&b"), std::string("x\n"),
                            std::string("\xE9\xBE"), std::string(65, 'a')})
        EXPECT_FALSE(ChatMarkup::isGuildName(bad)) << bad;
}

}  // namespace
