// The window draws with SDL's software renderer straight to the display: no GL driver in the
// process (its compiler, threads and texture copies were most of the windowed client's memory).
#include <gtest/gtest.h>
#include "Display.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Director.h"
#include "engine/display/LayerColor.h"
#include "engine/render/DesktopLoop.h"

using namespace engine;

namespace {

std::string mappedFiles() {
    std::ifstream in("/proc/self/maps");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DesktopWindowRenderer, TheWindowDrawsWithoutAGlDriver) {
    DESKTOP_NEEDS_DISPLAY();
    if (std::getenv("SDL_RENDER_DRIVER") || std::getenv("SDL_FRAMEBUFFER_ACCELERATION"))
        GTEST_SKIP() << "the environment chooses the renderer";
    director().reset();
    DesktopOptions opt;
    opt.frames = 3;
    opt.title = "window renderer";
    {
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        EXPECT_EQ(loop.rendererName(), "software");
        auto scene = Scene::create();
        scene->addChild(LayerColor::create({0, 0, 64, 255}, 1334, 750));
        director().runWithScene(scene);
        EXPECT_EQ(loop.run(), 0);
        // Presented three times: a presenting renderer would have loaded its driver by now.
        const std::string maps = mappedFiles();
        EXPECT_EQ(maps.find("libGL"), std::string::npos) << "a GL library is mapped";
        EXPECT_EQ(maps.find("_dri.so"), std::string::npos) << "a GL driver is mapped";
    }
    director().reset();
}

}  // namespace
