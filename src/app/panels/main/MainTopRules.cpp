/*
 * Computes what the top of the main screen shows from plain values: HP layers, button rows, map
 * checks, chat markup, attack modes and play time. Nothing here touches a widget, and the only
 * lasting state is constant tables, so results depend on the arguments alone. The longest path is
 * a chat line: changeModel escapes or sanitizes the text, colours it by channel, wraps it as voice
 * if needed, adds the speaker and then puts in emoticon pictures. Values out of range give an
 * empty result, null or a default.
 */
#include "app/panels/main/MainTopRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/net/ChatMarkup.h"
#include "app/net/NetRecords.h"

namespace maintop {

double hpFraction(int64_t hp, int64_t maxHp) {
    if (maxHp <= 0) return 0;
    // The clamp keeps the result within 0 to 1 even when HP is negative or briefly above the
    // maximum.
    return double(std::clamp<int64_t>(hp, 0, maxHp)) / double(maxHp);
}

HpLayers hpLayers(int64_t hp, int64_t maxHp) {
    HpLayers out;
    if (maxHp <= 0) return out;
    hp = std::clamp<int64_t>(hp, 0, maxHp);
    // Up to 1,999,999 there is a single bar. Above that the division rounds down, so 3,500,000
    // gives 3 layers and the odd part goes into the lowest one.
    const int64_t layers = maxHp <= 2 * BASE_HP - 1 ? 1 : maxHp / BASE_HP;
    if (layers == 1) {
        out.fraction = hpFraction(hp, maxHp);
        return out;
    }
    // The lowest layer takes what the full millions leave: with 3,500,000 and 3 layers it holds
    // 1,500,000, so it is never smaller than one million.
    const int64_t lowest = maxHp - (layers - 1) * BASE_HP;
    // Within the lowest layer the defaults stand: bar 1, nothing beneath and counter 0.
    if (hp <= lowest) {
        out.fraction = hpFraction(hp, lowest);
        return out;
    }
    // k is the layer above the lowest, counted from 1 and rounded up, so a full layer still
    // belongs to itself. With a maximum of 3,500,000 and 2,600,000 HP, k is 2 and 100,000 is in
    // that layer: bar 3 over bar 2, fraction 0.1, counter 3.
    const int64_t k = (hp - lowest + BASE_HP - 1) / BASE_HP;
    const int64_t inLayer = hp - lowest - (k - 1) * BASE_HP;
    // Bar 1 is kept for the lowest layer; those above cycle through 2 to 5, so k = 5 starts again
    // at 2 with bar 5 beneath.
    out.bar = int(2 + (k - 1) % 4);
    out.beneath = k == 1 ? 1 : int(2 + (k - 2) % 4);
    out.fraction = double(inLayer) / double(BASE_HP);
    out.counter = int(k + 1);
    return out;
}

// The direction does not matter: 80 to 30 and 30 to 80 both take 4 seconds.
double lagSeconds(double fromPercent, double toPercent) { return std::abs(toPercent - fromPercent) * 0.08; }

std::vector<std::string> dropPieces(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find('_', start);
        // Empty pieces are kept, so "a__b" gives three pieces and positions stay meaningful to the
        // caller.
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

std::string withoutDigits(std::string_view name) {
    std::string out;
    // Working byte by byte is fine for UTF-8 names, since the bytes of a multi-byte character
    // never fall in the range of the ASCII digits.
    for (char c : name)
        if (c < '0' || c > '9') out += c;
    return out;
}

std::string portraitOf(int job, int gender) {
    static constexpr std::array<std::string_view, 6> pics{"head_mzs", "head_fzs", "head_mfs",
                                                         "head_ffs", "head_mds", "head_fds"};
    // Job and gender come from the wire: checked before they pick a picture.
    if (job < 100 || job > 102 || gender < 200 || gender > 201) return {};
    // Two genders per job, in table order: job 101 with gender 201 gives index 3, "head_ffs".
    return std::string(pics[size_t((job - 100) * 2 + (gender - 200))]);
}

std::string portraitFile(int job, int gender) {
    std::string head = portraitOf(job, gender);
    return head.empty() ? head : head + ".png";
}

const std::vector<TopButton>& topButtons() {
    static const std::vector<TopButton> table{
        {"btn_fuliDown", 1, false, "Panel_download"},   {"btn_zzun", 1, false, "Panel_zhizun"},
        {"btn_xunbao", 1, false, "Panel_lottery"},      {"btn_fuli", 1, false, "Panel_fuli"},
        {"btn_mrhd", 1, false, "Panel_activity"},       {"btn_hequ", 1, true, "Panel_hequ"},
        {"btn_kaiqu", 1, false, "Panel_kaiqu"},         {"btn_shop", 1, false, "Panel_shop"},
        {"btn_moduleact", 2, true, "Panel_module_activity"}, {"btn_sczb", 2, true, "Panel_shacheng"},
        {"btn_rcrw", 2, true, "Panel_richang"},         {"btn_jylz", 2, true, "Panel_explianzhi"},
        {"btn_timed", 2, true, "Panel_timedtask"},      {"btn_shouchong", 2, false, "Panel_shouchong"},
        {"btn_expbottle", 2, false, "Panel_expbottle"}, {"btn_tumo", 2, false, "Panel_tumo"},
        {"btn_rank", 2, false, "Panel_rank"},           {"btn_jfshop", 2, false, "Panel_jifenshop"},
        {"btn_boss", 3, false, "Panel_boss"},
    };
    return table;
}

// The pointer leads into the static table, so it stays valid for the whole run and may be kept.
const TopButton* topButton(std::string_view name) {
    for (const auto& b : topButtons())
        if (b.name == name) return &b;
    return nullptr;
}

// All three vectors must have the same length, as they are indexed together without a check.
std::vector<float> layoutRow(const std::vector<float>& xs, const std::vector<float>& widths,
                             const std::vector<bool>& visible, float anchor) {
    std::vector<float> out = xs;
    std::optional<size_t> next;
    // The walk goes from the last button to the first, each visible one placed 5 to the left of
    // the one after it. With widths 50, 40, 60, the middle one hidden and an anchor of 300, the
    // third lands at 300 and the first at 300 - 60 - 5 = 235.
    for (size_t i = xs.size(); i-- > 0;) {
        if (!visible[i]) continue;
        out[i] = next ? out[*next] - widths[*next] - 5 : anchor;
        next = i;
    }
    return out;
}

namespace {
constexpr std::array<std::string_view, 8> kNoMapWindow{"v199",   "fbhdun", "fbhero", "fbskill",
                                                       "fbymao", "fbxfu",  "fbzyt",  "payboss"};
constexpr std::array<std::string_view, 13> kNoCompanion{"fubenjsd", "v001", "v002", "v003", "v198",
                                                        "v199",     "tjsq", "smzc", "wwdz", "fbzyt",
                                                        "sykq",     "lianyu", "sxhj"};
}  // namespace

std::span<const std::string_view> noMapWindowPieces() { return kNoMapWindow; }
std::span<const std::string_view> noCompanionPieces() { return kNoCompanion; }

bool matchesAny(std::string_view mapId, std::span<const std::string_view> pieces) {
    // A piece may stand anywhere in the map id, so "v001" also matches a longer id that contains
    // it. An empty list matches nothing.
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](std::string_view p) { return mapId.find(p) != std::string_view::npos; });
}

std::string miniMapPicture(int miniMapId) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "minimap/%05d.jpg", miniMapId);
    return buf;
}

std::string clockText(int hours, int minutes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", hours, minutes);
    return buf;
}

int channelOf(std::string_view label) {
    if (label == CString::str_chat_all) return 1;
    if (label == CString::str_chat_world) return 2;
    if (label == CString::str_chat_private) return 3;
    if (label == CString::str_chat_guild) return 4;
    if (label == CString::str_chat_group) return 5;
    if (label == CString::str_chat_shout) return 6;
    // An unknown label, such as that of a system line, counts as channel 1. The result is thus
    // always 1 to 6, which changeModel relies on when it indexes the colours.
    return 1;
}

namespace {

constexpr int kMaxEmoticons = 4;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Capitals map to 0 to 25 and small letters to 26 to 51; the argument must already have passed
// isLetter.
int letterIndex(char c) { return c >= 'a' ? 26 + (c - 'a') : c - 'A'; }

// The table index of the emoticon code at text[at] ("/" and two letters), -1 for none.
int emoticonAt(const std::string& text, size_t at) {
    // Built once on first use, so each lookup is a single read instead of a search through all
    // codes. The pair "aB" sits at 26 * 52 + 1 = 1353. Both characters after the slash in a table
    // code must be letters, or the index would be wrong.
    static const std::array<int8_t, 52 * 52> byLetters = [] {
        std::array<int8_t, 52 * 52> t;
        t.fill(-1);
        const auto& codes = Const::expressions_item();
        for (size_t k = 0; k < codes.size(); ++k)
            t[size_t(letterIndex(codes[k][1]) * 52 + letterIndex(codes[k][2]))] = int8_t(k);
        return t;
    }();
    // The length test comes first, so a slash within the last two characters never reads past the
    // text.
    if (at + 2 >= text.size() || !isLetter(text[at + 1]) || !isLetter(text[at + 2])) return -1;
    return byLetters[size_t(letterIndex(text[at + 1]) * 52 + letterIndex(text[at + 2]))];
}

}  // namespace

// Codes are taken in table order, each at most four times, until four pictures are in; codes
// cannot overlap, so one pass counts them and a second writes the pictures.
std::string replaceEmoticons(const std::string& text) {
    const size_t kinds = Const::expressions_item().size();
    // First holds how often each code occurs, then how many of them may still be replaced.
    std::array<int, 64> allowed{};
    static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(Const::expressions_item())>> <= allowed.size());
    bool any = false;
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1))
        if (const int k = emoticonAt(text, at); k >= 0) {
            ++allowed[size_t(k)];
            any = true;
        }
    if (!any) return text;
    int replaced = 0;
    for (size_t k = 0; k < kinds; ++k) {
        if (replaced >= kMaxEmoticons) allowed[k] = 0;
        allowed[k] = std::min(allowed[k], kMaxEmoticons);
        replaced += allowed[k];
    }
    std::string out;
    out.reserve(text.size() + size_t(replaced) * 32);
    size_t from = 0;
    for (size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 1)) {
        const int k = emoticonAt(text, at);
        // A slash that starts no code, or a code whose allowance is used up, is skipped without
        // moving `from`, so it is copied later as plain text.
        if (k < 0 || allowed[size_t(k)] == 0) continue;
        --allowed[size_t(k)];
        out.append(text, from, at - from);
        out += "<img src='img_biaoqing";
        out += std::to_string(k + 1);
        out += ".png'/>";
        // Copying resumes after the three characters of the code. In "hi/ab!" with a known code at
        // 2, `from` becomes 5 and the "!" follows the picture.
        from = at + 3;
        at += 2;
    }
    out.append(text, from);
    return out;
}

namespace {

std::string nameLink(const std::string& name) {
    // The name lands both inside a quoted attribute and in the visible text, so the escaped form
    // is used for both.
    const std::string n = ChatMarkup::escape(name);
    return "<font color='#6464ff'><a href='event:local_func_minichat_" + n + "'>" + n + "</a></font>";
}

std::string vipMark(const NetChat& c) {
    return c.m_vip && *c.m_vip > 0 ? "<img src='img_xv" + std::to_string(*c.m_vip) + ".png'/>" : std::string();
}

std::string speak_private(const NetChat& c, const std::string& label, const std::string& text, const ChatView& v) {
    if (c.m_strType.empty() || !c.m_strName) return text;
    // For the player's own line m_strName is the person spoken to; otherwise it is the one who
    // spoke. Without m_MyName the line is taken as received.
    if (c.m_MyName && *c.m_MyName == v.ownName) return label + "我对[" + nameLink(*c.m_strName) + "]说:" + text;
    return label + "[" + vipMark(c) + nameLink(*c.m_strName) + "]对我说:" + text;
}

std::string speak_normal(const NetChat& c, const std::string& label, const std::string& text, const ChatView& v) {
    // Without a speaker's name the text goes out bare, with neither label nor brackets.
    if (!c.m_strName) return text;
    if (*c.m_strName == v.ownName) return label + "[我]:" + text;
    return label + "[" + vipMark(c) + nameLink(*c.m_strName) + "]:" + text;
}

}  // namespace

std::string changeModel(const NetChat& c, const ChatView& view) {
    const bool system = c.m_strType == CString::str_chat_system;
    // The server's own notices may carry markup; what players typed is plain text.
    const std::string body = system ? ChatMarkup::sanitize(c.m_strMsg) : ChatMarkup::escape(c.m_strMsg);
    const int channel = channelOf(c.m_strType);
    std::string text = "<font color='#" + std::string(Const::CHANNEL_CHAT_COLOR[size_t(channel - 1)]) + "'>" + body +
                       "</font>";
    const bool voice = c.duration > 1;
    // The duration is cut to whole thousands, so 2500 shows as 2. The same number goes into the
    // cue after the path, and the text itself appears only when the view asks for it.
    if (voice) {
        const std::string secs = std::to_string(c.duration / 1000);
        std::string v = "<img src='img_qipao.png' cue='event:voice_" + ChatMarkup::escape(c.httpPath) + "_" + secs +
                        "'/><font color='#9a9a9a' size='14'>" + secs + "'</font>";
        if (view.showVoiceText) v += "<br/><font color='#ead9b7' size='14'>" + text + "</font>";
        text = std::move(v);
    }
    const std::string label = "<font color='#f7ce85'>" + ChatMarkup::escape(c.m_strType) + "</font>";
    std::string line;
    if (c.m_strType == CString::str_chat_private) line = speak_private(c, label, text, view);
    else if (system) line = label + text;
    else line = speak_normal(c, label, text, view);
    // Voice lines skip the emoticon pass, which scans the whole line and would also look at
    // slashes in the cue's path.
    return voice ? line : replaceEmoticons(line);
}

const AttackMode* attackMode(int code) {
    static constexpr std::array<AttackMode, 5> modes{{
        {100, " 全 体", "全体模式", "可以攻击全体玩家"},
        {101, " 和 平", "和平模式", "不可以攻击任何玩家"},
        {102, " 组 队", "组队模式", "可攻击队伍以外玩家"},
        {103, " 公 会", "公会模式", "可攻击其他公会玩家"},
        {105, " 阵 营", "阵营模式", "可攻击其他阵营玩家"},
    }};
    // The codes have a gap at 104, so they are searched for and not used as an index.
    for (const auto& m : modes)
        if (m.code == code) return &m;
    return nullptr;
}

// From the default menu (button 101, entries 100, 102, 103) a normal answer of 102 gives button
// 102 and entries 100, 101, 103. The same answer when forced gives button 102 and leaves the
// entries as they were.
ModeMenu answerMode(ModeMenu menu, int mode, bool forced) {
    if (!attackMode(mode)) return menu;
    if (forced) {
        menu.button = mode;
        return menu;
    }
    // The swap keeps every mode in the menu exactly once, provided it started that way.
    for (int& e : menu.entries)
        if (e == mode) {
            e = menu.button;
            menu.button = mode;
            break;
        }
    return menu;
}

// Leftover seconds are dropped, so 59 seconds reads as zero minutes, and a negative time counts as
// 0.
std::string playTimeText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t h = seconds / 3600;
    const int64_t m = (seconds - 3600 * h) / 60;
    return std::to_string(h) + "时" + std::to_string(m) + "分";
}

}  // namespace maintop
