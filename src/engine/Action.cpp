/*
 * Gives actions their shared timing: starting one rewinds it, and each step turns elapsed time
 * into the fraction passed to update.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-9;
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

ActionPtr Action::addTo(Node* node) {
    auto self = shared_from_this();
    if (node) node->runAction(self);
    return self;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(double) {
    done_ = true;
    update(1);
}

ActionInterval::ActionInterval(double duration) { duration_ = std::max(0.0, duration); }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// With duration 2, a first step of 0.5 gives update(0.25). From the end on, t is exactly 1;
// kEpsilon lets ten steps of 0.1 complete a duration of 1 despite rounding.
void ActionInterval::step(double dt) {
    elapsed_ += std::max(0.0, dt);
    double t = 1;
    if (duration_ > 0 && elapsed_ + kEpsilon < duration_)
        t = elapsed_ / duration_;
    update(t);
}

bool ActionInterval::isDone() const { return elapsed_ + kEpsilon >= duration_; }

}  // namespace engine
