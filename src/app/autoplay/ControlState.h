#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/services/GameWorld.h"

// The main role's fields the automatic play reads and writes, by their game names. A role type
// of the automatic play (the main role, a test's or a benchmark's stand-in) carries them by
// deriving from RoleState.
namespace autoplay {

// The snapshot of the own actor and the delayed targets; a reset of the control state leaves it.
struct RoleSnapshot {
    uint32_t mID = 0;
    int mX = 0, mY = 0, mDir = 0;
    int mJob = 0;
    int lastClickSkill = 0;
    std::optional<services::MainRole::NpcWait> _TargetNpcDelayed;
    std::optional<std::string> _TargetMonDelayed;
};

// The control state: targets, automatic fighting, walking and picking up. Reset by
// value-initialisation.
struct ControlState {
    uint32_t _aimGhostID = 0;
    uint32_t _lockTargetID = 0;
    uint32_t _lastAimID = 0;
    std::optional<uint32_t> _autoFightBack;
    bool _autoFight = false;
    int _moveToNearAttack = 0;
    uint32_t _followTarget = 0;
    std::string _targetNPCName;
    std::optional<std::string> _taskTarget;
    bool _autoMoving = false;
    std::string _autoMoveMapName;
    int _autoMoveX = -1, _autoMoveY = -1;
    bool _autoMoveFly = false;
    std::optional<int> _autoMoveFlag;
    bool _moveEndAutoFight = false;
    bool _autoPickItem = true;
    bool _pickItemAndStop = false;
    std::optional<uint32_t> _targetItemId;
    std::optional<int> _targetItemX, _targetItemY;
    bool _move2Pick = false;
    bool _rockCliecked = false;
};

struct RoleState : RoleSnapshot, ControlState {};

}  // namespace autoplay
