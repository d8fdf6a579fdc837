/*
 * Sends requests through util::httpString to a real loopback server and checks the status, body
 * and time-out. Answers arrive while platform::httpClient() is polled, so pumpUntil takes the
 * place of the frame loop. The time-out tests use real time for the sockets and a manual clock for
 * the age of the request, which tests the exact millisecond without waiting. "/slow" counts its
 * arrival before it blocks, so a test knows that the request is under way before it moves the
 * clock.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "testserver/web/ServeThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/util/Http.h"
#include "platform/Clock.h"

namespace {

// A loopback web server: "/hello" answers text, "/slow" holds its answer until the server ends,
// every other path is a 404.
class WebServer {
public:
    WebServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("你好 world", "text/plain; charset=utf-8");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            cv_.notify_all();
            // Waiting releases the mutex, so arrived() can read the counter meanwhile. The ten
            // seconds bound the wait if no release comes.
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // One request per connection: the client's shared HTTP client outlives this server.
        server_.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port the system picked is known to url()
        // from the start.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = testserver::serveOnThread(server_);
    }
    // The release comes first: a handler still waiting in "/slow" would otherwise hold up the end
    // of the server thread. The join then keeps the members alive until that thread is done.
    ~WebServer() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
            cv_.notify_all();
        }
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int arrived_ = 0;
    bool released_ = false;
};

// Polls the client's HTTP client like the frame loop does; bounded on real I/O, not on a timer.
template <typename Pred>
bool pumpUntil(Pred done) {
    // Uses the steady clock because a manual clock stands still in the time-out tests and would
    // never reach the limit.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        platform::httpClient().poll();
        platform::httpClient().wait(5);
    }
    return true;
}

TEST(HttpString, AnswerAndNotFound) {
    WebServer server;
    std::vector<platform::HttpResponse> got;
    auto record = [&](const platform::HttpResponse& r) { got.push_back(r); };
    util::httpString(server.url("/hello"), record);
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "你好 world");

    util::httpString(server.url("/missing"), record);
    ASSERT_TRUE(pumpUntil([&] { return got.size() == 2; }));
    // A 404 reaches the callback like any other answer; ok() tells it apart.
    EXPECT_EQ(got[1].status, 404);
    EXPECT_FALSE(got[1].ok());
}

TEST(HttpString, WithoutCallbackStillSends) {
    WebServer server;
    // With no callback, the arrival at the server is the sign that the request was sent.
    util::httpString(server.url("/slow"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.arrived() == 1; }));
    // The client is shared between tests, so the open request is dropped before its server ends.
    platform::httpClient().cancelAll();
}

TEST(HttpString, TimeOutEndsTheRequest) {
    platform::ScopedManualClock clock(5000);
    WebServer server;
    std::vector<platform::HttpResponse> got;
    util::httpString(server.url("/slow"), [&](const platform::HttpResponse& r) { got.push_back(r); }, 300);
    ASSERT_TRUE(pumpUntil([&] { return server.arrived() == 1; }));
    // The limit counts from the start of the request: begun at 5000 with 300 ms, it is still open
    // at 5299 and ends at 5300.
    clock->advance(299);
    platform::httpClient().poll();
    EXPECT_TRUE(got.empty());
    clock->advance(1);
    platform::httpClient().poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].timedOut);
    EXPECT_NE(got[0].status, 200);
}

TEST(HttpString, DefaultTimeOutIsEightSeconds) {
    platform::ScopedManualClock clock(0);
    WebServer server;
    std::vector<platform::HttpResponse> got;
    // No limit is passed, so the default applies: open at 7999 ms, timed out at 8000.
    util::httpString(server.url("/slow"), [&](const platform::HttpResponse& r) { got.push_back(r); });
    ASSERT_TRUE(pumpUntil([&] { return server.arrived() == 1; }));
    clock->advance(7999);
    platform::httpClient().poll();
    EXPECT_TRUE(got.empty());
    clock->advance(1);
    platform::httpClient().poll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].timedOut);
}

}  // namespace
