#include "platform/Http.h"
#include "platform/MainQueue.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "TempDir.h"
#include "platform/Log.h"
#include "testserver/web/WebStandIn.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "testserver/web/ServeThread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

using platform::HttpClient;
using platform::HttpResponse;

namespace {

std::string blob() {
    std::string data(300'000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 1000);
    return data;
}

// A loopback web server on an ephemeral port. "/slow" holds its answer until release().
class WebServer {
public:
    WebServer() {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello 世界", "text/plain; charset=utf-8");
        });
        server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":100,"list":[1,2]})", "application/json");
        });
        server_.Get("/badjson", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"code\":100,", "application/json");
        });
        server_.Get("/query", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("name") + "|" + req.get_param_value("sku"), "text/plain");
        });
        server_.Get("/blob", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(blob(), "application/zip");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            cv_.notify_all();
            cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // Called once an answer is written out.
        server_.set_logger([this](const httplib::Request&, const httplib::Response&) {
            std::lock_guard lock(mutex_);
            ++answered_;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = testserver::serveOnThread(server_);
        // Bound and listening already: connections queue until the accept loop runs.
    }
    ~WebServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    int answered() {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int arrived_ = 0;
    int answered_ = 0;
    bool released_ = false;
};

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
bool writeSelfSigned(const std::string& certFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        ok = san && X509_add_ext(cert, san, -1) == 1 && X509_sign(cert, key, EVP_sha256()) > 0;
        X509_EXTENSION_free(san);
    }
    if (ok) {
        FILE* c = std::fopen(certFile.c_str(), "w");
        FILE* k = std::fopen(keyFile.c_str(), "w");
        ok = c && k && PEM_write_X509(c, cert) == 1 &&
             PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (c) std::fclose(c);
        if (k) std::fclose(k);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// A loopback HTTPS server answering one connection at a time: answer(path) is the whole reply.
class TlsServer {
public:
    TlsServer(const std::string& certFile, const std::string& keyFile, std::function<std::string(const std::string&)> answer)
        : answer_(std::move(answer)) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        ready_ = ctx_ && SSL_CTX_use_certificate_file(ctx_, certFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
                 SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM) == 1;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ready_ = ready_ && fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 ::listen(fd_, 8) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0;
        port_ = ntohs(a.sin_port);
        if (ready_) thread_ = std::thread([this] { loop(); });
    }
    ~TlsServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    bool ready() const { return ready_; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    void loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) serve(c);
        }
    }
    void serve(int c) {
        timeval tv{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1) {
            std::string req;
            char buf[1024];
            while (req.find("\r\n\r\n") == std::string::npos) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            const size_t from = req.find(' ');
            const size_t to = from == std::string::npos ? from : req.find(' ', from + 1);
            if (to != std::string::npos) {
                ++requests_;
                const std::string out = answer_(req.substr(from + 1, to - from - 1));
                SSL_write(ssl, out.data(), static_cast<int>(out.size()));
            }
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(c);
    }

    std::function<std::string(const std::string&)> answer_;
    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

std::string redirectTo(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Polls like the frame loop until the condition holds; the bound is on real I/O, not a timer.
template <typename Pred>
bool pumpUntil(HttpClient& http, Pred done) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        platform::mainQueue().drain();
        http.poll();
        http.wait(5);
    }
    return true;
}

struct Recorder {
    std::vector<HttpResponse> got;
    std::vector<std::thread::id> threads;
    platform::HttpCallback callback() {
        return [this](const HttpResponse& r) {
            got.push_back(r);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

}  // namespace

TEST(Http, TextAnswerNotFoundAndPost) {
    WebServer server;
    HttpClient http;
    Recorder rec;
    uint64_t a = http.get(server.url("/text"), rec.callback());
    uint64_t b = http.get(server.url("/nothing-here"), rec.callback());
    uint64_t c = http.post(server.url("/echo"), "name=%E6%88%98&x=1", rec.callback());
    EXPECT_NE(a, 0u);
    EXPECT_EQ(http.pending(), 3u);
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 3; }));
    EXPECT_EQ(http.pending(), 0u);
    for (auto id : rec.threads) EXPECT_EQ(id, std::this_thread::get_id()) << "completions run in poll()";

    std::map<uint64_t, HttpResponse> by;
    for (auto& r : rec.got) by[r.id] = r;
    EXPECT_EQ(by[a].status, 200);
    EXPECT_TRUE(by[a].ok());
    EXPECT_EQ(by[a].body, "hello 世界");
    EXPECT_FALSE(by[a].json.has_value());
    EXPECT_EQ(by[b].status, 404);
    EXPECT_FALSE(by[b].ok());
    EXPECT_EQ(by[c].status, 200);
    EXPECT_EQ(by[c].body, "application/x-www-form-urlencoded|name=%E6%88%98&x=1");
}

TEST(Http, JsonAnswersAndOnesThatDoNotDecode) {
    WebServer server;
    HttpClient http;
    Recorder rec;
    http.getJson(server.url("/json"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    ASSERT_TRUE(rec.got[0].ok());
    ASSERT_TRUE(rec.got[0].json.has_value());
    EXPECT_EQ((*rec.got[0].json)["code"], 100);

    platform::LogCapture logs;
    http.getJson(server.url("/badjson"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 2; }));
    const HttpResponse& bad = rec.got[1];
    EXPECT_EQ(bad.status, 200);
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(bad.json.has_value());
    EXPECT_NE(bad.error.find("not JSON"), std::string::npos);
    EXPECT_EQ(bad.body, "{\"code\":100,") << "the text stays readable";
    EXPECT_TRUE(logs.contains("is not JSON"));
}

TEST(Http, NetworkFailureStillCompletes) {
    HttpClient http;
    Recorder rec;
    platform::LogCapture logs;
    // A port nobody listens on: bound without listening, so connections are refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    http.get("http://127.0.0.1:" + std::to_string(port) + "/x?token=secret", rec.callback());
    http.get("file:///etc/passwd", rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 2; }));
    for (auto& r : rec.got) {
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.body.empty());
    }
    EXPECT_FALSE(logs.contains("secret")) << "queries stay out of the log";
    close(fd);
}

TEST(Http, TimeOutOnTheClientClock) {
    platform::ScopedManualClock clock(1000);
    WebServer server;
    HttpClient http;
    Recorder rec;
    platform::HttpRequest req;
    req.url = server.url("/slow");
    req.timeoutMs = 8000;
    http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return server.arrived() == 1; }));
    clock->advance(7999);
    http.poll();
    EXPECT_TRUE(rec.got.empty());
    clock->advance(1);
    platform::LogCapture logs;
    http.poll();
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_TRUE(rec.got[0].timedOut);
    EXPECT_EQ(rec.got[0].status, 0);
    EXPECT_FALSE(rec.got[0].ok());
    EXPECT_TRUE(logs.contains("timed out"));
    EXPECT_EQ(http.pending(), 0u);
    server.release();
}

TEST(Http, CancelledOrOrphanedRequestsCallNothing) {
    WebServer server;
    HttpClient http;
    int called = 0;
    auto count = [&](const HttpResponse&) { ++called; };

    uint64_t cancelled = http.get(server.url("/slow"), count);
    auto owner = std::make_shared<int>(0);
    http.get(server.url("/slow"), count, owner);
    ASSERT_TRUE(pumpUntil(http, [&] { return server.arrived() == 2; }));
    http.cancel(cancelled);
    http.cancel(cancelled);  // twice is harmless
    owner.reset();
    server.release();

    // A later request completing proves the loop ran past the point where the answers came.
    Recorder rec;
    http.get(server.url("/text"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1 && http.pending() == 0; }));
    EXPECT_EQ(called, 0);

    // A request cancelled straight away, before any poll.
    http.cancel(http.get(server.url("/text"), count));
    http.get(server.url("/text"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 2; }));
    EXPECT_EQ(called, 0);
}

TEST(Http, ACompletionMayCancelAnotherThatEndedInTheSameRound) {
    WebServer server;
    HttpClient http;
    int called = 0;
    uint64_t first = 0, second = 0;
    auto both = [&](const HttpResponse& r) {
        ++called;
        http.cancel(r.id == first ? second : first);
    };
    first = http.get(server.url("/slow"), both);
    second = http.get(server.url("/slow"), both);
    ASSERT_TRUE(pumpUntil(http, [&] { return server.arrived() == 2; }));
    // Both answers are written out before the client reads either, so one poll ends both.
    server.release();
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.answered() < 2 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    http.poll();
    ASSERT_TRUE(pumpUntil(http, [&] { return http.pending() == 0; }));
    EXPECT_GE(called, 1);
    EXPECT_LE(called, 1) << "the cancelled one must not run";
}

TEST(Http, OwnerAliveGetsItsAnswerAndCallbacksMaySendAgain) {
    WebServer server;
    HttpClient http;
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> bodies;
    http.get(server.url("/text"),
             [&](const HttpResponse& r) {
                 bodies.push_back(r.body);
                 http.get(server.url("/json"), [&](const HttpResponse& r2) { bodies.push_back(r2.body); });
             },
             owner);
    ASSERT_TRUE(pumpUntil(http, [&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies[0], "hello 世界");
}

TEST(Http, PercentEncodingOfQueryValues) {
    const std::pair<std::string, std::string> table[] = {
        {"中文", "%E4%B8%AD%E6%96%87"},
        {"&", "%26"},
        {"=", "%3D"},
        {" ", "%20"},
        {"a+b/c?d#e", "a%2Bb%2Fc%3Fd%23e"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"100%", "100%25"},
        {"", ""},
        {std::string("\0\xff", 2), "%00%FF"},
    };
    for (const auto& [plain, coded] : table) EXPECT_EQ(platform::urlEncode(plain), coded) << plain;
    EXPECT_EQ(platform::buildQuery({{"platform", "win dows"}, {"sku", "W&P=Q"}}), "platform=win%20dows&sku=W%26P%3DQ");
}

TEST(Http, EncodedQueryReachesTheServerIntact) {
    WebServer server;
    HttpClient http;
    Recorder rec;
    http.get(server.url("/query?" + platform::buildQuery({{"name", "战士 & 法师=1"}, {"sku", "WPQ"}})), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    EXPECT_EQ(rec.got[0].body, "战士 & 法师=1|WPQ");
}

namespace {
int filesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}
}  // namespace

TEST(Http, AnswersSavedToAFileReplaceItOnlyWhenWhole) {
    platform_test::TempDir dir;
    const std::string target = dir / "DownLoad/pkg.zip";
    ASSERT_TRUE(platform::writeFile(target, "old package"));
    WebServer server;
    HttpClient http;
    Recorder rec;
    std::vector<std::pair<int64_t, int64_t>> progress;

    platform::HttpRequest req;
    req.url = server.url("/blob");
    req.saveTo = target;
    req.timeoutMs = 0;
    req.onProgress = [&](int64_t got, int64_t total) { progress.emplace_back(got, total); };
    http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    ASSERT_TRUE(rec.got[0].ok()) << rec.got[0].error;
    EXPECT_TRUE(rec.got[0].body.empty());
    EXPECT_EQ(*platform::readFile(target), blob());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(int64_t{300'000}, int64_t{300'000}));
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(filesIn(dir / "DownLoad"), 1) << "no temporary file is left";

    // A 404 page and a cancelled transfer leave the file as it was.
    ASSERT_TRUE(platform::writeFile(target, "old package"));
    req.url = server.url("/nothing-here");
    req.onProgress = nullptr;
    http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 2; }));
    EXPECT_EQ(rec.got[1].status, 404);
    req.url = server.url("/slow");
    uint64_t slow = http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return server.arrived() == 1; }));
    http.cancel(slow);
    EXPECT_EQ(*platform::readFile(target), "old package");
    EXPECT_EQ(filesIn(dir / "DownLoad"), 1);
}

TEST(Http, ASavedAnswerSyncsOnAWorkerAndCompletesThroughTheMainQueue) {
    platform_test::TempDir dir;
    const std::string target = dir / "DownLoad/pkg.zip";
    WebServer server;
    HttpClient http;
    Recorder rec;
    platform::HttpRequest req;
    req.url = server.url("/blob");
    req.saveTo = target;
    req.timeoutMs = 0;
    // Polled alone, as a frame does before the queue runs, until the worker has reported.
    auto untilReported = [&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (platform::mainQueue().size() == 0 && std::chrono::steady_clock::now() < limit) {
            http.poll();
            http.wait(5);
        }
    };
    platform::mainQueue().drain();
    http.send(req, rec.callback());
    untilReported();
    ASSERT_EQ(platform::mainQueue().size(), 1u) << "the worker reports through the main queue";
    http.poll();
    EXPECT_TRUE(rec.got.empty()) << "no completion before the queue runs";
    EXPECT_EQ(*platform::readFile(target), blob()) << "synced and renamed on the worker";
    platform::mainQueue().drain();
    http.poll();
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_TRUE(rec.got[0].ok()) << rec.got[0].error;
    EXPECT_EQ(http.pending(), 0u);

    // Cancelled after its file synced, before its completion ran: nothing is called.
    const uint64_t id = http.send(req, rec.callback());
    untilReported();
    http.cancel(id);
    platform::mainQueue().drain();
    http.poll();
    EXPECT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_EQ(filesIn(dir / "DownLoad"), 1) << "no temporary file is left";
}

TEST(Http, ZeroTimeOutWaitsAsLongAsItTakes) {
    platform::ScopedManualClock clock;
    WebServer server;
    HttpClient http;
    Recorder rec;
    platform::HttpRequest req;
    req.url = server.url("/slow");
    req.timeoutMs = 0;
    http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return server.arrived() == 1; }));
    clock->advance(3'600'000);
    http.poll();
    EXPECT_TRUE(rec.got.empty());
    server.release();
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    EXPECT_EQ(rec.got[0].body, "late");
}

// Hostile web servers: answers that never end or inflate without bound end with an error once
// the body limit is reached, so memory stays bounded.
TEST(Http, OversizeAnswersEndWithAnErrorAtTheLimit) {
    platform_test::TempDir dir;
    testserver::WebStandIn web;
    HttpClient http;
    struct Case {
        const char* path;
        int64_t maxBytes;
        bool toFile;
        int64_t limit;
    };
    const Case cases[] = {
        {"/hostile/gzipbomb", 0, false, platform::kMaxTextBytes},
        {"/hostile/endless", 0, false, platform::kMaxTextBytes},
        {"/hostile/endless", 1 << 20, false, 1 << 20},
        {"/hostile/endless", 1 << 20, true, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.toFile ? " to a file" : ""));
        Recorder rec;
        platform::LogCapture logs;
        platform::HttpRequest req;
        req.url = web.baseUrl() + c.path;
        req.timeoutMs = 0;
        req.maxBytes = c.maxBytes;
        if (c.toFile) req.saveTo = dir / "DownLoad/big.zip";
        const uint64_t sentBefore = web.sentBodyBytes();
        http.send(req, rec.callback());
        ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
        const HttpResponse& r = rec.got[0];
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, "the answer is larger than " + std::to_string(c.limit) + " bytes");
        EXPECT_LE(static_cast<int64_t>(r.body.size()), c.limit);
        EXPECT_TRUE(logs.contains("is larger than"));
        // The transfer stopped near the limit: what the server got out is bounded by the limit
        // plus what the socket buffers hold.
        if (std::string_view(c.path) == "/hostile/endless") {
            EXPECT_LT(web.sentBodyBytes() - sentBefore, static_cast<uint64_t>(c.limit) + (uint64_t{32} << 20));
        }
        if (c.toFile) {
            EXPECT_FALSE(platform::isFile(req.saveTo));
            EXPECT_EQ(filesIn(dir / "DownLoad"), 0) << "no temporary file is left";
        }
    }
}

TEST(Http, AStalledAnswerWithoutTimeOutIsCutForLowSpeed) {
    testserver::WebStandIn web;
    HttpClient http;
    Recorder rec;
    platform::HttpRequest req;
    req.url = web.baseUrl() + "/hostile/stall";
    req.timeoutMs = 0;
    req.lowSpeedSeconds = 1;
    http.send(req, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    EXPECT_FALSE(rec.got[0].ok());
    EXPECT_FALSE(rec.got[0].timedOut) << "no client time-out was set";
    EXPECT_FALSE(rec.got[0].error.empty());
}

TEST(Http, CredentialsInAddressesNeverReachTheLog) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:s3cret@127.0.0.1:1/x?ticket=T9", "http://127.0.0.1:1/x"},
        {"https://s3cret@host/a/b#frag", "https://host/a/b"},
        {"http://host/p@th?q=1", "http://host/p@th"},
        {"http://host", "http://host"},
    };
    for (auto [url, shown] : cases) EXPECT_EQ(platform::urlForLog(url), shown) << url;

    HttpClient http;
    Recorder rec;
    platform::LogCapture logs;
    http.get(cases[0].first, rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    EXPECT_FALSE(rec.got[0].ok());
    ASSERT_FALSE(logs.lines().empty());
    EXPECT_TRUE(logs.contains("http://127.0.0.1:1/x"));
    EXPECT_FALSE(logs.contains("s3cret"));
    EXPECT_FALSE(logs.contains("T9"));
}

TEST(Http, ASecureRequestNeverFollowsARedirectInTheClear) {
    platform_test::TempDir dir;
    ASSERT_TRUE(writeSelfSigned(dir / "cert.pem", dir / "key.pem"));
    WebServer plain;
    std::string secureUrl;
    TlsServer tls(dir / "cert.pem", dir / "key.pem", [&](const std::string& path) -> std::string {
        if (path == "/to-http") return redirectTo(plain.url("/text"));
        if (path == "/to-https") return redirectTo(secureUrl);
        return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecure";
    });
    ASSERT_TRUE(tls.ready());
    secureUrl = tls.url("/final");

    HttpClient http;
    http.setTrustedCertificates(dir / "cert.pem");
    Recorder rec;
    // Secure to secure is followed: the server is trusted and redirects work.
    http.get(tls.url("/to-https"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 1; }));
    EXPECT_TRUE(rec.got[0].ok()) << rec.got[0].error;
    EXPECT_EQ(rec.got[0].body, "secure");
    EXPECT_EQ(tls.requests(), 2);

    // Secure to plain is refused before anything is sent in the clear.
    http.get(tls.url("/to-http"), rec.callback());
    ASSERT_TRUE(pumpUntil(http, [&] { return rec.got.size() == 2; }));
    EXPECT_FALSE(rec.got[1].ok());
    EXPECT_FALSE(rec.got[1].error.empty());
    EXPECT_NE(rec.got[1].body, "hello 世界");
    EXPECT_EQ(tls.requests(), 3);
    EXPECT_EQ(plain.answered(), 0) << "the plain server was reached";
}
