// The bag, the role page, the warehouse, the fashion and rebirth pages and the NPC sale dialog in
// a real window, opened from the main screen of local
// play against the test server's play world (its demo bag), each frame saved and read back.
#include <gtest/gtest.h>

#include "app/manager/ServiceRecorders.h"
#include "LocalPlayShots.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/manager/TipsManager.h"
#include "app/ui/Com_tips.h"
#include "app/net/NetClient.h"
#include "app/services/FunctionGate.h"
#include "app/scenes/SceneBase.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/script/tips.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;
using engine::ui::Widget;

namespace {

class DesktopItems : public desktoptest::LocalPlayShots {
protected:
    DesktopItems() : LocalPlayShots("ITEMS_SCREENSHOTS", "items", "painter") {}

    bool inGameWithBag() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(0) && n->getNetItem(-6) && n->getItemDefByID(20011) &&
               n->getItemDefByID(30031);
    }
};

TEST_F(DesktopItems, BagRolePageAndWarehouseOpenedFromTheMainScreenDrawTheirCellsAndTexts) {
    // The bag, opened by the bottom bar's bag button: the demo items on page 1, the money and the
    // page text.
    bool tappedBag = false;
    runUntil("bag", [&] {
        if (!inGameWithBag()) return false;
        Widget* bagButton = find("minibottom", "btn_bag");
        if (!tappedBag && bagButton && bagButton->isVisible()) {
            tappedBag = true;
            bagButton->doClickEventListener();
        }
        return panels()->isPanelVisible("Panel_bag");
    });
    auto grid = Com_pageView::getWidget(find("Panel_bag", "page_item"));
    ASSERT_TRUE(grid);
    auto page1 = grid->getItems(1);
    ASSERT_EQ(page1.size(), 40u);
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*page1[0])), 0.2) << "the weapon's icon in cell 0";
    EXPECT_GT(inkOf("Panel_bag", "txt_page"), 0.05);
    EXPECT_GT(inkOf("Panel_bag", "btn_sort"), 0.05);
    EXPECT_GT(inkOf("Panel_bag", "box_gmoney"), 0.05);

    // The tips comparison: the unworn sword beside the worn one.
    runUntil("bag_tips", [&] {
        static bool tapped = false;
        if (!tapped) {
            tapped = true;
            page1[0]->doClickEventListener();
        }
        return true;
    });
    ASSERT_NE(TipsManager::current(), nullptr);
    Com_tips* left = TipsManager::current()->tips();
    Com_tips* right = TipsManager::current()->tips2();
    ASSERT_TRUE(left && right) << "the worn piece beside the bag piece";
    EXPECT_TRUE(left->isVisible() && right->isVisible());

    // Page 3: the locked slots.
    runUntil("bag_locked", [&] {
        if (TipsManager::current()) TipsManager::current()->close();
        grid->jumpToPage(3);
        return true;
    });
    auto page3 = grid->getItems(3);
    ASSERT_EQ(page3.size(), 40u);
    EXPECT_TRUE(asItemCell(page3[0])->isLocked());
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*page3[0])), 0.2) << "the lock mark";

    // The role page over the role sheet, opened by the self box's portrait: the doll, the worn
    // cells and the attributes.
    bool tappedHead = false;
    runUntil("role", [&] {
        if (panels()->isPanelOpened("Panel_bag")) {
            panels()->close("Panel_bag", true);
            return false;
        }
        Widget* head = find("miniself", "btn_head");
        if (!tappedHead && head) {
            tappedHead = true;
            head->doClickEventListener();
        }
        return panels()->isPanelVisible("Panel_avatar");
    });
    EXPECT_GT(inkOf("Panel_avatar", "box_doll"), 0.1) << "the doll";
    EXPECT_GT(inkOf("Panel_avatar", "img_1"), 0.2) << "the worn weapon";
    EXPECT_GT(inkOf("Panel_avatar", "list_baseAttr"), 0.05);
    EXPECT_GT(inkOf("Panel_avatar", "txt_lv"), 0.05);

    // The warehouse: the bag side packed, the warehouse side with its item.
    runUntil("depot", [&] {
        if (panels()->isPanelOpened("Panel_role")) panels()->close("Panel_role", true);
        if (!panels()->isPanelOpened("Panel_depot")) panels()->open("Panel_depot");
        return panels()->isPanelVisible("Panel_depot");
    });
    auto depot = Com_pageView::getWidget(find("Panel_depot", "page_depot"));
    ASSERT_TRUE(depot);
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*depot->getItems(1).at(0))), 0.2) << "the stored item";
    EXPECT_GT(inkOf("Panel_depot", "txt_pagedepot"), 0.05);
    EXPECT_GT(inkOf("Panel_depot", "page_bag"), 0.05);
}

// The fashion page, the rebirth page and the recycling NPC's sale dialog of local play: the demo
// bag's fashion pieces, the rebirth script's replies and the NPC's goods drawn.
TEST_F(DesktopItems, FashionRebirthAndSaleDialogDrawTheirCellsAndTexts) {
    bool opened = false;
    runUntil("fashion", [&] {
        if (!inGameWithBag() || !net()->getItemDefByID(290011) || !net()->getItemDefByID(280011)) return false;
        if (!opened) opened = panels()->open("Panel_role", PanelEvent(platform::Json{{"tab", 5}})) != nullptr;
        return opened && panels()->isPanelVisible("Panel_shizhuang");
    });
    auto bag = Com_pageView::getWidget(find("Panel_shizhuang", "page_bag"));
    ASSERT_TRUE(bag);
    EXPECT_GT(shot_.ink(desktoptest::worldRect(*bag->getItems(1).at(0))), 0.2) << "the fashion clothes in the bag";
    EXPECT_GT(inkOf("Panel_shizhuang", "img_pos1"), 0.2) << "the worn fashion weapon";
    EXPECT_GT(inkOf("Panel_shizhuang", "box_doll"), 0.1) << "the doll";
    EXPECT_GT(inkOf("Panel_shizhuang", "txt_pagebag"), 0.05);
    EXPECT_GT(inkOf("Panel_shizhuang", "cbox_1"), 0.05);

    // The rebirth page passes the function gate, which the server opens.
    fwtest::GateRecorder openGate;
    auto gateToken = app_->session().provided().provide<services::FunctionGate>(&openGate);
    runUntil("reborn", [&] {
        // Tab 3 of the role sheet.
        if (!panels()->isPanelOpened("Panel_reborn")) {
            Widget* tab = find("Panel_role", "tab_3");
            if (tab) tab->doClickEventListener();
        }
        auto* t = dynamic_cast<engine::ui::Text*>(find("Panel_reborn", "txt_need"));
        return panels()->isPanelVisible("Panel_reborn") && t && !t->getString().empty();
    });
    EXPECT_GT(inkOf("Panel_reborn", "txt_need"), 0.05) << "the experience needed";
    EXPECT_GT(inkOf("Panel_reborn", "img_lvzs"), 0.1) << "the rebirth level";
    EXPECT_GT(inkOf("Panel_reborn", "list_shop"), 0.1) << "the shop rows";
    EXPECT_GT(inkOf("Panel_reborn", "btn_duihuan"), 0.05);
    EXPECT_FALSE(panels()->isPanelOpened("Panel_shizhuang")) << "one page of the sheet at a time";

    // The demo NPC's sale link: the server opens the dialog with its goods; one is chosen.
    bool asked = false, picked = false;
    runUntil("huishou", [&] {
        if (panels()->isPanelOpened("Panel_role")) panels()->close("Panel_role", true);
        if (!asked) {
            asked = true;
            net()->PushLuaTable("npc.huishou.onPanelData", platform::Json{{"actionid", "reqOpen"}}.dump());
        }
        Widget* touch = find("Panel_huishou", "box_touch");
        if (!touch || !panels()->isPanelVisible("Panel_huishou")) return false;
        if (!picked) {
            picked = true;
            touch->doClickEventListener();
            auto list = Com_listView::getWidget(find("Panel_huishou", "list_items"));
            if (list && !list->getItems().empty()) list->getItems()[0]->doClickEventListener();
        }
        return find("Panel_huishou", "box_num")->isVisible();
    });
    EXPECT_GT(inkOf("Panel_huishou", "txt_item"), 0.05) << "the chosen goods";
    EXPECT_GT(inkOf("Panel_huishou", "txt_input"), 0.05) << "the count";
    EXPECT_GT(inkOf("Panel_huishou", "txt_gold"), 0.05) << "the gold text";
    EXPECT_GT(inkOf("Panel_huishou", "btn_huishou"), 0.05);
}

TEST_F(DesktopItems, ItemSourceShadesTheSceneAndGetStrongerDrawsItsWays) {
    // A band along the screen's bottom and left edges, where the main screen and the map lie.
    const Size vs = director().getVisibleSize();
    const Rect band(0, 0, vs.width, 120), side(0, 0, 160, vs.height);
    runUntil("scene", [&] { return inGameWithBag(); });
    const double bright = shot_.brightness(band) + shot_.brightness(side);

    // The pop-up's own shade (opacity 120 of 255) darkens all that lies under it.
    runUntil("item_source", [&] {
        if (!panels()->isPanelOpened("Panel_item_source"))
            panels()->open("Panel_item_source", PanelEvent(testserver::script::demoPanelEvent("Panel_item_source")));
        return panels()->isPanelVisible("Panel_item_source");
    });
    const double shaded = shot_.brightness(band) + shot_.brightness(side);
    EXPECT_LT(shaded, bright * 0.7) << bright << " -> " << shaded;
    EXPECT_GT(shaded, bright * 0.35) << "shaded, not blacked out";
    EXPECT_GT(inkOf("Panel_item_source", "list_source"), 0.1) << "the ways";

    // The get-stronger screen with the ways of its first type from the test server.
    runUntil("bianqiang", [&] {
        if (panels()->isPanelOpened("Panel_item_source")) panels()->close("Panel_item_source", true);
        if (!panels()->isPanelOpened("Panel_bianqiang"))
            panels()->open("Panel_bianqiang", PanelEvent(testserver::script::demoPanelEvent("Panel_bianqiang")));
        Widget* list = find("Panel_bianqiang", "list_bq");
        return list && !list->getChildren().empty();
    });
    EXPECT_GT(inkOf("Panel_bianqiang", "list_types"), 0.1);
    EXPECT_GT(inkOf("Panel_bianqiang", "list_bq"), 0.1);
    EXPECT_GT(inkOf("Panel_bianqiang", "txt_title"), 0.02);
}

TEST_F(DesktopItems, TheRoleSheetsSkillsAndTitlesTabsWorkAgainstThePlayServer) {
    auto label = [&](const std::string& panel, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : std::string("<none>");
    };
    auto rowLevel = [&](int row) {
        auto grid = Com_listView::getWidget(find("Panel_skill", "list_action"));
        auto cells = grid ? grid->getItems() : std::vector<Widget*>{};
        auto* t = size_t(row) <= cells.size() && row >= 1
                      ? dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cells[size_t(row - 1)], "txt_btn_lv"))
                      : nullptr;
        return t ? t->getString() : std::string();
    };
    // Taps a control once, on the first frame that asks.
    auto tapOnce = [&](bool& done, const std::string& panel, const std::string& name) {
        if (done) return;
        done = true;
        if (Widget* w = find(panel, name)) w->doClickEventListener();
    };
    bool upgraded = false, wheel = false, titles = false;
    // The skills tab: the warrior's skills learned at entry and the server's answer for row 1.
    runUntil("skills", [&] {
        NetClient* n = inGameWithBag() ? net() : nullptr;
        if (!n || !n->state().m_netSkill.count(101)) return false;
        // The opening data of the function gate comes after the entry's skills.
        services::FunctionGate* gate = app_->session().layerManager()->functionGate();
        if (!gate || !gate->isOpen("Panel_skill", true)) return false;
        if (!panels()->isPanelOpened("Panel_role")) panels()->open("Panel_role", PanelEvent(platform::Json{{"tab", 2}}));
        return panels()->isPanelVisible("Panel_skill") && label("Panel_skill", "txt_progress") == "2/2";
    });
    EXPECT_EQ(label("Panel_skill", "txt_skillCD"), "技能CD: 1.5秒");
    EXPECT_EQ(rowLevel(1), "LV.1");
    EXPECT_GT(inkOf("Panel_skill", "list_action"), 0.1) << "the skill rows";
    EXPECT_GT(inkOf("Panel_skill", "box_upinfo"), 0.05) << "the next level and its costs";

    // The upgrade: the server raises the level and answers anew.
    runUntil("skills_up", [&] {
        tapOnce(upgraded, "Panel_skill", "btn_skillup");
        return rowLevel(1) == "LV.2";
    }, 10);

    // The key wheel with the server's keys.
    runUntil("skills_wheel", [&] {
        tapOnce(wheel, "Panel_skill", "btn_skillset");
        Widget* key = find("Panel_skill", "image1");
        Widget* icon = key ? Widget::seekWidgetByName(key, "imageskill") : nullptr;
        return icon && icon->isVisible() && panels()->isPanelVisible("Panel_skill");
    });
    EXPECT_GT(inkOf("Panel_skill", "box_skills"), 0.1) << "the keys";
    EXPECT_GT(inkOf("Panel_skill", "list_skillsets"), 0.1) << "the skills to drag";

    // The titles tab: the owned title first with its details.
    runUntil("titles", [&] {
        tapOnce(titles, "Panel_role", "tab_4");
        return panels()->isPanelVisible("Panel_chenghao") && label("Panel_chenghao", "txt_title") == "大善人";
    });
    EXPECT_FALSE(panels()->isPanelOpened("Panel_skill"));
    EXPECT_GT(inkOf("Panel_chenghao", "list_subTitle"), 0.1) << "the title images";
    EXPECT_GT(inkOf("Panel_chenghao", "txt_attr"), 0.05);
}

}  // namespace
