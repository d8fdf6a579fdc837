#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Json.h"

#include "app/net/NetRecords.h"

// Trade area: face-to-face trade and its local record, shop pages, ranking pages, inspected
// players and the collect bar.
struct TradeState {
    std::string mTradeInviter;
    std::vector<NetItem> mThisChangeItems, mDesChangeItems, mChatTradeItemList;
    std::map<int, NetItem> mThisTradeItems, mDesTradeItems;  // by bag position
    std::vector<platform::Json> mTradeLocalRecord;
    TradeInfo mTradeInfo;
    TradeRecord mTradeRecord;
    // Shops
    int mVcoinShopNpcID = -1;
    ShopNpc mShopNpc;
    std::vector<ShopGood> mShopItemInfo;
    std::vector<ShopGood> mVcoinShopItem;
    int m_BestSellerNum = 0;
    // Ranking pages
    std::map<int, ChartPage> mChartData;  // by ranking type
    // Inspected players
    std::map<int, NetItem> mOthersItems;
    std::map<std::string, PlayerInfo> m_PlayerEquip;  // by player name
    std::string other_avatar_save;
    // Collect bar
    bool m_bCollecting = false;
    bool m_bReqCollect = false;
};
