/*
 * Checks how fonts are looked up, shared and measured, and how text is wrapped and aligned with
 * them, against real font files opened through SDL_ttf. Expected widths are built from the font's
 * own advances, so the layout tests hold no pixel widths tied to one font file. Lookups go through
 * a cache shared by the whole process, which the fixture empties around each test so that log
 * lines and face counts start from nothing. Wrapping reports byte ranges into the caller's text,
 * and the tests cut the text by those ranges to compare lines.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "engine/display/Font.h"
#include "engine/display/TextBlock.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// The lines hold only begin and end byte offsets into text, end exclusive, so the pieces are
// copied into strings that no longer depend on the view.
std::vector<std::string> wrapped(const Font& f, std::string_view text, float width) {
    std::vector<TextLine> lines;
    wrapText(f, text, width, lines);
    std::vector<std::string> out;
    for (auto& l : lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

class FontTest : public ::testing::Test {
protected:
    // Clearing before as well as after keeps a font cached by some other test from hiding the
    // fallback report or adding to the count of open faces.
    void SetUp() override { Font::clearCache(); }
    void TearDown() override { Font::clearCache(); }
};

TEST_F(FontTest, MissingDefaultFontFallsBackToCjkFontWithOneLine) {
    // The capture has to exist before the first lookup, because that lookup is what logs the
    // fallback.
    platform::LogCapture log;
    auto a = Font::get("", 20);
    // A second size of the same missing name must not log again; the count of one line below
    // covers both lookups.
    auto b = Font::get("DFYuan.ttf", 24);
    EXPECT_EQ(a->name(), "DFYuan.ttf");
    ASSERT_NE(a->face(), nullptr);
    // The font keeps the name that was asked for, while its path shows the file that really serves
    // it.
    EXPECT_EQ(a->path(), Font::fallbackFontPath());
    EXPECT_EQ(Font::get("DFYuan.ttf", 20), a) << "fonts are cached per name and size";
    int lines = 0;
    // The comparison adds 0 or 1 per log line, so this counts matching lines; contains() could not
    // tell one report from two.
    for (auto& l : log.lines()) lines += l.find("DFYuan.ttf not found") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains("wqy-zenhei.ttc"));
    EXPECT_NE(b, a);
}

// Pixels of a text drawn white by a face; empty when nothing was drawn.
std::vector<uint8_t> drawn(TTF_Font* face, const char* text, int& w, int& h) {
    std::vector<uint8_t> out;
    SDL_Surface* s = face ? TTF_RenderUTF8_Blended(face, text, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!s) return out;
    // The sizes are written only when something was drawn, so callers set them to 0 first.
    w = s->w, h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        // Rows are copied one by one because the pitch may be wider than the 4 bytes per pixel in
        // use, and padding bytes would spoil a byte comparison.
        out.insert(out.end(), row, row + s->w * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

TEST_F(FontTest, TheSizesAndOutlinesOfAFileShareAFewFacesAndDrawAsByFacesOfTheirOwn) {
    struct Case {
        const char* name;
        int size, outline;
    } cases[] = {{"", 20, 0},  {"DFYuan.ttf", 12, 0}, {"", 20, 2}, {"", 33, 1}, {"DFYuan.ttf", 12, 3},
                 {"", 33, 0},  {"", 16, 0},           {"", 25, 1}, {"", 40, 0}, {"DFYuan.ttf", 14, 2}};
    // The cases use seven different sizes (12, 14, 16, 20, 25, 33 and 40), so with fewer than
    // seven faces at least one face has to serve several sizes.
    static_assert(Font::kFacesPerFile < 7, "more sizes than faces: faces are set to other sizes");
    std::vector<std::shared_ptr<Font>> fonts;
    for (const Case& c : cases) fonts.push_back(Font::get(c.name, c.size));
    ASSERT_NE(fonts[0]->face(), nullptr);
    EXPECT_EQ(Font::openFaces(), Font::kFacesPerFile) << "the names fall back to one file: its faces serve all";
    const char* text = "名字Ag,";
    // Twice round, so each case follows another size and outline than its first time.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size) + " px, outline " +
                         std::to_string(c.outline) + ", round " + std::to_string(round));
            // The reference is a face opened for this case alone, which no other size or outline
            // has touched.
            TTF_Font* own = TTF_OpenFont(fonts[i]->path().c_str(), c.size);
            ASSERT_NE(own, nullptr);
            // SDL_ttf turns kerning on by default; the reference must have it off to match faces
            // whose text width is a plain sum of advances.
            TTF_SetFontKerning(own, 0);
            TTF_SetFontOutline(own, c.outline);
            int ow = 0, oh = 0, sw = 0, sh = 0;
            const std::vector<uint8_t> want = drawn(own, text, ow, oh);
            // The shared face is asked for and drawn with in one expression, since a later request
            // may set the same face to another size or outline.
            const std::vector<uint8_t> got = drawn(fonts[i]->face(c.outline), text, sw, sh);
            EXPECT_EQ(sw, ow);
            EXPECT_EQ(sh, oh);
            // Two empty images would compare equal, so this makes sure that the reference really
            // drew something.
            EXPECT_FALSE(want.empty());
            EXPECT_TRUE(got == want) << "the same pixels";
            // Advance, line height and ascent are compared without an outline, even for cases
            // drawn with one, so the reference drops its outline before it is measured.
            TTF_SetFontOutline(own, 0);
            int minx, maxx, miny, maxy, adv = 0;
            ASSERT_EQ(TTF_GlyphMetrics32(own, U'字', &minx, &maxx, &miny, &maxy, &adv), 0);
            EXPECT_FLOAT_EQ(fonts[i]->advance(U'字'), float(adv));
            EXPECT_FLOAT_EQ(fonts[i]->lineHeight(), float(TTF_FontLineSkip(own)));
            EXPECT_FLOAT_EQ(fonts[i]->ascent(), float(TTF_FontAscent(own)));
            TTF_CloseFont(own);
        }
    EXPECT_EQ(Font::openFaces(), Font::kFacesPerFile) << "never more";
    // The faces close with the last font of their file.
    fonts.clear();
    // The vector has dropped its fonts and now the cache is emptied, so neither can hold a face
    // open when the count is read.
    Font::clearCache();
    EXPECT_EQ(Font::openFaces(), 0u);
    EXPECT_NE(Font::get("", 14)->face(), nullptr) << "and opens again when asked for";
}

TEST_F(FontTest, MalformedFontFileIsReportedAndFallsBack) {
    auto dir = std::filesystem::temp_directory_path() / "font_test_bad";
    std::filesystem::create_directories(dir);
    auto bad = dir / "broken.ttf";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the font is opened.
    std::ofstream(bad) << "this is not a font";
    platform::LogCapture log;
    auto f = Font::get(bad.string(), 18);
    EXPECT_TRUE(log.contains("cannot read"));
    ASSERT_NE(f->face(), nullptr);
    EXPECT_GT(f->measureLine("abc"), 0);
    std::filesystem::remove_all(dir);
}

TEST_F(FontTest, MeasureIsSumOfCachedAdvances) {
    auto f = Font::get("", 20);
    float han = f->advance(U'汉'), zi = f->advance(U'字');
    EXPECT_GT(han, 10);
    EXPECT_FLOAT_EQ(f->measureLine("汉字"), han + zi);
    Size s = measureText(*f, "汉字ab");
    EXPECT_FLOAT_EQ(s.width, han + zi + f->advance('a') + f->advance('b'));
    EXPECT_FLOAT_EQ(s.height, f->lineHeight());
    // Empty text measures zero in both directions, not one line height.
    EXPECT_EQ(measureText(*f, ""), Size(0, 0));
    // Outline grows the box on every side.
    Size o = measureText(*f, "汉字ab", 0, 2);
    EXPECT_FLOAT_EQ(o.width, s.width + 4);
    EXPECT_FLOAT_EQ(o.height, s.height + 4);
    // Two lines.
    EXPECT_FLOAT_EQ(measureText(*f, "汉\n字字").height, 2 * f->lineHeight());
    EXPECT_FLOAT_EQ(measureText(*f, "汉\n字字").width, 2 * zi);
}

TEST_F(FontTest, WrapTable) {
    auto f = Font::get("", 20);
    float cjk = f->advance(U'一');
    float sp = f->advance(' ');
    auto latin = [&](std::string_view s) { return f->measureLine(s); };
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Widths are given in advances so that the break is known for any font. With room for 4.5
    // characters, ten characters split into 4, 4 and 2. In the mixed case the first line has room
    // left for "pow" only, so the whole word moves down, and "提" fits behind it only if it is at
    // least as wide as "er".
    std::vector<Case> cases = {
        {"CJK paragraph breaks between any two characters", "一二三四五六七八九十", cjk * 4.5f,
         {"一二三四", "五六七八", "九十"}},
        {"CJK fits exactly", "一二三四", cjk * 4, {"一二三四"}},
        {"Latin words stay whole, the space at the wrap is dropped", "the quick brown fox",
         latin("the quick") + sp / 2, {"the quick", "brown fox"}},
        {"mixed: a word stays whole next to CJK", "攻击power提升", cjk * 2 + latin("pow"),
         {"攻击", "power提", "升"}},
        {"mixed: CJK may follow a word on the same line", "ab中文", latin("ab") + cjk, {"ab中", "文"}},
        {"a word longer than the width splits between characters", "mmmmmmmmmm", latin("mmmm"),
         {"mmmm", "mmmm", "mm"}},
        {"a long word after other text starts a new line", "hi mmmmmmmmmm", latin("mmmm"),
         {"hi", "mmmm", "mmmm", "mm"}},
        {"explicit line breaks, empty lines kept", "a\n\nb", 0, {"a", "", "b"}},
        {"CRLF", "a\r\nb", 0, {"a", "b"}},
        {"no width: one line per paragraph", "一二三 四五六", 0, {"一二三 四五六"}},
        {"leading spaces of a paragraph are kept", "  ab", 100, {"  ab"}},
        {"spaces at a wrap are dropped", "ab    cd", latin("ab") + sp, {"ab", "cd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wrapped(*f, c.text, c.width), c.lines);
        std::vector<TextLine> lines;
        wrapText(*f, c.text, c.width, lines);
        for (auto& l : lines) {
            // A width of 0 means no limit, so there is nothing to hold the line against; the 0.01
            // allows for rounding in the float sums.
            if (c.width > 0) {
                EXPECT_LE(l.width, c.width + 0.01f);
            }
            std::string_view t = std::string_view(c.text).substr(l.begin, l.end - l.begin);
            // The reported width must match the cut text, so spaces dropped at a wrap may not be
            // counted in it.
            EXPECT_FLOAT_EQ(l.width, f->measureLine(t));
        }
    }
}

TEST_F(FontTest, WrappedMeasureUsesWidestLine) {
    auto f = Font::get("", 20);
    float cjk = f->advance(U'一');
    Size s = measureText(*f, "一二三四五六七八九十", cjk * 4.5f);
    // The lines hold 4, 4 and 2 characters, so the widest is 4 advances, less than the 4.5
    // offered.
    EXPECT_FLOAT_EQ(s.width, cjk * 4);
    EXPECT_FLOAT_EQ(s.height, 3 * f->lineHeight());
}

TEST_F(FontTest, MalformedUtf8NeverStopsLayout) {
    auto f = Font::get("", 16);
    // The bytes ff and fe never occur in UTF-8, e4 b8 starts a three-byte character that the space
    // cuts short, and f0 9f starts a four-byte one cut by the end of the string.
    std::string bad = "ab\xff\xfe\xe4\xb8 cd\xf0\x9f";
    std::vector<TextLine> lines;
    wrapText(*f, bad, 20, lines);
    EXPECT_FALSE(lines.empty());
    // The text is 11 bytes long; a decoder that believed the lead byte f0 at offset 9 would step
    // to 13, past the end.
    for (auto& l : lines) EXPECT_LE(l.end, bad.size());
    EXPECT_GT(measureText(*f, bad).width, 0);
}

TEST_F(FontTest, TextBlockBoxAndAlignment) {
    TextStyle st;
    st.fontSize = 20;
    TextBlock b;
    b.set("汉字", st);
    float w = Font::get("", 20)->measureLine("汉字");
    float lh = Font::get("", 20)->lineHeight();
    // With no box size given, the block takes the measured size of its text.
    EXPECT_EQ(b.boxSize(), Size(w, lh));
    b.set("汉字", st, Size{200, 100}, TextHAlignment::CENTER, TextVAlignment::CENTER);
    EXPECT_EQ(b.boxSize(), Size(200, 100));
    EXPECT_FLOAT_EQ(b.lineX(0), (200 - w) / 2);
    // Line tops are measured down from the top of the box: half the spare height when centred, and
    // all of it for BOTTOM below.
    EXPECT_FLOAT_EQ(b.lineTop(0), (100 - lh) / 2);
    b.set("汉字", st, Size{200, 100}, TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    EXPECT_FLOAT_EQ(b.lineX(0), 200 - w);
    EXPECT_FLOAT_EQ(b.lineTop(0), 100 - lh);
    // Width only: wraps and takes the measured height.
    b.set("一二三四五六", st, Size{Font::get("", 20)->advance(U'一') * 3, 0});
    EXPECT_EQ(b.lines().size(), 2u);
    EXPECT_FLOAT_EQ(b.boxSize().height, 2 * lh);
    // Read before the next set(), because new text has to change the version.
    uint32_t v = b.version();
    b.set("x", st);
    EXPECT_NE(b.version(), v);
}

}  // namespace
