#pragma once

#include <cstdint>
#include <string>

// One item instance of the own bag, equipment, warehouse or stores, in the wire order of the item
// change notice (the show flag travels with the change event, not here).
struct NetItem {
    int32_t position = 0;
    int32_t mTypeID = 0;
    int32_t mDuraMax = 0;
    int32_t mDuration = 0;
    int32_t mItemFlags = 0;
    int32_t mNumber = 0;
    int16_t mLuck = 0;
    int16_t mProtect = 0;
    int32_t mSellPrice = 0;
    int32_t mCreateTime = 0;
    int32_t mZLevel = 0;
    int32_t mLock = 0;
    std::string mFrom;
    std::string mPlayer;
    std::string mTag;
    // Added by the client: 1 on own items, the real level on other players' and trade items.
    int32_t mLevel = 1;
    // Added values of trade and inspected items.
    int16_t mAddAC = 0, mAddMAC = 0, mAddDC = 0, mAddMC = 0, mAddSC = 0;
    int16_t mUpdAC = 0, mUpdMAC = 0, mUpdDC = 0, mUpdMC = 0, mUpdSC = 0;
    int16_t mAddHp = 0, mAddMp = 0;
};
