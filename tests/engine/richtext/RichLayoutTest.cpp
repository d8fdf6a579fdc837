/*
 * Lays out parsed markup in boxes of a given width and checks the lines, the pieces and their
 * rectangles. lay() takes the whole path: parseMarkup gives the elements, and layoutElements
 * breaks them into lines using a measurer with fixed widths, so expected positions can be worked
 * out by hand. A piece names its element by index and a line names a run of pieces, so a layout
 * can be read only beside the elements it was made from. The last test drops the fixed
 * expectations and checks those links on random markup.
 */
#include <gtest/gtest.h>

#include "engine/richtext/RichLayout.h"
#include "engine/richtext/FakeMeasurer.h"

using namespace engine;
using namespace engine::richtext;

namespace {

// Keeps the elements next to the layout, since the indexes in its pieces refer to them.
struct Laid {
    Layout layout;
    std::vector<Element> elements;
    // Joins the pieces of each line, from firstPiece on for pieceCount pieces. A line without
    // pieces gives an empty string, so positions in the result match the layout's lines.
    std::vector<std::string> lineTexts() const {
        std::vector<std::string> out;
        for (const auto& l : layout.lines) {
            std::string s;
            for (size_t p = l.firstPiece; p < l.firstPiece + l.pieceCount; ++p) {
                const auto& e = elements[layout.pieces[p].element];
                s += e.kind == ElementKind::Image ? "[img]" : layout.pieces[p].text;
            }
            out.push_back(s);
        }
        return out;
    }
};

// A width of 0 turns wrapping off, as the "no wrap at all" case shows. The default size of 20 is
// the one the worked widths in the tests rely on.
Laid lay(const std::string& markup, float width, float fontSize = 20, float boxHeight = 0,
         float gap = 0, HAlign align = HAlign::Left) {
    testing_rt::FakeMeasurer m;
    LayoutParams p;
    p.width = width;
    p.fontSize = fontSize;
    p.boxHeight = boxHeight;
    p.lineGap = gap;
    p.align = align;
    Laid out;
    out.elements = parseMarkup(markup);
    out.layout = layoutElements(out.elements, p, m);
    return out;
}

}  // namespace

// Size 20: a CJK character is 20 wide, a Latin one 10, a line 25 high.
TEST(RichLayout, CjkParagraphBreaksBetweenCharacters) {
    // Ten characters fit a 200-wide box; "。" may not begin a line, so "下" moves down with it.
    auto r = lay("江湖路远，侠客行天下。刀光剑影里，谁与争锋？白云间", 200);
    auto lines = r.lineTexts();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "江湖路远，侠客行天");
    EXPECT_EQ(lines[1], "下。刀光剑影里，谁与");
    EXPECT_EQ(lines[2], "争锋？白云间");
    // Three lines of 25. The width is that of the second line, ten characters of 20; the first has
    // nine and reaches 180.
    EXPECT_EQ(r.layout.height, 75);
    EXPECT_EQ(r.layout.width, 200);
}

TEST(RichLayout, ClosingPunctuationStaysWithItsCharacter) {
    // The tenth character is followed by "。": the line breaks one character earlier.
    auto r = lay("一二三四五六七八九十。甲乙", 200);
    auto lines = r.lineTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "一二三四五六七八九");
    EXPECT_EQ(lines[1], "十。甲乙");
    // The widest line has nine characters, 9 x 20 = 180; the box's own 200 isn't reported.
    EXPECT_EQ(r.layout.width, 180);
    EXPECT_EQ(r.layout.height, 50);
}

TEST(RichLayout, LatinWrapsAtBlanksAndBreaksLongWords) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // At 10 a character "hello world" takes 110 and fits 120, while adding " again" would make
    // 170. Blanks at a break belong to neither line, even three in a row. A word without blanks is
    // cut where the box is full, here after five letters, and a comma allows a break without a
    // blank.
    const Case cases[] = {
        {"hello world again", 120, {"hello world", "again"}},
        {"hello world again", 60, {"hello", "world", "again"}},
        {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
        {"one   two", 40, {"one", "two"}},
        {"no wrap at all", 0, {"no wrap at all"}},
        {"a,b", 20, {"a,", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lay(c.text, c.width).lineTexts(), c.lines) << c.text;
}

TEST(RichLayout, MixedRunsMeasureWidthAndHeight) {
    // A 30-point run on the first line makes it 37.5 high; the second line is 25.
    auto r = lay("ab<font size='30'>中文</font>cd<br/><font color='#00FF00'>ef</font>", 300);
    ASSERT_EQ(r.layout.lines.size(), 2u);
    EXPECT_EQ(r.layout.lines[0].height, 37.5f);
    EXPECT_EQ(r.layout.lines[1].height, 25);
    // Both "ab" and "cd" take 20 and the two 30-point characters 60, so the first line is 120 wide
    // and its pieces begin at 0, 20 and 80. The break itself yields no piece.
    EXPECT_EQ(r.layout.width, 10 + 10 + 30 + 30 + 10 + 10);
    EXPECT_EQ(r.layout.height, 62.5f);
    ASSERT_EQ(r.layout.pieces.size(), 4u);
    EXPECT_EQ(r.layout.pieces[1].rect.origin.x, 20);
    EXPECT_EQ(r.layout.pieces[1].rect.size.width, 60);
    EXPECT_EQ(r.layout.pieces[2].rect.origin.x, 80);
    EXPECT_EQ(r.layout.pieces[3].color, Color3B(0, 255, 0));
    EXPECT_EQ(r.layout.pieces[0].color, Color3B::WHITE);
}

// "xx " takes 30 and leaves 20, just enough for "ab". Since "ab" and "cd" form one word of 40,
// both move down; a break between the runs would give "xx ab" and "cd".
TEST(RichLayout, RunsWithoutBlankBetweenThemFormOneWord) {
    auto r = lay("xx <b>ab</b>cd", 50);
    EXPECT_EQ(r.lineTexts(), (std::vector<std::string>{"xx", "abcd"}));
}

TEST(RichLayout, ImagesAreBreakableBoxes) {
    // The box, a blank and 刀 take 25 + 10 + 20 = 55. The picture's 30 no longer fits in 60, so it
    // starts a new line and the blank before it is dropped from the width. A line is as high as
    // its tallest item: 40 for the first, and 10 for the second, which has no text to raise it.
    auto r = lay("<img w='25' h='40' cue='item_1'/><a href='tips_1'> 刀 </a><img src='p.png' width='30' height='10'/>", 60);
    auto lines = r.lineTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[img] 刀");
    EXPECT_EQ(lines[1], "[img]");
    EXPECT_EQ(r.layout.lines[0].height, 40);
    EXPECT_EQ(r.layout.lines[1].height, 10);
    EXPECT_EQ(r.layout.width, 55);
}

TEST(RichLayout, LinesStandTopDownFromTheBox) {
    // y is a line's lower edge: 100 - 25 = 75, then 29 less each time for a line of 25 and a gap
    // of 4. The double break leaves an empty line of full height. Gaps count only between lines,
    // so the height is 4 x 25 + 3 x 4 = 112.
    auto r = lay("一<br/>二<br/><br/>三", 0, 20, 100, 4);
    ASSERT_EQ(r.layout.lines.size(), 4u);
    EXPECT_EQ(r.layout.lines[0].y, 75);
    EXPECT_EQ(r.layout.lines[1].y, 46);
    EXPECT_EQ(r.layout.lines[2].y, 17);
    EXPECT_EQ(r.layout.lines[3].y, -12);  // beyond the box: below the origin
    EXPECT_EQ(r.layout.height, 112);
    EXPECT_EQ(r.layout.pieces.back().rect.origin.y, -12);
}

// Each line is shifted by its own spare room: "ab" is 20 wide, so it starts at 80 / 2 = 40 when
// centred and at 80 on the right, while "abcd" starts at 60 / 2 = 30.
TEST(RichLayout, AlignmentShiftsEachLine) {
    auto centre = lay("ab<br/>abcd", 100, 20, 0, 0, HAlign::Center);
    EXPECT_EQ(centre.layout.pieces[0].rect.origin.x, 40);
    EXPECT_EQ(centre.layout.pieces[1].rect.origin.x, 30);
    auto right = lay("ab", 100, 20, 0, 0, HAlign::Right);
    EXPECT_EQ(right.layout.pieces[0].rect.origin.x, 80);
}

TEST(RichLayout, EmptyAndBrokenTextsLayOutSafely) {
    EXPECT_EQ(lay("", 100).layout.height, 0);
    EXPECT_EQ(lay("", 100).layout.lines.size(), 0u);
    // Two stray bytes, then a character cut after two of its three bytes. The literal is split
    // before "b" because that is a hex digit and would be read as part of the escape.
    auto bad = lay(std::string("a\xff\xfe" "b\xe4\xb8"), 100);
    EXPECT_EQ(bad.layout.lines.size(), 1u);
    EXPECT_GT(bad.layout.width, 0);
    // A narrow box still places every character, one per line.
    auto narrow = lay("中文", 5);
    EXPECT_EQ(narrow.layout.lines.size(), 2u);
}

// Markup from outside (server texts, chat) in any shape: the reader and the line breaker always
// finish, and every laid-out piece points at a real element and real text.
TEST(RichLayout, RandomMarkupAlwaysLaysOut) {
    // Joined at random, these give whole tags as well as torn ones, with odd quotes, unfinished
    // entities and incomplete UTF-8 among them.
    const std::vector<std::string> tokens = {
        "<", ">", "/", "/>", "font", "a", "img", "b", "br", "outline", " color='#FF0000'", " size='30'",
        " size='-1'", " w='25'", " h='0'", " href='tips_x'", " cue='item_1'", "'", "\"", "=", "&lt;", "&amp",
        "中", "文", "，", "。", "abc", " ", "\n", "\xff", "\xe4\xb8", "<br/>", "</font>", "</a>", "<u>"};
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    testing_rt::FakeMeasurer m;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int n = int(next() % 40);
        for (int i = 0; i < n; ++i) text += tokens[next() % tokens.size()];
        auto els = parseMarkup(text);
        LayoutParams p;
        // Runs from 0, which means no wrapping, to 119, and so includes boxes narrower than a
        // single character.
        p.width = float(next() % 120);
        p.fontSize = 20;
        auto layout = layoutElements(els, p, m);
        ASSERT_GE(layout.height, 0) << text;
        for (const auto& piece : layout.pieces) {
            // Checked first, because the lines below use the index to reach into els.
            ASSERT_LT(piece.element, els.size()) << text;
            if (els[piece.element].kind == ElementKind::Text) {
                // Breaking may cut an element's text but not alter it, so each piece has to be
                // found in it byte for byte.
                ASSERT_NE(els[piece.element].text.find(piece.text), std::string::npos) << text;
            }
            ASSERT_LT(piece.line, layout.lines.size()) << text;
        }
    }
}
