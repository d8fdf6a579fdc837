/*
 * Wraps actions in other actions so that a tree of them runs as one. The timed kinds fix their
 * duration in the constructor and turn the fraction t given to update() into a fraction for their
 * children, while RepeatForever, Speed and Follow work on seconds in step(). A child's update may
 * run code that stops the parent, so several methods copy target_ first and test it again after a
 * child has run. An easing may hand in a t outside 0..1 or smaller than the last one, which is why
 * Sequence, Spawn and Repeat keep run states and can resume a finished child.
 */
#include "engine/actions/ComposeActions.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace engine {

namespace {
// Slack for rounding when a time falls on a boundary: seconds in Sequence and Spawn, rounds in
// Repeat.
constexpr double kEpsilon = 1e-9;

std::vector<FiniteActionPtr> finiteList(const std::vector<ActionPtr>& in, const char* who) {
    std::vector<FiniteActionPtr> out;
    out.reserve(in.size());
    for (auto& a : in) {
        if (!a) continue;
        if (auto f = asFinite(a)) out.push_back(std::move(f));
        else platform::log("action: {} cannot hold an open-ended action; skipped", who);
    }
    return out;
}

// Children are cloned, not shared, because an action holds its own target and run state. The clone
// of a timed action must be timed too: the constructors read its duration at once.
FiniteActionPtr finiteClone(const FiniteActionPtr& a) { return asFinite(a->clone()); }

FiniteActionPtr finiteReverse(const FiniteActionPtr& a) {
    auto r = asFinite(a->reverse());
    // A kind without a reverse keeps its time with no effect.
    if (!r) platform::log("action: reverse of an action that has none; it is replaced by a delay");
    if (!r) {
        // An empty Sequence returns from update() at once, so with the duration set by hand it
        // only lets time pass. The reversed parent thus keeps its full length.
        auto d = std::make_shared<Sequence>(std::vector<FiniteActionPtr>{});
        d->setDuration(a->getDuration());
        return d;
    }
    return r;
}
}  // namespace

// Null input and a failed cast both give nullptr, so callers need only one check.
FiniteActionPtr asFinite(const ActionPtr& a) { return std::dynamic_pointer_cast<FiniteTimeAction>(a); }

// --- sequence ---

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : actions_(std::move(actions)) {
    // Each child begins where the ones before it end: durations 1, 0 and 2 give begins 0, 1, 1 and
    // a total of 3.
    double acc = 0;
    for (auto& a : actions_) {
        begins_.push_back(acc);
        acc += std::max(0.0, a->getDuration());
    }
    duration_ = acc;
    state_.assign(actions_.size(), IDLE);
}

std::shared_ptr<Sequence> Sequence::create(const std::vector<ActionPtr>& actions) {
    return std::make_shared<Sequence>(finiteList(actions, "a sequence"));
}

// No child is started here. Each starts in update() once its turn comes, so it takes its start
// values after the earlier ones have had their full effect.
void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    std::fill(state_.begin(), state_.end(), IDLE);
    current_ = -1;
}

void Sequence::stop() {
    // Finished children were already stopped by update(), and idle ones never started in this run.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (state_[i] == RUNNING) {
            actions_[i]->stop();
            state_[i] = IDLE;
        }
    ActionInterval::stop();
}

// Finishes every child before the covering one, then gives that one its own fraction. With
// durations 1, 0, 2 and t = 0.5, T is 1.5: children 0 and 1 are run to their end and child 2 gets
// (1.5 - 1) / 2 = 0.25.
void Sequence::update(double t) {
    int n = static_cast<int>(actions_.size());
    if (n == 0 || !target_) return;
    Node* target = target_;
    double T = t * duration_;
    bool end = t >= 1;
    // The action covering T: the first that ends after it, or the last one at the end.
    int k = n - 1;
    if (!end)
        for (int i = 0; i < n; ++i)
            if (begins_[i] + actions_[i]->getDuration() > T + kEpsilon) {
                k = i;
                break;
            }
    if (k < current_ || (k == current_ && state_[k] == FINISHED)) {
        // Going back (an easing that overshoots): the later ones wait to run again, the covering
        // one resumes with the start values it took (restarting would take them anew and drift).
        for (int i = current_; i > k; --i) {
            if (state_[i] == RUNNING) actions_[i]->stop();
            state_[i] = IDLE;
        }
        // A finished instant action stays finished, so a second update at the end does not fire it
        // again.
        if (state_[k] == FINISHED && dynamic_cast<ActionInstant*>(actions_[k].get()) == nullptr) {
            actions_[k]->setTarget(target);
            state_[k] = RUNNING;
        }
    }
    // Before the first update current_ is -1, hence the max. A long frame may pass several
    // children, and each still gets its start, its final update(1) and its stop, in order, before
    // the next one starts.
    for (int i = std::max(current_, 0); i < k; ++i) {
        if (state_[i] == FINISHED) continue;
        auto a = actions_[i];
        if (state_[i] == IDLE) a->startWithTarget(target);
        a->update(1);
        a->stop();
        state_[i] = FINISHED;
        if (!target_) return;  // stopped from inside
    }
    current_ = k;
    auto a = actions_[k];
    // Just an instant action can still be finished here, since a timed one was set running again
    // above.
    if (state_[k] == FINISHED) return;
    if (state_[k] == IDLE) {
        a->startWithTarget(target);
        state_[k] = RUNNING;
    }
    double d = a->getDuration();
    // A child without length has no fraction to compute and counts as complete. At the end the
    // exact 1 avoids a rounded value just short of it.
    double local = end || d <= 0 ? 1.0 : (T - begins_[k]) / d;
    a->update(local);
    if (end || d <= 0) {
        // If the update stopped the whole sequence, stop() has already stopped this child and set
        // it idle, so it is not stopped twice.
        if (state_[k] == RUNNING) a->stop();
        state_[k] = FINISHED;
    }
}

ActionPtr Sequence::clone() const {
    std::vector<FiniteActionPtr> c;
    for (auto& a : actions_) c.push_back(finiteClone(a));
    return std::make_shared<Sequence>(std::move(c));
}

// Both the order and each child are reversed: A then B becomes reversed B then reversed A.
ActionPtr Sequence::reverse() const {
    std::vector<FiniteActionPtr> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) r.push_back(finiteReverse(*it));
    return std::make_shared<Sequence>(std::move(r));
}

// --- spawn ---

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : actions_(std::move(actions)) {
    for (auto& a : actions_) duration_ = std::max(duration_, a->getDuration());
    // States are 0 for waiting, 1 for running and 2 for finished.
    state_.assign(actions_.size(), 0);
}

std::shared_ptr<Spawn> Spawn::create(const std::vector<ActionPtr>& actions) {
    return std::make_shared<Spawn>(finiteList(actions, "a spawn"));
}

void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    std::fill(state_.begin(), state_.end(), 0);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (state_[i] == 1) actions_[i]->stop();
    std::fill(state_.begin(), state_.end(), 0);
    ActionInterval::stop();
}

// Children share the clock T but end at their own durations. With children of 1 s and 2 s and t =
// 0.75, T is 1.5: the first gets 1 and is stopped, the second gets 0.75.
void Spawn::update(double t) {
    if (!target_) return;
    Node* target = target_;
    double T = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        auto a = actions_[i];
        double d = a->getDuration();
        bool end = t >= 1 || d <= 0 || T + kEpsilon >= d;
        double local = end ? 1.0 : T / d;
        if (state_[i] == 2) {
            // Keeps a finished child, instant ones included, from running again in later frames
            // while longer siblings go on.
            if (end) continue;
            // An easing went back into this action's time: resume with its start values.
            a->setTarget(target);
            state_[i] = 1;
        }
        if (state_[i] == 0) {
            a->startWithTarget(target);
            state_[i] = 1;
        }
        a->update(local);
        if (end) {
            a->stop();
            state_[i] = 2;
        }
        // When a child's update has stopped the spawn, the remaining children must not be started.
        if (!target_) return;
    }
}

ActionPtr Spawn::clone() const {
    std::vector<FiniteActionPtr> c;
    for (auto& a : actions_) c.push_back(finiteClone(a));
    return std::make_shared<Spawn>(std::move(c));
}

ActionPtr Spawn::reverse() const {
    std::vector<FiniteActionPtr> r;
    for (auto& a : actions_) r.push_back(finiteReverse(a));
    return std::make_shared<Spawn>(std::move(r));
}

// --- repeat ---

Repeat::Repeat(FiniteActionPtr inner, int times) : inner_(std::move(inner)), times_(std::max(0, times)) {
    duration_ = inner_->getDuration() * times_;
}

std::shared_ptr<Repeat> Repeat::create(const ActionPtr& inner, int times) {
    auto f = asFinite(inner);
    if (!f) {
        platform::log("action: repeat needs a timed action");
        return nullptr;
    }
    return std::make_shared<Repeat>(std::move(f), times);
}

void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // round_ is -1 before the first update, 0 to times_ - 1 while that round runs, and times_ when
    // all are done.
    round_ = -1;
}

void Repeat::stop() {
    // Outside this range the inner action is not running: it has not started, or update() has
    // stopped it already.
    if (round_ >= 0 && round_ < times_) inner_->stop();
    round_ = -1;
    ActionInterval::stop();
}

// Splits t into a round and a fraction of it, then completes the rounds in between. With 4 rounds
// and t = 0.6, scaled is 2.4: rounds 0 and 1 are finished and round 2 gets 0.4.
void Repeat::update(double t) {
    if (!target_ || times_ == 0) return;
    Node* target = target_;
    double d = inner_->getDuration();
    int round;
    double local;
    if (t >= 1 || d <= 0) {
        round = times_ - 1;
        local = 1;
    } else {
        double scaled = double(t) * times_;
        // The slack lifts a value such as 1.9999999999 into round 2; the fraction would then be
        // slightly negative, so it is held at 0.
        round = std::clamp(static_cast<int>(std::floor(scaled + kEpsilon)), 0, times_ - 1);
        local = std::max(0.0, scaled - round);
    }
    if (round_ < 0) {
        round_ = 0;
        inner_->startWithTarget(target);
    }
    if (round < round_) {
        // An easing went back. Into the last round after an overshoot past the end: resume it
        // with its start values; further back: start that round afresh.
        if (round_ == times_ && round == times_ - 1) inner_->setTarget(target);
        else inner_->startWithTarget(target);
        round_ = round;
    }
    // Each passed round ends fully before the inner action starts again, so the new round takes
    // its start values from where the last one ended.
    while (round_ < round) {
        inner_->update(1);
        inner_->stop();
        ++round_;
        if (!target_) return;
        inner_->startWithTarget(target);
    }
    if (d <= 0 && t >= 1) {
        // Instant rounds: every round still runs once.
        inner_->update(1);
        inner_->stop();
        round_ = times_;
        return;
    }
    inner_->update(local);
    if (t >= 1) {
        inner_->stop();
        // Marks the inner action as stopped, so that stop() leaves it alone and a later step back
        // can resume the last round.
        round_ = times_;
    }
}

ActionPtr Repeat::clone() const { return std::make_shared<Repeat>(finiteClone(inner_), times_); }
// All rounds are alike, so reversing the inner action is enough and their order does not matter.
ActionPtr Repeat::reverse() const { return std::make_shared<Repeat>(finiteReverse(inner_), times_); }

// --- repeat forever ---

std::shared_ptr<RepeatForever> RepeatForever::create(const ActionPtr& inner) {
    // Stricter than Repeat: a timed action that is not an ActionInterval is refused as well.
    auto i = std::dynamic_pointer_cast<ActionInterval>(inner);
    if (!i) {
        platform::log("action: repeatForever needs a timed action");
        return nullptr;
    }
    return std::make_shared<RepeatForever>(std::move(i));
}

void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(double dt) {
    if (!target_) return;
    Node* target = target_;
    inner_->step(dt);
    // Carry the overshoot into the next rounds; a zero-length round runs once per step.
    for (int guard = 0; inner_->isDone() && guard < 1000; ++guard) {
        // Read before the restart, which begins the inner action's time anew. If a 0.5 s round
        // ends with 0.2 s left over, the next round is stepped by 0.2.
        double over = inner_->overshoot();
        inner_->stop();
        if (!target_) return;
        inner_->startWithTarget(target);
        if (over <= 0 || inner_->getDuration() <= 0) break;
        inner_->step(over);
    }
}

ActionPtr RepeatForever::clone() const {
    return std::make_shared<RepeatForever>(std::static_pointer_cast<ActionInterval>(inner_->clone()));
}

ActionPtr RepeatForever::reverse() const {
    auto r = std::dynamic_pointer_cast<ActionInterval>(inner_->reverse());
    // An inner action without a reverse gives nullptr here, where Sequence, Spawn and Repeat put a
    // delay in its place.
    return r ? std::make_shared<RepeatForever>(r) : nullptr;
}

// --- reverse time ---

ReverseTime::ReverseTime(FiniteActionPtr inner) : inner_(std::move(inner)) { duration_ = inner_->getDuration(); }

std::shared_ptr<ReverseTime> ReverseTime::create(const ActionPtr& inner) {
    auto f = asFinite(inner);
    if (!f) {
        platform::log("action: reverse needs a timed action");
        return nullptr;
    }
    return std::make_shared<ReverseTime>(std::move(f));
}

void ReverseTime::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner_->startWithTarget(t);
}

void ReverseTime::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// At t = 0.25 the inner action stands at 0.75. It starts near its end, so a Sequence inside first
// catches up on its earlier children and then walks back through them.
void ReverseTime::update(double t) {
    if (target_) inner_->update(1 - t);
}

ActionPtr ReverseTime::clone() const { return std::make_shared<ReverseTime>(finiteClone(inner_)); }
// Backwards twice is forwards, so a plain copy of the inner action will do.
ActionPtr ReverseTime::reverse() const { return inner_->clone(); }

// --- speed ---

std::shared_ptr<Speed> Speed::create(const ActionPtr& inner, float speed) {
    if (!inner) return nullptr;
    return std::make_shared<Speed>(inner, speed);
}

void Speed::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

// The factor is read in each step, so setSpeed() acts on a running action: a 0.1 s frame at factor
// 2 steps the inner action by 0.2 s.
void Speed::step(double dt) {
    if (target_) inner_->step(dt * speed_);
}

// t is already a fraction of the whole, so the speed does not apply to it.
void Speed::update(double t) {
    if (target_) inner_->update(t);
}

ActionPtr Speed::clone() const { return std::make_shared<Speed>(inner_->clone(), speed_); }

ActionPtr Speed::reverse() const {
    auto r = inner_->reverse();
    return r ? std::make_shared<Speed>(r, speed_) : nullptr;
}

// --- targeted ---

TargetedAction::TargetedAction(NodeRef forced, FiniteActionPtr inner)
    : forced_(std::move(forced)), inner_(std::move(inner)) {
    duration_ = inner_->getDuration();
}

std::shared_ptr<TargetedAction> TargetedAction::create(Node* forced, const ActionPtr& inner) {
    auto f = asFinite(inner);
    if (!f || !forced) {
        platform::log("action: targeted needs a node and a timed action");
        return nullptr;
    }
    return std::make_shared<TargetedAction>(NodeRef(forced), std::move(f));
}

// The base class keeps the node this action runs on, while the inner action gets the forced one.
// If that node is gone, started_ stays false and the time passes without effect.
void TargetedAction::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    started_ = false;
    if (auto n = forced_.lock()) {
        inner_->startWithTarget(n.get());
        started_ = true;
    }
}

void TargetedAction::stop() {
    // The inner action was given a raw node pointer, so it must not be touched once that node is
    // gone.
    if (started_ && forced_.alive()) inner_->stop();
    started_ = false;
    ActionInterval::stop();
}

void TargetedAction::update(double t) {
    if (!started_) return;
    auto n = forced_.lock();
    if (!n) {
        started_ = false;
        return;
    }
    inner_->update(t);
}

ActionPtr TargetedAction::clone() const { return std::make_shared<TargetedAction>(forced_, finiteClone(inner_)); }
ActionPtr TargetedAction::reverse() const {
    return std::make_shared<TargetedAction>(forced_, finiteReverse(inner_));
}

// --- follow ---

std::shared_ptr<Follow> Follow::create(Node* followed, Rect limits) {
    if (!followed) return nullptr;
    return std::make_shared<Follow>(NodeRef(followed), limits);
}

// The screen size is read once here, so a later change of it counts only after a restart.
void Follow::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    done_ = false;
    Size screen = director().getVisibleSize();
    half_ = {screen.width / 2, screen.height / 2};
    bounded_ = limits_.size.width > 0 || limits_.size.height > 0;
    if (bounded_) {
        // These bound the running node's position, not the followed one's. A screen 800 wide and
        // limits from 0 to 2000 give left_ = -1200 and right_ = 0.
        left_ = -(limits_.maxX() - screen.width);
        right_ = -limits_.minX();
        top_ = -limits_.minY();
        bottom_ = -(limits_.maxY() - screen.height);
        // An area smaller than the screen stays centred.
        if (right_ < left_) left_ = right_ = (left_ + right_) / 2;
        // Making the bounds equal also keeps std::clamp valid, which needs its low bound not above
        // the high one. Limits from 0 to 600 on an 800 screen give 200 and 0, so both become 100.
        if (top_ < bottom_) top_ = bottom_ = (top_ + bottom_) / 2;
    }
}

void Follow::step(double) {
    if (!target_) return;
    auto f = followed_.lock();
    if (!f) {
        done_ = true;
        return;
    }
    // Shifts the running node so that the followed position lands on the screen centre: with
    // half_.x = 400 and the node at 1900 this gives -1500, which the bounds above turn into -1200.
    Vec2 p = half_ - f->getPosition();
    if (bounded_) {
        p.x = std::clamp(p.x, left_, right_);
        p.y = std::clamp(p.y, bottom_, top_);
    }
    target_->setPosition(p);
}

ActionPtr Follow::clone() const { return std::make_shared<Follow>(followed_, limits_); }

}  // namespace engine
