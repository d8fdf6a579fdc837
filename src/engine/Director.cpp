#include "engine/Director.h"

#include <algorithm>

#include "engine/Renderer.h"
#include "engine/display/TextureCache.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace engine {

ResolutionPolicy fitPolicyFor(Size frame) {
    if (frame.height <= 0) return ResolutionPolicy::FIXED_HEIGHT;
    // 1.34 itself fits the width; compare in a way that keeps the exact boundary exact.
    return frame.width <= 1.34 * double(frame.height) + 1e-9 ? ResolutionPolicy::FIXED_WIDTH
                                                              : ResolutionPolicy::FIXED_HEIGHT;
}

const char* policyName(ResolutionPolicy p) {
    return p == ResolutionPolicy::FIXED_WIDTH ? "FIXED_WIDTH" : "FIXED_HEIGHT";
}

Director::Director() = default;
Director::~Director() = default;

Director& director() {
    // Never destroyed: nodes released during static destruction still reach it.
    static Director* d = new Director;
    return *d;
}

void Director::runWithScene(const ScenePtr& scene) { replaceScene(scene); }

void Director::replaceScene(const ScenePtr& scene) {
    if (scene == running_) return;
    ScenePtr old = std::move(running_);
    running_ = scene;
    if (old) {
        events_.cancelAllTouches();
        if (old->isRunning()) old->onExit();
        old->cleanup();
        if (busy_ > 0) parked_.push_back(std::move(old));
    }
    if (running_ && !running_->isRunning()) running_->onEnter();
    if (old) {
        old.reset();
        // The pictures only the scene gone used, and the backends' copies of them.
        TextureCache::instance().removeUnusedTextures();
    }
}

Director::BusyScope::BusyScope() { ++director().busy_; }

Director::BusyScope::~BusyScope() {
    Director& d = director();
    if (--d.busy_ == 0 && !d.parked_.empty()) d.releaseParked();
}

void Director::releaseParked() {
    // Released outside the list: a dying scene may switch scenes again.
    auto parked = std::move(parked_);
    parked_.clear();
    parked.clear();
    TextureCache::instance().removeUnusedTextures();
}

void Director::endScene() { replaceScene(nullptr); }

void Director::setDesignResolution(Size design, Size frame) {
    setDesignResolution(design, frame, fitPolicyFor(frame));
}

void Director::setDesignResolution(Size design, Size frame, ResolutionPolicy policy) {
    if (design.width <= 0 || design.height <= 0 || frame.width <= 0 || frame.height <= 0) {
        platform::log("director: bad design resolution {}x{} on {}x{}", design.width, design.height,
                      frame.width, frame.height);
        return;
    }
    design_ = design;
    frame_ = frame;
    policy_ = policy;
    if (policy == ResolutionPolicy::FIXED_WIDTH) {
        scale_ = frame.width / design.width;
        visible_ = {design.width, frame.height / scale_};
    } else {
        scale_ = frame.height / design.height;
        visible_ = {frame.width / scale_, design.height};
    }
    if (running_) running_->setContentSize(visible_);
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0)) {
        platform::log("director: ignored frame interval {}", seconds);
        return;
    }
    interval_ = seconds;
}

void Director::step(double dt) {
    if (!(dt >= 0)) dt = 0;
    ++frames_;
    {
        // A scene switched away from by the updates goes when they end, before the frame is
        // drawn: its pictures' copies are freed before the next scene's are made.
        BusyScope busy;
        scheduler_.update(dt);
        actions_.update(dt);
    }
    if (renderer_ && running_) {
        BusyScope busy;
        ScenePtr scene = running_;
        renderer_->beginFrame(clear_);
        scene->visit(*renderer_, AffineTransform::identity(), false);
        renderer_->endFrame();
    }
}

void Director::tick() {
    // Frame lengths finer than whole milliseconds: the frame-rate rules read them.
    const int64_t now = platform::nowNs();
    const double dt = lastTickNs_ < 0 ? 0.0 : double(now - lastTickNs_) / 1e9;
    lastTickNs_ = now;
    step(dt);
}

void Director::reset() {
    endScene();
    releaseParked();
    scheduler_.cancelAll();
    actions_.removeAll();
    events_.removeAll();
    design_ = frame_ = visible_ = Size{1334, 750};
    scale_ = 1;
    policy_ = ResolutionPolicy::FIXED_HEIGHT;
    interval_ = 1.0 / 60;
    frames_ = 0;
    lastTickNs_ = -1;
    renderer_ = nullptr;
}

}  // namespace engine
