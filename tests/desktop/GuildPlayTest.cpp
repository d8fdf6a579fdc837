// The guild window in local play, in a real window: a role without a guild sees the browser,
// applies to the largest guild, is accepted a moment later and the window turns to its tabs with
// the overview of the guild (GUILD_SCREENSHOT keeps that frame).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "PlayTouch.h"
#include "Screenshot.h"

#include <string>

#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/ui/Com_pageViewLarge.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

using desktoptest::control;
using desktoptest::touch;

std::string label(ui::Widget* w) {
    auto* t = dynamic_cast<ui::Text*>(w);
    return t ? t->getString() : "<none>";
}

std::string boxValue(const char* box) { return label(ui::Widget::seekWidgetByName(control("Panel_guild_info", box), "txt_value")); }

// The action text of the browser's row of that guild on the page shown.
ui::Widget* actionOf(const std::string& guild) {
    auto* pv = dynamic_cast<ui::PageView*>(control("Panel_guild_all", "page_guild"));
    if (!pv || pv->getPageCount() == 0) return nullptr;
    ui::Widget* page = pv->getPage(pv->getCurrentPageIndex());
    std::vector<Node*> todo{page};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->getChildren()) todo.push_back(c.get());
        if (n->getName() == "txt_name" && label(dynamic_cast<ui::Widget*>(n)) == guild && n->isVisible())
            return ui::Widget::seekWidgetByName(dynamic_cast<ui::Widget*>(n->getParent()), "txt_action");
    }
    return nullptr;
}

TEST(DesktopGuild, ApplyIsAcceptedAndTheOverviewShows) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("GUILD_SCREENSHOT", "guild", "guild", "guildlook", 3000));

    enum class Step { Entering, Browser, Applied, Overview, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    std::string action, name, leader, funds;
    play.every([&] {
        LayerManager* lm = LayerManager::current();
        if (!lm) return;
        switch (play.step) {
            case Step::Entering:
                if (play.wait < 150) return;
                // The server opens the guild system at level 8; this role is opened it at once.
                FrameworkModule::current()->funs().setOpenData({{"Panel_guild", {{"op", 1}, {"lv", 1}, {"init", 1}}}});
                lm->open("Panel_guild");
                play.go(Step::Browser);
                return;
            case Step::Browser:
                if (play.wait < 60) return;
                action = label(actionOf("龙腾四海"));
                touch(actionOf("龙腾四海"));
                play.go(Step::Applied);
                return;
            case Step::Applied:
                if (!lm->isPanelOpened("Panel_guild_info")) {
                    if (play.wait > 600) {
                        play.finish(Step::Done);
                    }
                    return;
                }
                play.go(Step::Overview);
                return;
            case Step::Overview:
                if (play.wait < 60) return;
                name = boxValue("box_name");
                leader = boxValue("box_huizhang");
                funds = boxValue("box_money");
                play.finish(Step::Done);
                return;
            case Step::Done: return;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(action, "申请加入");
    EXPECT_EQ(name, "龙腾四海");
    EXPECT_EQ(leader, "龙城少主");
    EXPECT_EQ(funds, "1200/3000");
    LayerManager* lm = LayerManager::current();
    ASSERT_TRUE(lm);
    EXPECT_FALSE(lm->isPanelOpened("Panel_guild_all")) << "the browser gave way to the tabs";
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
