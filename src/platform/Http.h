#pragma once

#include "platform/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;  // sent with POST
    std::string contentType = "application/x-www-form-urlencoded";
    std::vector<std::string> headers;  // extra "Name: value" lines
    int64_t timeoutMs = 8000;          // on the client clock (platform::nowMs); 0: none
    // Fewer than one byte a second for this long ends the request, time-out or not; 0: never.
    int lowSpeedSeconds = 30;
    // Seconds to wait for the connection; 0: lowSpeedSeconds (or curl's own when that is 0).
    int connectTimeoutSeconds = 0;
    // The most answer bytes taken, counted after decompression; a longer answer ends with an
    // error. 0: kMaxTextBytes for a text answer, the announced size for a download (saveTo),
    // or kMaxDownloadBytes when the server announces none.
    int64_t maxBytes = 0;
    bool json = false;                 // decode a 200 answer as JSON into HttpResponse::json
    // When set, the answer goes to this file instead of HttpResponse::body: written to a
    // temporary file beside it and renamed into place on a whole 200 answer only. The file is
    // synced to disk on a worker; the completion comes at the first poll after the main-thread
    // queue (platform::mainQueue()) has run the worker's report.
    std::string saveTo;
    // Called from poll() as the answer arrives: bytes so far and in all (0 when not known).
    std::function<void(int64_t received, int64_t total)> onProgress;
};

// Default answer limits (see HttpRequest::maxBytes).
inline constexpr int64_t kMaxTextBytes = int64_t{4} << 20;
inline constexpr int64_t kMaxDownloadBytes = int64_t{1} << 30;

struct HttpResponse {
    uint64_t id = 0;
    int status = 0;       // HTTP status; 0 when no answer came
    std::string body;     // the answer as text (empty when saved to a file)
    std::string error;    // why the request failed (network, time-out, JSON); empty otherwise
    bool timedOut = false;
    std::optional<Json> json;  // the decoded answer of a JSON request
    // True for a 200 answer that arrived whole (and decoded, for a JSON request).
    bool ok() const { return status == 200 && error.empty(); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// Web requests on libcurl's multi interface, driven by the frame loop: poll() moves every
// transfer on and calls the completions, so they run on the thread that polls (the main thread).
// A request ends exactly once: with its callback, or silently when cancelled or when its owner
// (a weak reference given at send time) is gone.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a request; returns its id (never 0). With an owner, done runs only while the owner
    // lives, and a request whose owner is gone is dropped.
    uint64_t send(HttpRequest request, HttpCallback done, std::weak_ptr<const void> owner = {});
    // GET with a text answer.
    uint64_t get(std::string url, HttpCallback done, std::weak_ptr<const void> owner = {});
    // GET with a JSON answer.
    uint64_t getJson(std::string url, HttpCallback done, std::weak_ptr<const void> owner = {});
    // POST of a form body with a text answer.
    uint64_t post(std::string url, std::string body, HttpCallback done, std::weak_ptr<const void> owner = {});

    // Ends a request without calling anything; unknown or finished ids are ignored.
    void cancel(uint64_t id);
    // Ends every request without calling anything.
    void cancelAll();
    // Moves the transfers on and runs the completions of those that ended; called once a frame.
    void poll();
    // Blocks up to maxMs until some transfer has work (tools and tests that have no frame loop).
    void wait(int maxMs);
    // Number of requests not yet ended.
    size_t pending() const;
    // Secure requests started from now on trust the certificates of this PEM file instead of the
    // system's (a private server); empty: the system's.
    void setTrustedCertificates(std::string pemFile) { caFile_ = std::move(pemFile); }

    struct Transfer;  // one request in flight; defined with the client
    struct SyncJob;
    struct SyncHome;

private:
    void finish(Transfer& t, HttpResponse& r, int curlResult);
    void startSync(Transfer& t);
    void synced(uint64_t id, bool ok);
    void reportProgress();
    void drop(uint64_t id);

    void* multi_ = nullptr;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::set<uint64_t> ending_;  // ended this poll, completion not yet run
    std::string caFile_;
    std::shared_ptr<SyncHome> home_;
    std::map<uint64_t, std::thread> syncers_;  // by transfer id
};

// The client's HTTP client; the frame loop polls it.
HttpClient& httpClient();

// An address as console lines show it: without user and password, query and fragment, which
// may carry credentials, tickets and tokens.
std::string urlForLog(std::string_view url);

// Percent-encoding of a query value: every UTF-8 byte but A-Z a-z 0-9 - _ . ~ as %XX.
std::string urlEncode(std::string_view value);
// "k1=v1&k2=v2" with keys and values percent-encoded, in the given order.
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace platform
