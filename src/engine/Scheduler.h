#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

// Handle of a timer; 0 is "none". Handles are never reused.
using TimerId = uint64_t;

// Timers driven by the frame step (seconds).
//
// - A one-shot timer fires once, in the first step at which its delay has elapsed.
// - A repeating timer fires in every step at which at least one interval has elapsed since its
//   last firing, and at most once per step: when one long frame spans several intervals it fires
//   once, its callback gets the whole time since its last firing, and the missed intervals are
//   dropped while the phase is kept (interval 0.1 s, a 0.35 s frame: one call with 0.35, next
//   call 0.05 s later). Interval 0 means every step.
// - A timer scheduled during a step first counts time from the next step.
// - A timer owned by a node counts no time while the node is off-stage, and ends when the node
//   is cleaned up or destroyed.
// - Cancelling (any timer, also the running one, from inside a callback) is always safe.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    TimerId scheduleOnce(std::function<void()> fn, double delay, Node* owner = nullptr);
    TimerId scheduleRepeat(std::function<void(double dt)> fn, double interval, Node* owner = nullptr);
    // Runs in the next step (the current one when called outside a step: the coming one).
    TimerId nextFrame(std::function<void()> fn, Node* owner = nullptr);
    // True when the timer existed and was still pending.
    bool cancel(TimerId id);
    bool isScheduled(TimerId id) const;
    void cancelAllFor(const Node* owner);
    void cancelAll();
    size_t count() const;

    // Seconds stepped in total.
    double time() const { return time_; }
    void update(double dt);

private:
    struct Timer {
        TimerId id = 0;
        Node* owner = nullptr;
        std::function<void()> once;
        std::function<void(double)> repeat;
        double interval = 0;
        double elapsed = 0;
        double sinceFire = 0;
        bool cancelled = false;
    };
    TimerId add(Timer t);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_map<TimerId, Timer*> byId_;
    TimerId nextId_ = 1;
    double time_ = 0;
    bool updating_ = false;
    bool needCompact_ = false;
};

}  // namespace engine
