#pragma once

#include <memory>

#include "engine/Scene.h"

namespace native {

class CCGhostManager;
class EventRegistry;
class MapGround;

// The native game scene: the map layer "map_dest" (node space = map pixels), the current map's
// ground pictures at its bottom, the actor views on it, the camera that keeps the own figure in the middle of the screen (held inside the map's
// edges), and callbacks 12 (entered), 13 (left) and 14 (every frame, with the frame time).
class SceneGame : public engine::Scene {
public:
    SceneGame(CCGhostManager& ghosts, EventRegistry& events);
    static std::shared_ptr<SceneGame> create();
    std::string getDescription() const override { return "SceneGame"; }

    engine::Node* mapLayer() const { return mapLayer_.get(); }
    MapGround* ground() const { return ground_.get(); }
    void onEnter() override;
    void onExit() override;
    // One frame: views, camera, then callback 14.
    void frame(double dt);
    // Puts the camera on the own figure at once, and the ground under the view.
    void updateCamera();

    // Below every actor view.
    static constexpr int kGroundZ = -1000000;

private:
    void showGround(engine::Size view);

    CCGhostManager& ghosts_;
    EventRegistry& events_;
    std::shared_ptr<engine::Node> mapLayer_;
    std::shared_ptr<MapGround> ground_;
    uint64_t timer_ = 0;
};

}  // namespace native
