#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The one millisecond clock of the client. Everything that measures time (timers, cool-downs,
// throttles, time stamps) reads it, so tests can step time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    // The same time in nanoseconds, finer than whole milliseconds where the clock can tell.
    virtual int64_t nowNs() const { return nowMs() * 1'000'000; }
};

// Wall time since the clock was created (monotonic).
class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t nowMs() const override;
    int64_t nowNs() const override;

private:
    int64_t originNs_;
};

// Time that moves only when told to; the clock of every test.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs = 0) : nowMs_(startMs) {}
    int64_t nowMs() const override { return nowMs_; }
    void advance(int64_t ms) { nowMs_ += ms; }
    void set(int64_t ms) { nowMs_ = ms; }

private:
    int64_t nowMs_;
};

// The installed clock. Until something is installed this is a SystemClock.
Clock& clock();
int64_t nowMs();
int64_t nowNs();
// Whether the installed clock is the system clock (not a stepped one).
bool systemClockInstalled();
// Installs a clock and returns the previous one; pass nullptr to go back to the system clock.
std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> clock);

// Installs a ManualClock for the life of the guard (tests).
class ScopedManualClock {
public:
    explicit ScopedManualClock(int64_t startMs = 0);
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClock& operator*() { return *clock_; }
    ManualClock* operator->() { return clock_.get(); }

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

}  // namespace platform
