/*
 * Turns chat records into rich text rows and typed text into the text that is sent, without
 * touching widgets or keeping state. The tab table ties a tab number to its channel and label, and
 * both directions rely on it: shows() picks a tab's lines by label and format() draws them, while
 * refusal() checks the speaker and compose() builds the outgoing text. capEmoticons(),
 * removeMarkup() and prefix() are the steps compose() puts in order.
 */
#include "app/panels/social/ChatLine.h"

#include <algorithm>
#include <cctype>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetRecords.h"
#include "app/panels/main/MainTopRules.h"
#include "app/panels/social/PlayerMenu.h"

namespace chatline {

namespace {

// tab() indexes this by tab number minus one, so the rows have to keep the order of kAll to
// kPrivate. The label is also the value shows() compares with a line's m_strType.
constexpr std::array<Tab, kTabs> kTabTable{{
    {"tab_1", Const::CHANNEL_TAG.ALL, CString::str_chat_all, true},
    {"tab_2", Const::CHANNEL_TAG.WORLD, CString::str_chat_world, true},
    {"tab_3", Const::CHANNEL_TAG.CURRENT, CString::str_chat_shout, true},
    {"tab_4", Const::CHANNEL_TAG.GUILD, CString::str_chat_guild, false},
    {"tab_5", Const::CHANNEL_TAG.GROUP, CString::str_chat_group, false},
    {"tab_6", Const::CHANNEL_TAG.PRIVATE, CString::str_chat_private, false},
}};

// The name appears both inside the event attribute and as visible text, so it is escaped before
// either use.
std::string nameLink(const std::string& name) {
    const std::string n = ChatMarkup::escape(name);
    return "<font color='#6464ff'><a href='event:local_func_chat_" + n + "'>" + n + "</a></font>";
}

// An absent level or one of 0 or below gives no badge; levels above 99 use the image for 99.
std::string vipBadge(const NetChat& c) {
    if (!c.m_vip || *c.m_vip <= 0) return {};
    return "<img src='img_title_V" + std::to_string(std::min(*c.m_vip, 99)) + ".png'/>";
}

bool isCode(std::string_view s) {
    const auto& codes = Const::expressions_item();
    return std::find(codes.begin(), codes.end(), s) != codes.end();
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Tabs 1 to 6 map to rows 0 to 5. Any other number, such as 0 or 7, falls back to row 0.
const Tab& tab(int index) { return kTabTable[size_t(index >= 1 && index <= kTabs ? index - 1 : 0)]; }

int tabOfChannel(int channel) {
    for (int i = 1; i <= kTabs; ++i)
        if (tab(i).channel == channel) return i;
    return 0;
}

bool isVoice(const NetChat& c) { return !c.httpPath.empty() && c.duration > 1; }

// Builds the coloured body first, wraps it in a bubble for a voice line, then puts the channel
// label and speaker in front. The channel label has text only on the all tab; elsewhere its font
// tag is empty.
std::string format(const NetChat& c, int tabIndex, const LineView& view, bool* voiceLine) {
    // A line without a name, or with an empty one, is not foreign, so it takes the sanitize() path
    // like the player's own lines.
    const bool foreign = c.m_strName && !c.m_strName->empty() && *c.m_strName != view.ownName;
    const std::string body = foreign ? ChatMarkup::foreignBody(c.m_strMsg) : ChatMarkup::sanitize(c.m_strMsg);
    // The colour table is indexed from 0 and the channel number from 1, so a channel below 1 would
    // index outside the table.
    const int colour = maintop::channelOf(c.m_strType);
    std::string text =
        "<font color='#" + std::string(Const::CHANNEL_CHAT_COLOR[size_t(colour - 1)]) + "'>" + body + "</font>";
    const bool voice = isVoice(c);
    if (voiceLine) *voiceLine = voice;
    if (voice) {
        // The duration is in milliseconds and the division drops the remainder: 1500 shows as 1,
        // and 999 as 0.
        const std::string secs = std::to_string(c.duration / 1000);
        std::string bubble = "<img src='img_qipao.png' cue='event:voice_" + ChatMarkup::escape(c.httpPath) + "_" + secs +
                             "'/><font color='#9a9a9a' size='14'>" + secs + "'</font>";
        if (view.showVoiceText) bubble += "<br/><font color='#ead9b7' size='14'>" + text + "</font>";
        text = std::move(bubble);
    }
    const bool allTab = tabIndex == kAll;
    const std::string label =
        "<font color='#f7ce85'>" + (allTab ? ChatMarkup::escape(c.m_strType) : std::string()) + "</font>";
    std::string line;
    const bool privateLabel = c.m_strType == CString::str_chat_private;
    // Private lines name both sides. When m_MyName is the own name, the player wrote the line and
    // m_strName is the addressee; otherwise m_strName is the sender and gets the badge.
    if ((allTab && privateLabel) || tabIndex == kPrivate) {
        if (!c.m_strName) line = text;
        else if (c.m_MyName && *c.m_MyName == view.ownName) line = label + "我对[" + nameLink(*c.m_strName) + "]说:" + text;
        else line = label + "[" + vipBadge(c) + nameLink(*c.m_strName) + "]对我说:" + text;
    } else if (allTab && c.m_strType == CString::str_chat_system) {
        line = label + text;
    } else if (!c.m_strName) {
        line = text;
    } else if (*c.m_strName == view.ownName) {
        line = label + "[我]:" + text;
    } else {
        line = label + "[" + vipBadge(c) + nameLink(*c.m_strName) + "]:" + text;
    }
    // A voice line carries a record address in its cue, where a slash and two letters could look
    // like an emoticon code, so replacement is skipped.
    return voice ? line : maintop::replaceEmoticons(line);
}

// On the private tab m_strName is the other party for sent and received lines alike, as format()
// reads it, so both halves of the conversation appear. An empty partner matches nothing.
bool shows(const NetChat& c, int tabIndex, const std::string& partner) {
    if (tabIndex == kAll) return true;
    if (c.m_strType != tab(tabIndex).label) return false;
    if (tabIndex != kPrivate) return true;
    return c.m_strName && !c.m_strName->empty() && *c.m_strName == partner;
}

// Two digits are written even for small levels: 7 gives "107||", and 150 is clamped and gives
// "199||".
std::string prefix(int vip) {
    vip = std::clamp(vip, 0, 99);
    return std::string("1") + char('0' + vip / 10) + char('0' + vip % 10) + "||";
}

// Looks at three bytes at a time. A match needs a slash and two ASCII letters, which can't occur
// inside a multi-byte UTF-8 character, so copying the rest bytewise keeps such characters whole.
std::string capEmoticons(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int kept = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '/' && i + 2 < text.size() && isAsciiLetter(text[i + 1]) && isAsciiLetter(text[i + 2]) &&
            isCode(text.substr(i, 3))) {
            if (kept++ < 4) out += text.substr(i, 3);
            i += 3;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The first pass drops each "<" up to the next ">", and the second drops brackets that had no
// partner: "a<b>c" gives "ac", "a<b" gives "ab" and "1>2" gives "12".
std::string removeMarkup(std::string_view text) {
    std::string tagless;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t gt = text.find('>', i + 1);
            if (gt != std::string_view::npos) {
                i = gt + 1;
                continue;
            }
        }
        tagless += text[i++];
    }
    std::string out;
    for (char ch : tagless)
        if (ch != '<' && ch != '>') out += ch;
    return out;
}

std::string positionLink(std::string_view mapId, int x, int y, std::string_view mapName) {
    return "<a href='event:local_goto_" + std::string(mapId) + "_" + std::to_string(x) + "_" + std::to_string(y) +
           "_noFeiXie'>" + ChatMarkup::escape(mapName) + "</a>";
}

// Markup is removed before the position link goes in, because the link is itself markup and would
// be stripped. The "@" case returns early, so that text gets no emoticon cap, link or prefix.
std::string compose(std::string_view typed, const Outgoing& o) {
    if (tab(o.tabIndex).atRule && typed.starts_with('@')) return removeMarkup(typed);
    std::string t = removeMarkup(capEmoticons(typed));
    if (!o.posMapName.empty()) {
        // The search resumes after the inserted link: the link contains the map name, and
        // searching it again would never end. The emptiness test above matters too, since an empty
        // name would match everywhere.
        for (size_t at = 0; (at = t.find(o.posMapName, at)) != std::string::npos; at += o.posLink.size())
            t.replace(at, o.posMapName.size(), o.posLink);
    }
    t = prefix(o.vip) + t;
    if (o.tabIndex == kPrivate) t = PlayerMenu::stripAtStretches(std::move(t));
    return t;
}

// The all tab shares the world rule because its text is sent to the world channel. The current tab
// has no rule and falls to the default.
std::optional<std::string> refusal(int tabIndex, const Speaker& who) {
    switch (tabIndex) {
        case kAll:
        case kWorld:
            if (who.level < kWorldChatLevelLimit)
                return std::to_string(kWorldChatLevelLimit) + "级后才可以发送世界消息。";
            return std::nullopt;
        case kGuild:
            if (who.guildTitle < Const::GUILD_MEMBER) return std::string("您尚未加入公会！");
            return std::nullopt;
        case kGroup:
            if (who.groupId < 1) return std::string("您尚未加入队伍！");
            return std::nullopt;
        case kPrivate:
            if (who.partner.empty()) return std::string("您还没有聊天对象！");
            return std::nullopt;
        default: return std::nullopt;
    }
}

// The all tab records for the world channel, matching where its typed text goes.
int recordingChannel(int tabIndex) {
    switch (tabIndex) {
        case kAll:
        case kWorld: return Const::CHANNEL_WORLD_WILDCARD;
        case kGuild: return Const::CHANNEL_GUILD_WILDCARD;
        case kGroup: return Const::CHANNEL_GROUP_WILDCARD;
        default: return tab(tabIndex).channel;
    }
}

}  // namespace chatline
