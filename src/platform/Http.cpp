/*
 * Runs HTTP requests on one libcurl multi handle without blocking the caller. send() sets up a
 * Transfer and stores it by id; each poll() then advances libcurl, turns finished, failed and
 * timed-out transfers into responses, and calls their callbacks last. An answer saved to disk
 * takes a detour: finish() hands its temporary file to a worker thread, synced() comes back
 * through the main-thread queue, and a later poll() completes it. Workers touch only their own
 * SyncJob, so the transfer maps need no lock as long as the client is used from the main thread.
 */
#include "platform/Http.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// curl_global_init has to run before other libcurl use and only once; call_once keeps that true
// however many clients are built, on whatever threads.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


bool isHttps(std::string_view url) {
    if (url.size() < 8) return false;
    std::string scheme(url.substr(0, 8));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

// Tells "no owner given" from "owner already gone", which expired() cannot, being true for both.
// owner_before compares control blocks: a default weak_ptr ranks equal to the empty one, an
// expired one still differs. Without this, each request sent without an owner would be dropped at
// the first poll.
bool everAssigned(const std::weak_ptr<const void>& w) {
    std::weak_ptr<const void> empty;
    return w.owner_before(empty) || empty.owner_before(w);
}

CURLM* asMulti(void* m) { return static_cast<CURLM*>(m); }

}  // namespace

// A saved answer on its way to disk: the worker syncs and renames it, then tells the client
// through the main-thread queue.
struct HttpClient::SyncJob {
    int file = -1;
    std::string tempPath, target;
    // Atomic because the client's thread sets it while the worker reads it. It counts only when
    // set before the worker's check; a rename already under way stands.
    std::atomic<bool> cancelled{false};
};

// What a posted result finds: the client, or null once it is gone. Main thread only.
struct HttpClient::SyncHome {
    HttpClient* client = nullptr;
};

// One request from send() to drop(). libcurl keeps raw pointers to this object, its error buffer
// and its request body, so it lives on the heap behind a unique_ptr and must outlast its easy
// handle.
struct HttpClient::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpCallback done;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    int64_t deadline = 0;
    std::string body;
    char errorText[CURL_ERROR_SIZE] = {};
    int file = -1;  // the temporary file of a request saved to a file
    std::string tempPath;
    bool fileFailed = false;
    // reported is the byte count last passed to onProgress. It starts at -1, which no real count
    // equals.
    int64_t received = 0, total = 0, reported = -1;
    int64_t limit = 0;     // most body bytes taken; fixed once the headers are in
    int64_t taken = 0;     // body bytes taken so far (after decompression)
    bool tooLarge = false;
    std::shared_ptr<SyncJob> sync;  // while the saved answer goes to disk
    bool synced = false;            // it is there (or failed): complete at the next poll
    HttpResponse pending;           // the answer, held while it syncs

    // Covers each way a transfer can end: an unfinished temporary file is closed and deleted here.
    // Once a sync has begun the file belongs to the job, so the flag is all that is left to set.
    ~Transfer() {
        if (sync) sync->cancelled = true;
        discardFile();
    }
    void discardFile() {
        if (file >= 0) ::close(file);
        file = -1;
        if (!tempPath.empty()) ::unlink(tempPath.c_str());
        tempPath.clear();
    }
};

namespace {

// The limit of a download without its own: the size the server announces, when it does.
void settleLimit(HttpClient::Transfer& t) {
    // A positive limit is final: an explicit one, the text limit, or one settled by an earlier
    // chunk. Otherwise an announced 5000 bytes gives a limit of 5000, an announcement above
    // kMaxDownloadBytes is cut to it, and no announcement leaves kMaxDownloadBytes.
    if (t.limit > 0) return;
    t.limit = kMaxDownloadBytes;
    curl_off_t announced = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
        t.limit = std::min<int64_t>(announced, kMaxDownloadBytes);
}

// libcurl's write callback. Returning anything but n makes libcurl fail the transfer, so the flags
// set here are what lets finish() name the real cause.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    size_t n = size * count;
    settleLimit(*t);
    // Compares with the room left, so the sum of taken and n is never formed. With a limit of 100
    // and 90 taken, a chunk of 10 passes and one of 11 ends the transfer before any of it is
    // stored.
    if (static_cast<int64_t>(n) > t->limit - t->taken) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->taken += static_cast<int64_t>(n);
    if (t->file < 0) {
        t->body.append(data, n);
        return n;
    }
    // write() may take only part of the chunk or be interrupted by a signal, so it repeats from
    // where it stopped until all n bytes are out.
    for (size_t done = 0; done < n;) {
        ssize_t w = ::write(t->file, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            t->fileFailed = true;
            return 0;  // ends the transfer with a write error
        }
        done += static_cast<size_t>(w);
    }
    return n;
}

// Only notes the numbers. The caller's onProgress runs later from poll(), outside libcurl, because
// it may cancel requests and libcurl handles must not be removed from inside a callback. Returning
// 0 lets the transfer go on.
int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpClient::Transfer*>(user);
    t->received = dlnow;
    t->total = dltotal;
    return 0;
}

}  // namespace

HttpClient::HttpClient() : home_(std::make_shared<SyncHome>()) {
    initCurl();
    home_->client = this;
    multi_ = curl_multi_init();
    if (!multi_) log("http: cannot start the HTTP client");
}

// The order matters: clearing the home first makes results still in the queue find no client,
// cancelAll() then flags the running jobs and removes the easy handles, the workers are joined
// because destroying a joinable std::thread ends the program, and the multi handle goes last.
HttpClient::~HttpClient() {
    home_->client = nullptr;
    cancelAll();
    for (auto& [id, worker] : syncers_) worker.join();
    if (multi_) curl_multi_cleanup(asMulti(multi_));
}

// Moves the descriptor and the temporary path from the transfer into the job, so a cancel during
// the sync cannot close or delete a file the worker is using.
void HttpClient::startSync(Transfer& t) {
    auto job = std::make_shared<SyncJob>();
    job->file = t.file;
    job->tempPath = std::move(t.tempPath);
    job->target = t.request.saveTo;
    t.file = -1;
    t.tempPath.clear();
    t.sync = job;
    // Weak, so a result that is still queued when the client is destroyed does nothing.
    std::weak_ptr<SyncHome> home = home_;
    const uint64_t id = t.id;
    syncers_.emplace(id, std::thread([job, home, id] {
        // The data is synced before the rename, so the target name never points at contents that
        // have not reached the disk. A failed sync, close or rename, or a cancel, deletes the
        // temporary file and leaves an existing target as it was.
        bool ok = ::fsync(job->file) == 0;
        if (::close(job->file) != 0) ok = false;
        ok = ok && !job->cancelled && ::rename(job->tempPath.c_str(), job->target.c_str()) == 0;
        if (!ok) ::unlink(job->tempPath.c_str());
        mainQueue().post([home, id, ok] {
            if (auto h = home.lock(); h && h->client) h->client->synced(id, ok);
        });
    }));
}

// Joins the worker first, also for a cancelled transfer, so its entry in syncers_ does not linger.
// The join is short, since posting this call is the worker's last step. The callback is left to
// the next poll().
void HttpClient::synced(uint64_t id, bool ok) {
    if (auto w = syncers_.find(id); w != syncers_.end()) {
        w->second.join();
        syncers_.erase(w);
    }
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;  // cancelled meanwhile
    Transfer& t = *it->second;
    t.synced = true;
    if (!ok) {
        t.pending.error = "cannot save the answer to '" + t.request.saveTo + "'";
        log("http: {}", t.pending.error);
    }
}

// Never calls back from inside itself, even when the setup fails: the transfer is stored without
// an easy handle and poll() reports it, so the caller has the id before any callback runs.
uint64_t HttpClient::send(HttpRequest request, HttpCallback done, std::weak_ptr<const void> owner) {
    uint64_t id = nextId_++;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->request = std::move(request);
    t->done = std::move(done);
    t->hasOwner = everAssigned(owner);
    t->owner = std::move(owner);
    t->deadline = nowMs() + t->request.timeoutMs;
    t->easy = curl_easy_init();
    const HttpRequest& r = t->request;
    // Keeps a failed temporary file from being logged a second time as a failed start.
    bool reported = false;
    if (!r.saveTo.empty() && t->easy) {
        std::string parent = std::filesystem::path(r.saveTo).parent_path().string();
        if (!parent.empty()) createDirectory(parent);
        // mkstemp overwrites the six X in place, so tempPath ends up with the real name. The file
        // sits beside the target because rename() works only within one file system. mkstemp makes
        // it private to the user, hence the fchmod below.
        t->tempPath = r.saveTo + ".partXXXXXX";
        t->file = ::mkstemp(t->tempPath.data());
        if (t->file < 0) {
            log("http: cannot create a file beside '{}': {}", r.saveTo, std::strerror(errno));
            reported = true;
            t->tempPath.clear();
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
        } else {
            ::fchmod(t->file, 0644);
        }
    }
    if (!multi_ || !t->easy) {
        if (!reported) log("http: cannot start a request to {}", urlForLog(r.url));
        if (t->easy) curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    } else {
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        // The way back from a libcurl handle to its transfer, read in poll(). The address stays
        // good when the unique_ptr moves into the map.
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        if (r.onProgress) {
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &progress);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        }
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // A download's announced size is its byte count only when it comes uncompressed.
        if (r.saveTo.empty()) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // Explicit limits and text answers are fixed now; a download waits for its headers.
        t->limit = r.maxBytes > 0 ? r.maxBytes : (r.saveTo.empty() ? kMaxTextBytes : 0);
        // For a known limit, libcurl can refuse an oversized announced answer before its body
        // arrives. collect() still counts, since an answer may announce no size or grow when
        // decompressed.
        if (t->limit > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
        // Gives up when the speed stays below one byte per second for that many seconds. The same
        // figure bounds connecting, unless connectTimeoutSeconds replaces it just below.
        if (r.lowSpeedSeconds > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.lowSpeedSeconds));
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.lowSpeedSeconds));
        }
        if (r.connectTimeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.connectTimeoutSeconds));
        // Addresses come from servers: web schemes only, also after a redirect, and a secure
        // request never continues in the clear.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(r.url) ? "https" : "http,https");
        if (!caFile_.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile_.c_str());
        if (r.method == HttpMethod::Post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // libcurl does not copy this buffer, so it must point into the request held by the
            // transfer, not into a local. The size is set separately, which lets the body hold
            // zero bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.contentType).c_str());
        }
        for (const auto& h : r.headers) t->headers = curl_slist_append(t->headers, h.c_str());
        if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        if (curl_multi_add_handle(asMulti(multi_), e) != CURLM_OK) {
            log("http: cannot start a request to {}", urlForLog(r.url));
            curl_easy_cleanup(e);
            t->easy = nullptr;
        }
    }
    // A request that could not start still ends through its callback, at the next poll.
    transfers_.emplace(id, std::move(t));
    return id;
}

uint64_t HttpClient::get(std::string url, HttpCallback done, std::weak_ptr<const void> owner) {
    HttpRequest r;
    r.url = std::move(url);
    return send(std::move(r), std::move(done), std::move(owner));
}

uint64_t HttpClient::getJson(std::string url, HttpCallback done, std::weak_ptr<const void> owner) {
    HttpRequest r;
    r.url = std::move(url);
    r.json = true;
    return send(std::move(r), std::move(done), std::move(owner));
}

uint64_t HttpClient::post(std::string url, std::string body, HttpCallback done, std::weak_ptr<const void> owner) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    return send(std::move(r), std::move(done), std::move(owner));
}

// The easy handle leaves the multi handle and is freed before the header list and the Transfer it
// points to. No callback is made, and an unknown id is ignored.
void HttpClient::drop(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    Transfer& t = *it->second;
    if (t.easy) {
        curl_multi_remove_handle(asMulti(multi_), t.easy);
        curl_easy_cleanup(t.easy);
    }
    curl_slist_free_all(t.headers);
    transfers_.erase(it);
}

// A request is in one of two places: still in transfers_, or already collected by the running
// poll() and waiting in ending_. Clearing both means its completion is not called.
void HttpClient::cancel(uint64_t id) {
    ending_.erase(id);
    drop(id);
}

void HttpClient::cancelAll() {
    ending_.clear();
    while (!transfers_.empty()) drop(transfers_.begin()->first);
}

size_t HttpClient::pending() const { return transfers_.size(); }

void HttpClient::wait(int maxMs) {
    if (multi_ && !transfers_.empty()) curl_multi_poll(asMulti(multi_), nullptr, 0, maxMs, nullptr);
}

// Fills r from a transfer libcurl has ended; it must run before drop(), as it queries the easy
// handle. Success means only that an answer came: a 404 has its status and body but no error text.
void HttpClient::finish(Transfer& t, HttpResponse& r, int curlResult) {
    r.id = t.id;
    if (curlResult == CURLE_OK) {
        curl_off_t size = 0, length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &size);
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t.received = size;
        // Without an announced length, the total becomes what arrived: 500 bytes received are
        // reported as 500 of 500.
        t.total = length > 0 ? length : size;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        r.body = std::move(t.body);
        if (t.file >= 0) {
            // A whole answer syncs on a worker (tens of milliseconds for a large package);
            // anything else is thrown away.
            if (r.status == 200) startSync(t);
            else t.discardFile();
        }
        if (t.request.json && r.status == 200) {
            std::string error;
            r.json = decodeJson(r.body, &error);
            if (!r.json) {
                r.error = "the answer is not JSON: " + error;
                log("http: the answer of {} is not JSON ({})", urlForLog(t.request.url), error);
            }
        }
        return;
    }
    // libcurl's detailed text is preferred, with the general one for the code as fallback. The
    // size and file cases then replace or extend it, because libcurl sees just a write error when
    // collect() stops a transfer.
    r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(curlResult));
    if (t.tooLarge || curlResult == CURLE_FILESIZE_EXCEEDED)
        r.error = "the answer is larger than " + std::to_string(t.limit) + " bytes";
    else if (t.fileFailed) r.error = "cannot write '" + t.request.saveTo + "': " + r.error;
    log("http: request to {} failed: {}", urlForLog(t.request.url), r.error);
}

// Works in a fixed order: advance libcurl, collect what ended, drop it from transfers_, report
// progress, then call completions. No caller code runs while transfers_ is being walked.
void HttpClient::poll() {
    if (transfers_.empty()) return;
    if (multi_) {
        int running = 0;
        curl_multi_perform(asMulti(multi_), &running);
    }

    struct Ended {
        HttpCallback done;
        std::weak_ptr<const void> owner;
        bool hasOwner;
        HttpResponse response;
        Transfer* transfer;  // valid until the bookkeeping below drops it
        std::function<void(int64_t, int64_t)> progress;
        int64_t received = 0, total = 0;
    };
    std::vector<Ended> ended;
    // Moves the callback out, so it must run once per transfer. The returned reference holds only
    // until the next call, as the vector may grow.
    auto end = [&](Transfer& t) -> HttpResponse& {
        ended.push_back({std::move(t.done), t.owner, t.hasOwner, {}, &t, {}, 0, 0});
        return ended.back().response;
    };
    // Ids to drop after the loops, since erasing from transfers_ while walking it would break the
    // iteration.
    std::vector<uint64_t> gone;

    if (multi_) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(asMulti(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            HttpResponse r;
            finish(*t, r, msg->data.result);
            // The answer is complete but not yet on disk, so it is parked in the transfer, which
            // stays in transfers_ until synced() marks it.
            if (t->sync) {
                t->pending = std::move(r);
                continue;
            }
            end(*t) = std::move(r);
            gone.push_back(t->id);
        }
    }
    int64_t now = nowMs();
    for (auto& [id, t] : transfers_) {
        // A transfer that finished in this round may also be past its deadline; without this check
        // it would be ended twice, the second time as a timeout with an empty callback.
        if (std::find(gone.begin(), gone.end(), id) != gone.end()) continue;
        // Neither the timeout nor a vanished owner stops a file that is already being saved; the
        // owner is checked again before the completion.
        if (t->sync) {
            if (t->synced) {
                end(*t) = std::move(t->pending);
                gone.push_back(id);
            }
            continue;
        }
        // Nobody is left to tell, so the request is dropped without a response.
        if (t->hasOwner && t->owner.expired()) {
            gone.push_back(id);
        } else if (!t->easy) {
            HttpResponse& r = end(*t);
            r.id = id;
            r.error = "the request could not start";
            gone.push_back(id);
        } else if (t->request.timeoutMs > 0 && now >= t->deadline) {
            HttpResponse& r = end(*t);
            r.id = id;
            r.timedOut = true;
            r.error = "timed out after " + std::to_string(t->request.timeoutMs) + " ms";
            log("http: request to {} timed out after {} ms", urlForLog(t->request.url), t->request.timeoutMs);
            gone.push_back(id);
        }
    }
    // The last progress of an ended request is reported just before its completion.
    for (auto& e : ended) {
        // Copied out now because drop() destroys the transfer. If 900 bytes were last reported and
        // 1000 arrived, the caller still gets the call for 1000.
        Transfer& t = *e.transfer;
        if (t.request.onProgress && t.received > 0 && t.received != t.reported) {
            e.progress = t.request.onProgress;
            e.received = t.received;
            e.total = t.total;
        }
        e.transfer = nullptr;
    }
    for (uint64_t id : gone) drop(id);
    reportProgress();

    // Completions run after the bookkeeping, so they may send or cancel freely; one cancelled by
    // an earlier completion of this round is not called.
    for (auto& e : ended) ending_.insert(e.response.id);
    for (auto& e : ended) {
        // cancel() removes the id from ending_. If requests 7 and 8 both ended and the completion
        // of 7 cancels 8, erase finds nothing for 8 and it is skipped.
        if (!ending_.erase(e.response.id)) continue;
        // Checked at the last moment, since an earlier completion may have destroyed this owner.
        if (e.hasOwner && e.owner.expired()) continue;
        try {
            if (e.progress) e.progress(e.received, e.total);
            if (e.done) e.done(e.response);
        } catch (const std::exception& ex) {
            log("http: a completion failed: {}", ex.what());
        } catch (...) {
            log("http: a completion failed");
        }
    }
}

// Reports each transfer whose count changed since its last report. The ids are gathered first
// because a callback may send or cancel, which changes transfers_.
void HttpClient::reportProgress() {
    std::vector<uint64_t> ids;
    for (auto& [id, t] : transfers_)
        if (t->request.onProgress && t->received > 0 && t->received != t->reported) ids.push_back(id);
    for (uint64_t id : ids) {
        // An earlier progress call may have cancelled this one.
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        if (t.hasOwner && t.owner.expired()) continue;
        t.reported = t.received;
        // A copy, because the callback may cancel its own request and so destroy the function
        // stored there. The transfer must not be touched after the call for the same reason.
        auto onProgress = t.request.onProgress;
        try {
            onProgress(t.received, t.total);
        } catch (const std::exception& e) {
            log("http: a progress report failed: {}", e.what());
        } catch (...) {
            log("http: a progress report failed");
        }
    }
}

std::string urlForLog(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const size_t hostEnd = std::min(url.find('/', hostStart), url.size());
    const size_t at = url.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

HttpClient& httpClient() {
    static HttpClient client;
    return client;
}

// Works byte by byte, so a space (0x20) becomes "%20" and a UTF-8 "é" becomes "%C3%A9". The
// unsigned char keeps bytes above 127 from giving a negative index into digits.
std::string urlEncode(std::string_view value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Keeps the order and any repeated keys, and adds no leading "?". The pairs a="1 2" and b="" give
// "a=1%202&b="; an empty list gives "".
std::string buildQuery(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    for (const auto& [k, v] : params) {
        if (!out.empty()) out += '&';
        out += urlEncode(k);
        out += '=';
        out += urlEncode(v);
    }
    return out;
}

}  // namespace platform
