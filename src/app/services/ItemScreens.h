#pragma once

// What the screens that take a bag item from the item tips' actions offer while they are open.
// Each is reached at call time: the provider in the live session (services::Provided), else the
// open screen of that registry key itself.
namespace services {

// "Panel_chat": appends the link of the bag item at this position to the input line.
class ChatItemInput {
public:
    virtual ~ChatItemInput() = default;
    virtual void addEquipToMsg(int pos) = 0;
};

// "Panel_trade": offers the bag item at this position in the running trade.
class TradeOffer {
public:
    virtual ~TradeOffer() = default;
    virtual void addItems(int pos) = 0;
};

// "Panel_fabao": shows a tab of the magic-weapon screen; false when the tab cannot be shown.
class MagicWeaponTabs {
public:
    virtual ~MagicWeaponTabs() = default;
    virtual bool selectTab(int index) = 0;
};

}  // namespace services
