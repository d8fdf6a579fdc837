#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/panels/battle/BattleRules.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_tab.h"
#include "platform/Json.h"

// The boss screen: personal, wild and secret-realm bosses on three tabs, the chosen boss's look,
// drops and entry requirement, and the go buttons that ask the server to take the player there.
class Panel_boss : public Panel {
public:
    static constexpr const char* kEntry = "newgui.PanelBoss.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    int tabIndex() const { return tab_; }
    // The id of the selected boss.
    const platform::Json& selectIndex() const { return select_; }
    // The list's rows in the order shown.
    const std::vector<platform::Json>& rows() const { return rows_; }

private:
    bool selectTab(int tab);
    void showList(const platform::Json& reply);
    void selectRow(int row);
    void showDetails(const platform::Json& reply);
    void showWildButtons(const platform::Json& info, const platform::Json& reply);
    void showRefresh(double seconds);
    void armPersonal(bool alive);
    void showRealm(const platform::Json& entry);
    void sendWithParams(const char* action, const platform::Json& extra = platform::Json::object());

    std::unique_ptr<Com_tab> tabs_;
    int tab_ = 1;
    platform::Json select_ = 1;
    // The id whose details the screen shows or has asked for (the "open" reply carries boss 1's).
    platform::Json detailsOf_ = 1;
    std::vector<platform::Json> rows_;
    platform::Json lastOpen_ = platform::Json::object();
    std::shared_ptr<bool> personalAlive_ = std::make_shared<bool>(false);
    std::array<bool, 3> wildAlive_{};
    battle::RealmGo realmGo_ = battle::RealmGo::NoKeys;
    bool realmArmed_ = false;
};
