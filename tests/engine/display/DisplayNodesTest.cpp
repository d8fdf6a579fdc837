/*
 * Checks what sprites, labels, progress timers, nine-part sprites and colour layers hand to the
 * renderer, and that their clones carry the same state but change on their own. A test writes its
 * images and data files to a scratch resource folder, creates a node from them, and either reads
 * its size and vertices directly or passes it to drawOne, which runs one frame and returns the
 * recorded draw call. Textures, sprite frames and bitmap fonts sit in shared caches, so the
 * fixture empties these before and after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/EngineFixture.h"
#include "engine/display/TestAssets.h"
#include "engine/display/LayerColor.h"
#include "engine/display/Label.h"
#include "engine/display/ProgressTimer.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"
#include "engine/render/HeadlessRenderer.h"
#include "platform/Log.h"

using namespace engine;

namespace {

class DisplayNodesTest : public EngineTest {
protected:
    testassets::ScratchRes res{"nodes"};
    // A member, so that it outlives the test body: the director keeps a pointer to it until
    // TearDown.
    HeadlessRenderer renderer;

    void SetUp() override {
        EngineTest::SetUp();
        // The caches outlive a single test. Without this, a file name used earlier could be
        // answered with the old picture instead of the one just written.
        TextureCache::instance().removeAllTextures();
        SpriteFrameCache::instance().removeAll();
        BitmapFont::clearCache();
        renderer.setRecording(true);
        director().setRenderer(&renderer);
    }
    void TearDown() override {
        // The director must let go of the renderer before the fixture, which owns it, is
        // destroyed.
        director().setRenderer(nullptr);
        EngineTest::TearDown();
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAllTextures();
        BitmapFont::clearCache();
    }
    // Draws the node alone and expects exactly one call. The reference points into the renderer's
    // recording, so use it before the next drawOne. If nothing was drawn, at(0) throws instead of
    // reading past the end.
    const HeadlessRenderer::Call& drawOne(const NodePtr& n) {
        scene->removeAllChildren();
        scene->addChild(n);
        step(0.016);
        EXPECT_EQ(renderer.calls().size(), 1u);
        return renderer.calls().at(0);
    }
    // Bounds of a vertex list in node space.
    static Rect bounds(const std::vector<TexVertex>& v) {
        // The limits start inside out, so the first vertex sets all four. An empty list would
        // leave them that way, which is why it returns an empty rectangle instead.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& p : v) {
            x0 = std::min(x0, p.pos.x); y0 = std::min(y0, p.pos.y);
            x1 = std::max(x1, p.pos.x); y1 = std::max(y1, p.pos.y);
        }
        return v.empty() ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0};
    }
    // Compares edges with a tolerance, for shapes whose corners come from angles and carry
    // rounding errors.
    static void expectNear(const Rect& a, const Rect& b) {
        EXPECT_NEAR(a.minX(), b.minX(), 1e-3);
        EXPECT_NEAR(a.minY(), b.minY(), 1e-3);
        EXPECT_NEAR(a.maxX(), b.maxX(), 1e-3);
        EXPECT_NEAR(a.maxY(), b.maxY(), 1e-3);
    }
};

TEST_F(DisplayNodesTest, SpriteFromFileFlipGreyBlendAndClone) {
    res.image("images/hero.png", 40, 20);
    auto s = Sprite::create("images/hero.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    s->setPosition(100, 100);
    auto& c = drawOne(s);
    EXPECT_EQ(c.kind, HeadlessRenderer::Kind::TRIANGLES);
    EXPECT_EQ(c.name, "images/hero.png");
    // The anchor is in the middle, so the corner is at (100 - 40 / 2, 100 - 20 / 2) = (80,90).
    EXPECT_EQ(c.bounds, Rect(80, 90, 40, 20));
    // One rectangle is two triangles of three vertices, with no shared corners.
    ASSERT_EQ(c.vertices, 6);
    EXPECT_EQ(c.triangles[0].uv, Vec2(0, 1));  // bottom-left samples the image's bottom-left

    s->setFlippedX(true);
    s->setGrey(true);
    s->setBlendFunc(BlendFunc::ADDITIVE);
    auto& f = drawOne(s);
    EXPECT_EQ(f.triangles[0].uv, Vec2(1, 1)) << "flip x mirrors the picture";
    EXPECT_TRUE(f.grey);
    EXPECT_EQ(f.blend, BlendFunc::ADDITIVE);
    s->setFlippedY(true);
    // Flip x is still on from before, so both coordinates of the first vertex are now mirrored:
    // (0,1) has become (1,0).
    EXPECT_EQ(drawOne(s).triangles[0].uv, Vec2(1, 0));

    // The cast itself checks nothing, so the description is asserted before the copy is used as a
    // sprite.
    auto copy = std::static_pointer_cast<Sprite>(s->clone());
    ASSERT_EQ(copy->getDescription(), "Sprite");
    EXPECT_EQ(copy->getSpriteFrame(), s->getSpriteFrame()) << "a clone takes the same frame";
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_TRUE(copy->isGrey());
    EXPECT_EQ(copy->getBlendFunc(), BlendFunc::ADDITIVE);
    // Changes to the copy must not reach the original, though both still show the same frame.
    copy->setGrey(false);
    copy->setFlippedX(false);
    EXPECT_TRUE(s->isGrey());
    EXPECT_TRUE(s->isFlippedX());

    // A texture rectangle shows part of the image and sizes the sprite to it.
    copy->setTextureRect({10, 0, 20, 10});
    EXPECT_EQ(copy->getContentSize(), Size(20, 10));
    EXPECT_EQ(copy->getSpriteFrame()->rect(), Rect(10, 0, 20, 10));
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
}

TEST_F(DisplayNodesTest, MissingArtDrawsLabelledPlaceholders) {
    platform::LogCapture log;
    auto a = Sprite::create("images/nope.png");
    auto b = Sprite::createWithSpriteFrameName("no_frame.png");
    auto n = Scale9Sprite::createWithSpriteFrameName("no_frame.png");
    EXPECT_TRUE(log.contains("images/nope.png not found"));
    EXPECT_TRUE(log.contains("no_frame.png not found"));
    // Three nodes but two lines: the second request for no_frame.png is not logged again.
    EXPECT_EQ(log.lines().size(), 2u);
    for (const NodePtr& node : std::vector<NodePtr>{a, b, n}) {
        // A placeholder needs a size of its own, since there is no picture to take one from.
        EXPECT_GT(node->getContentSize().width, 0);
        auto& c = drawOne(node);
        EXPECT_TRUE(c.placeholder);
    }
}

TEST_F(DisplayNodesTest, SpriteFramesFromSheetKeepTrimmedPlacement) {
    res.image("images/ui.png", 64, 64);
    // The picture was trimmed from 20 x 20 to 10 x 10, and the offset says how far its centre lies
    // from the centre of the untrimmed one.
    res.write("images/ui.json", R"({"frames": {
        "t.png": {"x": 10, "y": 0, "w": 10, "h": 10, "offsetX": 2, "offsetY": 0, "sourceW": 20, "sourceH": 20}}})");
    // Only a .json file was written; the .plist name given here leads to it.
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("images/ui.plist"));
    auto s = Sprite::createWithSpriteFrameName("t.png");
    s->setAnchorPoint({0, 0});
    // The size is that of the untrimmed picture, so trimming a sheet does not shift a layout.
    EXPECT_EQ(s->getContentSize(), Size(20, 20));
    // Left edge: (20 - 10) / 2 + 2 = 7. Bottom edge: (20 - 10) / 2 + 0 = 5.
    EXPECT_EQ(s->pictureRect(), Rect(7, 5, 10, 10));
    s->setFlippedX(true);
    // Flipping mirrors the offset as well as the picture: (20 - 10) / 2 - 2 = 3.
    EXPECT_EQ(s->pictureRect(), Rect(3, 5, 10, 10));
    auto& c = drawOne(s);
    // The frame covers x from 10 to 20 in a texture 64 wide.
    EXPECT_FLOAT_EQ(c.triangles[0].uv.x, 20.0f / 64);  // flipped: left edge samples the right
}

TEST_F(DisplayNodesTest, LabelContentSizeIsMeasured) {
    auto l = Label::createWithTTF("背包 Bag", "", 22);
    auto font = Font::get("", 22);
    EXPECT_EQ(l->getContentSize(), measureText(*font, "背包 Bag"));
    EXPECT_EQ(l->getStringNumLines(), 1);
    l->enableOutline({0, 0, 0, 255}, 2);
    // The outline takes room too, so its width of 2 goes into the measurement.
    EXPECT_EQ(l->getContentSize(), measureText(*font, "背包 Bag", 0, 2));
    l->disableEffect();
    l->setString("一二三四五六七八");
    // Room for three characters breaks the eight into lines of 3, 3 and 2. A height of 0 leaves
    // the height to the number of lines.
    l->setDimensions(font->advance(U'一') * 3, 0);
    EXPECT_EQ(l->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 3 * font->lineHeight());
    EXPECT_FLOAT_EQ(l->getContentSize().width, font->advance(U'一') * 3);
    // With both dimensions set, the box is the content size, whatever the text measures.
    l->setDimensions(300, 100);
    EXPECT_EQ(l->getContentSize(), Size(300, 100));
    l->setDimensions(0, 0);
    // The dimensions were cleared first, so only this limit wraps the text: five characters, then
    // three.
    l->setMaxLineWidth(font->advance(U'一') * 5);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(l->getContentSize().width, font->advance(U'一') * 5);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    // Centre alignment puts each line's rectangle in the middle of the box.
    auto c = Label::createWithTTF("ab\nabcd", "", 20, {200, 0}, TextHAlignment::CENTER);
    auto rects = c->lineRects();
    ASSERT_EQ(rects.size(), 2u);
    // The lines differ in width, but both must be centred on 200 / 2 = 100.
    EXPECT_FLOAT_EQ(rects[0].midX(), 100);
    EXPECT_FLOAT_EQ(rects[1].midX(), 100);
    EXPECT_GT(rects[0].minY(), rects[1].minY()) << "first line on top";
}

TEST_F(DisplayNodesTest, LabelDrawsTextAndClones) {
    auto l = Label::createWithTTF("确定", "", 24, {}, TextHAlignment::CENTER);
    l->setTextColor({255, 200, 0, 255});
    l->enableShadow();
    l->setOpacity(128);
    l->setPosition(200, 100);
    l->setGrey(true);
    auto& c = drawOne(l);
    EXPECT_TRUE(c.grey);
    EXPECT_EQ(c.kind, HeadlessRenderer::Kind::TEXT);
    EXPECT_EQ(c.name, "确定");
    // The text colour is opaque, so the alpha that arrives is the node's opacity.
    EXPECT_EQ(c.color.a, 128);
    Size s = l->getContentSize();
    EXPECT_EQ(c.bounds, Rect(200 - s.width / 2, 100 - s.height / 2, s.width, s.height));

    auto copy = std::static_pointer_cast<Label>(l->clone());
    ASSERT_EQ(copy->getDescription(), "Label");
    EXPECT_EQ(copy->getString(), "确定");
    EXPECT_EQ(copy->getContentSize(), s);
    EXPECT_EQ(copy->getTextColor(), l->getTextColor());
    EXPECT_TRUE(copy->isShadowEnabled());
    EXPECT_TRUE(copy->isGrey());
    EXPECT_EQ(copy->getOpacity(), 128);
    copy->setString("取消取消");
    EXPECT_EQ(l->getString(), "确定");
}

TEST_F(DisplayNodesTest, BitmapFontAndCharMapLabels) {
    res.image("fonts/num.png", 100, 40);
    // Describes two glyphs, ids 49 and 50, which are the characters '1' and '2'. Their offsets and
    // advances differ, so a mix-up between the two shows in the sums below.
    res.write("fonts/num.fnt",
              "info face=\"num\" size=20\ncommon lineHeight=24 base=20 scaleW=100 scaleH=40 pages=1\n"
              "page id=0 file=\"num.png\"\nchars count=2\n"
              "char id=49 x=0 y=0 width=10 height=20 xoffset=1 yoffset=2 xadvance=12 page=0\n"
              "char id=50 x=10 y=0 width=12 height=20 xoffset=0 yoffset=2 xadvance=14 page=0\n");
    auto b = Label::createWithBMFont("fonts/num.fnt", "1212");
    EXPECT_EQ(b->kind(), Label::Kind::BMFONT);
    // The width adds up the advances, not the glyph widths: 52 in all, one line high.
    EXPECT_EQ(b->getContentSize(), Size(12 + 14 + 12 + 14, 24));
    EXPECT_EQ(b->glyphVertices().size(), 24u);
    // The drawn area is smaller than the content. It starts at the first glyph's offset of 1. The
    // last glyph starts at 12 + 14 + 12 = 38 and is 12 wide, so it ends at 50.
    EXPECT_EQ(bounds(b->glyphVertices()), Rect(1, 24 - 2 - 20, 38 + 12 - 1, 20));
    auto& c = drawOne(b);
    EXPECT_EQ(c.name, "fonts/num.png");
    b->setString("1\n2");
    // Two lines of 24, as wide as the wider one, which holds the '2'.
    EXPECT_EQ(b->getContentSize(), Size(14, 48));
    auto back = std::static_pointer_cast<Label>(b->clone());
    back->setFontName("");
    EXPECT_EQ(back->kind(), Label::Kind::TTF) << "a TrueType name turns a bitmap label into TrueType text";
    EXPECT_EQ(back->getContentSize(), measureText(*Font::get("", 20), "1\n2"));
    EXPECT_EQ(b->kind(), Label::Kind::BMFONT);

    // Digits 0..9 in cells of 10 x 40, starting at '0'.
    auto m = Label::createWithCharMap("fonts/num.png", 10, 40, '0');
    m->setString("305");
    EXPECT_EQ(m->kind(), Label::Kind::CHARMAP);
    EXPECT_EQ(m->getContentSize(), Size(30, 40));
    ASSERT_EQ(m->glyphVertices().size(), 18u);
    // Each character takes six vertices, so index 12 is the first corner of the third one. The
    // cell of '5' starts at pixel 50 of 100.
    EXPECT_FLOAT_EQ(m->glyphVertices()[12].uv.x, 0.5f) << "'5' is the sixth cell";
    auto mc = std::static_pointer_cast<Label>(m->clone());
    EXPECT_EQ(mc->getContentSize(), Size(30, 40));
    EXPECT_EQ(mc->glyphVertices().size(), 18u);

    platform::LogCapture log;
    auto missing = Label::createWithBMFont("fonts/none.fnt", "12");
    EXPECT_TRUE(log.contains("fonts/none.fnt not found"));
    EXPECT_EQ(missing->kind(), Label::Kind::TTF) << "shown in the default font";
    EXPECT_GT(missing->getContentSize().width, 0);
    // The image does not exist, but the label can still be given text and drawn.
    auto noImage = Label::createWithCharMap("fonts/gone.png", 10, 10, '0');
    noImage->setString("12");
    EXPECT_TRUE(drawOne(noImage).placeholder);
}

TEST_F(DisplayNodesTest, ProgressTimerGeometry) {
    res.image("images/bar.png", 100, 20);
    auto p = ProgressTimer::create(Sprite::create("images/bar.png"));
    EXPECT_EQ(p->getContentSize(), Size(100, 20));
    EXPECT_TRUE(p->vertices().empty()) << "0% shows nothing";
    p->setType(ProgressTimer::Type::BAR);
    p->setBarChangeRate({1, 0});
    // mid is the point the bar grows from, as a fraction of its size. rate says how far each axis
    // follows the percentage: 1 shrinks that axis with it, 0 keeps it at full length. With mid 0.5
    // and rate 1 across, 50% is 50 wide and starts at 25.
    struct BarCase { Vec2 mid; Vec2 rate; float pct; Rect expect; };
    const BarCase bars[] = {
        {{0, 0.5f}, {1, 0}, 25, {0, 0, 25, 20}},     // left to right
        {{1, 0.5f}, {1, 0}, 25, {75, 0, 25, 20}},    // right to left
        {{0.5f, 0.5f}, {1, 0}, 50, {25, 0, 50, 20}},  // from the middle
        {{0.5f, 0}, {0, 1}, 50, {0, 0, 100, 10}},    // bottom to top
        {{0.5f, 1}, {0, 1}, 50, {0, 10, 100, 10}},   // top to bottom
        {{0, 0}, {1, 0}, 150, {0, 0, 100, 20}},      // clamped to 100
    };
    for (const auto& c : bars) {
        SCOPED_TRACE(c.pct);
        p->setMidpoint(c.mid);
        p->setBarChangeRate(c.rate);
        p->setPercentage(c.pct);
        EXPECT_EQ(bounds(p->vertices()), c.expect);
    }
    // The last case asked for 150, and the stored value is the clamped one.
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
    // Texture coordinates follow the visible part (left to right, 25%).
    p->setMidpoint({0, 0.5f});
    p->setBarChangeRate({1, 0});
    p->setPercentage(25);
    float umax = 0;
    // A quarter of the bar must show a quarter of the picture, not the whole picture squeezed into
    // it.
    for (auto& v : p->vertices()) umax = std::max(umax, v.uv.x);
    EXPECT_FLOAT_EQ(umax, 0.25f);

    p->setType(ProgressTimer::Type::RADIAL);
    p->setMidpoint({0.5f, 0.5f});
    struct RadialCase { float pct; bool reverse; Rect expect; };
    // The sweep starts at the top and goes clockwise around the midpoint (50,10), or the other way
    // when reversed.
    const RadialCase radial[] = {
        {25, false, {50, 10, 50, 10}},  // the top-right quarter
        {50, false, {50, 0, 50, 20}},   // the right half
        {25, true, {0, 10, 50, 10}},    // anticlockwise: the top-left quarter
        {100, false, {0, 0, 100, 20}},
    };
    for (const auto& c : radial) {
        SCOPED_TRACE(c.pct);
        p->setReverseDirection(c.reverse);
        p->setPercentage(c.pct);
        expectNear(bounds(p->vertices()), c.expect);
        // The vertices are a plain list of triangles, so the count must divide by three whatever
        // the angle.
        EXPECT_EQ(p->vertices().size() % 3, 0u);
    }
    p->setPercentage(-5);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
    EXPECT_TRUE(p->vertices().empty());

    p->setPercentage(40);
    p->setReverseDirection(true);
    auto copy = std::static_pointer_cast<ProgressTimer>(p->clone());
    EXPECT_EQ(copy->getDescription(), "ProgressTimer");
    EXPECT_FLOAT_EQ(copy->getPercentage(), 40);
    EXPECT_EQ(copy->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_TRUE(copy->isReverseDirection());
    // The copy gets a sprite of its own, so changing one timer's sprite leaves the other alone,
    // while the frame behind both is shared.
    EXPECT_NE(copy->getSprite(), p->getSprite());
    EXPECT_EQ(copy->getSprite()->getSpriteFrame(), p->getSprite()->getSpriteFrame());
}

TEST_F(DisplayNodesTest, Scale9KeepsCornersAndClonesFrame) {
    res.image("images/panel.png", 30, 30);
    // The insets mark the inner part that may stretch: 10 x 10 at (10,10), which leaves a border
    // of 10 on each side of the 30 x 30 picture.
    auto s = Scale9Sprite::create("images/panel.png", {10, 10, 10, 10});
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    s->setPreferredSize({200, 100});
    const auto& v = s->vertices();
    // Nine parts, each of two triangles: 9 * 6 = 54.
    ASSERT_EQ(v.size(), 54u);
    // The first part is the top-left corner: 10 x 10 points at the top-left, texture 0..1/3.
    std::vector<TexVertex> corner(v.begin(), v.begin() + 6);
    EXPECT_EQ(bounds(corner), Rect(0, 90, 10, 10));
    // The centre stretches.
    std::vector<TexVertex> centre(v.begin() + 24, v.begin() + 30);
    EXPECT_EQ(bounds(centre), Rect(10, 10, 180, 80));
    // Smaller than both borders: the borders shrink alike.
    s->setPreferredSize({10, 10});
    std::vector<TexVertex> small(s->vertices().begin(), s->vertices().begin() + 6);
    // Two borders of 10 have to share 10 points, so each is halved to 5 and the top-left corner
    // starts at y = 5.
    EXPECT_EQ(bounds(small), Rect(0, 5, 5, 5));
    // Flip x puts the top-left corner's picture at the top right.
    s->setPreferredSize({200, 100});
    s->setFlippedX(true);
    std::vector<TexVertex> flipped(s->vertices().begin(), s->vertices().begin() + 6);
    // The parts keep their order in the list when flipped, so the first six vertices are still
    // that corner, now at x = 200 - 10 = 190.
    EXPECT_EQ(bounds(flipped), Rect(190, 90, 10, 10));

    auto copy = std::static_pointer_cast<Scale9Sprite>(s->clone());
    EXPECT_EQ(copy->getDescription(), "Scale9Sprite");
    EXPECT_EQ(copy->getSpriteFrame(), s->getSpriteFrame()) << "the same inner frame";
    EXPECT_EQ(copy->getCapInsets(), Rect(10, 10, 10, 10));
    EXPECT_EQ(copy->getPreferredSize(), Size(200, 100));
}

TEST_F(DisplayNodesTest, LayerColorDrawsSwallowsAndClones) {
    auto l = LayerColor::create({10, 20, 30, 128}, 300, 200);
    l->setPosition(50, 50);
    auto& c = drawOne(l);
    EXPECT_EQ(c.kind, HeadlessRenderer::Kind::FILL);
    EXPECT_EQ(c.color, Color4B(10, 20, 30, 128));
    EXPECT_EQ(c.bounds, Rect(50, 50, 300, 200));
    // Without a size, the layer covers the visible area.
    EXPECT_EQ(LayerColor::create({0, 0, 0, 255})->getContentSize(), director().getVisibleSize());

    // A listener below the layer sees only touches outside it while the layer takes touches.
    int below = 0;
    auto under = TouchListener::create();
    under->onTouchBegan = [&](const Touch&) { ++below; return true; };
    director().eventDispatcher().addTouchListenerWithFixedPriority(under, 10);
    l->setTouchEnabled(true);
    // The layer spans (50,50) to (350,250), so this touch lands on it and stops there, while the
    // one at (10,10) misses it and gets through. Each touch is ended, so none is left open for the
    // next check.
    director().eventDispatcher().touchBegan(1, {100, 100});
    director().eventDispatcher().touchEnded(1, {100, 100});
    EXPECT_EQ(below, 0);
    director().eventDispatcher().touchBegan(2, {10, 10});
    director().eventDispatcher().touchEnded(2, {10, 10});
    EXPECT_EQ(below, 1);

    auto copy = std::static_pointer_cast<LayerColor>(l->clone());
    EXPECT_EQ(copy->getDescription(), "LayerColor");
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 128);
    EXPECT_EQ(copy->getContentSize(), Size(300, 200));
    EXPECT_FALSE(copy->isTouchEnabled()) << "the copy stops taking touches";
    // Takes the original and its listener off the stage. If the original stayed, it would swallow
    // the touch and hide what the copy does.
    scene->removeAllChildren();
    scene->addChild(copy);
    director().eventDispatcher().touchBegan(3, {100, 100});
    director().eventDispatcher().touchEnded(3, {100, 100});
    EXPECT_EQ(below, 2);

    // Cleanup ends the layer's listener; it can be switched on again afterwards.
    l->cleanup();
    EXPECT_FALSE(l->isTouchEnabled());
    scene->addChild(l);
    l->setTouchEnabled(true);
    director().eventDispatcher().touchBegan(4, {100, 100});
    director().eventDispatcher().touchEnded(4, {100, 100});
    // The count stays at 2 because the layer, switched on again, swallows this touch.
    EXPECT_EQ(below, 2);
}

}  // namespace
