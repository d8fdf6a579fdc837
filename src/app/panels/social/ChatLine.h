#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct NetChat;

// The chat window's rules without widgets: the six tabs, how a history line is drawn on a tab,
// which lines a tab shows, how a typed text becomes the text that is sent, the speaking rules and
// the recording channel of a tab.
namespace chatline {

struct Tab {
    std::string_view control;  // "tab_1" .. "tab_6"
    int channel;               // CHANNEL_TAG
    std::string_view label;    // the label of its history lines
    bool atRule;               // a text starting with "@" goes as typed
};
inline constexpr int kTabs = 6;
inline constexpr int kAll = 1, kWorld = 2, kCurrent = 3, kGuild = 4, kGroup = 5, kPrivate = 6;
// Tab 1..6; a number out of range gives the all tab.
const Tab& tab(int index);
// The tab index of a channel code, 0 for none.
int tabOfChannel(int channel);

struct LineView {
    std::string ownName = {};
    bool showVoiceText = false;  // G_Chat_Show_Voice_Msg == 1
};
// One history line as the rich text of a row on a tab. Other players' bodies keep only the
// position and guild-invitation links active; the own and the system lines keep the chat's own
// markup. `voiceLine` is set when the line is drawn as a voice bubble.
std::string format(const NetChat& line, int tabIndex, const LineView& view, bool* voiceLine = nullptr);
// A voice line: a record address and a length above 1 millisecond.
bool isVoice(const NetChat& line);
// Whether a tab shows a line: its label (every line on the all tab); on the private tab only the
// lines whose sender is the partner.
bool shows(const NetChat& line, int tabIndex, const std::string& partner);

// The chat text prefix: "1", the VIP level as two digits (clamped to 0..99), "||".
std::string prefix(int vip);
// The first four emoticon codes of the text stay, every later one is removed; a "/" and two
// letters that form no code stay.
std::string capEmoticons(std::string_view text);
// Every "<...>" tag removed, then every remaining "<" and ">".
std::string removeMarkup(std::string_view text);
// The position link the position button inserts.
std::string positionLink(std::string_view mapId, int x, int y, std::string_view mapName);

struct Outgoing {
    int tabIndex = kAll;
    int vip = 0;
    // The map name and link the position button remembered (empty when it was not used).
    std::string posMapName = {}, posLink = {};
};
// The text that goes out for a typed text on a tab, in the window's order: emoticon cap, markup
// removal, position link, prefix; on the world, current and all tabs a text starting with "@"
// only loses its markup; on the private tab the "@...:" stretches are removed after the prefix.
std::string compose(std::string_view typed, const Outgoing& out);

struct Speaker {
    int level = 0;
    int guildTitle = 0;
    int groupId = 0;
    std::string partner = {};
};
inline constexpr int kWorldChatLevelLimit = 1;
// The notice of a refused speaking rule on a tab, or nothing when the role may speak there.
std::optional<std::string> refusal(int tabIndex, const Speaker& who);

// The recording channel of a tab: world on the all and world tabs, guild, group; the current
// and private tabs record on their own channel code, which the voice service sends nowhere.
int recordingChannel(int tabIndex);

}  // namespace chatline
