#pragma once

#include <memory>

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

// An action changes a node over time. Actions are values owned by std::shared_ptr; the action
// manager keeps the running ones, and a running action points at its target without owning it
// (the node ends its actions when it goes).
//
// Time is exact under a stepped clock: an action of duration d run before a step of d seconds
// has finished in that step; time left over in a step carries into the next action of a
// sequence or the next round of a repeat.
class Action : public std::enable_shared_from_this<Action> {
public:
    static constexpr int INVALID_TAG = -1;

    virtual ~Action() = default;

    // Binds the action to its target and captures its start values.
    virtual void startWithTarget(Node* target);
    // Called when the action finishes or is stopped; the target is unbound.
    virtual void stop();
    // Advances the action by dt seconds.
    virtual void step(double dt) = 0;
    // Sets the state at the time fraction t (0..1; easings may pass values outside).
    virtual void update(double t) = 0;
    virtual bool isDone() const = 0;
    // A fresh copy, not started.
    virtual ActionPtr clone() const = 0;
    // The action backwards in time, not started; nullptr when the kind has no reverse.
    virtual ActionPtr reverse() const { return nullptr; }

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTarget(Node* t) { target_ = t; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Runs the action on the node; returns the action.
    ActionPtr addTo(Node* node);

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;

private:
    friend class ActionManager;
    bool skipStep_ = false;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }

protected:
    double duration_ = 0;
};

// Done in its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

// Runs over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    explicit ActionInterval(double duration = 0);
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }
    // Time beyond the duration consumed by the last step (repeat forever carries it over).
    double overshoot() const { return elapsed_ > duration_ ? elapsed_ - duration_ : 0; }

protected:
    double elapsed_ = 0;
};

}  // namespace engine
