#include "platform/Log.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Log, WorkersMayLogAtTheSameTime) {
    platform::LogCapture logs;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w] {
            for (int i = 0; i < 1000; ++i) platform::log("worker {} line {}", w, i);
        });
    for (auto& t : workers) t.join();
    ASSERT_EQ(logs.lines().size(), 4000u);
    EXPECT_TRUE(logs.contains("worker 3 line 999"));
}
