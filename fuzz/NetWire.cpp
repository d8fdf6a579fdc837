#include "NetWire.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    bool done = false, ok = false;
    manager_->startSocketAsync("127.0.0.1", port_, [&](bool result) {
        done = true;
        ok = result;
    });
    for (int round = 0; round < kPollRounds && (!done || server_ < 0); ++round) {
        manager_->poll();
        if (server_ < 0) server_ = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (!done || server_ < 0) {
            pollfd p{listener_, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
    if (!ok || server_ < 0) {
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

void Wire::send(const uint8_t* body, size_t size) {
    native::ByteArray& out = manager_->getSendByteArray();
    out.writeBytes(body, size);
    manager_->sendPacket();
    sent_ = true;
}

}  // namespace fuzznet
