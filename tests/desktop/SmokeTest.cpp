/*
 * Draws one line of text over a plain backdrop in a real window and compares the saved picture
 * with that backdrop pixel by pixel. The whole picture is split in two: pixels inside the text's
 * rectangle must differ often enough, those outside hardly at all. This works only because the
 * backdrop fills the window with one known colour and the text's corner is placed at a known
 * point.
 */
#include <gtest/gtest.h>
#include "Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Director.h"
#include "engine/display/Label.h"
#include "engine/display/LayerColor.h"
#include "engine/render/DesktopLoop.h"

using namespace engine;

namespace {

// Opens a real window, draws Chinese text through the SDL backend, saves the frame and checks
// the saved pixels: the text rectangle is inked, the rest of the frame is the backdrop.
TEST(DesktopSmoke, WindowDrawsChineseTextIntoScreenshot) {
    DESKTOP_NEEDS_DISPLAY();
    director().reset();
    auto file = std::filesystem::temp_directory_path() / ("desktop_smoke_" + std::to_string(::getpid()) + ".png");
    DesktopOptions opt;
    opt.frames = 3;
    opt.screenshot = file.string();
    opt.title = "desktop smoke";
    {
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "a real window, not an off-screen stand-in";
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({0, 0, 64, 255}, 1334, 750));
        auto text = Label::createWithTTF("中文显示测试", "", 48);
        // With the anchor at the lower left, the position is the text's own corner, which the
        // pixel rectangle below relies on.
        text->setAnchorPoint({0, 0});
        text->setPosition(100, 500);
        scene->addChild(text);
        director().runWithScene(scene);
        EXPECT_EQ(loop.run(), 0);
        EXPECT_EQ(loop.framesRun(), 3);

        SDL_Surface* raw = IMG_Load(file.string().c_str());
        ASSERT_NE(raw, nullptr) << "screenshot written";
        // The conversion makes a new surface with bytes in the order red, green, blue, alpha, so
        // both surfaces need freeing.
        SDL_Surface* png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->w, 1334);
        EXPECT_EQ(png->h, 750);
        // Design point (x, y) is pixel (x, 750 - y) at this window size.
        Size s = text->getContentSize();
        // Upper bounds are exclusive. A text 60 high covers rows 190 to 249: 750 - 500 - 60 up to
        // 750 - 500.
        int x0 = 100, x1 = 100 + int(s.width), y0 = 750 - 500 - int(s.height), y1 = 750 - 500;
        auto isBackdrop = [&](int x, int y) {
            // Rows are stepped by pitch, since a surface row may be longer than its width times 4.
            auto* p = static_cast<uint8_t*>(png->pixels) + y * png->pitch + x * 4;
            return p[0] == 0 && p[1] == 0 && p[2] == 64;
        };
        int inked = 0, outside = 0;
        for (int y = 0; y < png->h; ++y)
            for (int x = 0; x < png->w; ++x) {
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                if (in) inked += !isBackdrop(x, y);
                else outside += !isBackdrop(x, y);
            }
        SDL_FreeSurface(png);
        // A text of 300 by 50 has 15000 pixels and needs more than 1200 inked.
        EXPECT_GT(inked, int(s.width * s.height * 0.08)) << "the text area is not blank";
        EXPECT_LT(outside, 50) << "nothing drawn outside the text";
        director().reset();
    }
    std::filesystem::remove(file);
}

}  // namespace
