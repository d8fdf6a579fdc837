#pragma once

#include <set>
#include <string>

#include "app/manager/Panel.h"
#include "platform/Json.h"

// The activity-module hub: the server's running activities as tab rows; the chosen row's page
// opens beside it with the row's script and closes on a switch of row or with the hub.
class Panel_module_activity : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;
    void onClose() override;

private:
    void showList(const platform::Json& reply);
    void select(const platform::Json& row);
    void showRedDots(const platform::Json& redData);
    void closeListedPages();

    platform::Json actFlag_;           // null: opened without one
    platform::Json rows_ = platform::Json::array();  // the last list shown, sorted
    platform::Json selInd_;            // null: none selected yet
    std::set<std::string> opened_;     // every page this hub opened
};
