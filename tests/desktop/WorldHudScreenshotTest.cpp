// The world's heads-up parts in a real window, in local play against the test server's play
// world: name plates over the village's players, the mini chat with lines beside the globes, a
// lower-left alert, the target frame beside the function preview. The frame is saved and read
// back (WORLD_HUD_SCREENSHOTS keeps it).
#include "LocalPlayShots.h"

#include <algorithm>

#include "app/net/Notify.h"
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

TEST_F(DesktopWorldHud, PlatesChatNoticesTargetFrameAndPreview) {
    int frames = 0;
    native::NetGhost* lord = nullptr;
    runUntil("world_hud_village", [&] {
        if (!inGame()) return false;
        ++frames;
        // System lines long enough to wrap, and a pick-up text of the lower-middle list.
        if (frames >= 10 && frames < 16)
            net()->alert(10, 0, "第" + std::to_string(frames) + "条系统消息：野狼即将来袭，勇士们请前往荒野东边的营地集合");
        if (frames == 20) net()->alert(1, 0, std::string("获得金创药"));
        lord = net()->netCC()->findGhostByName("龙城少主");
        if (frames == 30 && lord) {
            panels()->open("Panel_ghosthead", PanelEvent(platform::Json{{"type", "player"}, {"avatarId", lord->id()}}));
            panels()->open("Panel_yugao", PanelEvent(platform::Json{{"ygData", {{"icon", "uiimage/yugao_icon_null.png"}}},
                                                                   {"needZsLv", 0}, {"myZsLv", 0}, {"needLv", 30}, {"myLv", 6}}));
        }
        return frames > 40 && lord && panels()->isPanelVisible("Panel_ghosthead") && panels()->isPanelVisible("Panel_yugao");
    });
    ASSERT_NE(lord, nullptr);
    // The plate's name is drawn just above the drawn head: ink in the band over the figure.
    native::PixesGhost* v = net()->ghosts()->getPixesGhostByID(lord->id());
    ASSERT_NE(v, nullptr);
    engine::Node* name = v->getNameSprite()->getChildByName("mNameLabel");
    ASSERT_NE(name, nullptr);
    const engine::Rect nameRect = desktoptest::worldRect(*name);
    const float head = v->convertToWorldSpace({0, v->figureHeight()}).y;
    EXPECT_GE(nameRect.minY(), head);
    EXPECT_LE(nameRect.minY() - head, 30) << "the name sits on the head";
    EXPECT_GT(shot_.ink(nameRect), 0.05) << "the name is drawn";
    // The mini chat's lines, the target frame and the preview all show.
    EXPECT_GT(inkOf("minichat", "list_chat"), 0.05);
    EXPECT_GT(inkOf("Panel_ghosthead", "img_headbg"), 0.05);
    EXPECT_GT(inkOf("Panel_yugao", "img_bg"), 0.05);
}

}  // namespace
