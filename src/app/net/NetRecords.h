#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "platform/Json.h"

// Records of the network client's state. Each carries the fields its identity and reset need;
// the message area that fills a record adds the rest of its fields here.

// The own character's attributes of the attribute notice, in wire order.
struct CharAttrs {
    int32_t mHpMax = 0, mMpMax = 0, mMaxBurden = 0, mProtect = 0, mMaxLoad = 0, mLoad = 0, mMaxBrawn = 0, mBrawn = 0;
    int32_t mMaxAC = 0, mAC = 0, mMaxMAC = 0, mMAC = 0, mMaxDC = 0, mDC = 0, mMaxMC = 0, mMC = 0, mMaxSC = 0, mSC = 0;
    int32_t mAccuracy = 0, mDodge = 0, mDropProb = 0, mDoubleAttProb = 0, mTotalUpdLevel = 0, mFightPoint = 0;
    int32_t mLuck = 0, mHonor = 0, mXishou = 0, critProb = 0, critPoint = 0, tenacity = 0, mAddHarm = 0, mSubHarm = 0;
    int32_t mMabi_prob = 0, mMabi_dura = 0, mReliveProb = 0, mReliveHp = 0, mReliveCD = 0, mReplaceHp = 0;
    int32_t mPveAdd = 0, mDamageSub = 0;
};

struct NetCharacter {
    uint32_t mID = 0;
    int mType = 999;  // GHOST_THIS
    int mCloth = -1;
    int mWeapon = -1;
    int mMount = -1;
    // Absent until their message has arrived.
    std::optional<CharAttrs> attrs;
    std::optional<double> mCurExperience, mCurrentLevelMaxExp;
    std::optional<int32_t> ExperienceChangeValue, mExpChangeFlag;
    std::optional<int32_t> mLevel, zsLv;
    std::optional<double> mGameMoney, mGameMoneyBind;
    std::optional<int32_t> mVCoin, mVCoinBind;
    // Written by the guild, team and guild-activity areas.
    std::string mGuildName;
    int mGuildTitle = 0;
    std::string mGroupID;
    int mGroupPickMode = 0;
    std::string mGroupName;
    std::string mGroupLeader;
    int num_enter = 0;
};

struct NetMap {
    std::optional<std::string> mMapID;
    std::optional<std::string> mLastMapID;
    int32_t mMiniMapID = 0;
    std::string mMapFile;
    std::string mMapRes;
    std::string mName;
};

struct KuafuInfo {
    std::string ticket;
    std::string loginid;
    std::string charname;
    std::string kuafuip;
    std::string kuafuport;
    std::string kuafuparam;
    int ticketseed = 0;
    std::string localip;
    std::string localport;
    std::string localPTID;
    std::string localServerID;
    std::string localArea;
};

// One entry of the account's role list, fields in wire order.
struct NetChar {
    int mLevel = 0;
    int mJob = 0;
    int mGender = 0;
    int mOnline = 0;
    std::string mName;
    std::string mSeedName;  // role key, sent back with the enter-game request
    int mCloth = 0;
    int mWeapon = 0;
    int mFashionCloth = 0;
    int mFashionWeapon = 0;
    int mWing = 0;
    int mCreatetime = 0;
    int mLvChangeTime = 0;
    int mVIP = 0;
    int mFlag = 0;
    std::string mSeedID;  // role id
};

struct SuitAttr {
    int mTzid = 0;
    int mAC = 0, mACMax = 0, mMAC = 0, mMACMax = 0, mDC = 0, mDCMax = 0, mMC = 0, mMCMax = 0, mSC = 0, mSCMax = 0;
    int mHppres_zs = 0, mHppres_fs = 0, mHppres_ds = 0, mProtect = 0;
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
    int mParam_1 = 0, mParam_2 = 0, mParam_3 = 0, mParam_4 = 0;
    std::string mName;
    // The decoded task description.
    platform::Json mInfo = platform::Json::object();
};

struct MapConn {
    std::string mMapID;
    std::string mDesMapID;
    std::string mDesMapName;
    int mFromX = 0, mFromY = 0;
    int mDesX = 0, mDesY = 0;
    int mSize = 0;
};

struct MiniNpc {
    std::string mMapID;
    std::string mNpcName;
    std::string mNpcShortName;
    int mX = 0, mY = 0;
    int mDirectFlyID = 0;
    int mShowNpcFlag = 0;
    int mNum = 0;
};

// One member or applicant of a guild, fields in wire order.
struct GuildMember {
    std::string nick_name;
    int title = 0;
    int online = 0;
    int gender = 0;
    int job = 0;
    int level = 0;
    int fight = 0;
    int guildpt = 0;
    int entertime = 0;  // Unix seconds of the last entry into the game
    int dailyspt = 0;
};

struct NetGuild {
    std::string mName;
    int mMemberNumber = 0;
    std::string mDesp;
    int mMasterLevel = 0;
    int entering = 0;
    std::string mLeader;
    int mLevelGuild = 0;
    int mGuildExp = 0;
    int mGuildMaxMember = 0;
    std::string mNotice;
    std::string mGuildSeedId;
    int mGuildNeedExp = 0;
    int mGuildPt = 0;
    std::vector<GuildMember> mRealMembers;
    std::vector<GuildMember> mEnteringMembers;
};

struct ChartEntry {
    std::string name;
    int param = 0;
    std::string guild;
    std::string title;
    int job = 0;
    int lv = 0;
    int state = 0;
    int zslv = 0;
};

// The rows of one ranking type's last page, with the own role's 1-based row when it is on it.
struct ChartPage {
    std::vector<ChartEntry> rows;
    std::optional<int> chartRank;
};

// The summary of an inspected player.
struct PlayerInfo {
    int player_id = 0;
    std::string name;
    std::string loverName;
    std::string guild;
    std::string coutry;
    int gender = 0;
    int fightpoint = 0;
    int level = 0;
    int vipLv = 0;
    int mountJie = 0;   // mount value / 100
    int mountXing = 0;  // mount value % 100
    int wingLv = 0;
    int job = 0;
    int zslv = 0;
    int ccloth = 0;
    int cweapon = 0;
};

// One queued notice of the notice lists.
struct NoticeMsg {
    std::string msg;
    int lv = 0;
};

struct ShopGood {
    int pos = 0;
    int good_id = 0;
    int type_id = 0;
    int number = 0;
    int price_type = 0;
    int price = 0;
    int oldprice = 0;
    int good_tag = 0;
    int limit_num = 0;
    int cur_num = 0;
};

// The last shop page's header.
struct ShopNpc {
    uint32_t srcid = 0;
    std::string msg;
    int page = 0;
    int num = 0;
};

struct NetChat {
    uint32_t m_uSrcId = 0;
    std::optional<std::string> m_strName;
    std::optional<std::string> m_MyName;
    std::string m_strMsg;
    std::optional<int> m_vip;
    int headId = 0;
    std::string m_strType;
    std::string httpPath;
    int duration = 0;
};

struct NetSkill {
    int mTypeID = 0;
    int mLevel = 0;
    int mExp = 0;
    int mParam1 = 0;
};

struct SkillDesp {
    int32_t skill_id = 0;
    std::string mName;
    std::string mDesp;
    int32_t mIconID = 0, mLevelMax = 0, mShortcut = 0, mEffectType = 0, mEffectResID = 0, mBaseSpell = 0, mSpell = 0;
    int32_t mUseRange = 0, mSoundID = 0, mNeedL1 = 0, mL1Train = 0, mNeedL2 = 0, mL2Train = 0, mNeedL3 = 0, mL3Train = 0;
};

// One level of one buff, kept under status id x 1000 + level.
struct StatusDesp {
    int32_t mStatusID = 0;
    int32_t mLv = 0, mIcon = 0, mAC = 0, mACmax = 0, mMAC = 0, mMACmax = 0, mDC = 0, mDCmax = 0, mMC = 0, mMCmax = 0;
    int32_t mSC = 0, mSCmax = 0, mHPmax = 0, mMPmax = 0, mNodef = 0, mBaojiAdd = 0, mBaojiPres = 0, mBaojiProb = 0;
    std::string mName;
};

// One slot of the shortcut bar.
struct ShortCut {
    int32_t cut_id = 0;
    int32_t type = 0;
    int32_t param = 0;
    int32_t itemnum = 0;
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
    int group_id = 0;
    std::string group_leader;
    std::string group_name;
    int group_lv = 0;
    int group_job = 0;
    int group_gender = 0;
    int group_fight = 0;
};

struct NearPlayer {
    uint32_t pid = 0;
    std::string pname;
    int plevel = 0;
    int pjob = 0;
    std::string pguild;
};

struct TradeInfo {
    int mTradeGameMoney = 0;
    int mTradeVcoin = 0;
    int mTradeSubmit = 0;
    std::string mTradeTarget;
    int mTradeDesGameMoney = 0;
    int mTradeDesVcoin = 0;
    int mTradeDesSubmit = 0;
    int mTradeDesLevel = 0;
    int mTradeResult = 0;
};

struct TradeRecord {
    int mTradeVcoin = 0;
    int mTradeDesVcoin = 0;
    std::string mTradeTarget;
};

// The enhancement of one equipment slot, kept under the slot's equipment position.
struct PosAttr {
    int pos = 0;
    int level = 0;
    int jshen = 0;
    int stone1 = 0, stone2 = 0, stone3 = 0, stone4 = 0;
};

struct NetMail {
    std::string seed;  // mail id
    std::string title;
    std::string content;
    int date = 0;  // Unix seconds
    int isOpen = 0;
    int isReceive = 0;
    int itemCount = 0;
    platform::Json item = platform::Json::array();  // {id, count} per attachment
};

struct GuildGift {
    std::string gname;
    int gdate = 0;
    int gnumber = 0;
    int gtotal = 0;
    int gremain = 0;
    int grnumber = 0;
    int nowdate = 0;
    int lifetime = 0;
    int picked = 0;
    int jobgender = 0;
    std::vector<std::string> takers;
    // Not taken by the player, within its lifetime and with shares left.
    bool takeable() const { return picked == 0 && int64_t{nowdate} - gdate < lifetime && grnumber > 0; }
};

// The game parameters the server sends at login, in wire order.
struct GameParam {
    int mWalkSpeedWarriorClientParam = 0, mStandRelivePrice = 0, mChartOpenLimitLevel = 0, mAddDepotPrice = 0;
    int mDieDropBagProb = 0, mDieDropLoadProb = 0, mProtectItemPrice = 0, mProtectItemProbMax = 0;
    int mProtectItemProb = 0, mProtectItemAdd = 0, mPKConfirm = 0, mGuildMemberMax = 0, mTotalAttrLevelLimit = 0;
};

// The enhancement values of one worn item, in wire order.
struct QiangHuaEquip {
    int position = 0;
    int acMin = 0, acMax = 0, mcMin = 0, mcMax = 0, scMin = 0, scMax = 0;
    int defMin = 0, defMax = 0, mdefMin = 0, mdefMax = 0, hp = 0, mp = 0, addPer = 0;
};

// One entry of the memory of chat texts.
struct ChatMemo {
    bool locked = false;
    std::string msg;
};

// Per-actor side table of the client (attributes the native records do not keep).
struct NetAttrs {
    std::map<int, int64_t> values;
};
