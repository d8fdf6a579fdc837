// The welfare centre in a real window, opened in local play against the test server's welfare
// answers: the tab column and the sign-in page with its tiers, then a sign-in that the server
// answers with the new state.
#include <gtest/gtest.h>

#include "LocalPlayShots.h"

#include <string>

#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using engine::ui::Widget;

namespace {

class DesktopFuli : public desktoptest::LocalPlayShots {
protected:
    DesktopFuli() : LocalPlayShots("FULI_SCREENSHOTS", "fuli", "welfare") {}

    bool inGame() {
        NetClient* n = app_->currentSceneName() == "MainScene" ? net() : nullptr;
        return n && panels() && n->getNetItem(-4);
    }
    // The role's level may be below the pages' opening levels: the gate is opened for them.
    void openGate() {
        // Covers ten pages in one push, raised on the client through its own event dispatch. It
        // has to come before the panel is opened, and it needs a live net().
        platform::Json rows = platform::Json::object();
        for (const char* key : {"Panel_fuli_qiandao", "Panel_fuli_fifteen", "Panel_fuli_online", "Panel_fuli_lixian",
                                "Panel_fuli_boss", "Panel_fuli_caishen", "Panel_fuli_guildgift", "Panel_fuli_huoyue",
                                "Panel_fuli_shacheng", "Panel_fuli_shouji"})
            rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        net()->DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA,
                             {{"type", "FunManager"}, {"data", {{"cmd", "openData"}, {"data", rows}}}});
    }
    std::vector<Widget*> rows(const std::string& panel, const std::string& list) {
        // A list that isn't there yet gives an empty vector, which callers must test before
        // indexing.
        auto grid = Com_listView::getWidget(find(panel, list));
        return grid ? grid->getItems() : std::vector<Widget*>{};
    }
    std::string titleOf(const std::string& panel, const std::string& name) {
        auto* b = dynamic_cast<engine::ui::Button*>(find(panel, name));
        return b ? b->getTitleText() : "<none>";
    }
};

TEST_F(DesktopFuli, TheCentreShowsItsTabsAndTheSignInPage) {
    bool opened = false;
    runUntil("fuli_qiandao", [&] {
        if (!inGame()) return false;
        // opened turns true when open() returns a panel; after a null the gate push and the open
        // are tried again on the next poll.
        if (!opened) {
            openGate();
            opened = panels()->open("Panel_fuli") != nullptr;
        }
        auto tiers = rows("Panel_fuli_qiandao", "list_qiandao");
        // The empty test guards tiers[0]. Waiting for text in the first tier means the rows are
        // filled, not merely created.
        auto* times = tiers.empty() ? nullptr : dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(tiers[0], "txt_times"));
        return opened && panels()->isPanelVisible("Panel_fuli_qiandao") && times && !times->getString().empty();
    });
    auto tabs = rows("Panel_fuli", "list_fuli");
    // An assertion rather than an expectation, since tabs[0] and tabs[5] are indexed next.
    ASSERT_GE(tabs.size(), 10u);
    EXPECT_GT(inkOf(tabs[0]), 0.1) << "the selected tab and its title";
    EXPECT_GT(inkOf(tabs[5]), 0.1);
    auto tiers = rows("Panel_fuli_qiandao", "list_qiandao");
    ASSERT_EQ(tiers.size(), 4u);
    EXPECT_GT(inkOf(Widget::seekWidgetByName(tiers[0], "list_award")), 0.1) << "the reward cells";
    EXPECT_GT(inkOf(Widget::seekWidgetByName(tiers[0], "btn_get")), 0.1);
    EXPECT_GT(inkOf("Panel_fuli_qiandao", "img_daily"), 0.1) << "the daily gift's cell";
    EXPECT_GT(inkOf("Panel_fuli_qiandao", "btn_qiandao"), 0.1);
    EXPECT_EQ(titleOf("Panel_fuli_qiandao", "btn_qiandao"), "签到");

    // Signing in: the server pushes the page again, signed.
    bool tapped = false;
    runUntil("fuli_signed", [&] {
        // Clicks once, then keeps polling for the new title. The comparison is exact because "已签到"
        // contains the old title "签到", so a substring search for the old one would match both
        // states.
        if (!tapped) {
            tapped = true;
            find("Panel_fuli_qiandao", "btn_qiandao")->doClickEventListener();
        }
        return titleOf("Panel_fuli_qiandao", "btn_qiandao") == "已签到";
    });
    EXPECT_GT(inkOf("Panel_fuli_qiandao", "txt_qiandao"), 0.02);
}

}  // namespace
