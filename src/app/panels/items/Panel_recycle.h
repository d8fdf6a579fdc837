#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/manager/Panel.h"
#include "app/panels/items/RecycleRules.h"
#include "engine/ui/Widget.h"

class Com_item;
class Com_pageView;

// Equipment recycling: the recyclable bag items with the filters that preselect what is safe to
// give away, the recycle list with its reward preview, and one request that recycles the list.
// The screen changes no item: it follows the removals the server sends back.
class Panel_recycle : public Panel {
public:
    static constexpr int kBagRows = 5, kRecycleRows = 4, kCols = 4;
    static constexpr double kRedrawDelay = 0.2;
    static constexpr const char* kScript = "newgui.PanelRecycle.onPanelData";

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

    // For tests: the filters, the recycle list and the preselection of a position.
    const recycle::Filters& filters() const { return filters_; }
    const recycle::RecycleList& recycleList() const { return list_; }
    bool preselected(int pos) const;
    int redraws() const { return redraws_; }

private:
    int bagEnd() const;
    void computePreselection();
    void showBagItems();
    void showRecycleItems();
    void showPreview();
    void showListFilter();
    void insertFilterRows(size_t group, size_t at);
    void refreshCheckBoxes();
    void toggleGroup(size_t group, engine::ui::Widget* button);
    void putIn(engine::ui::Widget* button);
    void doRecycle(engine::ui::Widget* button);
    void playRecycleEffect(Com_item* cell);
    void takeOut(int pos);
    void handleItemChange(const platform::Json& e);
    std::shared_ptr<Com_pageView> bagGrid() const;
    std::shared_ptr<Com_pageView> recycleGrid() const;

    recycle::Filters filters_;
    std::vector<int> bagItems_;        // by slot: its position, or -999
    std::vector<bool> shouldSelect_;   // by position
    recycle::RecycleList list_;
    std::vector<bool> folded_;
    uint64_t redrawTimer_ = 0;
    int redraws_ = 0;
};
