#pragma once

#include <cstdint>

// The game scene's target as the world's handlers see it: the actor its head frame shows and the
// object the scene has chosen.
namespace services {

class SceneTarget {
public:
    virtual ~SceneTarget() = default;
    // The actor the head frame shows, 0 for none.
    virtual uint32_t headFrameTarget() const = 0;
    virtual void setCurObject(uint32_t actorId) = 0;
};

// The running game scene; null while there is none.
SceneTarget* sceneTarget();

}  // namespace services
