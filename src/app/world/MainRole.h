#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/ControlState.h"
#include "app/services/GameWorld.h"
#include "app/services/Walks.h"
#include "engine/Node.h"
#include "native/NetGhost.h"

class NetClient;
class Session;

namespace autoplay {
template <class R>
class AutoPlay;
}
namespace native {
class EventRegistry;
class PixesMainAvatar;
class PixesAvatar;
class CCGhostManager;
}  // namespace native

// One active status of the own role, kept under its status id.
struct RoleStatus {
    int id = 0;
    int dura = 0;      // seconds, as reported
    int param = 0;     // level: the definition is id * 1000 + param
    int64_t curtime = 0;  // client clock (platform::nowMs), seconds, when the report arrived
};

// The own character in the game world: the cached main avatar, its attributes, the control state
// of the automatic play, the active statuses and the cool-down rules. One instance per load of the
// client code (the session's "MainRole" module).
class MainRole final : public services::MainRole, public services::Walks, public autoplay::RoleState {
public:
    // The actor manager, the skill request times and the skill wheel are those of the live
    // session (the process's actor manager without a network client); the clock is game::getTime.
    // A module of that session, which outlives it.
    explicit MainRole(Session& session);
    ~MainRole() override;

    // The live module of the running session, or null.
    static MainRole* current();

    // --- shared accessors ---
    void initVar() override;
    services::Avatar* getMainRole() override;
    std::optional<bool> avatarIdle() override;
    std::optional<std::pair<int, int>> avatarLevels() override;
    std::optional<Vitals> vitals() override;
    // The native view of the main avatar (cached), or null.
    native::PixesMainAvatar* mainAvatar();
    // The attribute of that id; 0 or "" without a main avatar.
    native::NetValue getAttr(int conIndx);
    int64_t getAttrInt(int conIndx) { return native::asInt(getAttr(conIndx)); }
    std::string getAttrText(int conIndx) { return native::asText(getAttr(conIndx)); }
    bool isDead();
    // HP and MP in per cent of their maximum; a maximum of 0 (not yet known) reads as 100, which
    // is below no threshold.
    double hpPercent();
    double mpPercent();
    // Refreshes mID, mX, mY, mDir, mJob; null without a main avatar.
    native::PixesMainAvatar* refreshSnapshot();
    void updateAttr() override { refreshSnapshot(); }
    void refreshMainAvatar(bool onlyWhenMissing) override;

    // --- cool-downs ---
    int getPublicCd() const;
    static int getSkillCD(int skillid);
    int64_t getSkillLastTime(int skillid) const;
    bool isSkillCDOk(int skillid) override;
    // The public cool-down of the job has passed since the last cast that counts for it.
    bool isPublicCDOk(int64_t lastCastTime) const;

    // --- targets ---
    // The locked player's avatar view (null when none or not in view) and its id.
    std::pair<native::PixesAvatar*, uint32_t> getLockedTarget();
    void clearAimGhost();

    // --- statuses ---
    void setStatus(int statusid, int dura, int param);
    const std::map<int, RoleStatus>& statusList() const { return _statusList; }
    bool reviveRingTimerRunning() const;

    // --- services::MainRole ---
    uint32_t id() override { return mID; }
    void setDir(int dir) override { mDir = dir; }
    void setMoveToNearAttack(int v) override { _moveToNearAttack = v; }
    void setLastSkill(int skill) override { lastClickSkill = skill; }
    bool autoFight() override { return _autoFight; }
    void stopAutoFight() override;
    void setTargetNPCName(const std::string& name) override { _targetNPCName = name; }
    uint32_t autoFightBack() override { return _autoFightBack.value_or(0); }
    void clearAutoFightBack() override { _autoFightBack.reset(); }
    uint32_t aimGhostID() override { return _aimGhostID; }
    std::optional<NpcWait> targetNpcDelayed() override { return _TargetNpcDelayed; }
    void clearTargetNpcDelayed() override { _TargetNpcDelayed.reset(); }
    std::optional<std::string> targetMonDelayed() override { return _TargetMonDelayed; }
    void clearTargetMonDelayed() override { _TargetMonDelayed.reset(); }
    bool isAimGhostCanCollect(uint32_t id, bool alive = false) override;
    bool checkCollect(uint32_t id) override;

    // A walk on the current map toward a tile: the main avatar's own path walk. Walks to other
    // maps belong to the automatic play, which replaces this; false for them.
    bool startAutoMoveToMap(const std::string& mapId, int x, int y, int kind) override;
    // Ends the running walk and automatic fighting.
    void stopMoveAndFight() override;
    // --- services::Walks (the orders of links) ---
    void setWalkTarget(const std::string& target) override;
    void walkTo(const std::string& mapId, int x, int y, int walkFlag, std::optional<bool> noFeiXie) override;
    void setMoveEndAutoFight(bool on) override { _moveEndAutoFight = on; }
    // The network client's mNetMap of the live session.
    std::optional<std::string> currentMapId() override;
    // Ends the skill approach: approach distance, follow target and walk kind.
    void stopSkillAutoMove();
    // One attack on the target: the basic skill when the role stands in reach, else a walk up to
    // it that ends in the attack (see onAutoMoveEnd). False when nothing could be done.
    bool startAutoCastSkill(uint32_t targetId);
    // Native walk end (callback 22): an approach toward the aim ends in its attack.
    void onAutoMoveEnd();

    // --- automatic play (composed; app/autoplay) ---
    autoplay::AutoPlay<MainRole>& autoPlay();
    // Binds the action callbacks 22, 27, 28, 31 and 43 by name.
    void loadAutoPlay(native::EventRegistry& events);
    void startAutoFight() override;
    void doAutoFight();
    void useSkill(int skillid);
    void pickUpItem();
    void checkAutoMove() override;
    void handleAttacked(uint32_t attacker) override;
    void addNeedPickItem(uint32_t id) override;
    void remNeedPickItemById(uint32_t id) override;
    void checkMonKilled(uint32_t targetId) override;
    bool isSpecialSkill(int skill) override;
    // A walk to a tile of any map (empty: the current one); false without a main avatar.
    bool startAutoMoveToMap(const std::string& mapname, int tx, int ty, std::optional<int> flag, bool noFeiXie);
    void doAutoMove();
    void auto_move_end(int x, int y, int flag);

    // The role snapshot and the control state (autoplay::RoleState) are bases; initVar resets
    // the control state and these.
    std::vector<uint32_t> _items, _euqips, _materials, _medicines, _golds;
    std::map<int, RoleStatus> _statusList;
    std::map<int, int> _publicCds;

private:
    class AvatarView;
    // The session's network client (null before it is built).
    NetClient* netClient() const;
    native::CCGhostManager* ghosts() const;
    int64_t now() const;

    Session& session_;
    engine::NodeRef _mainAvatar;
    std::unique_ptr<AvatarView> avatarView_;
    uint64_t reviveTimer_ = 0;
    std::unique_ptr<autoplay::AutoPlay<MainRole>> autoPlay_;
};
