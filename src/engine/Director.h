#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

class Renderer;

// How the design area is fitted to the screen.
enum class ResolutionPolicy {
    FIXED_WIDTH,   // the design width fills the screen's width; the visible height follows
    FIXED_HEIGHT,  // the design height fills the screen's height; the visible width follows
};

// The fit rule: a screen whose width / height is at most 1.34 fits the width, any wider
// screen fits the height.
ResolutionPolicy fitPolicyFor(Size framePixels);
const char* policyName(ResolutionPolicy p);

// The one director of the client: the running scene, the design resolution, the frame interval,
// the scheduler, the action manager and the event dispatcher. One thread.
class Director {
public:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes ---
    Scene* getRunningScene() const { return running_.get(); }
    ScenePtr runningScenePtr() const { return running_; }
    // The first scene (same as replaceScene when one runs already).
    void runWithScene(const ScenePtr& scene);
    // The old scene leaves the stage and is cleaned up, then the new one enters, at once. When
    // this happens inside a frame step or an input dispatch, the old tree is released only when
    // that returns (a step's updates: before it draws), so the callback that switched scenes may
    // still touch its nodes.
    void replaceScene(const ScenePtr& scene);
    // Removes the running scene.
    void endScene();

    // --- display ---
    // Sets the design size and the screen size in pixels; the policy follows the fit rule.
    void setDesignResolution(Size design, Size framePixels);
    // The same with a chosen policy.
    void setDesignResolution(Size design, Size framePixels, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    Size getFrameSize() const { return frame_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Points to pixels.
    float getContentScale() const { return scale_; }
    // The visible area in design points. The fitted axis keeps the design length, the other
    // follows the screen; the visible area starts at the origin.
    Size getVisibleSize() const { return visible_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    Size getWinSize() const { return visible_; }

    // --- frames ---
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    // The platform clock's time of the last tick in nanoseconds (-1 before the first).
    int64_t lastTickNs() const { return lastTickNs_; }
    uint64_t getTotalFrames() const { return frames_; }
    // The drawing backend; none: frames are stepped but not drawn.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    void setClearColor(Color4B c) { clear_ = c; }

    // One frame: timers, actions, then drawing (when a renderer is installed).
    void step(double dt);
    // One frame timed by the client clock (the time since the previous tick).
    void tick();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& eventDispatcher() { return events_; }

    // Drops the scene, timers, actions and listeners; design and interval to defaults (tests).
    void reset();

    // Marks a frame step or an input dispatch in progress (see replaceScene).
    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

private:
    void releaseParked();

    ScenePtr running_;
    int busy_ = 0;
    std::vector<ScenePtr> parked_;
    Size design_{1334, 750};
    Size frame_{1334, 750};
    Size visible_{1334, 750};
    float scale_ = 1;
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_HEIGHT;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;
    int64_t lastTickNs_ = -1;
    Renderer* renderer_ = nullptr;
    Color4B clear_{0, 0, 0, 255};
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
};

// The client's director.
Director& director();

}  // namespace engine
