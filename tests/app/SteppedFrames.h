#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/Director.h"
#include "platform/Clock.h"

namespace testframes {

// Advances the stepped clock and the director together, in frames of at most 1/60 s. `stepped`
// is the time stepped so far, in seconds; the clock reads base + stepped.
inline void step(platform::ScopedManualClock& clock, int64_t baseMs, double& stepped, double seconds) {
    const double frame = 1.0 / 60;
    double left = seconds;
    while (left > 1e-9) {
        const double dt = std::min(frame, left);
        stepped += dt;
        clock->set(baseMs + int64_t(stepped * 1000 + 0.5));
        engine::director().step(dt);
        left -= dt;
    }
}

}  // namespace testframes
