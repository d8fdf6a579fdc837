// The server-opening menu in a real window, opened from the top bar in local play against the
// test server's answers: the row column with the gift-pack page, a pack bought, then the race
// and the cumulative recharge page with their claims answered by the server.
#include <gtest/gtest.h>

#include "LocalPlayShots.h"

#include <string>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/panels/kaiqu/Panel_kaiqu.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;

namespace {

class DesktopKaiqu : public desktoptest::LocalPlayShots {
protected:
    DesktopKaiqu() : LocalPlayShots("KAIQU_SCREENSHOTS", "kaiqu", "server-opening event") {}

    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(-4);
    }
    std::vector<Widget*> rows(const std::string& panel, const std::string& list) {
        auto grid = Com_listView::getWidget(find(panel, list));
        return grid ? grid->getItems() : std::vector<Widget*>{};
    }
    std::string titleOf(Widget* w) {
        auto* b = dynamic_cast<engine::ui::Button*>(w);
        return b ? b->getTitleText() : "<none>";
    }
    // The page's data has arrived: a label the data fills is not empty.
    bool drawn(const std::string& panel, const std::string& name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t && !t->getString().empty();
    }
    Panel_kaiqu* menu() { return panels() ? dynamic_cast<Panel_kaiqu*>(panels()->getPanelByName("Panel_kaiqu")) : nullptr; }
};

TEST_F(DesktopKaiqu, TheTopBarOpensTheMenuAndPagesClaim) {
    bool tapped = false;
    runUntil("kaiqu_libao", [&] {
        if (!inGame()) return false;
        Widget* button = find("minitop", "btn_kaiqu");
        if (!tapped && button && button->isVisible()) {
            tapped = true;
            button->doClickEventListener();
        }
        Widget* pack = find("Panel_kaiqu_libao", "btn_libao");
        return tapped && pack && panels()->isPanelVisible("Panel_kaiqu_libao") && pack->isBright();
    });
    ASSERT_NE(menu(), nullptr);
    auto items = menu()->getItems();
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(titleOf(items[0]), "开服礼包");
    EXPECT_GT(inkOf(items[0]), 0.1);
    EXPECT_GT(inkOf("Panel_kaiqu_libao", "list_libao"), 0.1) << "the pack's cells";

    // Buying pack 1: the server pushes the page again with its stamp.
    bool bought = false;
    runUntil("kaiqu_bought", [&] {
        if (!bought) {
            bought = true;
            find("Panel_kaiqu_libao", "btn_libao")->doClickEventListener();
        }
        Widget* stamp = find("Panel_kaiqu_libao", "img_lq1");
        return stamp && stamp->isVisible();
    });

    // The race on server day 3: day 1's all-players reward claimed, its button dimmed by the server.
    bool chosen = false, claimed = false;
    runUntil("kaiqu_jingji", [&] {
        if (!chosen) {
            chosen = true;
            menu()->getItems()[1]->doClickEventListener();
        }
        Widget* all = find("Panel_kaiqu_jingji", "box_1");
        all = all ? Widget::seekWidgetByName(all, "btn_all") : nullptr;
        if (!claimed && drawn("Panel_kaiqu_jingji", "txt_kaiqu") && all && all->isBright()) {
            claimed = true;
            all->doClickEventListener();
        }
        return claimed && all && !all->isBright();
    });
    EXPECT_GT(inkOf("Panel_kaiqu_jingji", "box_3"), 0.1) << "the centre card";

    // Cumulative recharge: the first open tier claimed, shown claimed after the server's push.
    bool opened = false, got = false;
    runUntil("kaiqu_leiji", [&] {
        if (!opened) {
            opened = true;
            menu()->getItems()[3]->doClickEventListener();
        }
        auto tiers = rows("Panel_kaiqu_leiji", "list_leiji");
        Widget* get = tiers.empty() ? nullptr : Widget::seekWidgetByName(tiers[0], "btn_get");
        if (!got && drawn("Panel_kaiqu_leiji", "txt_leiji_num") && get && get->isBright()) {
            got = true;
            get->doClickEventListener();
        }
        auto now = rows("Panel_kaiqu_leiji", "list_leiji");
        return got && now.size() == 4 && titleOf(Widget::seekWidgetByName(now.back(), "btn_get")) == "已领取";
    });
}

}  // namespace
