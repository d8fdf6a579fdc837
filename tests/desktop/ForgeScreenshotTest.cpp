// The enhancement, gem inlay and synthesis screens in a real window, opened in local play against
// the test server's play world and its forge answers, each frame saved and read back.
#include <gtest/gtest.h>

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
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/scenes/SceneBase.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

using namespace engine;
using engine::ui::Widget;

namespace {

// Drives one role through three panels in a single run: the weapon gains a level, a gem is inlaid,
// and a button leads on to the synthesis rows. The lambda given to runUntil both acts and tests:
// it is written to be polled repeatedly, does its one-time clicks behind flags, and returns true
// once the wanted state can be seen. The checks after a wait then measure ink in widgets of the
// resulting frame. Stages depend on their order, since a later one starts from the panels the
// earlier one left open.
class DesktopForge : public desktoptest::LocalPlayShots {
protected:
    DesktopForge() : LocalPlayShots("FORGE_SCREENSHOTS", "forge", "smith") {}

    // net() is asked for once MainScene is current; before that n stays null and the && chain ends
    // without touching it. The item at -4 doubles as a sign that item data has arrived.
    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(-4);
    }
    // The role's level may be below the screens' opening levels: the gate is opened for them.
    void openGate() {
        // Builds one row per panel name and raises it as a FunManager "openData" push on the
        // client. net() is dereferenced unchecked, so inGame() has to be true first.
        platform::Json rows = platform::Json::object();
        for (const char* key : {"Panel_hecheng", "Panel_qianghua", "Panel_xiangqian"})
            rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        net()->DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                             {{"type", "FunManager"}, {"data", {{"cmd", "openData"}, {"data", rows}}}});
    }
    std::string textOf(const std::string& panel, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "<none>";
    }
};

TEST_F(DesktopForge, EnhancementInlayAndSynthesisDrawTheirCellsAndTexts) {
    // The enhancement screen: the strip, the current slot with its level, the costs.
    bool opened = false;
    runUntil("qianghua", [&] {
        if (!inGame()) return false;
        // The gate is opened before the panel is asked for. If open() returns null, opened stays
        // false and the next poll repeats both steps.
        if (!opened) {
            openGate();
            opened = panels()->open("Panel_qianghua") != nullptr;
        }
        return opened && panels()->isPanelVisible("Panel_qianghua") && textOf("Panel_qianghua", "txt_sucprob") != "";
    });
    EXPECT_EQ(textOf("Panel_qianghua", "atlas_qh"), "/0");
    auto* strip = dynamic_cast<engine::ui::ListView*>(find("Panel_qianghua", "list_equip"));
    // Stops the test here, because the strip is dereferenced below and again inside the next wait.
    // The pointer is used until Panel_qianghua is closed in the gem stage.
    ASSERT_TRUE(strip && strip->getItemCount() == 14u);
    EXPECT_GT(inkOf(strip->getItem(0)), 0.2) << "the worn weapon in cell 1";
    EXPECT_GT(inkOf(strip->getItem(1)), 0.1) << "the helmet's empty-slot picture";
    EXPECT_GT(inkOf("Panel_qianghua", "box_attr"), 0.1);
    EXPECT_GT(inkOf("Panel_qianghua", "txt_hasstone"), 0.02);
    EXPECT_GT(inkOf("Panel_qianghua", "listAttr"), 0.05) << "the attribute rows";
    EXPECT_GT(inkOf("Panel_qianghua", "list_allattr"), 0.05) << "the total-bonus lines";

    // One enhancement raises the weapon's level shown on the strip.
    bool tapped = false;
    runUntil("qianghua_up", [&] {
        // The flag is set before the click so that later polls don't click again. A second
        // enhancement could move the text from "+1" to "+2", and the exact comparison below would
        // then not match.
        if (!tapped) {
            tapped = true;
            find("Panel_qianghua", "btn_upgrade")->doClickEventListener();
        }
        // The cell is looked up afresh on each poll and its count text checked for null, so a cell
        // without its text just means another poll.
        auto* weapon = asItemCell(Widget::seekWidgetByName(strip->getItem(0), "Com_item"));
        return weapon && weapon->countText() && weapon->countText()->getString() == "+1";
    });
    EXPECT_GT(inkOf(strip->getItem(0)), 0.2);

    // The gem inlay screen: inlay from the gem store, the big cell and the gem slots.
    bool embedded = false;
    runUntil("xiangqian", [&] {
        // These steps test the current state instead of a flag, so repeating them on later polls
        // does no harm. From here on strip must not be used.
        if (panels()->isPanelOpened("Panel_qianghua")) panels()->close("Panel_qianghua", true);
        if (!panels()->isPanelOpened("Panel_xiangqian")) panels()->open("Panel_xiangqian");
        if (!panels()->isPanelVisible("Panel_xiangqian")) return false;
        // The click waits for the item at 3500 to be known to the client; until then embedded
        // stays false and the stage cannot finish.
        if (!embedded && net()->getNetItem(3500)) {
            embedded = true;
            find("Panel_xiangqian", "btn_embed")->doClickEventListener();
        }
        auto* slot = find("Panel_xiangqian", "img_xqpos1");
        auto* gem = slot ? asItemCell(slot->getChildByName("Com_item")) : nullptr;
        // A non-zero type id shows that the slot's cell has an item to draw. Waiting for
        // Panel_mask to close keeps the frame from being taken while that panel is open.
        return embedded && gem && gem->drawnTypeId() && !panels()->isPanelOpened("Panel_mask");
    });
    EXPECT_GT(inkOf("Panel_xiangqian", "img_chose"), 0.2) << "the weapon in the big cell";
    EXPECT_GT(inkOf("Panel_xiangqian", "img_xqpos1"), 0.2) << "an inlaid gem";
    EXPECT_GT(inkOf("Panel_xiangqian", "img_xqpos3"), 0.1) << "a locked slot";
    EXPECT_GT(inkOf("Panel_xiangqian", "list_bag"), 0.05) << "the gem store";
    EXPECT_GT(inkOf("Panel_xiangqian", "btn_embed"), 0.05);

    // The gem-synthesis button leads to the gem tab: twelve rows with names and counts.
    bool toSynthesis = false;
    runUntil("hecheng", [&] {
        // The click comes before the visibility test because Panel_hecheng is never opened
        // directly here: the button on the still open gem panel has to bring it up.
        if (!toSynthesis) {
            toSynthesis = true;
            find("Panel_xiangqian", "btn_hcbs")->doClickEventListener();
        }
        if (!panels()->isPanelVisible("Panel_hecheng")) return false;
        auto grid = Com_listView::getWidget(find("Panel_hecheng", "list_hc"));
        // Twelve rows alone are not enough: the first row's name must be filled too, or the text
        // checks below could measure an empty label.
        if (!grid || grid->getItems().size() != 12u) return false;
        auto* name = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(grid->getItems()[0], "txt_itemname"));
        return name && !name->getString().empty();
    });
    // The grid found in the lambda was local to it, so it is looked up again. rows[0] relies on
    // the wait having ended with twelve rows.
    auto rows = Com_listView::getWidget(find("Panel_hecheng", "list_hc"))->getItems();
    EXPECT_GT(inkOf(Widget::seekWidgetByName(rows[0], "item_hc")), 0.2) << "the target gem's cell";
    EXPECT_GT(inkOf(Widget::seekWidgetByName(rows[0], "txt_itemname")), 0.05);
    EXPECT_GT(inkOf(Widget::seekWidgetByName(rows[0], "txt_desp")), 0.05);
    EXPECT_GT(inkOf(Widget::seekWidgetByName(rows[0], "btnMerge")), 0.05);
    EXPECT_GT(inkOf("Panel_hecheng", "tab_4"), 0.05);
}

}  // namespace
