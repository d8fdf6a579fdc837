#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "Display.h"
#include "GeneratedArt.h"
#include "Screenshot.h"
#include "SourceDir.h"
#include "engine/Director.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/render/DesktopLoop.h"
#include "native/NativeWorld.h"
#include "native/SceneGame.h"
#include "native/anim/AnimationManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "testserver/world/LiveWorld.h"

using namespace native;
using desktoptest::Shot;

namespace {

std::unique_ptr<Shot> shoot(const std::filesystem::path& file) {
    engine::DesktopOptions opt;
    opt.frames = 2;
    opt.screenshot = file.string();
    opt.title = "monsters";
    engine::DesktopLoop loop(opt);
    if (!loop.open() || loop.run() != 0) return nullptr;
    auto shot = std::make_unique<Shot>();
    if (!shot->load(file.string())) return nullptr;
    return shot;
}

// What one figure put on the screen: the pixels that differ from the empty scene around its
// feet, as offsets from the feet, with their colours.
struct Figure {
    std::map<std::pair<int, int>, uint32_t> ink;
    int magenta = 0, top = 0, left = 0, right = 0;
};

Figure figureAt(const Shot& empty, const Shot& full, int feetX, int feetY) {
    Figure f;
    for (int dy = -240; dy <= 24; ++dy)
        for (int dx = -110; dx <= 110; ++dx) {
            const int x = feetX + dx, y = feetY + dy;
            if (x < 0 || y < 0 || x >= full.png->w || y >= full.png->h) continue;
            const uint32_t c = full.rgb(x, y);
            if (c == empty.rgb(x, y)) continue;
            f.ink[{dx, dy}] = c;
            f.magenta += c == 0xFF00FF;
            f.top = std::min(f.top, dy), f.left = std::min(f.left, dx), f.right = std::max(f.right, dx);
        }
    return f;
}

// Pixels where two figures, laid over each other at the feet, do not match.
int mismatch(const Figure& a, const Figure& b) {
    int n = 0;
    for (const auto& [at, c] : a.ink) {
        auto it = b.ink.find(at);
        n += it == b.ink.end() || it->second != c;
    }
    for (const auto& [at, c] : b.ink) n += !a.ink.count(at);
    return n;
}

}  // namespace

// The hen, the wolf and the boss of the demo world, with the looks play.json gives them, stand
// side by side in the game scene; the shot is kept in the build tree (shots/monsters.png). Each is
// drawn (no placeholder), each differs from the others, and the boss towers over both.
TEST(DesktopMonsterLooks, HenWolfAndBossStandSideBySide) {
    DESKTOP_NEEDS_DISPLAY();
    std::string error;
    auto data = testserver::LiveWorldData::load(testenv::sourceDir() + "/tools/testserver/world/play.json", error);
    ASSERT_TRUE(data) << error;
    auto lookOf = [&](const std::string& name) {
        for (const auto& m : data->monsters)
            if (m.name == name) return m.look;
        return -1;
    };
    const struct {
        std::string name;
        int look;
    } kinds[] = {{"鸡", lookOf("鸡")}, {"野狼", lookOf("野狼")}, {"魔龙教主1", lookOf("魔龙教主1")}};
    for (const auto& k : kinds) ASSERT_GT(k.look, 0) << k.name;

    engine::director().reset();
    auto previous = platform::setClock(std::make_shared<platform::ManualClock>());
    gentest::useGeneratedArt();
    ASSERT_EQ(gentest::loadGeneratedGroups(), std::vector<std::string>{});
    const auto dir = (std::filesystem::path(platform::generatedResPath()) / ".." / ".." / "shots").lexically_normal();
    std::filesystem::create_directories(dir);
    const auto scratch = std::filesystem::temp_directory_path() / ("monsters_" + std::to_string(::getpid()) + ".png");
    {
        nativetest::World w;
        auto scene = std::make_shared<SceneGame>(w.ghosts, w.events);
        engine::director().runWithScene(scene);
        w.enterWorld("novice", 20, 9);
        scene->frame(0.02);
        auto empty = shoot(scratch);
        ASSERT_TRUE(empty);
        for (int i = 0; i < 3; ++i) {
            w.meet(30 + i, GHOST_MONSTER, kinds[i].name, 16 + i * 4, 15);
            w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(30 + i).i(kinds[i].look).i(0).i(0).i(0).i(0));
            // Turned to the right, as they show their shapes.
            w.apply(testserver::Writer(msg::cNotifyTurn).u(30 + i).b(2));
        }
        scene->frame(0.02);
        auto full = shoot(scratch);
        ASSERT_TRUE(full);
        std::filesystem::copy_file(scratch, dir / "monsters.png", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(scratch);

        Figure figures[3];
        for (int i = 0; i < 3; ++i) {
            PixesGhost* v = w.ghosts.getPixesGhostByID(uint32_t(30 + i));
            ASSERT_TRUE(v) << kinds[i].name;
            const engine::Vec2 feet = scene->mapLayer()->convertToWorldSpace(v->getPosition());
            figures[i] = figureAt(*empty, *full, int(feet.x), full->png->h - int(feet.y));
            EXPECT_EQ(figures[i].magenta, 0) << kinds[i].name << " draws no placeholder";
            EXPECT_GT(figures[i].ink.size(), 500u) << kinds[i].name << " is drawn";
        }
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                const int n = mismatch(figures[a], figures[b]);
                EXPECT_GT(n, int(std::max(figures[a].ink.size(), figures[b].ink.size()) / 2))
                    << kinds[a].name << " and " << kinds[b].name << " look alike";
            }
        // The boss stands well above and wider than the hen and the wolf.
        for (int i = 0; i < 2; ++i) {
            EXPECT_LT(figures[2].top, figures[i].top * 3 / 2) << "the boss is taller than the " << kinds[i].name;
            EXPECT_GT(figures[2].right - figures[2].left, figures[i].right - figures[i].left)
                << "the boss is wider than the " << kinds[i].name;
        }
        engine::director().reset();
    }
    AnimationManager::getInstance().dropAll();
    engine::SpriteFrameCache::instance().removeAll();
    gentest::dropGeneratedArt();
    platform::setClock(previous);
}
