#pragma once

#include <memory>

#include "engine/Node.h"

namespace engine {

// The root of a running node tree. Its content size is the director's visible size.
class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create();
    std::string getDescription() const override { return "Scene"; }
};
using ScenePtr = std::shared_ptr<Scene>;

}  // namespace engine
