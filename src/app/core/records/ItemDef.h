/*
 * Plain records for item types and their bonus definitions, with no logic beyond a comparison. The
 * int32 fields follow the order of the message, so moving, adding or removing one changes what a
 * reader or writer going by that order must do. Each number starts at 0, so a record that has not
 * been filled holds defined values. An ItemDef carries its bonus definitions in two vectors that
 * are not part of its 74 numbers.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One bonus definition of an item type: 37 int32 in wire order.
struct ItemPlusDef {
    int32_t mItemPlusDef = 0;
    int32_t mItemTypeID = 0;
    int32_t mNeedType = 0;
    int32_t mNeedParam1 = 0;
    int32_t mNeedParam2 = 0;
    int32_t mNeedParam3 = 0;
    int32_t mNeedParam4 = 0;
    int32_t mNeedParam5 = 0;
    int32_t mAC = 0;
    int32_t mACMax = 0;
    int32_t mMAC = 0;
    int32_t mMACMax = 0;
    int32_t mDC = 0;
    int32_t mDCMax = 0;
    int32_t mMC = 0;
    int32_t mMCMax = 0;
    int32_t mSC = 0;
    int32_t mSCMax = 0;
    int32_t mLuck = 0;
    int32_t mCurse = 0;
    int32_t mAccuracy = 0;
    int32_t mDodge = 0;
    int32_t mAntiMagic = 0;
    int32_t mAntiPosion = 0;
    int32_t mHpRecover = 0;
    int32_t mMpRecover = 0;
    int32_t mPosionRecover = 0;
    int32_t mMabiProb = 0;
    int32_t mMabiDura = 0;
    int32_t mDixiaoPres = 0;
    int32_t mFuyuanCd = 0;
    int32_t mFuyuanPres = 0;
    int32_t mMaxHP = 0;
    int32_t mMaxMP = 0;
    int32_t mMaxHPPres = 0;
    int32_t mMaxMPPres = 0;
    int32_t mHalfBaoji = 0;

    // Compares all 37 fields, the ids included, so two definitions with equal bonuses but
    // different mItemPlusDef values are not equal.
    bool operator==(const ItemPlusDef&) const = default;
};

// One item definition: two strings, then 74 int32, in wire order.
struct ItemDef {
    std::string mName;
    std::string mDesp;
    int32_t mTypeID = 0;
    int32_t mIconID = 0;
    int32_t mPrice = 0;
    int32_t mWeight = 0;
    int32_t mLastTime = 0;
    int32_t mDurationMax = 0;
    int32_t mNeedType = 0;
    int32_t mNeedParam = 0;
    int32_t mNeedReinLv = 0;
    int32_t mColor = 0;
    int32_t mNotips = 0;
    int32_t mResourceID = 0;
    int32_t mAC = 0;
    int32_t mACMax = 0;
    int32_t mMAC = 0;
    int32_t mMACMax = 0;
    int32_t mDC = 0;
    int32_t mDCMax = 0;
    int32_t mMC = 0;
    int32_t mMCMax = 0;
    int32_t mSC = 0;
    int32_t mSCMax = 0;
    int32_t mLuck = 0;
    int32_t mCurse = 0;
    int32_t mAccuracy = 0;
    int32_t mDodge = 0;
    int32_t mAntiMagic = 0;
    // Spelled differently from mAntiPosion in ItemPlusDef, as mPoisonRecover is from
    // mPosionRecover; code that handles both records needs each one's own names.
    int32_t mAntiPoison = 0;
    int32_t mHpRecover = 0;
    int32_t mMpRecover = 0;
    int32_t mPoisonRecover = 0;
    // The five fields from here to ZipNumber have no counterpart in ItemPlusDef. They help push
    // mMabiProb to the 37th int32 here, against the 28th there, so the shared bonuses cannot be
    // copied between the records as one block.
    int32_t SubType = 0;
    int32_t HPChange = 0;
    int32_t MPChange = 0;
    int32_t ZipType = 0;
    int32_t ZipNumber = 0;
    int32_t mMabiProb = 0;
    int32_t mMabiDura = 0;
    int32_t mDixiaoPres = 0;
    int32_t mFuyuanCd = 0;
    int32_t mFuyuanPres = 0;
    int32_t mHpMax = 0;
    int32_t mMpMax = 0;
    int32_t mHpMaxPres = 0;
    int32_t mMpMaxPres = 0;
    int32_t mNeedZsLevel = 0;
    int32_t mEquipLevel = 0;
    int32_t mEquipComp = 0;
    int32_t mEquipContribute = 0;
    int32_t mShowDest = 0;
    int32_t mAddPower = 0;
    int32_t mJob = 0;
    int32_t mGender = 0;
    int32_t mBaoji = 0;
    int32_t mDrop_luck = 0;
    int32_t mStackMax = 0;
    int32_t mAddFight = 0;
    int32_t mXishouProb = 0;
    int32_t mXishouPres = 0;
    int32_t mFantanProb = 0;
    int32_t mFantanPres = 0;
    int32_t mBaojiProb = 0;
    int32_t mBaojiPres = 0;
    int32_t mXixueProb = 0;
    int32_t mXixuePres = 0;
    int32_t mRandAC = 0;
    int32_t mRandMAC = 0;
    int32_t mRandDC = 0;
    int32_t mRandMC = 0;
    int32_t mRandSC = 0;
    int32_t mItemBg = 0;
    int32_t mItemHuishouExp = 0;
    int32_t mItemHuishouMoney = 0;
    int32_t mItemHuishouVcoin = 0;
    // Added by the client; empty when the definition arrives.
    std::vector<ItemPlusDef> mPlusA;
    // Held by value like mPlusA, so copying an ItemDef copies its bonus definitions too.
    std::vector<ItemPlusDef> mPlusB;
};
