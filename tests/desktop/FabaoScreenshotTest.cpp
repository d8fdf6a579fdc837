// The magic-weapon and war-god companion screens in a real window, opened in local play against
// the test server's play world (a magic weapon worn at boost level 5, another and three cores in
// the bag) and its fabao answers, each frame saved and read back.
#include <gtest/gtest.h>

#include "LocalPlayShots.h"

#include <string>

#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;

namespace {

class DesktopFabao : public desktoptest::LocalPlayShots {
protected:
    DesktopFabao() : LocalPlayShots("FABAO_SCREENSHOTS", "fabao", "fabaoshot") {}

    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(-60);
    }
    // The role's level is below the screens' opening levels: the gate is opened for them.
    void openGate() {
        net()->DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                             {{"type", "FunManager"},
                              {"data", {{"cmd", "levelData"}, {"data", {{"Panel_fabao", {{"needLv", 0}, {"name", "法宝系统"}}}}}}}});
        net()->DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                             {{"type", "FunManager"},
                              {"data", {{"cmd", "openData"}, {"data", {{"Panel_hero", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}}}});
    }
    std::string textOf(const std::string& panel, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "<none>";
    }
    Widget* in(const char* panel, const char* box, const char* name) { return Widget::seekWidgetByName(find(panel, box), name); }
};

TEST_F(DesktopFabao, AttributesBoostEnchantAndTheCompanionDrawTheirRows) {
    runUntil("fabao_attr", [&] {
        if (!inGame()) return false;
        // The server's own level rows may arrive after the first try.
        if (!panels()->isPanelOpened("Panel_fabao")) {
            openGate();
            panels()->open("Panel_fabao");
        }
        // The first draw may wait for the weapon's definition: tab 1 is chosen again, as a player would.
        auto grid = Com_listView::getWidget(find("Panel_fabao", "listAttr"));
        if (!grid && panels()->isPanelVisible("Panel_fabao") && net()->getItemDefByID(160021))
            find("Panel_fabao", "tab_1")->doClickEventListener();
        return panels()->isPanelVisible("Panel_fabao") && grid && !grid->getItems().empty();
    });
    EXPECT_GT(inkOf("Panel_fabao", "listAttr"), 0.05) << "the weapon's own rows";
    EXPECT_GT(inkOf("Panel_fabao", "listAllAttr"), 0.05) << "the totals";
    EXPECT_GT(inkOf("Panel_fabao", "img_jie1"), 0.1) << "the name plate";

    bool tapped = false;
    runUntil("fabao_zengfu", [&] {
        if (!tapped) {
            tapped = true;
            find("Panel_fabao", "tab_2")->doClickEventListener();
        }
        auto* level = dynamic_cast<engine::ui::Text*>(in("Panel_fabao", "box_zengfu", "txt_level"));
        return level && level->getString() == "5/20级";
    });
    EXPECT_GT(inkOf(in("Panel_fabao", "box_zengfu", "txt_hasgold")), 0.02);
    EXPECT_GT(inkOf(in("Panel_fabao", "box_zengfu", "listZfAttr")), 0.05) << "the next level's bonus";

    tapped = false;
    runUntil("fabao_fumo", [&] {
        if (!tapped) {
            tapped = true;
            find("Panel_fabao", "tab_3")->doClickEventListener();
        }
        auto grid = Com_listView::getWidget(in("Panel_fabao", "box_fumo", "list_fumo"));
        return grid && grid->getItems().size() == 5u && find("Panel_fabao", "box_fumo")->isVisible();
    });
    auto slots = Com_listView::getWidget(in("Panel_fabao", "box_fumo", "list_fumo"))->getItems();
    EXPECT_GT(inkOf(slots[1]), 0.1) << "an open slot";

    runUntil("hero", [&] {
        if (panels()->isPanelOpened("Panel_fabao")) panels()->close("Panel_fabao", true);
        if (!panels()->isPanelOpened("Panel_hero")) {
            openGate();
            panels()->open("Panel_hero");
        }
        return panels()->isPanelVisible("Panel_hero") && textOf("Panel_hero", "atlas_damage") == "300";
    });
    EXPECT_GT(inkOf("Panel_hero", "list_baseattr"), 0.05);
    EXPECT_GT(inkOf("Panel_hero", "img_curhero"), 0.1);
    EXPECT_EQ(textOf("Panel_hero", "txt_heroplus"), "对怪物伤害加成 250%");
}

}  // namespace
