// Local play in a real window: the client as the play command runs it, unattended, against the
// test server's play world, fighting until a monster has died; the frame is saved for a look.
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayServer.h"
#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/MainRole.h"
#include "app/MyApp.h"
#include "app/Session.h"
#include "app/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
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
    opt.frames = 3000;  // a bound; the run ends once a monster has died
    opt.screenshot = file.string();
    opt.title = "local play";
    director().reset();
    DesktopLoop loop(opt);
    ASSERT_TRUE(loop.open());
    scenes::unattended() = true;
    auto app = MyApp::entry({});
    game::vars().mAccount = "painter";

    // Each frame also serves the test server; in the game the role fights by itself.
    bool fighting = false;
    int deaths = 0, hurtFrames = 0;
    auto net = [&]() { return app->session().netClient(); };
    director().scheduler().scheduleRepeat(
        [&](double) {
            server.poll();
            if (app->currentSceneName() != "MainScene" || !net() || !net()->netCC()) return;
            native::NetCC& cc = *net()->netCC();
            native::NetGhost* me = cc.getMainGhost();
            MainRole* role = MainRole::current();
            if (!me || !role) return;
            if (!fighting) {
                fighting = true;
                role->startAutoFight();
            }
            if (me->attr(native::net_hp) < me->attr(native::net_maxhp)) ++hurtFrames;
            // A dead monster leaves its drop: stop a moment later with the fight still on screen.
            if (!cc.getNearGhost(native::GHOST_ITEM, false).empty() && ++deaths == 20) loop.finishWithNextFrame();
        },
        0);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_GE(deaths, 20) << "no monster died in " << loop.framesRun() << " frames";
    EXPECT_GT(hurtFrames, 0) << "the monsters never hit back";
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    ASSERT_NE(raw, nullptr) << "screenshot written";
    desktoptest::Shot shot;
    shot.png = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!keep) std::filesystem::remove(file);

    scenes::unattended() = false;
    app.reset();
    director().reset();
}

}  // namespace
