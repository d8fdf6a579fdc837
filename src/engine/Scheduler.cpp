#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {
// Sums of decimal steps (0.1 + 0.2) land a hair below the exact value.
constexpr double kEpsilon = 1e-9;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

TimerId Scheduler::add(Timer t) {
    t.id = nextId_++;
    if (t.owner) t.owner->markOwnsTimers();
    auto p = std::make_unique<Timer>(std::move(t));
    byId_[p->id] = p.get();
    TimerId id = p->id;
    timers_.push_back(std::move(p));
    return id;
}

TimerId Scheduler::scheduleOnce(std::function<void()> fn, double delay, Node* owner) {
    if (!fn) return 0;
    Timer t;
    t.once = std::move(fn);
    t.interval = std::max(0.0, delay);
    t.owner = owner;
    return add(std::move(t));
}

TimerId Scheduler::scheduleRepeat(std::function<void(double)> fn, double interval, Node* owner) {
    if (!fn) return 0;
    Timer t;
    t.repeat = std::move(fn);
    t.interval = std::max(0.0, interval);
    t.owner = owner;
    return add(std::move(t));
}

TimerId Scheduler::nextFrame(std::function<void()> fn, Node* owner) {
    return scheduleOnce(std::move(fn), 0, owner);
}

bool Scheduler::cancel(TimerId id) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second->cancelled) return false;
    it->second->cancelled = true;
    needCompact_ = true;
    if (!updating_) compact();
    return true;
}

bool Scheduler::isScheduled(TimerId id) const {
    auto it = byId_.find(id);
    return it != byId_.end() && !it->second->cancelled;
}

void Scheduler::cancelAllFor(const Node* owner) {
    if (!owner) return;
    for (auto& t : timers_)
        if (t->owner == owner && !t->cancelled) {
            t->cancelled = true;
            needCompact_ = true;
        }
    if (!updating_) compact();
}

void Scheduler::cancelAll() {
    for (auto& t : timers_) t->cancelled = true;
    needCompact_ = true;
    if (!updating_) compact();
}

size_t Scheduler::count() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(),
                                             [](const auto& t) { return !t->cancelled; }));
}

void Scheduler::compact() {
    if (!needCompact_) return;
    needCompact_ = false;
    auto keep = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if ((*it)->cancelled) {
            byId_.erase((*it)->id);
        } else {
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
    }
    timers_.erase(keep, timers_.end());
}

void Scheduler::update(double dt) {
    if (dt < 0) dt = 0;
    time_ += dt;
    bool outer = !updating_;
    updating_ = true;
    // Timers added by callbacks are appended behind n; they wait for the next step.
    const size_t n = timers_.size();
    std::vector<Timer*> due;
    for (size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->cancelled) continue;
        if (t->owner && !t->owner->isRunning()) continue;
        t->elapsed += dt;
        t->sinceFire += dt;
        if (t->elapsed + kEpsilon >= t->interval) due.push_back(t);
    }
    // One long frame may make several timers due: they fire in the order they fell due, so a
    // short step always runs before a longer guard set up with it.
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->elapsed - a->interval > b->elapsed - b->interval; });
    for (Timer* t : due) {
        // An earlier callback of this step may have cancelled it or taken its owner off-stage.
        if (t->cancelled) continue;
        if (t->owner && !t->owner->isRunning()) continue;
        if (t->once) {
            t->cancelled = true;
            needCompact_ = true;
            auto fn = std::move(t->once);
            fn();
        } else {
            double since = t->sinceFire;
            if (t->interval > 0) {
                double k = std::floor((t->elapsed + kEpsilon) / t->interval);
                t->elapsed = std::max(0.0, t->elapsed - k * t->interval);
            } else {
                t->elapsed = 0;
            }
            t->sinceFire = 0;
            // Timers are freed only by compaction outside a step, so the closure outlives a
            // cancel from inside itself.
            t->repeat(since);
        }
    }
    if (outer) {
        updating_ = false;
        compact();
    }
}

}  // namespace engine
