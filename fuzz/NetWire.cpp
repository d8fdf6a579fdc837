#include "NetWire.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetRequests.h"
#include "native/net/Frame.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace fuzznet {
namespace {

// Rounds of polling before a piece that never arrives is given up (only a broken loopback).
constexpr int kPollRounds = 20000;

}  // namespace

Wire::Wire(native::EventRegistry& events, std::function<void(native::ByteArray&)> tap)
    : manager_(std::make_unique<native::AsioManager>(events)) {
    manager_->setVALID(true);
    manager_->setMessageTap(std::move(tap));
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        platform::log("fuzz: no loopback listener ({}); the socket layer is not driven", errno);
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    // A port bound and let go again: a connect there is refused.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in free{};
    free.sin_family = AF_INET;
    free.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    len = sizeof free;
    if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&free), sizeof free) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&free), &len) == 0)
        refusedPort_ = ntohs(free.sin_port);
    if (probe >= 0) ::close(probe);
}

Wire::~Wire() {
    drain();
    manager_.reset();
    if (server_ >= 0) ::close(server_);
    if (listener_ >= 0) ::close(listener_);
}

bool Wire::connected() const { return server_ >= 0 && manager_->isConnected(); }

bool Wire::connect() {
    if (listener_ < 0) return false;
    if (connected()) return true;
    if (server_ >= 0) ::close(server_);
    server_ = -1;
    // Shared with the callback, which may run after a give-up here.
    const auto result = std::make_shared<std::optional<bool>>();
    manager_->startSocketAsync("127.0.0.1", port_, [result](bool ok) { *result = ok; });
    for (int round = 0; round < kPollRounds && (!*result || server_ < 0); ++round) {
        manager_->poll();
        if (server_ < 0) server_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (!*result || server_ < 0) {
            pollfd p{listener_, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
    if (!result->value_or(false) || server_ < 0) {
        platform::log("fuzz: the socket layer did not connect over loopback");
        manager_->stopSocket();
        return false;
    }
    return true;
}

void Wire::drain() {
    if (server_ < 0) return;
    uint8_t sink[16384];
    while (::recv(server_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

void Wire::poll() {
    if (!sent_) return;
    sent_ = false;
    manager_->poll();
    drain();
}

void Wire::stream(const uint8_t* data, size_t size, const std::function<size_t()>& piece) {
    if (!connect()) return;
    const uint64_t start = manager_->traffic().received;
    size_t written = 0;
    while (written < size && connected()) {
        const size_t n = std::min(std::max<size_t>(piece(), 1), size - written);
        const ssize_t sent = ::send(server_, data + written, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        if (sent > 0) written += size_t(sent);
        // The manager reads what arrived (and answers what it must); a full socket buffer empties
        // as it reads.
        for (int round = 0; round < kPollRounds && connected() && manager_->traffic().received < start + written; ++round)
            manager_->poll();
        drain();
    }
    // A failure is raised from the poll after it (native event 3), within this input.
    manager_->poll();
}

void Wire::step(const uint8_t* p, size_t n) {
    fuzznet::StepReader in{p, n};
    // Runs the manager until a connect it was asked for has answered.
    const auto settle = [this](const std::shared_ptr<bool>& done) {
        for (int round = 0; round < kPollRounds && !*done; ++round) {
            manager_->poll();
            if (!*done) ::poll(nullptr, 0, 1);
        }
    };
    const uint8_t kind = in.byte();
    switch (kind == 10 || kind == 11 ? kind : kind % 10) {
        case 0:  // stop: what the client queued is written out first
            drain();
            manager_->stopSocket();
            drain();
            break;
        case 1: {  // one send of that many bytes (a frame over the limit is refused)
            const size_t asked = size_t(in.byte()) << 16 | size_t(in.byte()) << 8 | in.byte();
            std::vector<uint8_t> body(std::clamp<size_t>(asked, 2, native::kMaxFrameBody + 1), 0);
            body[0] = in.byte(), body[1] = in.byte();
            send(body.data(), body.size());
            poll();
            break;
        }
        case 2: {  // a burst: the first send leaves at once, the rest at the poll
            const int count = 1 + in.byte() % 32;
            for (int i = 0; i < count; ++i) {
                const uint8_t body[] = {in.byte(), in.byte(), uint8_t(i)};
                send(body, sizeof body);
            }
            poll();
            break;
        }
        case 6:  // the server closes its side: the manager reads the end (native event 3)
            if (!connected()) break;
            ::shutdown(server_, SHUT_WR);
            for (int round = 0; round < kPollRounds && manager_->isConnected(); ++round) {
                manager_->poll();
                if (manager_->isConnected()) ::poll(nullptr, 0, 1);
            }
            manager_->poll();
            break;
        case 7: {  // a connect by name (the resolver), accepted as the new session
            const auto done = std::make_shared<bool>(false);
            manager_->startSocketAsync("localhost", port_, [done](bool) { *done = true; });
            settle(done);
            if (server_ >= 0) ::close(server_);
            server_ = -1;
            for (int round = 0; round < kPollRounds && server_ < 0 && manager_->isConnected(); ++round) {
                server_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (server_ < 0) ::poll(nullptr, 0, 1);
            }
            break;
        }
        case 8: {  // a connect that gets no answer in time: the clock passes the limit before the poll
            auto held = std::make_shared<platform::ManualClock>(platform::nowMs());
            const std::shared_ptr<platform::Clock> previous = platform::setClock(held);
            const auto done = std::make_shared<bool>(false);
            manager_->startSocketAsync("127.0.0.1", port_, [done](bool) { *done = true; });
            held->advance(60'000);
            settle(done);
            platform::setClock(previous);
            // A connection the listener took is dropped unanswered.
            if (const int late = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); late >= 0) ::close(late);
            break;
        }
        case 9: {  // writes that wait for room: the server reads nothing until the client's queue is stuck
            if (!connected()) break;
            const int small = 4096;
            ::setsockopt(server_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            std::vector<uint8_t> body(128 * 1024, 0);
            body[0] = in.byte(), body[1] = in.byte();
            const int count = 1 + in.byte() % 4;
            for (int i = 0; i < count; ++i) send(body.data(), body.size());
            manager_->poll();
            for (int round = 0; round < kPollRounds && connected() && manager_->queuedBytes() > 0; ++round) {
                drain();
                manager_->poll();
                if (manager_->queuedBytes() > 0) ::poll(nullptr, 0, 0);
            }
            sent_ = false;
            // The next input connects again, with the socket's usual buffers.
            manager_->stopSocket();
            drain();
            break;
        }
        case 11: {  // the server resets the connection: the manager's read fails (native event 3)
            if (!connected()) break;
            const linger abort{1, 0};
            ::setsockopt(server_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(server_);
            server_ = -1;
            for (int round = 0; round < kPollRounds && manager_->isConnected(); ++round) {
                manager_->poll();
                if (manager_->isConnected()) ::poll(nullptr, 0, 1);
            }
            manager_->poll();
            break;
        }
        case 10: {  // the server writes the rest of the step in pieces of [size] + 1 bytes
            const size_t size = size_t(in.byte()) + 1;
            const std::string bytes = in.rest();
            stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), [size] { return size; });
            break;
        }
        default: {  // connects that fail: refused, a port out of range, switched off
            const int kind = p && n ? p[0] % 10 : 3;
            const int port = kind == 3 ? refusedPort_ : kind == 4 ? (in.byte() & 1 ? 0 : 70000) : port_;
            if (kind == 5) manager_->setVALID(false);
            const auto done = std::make_shared<bool>(false);
            manager_->startSocketAsync("127.0.0.1", port, [done](bool) { *done = true; });
            manager_->setVALID(true);
            settle(done);
            break;
        }
    }
}

void Wire::send(const uint8_t* body, size_t size) {
    native::ByteArray& out = manager_->getSendByteArray();
    out.writeBytes(body, size);
    manager_->sendPacket();
    sent_ = true;
}

}  // namespace fuzznet
