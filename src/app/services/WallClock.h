#pragma once

#include <cstdint>
#include <ctime>

#include "app/services/Provided.h"

namespace services {

// Wall-clock time (dates shown and stored), apart from the stepped clock of the frame loop.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t unixSeconds() = 0;
};

// A provider first (services::Provided), else the system time.
inline int64_t wallSeconds() {
    if (WallClock* c = live<WallClock>()) return c->unixSeconds();
    return int64_t(std::time(nullptr));
}

}  // namespace services
