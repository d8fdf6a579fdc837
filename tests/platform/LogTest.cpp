/*
 * Checks the logger through LogCapture, which collects the lines written while it exists: none may
 * be lost between threads, and control characters must come out as visible escapes.
 */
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

TEST(Log, ControlCharactersAreShownAsEscapes) {
    platform::LogCapture logs;
    // The length 9 keeps the zero byte, and "del" is a separate literal because \x07 would
    // otherwise take in its "d" and "e" as hex digits.
    const std::pair<std::string, std::string> cases[] = {
        {"plain 文字", "plain 文字"},
        {"two\nlines", "two\\nlines"},
        {"cr\r tab\t", "cr\\r tab\\t"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {std::string("nul\0bell\x07", 9) + "del\x7f", "nul\\x00bell\\x07del\\x7f"},
    };
    for (const auto& [raw, shown] : cases) platform::log("name: {}", raw);
    ASSERT_EQ(logs.lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(logs.lines()[i], "name: " + cases[i].second);
}
