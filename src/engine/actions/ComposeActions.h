#pragma once

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {

using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Casts an action to a timed one; nullptr for the open-ended kinds (repeat forever, speed,
// follow).
FiniteActionPtr asFinite(const ActionPtr& a);

// Runs its actions one after the other. Time left over by one goes to the next, and instant
// actions at a boundary run at that moment.
class Sequence : public ActionInterval {
public:
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    // Null entries are skipped; open-ended actions are refused (a console line) and skipped.
    static std::shared_ptr<Sequence> create(const std::vector<ActionPtr>& actions);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    const std::vector<FiniteActionPtr>& actions() const { return actions_; }

private:
    enum State : uint8_t { IDLE, RUNNING, FINISHED };
    std::vector<FiniteActionPtr> actions_;
    std::vector<double> begins_;
    std::vector<State> state_;
    int current_ = -1;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    static std::shared_ptr<Spawn> create(const std::vector<ActionPtr>& actions);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    const std::vector<FiniteActionPtr>& actions() const { return actions_; }

private:
    std::vector<FiniteActionPtr> actions_;
    std::vector<uint8_t> state_;
};

// Runs an action `times` times.
class Repeat : public ActionInterval {
public:
    Repeat(FiniteActionPtr inner, int times);
    static std::shared_ptr<Repeat> create(const ActionPtr& inner, int times);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    const FiniteActionPtr& inner() const { return inner_; }
    int times() const { return times_; }

private:
    FiniteActionPtr inner_;
    int times_;
    int round_ = -1;
};

// Repeats a timed action until stopped; time a round overshoots goes into the next round.
class RepeatForever : public Action {
public:
    explicit RepeatForever(std::shared_ptr<ActionInterval> inner) : inner_(std::move(inner)) {}
    static std::shared_ptr<RepeatForever> create(const ActionPtr& inner);
    void startWithTarget(Node* t) override;
    void stop() override;
    void step(double dt) override;
    void update(double) override {}
    bool isDone() const override { return false; }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    const std::shared_ptr<ActionInterval>& inner() const { return inner_; }

private:
    std::shared_ptr<ActionInterval> inner_;
};

// Runs an action backwards in time.
class ReverseTime : public ActionInterval {
public:
    explicit ReverseTime(FiniteActionPtr inner);
    static std::shared_ptr<ReverseTime> create(const ActionPtr& inner);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

private:
    FiniteActionPtr inner_;
};

// Runs an action faster (factor above 1) or slower.
class Speed : public Action {
public:
    Speed(ActionPtr inner, float speed) : inner_(std::move(inner)), speed_(speed) {}
    static std::shared_ptr<Speed> create(const ActionPtr& inner, float speed);
    void startWithTarget(Node* t) override;
    void stop() override;
    void step(double dt) override;
    void update(double t) override;
    bool isDone() const override { return inner_->isDone(); }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    const ActionPtr& inner() const { return inner_; }

private:
    ActionPtr inner_;
    float speed_;
};

// Runs an action on another node; does nothing once that node is gone.
class TargetedAction : public ActionInterval {
public:
    TargetedAction(NodeRef forced, FiniteActionPtr inner);
    static std::shared_ptr<TargetedAction> create(Node* forced, const ActionPtr& inner);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    ActionPtr reverse() const override;

private:
    NodeRef forced_;
    FiniteActionPtr inner_;
    bool started_ = false;
};

// Keeps the running node (a layer) positioned so that the followed node stays in the middle of
// the visible area, within the rectangle (an empty rectangle: no limits). Ends when the
// followed node is gone.
class Follow : public Action {
public:
    Follow(NodeRef followed, Rect limits) : followed_(std::move(followed)), limits_(limits) {}
    static std::shared_ptr<Follow> create(Node* followed, Rect limits = {});
    void startWithTarget(Node* t) override;
    void step(double dt) override;
    void update(double) override {}
    bool isDone() const override { return done_; }
    ActionPtr clone() const override;

private:
    NodeRef followed_;
    Rect limits_;
    bool bounded_ = false;
    bool done_ = false;
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    Vec2 half_;
};

}  // namespace engine
