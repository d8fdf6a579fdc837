/*
 * Runs parseMarkup on short texts and checks the flat list it returns: text runs, breaks and
 * images, each with the style and link in force where it stood. The first tests cover nesting,
 * links and images; the later ones cover tags that are unfinished, unknown or out of range.
 * parseColor and isPictureName are also called directly. Nothing is measured or laid out, so sizes
 * are those written in the markup or the bounds they are held to.
 */
#include <gtest/gtest.h>

#include "engine/richtext/Markup.h"

using namespace engine;
using namespace engine::richtext;

namespace {

// Flattens a list into one string so that a table can state what is shown, with | for a break and
// [img] for an image. Styles and links are lost on the way, so tests that need them look at the
// elements.
std::string texts(const std::vector<Element>& els) {
    std::string out;
    for (const auto& e : els) {
        if (e.kind == ElementKind::Text) out += e.text;
        else if (e.kind == ElementKind::Break) out += "|";
        else out += "[img]";
    }
    return out;
}

}  // namespace

// A change of style starts a new element, which gives six, one for each letter from a to f. Inner
// tags add to the styles around them: c is bold and keeps the red of the font tag.
TEST(Markup, StylesNestAndEnd) {
    auto els = parseMarkup(
        "a<font color='#FF0000' size='14'>b<b>c</b></font><u><i>d</i></u><del>e</del>"
        "<outline color='#1E1E1E' size='2'><glow color='#00FF00'>f</glow></outline>");
    ASSERT_EQ(els.size(), 6u);
    EXPECT_EQ(els[0].text, "a");
    // Without a font tag the colour is unset rather than white; the default comes in at layout.
    EXPECT_FALSE(els[0].style.color);
    EXPECT_EQ(els[1].text, "b");
    EXPECT_EQ(*els[1].style.color, Color3B(255, 0, 0));
    EXPECT_EQ(*els[1].style.size, 14);
    EXPECT_FALSE(els[1].style.bold);
    EXPECT_TRUE(els[2].style.bold);
    EXPECT_EQ(*els[2].style.color, Color3B(255, 0, 0));
    EXPECT_TRUE(els[3].style.underline && els[3].style.italic);
    EXPECT_TRUE(els[4].style.strike);
    EXPECT_TRUE(els[5].style.outline && els[5].style.glow);
    EXPECT_EQ(els[5].style.outlineColor, Color3B(0x1E, 0x1E, 0x1E));
    EXPECT_EQ(els[5].style.outlineSize, 2);
    EXPECT_EQ(els[5].style.glowColor, Color3B(0, 255, 0));
}

// The break splits the link, giving x, 龙, a break, 门 and y. Both halves carry the href, so the
// link survives being spread over lines, and it ends before y.
TEST(Markup, LinksCarryTheirHrefOnEveryElement) {
    auto els = parseMarkup("x<a href='event:guild_龙门' color='#ff0000'>龙<br/>门</a>y");
    ASSERT_EQ(els.size(), 5u);
    EXPECT_EQ(els[0].param, "");
    EXPECT_EQ(els[1].param, "event:guild_龙门");
    EXPECT_EQ(*els[1].style.color, Color3B(255, 0, 0));
    EXPECT_EQ(els[2].kind, ElementKind::Break);
    EXPECT_EQ(els[3].param, "event:guild_龙门");
    EXPECT_EQ(els[4].param, "");
}

// param is taken from the tag's own cue, lua or href, and from the enclosing link if the tag has
// none. With cue and href both present, cue wins. Sides that aren't given read as 0.
TEST(Markup, ImagesTakeCueLuaOrHref) {
    struct Case {
        const char* markup;
        std::string param;
        float w, h;
        std::string src;
    };
    const Case cases[] = {
        {"<img w='25' h='25' cue='item_屠龙刀' />", "item_屠龙刀", 25, 25, ""},
        {"<img w='27' h='27' lua='item_1001'/>", "item_1001", 27, 27, ""},
        {"<img src='img_qipao.png' href='event:voice_a/b_3'/>", "event:voice_a/b_3", 0, 0, "img_qipao.png"},
        {"<img src='p.png' cue='c' href='h'/>", "c", 0, 0, "p.png"},
        {"<a href='tips_x'><img src='p.png'/></a>", "tips_x", 0, 0, "p.png"},
    };
    for (const auto& c : cases) {
        auto els = parseMarkup(c.markup);
        ASSERT_EQ(els.size(), 1u) << c.markup;
        EXPECT_EQ(els[0].kind, ElementKind::Image) << c.markup;
        EXPECT_EQ(els[0].param, c.param) << c.markup;
        EXPECT_EQ(els[0].boxWidth, c.w) << c.markup;
        EXPECT_EQ(els[0].boxHeight, c.h) << c.markup;
        EXPECT_EQ(els[0].src, c.src) << c.markup;
    }
    // width and height fill the display size, a different pair of fields from the box that w and h
    // set.
    auto sized = parseMarkup("<img src='a.png' width='40' height='20' type='1'/>");
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].displayWidth, 40);
    EXPECT_EQ(sized[0].displayHeight, 20);
    EXPECT_EQ(sized[0].srcType, 1);
}

// An image without a source is still kept for its box and param. The blanks around the name stay
// inside the link's text and form no element of their own, hence exactly two.
TEST(Markup, ItemNotationGivesBoxThenLink) {
    auto els = parseMarkup("<img w='25' h='25' cue='item_屠龙刀' /><a href='tips_屠龙刀'> 屠龙刀 </a>");
    ASSERT_EQ(els.size(), 2u);
    EXPECT_EQ(els[0].kind, ElementKind::Image);
    EXPECT_TRUE(els[0].src.empty());
    EXPECT_EQ(els[1].text, " 屠龙刀 ");
    EXPECT_EQ(els[1].param, "tips_屠龙刀");
}

TEST(Markup, BrokenMarkupIsLenient) {
    struct Case {
        const char* markup;
        const char* shown;
    };
    // An image whose only attribute is unreadable gives no element, so "gone" has no [img] before
    // it. In 1<2 and 3>2 the part between < and > isn't taken for a tag and stays as text. &lt;
    // and &amp; are decoded, while the unknown &copy; stays as written.
    const Case cases[] = {
        {"a < b", "a < b"},
        {"<span>kept</span>", "kept"},
        {"1<2 and 3>2", "1<2 and 3>2"},
        {"<font color='#FF0000'>open", "open"},
        {"close</b> only", "close only"},
        {"<font color='nope' size='x'>bad attrs</font>", "bad attrs"},
        {"<img w='a'/>gone", "gone"},
        {"<font color='#FFF", "<font color='#FFF"},
        {"line1\nline2<br>line3", "line1|line2|line3"},
        {"&lt;b&gt; &amp; &copy;", "<b> & &copy;"},
        {"<b><i>x</b>y</i>", "xy"},
        {"", ""},
        {"<", "<"},
        {"<<<>>>", "<<<>>>"},
        {"<a href=bare>t</a>", "t"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(parseMarkup(c.markup)), c.shown) << c.markup;

    // The table sees just the shown text, so the refused attributes are checked here: they leave
    // the style unset, without a fallback value.
    auto bad = parseMarkup("<font color='nope' size='-3'>x</font>");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_FALSE(bad[0].style.color);
    EXPECT_FALSE(bad[0].style.size);
    // A closing tag for an outer element also ends the ones inside it.
    auto nested = parseMarkup("<b><i>x</b>y</i>");
    // </b> has closed the italic as well, so the late </i> matches nothing and is ignored.
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_FALSE(nested[1].style.bold);
    EXPECT_FALSE(nested[1].style.italic);
    auto bare = parseMarkup("<a href=bare>t</a>");
    // A value without quotes is read up to the end of the tag.
    EXPECT_EQ(bare[0].param, "bare");
}

TEST(Markup, ColoursNeedSixHexDigits) {
    // The # may be left out, but exactly six hex digits have to follow. "#-12345" does have six
    // characters after the #, so a length check with a signed number conversion would let it
    // through.
    EXPECT_EQ(*parseColor("#BEEE48"), Color3B(0xBE, 0xEE, 0x48));
    EXPECT_EQ(*parseColor("ff0000"), Color3B(255, 0, 0));
    for (const char* bad : {"#FFF", "#GGGGGG", "#12345", "#1234567", "", "#", "#-12345"})
        EXPECT_FALSE(parseColor(bad)) << bad;
}

// Markup from other players: image sources are picture names only, sizes stay within bounds.
TEST(Markup, HostileImageSourcesAndSizesAreRefusedOrClamped) {
    struct Src {
        const char* src;
        bool kept;
    };
    // Refused are absolute paths, .. parts, colons, backslashes, empty path parts, other endings
    // and a newline after a good ending. The source is then emptied, but the element stays,
    // because w and h still give it a box.
    for (const Src& c : {Src{"img_xv3.png", true}, Src{"ui/face/img_biaoqing12.png", true}, Src{"a-b_c.jpg", true},
                         Src{"/etc/passwd.png", false}, Src{"../../secret.png", false}, Src{"ui/../../x.png", false},
                         Src{"http://evil/x.png", false}, Src{"file:x.png", false}, Src{"C:\\x.png", false},
                         Src{"a//b.png", false}, Src{"x.txt", false}, Src{"x.png\n", false}, Src{"", false}}) {
        auto els = parseMarkup(std::string("<img w='20' h='20' src='") + c.src + "'/>");
        ASSERT_EQ(els.size(), 1u) << c.src;
        EXPECT_EQ(els[0].src, c.kept ? c.src : "") << c.src;
        EXPECT_EQ(isPictureName(c.src), c.kept) << c.src;
    }
    // 125 letters and the 4 of ".png" make 129 bytes, one over the limit.
    EXPECT_FALSE(isPictureName(std::string(125, 'a') + ".png")) << "longer than 128 bytes";

    struct Size {
        const char* markup;
        // font is 0 where the markup sets no size, matching value_or(0) below, and outline is 1
        // where no tag sets it, the style's own default.
        float font, outline, width, height, boxW, boxH;
    };
    // A font size of 0.001 is raised to 1, unlike the -3 above, which is dropped. Image sides stop
    // at kMaxImageSide, while a negative, infinite or nan side reads as 0.
    for (const Size& c : {
             Size{"<font size='14'><outline size='2'>x</outline></font>", 14, 2, 0, 0, 0, 0},
             Size{"<font size='100000'><outline size='9999'>x</outline></font>", kMaxFontSize, kMaxOutlineSize, 0, 0, 0, 0},
             Size{"<font size='0.001'>x</font>", 1, 1, 0, 0, 0, 0},
             Size{"<img src='a.png' width='1e30' height='40' w='99999' h='-5'/>", 0, 1, kMaxImageSide, 40, kMaxImageSide, 0},
             Size{"<img src='a.png' type='1e30' w='inf' h='nan'/>", 0, 1, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.markup);
        auto els = parseMarkup(c.markup);
        ASSERT_EQ(els.size(), 1u);
        const Element& e = els[0];
        EXPECT_EQ(e.style.size.value_or(0), c.font);
        EXPECT_EQ(e.style.outlineSize, c.outline);
        EXPECT_EQ(e.displayWidth, c.width);
        EXPECT_EQ(e.displayHeight, c.height);
        EXPECT_EQ(e.boxWidth, c.boxW);
        EXPECT_EQ(e.boxHeight, c.boxH);
    }
}
