/*
 * Switches the guild window between its tab screens and the guild browser, which are separate
 * panels opened and closed through the LayerManager. onOpen picks the side by the player's title,
 * and guild messages switch it later. Com_tab reports a chosen tab to selectTab, which swaps the
 * tab panels. Tab numbers run from 1 to 8, while kTabs is indexed from 0.
 */
#include <memory>
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/panels/guild/GuildKit.h"
#include "app/panels/guild/GuildRules.h"
#include "app/ui/Com_tab.h"

using namespace engine;
using platform::Json;

// The guild window: the eight tabs for a member, the browser for a player without a guild, and
// the switch between them as the membership changes.
class Panel_guild : public Panel {
public:
    NodePtr init(const PanelEvent&) override {
        NodePtr root = LayerManager::LoadWidget("uilayout/UI_guild.csb");
        // The bar stays hidden until showTabs, so a player without a guild never sees it.
        if (root)
            if (auto* bar = guild::at(root.get(), "guild_tabs")) bar->setVisible(false);
        return root;
    }

    void onOpen(const PanelEvent& event) override {
        // Registered before the title check, whose early return would otherwise leave a player in
        // the browser without the switch to the tabs after creating or joining a guild.
        listeners().addEventListener(Notify::EVENT_GUILD_MSG, [this](Event& e) {
            const std::string type = e.data.is_object() ? e.data.value("mType", std::string()) : std::string();
            if (type == "create" || type == "enter") {
                if (LayerManager* m = manager()) m->close("Panel_guild_all", true);
                showTabs(1);
            } else if (type == "quit") {
                // tabs_ is kept, so joining again reuses the same tab component.
                tabBar(false);
                closeTabs();
                if (LayerManager* m = manager()) m->open("Panel_guild_all");
            }
        });
        int tab = 1;
        if (event.has("tab") && event.data["tab"].is_number_integer()) tab = event.data["tab"].get<int>();
        // A tab out of range falls back to the first: 9 opens tab 1.
        if (tab < 1 || tab > 8) tab = 1;
        if (guild::ownTitle() < Const::GUILD_MEMBER) {
            if (LayerManager* m = manager()) m->open("Panel_guild_all");
            return;
        }
        showTabs(tab);
    }

    // The tab and browser panels are panels of their own, so they must be closed here along with
    // the window.
    void preClose() override {
        tabs_.reset();
        closeTabs();
        if (LayerManager* m = manager(); m && m->isPanelOpened("Panel_guild_all")) m->close("Panel_guild_all", true);
    }

private:
    void tabBar(bool on) {
        if (auto* bar = guild::at(getWidget(), "guild_tabs")) bar->setVisible(on);
    }

    // Builds the tab component on first use and then selects through it; the selection reaches
    // selectTab through the callback.
    void showTabs(int tab) {
        tabBar(true);
        if (!tabs_) {
            auto* bar = guild::at(getWidget(), "guild_tabs");
            if (!bar) return;
            tabs_ = std::make_unique<Com_tab>(bar, [this](int index, ui::Widget*) { return selectTab(index); }, 0);
        }
        tabs_->setSelected(tab);
    }

    bool selectTab(int index) {
        LayerManager* m = manager();
        if (!m || index < 1 || index > 8) return false;
        // The new tab is opened before the others are closed, so a failed open returns false and
        // leaves the current screen in place. Index 3 opens kTabs[2], the depot.
        if (!m->open(std::string(guild::kTabs[index - 1]))) return false;
        for (int i = 0; i < 8; ++i)
            if (i + 1 != index && m->isPanelOpened(std::string(guild::kTabs[i]))) m->close(std::string(guild::kTabs[i]), true);
        return true;
    }

    void closeTabs() {
        LayerManager* m = manager();
        if (!m) return;
        for (auto t : guild::kTabs)
            if (m->isPanelOpened(std::string(t))) m->close(std::string(t), true);
    }

    std::unique_ptr<Com_tab> tabs_;
};

CLIENT_REGISTER_PANEL(Panel_guild)
