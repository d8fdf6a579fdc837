// The boss screen in a real window, opened in local play against the test server's play world:
// the list, the boss's details and its drops are drawn, and the personal go takes the role to the
// boss's map; then the material dungeons: the first one entered and its boss felled, then swept.
#include "LocalPlayShots.h"

#include "app/world/MainRole.h"
#include "app/net/NetProtocol.h"
#include "app/panels/battle/Panel_boss.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"

using namespace engine;
using engine::ui::Widget;

namespace {

class DesktopBattle : public desktoptest::LocalPlayShots {
protected:
    DesktopBattle() : LocalPlayShots("BATTLE_SCREENSHOTS", "battle", "bosshunter") {}

    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->state().mNetMap.mMapID;
    }
    void openFeature(const char* key) {
        const platform::Json open{{"cmd", "openData"}, {"data", {{key, {{"op", 1}, {"lv", 1}, {"init", 1}}}}}};
        server_.session()->send(testserver::Writer(NetProtocol::cNotifyPushLuaTable).z("FunManager").z(open.dump()));
    }
    std::string label(const std::string& panel, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "";
    }
};

TEST_F(DesktopBattle, TheBossScreenDrawsItsBossesAndThePersonalGoMovesTheRole) {
    bool opened = false;
    int waited = 0;
    runUntil("boss", [&] {
        if (!inGame()) return false;
        if (waited++ == 0) openFeature("Panel_boss");
        if (!opened && waited > 20) opened = panels()->open("Panel_boss") != nullptr;
        auto list = Com_listView::getWidget(find("Panel_boss", "list_action"));
        return opened && panels()->isPanelVisible("Panel_boss") && list && list->getItems().size() == 4 &&
               label("Panel_boss", "txt_name") == "牛魔王";
    });
    auto list = Com_listView::getWidget(find("Panel_boss", "list_action"));
    ASSERT_TRUE(list);
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*list->getItems()[0])), 0.05) << "the first boss row";
    EXPECT_GT(inkOf("Panel_boss", "txt_name"), 0.05);
    EXPECT_GT(inkOf("Panel_boss", "list_items"), 0.1) << "the drops";
    EXPECT_GT(inkOf("Panel_boss", "txt_pftime"), 0.05) << "the refresh line";
    EXPECT_GT(inkOf("Panel_boss", "tab_2"), 0.05);

    runUntil("boss_go", [&] {
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            Widget* box = find("Panel_boss", "box_person");
            Widget::seekWidgetByName(box, "btn_go")->doClickEventListener();
        }
        return net()->state().mNetMap.mMapID && *net()->state().mNetMap.mMapID == "field";
    });
    EXPECT_EQ(*net()->state().mNetMap.mMapID, "field");

    // The material dungeons: a new role has not felled the first one's boss, so it goes in.
    runUntil("fuben", [&] {
        static int frames = 0;
        if (frames++ == 0) openFeature("Panel_fuben");
        if (frames == 20) panels()->open("Panel_fuben");
        return panels()->isPanelVisible("Panel_fuben") && label("Panel_fuben", "txt_fb_num") == "3/3";
    });
    EXPECT_GT(inkOf("Panel_fuben", "btn_xfu"), 0.05);
    EXPECT_GT(inkOf("Panel_fuben", "list_items"), 0.1) << "the rewards";
    EXPECT_GT(inkOf("Panel_fuben", "btn_enter"), 0.05);
    runUntil("fuben_in", [&] {
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            find("Panel_fuben", "btn_enter")->doClickEventListener();
        }
        return net()->state().mNetMap.mMapID && *net()->state().mNetMap.mMapID == "fuben";
    });
    // Fighting on its own the role fells the boss, whose fall opens the result board; from then
    // on the dungeon sweeps, and the sweep opens the board at once.
    runUntil("fuben_cleared", [&] {
        static bool fighting = false;
        if (!fighting && MainRole::current()) fighting = (MainRole::current()->startAutoFight(), true);
        return panels()->isPanelVisible("Panel_fuben_result");
    });
    MainRole::current()->stopAutoFight();
    panels()->close("Panel_fuben_result");
    runUntil("fuben_sweeps", [&] {
        static int frames = 0;
        if (frames++ == 0) panels()->close("Panel_fuben");
        if (frames == 5) panels()->open("Panel_fuben");
        return panels()->isPanelVisible("Panel_fuben") && label("Panel_fuben", "txt_fb_num") == "2/3";
    });
    EXPECT_GT(inkOf("Panel_fuben", "btn_saod"), 0.05);
    runUntil("fuben_result", [&] {
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            find("Panel_fuben", "btn_saod")->doClickEventListener();
        }
        return panels()->isPanelVisible("Panel_fuben_result") && !label("Panel_fuben_result", "txt_title").empty();
    });
    EXPECT_GT(inkOf("Panel_fuben_result", "img_result"), 0.1);
    // Two rewards in a wide list over the opaque frame (an empty list there has no ink).
    EXPECT_GT(inkOf("Panel_fuben_result", "list_award"), 0.05);
    EXPECT_GT(inkOf("Panel_fuben_result", "btn_2"), 0.05);
}

}  // namespace
