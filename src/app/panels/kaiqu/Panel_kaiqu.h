#pragma once

#include <vector>

#include "app/manager/Panel.h"
#include "platform/Json.h"

namespace engine::ui {
class Widget;
}

// The server-opening menu: one row per page index the server lists in `list_kaiqu`, the chosen
// row's page opened beside the column and the other pages of the table closed. A choice is kept
// by list position (`curSelect`); rows keep their red dots until the next "freshRedInfo".
class Panel_kaiqu : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;
    void preClose() override;

    // The row buttons.
    std::vector<engine::ui::Widget*> getItems() const;
    int curSelect() const { return curSelect_; }

private:
    void showList(const platform::Json& result);
    void choose(int position);
    void freshRed(const platform::Json& red);

    std::vector<int> indices_;  // the page index of each row
    int curSelect_ = -1;        // the chosen list position; -1 none
};
