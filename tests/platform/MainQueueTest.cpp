/*
 * Checks a queue that takes tasks from several threads and runs them on the thread that calls
 * drain. A drain runs the tasks waiting when it starts and returns their number; tasks posted
 * meanwhile wait for the next one.
 */
#include "platform/MainQueue.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

TEST(MainQueue, WorkersPostAndTheMainThreadRunsInOrder) {
    platform::MainQueue queue;
    const auto mainId = std::this_thread::get_id();
    std::vector<int> seen;
    std::atomic<int> wrongThread{0};
    std::vector<std::thread> workers;
    constexpr int kWorkers = 4, kEach = 500;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i)
                queue.post([&, w, i] {
                    if (std::this_thread::get_id() != mainId) ++wrongThread;
                    // Needs no lock, since the tasks run only in drain, after the workers have
                    // joined. The number holds both parts: worker 2 with i = 7 gives 1007, and
                    // 1007 / 500 is 2 with 7 left over.
                    seen.push_back(w * kEach + i);
                });
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(queue.size(), size_t{kWorkers * kEach});
    EXPECT_EQ(queue.drain(), size_t{kWorkers * kEach});
    EXPECT_EQ(wrongThread, 0);
    ASSERT_EQ(seen.size(), size_t{kWorkers * kEach});
    // Each worker's posts keep their order.
    std::vector<int> last(kWorkers, -1);
    for (int v : seen) {
        EXPECT_GT(v % kEach, last[v / kEach]);
        last[v / kEach] = v % kEach;
    }
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, TasksPostedWhileDrainingWaitAndAThrowingTaskIsReported) {
    platform::MainQueue queue;
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("later"); });
    });
    queue.post([] { throw std::runtime_error("broken result"); });
    queue.post([&] { ran.push_back("after the throw"); });
    platform::LogCapture logs;
    // The throwing task counts too, and must not stop the one behind it.
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the throw"}));
    EXPECT_TRUE(logs.contains("broken result"));
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran.back(), "later");
}
