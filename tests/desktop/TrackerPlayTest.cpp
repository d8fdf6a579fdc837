// Local play in a real window: the task tracker lists the test server's demo tasks, a notice
// rises, and a tap on the main task walks the role to the village chief, who completes it. The
// last frame is saved for a look.
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "Screenshot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Notices.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/ListView.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "platform/Audio.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;

namespace {

TEST(DesktopTracker, TheMainTaskWalksTheRoleToItsNpc) {
    DESKTOP_NEEDS_DISPLAY();
    // A bound; the run ends once the chief has completed the task.
    desktoptest::LocalPlayWindow lp;
    ASSERT_TRUE(lp.open("TRACKER_SCREENSHOT", "tracker", "task tracker", "tracker", 4000));
    auto& app = lp.app;
    auto& loop = *lp.loop;
    auto& server = lp.server;

    bool tapped = false, sawRows = false, sawNotice = false, done = false;
    int nearChief = 999, frames = 0;
    auto net = [&]() { return app->session().netClient(); };
    director().scheduler().scheduleRepeat(
        [&](double) {
            server.poll();
            LayerManager* lm = LayerManager::current();
            if (app->currentSceneName() != "MainScene" || !net() || !lm) return;
            auto* list = dynamic_cast<ui::ListView*>(ui::Widget::seekWidgetByName(
                dynamic_cast<ui::Widget*>(lm->getWidgetByName("minitask")), "list_task"));
            if (!list) return;
            if (!tapped) {
                if (list->getItemCount() < 2) return;
                sawRows = true;
                // A real tap on the main task's row.
                tapped = list->getItem(0)->doClickEventListener();
                return;
            }
            if (auto* centre = dynamic_cast<Center_notice*>(lm->getPanelByName("Center_notice")))
                if (centre->list()->onScreen() > 0) sawNotice = true;
            if (native::NetGhost* me = net()->netCC() ? net()->netCC()->getMainGhost() : nullptr)
                nearChief = std::min(nearChief, std::abs(me->x() - 12) + std::abs(int(me->attr(native::net_y)) - 11));
            auto it = net()->state().mTasks.find(1000);
            if (!done && it != net()->state().mTasks.end() && it->second.mInfo.value("task_name", std::string()) == "前往荒野") {
                done = true;
                frames = 0;
            }
            // A moment later, with the completion notice rising.
            if (done && ++frames == 20) loop.finishWithNextFrame();
        },
        0);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_TRUE(sawRows) << "the demo tasks never showed";
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(done) << "the chief never completed the main task (closest " << nearChief << " tiles)";
    EXPECT_LE(nearChief, 3);
    EXPECT_TRUE(sawNotice);
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(lp.file.string())) << "screenshot written";
}

}  // namespace
