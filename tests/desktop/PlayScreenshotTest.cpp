// Local play in a real window: the client as the play command runs it, unattended, against the
// test server's play world, fighting until a monster has died; the frame is saved for a look.
#include <gtest/gtest.h>

#include "LocalPlay.h"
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
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "no display; the suite runs this under xvfb-run";
    // 3000 frames: a bound; the run ends once a monster has died.
    desktoptest::LocalPlay lp("PLAY_SCREENSHOT", "play", "local play", 3000, "painter");
    ASSERT_TRUE(lp.overridden);
    ASSERT_TRUE(lp.opened);
    auto& app = lp.app;
    auto& loop = *lp.loop;
    auto& server = lp.server;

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
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(lp.file.string())) << "screenshot written";
}

}  // namespace
