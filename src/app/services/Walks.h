#pragma once

#include <optional>
#include <string>

// The main role's walks as links and screens order them.
namespace services {

class Walks {
public:
    virtual ~Walks() = default;
    // Ends the running auto-walk and auto-fight.
    virtual void stopMoveAndFight() = 0;
    // `_targetNPCName` and `_taskTarget` of the next walk.
    virtual void setWalkTarget(const std::string& target) = 0;
    // An auto-walk to a tile of a map, across maps when needed; noFeiXie is given only by the
    // five-field goto link.
    virtual void walkTo(const std::string& mapId, int x, int y, int walkFlag, std::optional<bool> noFeiXie) = 0;
    // `_moveEndAutoFight`: fight on arrival.
    virtual void setMoveEndAutoFight(bool on) = 0;
    // The map id of the current map record; nothing while none is known.
    virtual std::optional<std::string> currentMapId() = 0;
};

// The provider in the live session (services::Provided), else the session's main role; null
// while neither is there.
Walks* walks();

}  // namespace services
