#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "engine/ui/Widget.h"

namespace engine {
struct Touch;
class TouchListener;
}  // namespace engine

// The game scene's operations the joystick calls, by screen point: the live session's provider
// (services::Provided) when there is one, else the live game scene (UISceneGame).
class RockerScene {
public:
    virtual ~RockerScene() = default;
    virtual void findingTouchMove(engine::Vec2 p) = 0;
    virtual void findingTouchEnd(engine::Vec2 p) = 0;
    virtual bool handleGhostsTouched(engine::Vec2 p) = 0;
    virtual std::optional<engine::Vec2> mainRolePos() = 0;
};

// The joystick "minirocker" and the main screen's touch input for the map: joystick drags steer
// the main role, map drags steer it toward the finger, taps on actors go to the game scene and a
// touch that ends on the ground raises EVENT_MAP_TOUCHED.
class Layer_minirocker : public Panel {
public:
    static constexpr float kRadius = 70;
    static constexpr int64_t kTouchGapMs = 50;
    static constexpr float kAreaReach = 120;
    static constexpr float kAreaFloor = 95;
    static constexpr engine::Vec2 kDefaultPos{100, 100};

    engine::NodePtr init(const PanelEvent& event) override;
    void onOpen(const PanelEvent& event) override;

    // Whether a screen point lies in the joystick area.
    bool hitTest(engine::Vec2 screenPoint) const;
    // The touch handlers (the layer's touch listener calls them).
    bool onTouchBegan(const engine::Touch& t);
    void onTouchMoved(const engine::Touch& t);
    void onTouchEnded(const engine::Touch& t);
    void onTouchCancelled(const engine::Touch& t);

    bool tracking() const { return tracked_.has_value(); }
    bool joystickDrag() const { return active_; }
    engine::Vec2 rockerCenter() const { return rockerCenter_; }

private:
    template <class T = engine::ui::Widget>
    T* control(std::string_view name) const { return panels::control<T>(*this, name); }
    void registerLayerTouch();
    void release();
    void endTouch(const engine::Touch& t, bool cancelled);
    // Knob and base at a point of the layer.
    void placeRocker(engine::Vec2 at);

    engine::Vec2 rockerCenter_ = kDefaultPos;
    int64_t lastTouchTime_ = 0;
    std::optional<int> tracked_;
    // A touch that an actor took at its begin: claimed, so that the world's own touch listener
    // under the layer does not take the same tap again at its end; its end does nothing.
    std::optional<int> actorTouch_;
    bool active_ = false;
    engine::NodeRef touchLayer_;
};
