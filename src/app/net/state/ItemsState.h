#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/net/NetRecords.h"

// Items area: the bag and worn items, item definitions and the requests for them in flight.
struct ItemsState {
    std::map<int, NetItem> mItems;
    std::map<int, ItemDef> mItemDesp;
    // The second key of every definition: its name, to its type id (the later one of a name wins).
    std::map<std::string, int, std::less<>> mItemDespNames;
    // Definition requests in flight, by key, with the time they were sent.
    std::map<int, int64_t> defRequestsById_;
    std::map<std::string, int64_t, std::less<>> defRequestsByName_;
    // Bonus definitions that arrived before their item's definition, by item type.
    std::map<int, std::vector<ItemPlusDef>> pendingPlusDefs_;
    std::vector<NetItem> recycleItems;
    int mBagSlotAdd = 0;
    int mDepotSlotAdd = 0;
    int mBagMaxSlot = 0;
    // Requests in flight.
    int mUseItemSendTag = 0;
    bool m_upgradeFlag = false;
};
