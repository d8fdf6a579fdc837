#pragma once

#include "platform/Http.h"
#include "platform/MainQueue.h"

namespace testwork {

// Waits a little for the next piece of outside work: a web transfer that moves on, or a worker's
// result posted to the main-thread queue. Network and worker waits only; no timer is waited for.
inline void waitForWork() {
    if (platform::httpClient().pending() > 0)
        platform::httpClient().wait(5);
    else
        platform::mainQueue().wait(20);
}

}  // namespace testwork
