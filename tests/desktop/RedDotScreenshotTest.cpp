/*
 * Draws one button with a red dot and one with a looping glow in a real window, saves a screenshot
 * and judges both by the pixels read back. The pictures and the sprite sheet are made at run time
 * in a temporary directory, which has to be known to the asset lookup before anything loads them.
 * Lookup paths, animation data and the director are shared by the whole process, so they are set
 * up before the window opens and put back at the end.
 */
#include <gtest/gtest.h>
#include "Display.h"

#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/manager/RedNodeManager.h"
#include "engine/Director.h"
#include "engine/display/AssetPaths.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Layout.h"
#include "native/anim/AnimationManager.h"
#include "platform/Files.h"

using namespace engine;
using namespace engine::ui;

using desktoptest::Shot;
using desktoptest::worldRect;

namespace {

// An ellipse of w x h pixels written as a PNG: filled (the dot picture) or as a ring (a glow frame).
bool writeEllipse(const std::filesystem::path& file, int w, int h, uint32_t rgb, bool ring) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const float rx = w / 2.0f, ry = h / 2.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
            const float d = dx * dx + dy * dy;
            // d is a squared distance, so the ring runs from sqrt(0.6), about 0.77 of the radius,
            // out to the edge. For the 140 x 64 glow that is about 16 pixels thick at the sides
            // and 7 at the top.
            const bool in = ring ? d <= 1 && d >= 0.6f : d <= 1;
            // RGBA32 means red, green, blue, alpha in memory order on any machine. Outside the
            // shape only alpha drops to 0.
            p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb), p[3] = in ? 255 : 0;
        }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// The fill 70, 90, 120 is the 0x465A78 the test later compares against; change both together. With
// the centre anchor, `at` is the button's middle.
std::shared_ptr<Layout> button(const char* name, Vec2 at) {
    auto b = Layout::create();
    b->setName(name);
    b->setBackgroundColorType(Layout::BackgroundColorType::SOLID);
    b->setBackgroundColor({70, 90, 120});
    b->setContentSize({120, 48});
    b->setAnchorPoint({0.5f, 0.5f});
    b->setPosition(at);
    return b;
}

// A red dot at the upper right of one button and a glow on another, drawn in a real window.
TEST(DesktopRedDot, DotAndGlowDrawOnTheirButtons) {
    DESKTOP_NEEDS_DISPLAY();
    auto dir = std::filesystem::temp_directory_path() / ("reddot_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writeEllipse(dir / "img_rednode.png", 22, 22, 0xE61414, false));
    ASSERT_TRUE(writeEllipse(dir / "glow.png", 140, 64, 0xFFD040, true));
    // The generated files win over res, and an unknown name gives an empty string. dir is captured
    // by value because the resolver is kept beyond this statement.
    engine::setAssetResolver([dir](std::string_view name) -> std::string {
        for (const auto& base : {dir, std::filesystem::path("res")}) {
            auto p = base / std::string(name);
            if (std::filesystem::is_regular_file(p)) return p.string();
        }
        return {};
    });
    auto saved = platform::fileUtils().searchPaths();
    platform::fileUtils().addSearchPath(dir.string(), true);
    platform::fileUtils().addSearchPath("res/", true);
    // One looping glow: effect 900021 with a single frame from a sheet.
    {
        // The inner block closes the stream, so the sheet is fully written before it is loaded.
        std::ofstream sheet(dir / "glow.json");
        sheet << R"({"image": "glow.png", "frames": {"glow_0.png": {"x": 0, "y": 0, "w": 140, "h": 64}}})";
    }
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("glow.plist"));
    native::AnimClip clip;
    clip.key = 900021 * 100;
    clip.dirs = {{native::AnimFrame{"glow_0.png", 0, 0, 0}}};
    ASSERT_TRUE(native::AnimationManager::getInstance().loadGroupData(native::BIZ_GROUP_EFFECT,
                                                                      native::AnimationManager::encodeGroup({clip})));
    director().reset();
    auto file = dir / "reddot.png";
    DesktopOptions opt;
    opt.frames = 3;
    opt.screenshot = file.string();
    opt.title = "reddot";
    {
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        auto scene = Scene::create();
        Size vis = director().getVisibleSize();
        auto withDot = button("btn_bag", {vis.width / 2 - 150, vis.height / 2});
        auto withGlow = button("btn_get", {vis.width / 2 + 150, vis.height / 2});
        scene->addChild(withDot);
        scene->addChild(withGlow);
        director().runWithScene(scene);
        RedNodeManager red(nullptr, nullptr, RedTable::load());
        Node* d = red.addRedNodeTo(NodeRef(withDot), RedNodeManager::kDefaultPic, {0.9f, 0.9f}, {-10, -10});
        ASSERT_NE(d, nullptr);
        ASSERT_NE(red.showBinEffect(NodeRef(withGlow), "btn_big2"), nullptr);
        EXPECT_EQ(loop.run(), 0);

        Shot shot;
        ASSERT_TRUE(shot.load(file.string())) << "screenshot written";

        // The dot: red pixels around its centre, none at the button's lower left.
        Rect dot = worldRect(*d);
        EXPECT_GT(dot.size.width, 10);
        int redPixels = 0;
        const Vec2 c(dot.midX(), dot.midY());
        // Samples 9 x 9 = 81 pixels, of which more than 60 must be red. The dot's 230, 20, 20
        // passes the limits of 180 and 80.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                // World y grows upwards while picture rows count from the top, hence the flip.
                const int x = int(c.x) + dx, y = shot.png->h - int(c.y) + dy;
                const uint32_t px = shot.rgb(x, y);
                redPixels += (px >> 16) > 180 && ((px >> 8) & 0xff) < 80 && (px & 0xff) < 80;
            }
        EXPECT_GT(redPixels, 60);
        Rect b = worldRect(*withDot);
        EXPECT_EQ(shot.inked(Rect(b.minX() + 5, b.minY() + 5, 30, 15), 0x465A78), 0);
        // The glow's ring (scaled 0.85 x 1.2) lies along the button's sides and rises above it.
        Rect g = worldRect(*withGlow);
        auto ringAt = [&](float x, float y) {
            const uint32_t px = shot.rgb(int(x), shot.png->h - int(y));
            return (px >> 16) > 200 && ((px >> 8) & 0xff) > 150 && (px & 0xff) < 120;
        };
        // With the glow centred, its half width is 70 * 0.85 = 59.5 and this point is 56 from the
        // middle: (56 / 59.5)² is about 0.89, inside the ring's 0.6 to 1. Above the button it is
        // 32 of 38.4, about 0.69.
        EXPECT_TRUE(ringAt(g.minX() + 4, g.midY()));
        EXPECT_TRUE(ringAt(g.maxX() - 4, g.midY()));
        EXPECT_TRUE(ringAt(g.midX(), g.maxY() + 8));
        EXPECT_FALSE(ringAt(g.midX(), g.midY()));
        director().reset();
    }
    platform::fileUtils().setSearchPaths(saved);
    native::AnimationManager::getInstance().dropAll();
    engine::setAssetResolver({});
    std::error_code ec;
    // With the error code, a failed removal does not throw. Setting CLIENT_KEEP_SHOT to any value
    // keeps the pictures.
    if (!std::getenv("CLIENT_KEEP_SHOT")) std::filesystem::remove_all(dir, ec);
}

}  // namespace
