#pragma once

#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "platform/Json.h"

namespace services {

// What screens ask of the red dots: the red-dot manager of the panel framework, reached at call
// time through the screen context (`ctx().redDots()`: the framework's `redDotService()`).
// Controls are passed weakly: a control that has gone is nothing.
class RedDots {
public:
    virtual ~RedDots() = default;
    // Merges a state (a flag, a list of flags or an object keyed by alternative position) into a
    // red-dot number and marks its path; one-time states clear when a panel of the path closes.
    virtual void checkRedNode(int id, const platform::Json& state, bool oneTime) = 0;
    virtual void setOneTimeRedNode(int id, const platform::Json& state) = 0;
    // The control's dot "__redNode__", made when absent (frame, fractions of its size, offset).
    virtual engine::Node* addRedNodeTo(const engine::NodeRef& control, const std::string& pic, engine::Vec2 mPos,
                                       engine::Vec2 offset) = 0;
    virtual void removeRedNodeFrom(const engine::NodeRef& control) = 0;
    virtual engine::Node* hasRedNode(const engine::NodeRef& control) = 0;
    // A named looping glow on the control; null for a name that is not in the table.
    virtual engine::Node* showBinEffect(const engine::NodeRef& control, const std::string& glowName,
                                        std::function<void()> onEnd) = 0;
    virtual void removeBinEffectFrom(const engine::NodeRef& control) = 0;
    // Asks the server to evaluate a panel's red dots again ("checkRed").
    virtual void requestCheck(const std::string& pName, int subIndex) = 0;
};

// A screen that sums up the red dots of the controls it folds away (the bottom bar's fold
// handles). The red-dot manager calls it after every mark it sets on a control of that screen,
// whether the mark changed or not.
class RedDotSummary {
public:
    virtual ~RedDotSummary() = default;
    virtual void checkRedNode() = 0;
};

}  // namespace services
