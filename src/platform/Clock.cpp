/*
 * Holds one clock for the whole process behind a shared pointer that is made on first use. The
 * free time functions go through it at each call, so a swap by setClock takes effect for the next
 * reading.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

SystemClock::SystemClock() : originNs_(steadyNs()) {}

int64_t SystemClock::nowMs() const { return (steadyNs() - originNs_) / 1'000'000; }

int64_t SystemClock::nowNs() const { return steadyNs() - originNs_; }

Clock& clock() { return *installed(); }

int64_t nowMs() { return installed()->nowMs(); }

int64_t nowNs() { return installed()->nowNs(); }

bool systemClockInstalled() { return dynamic_cast<const SystemClock*>(installed().get()) != nullptr; }

std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> clock) {
    auto previous = installed();
    // A null argument makes a new SystemClock, whose time starts again at zero, so readings from
    // before do not compare with later ones.
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
    return previous;
}

ScopedManualClock::ScopedManualClock(int64_t startMs)
    : clock_(std::make_shared<ManualClock>(startMs)), previous_(setClock(clock_)) {}

ScopedManualClock::~ScopedManualClock() { setClock(previous_); }

}  // namespace platform
