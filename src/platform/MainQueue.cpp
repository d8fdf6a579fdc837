/*
 * Hands tasks from posting threads to the draining one: post() appends under the mutex, drain()
 * takes the whole list at once, and pollServices() does that before it polls the HTTP client.
 */
#include "platform/MainQueue.h"

#include <chrono>

#include "platform/Http.h"
#include "platform/Log.h"

namespace platform {

void MainQueue::post(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

bool MainQueue::wait(int maxMs) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, std::chrono::milliseconds(maxMs), [this] { return !tasks_.empty(); });
}

size_t MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Emptying the queue under the lock and running the tasks after its release lets a task
        // call post() itself without deadlocking on the mutex.
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            log("main queue: a task failed: {}", e.what());
        } catch (...) {
            log("main queue: a task failed");
        }
    }
    return batch.size();
}

size_t MainQueue::size() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

MainQueue& mainQueue() {
    static MainQueue queue;
    return queue;
}

void pollServices() {
    mainQueue().drain();
    httpClient().poll();
}

}  // namespace platform
