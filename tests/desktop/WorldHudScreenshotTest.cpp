// The world's heads-up parts in a real window, in local play against the test server's play
// world: name plates over the village's players, the mini chat with lines, a lower-left notice,
// the target frame and the function preview; each frame is saved and read back
// (WORLD_HUD_SCREENSHOTS keeps them).
#include "LocalPlayShots.h"

#include "app/MainRole.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"

namespace {

class DesktopWorldHud : public desktoptest::LocalPlayShots {
protected:
    DesktopWorldHud() : LocalPlayShots("WORLD_HUD_SCREENSHOTS", "world hud", "looker") {}

    bool inGame() {
        return app_->currentSceneName() == "MainScene" && net() && net()->netCC() && panels() &&
               net()->ghosts()->getMainAvatar() && panels()->isPanelOpened("minichat");
    }
};

TEST_F(DesktopWorldHud, TheVillageWithPlatesChatAndNotices) {
    int frames = 0;
    runUntil("world_hud_village", [&] {
        if (!inGame()) return false;
        if (++frames == 5) net()->alertLocalMsg("获得 金创药 x1", 100);
        return frames > 200 && net()->netCC()->findGhostByName("龙城少主") != nullptr;
    });
}

}  // namespace
