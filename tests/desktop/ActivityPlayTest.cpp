// The activity hub in local play, in a real window: the top bar's button opens the hub, whose
// ranking claims its place reward; the tier page of the hub's third row claims its first tier.
// The frame is saved for a look (ACTIVITY_SCREENSHOT keeps it).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "PlayTouch.h"
#include "Screenshot.h"

#include <string>
#include <vector>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/ui/Com_listView.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "testserver/GameServer.h"

using namespace engine;

namespace {

using desktoptest::control;
using desktoptest::touch;

// The rows of a page's list, in order.
std::vector<ui::Widget*> rowsOf(const char* panel, const char* list) {
    auto grid = Com_listView::getWidget(control(panel, list));
    std::vector<ui::Widget*> out;
    if (grid)
        for (ui::Widget* w : grid->getItems())
            if (w && w->isVisible()) out.push_back(w);
    return out;
}

std::string titleOf(ui::Widget* row) {
    auto* b = dynamic_cast<ui::Button*>(ui::Widget::seekWidgetByName(row, "btn_get"));
    return b ? b->getTitleText() : "<none>";
}

TEST(DesktopActivity, TheHubFromTheTopBarShowsARankingAndClaimsATier) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    // A role of level 80 heads the level ranking (its leader stands at 62) and claims place 1.
    ASSERT_TRUE(w.open("ACTIVITY_SCREENSHOT", "activity", "activity hub", "master", 3000));

    enum class Step { Entering, HubOpen, RankClaimed, TierOpen, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    std::string rankBefore, rankAfter, tierBefore, tierLast;
    bool hubOpened = false;
    play.every([&] {
        LayerManager* lm = LayerManager::current();
        if (!lm) return;
        switch (play.step) {
            case Step::Entering:
                if (play.wait < 150) return;  // the top bar's answers
                if (!touch(control("minitop", "btn_moduleact"))) return;
                play.go(Step::HubOpen);
                return;
            case Step::HubOpen: {
                if (play.wait < 40) return;
                hubOpened = lm->isPanelOpened("Panel_module_activity");
                auto rows = rowsOf("Panel_module_rank", "list_data");
                if (rows.size() < 2) return;
                rankBefore = titleOf(rows[0]);
                touch(ui::Widget::seekWidgetByName(rows[0], "btn_get"));
                play.go(Step::RankClaimed);
                return;
            }
            case Step::RankClaimed: {
                if (play.wait < 40) return;
                auto rows = rowsOf("Panel_module_rank", "list_data");
                if (rows.size() >= 2) rankAfter = titleOf(rows[0]);
                auto tabs = rowsOf("Panel_module_activity", "list_activity");
                if (tabs.size() < 3) return;
                touch(tabs[2]);
                play.go(Step::TierOpen);
                return;
            }
            case Step::TierOpen: {
                auto rows = rowsOf("Panel_module_leijijh", "list_data");
                if (play.wait == 40 && !rows.empty()) {
                    tierBefore = titleOf(rows[0]);
                    touch(ui::Widget::seekWidgetByName(rows[0], "btn_get"));
                }
                if (play.wait < 100) return;
                if (!rows.empty()) tierLast = titleOf(rows.back());
                play.finish(Step::Done);
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_TRUE(hubOpened);
    EXPECT_EQ(rankBefore, "领 取");
    EXPECT_EQ(rankAfter, "已领取");
    EXPECT_EQ(tierBefore, "领 取");
    EXPECT_EQ(tierLast, "已领取") << "the claimed tier sank to the bottom";
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
