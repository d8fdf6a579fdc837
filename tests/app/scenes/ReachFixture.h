#pragma once

// Local play as a finger reaches the screens: the main screen's buttons brought into view and
// tapped, controls of open screens tapped, for the accounts of each stage.
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "app/game/game.h"
#include "app/manager/FunManager.h"
#include "app/manager/LayerManager.h"
#include "app/services/MainScreen.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/ui/Widget.h"

namespace reach {

using engine::ui::Widget;

// The main screen's buttons: the layer that holds each and the screen it opens.
struct Button {
    const char* layer;
    const char* name;
    const char* screen;
};
inline constexpr Button kButtons[] = {
    {"minibottom", "btn_role", "Panel_role"},       {"minibottom", "btn_bag", "Panel_bag"},
    {"minibottom", "btn_qh", "Panel_qianghua"},     {"minibottom", "btn_hc", "Panel_hecheng"},
    {"minibottom", "btn_wing", "Panel_wing"},       {"minibottom", "btn_huwei", "Panel_hero"},
    {"minibottom", "btn_huti", "Panel_huti"},       {"minibottom", "btn_set", "Panel_set"},
    {"minibottom", "btn_chongzhi", "Panel_chongzhi"}, {"minibottom", "btn_guild", "Panel_guild"},
    {"minibottom", "btn_xs", "Panel_blood"},        {"minibottom", "btn_sd", "Panel_dun"},
    {"minibottom", "btn_xq", "Panel_xiangqian"},    {"minibottom", "btn_gx", "Panel_gongxun"},
    {"minibottom", "btn_tejie", "Panel_tejie"},     {"minibottom", "btn_fabao", "Panel_fabao"},
    {"minibottom", "btn_friend", "Panel_friend"},   {"minibottom", "btn_group", "Panel_group"},
    {"minibottom", "btn_mail", "Panel_mail"},
    {"minitop", "btn_fuliDown", "Panel_download"},  {"minitop", "btn_zzun", "Panel_zhizun"},
    {"minitop", "btn_xunbao", "Panel_lottery"},     {"minitop", "btn_fuli", "Panel_fuli"},
    {"minitop", "btn_mrhd", "Panel_activity"},      {"minitop", "btn_hequ", "Panel_hequ"},
    {"minitop", "btn_kaiqu", "Panel_kaiqu"},        {"minitop", "btn_shop", "Panel_shop"},
    {"minitop", "btn_moduleact", "Panel_module_activity"}, {"minitop", "btn_sczb", "Panel_shacheng"},
    {"minitop", "btn_rcrw", "Panel_richang"},       {"minitop", "btn_jylz", "Panel_explianzhi"},
    {"minitop", "btn_timed", "Panel_timedtask"},    {"minitop", "btn_shouchong", "Panel_shouchong"},
    {"minitop", "btn_expbottle", "Panel_expbottle"}, {"minitop", "btn_tumo", "Panel_tumo"},
    {"minitop", "btn_rank", "Panel_rank"},          {"minitop", "btn_jfshop", "Panel_jifenshop"},
    {"minitop", "btn_boss", "Panel_boss"},
};

struct Reach : localplay::LocalPlay {
    LayerManager& layers() { return *LayerManager::current(); }
    Widget* control(const std::string& layer, const std::string& name) {
        auto* root = dynamic_cast<Widget*>(layers().getWidgetByName(layer));
        return root ? Widget::seekWidgetByName(root, name) : nullptr;
    }
    // The box of the bottom bar that holds a button ("" for the bar itself).
    static std::string boxOf(Widget* w) {
        for (engine::Node* n = w ? w->getParent() : nullptr; n; n = n->getParent())
            if (n->getName() == "box_duanzao" || n->getName() == "box_social") return n->getName();
        return {};
    }
    static bool shown(Widget* w) {
        for (engine::Node* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    void touch(Widget* w) {
        const engine::Vec2 c = w->convertToWorldSpace({w->getContentSize().width / 2, w->getContentSize().height / 2});
        engine::director().eventDispatcher().touchBegan(0, c);
        engine::director().eventDispatcher().touchEnded(0, c);
    }
    // Brings the button into view as a player would (the bar unfolded, its box opened) and taps it.
    // False when the button cannot be seen.
    bool reachAndTap(const Button& b) {
        Widget* w = control(b.layer, b.name);
        if (!w) return false;
        if (std::string(b.layer) == "minibottom") {
            services::bottomBar()->setToState("unfold");
            play_until([] { return false; }, 300);
            const std::string box = boxOf(w);
            // Its box toggles at each tap of its button: a second tap when the first closed it.
            for (int tries = 0; !box.empty() && tries < 2 && !shown(w); ++tries) {
                touch(control("minibottom", box == "box_duanzao" ? "btn_duanzao" : "btn_social"));
                play_until([&] { return shown(w); }, 1000);
            }
        } else {
            services::topBar()->setBoxVisibleByBtn(b.name, true);
            play_until([] { return false; }, 300);
        }
        if (!shown(w)) return false;
        touch(w);
        return true;
    }
    // `connected` runs once, as soon as the client has its network client (before the world).
    void enterAs(const std::string& account, const std::function<void()>& connected = {}) {
        game::vars().mAccount = account;
        app->run();
        bool told = !connected;
        ASSERT_TRUE(play_until([&] {
            if (!told && app->session().netClient()) {
                told = true;
                connected();
            }
            return app->currentSceneName() == "MainScene" && me() && avatar();
        }, 20000)) << app->currentSceneName();
        ASSERT_TRUE(play_until([] { return FunManager::current() && FunManager::current()->isOpen("Panel_skill", true); },
                               5000));
        ASSERT_TRUE(play_until([&] { return control("minitop", "btn_boss") && services::bottomBar(); }, 5000));
        play_until([] { return false; }, 1000);
    }
    // The button of the main screen that opens a screen, or null.
    static const Button* buttonOf(const std::string& screen) {
        for (const Button& b : kButtons)
            if (screen == b.screen) return &b;
        return nullptr;
    }
    // A control by name inside an open screen's tree.
    Widget* inScreen(const std::string& screen, const std::string& name) { return control(screen, name); }
    // Taps each button; the screens it opened and those the gate refused.
    std::pair<std::set<std::string>, std::set<std::string>> walk() {
        std::set<std::string> opened, refused;
        for (const Button& b : kButtons) {
            EXPECT_TRUE(reachAndTap(b)) << b.name << ": not in view";
            if (play_until([&] { return layers().isPanelOpened(b.screen); }, 3000)) opened.insert(b.screen);
            else refused.insert(b.screen);
            // Back to the bare main screen for the next one.
            layers().close(b.screen, true);
            play_until([&] { return !layers().isPanelOpened(b.screen); }, 1000);
            for (const char* stray : {"Panel_fun_open", "Panel_skill_open", "Panel_guide", "Panel_weakguide"})
                if (layers().isPanelOpened(stray)) layers().close(stray, true);
        }
        return {opened, refused};
    }
};

}  // namespace reach
