/*
 * Feeds markup strings to the rich text widget and checks the pieces it splits them into: their
 * text, style, place, size and tap parameter. Setting a string parses it and lays it out at once,
 * so sizes, lines and elements can be read straight after, without a frame. Expected text widths
 * and heights are worked out from the same fonts, so they don't depend on one font's numbers. Taps
 * and drawing are tested with the widget in the scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineFixture.h"
#include "engine/display/Font.h"
#include "engine/display/Label.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/display/TextBounds.h"

using namespace engine;
using namespace engine::ui;

namespace {

class RichTextTest : public EngineTest {
protected:
    std::shared_ptr<RichText> make(float width, float height, float size = 20) {
        // The font size is set before a string is given, since a later change waits for the next
        // layout. With a box height of 0 the text is still measured in full.
        auto rt = RichText::create();
        rt->setFontSize(size);
        rt->setBoxSize({width, height});
        return rt;
    }
    void tap(Vec2 p) {
        director().eventDispatcher().touchBegan(0, p);
        director().eventDispatcher().touchEnded(0, p);
    }
};

}  // namespace

// Real metrics of the default font: the widths and heights come from the font the labels draw.
TEST_F(RichTextTest, CjkParagraphWrapsBetweenCharactersWithRealMetrics) {
    auto font = Font::get(Font::defaultFontName(), 20);
    const std::string para = "江湖路远侠客行天下刀光剑影里谁与争锋白云深处有人家";  // 25 ideographs
    const float adv = font->advance(U'江');
    ASSERT_GT(adv, 0);
    // The ten per line below hold only if each character is as wide as the first.
    for (char32_t c : std::u32string(U"湖路远侠客行天下刀光剑影里谁与争锋白云深处有人家")) EXPECT_EQ(font->advance(c), adv);
    // A box 10.5 characters wide holds 10 per line: 25 characters make three lines.
    auto rt = make(adv * 10.5f, 100);
    rt->setString(para);
    // The real width is that of the longest line, 10 characters, not the box's 10.5.
    EXPECT_FLOAT_EQ(rt->getRealWidth(), adv * 10);
    EXPECT_FLOAT_EQ(rt->getRealHeight(), font->lineHeight() * 3);
    ASSERT_EQ(rt->getLayout().lines.size(), 3u);
    // Top down from the box: the first line's top is the box's top edge.
    const auto& l0 = rt->getLayout().lines[0];
    EXPECT_FLOAT_EQ(l0.y + l0.height, 100);
    EXPECT_FLOAT_EQ(rt->getLayout().lines[2].y, 100 - 3 * font->lineHeight());

    // Measured without ever being drawn or shown: a throw-away widget 2000 wide.
    auto wide = make(2000, 20);
    wide->setString(para);
    EXPECT_FLOAT_EQ(wide->getRealWidth(), adv * 25);
    EXPECT_FLOAT_EQ(wide->getRealHeight(), font->lineHeight());
}

TEST_F(RichTextTest, MixedRunsMeasureEachFont) {
    auto f20 = Font::get(Font::defaultFontName(), 20);
    auto f30 = Font::get(Font::defaultFontName(), 30);
    auto rt = make(1000, 0);
    rt->setString("Lv.<font size='30' color='#FF0000'>屠龙</font>刀<br/><u>ok</u>");
    // The first line adds up three runs in two fonts; the break starts the second. Each line is as
    // high as its tallest font, so the total is one line of 30 and one of 20.
    float line1 = f20->measureLine("Lv.") + f30->measureLine("屠龙") + f20->measureLine("刀");
    float line2 = f20->measureLine("ok");
    EXPECT_FLOAT_EQ(rt->getRealWidth(), std::max(line1, line2));
    EXPECT_FLOAT_EQ(rt->getRealHeight(), f30->lineHeight() + f20->lineHeight());
    auto els = rt->getElements();
    ASSERT_EQ(els.size(), 4u);
    EXPECT_EQ(els[1]->getText(), "屠龙");
    EXPECT_EQ(els[1]->getTextStyle().color, Color3B(255, 0, 0));
    EXPECT_EQ(els[1]->getTextStyle().fontSize, 30);
    EXPECT_EQ(els[0]->getTextStyle().color, Color3B::WHITE);
    EXPECT_TRUE(els[3]->isUnderlined());
    // Elements stand where the layout put them; the second line is below the first.
    EXPECT_FLOAT_EQ(els[1]->getPositionX(), f20->measureLine("Lv."));
    EXPECT_LT(els[3]->getPositionY(), els[0]->getPositionY());

    // Defaults set after a layout apply to the next one.
    rt->setFontSize(30);
    // Same string, laid out again: the second line grows from 20 to 30, while the first was
    // already as high as its run of 30.
    rt->formatText();
    EXPECT_FLOAT_EQ(rt->getRealHeight(), 2 * f30->lineHeight());
}

TEST_F(RichTextTest, TappedLinkAndImageReportTheirParameters) {
    auto rt = make(600, 100);
    rt->setPosition(50, 50);
    scene->addChild(rt);
    // href, cue and lua each supply the parameter that the tap handler gets. The elements are
    // text, link, box, text, box, so indexes 1, 2 and 4 answer a tap.
    rt->setString("看<a href='event:guild_龙门'>龙门</a><img w='25' h='25' cue='item_屠龙刀'/>与<img w='20' h='20' lua='item_1001'/>");
    std::vector<std::string> taps;
    rt->setTapHandler([&](RichElement*, const std::string& p) { taps.push_back(p); });
    auto els = rt->getElements();
    ASSERT_EQ(els.size(), 5u);
    EXPECT_EQ(els[0]->getCueParam(), "");
    EXPECT_FALSE(els[0]->isTouchEnabled());
    EXPECT_EQ(els[1]->getCueParam(), "event:guild_龙门");
    // An img without src becomes a box, which still has a size and takes taps.
    EXPECT_EQ(els[2]->getKind(), RichElement::Kind::BOX);
    EXPECT_EQ(els[2]->getContentSize(), Size(25, 25));
    // Works out the middle in world space, so the taps hit wherever the widget's position and the
    // layout put the element.
    auto centre = [](RichElement* e) {
        return e->convertToWorldSpace({e->getContentSize().width / 2, e->getContentSize().height / 2});
    };
    tap(centre(els[1]));
    tap(centre(els[2]));
    tap(centre(els[4]));
    tap(centre(els[0]));  // plain text: nothing
    EXPECT_EQ(taps, (std::vector<std::string>{"event:guild_龙门", "item_屠龙刀", "item_1001"}));
}

TEST_F(RichTextTest, SizeAdaptationAndBrokenMarkup) {
    auto rt = RichText::create();
    rt->setSizeAdaptation(true);
    // A bad colour, a bold tag still open when the font tag closes, an unknown tag and a lone
    // less-than sign. The tags vanish, their text stays, and the lone sign is shown as it is.
    rt->setString("<font color='#GG'>断开的<b>标签</font><unknown>x</unknown> a < b");
    EXPECT_GT(rt->getRealWidth(), 0);
    EXPECT_EQ(rt->getContentSize(), Size(rt->getRealWidth(), rt->getRealHeight()));
    std::string shown;
    for (auto* e : rt->getElements()) shown += e->getText();
    EXPECT_EQ(shown, "断开的标签x a < b");
    // Lines stand inside the widget when it sizes itself.
    for (auto* e : rt->getElements()) EXPECT_GE(e->getPositionY(), 0);
    rt->setString("");
    EXPECT_EQ(rt->getRealHeight(), 0);
    EXPECT_TRUE(rt->getElements().empty());
}

TEST_F(RichTextTest, NodeColourDoesNotTintElementsAndImagesKeepTheirSizes) {
    auto rt = make(400, 50);
    rt->setString("<font color='#00FF00'>绿</font><img src='p.png' w='40' h='30' width='20' height='10'/>"
                  "<img src='q.png' width='16' height='12'/>");
    // Set after the markup, the widget's own colour changes neither the style's green nor the
    // element's displayed white.
    rt->setColor({255, 0, 0});
    auto els = rt->getElements();
    ASSERT_EQ(els.size(), 3u);
    EXPECT_EQ(els[0]->getTextStyle().color, Color3B(0, 255, 0));
    EXPECT_EQ(els[0]->getDisplayedColor(), Color3B::WHITE) << "the element is not tinted by the widget";
    EXPECT_EQ(els[1]->getKind(), RichElement::Kind::IMAGE);
    EXPECT_EQ(els[1]->getContentSize(), Size(40, 30)) << "w and h give the element's size";
    // Centred in its element, the picture starts at (40 - 20) / 2 = 10 across and (30 - 10) / 2 =
    // 10 up. The second image has no w and h, so its element takes the picture's size.
    EXPECT_EQ(els[1]->pictureRect(), Rect(10, 10, 20, 10)) << "width and height the picture's, centred";
    EXPECT_EQ(els[2]->getContentSize(), Size(16, 12));
    EXPECT_EQ(els[2]->pictureRect(), Rect(0, 0, 16, 12));
}

TEST_F(RichTextTest, StylesReachTheDrawnPieces) {
    HeadlessRenderer renderer;
    renderer.setRecording(true);
    director().setRenderer(&renderer);
    auto rt = make(400, 40);
    scene->addChild(rt);
    rt->setString("a<b>粗</b><i>斜</i><del>删</del><u>下</u>");
    auto els = rt->getElements();
    ASSERT_EQ(els.size(), 5u);
    EXPECT_TRUE(els[1]->isBold());
    EXPECT_TRUE(els[2]->isItalic());
    EXPECT_TRUE(els[3]->isStruckThrough());
    EXPECT_TRUE(els[4]->isUnderlined());
    step(0.016);
    int texts = 0, fills = 0;
    for (const auto& c : renderer.calls()) {
        texts += c.kind == HeadlessRenderer::Kind::TEXT;
        fills += c.kind == HeadlessRenderer::Kind::FILL;
    }
    EXPECT_EQ(texts, 6) << "five pieces, the bold one twice";
    EXPECT_EQ(fills, 2) << "the strike and the underline";
    // The renderer is a local here, so the director must let go of it before the test returns.
    director().setRenderer(nullptr);
}

// Texts from outside far longer than any label shows: every text widget keeps at most its bound,
// cut at a character boundary.
TEST_F(RichTextTest, LongTextsAreCutToWhatALabelShows) {
    std::string wide;
    while (wide.size() < 300000) wide += "字";
    std::string pairs;
    for (int i = 0; i < 50000; ++i) pairs += "1 ";
    // Single bytes without a space, characters of three bytes, and a space at every second byte:
    // three ways for a cut to fall.
    for (const std::string& text : {std::string(1000000, 'A'), wide, pairs}) {
        SCOPED_TRACE(text.substr(0, 6));
        auto label = Label::createWithTTF(text, "", 20);
        EXPECT_LE(label->getString().size(), kMaxTextBytes);
        EXPECT_EQ(label->getString(), text.substr(0, label->getString().size()));
        // A bound that falls inside a three-byte character costs at most two bytes more, so the
        // length stays above the bound less 3.
        EXPECT_GT(label->getString().size(), kMaxTextBytes - 3);
        label->setString(text + "x");
        EXPECT_LE(label->getString().size(), kMaxTextBytes);
        auto t = ui::Text::create(text, "", 20);
        EXPECT_LE(t->getString().size(), kMaxTextBytes);
        EXPECT_EQ(t->getString(), label->getString());
        auto rich = ui::RichText::create();
        rich->setBoxSize({400, 30});
        rich->setString(text);
        // Rich text is held to its own bound, kMaxMarkupBytes, and not to the one of the labels.
        EXPECT_LE(rich->getString().size(), kMaxMarkupBytes);
        EXPECT_GT(rich->getString().size(), kMaxMarkupBytes - 3);
        size_t shown = 0;
        for (auto* e : rich->getElements()) shown += e->getText().size();
        EXPECT_LE(shown, kMaxMarkupBytes);
    }
}

// A new text takes every piece of the old one away, however many, and leaves what a caller added.
TEST_F(RichTextTest, ANewTextReplacesEveryOldPieceAndKeepsTheCallersNodes) {
    auto rt = make(400, 0);
    std::string many;
    for (int i = 0; i < 400; ++i) many += "<font color='#FF0000'>a</font>b ";
    rt->setString(many);
    const std::vector<RichElement*> first = rt->getElements();
    ASSERT_GE(first.size(), 400u);
    std::vector<std::weak_ptr<Node>> old;
    // Weak pointers let the test ask after the old pieces without keeping them alive; the raw
    // pointers in first may dangle once the text changes.
    for (RichElement* e : first) old.push_back(rt->childPtr(e));
    auto mine = Node::create();
    rt->addChild(mine, 0, "mine");
    rt->setString("<font color='#00FF00'>x</font>y");
    std::vector<std::string> texts;
    for (RichElement* e : rt->getElements()) texts.push_back(e->getText());
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(rt->getChildByName("mine"), mine.get());
    // x, y and the caller's node: the pieces are children of the widget, next to what others
    // added.
    EXPECT_EQ(rt->getChildrenCount(), 3u);
    for (const auto& w : old) {
        // A piece may outlive the change if something still holds it, but then it must have no
        // parent.
        if (auto n = w.lock()) {
            EXPECT_EQ(n->getParent(), nullptr);
        }
    }
}
