#pragma once

#include "engine/Geometry.h"

namespace engine {

// A drawing backend. Nodes draw through it while the director visits the running scene; the
// headless backend draws nothing (tests, CI), the SDL backend draws into a window. Coordinates
// are design points with the origin at the bottom left; the backend maps them to its pixels.
// Backends and the drawing primitives nodes use are declared in engine/render/.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color4B clear) = 0;
    virtual void endFrame() = 0;
    // A filled rectangle, given in the node's own space, placed by the node's world transform.
    virtual void fillRect(const AffineTransform& world, const Rect& rect, Color4B color) = 0;
};

}  // namespace engine
