/*
 * Checks what widgets hand to the renderer, not just what they report about themselves. A headless
 * renderer records the draw calls of a frame: a test sets a widget up, calls step() to draw it,
 * then reads the calls, triangles for pictures and fills for backgrounds. Bounds, grey, colour and
 * the number of calls stand for what would be seen.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/EngineFixture.h"
#include "engine/display/TextureCache.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;

namespace {

class DrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 30, 32, SDL_PIXELFORMAT_RGBA32);
        // Cached under this name, the 60 by 30 surface serves the widgets that ask for the
        // picture, so no picture file is needed.
        TextureCache::instance().addTexture("ui_test_60x30.png", std::make_shared<Texture>("ui_test_60x30.png", s));
        director().setRenderer(&renderer);
        renderer.setRecording(true);
    }
    void TearDown() override {
        // The director was given the address of a member of this fixture, so it is detached before
        // the fixture goes away.
        director().setRenderer(nullptr);
        TextureCache::instance().removeTextureForKey("ui_test_60x30.png");
        EngineTest::TearDown();
    }
    // Returns copies in the order drawn, so a result stays valid when the next step records anew.
    std::vector<HeadlessRenderer::Call> triangles() const {
        std::vector<HeadlessRenderer::Call> out;
        for (const auto& c : renderer.calls())
            if (c.kind == HeadlessRenderer::Kind::TRIANGLES) out.push_back(c);
        return out;
    }
    HeadlessRenderer renderer;
};

}  // namespace

TEST_F(DrawTest, ImageTakesItsPictureSizeAndScaleNineKeepsTheBorders) {
    auto img = ImageView::create("ui_test_60x30.png");
    EXPECT_EQ(img->getContentSize(), Size(60, 30)) << "the picture's natural size";
    img->setAnchorPoint({0, 0});
    img->setScale9Enabled(true);
    // Of the 60 by 30 picture this leaves 10 on each side: 60 - 10 - 40 and 30 - 10 - 10. At 200
    // by 100 the centre therefore gets 180 by 80.
    img->setCapInsets(Rect(10, 10, 40, 10));
    img->setContentSize({200, 100});
    scene->addChild(img);
    step(0.016);
    auto calls = triangles();
    ASSERT_EQ(calls.size(), 9u);
    // Rows from the top: the corners keep 10 points, the centre stretches.
    EXPECT_EQ(calls[0].bounds, Rect(0, 90, 10, 10));
    EXPECT_EQ(calls[2].bounds, Rect(190, 90, 10, 10));
    EXPECT_EQ(calls[4].bounds, Rect(10, 10, 180, 80));
    EXPECT_EQ(calls[6].bounds, Rect(0, 0, 10, 10));
    EXPECT_EQ(calls[8].bounds, Rect(190, 0, 10, 10));

    // The size stays 200 by 100, but now one stretched piece covers it.
    img->setScale9Enabled(false);
    img->setGrey(true);
    step(0.016);
    calls = triangles();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].bounds, Rect(0, 0, 200, 100));
    EXPECT_TRUE(calls[0].grey);
}

TEST_F(DrawTest, ButtonLooksPickTheirPictures) {
    auto btn = Button::create("ui_test_60x30.png", "", "");
    btn->setAnchorPoint({0, 0});
    btn->setPosition(100, 100);
    scene->addChild(btn);
    struct Case {
        const char* look;
        bool bright, enabled, pressed;
        bool grey;
        Rect bounds;
    };
    // Pressed grows about the centre: 60 by 30 becomes 66 by 33, so the origin moves by half the
    // growth, from 100 to 97 and to 98.5.
    const Case cases[] = {
        {"normal", true, true, false, false, Rect(100, 100, 60, 30)},
        {"pressed: zoomed by 10 %", true, true, true, false, Rect(97, 98.5f, 66, 33)},
        {"dimmed", false, true, false, false, Rect(100, 100, 60, 30)},
        {"disabled without its picture: grey", true, false, false, true, Rect(100, 100, 60, 30)},
    };
    for (const auto& c : cases) {
        // Each case sets all three flags, so nothing carries over from the look before it.
        btn->setBright(c.bright);
        btn->setEnabled(c.enabled);
        btn->setHighlighted(c.pressed);
        step(0.016);
        auto calls = triangles();
        ASSERT_EQ(calls.size(), 1u) << c.look;
        EXPECT_EQ(calls[0].grey, c.grey) << c.look;
        EXPECT_NEAR(calls[0].bounds.origin.x, c.bounds.origin.x, 1e-3) << c.look;
        EXPECT_NEAR(calls[0].bounds.origin.y, c.bounds.origin.y, 1e-3) << c.look;
        EXPECT_NEAR(calls[0].bounds.size.width, c.bounds.size.width, 1e-3) << c.look;
        if (std::string(c.look) == "dimmed") {
            EXPECT_LT(calls[0].color.r, 255) << "darker";
        }
    }
}

TEST_F(DrawTest, ClippingLayoutPushesAClip) {
    auto clip = Layout::create();
    clip->setContentSize({50, 50});
    clip->setClippingEnabled(true);
    clip->setBackgroundColor({1, 2, 3});
    scene->addChild(clip);
    step(0.016);
    EXPECT_EQ(renderer.clipDepth(), 0) << "pushed and popped";
    bool filled = false;
    for (const auto& c : renderer.calls())
        filled = filled || (c.kind == HeadlessRenderer::Kind::FILL && c.bounds == Rect(0, 0, 50, 50));
    EXPECT_TRUE(filled);
}

TEST_F(DrawTest, LongListDrawsOnlyTheRowsInView) {
    auto list = ListView::create();
    list->setContentSize({100, 100});
    for (int i = 0; i < 200; ++i) {
        auto row = Layout::create();
        row->setContentSize({100, 20});
        // The background gives each drawn row one fill, which is what rows() counts.
        row->setBackgroundColor({uint8_t(i), 0, 0});
        list->pushBackCustomItem(row);
    }
    scene->addChild(list);
    auto rows = [&] {
        int n = 0;
        for (const auto& c : renderer.calls()) n += c.kind == HeadlessRenderer::Kind::FILL && c.bounds.size.height == 20;
        return n;
    };
    step(0.016);
    EXPECT_EQ(rows(), 5) << "five rows of 20 fill a view 100 high";
    // The content is 4000 high and scrolls over 3900, so half way starts at 1950, in the middle of
    // row 97. The view then touches rows 97 to 102, six of them.
    list->jumpToPercentVertical(50);
    step(0.016);
    EXPECT_LE(rows(), 6);
    EXPECT_GE(rows(), 5);
    // Unclipped, everything is visited.
    list->setClippingEnabled(false);
    step(0.016);
    EXPECT_EQ(rows(), 200);
}
