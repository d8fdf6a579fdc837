// Local play in a real window with the overlays: a large experience reward shows the banner over
// the game scene, and the demo dungeon shows its board under the mini map. Both frames are saved
// for a look (OVERLAYS_SCREENSHOT / OVERLAYS_SCREENSHOT2 keep them).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "Screenshot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/boot/MyApp.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/ExpBanners.h"
#include "app/panels/main/Layer_miniskill.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "testserver/world/PlayWorld.h"

using namespace engine;

namespace {

ui::Widget* control(const std::string& panel, const std::string& name) {
    LayerManager* lm = LayerManager::current();
    auto* root = lm ? dynamic_cast<ui::Widget*>(lm->getWidgetByName(panel)) : nullptr;
    return root ? ui::Widget::seekWidgetByName(root, name) : nullptr;
}

// Pixels of a rectangle in the texts' warm gold (the banner's amount, the board's title), also
// where a screen's shade dims them.
int goldPixels(const desktoptest::Shot& shot, const Rect& r) {
    int n = 0;
    const int x0 = std::max(0, int(r.minX())), x1 = std::min(shot.png->w, int(r.maxX()));
    const int y0 = std::max(0, shot.png->h - int(r.maxY())), y1 = std::min(shot.png->h, shot.png->h - int(r.minY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = shot.rgb(x, y);
            const int red = int(c >> 16), green = int((c >> 8) & 255), blue = int(c & 255);
            n += red > 110 && red >= green && green > blue && red - blue > 80;
        }
    return n;
}

TEST(DesktopOverlays, TheBannerOfALargeGainAndTheDungeonBoardOverTheGameScene) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow window;
    // A bound over the two runs; each ends by itself.
    ASSERT_TRUE(window.open("OVERLAYS_SCREENSHOT", "overlays_exp", "overlays", "painter", 3000));
    testserver::GameServer& server = window.server;
    testserver::PlayWorld& world = testserver::playWorldOf(window.play);
    DesktopLoop& loop = *window.loop;
    MyApp* app = window.app.get();
    const char* keepBoard = std::getenv("OVERLAYS_SCREENSHOT2");
    const std::filesystem::path second =
        keepBoard ? std::filesystem::path(keepBoard)
                  : std::filesystem::temp_directory_path() / ("overlays_board_" + std::to_string(::getpid()) + ".png");

    enum class Phase { Wait, Banner, Fly, Board, Done };
    desktoptest::PlaySteps<Phase> play(window, Phase::Wait);
    int readyFrames = 0;
    bool bannerShown = false;
    auto wheelOf = [] {
        return dynamic_cast<Layer_miniskill*>(LayerManager::current() ? LayerManager::current()->getPanelByName("miniskill") : nullptr);
    };
    play.every(
        [&] {
            NetClient* net = app->session().netClient();
            Layer_miniskill* wheel = wheelOf();
            // The levels the rewards pass open function splashes (with their shade); they are
            // put away so that the overlays are seen as they stand over the game scene.
            if (play.step != Phase::Wait)
                for (const char* splash : {"Panel_fun_open", "Panel_skill_open"})
                    if (LayerManager::current()->isPanelOpened(splash)) LayerManager::current()->close(splash, true);
            switch (play.step) {
                case Phase::Wait:
                    if (wheel->slotValue(1) && ++readyFrames == 90) {
                        // The server's large reward: the banner counts it up.
                        testserver::Session* s = server.session();
                        for (const auto& [id, a] : world.world->actors())
                            if (s && a.session == s->number() && a.type == native::GHOST_PLAYER)
                                world.live->awardExp(*s, id, 250000);
                        play.go(Phase::Banner);
                    }
                    break;
                case Phase::Banner:
                    // The next frame is saved once the count is under way.
                    if (Panel_addexp* b = Panel_addexp::live(); b && b->isRunningExpAction() && !bannerShown) {
                        ui::Widget* amount = control("Panel_addexp", "fnt_exp");
                        auto* figure = dynamic_cast<ui::Text*>(amount);
                        if (figure && figure->getString() != "0" && play.wait > 5) {
                            bannerShown = true;
                            loop.finishWithNextFrame();
                        }
                    }
                    break;
                case Phase::Fly:
                    net->PushLuaTable("newgui.PanelFly.onPanelData",
                                      R"({"cmd":"fly","params":{"mapId":"fuben","x":4,"y":11}})");
                    play.go(Phase::Board);
                    break;
                case Phase::Board:
                    if (LayerManager::current()->isPanelOpened("Miniboard_fuben") && play.wait > 120) play.finish(Phase::Done);
                    break;
                case Phase::Done: break;
            }
        },
        [&] {
            NetClient* net = app->session().netClient();
            return net && net->netCC() && net->netCC()->getMainGhost() && wheelOf();
        });

    // First look: the banner during the count.
    ASSERT_EQ(play.run(), 0);
    ASSERT_EQ(play.step, Phase::Banner) << "the main screen never came up in " << loop.framesRun() << " frames";
    EXPECT_TRUE(bannerShown);
    {
        desktoptest::Shot shot;
        ASSERT_TRUE(shot.load(window.file.string()));
        ui::Widget* amount = control("Panel_addexp", "fnt_exp");
        ASSERT_NE(amount, nullptr);
        EXPECT_TRUE(amount->isVisible() && LayerManager::current()->getWidgetByName("Panel_addexp")->isVisible());
        EXPECT_GT(goldPixels(shot, desktoptest::worldRect(*amount)), 40) << "the amount is drawn in gold";
        EXPECT_GT(shot.ink(desktoptest::worldRect(*control("Panel_addexp", "img_exp"))), 0.05) << "the banner's title";
    }

    // Second look: the board on the dungeon map.
    play.go(Phase::Fly);
    loop.setScreenshot(second.string());
    ASSERT_EQ(play.run(), 0);
    ASSERT_EQ(play.step, Phase::Done) << "the board never opened";
    {
        desktoptest::Shot shot;
        ASSERT_TRUE(shot.load(second.string()));
        NetClient* net = app->session().netClient();
        ASSERT_TRUE(net && net->state().mNetMap.mMapID);
        EXPECT_EQ(*net->state().mNetMap.mMapID, "fuben");
        ui::Widget* title = control("Miniboard_fuben", "txt_title");
        ui::Widget* exit = control("Miniboard_fuben", "btn_exit");
        ui::Widget* nums = control("Miniboard_fuben", "list_nums");
        ASSERT_TRUE(title && exit && nums);
        EXPECT_TRUE(exit->isVisible() && nums->isVisible());
        EXPECT_GT(goldPixels(shot, desktoptest::worldRect(*title)), 20) << "the title is drawn";
        EXPECT_GT(shot.ink(desktoptest::worldRect(*exit)), 0.05) << "the exit button is drawn";
        EXPECT_GT(shot.ink(desktoptest::worldRect(*nums)), 0.02) << "the counters are drawn";
    }

    if (!keepBoard) std::filesystem::remove(second);
}

}  // namespace
