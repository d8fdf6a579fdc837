#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace services {

// A native avatar as the session state's accessors read it.
class Avatar {
public:
    virtual ~Avatar() = default;
    // Actor attribute by id (Const::GhostAttr): numbers and texts.
    virtual double numAttr(int id) const = 0;
    virtual std::string textAttr(int id) const = 0;
};

// What the application core asks of the main role.
class MainRole {
public:
    virtual ~MainRole() = default;
    // Resets all control state and drops the kept main avatar.
    virtual void initVar() = 0;
    // The main avatar (asked of the native actor manager once and kept), or null before the
    // role is in the world.
    virtual Avatar* getMainRole() = 0;

    // What the network client's senders and handlers ask of the main role. The defaults stand
    // for a main role that has nothing to say: no cool-down, no collecting, no waits.
    // The main role's actor id (`mID`, the avatar's net_id); 0 before it exists.
    virtual uint32_t id() { return 0; }
    // `mDir`, set by the turn request.
    virtual void setDir(int /*dir*/) {}
    // The skill's cool-down has passed and the main avatar is neither attacking nor casting.
    virtual bool isSkillCDOk(int /*skill*/) { return true; }
    // The target is a monster that is collected rather than fought (alive: and still alive).
    virtual bool isAimGhostCanCollect(uint32_t /*id*/, bool /*alive*/ = false) { return false; }
    // Starts collecting when the role stands next to the target; false when it does not.
    virtual bool checkCollect(uint32_t /*id*/) { return true; }
    virtual void setMoveToNearAttack(int /*v*/) {}
    virtual void setLastSkill(int /*skill*/) {}
    virtual bool isSpecialSkill(int /*skill*/) { return false; }
    virtual void checkMonKilled(uint32_t /*targetId*/) {}
    // Refreshes id, position, direction and job from the avatar.
    virtual void updateAttr() {}
    // `_mainAvatar` taken from the native main avatar (always, or only when not set yet).
    virtual void refreshMainAvatar(bool /*onlyWhenMissing*/) {}
    virtual bool autoFight() { return false; }
    virtual void startAutoFight() {}
    virtual void stopAutoFight() {}
    // `_TargetNpcDelayed`: the NPC to talk to on arrival.
    struct NpcWait {
        std::string name;
        int x = 0;
        int y = 0;
    };
    virtual std::optional<NpcWait> targetNpcDelayed() { return std::nullopt; }
    virtual void clearTargetNpcDelayed() {}
    // `_TargetMonDelayed`: the monster name to fight on sight.
    virtual std::optional<std::string> targetMonDelayed() { return std::nullopt; }
    virtual void clearTargetMonDelayed() {}
    // `_targetNPCName`: talked to on arrival ("" clears it).
    virtual void setTargetNPCName(const std::string& /*name*/) {}
    // `_targetNPCName` and `_taskTarget` of the walk.
    virtual std::string targetNPCName() { return {}; }
    virtual std::string taskTarget() { return {}; }
    // Ends the running automatic walk.
    virtual void clearAutoMove() {}
    virtual void addNeedPickItem(uint32_t /*id*/) {}
    virtual void remNeedPickItemById(uint32_t /*id*/) {}
    // `_autoFightBack`: the counter-attack target, 0 none.
    virtual uint32_t autoFightBack() { return 0; }
    virtual void clearAutoFightBack() {}
    // `_aimGhostID`: the current target.
    virtual uint32_t aimGhostID() { return 0; }
    virtual void checkAutoMove() {}
    // Walk across maps; false when the main role does not offer it.
    virtual bool startAutoMoveToMap(const std::string& /*mapId*/, int /*x*/, int /*y*/, int /*kind*/) { return false; }
    virtual void handleAttacked(uint32_t /*attackerId*/) {}

    // The main avatar as the panel framework and its managers read it; nothing before it exists.
    // Whether it stands idle.
    virtual std::optional<bool> avatarIdle() { return std::nullopt; }
    // Its level and rebirth level (net_level, net_zslevel).
    virtual std::optional<std::pair<int, int>> avatarLevels() { return std::nullopt; }
    // What the automatic potions read.
    struct Vitals {
        bool dead = false;
        double hpPercent = 100;  // 100 while the maximum is 0 (not known yet)
        double mpPercent = 100;
        int level = 0;    // net_level
        int zsLevel = 0;  // net_zslevel
    };
    virtual std::optional<Vitals> vitals() { return std::nullopt; }
    // Stops the walk and the fight.
    virtual void stopMoveAndFight() {}
};

// The main role at call time: the provided one (services::Provided), else the live session's;
// null without either.
MainRole* mainRole();

}  // namespace services
