#pragma once

#include <memory>

#include "app/manager/Panel.h"
#include "platform/Json.h"

class Com_tab;

// The welfare centre: the server's tabs in `list_fuli`, each opening one page beside it. A page
// that opens closes the other pages of the fixed list; one that does not (gate, unregistered,
// still closing) leaves the centre as it was. The tab rows' red dots follow the last
// "freshRedInfo", applied again after every rebuild and selection.
class Panel_fuli : public Panel {
public:
    Panel_fuli();
    ~Panel_fuli() override;
    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& d) override;
    void preClose() override;

private:
    void showList(const platform::Json& reply);
    bool select(int index);
    void applyRedDots();

    platform::Json rows_ = platform::Json::array();  // the tab rows shown
    platform::Json red_ = platform::Json::array();   // the last red-dot list
    std::unique_ptr<Com_tab> tabs_;
};
