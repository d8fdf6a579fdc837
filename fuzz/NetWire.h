#pragma once

// The real socket layer of the network target: an AsioManager connected over loopback to a
// listening socket of the fuzz process, which plays the server. Bytes written on the server's side
// are read, framed and handed out by the manager itself (its reads, its frame reader, the tap and
// native event 4, and its failure when a frame is over the limit); what the client sends through
// it is read and dropped by the server's side.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "native/net/SocketManager.h"

namespace fuzznet {

class Wire {
public:
    // Messages are raised on `events`; `tap` runs first on each, as the installed manager's does.
    Wire(native::EventRegistry& events, std::function<void(native::ByteArray&)> tap);
    ~Wire();
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Connects (again) when the last session ended; false when loopback is not to be had.
    bool connect();
    // Writes `size` bytes as the server, in pieces of the sizes `piece` gives (at least 1), and
    // polls the manager until it has read them all or ended the session.
    void stream(const uint8_t* data, size_t size, const std::function<size_t()>& piece);
    // Sends one message body through the manager, as the client's senders do.
    void send(const uint8_t* body, size_t size);
    // After a send: runs the manager's ready work (a burst of sends leaves at the poll) and drops
    // what the client sent.
    void poll();
    bool connected() const;

private:
    void drain();
    std::unique_ptr<native::AsioManager> manager_;
    int listener_ = -1;
    int server_ = -1;
    int port_ = 0;
    bool sent_ = false;
};

}  // namespace fuzznet
