// The top of the main screen in local play, in a real window: the top bar, the mini map with its
// area and boxes, the self box and the mini chat; then the boss of the field tapped and hit, its
// target frame drawn. The frame is saved for a look (MAINTOP_SCREENSHOT keeps it).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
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
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Layer_minimap.h"
#include "app/panels/main/Layer_minitop.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"

using namespace engine;

namespace {

// A label of a panel, inside one of its boxes when given.
std::string labelOf(const char* panel, const char* name, const char* box = nullptr) {
    LayerManager* lm = LayerManager::current();
    auto* root = lm ? dynamic_cast<ui::Widget*>(lm->getWidgetByName(panel)) : nullptr;
    if (box) root = ui::Widget::seekWidgetByName(root, box);
    auto* t = dynamic_cast<ui::Text*>(ui::Widget::seekWidgetByName(root, name));
    return t ? t->getString() : "<none>";
}

TEST(DesktopMainTop, TheTopOfTheScreenAndTheFrameOfATappedBoss) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    // A bound; the run ends once the boss frame has been up a while.
    ASSERT_TRUE(w.open("MAINTOP_SCREENSHOT", "maintop", "main screen top", "toplook", 3000));
    auto& app = w.app;

    // In the game: into the field beside its boss, tap the boss, hit it, and keep the frame up.
    enum class Step { Entering, Moved, Tapped, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    uint32_t boss = 0;
    std::string villageArea, fieldArea;
    bool foldedByFrame = false;
    auto net = [&]() { return app->session().netClient(); };
    testserver::PlayWorld& world = testserver::playWorldOf(w.play);
    play.every(
        [&] {
            native::NetCC& cc = *net()->netCC();
            native::NetGhost* me = cc.getMainGhost();
            MainRole* role = MainRole::current();
            switch (play.step) {
                case Step::Entering:
                    if (play.wait < 150) return;  // the layers' first answers and the chat lines
                    villageArea = labelOf("minimap", "txt_area");
                    if (testserver::Session* s = world.world->sessionOfRole(me->id())) world.world->changeMap(*s, "field", 41, 13);
                    play.go(Step::Moved);
                    return;
                case Step::Moved:
                    for (uint32_t id : cc.getNearGhost(native::GHOST_MONSTER))
                        if (native::NetGhost* g = cc.getGhostByID(id); g && g->attr(native::net_isboss) == 1) boss = id;
                    if (!boss || play.wait < 60) return;
                    fieldArea = labelOf("minimap", "txt_area");
                    net()->ghosts()->selectSomeOne(boss);
                    foldedByFrame = Layer_minitop::live() && !Layer_minitop::live()->isMinitopVisible();
                    role->startAutoCastSkill(boss);
                    play.go(Step::Tapped);
                    return;
                case Step::Tapped:
                    if (play.wait == 120) role->stopMoveAndFight();
                    if (play.wait < 180) return;
                    play.finish(Step::Done);
                    return;
                case Step::Done: return;
            }
        },
        [&] { return net() && net()->netCC() && net()->netCC()->getMainGhost() && MainRole::current(); });
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(villageArea, "安全区");
    EXPECT_EQ(fieldArea, "危险区");
    EXPECT_TRUE(foldedByFrame) << "the boss frame folds the top box";
    LayerManager* lm = LayerManager::current();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->isPanelOpened("Panel_ghosthead"));
    EXPECT_EQ(labelOf("Panel_ghosthead", "txt_name", "box_monster_head"), "魔龙教主");
    EXPECT_EQ(labelOf("minimap", "txt_boss"), "魔龙教主");
    EXPECT_EQ(labelOf("minimap", "txt_mapName"), "荒野");
    EXPECT_FALSE(Layer_minimap::liveInSafe());
    // The owner is the role that hit it, and the counter names the layers left.
    EXPECT_EQ(labelOf("Panel_ghosthead", "txt_bnum", "box_monster_head"), "X 3");
    EXPECT_NE(labelOf("Panel_ghosthead", "txt_guishu", "box_monster_head"), "空");
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
