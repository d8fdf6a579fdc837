#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/net/records/ItemDef.h"
#include "app/net/records/NetItem.h"
#include "platform/Json.h"

// Records of the network client's state. Each carries the fields its identity and reset need;
// the message area that fills a record adds the rest of its fields here.

struct NetCharacter {
    uint32_t mID = 0;
    int mType = 999;  // GHOST_THIS
    int mCloth = -1;
    int mWeapon = -1;
    int mMount = -1;
};

struct NetMap {
    std::optional<std::string> mMapID;
    std::optional<std::string> mLastMapID;
};

// One entry of the account's role list.
struct NetChar {
    std::string mName;
    int mJob = 0;
    int mGender = 0;
    int mLevel = 0;
    std::string mSeedName;
};

struct SuitAttr {
    int mID = 0;
};

struct NetFriend {
    std::string name;
    int title = 0;
    int online_state = 0;
    int gender = 0;
    int job = 0;
    int level = 0;
    int power = 0;
    std::string guild_name;
};

struct NetTask {
    int mTaskID = 0;
    int mFlags = 0;
    int mState = 0;
    int mParam1 = 0, mParam2 = 0, mParam3 = 0, mParam4 = 0;
    std::string mName;
    std::string mInfo;
};

struct MapConn {
    std::string mFromMap;
    std::string mToMap;
    int mX = 0, mY = 0;
};

struct MiniNpc {
    std::string mName;
    int mX = 0, mY = 0;
};

struct NetGuild {
    std::string mName;
};

struct ChartEntry {
    std::string mName;
    int mValue = 0;
};

// One queued notice of the notice lists.
struct NoticeMsg {
    std::string msg;
    int lv = 0;
};

struct ShopGood {
    int mTypeID = 0;
    int mPrice = 0;
};

struct NetChat {
    std::string mName;
    std::string mMsg;
    int mChannel = 0;
};

struct NetSkill {
    int mTypeID = 0;
    int mLevel = 0;
    int mExp = 0;
    int mParam1 = 0;
};

struct SkillDesp {
    int mTypeID = 0;
    std::string mName;
};

struct StatusDesp {
    int mKey = 0;  // status id x 1000 + level
};

struct ShortCut {
    int mType = 0;
    int mParam = 0;
};

struct GroupMember {
    std::string name;
    int level = 0;
    int job = 0;
    int gender = 0;
    int power = 0;
    int state = 0;
    int hp = 0;
    int mp = 0;
    std::string locateMap;
};

struct NearGroup {
    std::string mLeader;
};

struct NearPlayer {
    std::string mName;
};

struct TradeInfo {
    int mTradeGameMoney = 0;
    int mTradeVcoin = 0;
    int mTradeDesGameMoney = 0;
    int mTradeDesVcoin = 0;
    int mTradeSubmit = 0;
    int mTradeDesSubmit = 0;
    std::string mTradeTarget;
};

struct TradeRecord {
    int mTradeVcoin = 0;
    int mTradeDesVcoin = 0;
    std::string mTradeTarget;
};

struct PosAttr {
    int mPos = 0;
};

struct NetMail {
    int seed = 0;
    std::string title;
    std::string content;
    std::string date;
    bool isOpen = false;
    bool isReceive = false;
    int itemCount = 0;
    platform::Json item = platform::Json::array();
};

struct GuildGift {
    std::string mGiver;
    int mTime = 0;
};

// Per-actor side table of the client (attributes the native records do not keep).
struct NetAttrs {
    platform::Json values = platform::Json::object();
};
