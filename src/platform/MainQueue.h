#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace platform {

// Work handed from worker threads to the main thread: workers post, the frame loop drains. The
// one lock of the client guards only the hand-over; tasks run on the draining thread.
class MainQueue {
public:
    // Queues a task; any thread.
    void post(std::function<void()> task);
    // Runs the tasks posted before this call, in posting order; returns how many ran. Tasks posted
    // while draining wait for the next drain. A task that throws is reported and skipped.
    size_t drain();
    // Tasks waiting.
    size_t size() const;
    // Blocks up to maxMs until a task waits (tools and tests that have no frame loop); true when
    // one does.
    bool wait(int maxMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> tasks_;
};

// The client's main-thread queue.
MainQueue& mainQueue();

// What the frame loop calls once a frame for the platform layer: drains the main-thread queue
// and moves the HTTP transfers on.
void pollServices();

}  // namespace platform
