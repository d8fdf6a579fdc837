#pragma once

#include <cstdint>
#include <memory>

#include "app/manager/Panel.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

class Com_pageView;

// The bag: all 120 bag positions as 3 pages of 4 x 10 item cells (cell k shows position k), the
// locked slots with their purchase prompt, the money, and the buttons that sort the bag and lead
// to the quick-buy shop, recycling and the warehouse. Also the two magic-weapon boost prompts.
class Panel_bag : public Panel {
public:
    static constexpr int kRows = 4, kCols = 10;
    static constexpr double kArrowDelay = 0.2;

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void handlePanelData(const platform::Json& data) override;

private:
    void buildGrid();
    void drawCell(engine::ui::Widget* cell, int pos);
    void showPage();
    void showMoney();
    void restartArrows();
    void refreshArrows();
    void askToBuySlots();
    void offerBoost(const platform::Json& push, bool book);
    void bindButtons();
    std::shared_ptr<Com_pageView> grid() const;

    uint64_t arrowTimer_ = 0;
};
