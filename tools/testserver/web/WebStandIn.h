#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Response;
}

namespace testserver {

// The operator's web servers as far as login needs them, on 127.0.0.1 only: the desktop login
// host's "/app/cklogin.php" and the centre server's "notifyLogin" (under any base path). Both
// answer {error_code, ticket, username}; each ticket issued is remembered for the game server,
// which signs its account in with it. Serves on its own thread; every method is thread-safe.
class WebStandIn {
public:
    // The desktop test signature the login host checks.
    static constexpr const char* kDeskSign = "qubo";

    // The gift-code address "/app/actgift.php" (`code`, `seedname`, `platformid`): this code with
    // a role key gives its gift, any other code a refusal, the silent code no answer.
    static constexpr const char* kWebGiftCode = "WEB666";
    static constexpr const char* kSilentGiftCode = "SILENT";

    // Listens on 127.0.0.1; port 0 picks a free one. Throws when the port cannot be bound.
    explicit WebStandIn(uint16_t port = 0);
    ~WebStandIn();
    WebStandIn(const WebStandIn&) = delete;
    WebStandIn& operator=(const WebStandIn&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;

    // The account a ticket signs in; nothing for a ticket never issued.
    std::optional<std::string> accountOfTicket(const std::string& ticket) const;

    // Tests: the next answers, in order, instead of the normal ones (status and body as given).
    void queueReply(int status, std::string body);
    // Hostile answers at fixed paths, for the client's limits: "/hostile/gzipbomb" is a gzip
    // body of kBombBytes zero bytes (about a thousandth of that on the wire), "/hostile/endless"
    // a chunked body that never ends, "/hostile/stall" headers and then nothing until the client
    // gives up or the server stops. Each sent body byte is counted (sentBodyBytes).
    static constexpr uint64_t kBombBytes = uint64_t{64} << 20;
    uint64_t sentBodyBytes() const;

    // Tests: requests are held without an answer until this is switched off or the server stops.
    void setHold(bool hold);

    struct Request {
        std::string path;
        std::map<std::string, std::string> query;
        std::string rawQuery;
    };
    std::vector<Request> requests() const;

private:
    void stall(httplib::Response& res);
    std::string answer(const Request& r, int& status);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> tickets_;
    std::deque<std::pair<int, std::string>> queued_;
    std::vector<Request> requests_;
    bool hold_ = false;
    uint64_t sentBody_ = 0;
    bool stopping_ = false;
    uint64_t issued_ = 0;
};

}  // namespace testserver
