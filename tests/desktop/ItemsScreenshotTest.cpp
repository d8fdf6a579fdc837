// The bag, the role page and the warehouse in a real window, opened from the main screen of local
// play against the test server's play world (its demo bag), each frame saved and read back.
#include <gtest/gtest.h>

#include "LocalPlayShots.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/MyApp.h"
#include "app/Session.h"
#include "app/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/manager/TipsManager.h"
#include "app/ui/Com_tips.h"
#include "app/net/NetClient.h"
#include "app/scenes/SceneBase.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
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

}  // namespace
