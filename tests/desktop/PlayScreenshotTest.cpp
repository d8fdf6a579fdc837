// Local play in a real window: the client as the play command runs it, unattended, against the
// test server's play world, fighting until a heavy blow's strike number shows over a monster that
// it killed; the frame with both is saved and looked at.
#include <gtest/gtest.h>

#include "CreateRoleAs.h"
#include "Display.h"
#include "LocalPlayServer.h"
#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/world/MainRole.h"
#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/SceneBase.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "native/GameDefs.h"
#include "app/world/NativeHandlers.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;

namespace {

TEST(DesktopPlay, TheGameSceneShowsMonstersAFightWithDamageAndADeath) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayServer local;
    ASSERT_TRUE(local.pointed);
    testserver::GameServer& server = local.server;

    const char* keep = std::getenv("PLAY_SCREENSHOT");
    const auto file = keep ? std::filesystem::path(keep)
                           : std::filesystem::temp_directory_path() / ("play_" + std::to_string(::getpid()) + ".png");
    DesktopOptions opt;
    opt.frames = 6000;  // a bound; the run ends once a strike number and a dead monster show
    opt.stepClock = &*local.clock;
    opt.screenshot = file.string();
    opt.title = "local play";
    director().reset();
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    scenes::unattended() = true;
    auto app = MyApp::entry({});
    game::vars().mAccount = "painter";

    // Each frame also serves the test server; in the game the role fights by itself. A map
    // change (a chase that crosses the exit) ends the fight, as in the game; it is started again
    // as a player would.
    int deaths = 0, hurtFrames = 0;
    bool wolfCame = false;
    // Where the strike number and the dead monster stand in the kept frame.
    engine::Rect strikeRect, deadRect;
    auto net = [&]() { return app->session().netClient(); };
    testenv::CreateRoleAs creation;
    director().scheduler().scheduleRepeat(
        [&](double) {
            server.poll();
            // A warrior fights hand to hand, so the monsters it fights strike back.
            creation.frame();
            if (app->currentSceneName() != "MainScene" || !net() || !net()->netCC()) return;
            native::NetCC& cc = *net()->netCC();
            native::NetGhost* me = cc.getMainGhost();
            MainRole* role = MainRole::current();
            if (!me || !role) return;
            if (!role->autoFight()) role->startAutoFight();
            if (me->attr(native::net_hp) < me->attr(native::net_maxhp)) ++hurtFrames;
            if (!cc.getNearGhost(native::GHOST_ITEM, false).empty()) ++deaths;
            // A hen often falls before it strikes: once one fell with the role unhurt, a wolf (a
            // kind that attacks on sight) comes at the role.
            if (deaths > 0 && hurtFrames == 0 && !wolfCame) {
                testserver::PlayWorld& world = testserver::playWorldOf(local.play);
                if (const testserver::World::Actor* a = world.world->actor(me->id()))
                    wolfCame = !world.live->spawnOnce("野狼", a->map, {{a->x + 1, a->y}}).empty();
            }
            // The monsters have hit back before the kept frame.
            if (strikeRect.size.width > 0 || hurtFrames == 0) return;
            // A heavy blow's number at full size while the monster it killed still lies there.
            engine::Node* layer = world::liveGhosts().mapLayer();
            engine::Node* strike = layer ? layer->getChildByName("_sp_shunzhan_") : nullptr;
            if (!strike || strike->getScale() < 0.99f) return;
            // On screen whole.
            const engine::Rect on = desktoptest::worldRect(*strike);
            if (on.minY() < 0 || on.maxY() > 750 || on.minX() < 0 || on.maxX() > 1334) return;
            for (uint32_t id : cc.getNearGhost(native::GHOST_MONSTER, false)) {
                native::NetGhost* g = cc.getGhostByID(id);
                native::PixesGhost* v = world::liveGhosts().getPixesGhostByID(id);
                if (!g || !v || !g->dead() || !v->getDressSprite(0)) continue;
                strikeRect = desktoptest::worldRect(*strike);
                deadRect = desktoptest::worldRect(*v->getDressSprite(0));
                loop.finishWithNextFrame();
                return;
            }
        },
        0);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_GT(deaths, 0) << "no monster died in " << loop.framesRun() << " frames";
    EXPECT_GT(hurtFrames, 0) << "the monsters never hit back";
    ASSERT_GT(strikeRect.size.width, 0) << "no strike number over a dead monster in " << loop.framesRun() << " frames";
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    ASSERT_NE(raw, nullptr) << "screenshot written";
    desktoptest::Shot shot;
    shot.png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!keep) std::filesystem::remove(file);
    // The kept frame shows the number's digits and the fallen monster's figure.
    EXPECT_GT(shot.ink(strikeRect), 0.05);
    EXPECT_GT(shot.ink(deadRect), 0.05);

    scenes::unattended() = false;
    app.reset();
    director().reset();
}

}  // namespace
