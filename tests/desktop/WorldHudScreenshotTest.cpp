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
        if (++frames == 5) net()->alert(1, 0, std::string("获得金创药"));
        if (frames >= 10 && frames < 16)
            net()->alert(10, 0, std::string("第") + std::to_string(frames) + "条系统消息：野狼即将来袭，勇士们请前往荒野东边的营地集合，共同抵御来敌");
        native::NetGhost* lord = net()->netCC()->findGhostByName("龙城少主");
        if (frames == 140) {
            native::NetGhost* self = net()->netCC()->getMainGhost();
            self->setNetValue(native::net_hp, self->attr(native::net_maxhp) * 6 / 10);
            net()->DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE, platform::Json::object());
        }
        if (frames == 150 && lord) {
            panels()->open("Panel_yugao", PanelEvent(platform::Json{{"ygData", {{"icon", "uiimage/yugao_icon_null.png"}}}, {"needZsLv", 0}, {"myZsLv", 0}, {"needLv", 30}, {"myLv", 6}}));
            panels()->open("Panel_ghosthead", PanelEvent(platform::Json{{"type", "player"}, {"avatarId", lord->id()}}));
        }
        return frames > 200 && lord != nullptr;
    });
    for (const char* n : {"龙城少主", "紫霞", "周一刀"}) {
        native::NetGhost* g = net()->netCC()->findGhostByName(n);
        if (!g) continue;
        native::PixesGhost* v = net()->ghosts()->getPixesGhostByID(g->id());
        if (!v) continue;
        auto p = v->convertToWorldSpace({0, 0});
        printf("%s view %f %f scale %f h %f vis %d\n", n, p.x, p.y, v->getScaleY(), v->figureHeight(), v->isVisible());
        for (auto& c : v->getChildren()) {
            auto q = c->convertToWorldSpace({0, 0});
            printf("  child %s %f %f vis %d\n", c->getName().c_str(), q.x, q.y, c->isVisible());
        }
        for (auto& c : v->getNameSprite()->getChildren()) {
            auto q = c->convertToWorldSpace({0, 0});
            printf("  plate %s %f %f size %f %f vis %d\n", c->getName().c_str(), q.x, q.y, c->getContentSize().width, c->getContentSize().height, c->isVisible());
        }
    }
}

}  // namespace

namespace {

class DesktopWorldHudNew : public desktoptest::LocalPlayShots {
protected:
    DesktopWorldHudNew() : LocalPlayShots("WORLD_HUD_SCREENSHOTS", "world hud", "newcomer") {}
};

TEST_F(DesktopWorldHudNew, ANewRolesFirstFrames) {
    int frames = 0;
    runUntil("world_hud_new", [&] {
        if (app_->currentSceneName() != "MainScene" || !net() || !panels() || !panels()->isPanelOpened("minibottom")) return false;
        return ++frames > 20;
    }, 5);
}

}  // namespace
