/*
 * Turns server notices about the own character, and parameter and model values kept per actor id,
 * into stored state and events. registerNetArea_character fills the handler table, and a handler
 * later runs on a message positioned after its id. Handlers that keep data read their fields into
 * locals, stop on a bad message and only then write CharacterState or game::vars(), so a short
 * message leaves no half-written record. Where old and new values are compared, the comparison
 * comes before the store. Events sent with checkMainRole set are dropped while there is no main
 * role.
 */
#include "app/services/Channel.h"
#include "app/core/Const.h"
#include "platform/Log.h"
#include "app/services/Events.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/services/GameWorld.h"
#include "app/services/PanelFramework.h"
#include "native/ActorTail.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"

// The own character: attributes, experience, level, money, server parameters, model values,
// attack mode, count-down and the shortcut bar.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

// Nothing is read from the message. A notice that comes before the main role is loaded has no
// effect.
void onCharacterLoad(NetClientCore& net, ByteArray&) {
    if (auto* role = net.mainRole()) role->refreshMainAvatar(false);
}

// Replaces the whole attribute record. When an earlier record exists, the differences are sent
// first as EVENT_ATTRIBUTE_ADD, then EVENT_ATTRIBUTE_CHANGE follows the store.
void onAttributeChange(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    CharAttrs a;
    // The order of this list is the wire order, with each upper value ahead of its lower one
    // (mMaxAC, then mAC). Swapping two entries would silently exchange their values.
    int32_t* fields[] = {
        &a.mHpMax, &a.mMpMax, &a.mMaxBurden, &a.mProtect, &a.mMaxLoad, &a.mLoad, &a.mMaxBrawn, &a.mBrawn,
        &a.mMaxAC, &a.mAC, &a.mMaxMAC, &a.mMAC, &a.mMaxDC, &a.mDC, &a.mMaxMC, &a.mMC, &a.mMaxSC, &a.mSC,
        &a.mAccuracy, &a.mDodge, &a.mDropProb, &a.mDoubleAttProb, &a.mTotalUpdLevel, &a.mFightPoint,
        &a.mLuck, &a.mHonor, &a.mXishou, &a.critProb, &a.critPoint, &a.tenacity, &a.mAddHarm, &a.mSubHarm,
        &a.mMabi_prob, &a.mMabi_dura, &a.mReliveProb, &a.mReliveHp, &a.mReliveCD, &a.mReplaceHp,
        &a.mPveAdd, &a.mDamageSub,
    };
    // A field added or dropped here shifts every later read, including the flag, so the count is
    // pinned.
    static_assert(sizeof(fields) / sizeof(fields[0]) == 40);
    for (int32_t* f : fields) *f = m.readInt();
    const int32_t flag = m.readInt();
    if (m.bad()) return;

    // A reference to the stored record, not a copy: all uses of it must stay above the assignment
    // that replaces the record. The first notice has nothing to compare with and raises no gain
    // event.
    auto& old = character.mCharacter.attrs;
    if (old && old->mHpMax > 0) {
        // Member pointers let one loop compare any attribute. upper is null for an attribute with
        // a single value, and its entry then has no "v2".
        struct Gain {
            const char* code;
            int32_t CharAttrs::*value;
            int32_t CharAttrs::*upper;
        };
        static const Gain kGains[] = {
            {"h  p  z", &CharAttrs::mHpMax, nullptr},
            {"m  F  z", &CharAttrs::mMpMax, nullptr},
            {"acfy", &CharAttrs::mAC, &CharAttrs::mMaxAC},
            {"mFfy", &CharAttrs::mMAC, &CharAttrs::mMaxMAC},
            {"acgj", &CharAttrs::mDC, &CharAttrs::mMaxDC},
            {"mFgj", &CharAttrs::mMC, &CharAttrs::mMaxMC},
            {"dSgj", &CharAttrs::mSC, &CharAttrs::mMaxSC},
            {"b  j  l", &CharAttrs::critPoint, nullptr},
            {"bjJL", &CharAttrs::critProb, nullptr},
            {"x         Y", &CharAttrs::mLuck, nullptr},
            {"s         B", &CharAttrs::mDodge, nullptr},
            {"p         Z", &CharAttrs::mAccuracy, nullptr},
        };
        platform::Json info = platform::Json::array();
        bool gained = false;
        for (const auto& g : kGains) {
            // Widened before subtracting, so the difference of two int32 values cannot overflow.
            // With mDC going from 10 to 12 and mMaxDC from 20 to 25, the entry holds v = 2 and v2
            // = 5.
            const int64_t v = int64_t(a.*g.value) - int64_t((*old).*g.value);
            platform::Json e{{"code", g.code}, {"v", v}};
            if (g.upper) e["v2"] = int64_t(a.*g.upper) - int64_t((*old).*g.upper);
            gained = gained || v > 0;
            info.push_back(std::move(e));
        }
        // One positive v is enough to raise the event, and the list then also carries the zero and
        // negative entries. Listeners that read the state here still see the old attributes.
        if (gained)
            net.DispatchEvent(Notify::EVENT_ATTRIBUTE_ADD,
                              {{"attrInfo", std::move(info)},
                               {"fight", int64_t(a.mFightPoint) - int64_t(old->mFightPoint)},
                               {"mFlag", flag}},
                              true);
    }
    character.mCharacter.attrs = a;
    // The overload that takes only a name has no checkMainRole argument, so the event is built by
    // hand.
    Event changed(Notify::EVENT_ATTRIBUTE_CHANGE);
    net.DispatchEvent(changed, true);
}

void onExpChange(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const double cur = m.readDouble();
    const double max = m.readDouble();
    const int32_t change = m.readInt();
    const int32_t flag = m.readInt();
    if (m.bad()) return;
    auto& c = character.mCharacter;
    c.mCurExperience = cur;
    c.mCurrentLevelMaxExp = max;
    c.ExperienceChangeValue = change;
    c.mExpChangeFlag = flag;
    Event changed(Notify::EVENT_EXP_CHANGE);
    net.DispatchEvent(changed, true);
    // Both texts go along with the signed change. The new totals are already stored and announced
    // by then.
    net.dispatchChangeAlertMsg("获得: 经验 x", "失去: 经验 x", change);
}

// Updates the own actor, the stored level and game::vars(). The level event needs both the actor
// and an earlier level, so the first level notice raises none.
void onLevelChange(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const int32_t level = m.readInt();
    const int32_t zsLv = m.readInt();
    const int32_t upTime = m.readInt();
    m.readInt();  // flag, not used
    if (m.bad()) return;
    auto& c = character.mCharacter;
    native::NetGhost* ghost = net.netCC() ? net.netCC()->getMainGhost() : nullptr;
    if (ghost) {
        // The actor gets the new level before the event, while c.mLevel keeps the old one until
        // after it. With 41 stored and 42 received, listeners get oldLv 41 and level 42. A change
        // of zsLv alone raises no event.
        ghost->setNetValue(native::net_level, int64_t(level));
        if (c.mLevel && *c.mLevel != level) {
            net.DispatchEvent(Notify::EVENT_LEVEL_CHANGE,
                              {{"oldLv", *c.mLevel}, {"oldZsLv", c.zsLv.value_or(0)}, {"level", level}, {"zsLv", zsLv}},
                              true);
        }
    }
    // Stored even before the own actor exists: the event is what needs the actor.
    c.mLevel = level;
    c.zsLv = zsLv;
    game::vars().roleLevel = level;
    game::vars().roleLevelUpTime = upTime;
    // Depends on upTime alone, not on whether the level changed. game::vars() is filled first, so
    // the new level is in place when the report is made.
    if (upTime > 0) services::channelReports().reportRoleData(Const::SDK_SUBMIT_QX_POST_ROLELEVEL);
}

// Passes the values on in an event and stores nothing. The seven integers are hp, mp, maxhp,
// maxmp, hpchange, mpchange and flag; only the first two are raised to 0 when negative.
void onHPMPChange(NetClientCore& net, ByteArray& m) {
    const uint32_t id = m.readUInt();
    int32_t v[7];
    for (int32_t& x : v) x = m.readInt();
    if (m.bad()) return;
    if (v[0] < 0) v[0] = 0;
    if (v[1] < 0) v[1] = 0;
    // mainRoleId() gives 0 while the main role is not loaded, so without the second test a message
    // with id 0 would pass as the own role.
    if (id != net.mainRoleId() || id == 0) return;
    net.DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE,
                      {{"param",
                        {{"srcid", id}, {"hp", v[0]}, {"mp", v[1]}, {"maxhp", v[2]}, {"maxmp", v[3]},
                         {"hpchange", v[4]}, {"mpchange", v[5]}, {"flag", v[6]}}}},
                      true);
}

void onVipChange(NetClientCore& net, ByteArray& m) {
    const uint32_t id = static_cast<uint32_t>(m.readInt());
    const int32_t vip = m.readInt();
    if (m.bad()) return;
    // The mainRole() test keeps id 0 from matching the 0 that mainRoleId() gives when no main role
    // is loaded.
    if (net.mainRole() && id == net.mainRoleId()) game::vars().viplevel = vip;
}

void onMoneyChange(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const double gold = m.readDouble();
    const double goldBind = m.readDouble();
    const int32_t vcoin = m.readInt();
    const int32_t vcoinBind = m.readInt();
    const double goldChange = m.readDouble();
    const int32_t vcoinChange = m.readInt();
    m.readDouble();  // bound gold change: no notice
    const int32_t vcoinBindChange = m.readInt();
    if (m.bad()) return;
    // All four balances are stored before the notices and the event, so a listener never sees a
    // mix of old and new amounts.
    auto& c = character.mCharacter;
    c.mGameMoney = gold;
    c.mGameMoneyBind = goldBind;
    c.mVCoin = vcoin;
    c.mVCoinBind = vcoinBind;
    if (auto* p = net.panels()) p->playSound("money");
    net.dispatchChangeAlertMsg("获得: 金币 x", "失去: 金币 x", goldChange);
    net.dispatchChangeAlertMsg("获得: 元宝 x", "失去: 元宝 x", vcoinChange);
    net.dispatchChangeAlertMsg("获得: 绑定元宝 x", "失去: 绑定元宝 x", vcoinBindChange);
    // Sent without the main role check, unlike the experience and level events, and also when no
    // balance changed.
    net.DispatchEvent(Notify::EVENT_GAME_MONEY_CHANGE);
}

void onParamData(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const uint32_t id = static_cast<uint32_t>(m.readInt());
    const int32_t key = m.readInt();
    std::string value = m.readString();
    if (m.bad()) return;
    character.mParam[id][key] = std::move(value);
}

void onParamDataList(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const uint32_t id = static_cast<uint32_t>(m.readInt());
    const int32_t count = m.readCount(8);
    // Pairs are collected first because a bad message shows only after the last read; writing
    // straight into the table could leave it partly updated.
    std::vector<std::pair<int32_t, std::string>> pairs;
    pairs.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = m.readInt();
        pairs.emplace_back(key, m.readString());
    }
    if (m.bad()) return;
    auto& table = character.mParam[id];
    // Merges into the actor's table: keys missing from the list keep their values, and a key sent
    // twice ends with the later one.
    for (auto& [k, v] : pairs) table[k] = std::move(v);
}

void onSetModel(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const uint32_t id = m.readUInt();
    const int32_t model = m.readInt();
    const int32_t value = m.readInt();
    if (m.bad()) return;
    character.mModels[id][model] = value;
    // Only model 5 raises an event, after the store, so a listener can already find the value in
    // mModels. Other models are just stored.
    if (model == 5) net.DispatchEvent(services::events::EVENT_SHOW_PLAYER_VIP, {{"srcid", id}});
}

// Stores nothing: it checks that the message can be read to its end, then announces the change if
// the ghost manager finds an avatar for the actor.
void onAvatarChange(NetClientCore& net, ByteArray& m) {
    const uint32_t id = m.readUInt();
    // The looks and the actor tail are the native game client's; a message it refused (it told
    // the console) is dropped here too.
    m.getValues("iiiii");
    if (m.bad()) return;
    std::string error;
    if (!native::readActorTail(m, error)) {
        // The reported mark travels with the message, so a failure already logged for it is not
        // logged again.
        if (!m.reported())
            platform::log("msg 0x{:04X}: actor {}: bad actor tail ({}); message dropped",
                          unsigned(np::cNotifyAvatarChange), id, error);
        m.markReported();
        return;
    }
    auto* gm = net.ghosts();
    if (gm && gm->getPixesAvatarByID(id)) net.DispatchEvent(Notify::EVENT_AVATAR_CHANGE, {{"srcid", id}});
}

void onAttackMode(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const int32_t mode = m.readInt();
    const int32_t forced = m.readInt();
    if (m.bad()) return;
    // Compared before the overwrite. The event goes out even when the mode is the same, with
    // modeChange false.
    const bool changed = mode != character.mAttackMode;
    character.mAttackMode = mode;
    net.DispatchEvent(Notify::EVENT_ATTACKMODE_CHANGE, {{"modeChange", changed}, {"modeForce", forced}});
}

void onCountDown(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    const int32_t seconds = m.readInt();
    std::string text = m.readString();
    if (m.bad()) return;
    character.m_nCountDownDelay = seconds;
    character.m_strCountDownMsg = std::move(text);
}

void onLoadShortcut(NetClientCore& net, ByteArray& m) {
    auto& character = stateOf<CharacterState>(net);
    // The 12 matches one slot's three 4-byte integers. itemnum is not on the wire and starts at 1.
    const int32_t count = m.readCount(12);
    std::vector<ShortCut> slots(static_cast<size_t>(count));
    for (auto& s : slots) {
        s.cut_id = m.readInt();
        s.type = m.readInt();
        s.param = m.readInt();
        s.itemnum = 1;
    }
    if (m.bad()) return;
    // Slots are keyed by position from 1, not by cut_id: three entries fill keys 1, 2 and 3. Slots
    // beyond the count keep what they held.
    for (int32_t i = 0; i < count; ++i) character.mShortCut[i + 1] = slots[static_cast<size_t>(i)];
}

// Read in full and not used by the client.
void ignore(std::string_view format, NetClientCore&, ByteArray& m) { m.getValues(format); }

}  // namespace

// setHandler overwrites, so if two areas register the same id, the one later in NetAreas.def wins.
void registerNetArea_character(NetClientCore& net) {
    net.setHandler(np::cNotifyCharacterLoad, onCharacterLoad);
    net.setHandler(np::cNotifyAttributeChange, onAttributeChange);
    net.setHandler(np::cNotifyExpChange, onExpChange);
    net.setHandler(np::cNotifyLevelChange, onLevelChange);
    net.setHandler(np::cNotifyHPMPChange, onHPMPChange);
    net.setHandler(np::cNotifyVipChange, onVipChange);
    net.setHandler(np::cNotifyGameMoneyChange, onMoneyChange);
    net.setHandler(np::cNotifyParamData, onParamData);
    net.setHandler(np::cNotifyParamDataLsit, onParamDataList);
    net.setHandler(np::cNotifySetModel, onSetModel);
    net.setHandler(np::cNotifyAvatarChange, onAvatarChange);
    net.setHandler(np::cResChangeAttackMode, onAttackMode);
    net.setHandler(np::cNotifyCountDown, onCountDown);
    net.setHandler(np::cNotLoadShortcut, onLoadShortcut);
    // ignore takes a format in front of the handler arguments, so each lambda supplies the field
    // layout of its own message.
    net.setHandler(np::cNotifyCapacityChange, [](NetClientCore& n, ByteArray& m) { ignore("ii", n, m); });
    net.setHandler(np::cNotifyOfflineExpInfo, [](NetClientCore& n, ByteArray& m) { ignore("iiiiiii", n, m); });
    net.setHandler(np::cNotifyPKStateChange, [](NetClientCore& n, ByteArray& m) { ignore("iii", n, m); });
    net.setHandler(np::cNotifyProsperityChange, [](NetClientCore& n, ByteArray& m) { ignore("ii", n, m); });
    net.setHandler(np::cNotifyFreeReliveLevel, [](NetClientCore& n, ByteArray& m) { ignore("i", n, m); });
}
