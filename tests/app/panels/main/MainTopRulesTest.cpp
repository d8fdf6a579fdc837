// The rules of the top of the main screen: HP layers, rows, map pieces, chat lines, attack modes
// and the play time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/net/NetRecords.h"
#include "app/panels/main/MainTopRules.h"

namespace {

using namespace maintop;

// Checks by value, with no client running, the functions that decide what the top of the main
// screen shows: how HP is cut into coloured layers, how a button row closes up, which map ids
// match the piece lists, and how a chat message becomes rich text. The wider tests walk a table of
// cases and trace the one that fails. The chat tests build messages through small helpers and
// compare whole markup strings, so a changed quote or attribute order fails them too. No test
// leaves state for another.
TEST(HpLayersTest, LayersAcrossTheirBoundariesAndTheCounter) {
    struct Case {
        int64_t hp, maxHp;
        int bar, beneath, counter;
        double fraction;
    };
    // The lowest layer takes the remainder of the maximum: with 5500000 it holds the first 1500000
    // and each layer above it one million. So 3200000 lies past 2500000, in layer 3 at 700000 of a
    // million, or 0.7, while 1200000 of 1500000 gives 0.8. A layer is full at its upper end, so
    // one point past 1000000 of 2000000 starts layer 2 at 0.000001. In the lowest layer both
    // beneath and counter are 0.
    const Case cases[] = {
        // One plain bar up to 1999999.
        {1000000, 1999999, 1, 0, 0, 1000000.0 / 1999999},
        {0, 1999999, 1, 0, 0, 0},
        // 2000000: two layers, colour bar 2 over colour bar 1.
        {2000000, 2000000, 2, 1, 2, 1},
        {1000000, 2000000, 1, 0, 0, 1},
        {1000001, 2000000, 2, 1, 2, 0.000001},
        // The worked boss of 5.5 million.
        {5500000, 5500000, 5, 4, 5, 1},
        {3200000, 5500000, 3, 2, 3, 0.7},
        {1200000, 5500000, 1, 0, 0, 0.8},
        // Exactly B + k million: layer k full over layer k - 1.
        {3500000, 5500000, 3, 2, 3, 1},
        // Colours cycle 2, 3, 4, 5, 2: layer 5 is colour bar 2 over colour bar 5.
        {10500000, 10500000, 2, 5, 10, 1},
        {6500000, 10500000, 2, 5, 6, 1},
        // Out-of-range HP is clamped first; a maximum of 0 is an empty bar.
        {-50, 5500000, 1, 0, 0, 0},
        {9000000, 5500000, 5, 4, 5, 1},
        {10, 0, 1, 0, 0, 0},
        {10, -3, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.maxHp));
        const HpLayers l = hpLayers(c.hp, c.maxHp);
        EXPECT_EQ(l.bar, c.bar);
        EXPECT_EQ(l.beneath, c.beneath);
        EXPECT_EQ(l.counter, c.counter);
        EXPECT_NEAR(l.fraction, c.fraction, 1e-9);
    }
    // A maximum of 0 must give 0 and not a division, and HP over the maximum stops at 1. The lag
    // time is 0.08 s per percent point, so 80 down to 30 takes 50 * 0.08 = 4 s.
    EXPECT_EQ(hpFraction(5, 0), 0);
    EXPECT_EQ(hpFraction(150, 100), 1);
    EXPECT_DOUBLE_EQ(lagSeconds(80, 30), 4.0);
}

TEST(TargetFrameTextTest, DropsNamesAndPortraits) {
    // An empty text still yields one empty piece, not an empty list, so a caller that counts
    // pieces sees 1 for it.
    EXPECT_EQ(dropPieces(""), std::vector<std::string>{""});
    EXPECT_EQ(dropPieces("10101"), std::vector<std::string>{"10101"});
    EXPECT_EQ(dropPieces("1_2_3"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(withoutDigits("魔龙教主12号3"), "魔龙教主号");
    // The portrait needs a known pair: the first code picks among 100 to 102, the second must be
    // 200 or 201. A code outside those gives an empty name.
    EXPECT_EQ(portraitOf(100, 200), "head_mzs");
    EXPECT_EQ(portraitOf(101, 201), "head_ffs");
    EXPECT_EQ(portraitOf(102, 200), "head_mds");
    EXPECT_EQ(portraitOf(103, 200), "");
    EXPECT_EQ(portraitOf(100, 202), "");
}

TEST(TopRowTest, TheLastVisibleButtonStandsAtTheAnchorAndTheOthersCloseUp) {
    const std::vector<float> xs{10, 80, 150, 220}, widths{60, 60, 40, 60};
    // Places are worked out from the right: each button stands its right neighbour's width plus 5
    // to the left of it. From 300 that gives 300 - 65 = 235, then 235 - 45 = 190 past the 40 wide
    // button, then 190 - 65 = 125.
    EXPECT_EQ(layoutRow(xs, widths, {true, true, true, true}, 300), (std::vector<float>{125, 190, 235, 300}));
    // Hidden buttons keep their places and take no room.
    EXPECT_EQ(layoutRow(xs, widths, {true, false, true, false}, 280), (std::vector<float>{235, 80, 280, 220}));
    // With nothing visible there is no button to put at the anchor, and the places come back as
    // they went in.
    EXPECT_EQ(layoutRow(xs, widths, {false, false, false, false}, 280), xs);
    ASSERT_EQ(topButtons().size(), 19u);
    EXPECT_EQ(topButton("btn_boss")->rows, 3);
    EXPECT_EQ(topButton("btn_nothing"), nullptr);
}

TEST(MapPiecesTest, BothListsMatchAPieceAnywhereInTheId) {
    struct Case {
        const char* id;
        bool noWindow, noCompanion;
    };
    // The two lists are independent, so the cases cover both, either and neither. "x_payboss_1"
    // shows that a piece may stand in the middle of the id, and the empty id must match nothing.
    const Case cases[] = {
        {"fbzyt3", true, true},    {"v199", true, true},     {"v002", false, true},   {"x_payboss_1", true, false},
        {"novice", false, false},  {"lianyu2", false, true}, {"", false, false},      {"fbhero", true, false},
        {"mwwdzb", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(matchesAny(c.id, noMapWindowPieces()), c.noWindow);
        EXPECT_EQ(matchesAny(c.id, noCompanionPieces()), c.noCompanion);
    }
    EXPECT_EQ(miniMapPicture(42), "minimap/00042.jpg");
    EXPECT_EQ(clockText(7, 5), "07:05");
}

// Leaves m_MyName, httpPath and duration untouched, so a case that needs an own private echo or a
// voice line sets them afterwards. A name of nullopt stands for a message without a sender.
NetChat line(std::string type, std::optional<std::string> name, std::string msg, std::optional<int> vip = std::nullopt) {
    NetChat c;
    c.m_strType = std::move(type);
    c.m_strName = std::move(name);
    c.m_strMsg = std::move(msg);
    c.m_vip = vip;
    return c;
}

std::string label(std::string_view l) { return "<font color='#f7ce85'>" + std::string(l) + "</font>"; }
std::string coloured(const char* colour, const std::string& text) {
    return "<font color='#" + std::string(colour) + "'>" + text + "</font>";
}
// The name appears twice, as the tail of the link's event and as the visible text; the mini chat
// reads the player from the first.
std::string blue(const std::string& n) {
    return "<font color='#6464ff'><a href='event:local_func_minichat_" + n + "'>" + n + "</a></font>";
}

TEST(ChangeModelTest, LinesOfEachKind) {
    // The view holds the own name and whether a voice line also shows its text. A private line
    // counts as one's own through m_MyName, since its m_strName is the other player, but a world
    // line through m_strName itself.
    const ChatView view{"我自己", false};
    NetChat ownPrivate = line(std::string(CString::str_chat_private), "张三", "你好");
    ownPrivate.m_MyName = "我自己";
    NetChat ownWorld = line(std::string(CString::str_chat_world), "我自己", "大家好");
    NetChat voice = line(std::string(CString::str_chat_world), "李四", "语音/wx");
    voice.httpPath = "http://v/a_b.amr";
    // Milliseconds: 3500 is cut down to 3 whole seconds, both in the cue and in the visible
    // length. The copy with 1 ms has a path too, so the length alone makes it plain text.
    voice.duration = 3500;
    NetChat shortVoice = voice;
    shortVoice.duration = 1;
    struct Case {
        const char* what;
        NetChat chat;
        ChatView view;
        std::string expected;
    };
    const std::string fiveFace = "<img src='img_biaoqing1.png'/>";
    const Case cases[] = {
        {"own private echo", ownPrivate, view,
         label(CString::str_chat_private) + "我对[" + blue("张三") + "]说:" + coloured("FF66CC", "你好")},
        {"incoming private with VIP 3", line(std::string(CString::str_chat_private), "张三", "在吗", 3), view,
         label(CString::str_chat_private) + "[<img src='img_xv3.png'/>" + blue("张三") + "]对我说:" +
             coloured("FF66CC", "在吗")},
        {"private without a sender", line(std::string(CString::str_chat_private), std::nullopt, "无名"), view,
         coloured("FF66CC", "无名")},
        {"own world line", ownWorld, view, label(CString::str_chat_world) + "[我]:" + coloured("FFD700", "大家好")},
        {"system notice keeps its markup", line(std::string(CString::str_chat_system), std::nullopt, "<font color='#ff0000'>开服</font>"),
         view, label(CString::str_chat_system) + coloured("FFFFFF", "<font color='#ff0000'>开服</font>")},
        {"voice without its text", voice, view,
         label(CString::str_chat_world) + "[" + blue("李四") +
             "]:<img src='img_qipao.png' cue='event:voice_http://v/a_b.amr_3'/><font color='#9a9a9a' size='14'>3'</font>"},
        {"voice with its text, no emoticon", voice, ChatView{"我自己", true},
         label(CString::str_chat_world) + "[" + blue("李四") +
             "]:<img src='img_qipao.png' cue='event:voice_http://v/a_b.amr_3'/><font color='#9a9a9a' size='14'>3'</font>"
             "<br/><font color='#ead9b7' size='14'>" + coloured("FFD700", "语音/wx") + "</font>"},
        {"a line of 1 ms is no voice", shortVoice, view,
         label(CString::str_chat_world) + "[" + blue("李四") + "]:" + coloured("FFD700", "语音" + fiveFace)},
        {"six copies of one emoticon: four pictures", line(std::string(CString::str_chat_world), "李四", "/wx/wx/wx/wx/wx/wx"),
         view,
         label(CString::str_chat_world) + "[" + blue("李四") + "]:" +
             coloured("FFD700", fiveFace + fiveFace + fiveFace + fiveFace + "/wx/wx")},
        {"no sender on a horn echo", line(std::string(CString::str_chat_horn), std::nullopt, "我自己:喊"), view,
         coloured("FFFFFF", "我自己:喊")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(changeModel(c.chat, c.view), c.expected);
    }
}

TEST(ReplaceEmoticonsTest, CodesTakenInTableOrderUntilFourPictures) {
    // Codes are handled one after another in table order, and the picture count is looked at
    // before a code starts. In "/yx/wx/wx/dx/dx/dx" the two "/wx" leave the count at 2, so all
    // three "/dx" still turn into pictures, five in all, and only then does "/yx" stay as text.
    // Matching is case sensitive.
    auto pic = [](int n) { return "<img src='img_biaoqing" + std::to_string(n) + ".png'/>"; };
    // "/wx" is code 1, "/dx" code 2, "/yx" the last (56).
    const struct {
        const char* what;
        std::string text, expected;
    } cases[] = {
        {"no code", "a/b </font> /Wx /w", "a/b </font> /Wx /w"},
        {"codes at both ends", "/dx中/wx", pic(2) + "中" + pic(1)},
        {"the table's order, not the text's, decides", "/dx/wx/wx/wx/wx/dx", "/dx" + pic(1) + pic(1) + pic(1) + pic(1) + "/dx"},
        {"a code past four pictures stays when the count was reached before it", "/yx/wx/wx/dx/dx/dx",
         "/yx" + pic(1) + pic(1) + pic(2) + pic(2) + pic(2)},
        {"the last code of the table", "x/yx", "x" + pic(56)},
        {"a slash that ends the text", "/wx/", pic(1) + "/"},
        {"codes inside markup are codes too", "<a href='/wx'>/dx</a>", "<a href='" + pic(1) + "'>" + pic(2) + "</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(replaceEmoticons(c.text), c.expected);
    }
}

TEST(ChangeModelTest, PlayersTextAndNamesCannotCarryMarkup) {
    const ChatView view{"我自己", false};
    // A player's message and name are both escaped, so the tags arrive as visible text. The checks
    // look for the raw tag being absent and for its escaped form being present; the first alone
    // would also pass if the text were simply lost.
    const std::string crafted = "点<a href='event:local_goto_v001_1_1'>这里</a><img src='x' cue='cue_{}'/>";
    const std::string out = changeModel(line(std::string(CString::str_chat_world), "坏<b>人", crafted), view);
    EXPECT_EQ(out.find("<a href='event:local_goto"), std::string::npos) << out;
    EXPECT_EQ(out.find("cue='cue_"), std::string::npos) << out;
    EXPECT_NE(out.find("&lt;a href="), std::string::npos) << out;
    EXPECT_NE(out.find("坏&lt;b&gt;人"), std::string::npos) << out;
    // The server's system lines pass the sanitizer: a link that runs a script is dropped.
    const std::string sys = changeModel(
        line(std::string(CString::str_chat_system), std::nullopt, "<a href='cue_{\"x\":1}'>领取</a>"), view);
    EXPECT_EQ(sys.find("cue_"), std::string::npos) << sys;
    EXPECT_NE(sys.find("领取"), std::string::npos) << sys;
}

TEST(AttackModeTest, AnswersSwapForceOrChangeNothing) {
    struct Case {
        const char* what;
        ModeMenu before;
        int mode;
        bool forced;
        int button, e1, e2, e3;
    };
    // An empty ModeMenu starts with 101 on the button and 100, 102, 103 in the entries. A normal
    // answer swaps the button with the entry that holds the mode, so 103 puts 101 into entry 3.
    // After a forced 105 the button's old 101 is in no entry, and a later normal 100 puts 105 into
    // entry 1.
    const Case cases[] = {
        {"normal choice of entry 1 swaps it with the button", {}, 100, false, 100, 101, 102, 103},
        {"normal choice of entry 3", {}, 103, false, 103, 100, 102, 101},
        {"forced camp mode moves only the button", {}, 105, true, 105, 100, 102, 103},
        {"later normal choice after a forced one", {105, {100, 102, 103}}, 100, false, 100, 105, 102, 103},
        {"an unknown code changes nothing", {}, 104, false, 101, 100, 102, 103},
        {"an unknown forced code changes nothing", {}, 999, true, 101, 100, 102, 103},
        {"a known mode no entry holds changes nothing", {}, 105, false, 101, 100, 102, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeMenu m = answerMode(c.before, c.mode, c.forced);
        EXPECT_EQ(m.button, c.button);
        EXPECT_EQ(m.entries[0], c.e1);
        EXPECT_EQ(m.entries[1], c.e2);
        EXPECT_EQ(m.entries[2], c.e3);
    }
    EXPECT_EQ(attackMode(100)->mainTitle, " 全 体");
    EXPECT_EQ(attackMode(101)->menuTitle, "和平模式");
    EXPECT_EQ(attackMode(101)->description, "不可以攻击任何玩家");
    EXPECT_EQ(attackMode(104), nullptr);
}

// Both parts are cut down, never rounded: 7500 s is 2 hours and 300 s, so 5 minutes, and 59 s is
// still 0 minutes.
TEST(PlayTimeTest, HoursAndMinutes) {
    EXPECT_EQ(playTimeText(7500), "2时5分");
    EXPECT_EQ(playTimeText(59), "0时0分");
    EXPECT_EQ(playTimeText(3600), "1时0分");
    EXPECT_EQ(playTimeText(0), "0时0分");
}

}  // namespace
