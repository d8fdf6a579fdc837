#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/screen/AreaViews.h"
#include "app/services/ItemScreens.h"
#include "app/manager/Panel.h"

// The face-to-face trade: the unbound bag items to offer, four slots and yuanbao on each side,
// confirm (offer the yuanbao, then lock the own side) and cancel.
class Panel_trade : public Panel, public services::TradeOffer {
public:
    static constexpr int kSlots = 4;
    // The open trade window, or null.
    static Panel_trade* live();
    // The bag positions the window lists: every occupied bag slot whose item is not bound.
    static std::vector<int> tradablePositions(const screen::NetViews& net);

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;
    void onClose() override;

    // Offers the bag item at a position (the tips action "添加").
    void addItems(int pos) override;
    int equipNum() const { return mEquipNum; }
    // The typed own yuanbao (0 when empty).
    int typedVcoin() const;
    bool locked() const { return locked_; }
    void confirm();
    void cancel();

private:
    void onMoneyChange();
    void onItemChange();
    void openKeypad();
    void closeSelf();

    int mEquipNum = 0;
    std::set<int> offered_;
    bool locked_ = false;
    bool closing_ = false;
};
