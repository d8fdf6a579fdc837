// The game world's overlays in a real window, in local play: the own name plate with titles,
// spouse and guild rows, an NPC's speech bubble, a strike number and the revive dialog. The frame
// is saved for a look (WORLD_SCREENSHOT keeps it).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayServer.h"
#include "Screenshot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/world/MainRole.h"
#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/panels/world/Panel_minimap.h"
#include "engine/ui/Widget.h"
#include "app/net/NetClient.h"
#include "app/scenes/SceneBase.h"
#include "app/world/NamePlates.h"
#include "app/world/NativeHandlers.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "native/GameDefs.h"
#include "native/GuiTextTyper.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;

namespace {

// Local play in a window until `done` says so; `inGame` runs every frame once the own role is in
// view, with the number of such frames. The frame is kept under `keepEnv`, else in a temporary file.
struct WorldRun {
    std::function<void(NetClient&, int frame)> inGame;
    std::function<bool(int frame)> done;
    int frames = 0;
    desktoptest::Shot shot;

    void run(const char* keepEnv, const char* title) {
        desktoptest::LocalPlayServer local;
        ASSERT_TRUE(local.pointed);
        testserver::GameServer& server = local.server;
        const char* keep = std::getenv(keepEnv);
        const auto file = keep ? std::filesystem::path(keep)
                               : std::filesystem::temp_directory_path() /
                                     (std::string(title) + "_" + std::to_string(::getpid()) + ".png");
        DesktopOptions opt;
        opt.frames = 2400;  // a bound; the run ends once the overlays have been on screen a moment
        opt.stepClock = &*local.clock;
        opt.screenshot = file.string();
        opt.title = title;
        director().reset();
        DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        scenes::unattended() = true;
        auto app = MyApp::entry({});
        game::vars().mAccount = title;
        director().scheduler().scheduleRepeat(
            [&](double) {
                server.poll();
                NetClient* net = app->session().netClient();
                if (app->currentSceneName() != "MainScene" || !net || !net->netCC()) return;
                if (!net->netCC()->getMainGhost() || !world::liveGhosts().getMainAvatar()) return;
                inGame(*net, ++frames);
                if (done(frames)) loop.finishWithNextFrame();
            },
            0);
        EXPECT_EQ(loop.run(), 0);
        EXPECT_TRUE(shot.load(file.string())) << "screenshot written";
        if (!keep) std::filesystem::remove(file);
        scenes::unattended() = false;
        app.reset();
        director().reset();
    }
};

// The NPC in view nearest to the own role.
uint32_t nearestNpc(native::NetCC& cc) {
    native::NetGhost* me = cc.getMainGhost();
    uint32_t best = 0;
    int bestD = 1 << 30;
    for (uint32_t id : cc.getNearGhost(native::GHOST_NPC, false))
        if (native::NetGhost* g = cc.getGhostByID(id)) {
            const int d = std::abs(g->x() - me->x()) + std::abs(g->y() - me->y());
            if (d < bestD) bestD = d, best = id;
        }
    return best;
}

TEST(DesktopWorld, PlatesABubbleAndAStrikeNumber) {
    DESKTOP_NEEDS_DISPLAY();
    bool plate = false, bubble = false, strike = false;
    engine::Rect bubbleRect;
    WorldRun r;
    r.inGame = [&](NetClient& net, int frame) {
        native::NetCC& cc = *net.netCC();
        native::NetGhost* me = cc.getMainGhost();
        native::CCGhostManager& views = world::liveGhosts();
        if (frame == 30) {
            // The own plate with a spouse, a guild and a title.
            me->setNetValue(native::net_love_name, std::string("小红"));
            me->setNetValue(native::net_guild_name, std::string("龙门"));
            me->setNetValue(native::net_guild_title, int64_t(1000));
            me->setNetValue(native::net_name_pre, std::string("1|img_title_V3.png"));
            plate = world::show_player_title(me->id(), views.getMainAvatar()->getNameSprite());
            // The nearest NPC speaks and takes a heavy hit.
            const uint32_t npc = nearestNpc(cc);
            bubble = npc && world::addTypewritter(npc, "勇士，前方山林里有狼群出没，小心行事！");
            world::attack_shunzhan(-36000, npc, 0);
            strike = views.mapLayer() && views.mapLayer()->getChildByName("_sp_shunzhan_");
        }
        // Once the bubble's text is typed in, the frame is kept.
        if (frame > 30 && bubbleRect.size.width == 0)
            if (native::PixesGhost* v = views.getPixesGhostByID(nearestNpc(cc)))
                if (engine::Node* b = v->getChildByName("img_bubble"))
                    if (auto* typer = dynamic_cast<native::GuiTextTyper*>(b->getChildByName("typer")); typer && typer->finished())
                        bubbleRect = desktoptest::worldRect(*b);
    };
    r.done = [&](int frame) { return bubbleRect.size.width > 0 || frame >= 600; };
    r.run("WORLD_SCREENSHOT", "world_plates");
    ASSERT_GT(r.frames, 30) << "the game scene did not come up";
    EXPECT_TRUE(plate);
    EXPECT_TRUE(bubble) << "no NPC in view to speak";
    EXPECT_TRUE(strike);
    ASSERT_GT(bubbleRect.size.width, 0) << "the bubble was gone too soon";
    // The bubble's text is typed in.
    EXPECT_GT(r.shot.ink(bubbleRect), 0.05);
}

TEST(DesktopWorld, TheReviveDialog) {
    DESKTOP_NEEDS_DISPLAY();
    WorldRun r;
    bool open = false;
    r.inGame = [&](NetClient& net, int frame) {
        // The death dialog as the server opens and fills it.
        if (frame == 10) net.handlePushLuaTable("openPanel", R"({"name": "Panel_relive"})");
        if (frame == 30)
            net.handlePushLuaTable("Panel_relive", R"({"cmd": "reliveopen", "extend": {"freeTimes": 0,
                "needVcoin": 200, "enemy": "狼王07", "vip": 0}})");
        if (frame == 60) open = world::liveLayers() && world::liveLayers()->isPanelOpened("Panel_relive");
    };
    r.done = [](int frame) { return frame >= 60; };
    r.run("RELIVE_SCREENSHOT", "world_relive");
    ASSERT_GE(r.frames, 60) << "the game scene did not come up";
    EXPECT_TRUE(open);
    // The dialog sits at the centre of the design space with its dark panel and its texts.
    EXPECT_GT(r.shot.ink(Rect(667 - 240, 375 - 130, 480, 260)), 0.05);
}

TEST(DesktopWorld, TheWorldMapWithPathDots) {
    DESKTOP_NEEDS_DISPLAY();
    WorldRun r;
    Panel_minimap* map = nullptr;
    size_t dots = 0;
    engine::Rect mapRect, dotRect;
    r.inGame = [&](NetClient&, int frame) {
        MainRole* role = MainRole::current();
        native::PixesMainAvatar* me = world::liveGhosts().getMainAvatar();
        LayerManager* lm = world::liveLayers();
        if (!role || !me || !lm) return;
        // A walk across the village, then the world map over it.
        if (frame == 10) role->startAutoMoveToMap(std::string(), me->tile().x + 14, me->tile().y + 10, native::move_to_pos, true);
        if (frame == 14) lm->open("Panel_minimap");
        if (frame < 40) return;
        map = dynamic_cast<Panel_minimap*>(lm->getPanelByName("Panel_minimap"));
        if (!map || dotRect.size.width > 0) return;
        dots = map->pathDots();
        auto* root = dynamic_cast<engine::ui::Widget*>(map->getWidget());
        engine::ui::Widget* scroll = root ? engine::ui::Widget::seekWidgetByName(root, "scroll_map") : nullptr;
        engine::ui::Widget* img = root ? engine::ui::Widget::seekWidgetByName(root, "img_map") : nullptr;
        if (!scroll || !img || dots < 3) return;
        mapRect = desktoptest::worldRect(*scroll);
        // A shown green dot in the middle of the path (the first ones go as the role walks on).
        std::vector<engine::Node*> shown;
        for (auto& c : img->getChildren())
            if (c->getName() == "img_npc" && c->isVisible() && c->getLocalZOrder() == 15) shown.push_back(c.get());
        if (shown.size() < 3) return;
        const engine::Rect d = desktoptest::worldRect(*shown[shown.size() / 2]);
        dotRect = engine::Rect(d.origin.x - 2, d.origin.y - 2, d.size.width + 4, d.size.height + 4);
    };
    r.done = [&](int frame) { return dotRect.size.width > 0 || frame >= 600; };
    r.run("WORLDMAP_SCREENSHOT", "world_map");
    ASSERT_TRUE(map) << "the world map did not open";
    EXPECT_GE(dots, 3u) << "no path dots for the walk";
    ASSERT_GT(dotRect.size.width, 0);
    // The map picture fills its area; the path dot is drawn in green.
    EXPECT_GT(r.shot.ink(mapRect), 0.05);
    EXPECT_GT(r.shot.count(dotRect, [](uint8_t red, uint8_t green, uint8_t blue) { return green > 120 && red < 90 && blue < 90; }), 4);
}

}  // namespace
