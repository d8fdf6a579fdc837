/*
 * Plays the login and gift-code addresses locally, beside three routes that misbehave on purpose:
 * a large gzip body, a text without end and a reply that stalls. Login and ordinary gift requests
 * share one handler, which records them, waits while hold_ is set and takes its body from
 * answer(), where a queued reply wins over a computed one. Server threads and callers share the
 * records, queue, tickets and flags under mutex_. The waiting loops poll stopping_, which the
 * destructor sets before it stops the server and joins the thread.
 */
#include "testserver/web/WebStandIn.h"
#include "testserver/web/ServeThread.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <stdexcept>

#include "platform/Json.h"

namespace testserver {

namespace {

std::string randomHex(size_t bytes) {
    // One engine per thread, so concurrent callers need no lock for it.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(rng() & 0xFF);
        // High half first: byte 0x3C becomes "3c", so the result has twice as many characters as
        // bytes.
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Empty fields are left out, so a refusal carries error_code alone.
std::string reply(const std::string& code, const std::string& ticket = {}, const std::string& user = {}) {
    platform::Json j{{"error_code", code}};
    if (!ticket.empty()) j["ticket"] = ticket;
    if (!user.empty()) j["username"] = user;
    return j.dump();
}

// A gzip member of n zero bytes, made once.
const std::string& gzipOfZeros(uint64_t n) {
    // The first call fixes the size; later calls return the same bytes whatever their n. As a
    // static the string outlives the requests that stream from it.
    static const std::string bytes = [n] {
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
        deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        std::string in(1 << 20, '\0'), out;
        std::string chunk(1 << 16, '\0');
        // Feeds the same 1 MiB block of zeros again and again: 2.5 MiB goes in as 1, 1 and 0.5
        // MiB. The last piece brings left to 0 and so is compressed with Z_FINISH.
        for (uint64_t left = n; left > 0 || z.avail_in > 0;) {
            if (z.avail_in == 0) {
                const uint64_t take = std::min<uint64_t>(left, in.size());
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = static_cast<uInt>(take);
                left -= take;
            }
            const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
            // A full output chunk may mean more is pending, so deflate runs again until it leaves
            // room.
            do {
                z.next_out = reinterpret_cast<Bytef*>(chunk.data());
                z.avail_out = static_cast<uInt>(chunk.size());
                deflate(&z, flush);
                out.append(chunk.data(), chunk.size() - z.avail_out);
            } while (z.avail_out == 0);
            if (flush == Z_FINISH) break;
        }
        deflateEnd(&z);
        return out;
    }();
    return bytes;
}

}  // namespace

// Headers and then nothing until the client gives up or the server stops.
void WebStandIn::stall(httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        // Polls so a stop is never missed; a client that gave up makes the sink unwritable.
        while (!stopping_ && sink.is_writable()) {
            // The lock is dropped for the sleep, or the destructor could not set stopping_ and
            // other requests would block.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.lock();
        }
        // Ends the transfer without having written a body byte.
        return false;
    });
}

WebStandIn::WebStandIn(uint16_t port) : server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.path = req.path;
        r.rawQuery = req.target;
        // A repeated parameter keeps its last value, since the map holds one per key.
        for (const auto& [k, v] : req.params) r.query[k] = v;
        {
            std::unique_lock lock(mutex_);
            // Recorded before the wait, so requests() shows a request while it is still held.
            requests_.push_back(r);
            // A held request waits for release or shutdown, polling so a stop is never missed.
            while (hold_ && !stopping_) {
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                lock.lock();
            }
        }
        int status = 200;
        // answer() locks mutex_ itself, so the block above has to release it first.
        const std::string body = answer(r, status);
        res.status = status;
        res.set_content(body, "application/json; charset=utf-8");
    };
    // One request per connection: a kept-alive connection would hold the shutdown.
    server_->set_keep_alive_max_count(1);
    server_->Get("/app/cklogin.php", handle);
    // The optional prefix accepts "/notifyLogin" as well as "/a/b/notifyLogin".
    server_->Get(R"(/(.*/)?notifyLogin)", handle);
    server_->Get("/hostile/gzipbomb", [this](const httplib::Request&, httplib::Response& res) {
        const std::string& bomb = gzipOfZeros(kBombBytes);
        // Set by hand because the body is already compressed; the announced length is that of the
        // compressed bytes.
        res.set_header("Content-Encoding", "gzip");
        res.set_content_provider(bomb.size(), "application/octet-stream",
                                 [this, &bomb](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Pieces of at most 64 KiB let the provider notice a stop
                                     // between writes.
                                     const size_t n = std::min<size_t>(length, 1 << 16);
                                     if (!sink.write(bomb.data() + offset, n)) return false;
                                     // Taken after the write, so a slow client does not keep
                                     // mutex_ locked. sentBody_ therefore counts compressed bytes
                                     // the sink has accepted.
                                     std::lock_guard lock(mutex_);
                                     sentBody_ += n;
                                     return !stopping_;
                                 });
    });
    server_->Get("/hostile/endless", [this](const httplib::Request&, httplib::Response& res) {
        // Never signals completion, so the body ends on a failed write or when stopping_ is set.
        res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
            static const std::string block(1 << 16, 'x');
            if (!sink.write(block.data(), block.size())) return false;
            std::lock_guard lock(mutex_);
            sentBody_ += block.size();
            return !stopping_;
        });
    });
    server_->Get("/hostile/stall", [this](const httplib::Request&, httplib::Response& res) {
        stall(res);
    });
    // The gift-code address: the known code's gift, a refusal for any other, and no answer at
    // all for the silent code (the client's time-out ends it).
    server_->Get("/app/actgift.php", [this, handle](const httplib::Request& req, httplib::Response& res) {
        // The silent code bypasses the shared handler, so neither hold_ nor a queued reply affects
        // it.
        if (req.get_param_value("code") != kSilentGiftCode) return handle(req, res);
        {
            std::lock_guard lock(mutex_);
            // Recorded here because the shared handler, which does this for other codes, is not
            // run.
            requests_.push_back({req.path, {}, req.target});
            for (const auto& [k, v] : req.params) requests_.back().query[k] = v;
        }
        stall(res);
    });
    const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("web stand-in: cannot listen on 127.0.0.1:" + std::to_string(port));
    port_ = static_cast<uint16_t>(bound);
    thread_ = serveOnThread(*server_);
}

WebStandIn::~WebStandIn() {
    {
        std::lock_guard lock(mutex_);
        // Must precede stop() and the join: held and stalled requests leave their loops on this
        // flag, and the server thread cannot finish while they run.
        stopping_ = true;
    }
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string WebStandIn::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Looking a ticket up does not use it up; one that was not issued here gives nullopt.
std::optional<std::string> WebStandIn::accountOfTicket(const std::string& ticket) const {
    std::lock_guard lock(mutex_);
    auto it = tickets_.find(ticket);
    if (it == tickets_.end()) return std::nullopt;
    return it->second;
}

// Replies are used up in order, one per request through the shared handler, whether login or gift
// code.
void WebStandIn::queueReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    queued_.emplace_back(status, std::move(body));
}

// Held requests look at the flag about every 5 ms, so a release takes effect shortly after the
// call.
void WebStandIn::setHold(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

uint64_t WebStandIn::sentBodyBytes() const {
    std::lock_guard lock(mutex_);
    return sentBody_;
}

std::vector<WebStandIn::Request> WebStandIn::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string WebStandIn::answer(const Request& r, int& status) {
    std::lock_guard lock(mutex_);
    // Comes before the checks below, so a queued reply ignores the parameters and issues no
    // ticket.
    if (!queued_.empty()) {
        auto [s, body] = std::move(queued_.front());
        queued_.pop_front();
        status = s;
        return body;
    }
    // A missing parameter reads as an empty string, so the checks treat absent and empty alike.
    auto q = [&](const char* key) {
        auto it = r.query.find(key);
        return it == r.query.end() ? std::string() : it->second;
    };
    if (r.path == "/app/actgift.php") {
        // Needs a non-empty seedname beside the right code. Both outcomes are plain text with
        // status 200.
        if (q("code") == kWebGiftCode && !q("seedname").empty()) return "恭喜您，激活码兑换成功，奖励已发往邮件";
        return "激活码无效或已被使用";
    }
    std::string account;
    if (r.path == "/app/cklogin.php") {
        if (q("sign") != kDeskSign) return reply("-2");
        account = q("uname");
    } else {
        // A phone's SDK token cannot be checked here; an empty one is refused.
        if (q("token").empty()) return reply("-3");
        account = q("loginKey");
    }
    if (account.empty()) return reply("-4");
    // The counter keeps tickets distinct even if the random part repeats: the first is "T1"
    // followed by 24 hex digits.
    const std::string ticket = "T" + std::to_string(++issued_) + randomHex(12);
    tickets_[ticket] = account;
    return reply("1", ticket, account);
}

}  // namespace testserver
