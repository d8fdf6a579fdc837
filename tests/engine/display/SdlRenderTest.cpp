/*
 * Draws through the SDL renderer into an offscreen target and checks the pixels that come out.
 * Apart from the shadow test, which reads a rendered text surface directly, a test opens an
 * OffscreenTarget, draws between beginFrame and endFrame, and then reads pixels back as 0xRRGGBB.
 * Drawing coordinates have y going up from the bottom left, while pixel() counts rows down from
 * the top, so a rectangle at y 0 to 20 in a target 100 high is found in rows 80 to 99. The helpers
 * count pixels by colour, so that coverage can be compared with an exact area.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <optional>

#include "TestAssets.h"

#include "engine/display/TextBlock.h"
#include "engine/display/Texture.h"
#include "engine/display/TextureCache.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlText.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// Pixels in [x0, x1) x [y0, y1) (top-left origin) that differ from the background.
int inked(const OffscreenTarget& t, int x0, int y0, int x1, int y1, uint32_t background) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += t.pixel(x, y) != background;
    return n;
}

// Makes an opaque texture of one colour. The surface is handed to the texture and is not freed
// here.
std::shared_ptr<Texture> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    return std::make_shared<Texture>("solid", s);
}

TEST(SdlRenderTest, FileTexturesDrawWithoutKeptPixelsWhicheverCameFirst) {
    testassets::ScratchRes res{"sdl_settled"};
    res.image("images/p.png", 4, 4);  // pixel (0, 0) is (0, 0, 100)
    auto& cache = TextureCache::instance();
    // The cache is shared by the process, so it is emptied to make addImage load the file and not
    // return an earlier texture.
    cache.removeAllTextures();
    for (bool rendererFirst : {true, false}) {
        SCOPED_TRACE(rendererFirst ? "copied when made" : "decoded again on first use");
        std::optional<OffscreenTarget> t;
        std::shared_ptr<Texture> tex;
        // The two orders take different paths. With a renderer present the pixels can be copied
        // when the image is added; without one they have to be decoded again at the first draw.
        // Either way no surface may stay behind.
        if (rendererFirst) t.emplace(60, 30);
        tex = cache.addImage("images/p.png");
        if (!rendererFirst) t.emplace(60, 30);
        ASSERT_TRUE(t->ok());
        ASSERT_FALSE(tex->isPlaceholder());
        EXPECT_EQ(tex->surface(), nullptr);
        auto& r = t->renderer();
        DrawStyle grey;
        grey.grey = true;
        r.beginFrame({255, 255, 255, 255});
        // The source is the single pixel (0, 0), stretched over 20 x 20 points. In a target 30
        // high these are rows 10 to 29, so the sample at row 20 lies well inside.
        r.drawTexture(AffineTransform::identity(), *tex, {0, 0, 1, 1}, {0, 0, 20, 20}, {});
        r.drawTexture(AffineTransform::identity(), *tex, {0, 0, 1, 1}, {30, 0, 20, 20}, grey);
        r.endFrame();
        EXPECT_EQ(t->pixel(10, 20), 0x000064u);
        // Grey is a weighted sum of the channels: 0x0B is 11, about 0.11 of the blue value 100.
        EXPECT_EQ(t->pixel(40, 20), 0x0B0B0Bu) << "the grey copy decodes the file again";
        // Both the test's reference and the cache's entries go, so the second round loads the file
        // anew in the other order.
        tex.reset();
        cache.removeAllTextures();
    }
}

TEST(SdlRenderTest, ChineseTextInksItsBoxOnly) {
    OffscreenTarget t(200, 100);
    ASSERT_TRUE(t.ok());
    TextBlock text;
    TextStyle st;
    st.fontSize = 24;
    st.outline = 1;
    text.set("中文测试", st);
    auto& r = t.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawText(AffineTransform::identity(), text, {10, 20}, {});
    r.endFrame();
    Size box = text.boxSize();
    // The position (10, 20) is the bottom left corner of the text box, so the box ends 20 rows
    // above the bottom edge and reaches up by its height.
    int top = int(100 - 20 - box.height), bottom = 100 - 20;
    int inside = inked(t, 10, top, 10 + int(box.width), bottom, 0x000000);
    // A tenth of the box is a low bar that does not depend on the shapes of the font, yet fails if
    // nothing or next to nothing is drawn.
    EXPECT_GT(inside, int(box.width * box.height * 0.1)) << "glyphs drawn";
    // Two pixels are left as slack for soft glyph edges and for the box size being cut to whole
    // pixels.
    EXPECT_EQ(inked(t, 0, 0, 200, top - 2, 0x000000), 0) << "nothing above the box";
    EXPECT_EQ(inked(t, int(10 + box.width) + 2, 0, 200, 100, 0x000000), 0) << "nothing right of it";
}

TEST(SdlRenderTest, TextAtTwoPixelsPerPointStaysInItsScaledBox) {
    OffscreenTarget t(400, 200);
    ASSERT_TRUE(t.ok());
    RenderView v;
    v.pixelWidth = 400;
    v.pixelHeight = 200;
    // At 2 pixels per point the 400 x 200 target shows 200 x 100 points.
    v.scale = 2;
    t.renderer().setView(v);
    TextBlock text;
    TextStyle st;
    st.fontSize = 20;
    text.set("缩放文字", st);
    auto& r = t.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawText(AffineTransform::identity(), text, {10, 10}, {});
    r.endFrame();
    Size box = text.boxSize();
    // The position and the box are both doubled: point 10 becomes pixel 20, and the box takes
    // twice its measured width and height.
    int x0 = 20, x1 = int(20 + box.width * 2), y1 = 200 - 20, y0 = int(y1 - box.height * 2);
    // The factor 4 turns the box area from points into pixels, and a tenth of that must be inked.
    EXPECT_GT(inked(t, x0, y0, x1, y1, 0), int(box.width * box.height * 4 * 0.1));
    EXPECT_EQ(inked(t, x1 + 3, 0, 400, 200, 0), 0);
    EXPECT_EQ(inked(t, 0, 0, 400, y0 - 3, 0), 0);
}

TEST(SdlRenderTest, ShadowSitsUnderTheTextAndBlurSoftensIt) {
    // Returns how many pixels have any alpha and sets opaque to how many have full alpha. The
    // first shows how far the image spreads, the second how much of it stays solid.
    auto covered = [](const TextStyle& st, int& opaque) {
        TextBlock b;
        b.set("阴影", st);
        TextImageMargins m;
        SDL_Surface* s = renderTextBlock(b, 1, m);
        int n = 0;
        opaque = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Alpha is the fourth byte of each pixel, and the pitch is used because rows may
                // be padded.
                uint8_t a = static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
                n += a > 0;
                opaque += a == 255;
            }
        // The rendered surface belongs to the caller, so it is freed here once it has been
        // counted.
        SDL_FreeSurface(s);
        return n;
    };
    TextStyle plain;
    plain.fontSize = 30;
    // Each style is a copy of the one before with one effect added, so a difference in the counts
    // comes from that effect alone.
    TextStyle shadow = plain;
    shadow.shadow = true;
    shadow.shadowOffset = {3, -3};
    TextStyle blurred = shadow;
    blurred.shadowBlur = 3;
    int o1, o2, o3;
    int a = covered(plain, o1), b = covered(shadow, o2), c = covered(blurred, o3);
    EXPECT_GT(b, a) << "the shadow adds coverage";
    EXPECT_GT(c, b) << "the blur spreads it";
    EXPECT_LT(o3, o2) << "and softens it";
}

TEST(SdlRenderTest, GreyTextIsDesaturated) {
    OffscreenTarget t(200, 60);
    ASSERT_TRUE(t.ok());
    TextBlock text;
    TextStyle st;
    st.fontSize = 30;
    st.color = {255, 200, 0};
    text.set("灰色", st);
    auto& r = t.renderer();
    // The same block is drawn in colour, in grey and in colour again, so the last round fails if
    // the grey drawing is kept and used for the coloured one.
    for (bool grey : {false, true, false}) {
        r.beginFrame({0, 0, 0, 255});
        DrawStyle ds;
        ds.grey = grey;
        r.drawText(AffineTransform::identity(), text, {5, 5}, ds);
        r.endFrame();
        int coloured = 0, inked = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                uint32_t p = t.pixel(x, y);
                if (!p) continue;
                ++inked;
                // Comparing red with blue is enough: the text colour has 255 and 0 there, so its
                // soft edges over black differ too, while a grey pixel has equal channels.
                coloured += ((p >> 16) & 0xFF) != (p & 0xFF);
            }
        SCOPED_TRACE(grey);
        EXPECT_GT(inked, 100);
        if (grey) EXPECT_EQ(coloured, 0);
        else EXPECT_GT(coloured, inked / 2);
    }
}

TEST(SdlRenderTest, TintGreyFlipAndClip) {
    OffscreenTarget t(100, 100);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    // Left half red, right half blue: a flipped draw swaps them.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* p = static_cast<uint8_t*>(s->pixels);
    // The bytes are R, G, B, A for this format: one opaque red pixel, then one opaque blue one.
    p[0] = 255; p[1] = 0; p[2] = 0; p[3] = 255;
    p[4] = 0; p[5] = 0; p[6] = 255; p[7] = 255;
    Texture two("two", s);
    auto white = solid(4, 4, 255, 255, 255);
    auto id = AffineTransform::identity();

    r.beginFrame({0, 0, 0, 255});
    r.drawTexture(id, two, {0, 0, 2, 1}, {0, 50, 40, 20}, {});
    // The two flags flip the picture left to right and top to bottom; only the first is set.
    r.drawTexture(id, two, {0, 0, 2, 1}, {50, 50, 40, 20}, {}, true, false);
    DrawStyle tint;
    // The tint multiplies the texture, so white times (255, 0, 0) comes out as pure red.
    tint.color = {255, 0, 0, 255};
    r.drawTexture(id, *white, {0, 0, 4, 4}, {0, 0, 20, 20}, tint);
    DrawStyle grey;
    grey.grey = true;
    r.drawTexture(id, two, {0, 0, 2, 1}, {50, 0, 40, 20}, grey);
    // The clip covers x 0 to 9 and rows 60 to 69, while the fill spans the full width and rows 55
    // to 74, so only the clip can keep the fill away from x = 50.
    r.pushClip(id, {0, 30, 10, 10});
    r.fillRect(id, {0, 25, 100, 20}, {0, 255, 0, 255});
    r.popClip();
    r.endFrame();

    // The samples at x = 5 and x = 35 keep clear of the seam at x = 20, where scaling may mix the
    // two colours.
    EXPECT_EQ(t.pixel(5, 40), 0xFF0000u);   // left of the normal draw
    EXPECT_EQ(t.pixel(35, 40), 0x0000FFu);  // right of it
    EXPECT_EQ(t.pixel(55, 40), 0x0000FFu);  // flipped
    EXPECT_EQ(t.pixel(85, 40), 0xFF0000u);
    EXPECT_EQ(t.pixel(10, 90), 0xFF0000u);  // white tinted red
    // The exact grey is left open: the three channels only have to be equal and not black.
    uint32_t g = t.pixel(55, 90);
    EXPECT_EQ((g >> 16) & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ((g >> 8) & 0xFF, g & 0xFF);
    EXPECT_GT(g & 0xFF, 0u);
    EXPECT_EQ(t.pixel(5, 65), 0x00FF00u);   // inside the clip
    EXPECT_EQ(t.pixel(50, 65), 0x000000u);  // clipped away
}

TEST(SdlRenderTest, BlendFunctionsTable) {
    OffscreenTarget t(40, 10);
    ASSERT_TRUE(t.ok());
    auto red = solid(2, 2, 255, 0, 0);
    struct Case { BlendFunc blend; uint32_t expect; };
    // The backdrop is (0, 0, 128) and the picture is opaque red. Adding gives (255, 0, 128), while
    // multiplying gives 0 in every channel, because each has a zero on one side.
    const Case cases[] = {
        {BlendFunc::NORMAL, 0xFF0000},
        {BlendFunc::ADDITIVE, 0xFF0080},            // red added to the blue-ish backdrop
        {BlendFunc{blend::ONE, blend::ONE}, 0xFF0080},
        {BlendFunc{blend::DST_COLOR, blend::ZERO}, 0x000000},  // modulate: red x (0, 0, 128)
    };
    auto& r = t.renderer();
    for (const auto& c : cases) {
        r.beginFrame({0, 0, 128, 255});
        DrawStyle st;
        st.blend = c.blend;
        r.drawTexture(AffineTransform::identity(), *red, {0, 0, 2, 2}, {0, 0, 40, 10}, st);
        r.endFrame();
        EXPECT_EQ(t.pixel(20, 5), c.expect) << c.blend.src << "/" << c.blend.dst;
    }
}

TEST(SdlRenderTest, ViewScalesDesignPointsAndScreenshotIsWritten) {
    OffscreenTarget t(200, 100);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    RenderView v;
    v.pixelWidth = 200;
    v.pixelHeight = 100;
    v.scale = 2;
    // The origin is subtracted before scaling, so x = 0 lands at (0 + 10) * 2 = 20 and x = 10 at
    // 40.
    v.origin = {-10, 0};
    r.setView(v);
    r.beginFrame({0, 0, 0, 255});
    r.fillRect(AffineTransform::identity(), {0, 0, 10, 10}, {255, 255, 255, 255});
    auto file = (std::filesystem::temp_directory_path() / "sdl_render_test.png").string();
    // The screenshot is asked for while the frame is still open; its result and file are looked at
    // only after endFrame.
    r.requestScreenshot(file);
    r.endFrame();
    // Design (0..10, 0..10) -> pixels x 20..40, y 80..100.
    EXPECT_EQ(t.pixel(21, 98), 0xFFFFFFu);
    EXPECT_EQ(t.pixel(39, 81), 0xFFFFFFu);
    EXPECT_EQ(t.pixel(18, 98), 0u);
    EXPECT_EQ(t.pixel(21, 78), 0u);
    ASSERT_TRUE(r.lastScreenshotOk());
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 200);
    SDL_FreeSurface(png);
    std::filesystem::remove(file);
}

TEST(SdlRenderTest, PlaceholderIsDrawnAndLabelled) {
    // The texture outlives the backend, as textures of the caches do.
    auto p = Texture::makePlaceholder("images/missing_thing.png");
    OffscreenTarget t(200, 200);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    r.beginFrame({0, 0, 0, 255});
    r.drawTexture(AffineTransform::identity(), *p, {0, 0, 64, 64}, {0, 0, 200, 200}, {});
    r.endFrame();
    EXPECT_EQ(t.pixel(1, 1), 0xFF00FFu);  // the border
    // The label writes white-ish text near the centre line.
    int light = 0;
    // Looks at 20 rows round the middle, row 100. Both green and blue must be above 200, so the
    // magenta border, which has no green, is not counted as label text.
    for (int x = 0; x < 200; ++x)
        for (int y = 90; y < 110; ++y) light += (t.pixel(x, y) & 0xFF) > 200 && ((t.pixel(x, y) >> 8) & 0xFF) > 200;
    EXPECT_GT(light, 10);
}

}  // namespace

TEST(SdlRenderTest, TranslucentFillDarkensWhatLiesUnder) {
    OffscreenTarget t(40, 20);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    r.beginFrame({255, 255, 255, 255});
    r.fillRect(AffineTransform::identity(), {0, 0, 20, 20}, {0, 0, 0, 120});
    r.endFrame();
    // 120 of 255 black over white leaves about 135 in every channel; the right half stays white.
    const uint32_t under = t.pixel(5, 5);
    // The shifts 0, 8 and 16 pick blue, green and red in turn, and the margin of 3 allows for
    // rounding in the blend.
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int(under >> shift & 0xFF), 135, 3) << std::hex << under;
    EXPECT_EQ(t.pixel(30, 5), 0xFFFFFFu);
}

namespace {

// Pixels of exactly one colour in [x0, x1) x [y0, y1) (top-left origin).
int painted(const OffscreenTarget& t, int x0, int y0, int x1, int y1, uint32_t colour) {
    // Unlike inked(), this accepts one exact colour only, so a blended or misplaced edge pixel
    // lowers the count.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += t.pixel(x, y) == colour;
    return n;
}

// The pixels [x0, x1) x [y0, y1) (top-left origin) a rectangle of design points covers on a
// target of the given height at one pixel per point.
struct PixelBox {
    int x0, y0, x1, y1;
    // The right and bottom edges are exclusive, so boxes that touch share no pixel and area()
    // needs no correction.
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    int area() const { return (x1 - x0) * (y1 - y0); }
};
// Turns the y axis over: the top row is the height less the rectangle's upper edge. Only the
// corner is cut to whole pixels and the size is kept. Rect(20.5, 30.25, 40, 25) in a height of 300
// gives x 20 to 59 and, from 300 - 55.25 = 244.75, rows 244 to 268.
PixelBox pixelsOf(const Rect& rect, int height) {
    const int x0 = int(rect.minX()), y0 = int(float(height) - rect.maxY());
    return {x0, y0, x0 + int(rect.size.width), y0 + int(rect.size.height)};
}

}  // namespace

// Axis-aligned fills and pictures are drawn as rectangles; each must cover exactly its own
// pixels whatever route it takes (small and grown fills of one colour, a fill too big for a
// block of its colour, more colours than are kept, whole and fractional positions).
TEST(SdlRenderTest, RectangleFillsCoverExactlyTheirPixels) {
    constexpr int W = 400, H = 300;
    OffscreenTarget t(W, H);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    auto id = AffineTransform::identity();
    struct Fill { Rect rect; Color4B colour; };
    struct Case { const char* name; std::vector<Fill> fills; };
    std::vector<Fill> many;
    // Forty squares in four rows of ten. The step of 12 leaves gaps of 2 pixels between squares of
    // 10, so none overlap, and red rises from 10 to 244 without wrapping, so every colour is
    // different.
    for (int i = 0; i < 40; ++i)
        many.push_back({Rect(float(i % 10) * 12, float(i / 10) * 12, 10, 10), Color4B(uint8_t(10 + i * 6), 200, uint8_t(250 - i), 255)});
    const std::vector<Case> cases = {
        {"small", {{Rect(10, 10, 30, 20), Color4B(200, 40, 40, 255)}}},
        {"one colour growing", {{Rect(10, 10, 30, 20), Color4B(40, 200, 40, 255)}, {Rect(100, 50, 120, 90), Color4B(40, 200, 40, 255)}}},
        {"too big for a block", {{Rect(5, 5, 390, 280), Color4B(40, 40, 200, 255)}}},
        {"more colours than kept", many},
        {"fractional place", {{Rect(20.5f, 30.25f, 40, 25), Color4B(250, 250, 0, 255)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.beginFrame({0, 0, 0, 255});
        for (const Fill& f : c.fills) r.fillRect(id, f.rect, f.colour);
        r.endFrame();
        int covered = 0;
        for (const Fill& f : c.fills) {
            // Packs the colour the way pixel() reports it, without alpha.
            const uint32_t rgb = uint32_t(f.colour.r) << 16 | uint32_t(f.colour.g) << 8 | f.colour.b;
            const PixelBox p = pixelsOf(f.rect, H);
            EXPECT_EQ(painted(t, p.x0, p.y0, p.x1, p.y1, rgb), p.area()) << f.rect.minX() << "," << f.rect.minY();
            covered += p.area();
        }
        // The "growing" fills do not overlap, so nothing beyond them is inked.
        EXPECT_EQ(inked(t, 0, 0, W, H, 0), covered);
    }
}

// An opaque picture drawn at part opacity still blends; a turned quad is still drawn.
TEST(SdlRenderTest, OpaquePictureAtPartOpacityBlendsAndTurnedQuadDraws) {
    OffscreenTarget t(100, 100);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    auto red = solid(4, 4, 255, 0, 0);
    auto id = AffineTransform::identity();
    r.beginFrame({255, 255, 255, 255});
    DrawStyle half;
    // Only the alpha is lowered. Over white, red stays at 255 while green and blue fall to 255 -
    // 128 = 127.
    half.color = {255, 255, 255, 128};
    r.drawTexture(id, *red, {0, 0, 4, 4}, {0, 0, 40, 40}, half);
    // A diamond round (70, 50): not a rectangle, drawn as triangles.
    const TexVertex diamond[6] = {{{70, 30}, {0, 1}}, {{90, 50}, {1, 1}}, {{50, 50}, {0, 0}},
                                  {{50, 50}, {0, 0}}, {{90, 50}, {1, 1}}, {{70, 70}, {1, 0}}};
    // The two triangles share the edge at y = 50, so the sample at the centre also shows that no
    // gap opens along it.
    r.drawTriangles(id, red.get(), diamond, 6, {});
    r.endFrame();
    const uint32_t mixed = t.pixel(20, 80);
    EXPECT_EQ(mixed >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(int(mixed >> 8 & 0xFF), 127, 3) << std::hex << mixed;
    EXPECT_EQ(t.pixel(70, 50), 0xFF0000u);  // the diamond's centre
    EXPECT_EQ(t.pixel(52, 32), 0xFFFFFFu);  // outside it, inside its bounds
}

// Translucent fills blend over what lies under them and cover exactly their own pixels, small or
// larger than a block of their colour, at whole and fractional places, one over another.
TEST(SdlRenderTest, TranslucentFillsBlendOverExactlyTheirPixels) {
    constexpr int W = 600, H = 400;
    const Color4B under(40, 160, 220, 255);
    OffscreenTarget t(W, H);
    ASSERT_TRUE(t.ok());
    auto& r = t.renderer();
    // The expected channel of a colour c at alpha a over the background channel b.
    auto mix = [](int c, int a, int b) { return (c * a + b * (255 - a)) / 255; };
    struct Case {
        const char* name;
        Rect rect;
        Color4B colour;
    } cases[] = {
        {"small", Rect(10, 10, 30, 20), Color4B(0, 0, 0, 120)},
        {"larger than a block both ways", Rect(5, 7, 590, 380), Color4B(255, 255, 255, 64)},
        {"fractional place", Rect(20.5f, 30.25f, 300, 25), Color4B(250, 10, 0, 200)},
        {"nearly clear", Rect(100, 100, 50, 50), Color4B(255, 0, 255, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.beginFrame(under);
        r.fillRect(AffineTransform::identity(), c.rect, c.colour);
        r.endFrame();
        const PixelBox box = pixelsOf(c.rect, H);
        // Worked example for the small fill: black at alpha 120 keeps 135 of 255 of the
        // background, so (40, 160, 220) becomes (21, 84, 116).
        const int want[3] = {mix(c.colour.r, c.colour.a, under.r), mix(c.colour.g, c.colour.a, under.g),
                             mix(c.colour.b, c.colour.a, under.b)};
        // Wrong channels and pixels are counted and checked once per case, since a separate check
        // for each of the 240000 pixels would flood the output when one fails.
        int wrongInside = 0, wrongOutside = 0;
        const uint32_t bg = uint32_t(under.r) << 16 | uint32_t(under.g) << 8 | under.b;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t p = t.pixel(x, y);
                if (!box.contains(x, y)) {
                    // No tolerance here: a pixel outside the box must still be exactly the
                    // background colour.
                    wrongOutside += p != bg;
                    continue;
                }
                const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
                // A difference of up to 2 per channel is accepted, because the renderer may round
                // the blend differently from the integer division in mix.
                for (int k = 0; k < 3; ++k) wrongInside += std::abs(got[k] - want[k]) > 2;
            }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
    }
    // Two fills over one another: each blends over the result of the one before.
    r.beginFrame({255, 255, 255, 255});
    for (int i = 0; i < 2; ++i) r.fillRect(AffineTransform::identity(), Rect(0, 0, 400, 300), Color4B(0, 0, 0, 128));
    r.endFrame();
    // The first fill leaves 255 * 127 / 255 = 127 and the second 127 * 127 / 255 = 63. A single
    // blend would stop at 127, so the result shows that both were applied.
    EXPECT_NEAR(int(t.pixel(200, 200) & 0xFF), 255 * 127 / 255 * 127 / 255, 3);
}
