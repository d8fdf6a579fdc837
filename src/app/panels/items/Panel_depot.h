#pragma once

#include <cstdint>

#include "app/manager/Panel.h"
#include "app/panels/items/ItemScreens.h"
#include "platform/Json.h"

// The warehouse: the bag's items packed on one side and every shown warehouse position on the
// other, pages beyond the VIP's usable ones locked. Items move through the tips of each side; a
// button takes out as much as the bag has room for.
class Panel_depot : public Panel {
public:
    static constexpr int kRows = 5, kCols = 5;
    static constexpr double kRedrawDelay = 0.2;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

    const items::DepotPages& pages() const { return pages_; }

private:
    void drawBag();
    void drawDepot();
    void showBagPage();
    void showDepotPage();
    void restartRedraw();
    void takeOutAll(engine::ui::Widget* button);
    void bindButtons();

    items::DepotPages pages_;
    uint64_t redrawTimer_ = 0;
};
