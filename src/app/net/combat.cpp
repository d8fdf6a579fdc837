/*
 * Applies combat, skill, status and task packets to the client's state and passes the news on to
 * the UI, the main role and the ghosts. The named handlers read their fields in packet order and
 * give up on a bad packet before changing anything. Skill, status and task data are stored under
 * their ids, so a repeated packet replaces an entry instead of adding a second one. Work that has
 * to wait goes through later(), whose callbacks carry an actor's id and look the actor up again,
 * because it may have gone in the meantime.
 */
#include "platform/Log.h"
#include "app/services/Events.h"
#include "app/core/Const.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CombatState.h"
#include "app/net/state/MapState.h"
#include "app/net/state/TradeState.h"
#include "app/services/GameWorld.h"
#include "app/services/PanelFramework.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"

#include <cstdint>

// Combat, skills, buffs and tasks: skill results, injuries and deaths (after the native game
// client has applied them), skill and buff definitions, learned skills, the task list, the siege
// state and server notices.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

constexpr int kDieEffect = 900052;
constexpr double kDieEffectDelay = 0.8;
constexpr double kActivityBoxDelay = 1.5;
constexpr double kFootEffectClearDelay = 3.0;

// Runs fn after delay seconds unless the client has gone by then.
template <typename Fn>
void later(NetClientCore& net, double delay, Fn fn) {
    // The weak pointer does not keep the client alive, it only tells whether it still exists. The
    // raw pointer beside it may be used only after that test.
    std::weak_ptr<void> alive = net.lifeToken();
    NetClientCore* self = &net;
    engine::director().scheduler().scheduleOnce(
        [alive, self, fn = std::move(fn)] {
            if (!alive.expired()) fn(*self);
        },
        delay);
}

// Without a main role the result is dropped. Otherwise stopWaBao runs for any result, success or
// not.
void onUseSkill(NetClientCore& net, ByteArray& m) {
    const int32_t result = m.readInt();
    const int32_t skill = m.readInt();
    if (m.bad()) return;
    if (!net.mainRole()) return;
    net.DispatchEvent(Notify::EVENT_SKILL_CHANGE, {{"result", result}, {"skill", skill}});
    net.stopWaBao();
}

// Fields that are not needed are still read, since attacker can only be reached by passing over
// those before it.
void onInjury(NetClientCore& net, ByteArray& m) {
    const uint32_t id = m.readUInt();
    const int32_t hp = m.readInt();
    m.readInt();  // change
    m.readInt();  // delay
    const uint32_t attacker = m.readUInt();
    m.readInt();  // effect flags
    m.readInt();  // power change
    m.readInt();  // flag
    if (m.bad()) return;
    auto* role = net.mainRole();
    // The test for 0 keeps a packet without an id from matching while mainRoleId is itself 0.
    if (role && id != 0 && id == net.mainRoleId()) {
        net.DispatchEvent(Notify::EVENT_SELF_INJURE);
        role->handleAttacked(attacker);
    }
    native::NetGhost* g = net.netCC() ? net.netCC()->getGhostByID(id) : nullptr;
    // Only a monster that survives the hit plays the injury; at hp 0 or below it is left to onDie,
    // which calls playDie.
    if (g && g->type() == Const::GHOST_MONSTER && hp > 0)
        if (auto* p = net.panels()) p->playInjury(static_cast<int>(g->attr(native::net_cloth)));
}

// Asks both for the ghost's data and for its view on screen. The delayed die effect uses the view
// without a null test of its own, so it must call this first.
bool actorStillThere(NetClientCore& net, uint32_t id) {
    return net.netCC() && net.netCC()->getGhostByID(id) && net.ghosts() && net.ghosts()->getPixesGhostByID(id);
}

// Splits deaths three ways: the player's own, an ordinary ghost's, and that of a target that can
// be collected. The own death only raises events. A ghost that is no longer known skips all three,
// but the foot effect is still cleared at the end.
void onDie(NetClientCore& net, ByteArray& m) {
    auto& map = stateOf<MapState>(net);
    auto& trade = stateOf<TradeState>(net);
    const uint32_t id = m.readUInt();
    m.readInt();  // delay, not used
    if (m.bad()) return;
    auto* role = net.mainRole();
    if (id != 0 && id == net.mainRoleId()) {
        net.DispatchEvent(Notify::EVENT_SELF_DEAD);
        Event changed(Notify::EVENT_SELF_HPMP_CHANGE);
        net.DispatchEvent(changed, true);
    } else if (native::NetGhost* g = net.netCC() ? net.netCC()->getGhostByID(id) : nullptr) {
        // Without a main role nothing counts as collectable, so the ghost is treated as an
        // ordinary one.
        const bool collectable = role && role->isAimGhostCanCollect(id);
        if (!collectable) {
            if (g->type() == Const::GHOST_MONSTER) {
                // Closing the head panel and the die effect are for a boss that is the current
                // aim. Any other monster goes straight to playDie.
                if (g->attr(native::net_isboss) == 1 && role && role->aimGhostID() == id) {
                    if (auto* p = net.panels()) p->close("Panel_ghosthead", false);
                    // The activity box is shown only on maps whose id contains the letter 'v'; a
                    // map id that is not set counts as no.
                    if (map.mNetMap.mMapID && map.mNetMap.mMapID->find('v') != std::string::npos) {
                        later(net, kActivityBoxDelay, [](NetClientCore& n) {
                            n.DispatchEvent(services::events::EVENT_SHOW_ACTIVITY_BOX);
                        });
                    }
                    later(net, kDieEffectDelay, [id](NetClientCore& n) {
                        // The ghost or its view may have been removed during the 0.8 s since the
                        // packet.
                        if (!actorStillThere(n, id)) return;
                        native::PixesGhost* view = n.ghosts()->getPixesGhostByID(id);
                        // Played once; the effect leaves its sprite when it ends.
                        view->addEffect("__effect_die", kDieEffect, 0, engine::Vec2{0, 0}, 0, false);
                    });
                }
                if (auto* p = net.panels()) p->playDie(static_cast<int>(g->attr(native::net_cloth)));
            } else if (g->type() == Const::GHOST_PLAYER) {
                // The player being fought back against is dead, so that target is dropped.
                if (role && role->autoFightBack() == id) role->clearAutoFightBack();
            }
        } else if (trade.m_bCollecting && role && role->aimGhostID() == id) {
            net.DispatchEvent(Notify::EVENT_STOP_PROGRESS);
            trade.m_bCollecting = false;
        }
    }
    // Holds the id and not the avatar, which may be gone three seconds later; the lookup then
    // gives null and nothing happens.
    later(net, kFootEffectClearDelay, [id](NetClientCore& n) {
        auto* gm = n.ghosts();
        if (native::PixesAvatar* a = gm ? gm->getPixesAvatarByID(id) : nullptr) a->remEffect("bossFootEffect");
    });
}

void onSlaveState(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    const int32_t state = m.readInt();
    if (m.bad()) return;
    combat.mSlaveState = state;
}

void onSkillDesp(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    SkillDesp d;
    d.skill_id = m.readInt();
    d.mName = m.readString();
    d.mDesp = m.readString();
    // The order of this list is the order of the fields in the packet, so a new field must go in
    // at its place there. The pointers lead into d, so the reads must be done before d is moved.
    int32_t* fields[] = {&d.mIconID, &d.mLevelMax, &d.mShortcut, &d.mEffectType, &d.mEffectResID,
                         &d.mBaseSpell, &d.mSpell, &d.mUseRange, &d.mSoundID, &d.mNeedL1,
                         &d.mL1Train, &d.mNeedL2, &d.mL2Train, &d.mNeedL3, &d.mL3Train};
    for (int32_t* f : fields) *f = m.readInt();
    if (m.bad()) return;
    // A known skill is overwritten where it stands, so the order of the list does not change; an
    // unknown one goes to the end.
    for (auto& e : combat.m_skillsDesp) {
        if (e.skill_id == d.skill_id) {
            e = std::move(d);
            return;
        }
    }
    combat.m_skillsDesp.push_back(std::move(d));
}

void onSkillChange(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    NetSkill s;
    s.mTypeID = m.readInt();
    s.mLevel = m.readInt();
    s.mExp = m.readInt();
    s.mParam1 = m.readInt();
    if (m.bad()) return;
    // These skills are stored like the others but never count as newly learned, so they neither
    // refresh the avatar nor stop the automatic fight.
    static constexpr int kPassive[] = {102, 103, 412, 513, 614};
    bool passive = false;
    for (int p : kPassive) passive = passive || p == s.mTypeID;
    // Has to be worked out before the assignment below, which creates the entry and would make
    // each skill look known. A higher level of a skill already held is thus not a new skill.
    const bool learned = !passive && combat.m_netSkill.find(s.mTypeID) == combat.m_netSkill.end();
    combat.m_netSkill[s.mTypeID] = s;
    if (learned) {
        if (auto* role = net.mainRole()) {
            role->refreshMainAvatar(true);
            role->stopAutoFight();
        }
    }
}

void onStatusDef(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    const int32_t statusId = m.readInt();
    const int32_t count = m.readCount(17 * 4 + 4);
    // The levels are collected here first and stored only once the whole packet has proved good,
    // so combat never holds half a definition.
    std::vector<StatusDesp> levels(static_cast<size_t>(count));
    for (auto& d : levels) {
        d.mStatusID = statusId;
        int32_t* fields[] = {&d.mLv, &d.mIcon, &d.mAC, &d.mACmax, &d.mMAC, &d.mMACmax, &d.mDC, &d.mDCmax, &d.mMC,
                             &d.mMCmax, &d.mSC, &d.mSCmax, &d.mHPmax, &d.mMPmax, &d.mNodef, &d.mBaojiAdd,
                             &d.mBaojiPres, &d.mBaojiProb};
        for (int32_t* f : fields) *f = m.readInt();
        d.mName = m.readString();
    }
    if (m.bad()) return;
    for (auto& d : levels) {
        // The key of a level: an id and level from the wire that do not fit are dropped.
        const int64_t key = int64_t{statusId} * 1000 + d.mLv;
        // Status 12 at level 3 gets the key 12003. The product is made in 64 bits because it can
        // leave the int range: id 3000000 gives 3000000000, above INT32_MAX, and that level is
        // skipped.
        if (key >= INT32_MIN && key <= INT32_MAX) combat.mStatusDesp[static_cast<int>(key)] = std::move(d);
    }
}

void onTaskChange(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    NetTask t;
    t.mTaskID = m.readInt();
    t.mFlags = m.readInt();
    t.mState = m.readShort();
    t.mParam_1 = m.readShort();
    t.mParam_2 = m.readShort();
    t.mParam_3 = m.readShort();
    t.mParam_4 = m.readInt();
    t.mName = m.readString();
    std::string desp = m.readString();
    // An empty description ends the update too: a task already stored under this id stays as it
    // was and no event is sent.
    if (m.bad() || desp.empty()) return;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value, which
    // the next test catches.
    t.mInfo = platform::Json::parse(desp, nullptr, false);
    if (t.mInfo.is_discarded() || !t.mInfo.is_object()) {
        platform::log("task {}: description is not a JSON object; kept without details", t.mTaskID);
        t.mInfo = platform::Json::object();
    }
    // The id and the two names are taken out before t is moved into the map. A name that is
    // missing or is not a string stays empty and later raises no event.
    const int taskId = t.mTaskID;
    std::string accepter, doner;
    if (auto it = t.mInfo.find("accepter"); it != t.mInfo.end() && it->is_string()) accepter = it->get<std::string>();
    if (auto it = t.mInfo.find("doner"); it != t.mInfo.end() && it->is_string()) doner = it->get<std::string>();
    combat.mTasks[taskId] = std::move(t);
    // Sent after the task is stored, so listeners that look it up by cur_id find the new state.
    // The flags of the NPCs named in the task are refreshed after that.
    net.DispatchEvent(Notify::EVENT_TASK_CHANGE, {{"cur_id", taskId}});
    if (!accepter.empty()) net.DispatchEvent(Notify::EVENT_FRESH_NPC_FLAG, {{"srcname", accepter}});
    if (!doner.empty()) net.DispatchEvent(Notify::EVENT_FRESH_NPC_FLAG, {{"srcname", doner}});
}

void onWarInfo(NetClientCore& net, ByteArray& m) {
    auto& combat = stateOf<CombatState>(net);
    const int32_t state = m.readInt();
    std::string king = m.readString();
    std::string kings = m.readString();
    if (m.bad()) return;
    combat.mWarState = state;
    combat.mKingGuild = std::move(king);
    combat.mKingOfKings = std::move(kings);
    // Comes after the three values are set, so that a refresh of the player names can already use
    // them.
    if (auto* gm = net.ghosts()) gm->updatePlayerName();
}

void onAlert(NetClientCore& net, ByteArray& m) {
    const int32_t lv = m.readInt();
    const int32_t flags = m.readInt();
    std::string text = m.readString();
    if (m.bad()) return;
    net.alert(lv, flags, std::move(text));
}

}  // namespace

void registerNetArea_combat(NetClientCore& net) {
    net.setHandler(np::cResUseSkill, onUseSkill);
    net.setHandler(np::cNotifyInjury, onInjury);
    net.setHandler(np::cNotifyDie, onDie);
    net.setHandler(np::cNotifySlaveState, onSlaveState);
    net.setHandler(np::cNotifySkillDesp, onSkillDesp);
    net.setHandler(np::cNotifySkillChange, onSkillChange);
    net.setHandler(np::cNotifyStatusDef, onStatusDef);
    net.setHandler(np::cNotifyTaskChange, onTaskChange);
    net.setHandler(np::cNotifyWarInfo, onWarInfo);
    net.setHandler(np::cNotifyAlert, onAlert);
    // These last three packets have a handler that reads their values and keeps none of them.
    net.setHandler(np::cNotifyBlackBoard, [](NetClientCore&, ByteArray& m) { m.getValues("izz"); });
    net.setHandler(np::cNotifyLableInfo, [](NetClientCore&, ByteArray& m) { m.getValues("iz"); });
    net.setHandler(np::cNotifyTeamInfo, [](NetClientCore&, ByteArray& m) { m.getValues("iiz"); });
}
