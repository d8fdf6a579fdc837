#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace testserver {

// Runs a bound server's accept loop on a thread of its own and returns once the loop runs: a
// stop() before that is not seen by the loop, so a stand-in dropped right after it was made
// would wait for ever on its thread.
inline std::thread serveOnThread(httplib::Server& server) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread t([&server, ended] {
        server.listen_after_bind();
        ended->store(true);
    });
    while (!server.is_running() && !ended->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t;
}

}  // namespace testserver
