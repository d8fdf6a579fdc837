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
    // A step of the socket layer's own, [kind][arguments] (past the end every value is 0):
    // 0 stop, writing out what is queued; 1 a send of [3-byte length] bytes (over the frame limit
    // too); 2 a burst of [count] sends before the poll; 3 a connect that is refused; 4 a connect
    // to a port out of range; 5 a connect while switched off; 6 the server closes its side; 7 a
    // connect by name (the resolver); 8 a connect that gets no answer in time (the clock passes the
    // limit); 9 writes that wait for room (the server reads nothing until the client's queue is
    // stuck), the next input connects again; 10 the server writes the rest of the step (frames as
    // the server sends them) in pieces of [size] + 1 bytes, each a write and a poll; 11 the server
    // resets the connection (the manager's read fails).
    void step(const uint8_t* p, size_t n);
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
    int refusedPort_ = 0;  // a loopback port nothing listens on
    bool sent_ = false;
};

}  // namespace fuzznet
