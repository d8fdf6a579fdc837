#include <gtest/gtest.h>

#include "Display.h"
#include "GeneratedArt.h"
#include "Screenshot.h"
#include "native/NativeWorld.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Director.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/render/DesktopLoop.h"
#include "native/SceneGame.h"
#include "native/anim/AnimationManager.h"
#include "platform/Clock.h"

using namespace native;
using desktoptest::Shot;

namespace {

// Draws the running scene for a few frames in a real window and reads the last one back.
std::unique_ptr<Shot> shoot(const std::string& name) {
    auto file = std::filesystem::temp_directory_path() / ("figures_" + name + "_" + std::to_string(::getpid()) + ".png");
    engine::DesktopOptions opt;
    opt.frames = 2;
    opt.screenshot = file.string();
    opt.title = name;
    engine::DesktopLoop loop(opt);
    if (!loop.open() || loop.run() != 0) return nullptr;
    auto shot = std::make_unique<Shot>();
    if (!shot->load(file.string())) return nullptr;
    // Kept beside the test's run for a look: FIGURES_SHOT_DIR.
    if (const char* keep = std::getenv("FIGURES_SHOT_DIR"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(file);
    return shot;
}

// Pixels of a design-space rectangle that differ between two shots, and the placeholder's
// magenta among them.
struct Compare {
    int changed = 0, magenta = 0, inked = 0;
};
Compare compare(const Shot& a, const Shot& b, const engine::Rect& r) {
    Compare c;
    int x0 = std::max(0, int(r.minX())), x1 = std::min(a.png->w, int(r.maxX()));
    int y0 = std::max(0, a.png->h - int(r.maxY())), y1 = std::min(a.png->h, a.png->h - int(r.minY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t pa = a.rgb(x, y), pb = b.rgb(x, y);
            c.changed += pa != pb;
            c.magenta += pa == 0xFF00FF || pb == 0xFF00FF;
            c.inked += pa != a.rgb(x0, y0);
        }
    return c;
}

}  // namespace

// The game scene with generated figures: the own role in its clothes with weapon and wing,
// players, an NPC and monsters. Two shots a moment apart differ where figures walk and idle.
TEST(DesktopFigures, GameSceneFiguresAreDrawnAndMove) {
    DESKTOP_NEEDS_DISPLAY();
    engine::director().reset();
    // Time moves only when the test says: the window's frames see none of their own.
    auto previous = platform::setClock(std::make_shared<platform::ManualClock>());
    gentest::useGeneratedArt();
    ASSERT_EQ(gentest::loadGeneratedGroups(), std::vector<std::string>{});
    auto& anims = AnimationManager::getInstance();
    {
        nativetest::World w;
        auto scene = std::make_shared<SceneGame>(w.ghosts, w.events);
        engine::director().runWithScene(scene);
        w.enterWorld("novice", 20, 14);
        w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(1).i(2000).i(1000).i(0).i(1003).i(0));
        w.meet(20, GHOST_PLAYER, "游侠", 23, 12);
        w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(20).i(2011).i(6002).i(0).i(1006).i(0));
        w.meet(21, GHOST_NPC, "村长", 17, 12);
        w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(21).i(2).i(0).i(0).i(0).i(0));
        const int monsters[] = {3000, 3001, 3002, 3003};
        for (int i = 0; i < 4; ++i) {
            w.meet(30 + i, GHOST_MONSTER, "怪", 16 + i * 3, 22);
            w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(30 + i).i(monsters[i]).i(0).i(0).i(0).i(0));
        }
        // Walking actors: the deer and the other player.
        w.apply(testserver::Writer(msg::cNotifyWalk).u(31).s(20).s(23).b(3));
        w.apply(testserver::Writer(msg::cNotifyWalk).u(20).s(22).s(12).b(6));
        scene->frame(0.02);
        auto first = shoot("game_a");
        ASSERT_TRUE(first);
        // Idle frames last 0.2 s and walking ones 0.1 s: every figure shows another frame.
        scene->frame(0.45);
        auto second = shoot("game_b");
        ASSERT_TRUE(second);

        auto viewRect = [&](uint32_t id) {
            PixesGhost* v = w.ghosts.getPixesGhostByID(id);
            if (!v) v = w.ghosts.getMainAvatar();
            engine::Rect r = v->hitRect();
            engine::Vec2 a = scene->mapLayer()->convertToWorldSpace(r.origin);
            // Room for the walk, the wing and the weapon around the body.
            return engine::Rect(a.x - 40, a.y - 12, r.size.width + 80, r.size.height + 40);
        };
        int moving = 0;
        for (uint32_t id : {1u, 20u, 21u, 30u, 31u, 32u, 33u}) {
            Compare c = compare(*first, *second, viewRect(id));
            EXPECT_EQ(c.magenta, 0) << "actor " << id << " draws no placeholder";
            EXPECT_GT(c.inked, 200) << "actor " << id << " is drawn";
            moving += c.changed > 30;
        }
        EXPECT_GE(moving, 6) << "figures move between the shots";
        engine::director().reset();
    }
    anims.dropAll();
    engine::SpriteFrameCache::instance().removeAll();
    gentest::dropGeneratedArt();
    platform::setClock(previous);
}
