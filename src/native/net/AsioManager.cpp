/*
 * The code runs one TCP client session at a time on non-blocking sockets, and its asio handlers
 * run only inside poll(), which the owner must keep calling. An outgoing message is filled in the
 * buffer from getSendByteArray, framed into the session's outbox by sendPacket and written by
 * flush. Incoming bytes go from onReadable through the session's FrameReader to deliver, which
 * raises an event per message. Handlers hold their session by shared_ptr and compare it with the
 * current one, so work left over from a stopped or replaced session cannot touch its successor.
 */
#include <poll.h>

#include <asio.hpp>
#include <chrono>

#include "native/net/EventRegistry.h"
#include "native/net/Frame.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace native {

using asio::ip::tcp;

namespace {
// With 16 reads per wake-up this allows at most 16 * 65536 = 1048576 bytes to be read before
// messages are delivered.
constexpr size_t kReadChunk = 64 * 1024;
// Reads per wake-up before the messages are handed out, so one busy peer cannot stall a frame.
constexpr int kReadsPerWake = 16;
constexpr int kStopFlushMs = 1000;
// A connect that has not completed by then is given up (a server that drops packets would
// otherwise keep the login waiting for the system's own timeout of minutes).
constexpr int64_t kConnectTimeoutMs = 10000;

// Takes the first two bytes as a big-endian number for the log lines, so 0x12 0x34 gives 0x1234. A
// message shorter than two bytes gives 0.
uint16_t messageId(const ByteArray& b) {
    return b.size() >= 2 ? static_cast<uint16_t>((b.data()[0] << 8) | b.data()[1]) : 0;
}

// The slot is a function-local static, so it is built on first use whatever the order of static
// initialisation, and returning a reference lets setInstance replace its content.
std::unique_ptr<SocketManager>& installed() {
    static std::unique_ptr<SocketManager> manager;
    return manager;
}
}  // namespace

// Creates an AsioManager when the slot is empty, which is also the case after setInstance was
// given null. The reference stays good only as long as that manager is not swapped out and
// destroyed.
SocketManager& SocketManager::getInstance() {
    auto& m = installed();
    if (!m) {
        m = std::make_unique<AsioManager>();
        m->setVALID(true);
    }
    return *m;
}

// Ownership moves both ways: the slot keeps the new manager and the caller gets the old one, which
// is destroyed if the result is ignored.
std::unique_ptr<SocketManager> SocketManager::setInstance(std::unique_ptr<SocketManager> manager) {
    auto previous = std::move(installed());
    installed() = std::move(manager);
    return previous;
}

int64_t SocketManager::getSystemTime() { return platform::nowMs(); }

struct AsioManager::Impl {
    struct Session {
        explicit Session(asio::io_context& io) : socket(io), resolver(io) {}
        tcp::socket socket;
        tcp::resolver resolver;
        std::string peer;
        ConnectCallback callback;
        int64_t startedMs = 0;
        bool timedOut = false;
        bool connected = false;
        // True while a wait for writability is pending. flush returns at once then, so there is
        // one such wait at a time.
        bool writeWait = false;
        FrameReader reader;
        std::vector<uint8_t> outbox;
        // The bytes of outbox before outHead are already written. With 100 bytes queued and 60
        // taken by the socket, outHead is 60 and 40 bytes remain.
        size_t outHead = 0;
        Traffic traffic;
    };

    Impl(AsioManager& owner, EventRegistry& events) : self(owner), events(events), chunk(kReadChunk) {}

    AsioManager& self;
    EventRegistry& events;
    // Declared before session so that it is destroyed after it; the socket and resolver in a
    // session refer to this io_context.
    asio::io_context io;
    // The current session, connecting or connected, or null. Replacing or resetting it is what
    // makes the handlers of the old session stale.
    std::shared_ptr<Session> session;
    ByteArray send;
    ByteArray incoming;
    std::vector<uint8_t> chunk;
    // Set once a send went out since the last poll; later sends wait for the poll, so a burst
    // of requests leaves in one write while a lone request leaves at once.
    bool burst = false;

    void flushQueued() {
        if (session && session->connected && session->outHead < session->outbox.size()) flush(session);
    }

    // Ends a connect attempt, good or bad, and reports it. A stale session leaves the current one
    // alone, yet its callback still hears false, so a caller whose attempt was replaced is told.
    void finishConnect(const std::shared_ptr<Session>& s, bool ok) {
        // The callback is taken out first and called last, so it runs once and finds the state
        // settled if it sends, stops or reconnects.
        auto cb = std::move(s->callback);
        s->callback = nullptr;
        if (ok && s == session) {
            asio::error_code ec;
            // onReadable and flush loop until the socket reports would_block; on a blocking socket
            // those loops would hang the caller of poll().
            s->socket.non_blocking(true, ec);
            s->socket.set_option(tcp::no_delay(true), ec);
            s->connected = true;
            armRead(s);
        } else if (s == session) {
            session.reset();
        }
        if (cb) cb(ok && s->connected);
    }

    void connectTo(const std::shared_ptr<Session>& s, const std::vector<tcp::endpoint>& endpoints) {
        asio::async_connect(s->socket, endpoints, [this, s](const asio::error_code& ec, const tcp::endpoint&) {
            // An attempt ended by stopSocket also arrives here with an error, but it is no longer
            // current and is not logged.
            if (ec && s == session)
                platform::log("socket: connect to {} failed: {}", s->peer,
                              s->timedOut ? fmt::format("no answer in {} ms", kConnectTimeoutMs) : ec.message());
            finishConnect(s, !ec && s == session);
        });
    }

    // Ends the current session after a failure and reports it as native event 3 from poll().
    void fail(const std::shared_ptr<Session>& s, int code, const std::string& why) {
        // Only the current session can fail, so a second error on the same session, or one after a
        // callback stopped it, raises no further event.
        if (s != session) return;
        platform::log("socket: {}", why);
        asio::error_code ec;
        s->socket.close(ec);
        // When the call comes through sendPacket or flushQueued, s is a reference to this very
        // pointer and becomes null here. Neither this method nor its callers may use s afterwards.
        session.reset();
        // Posting the event keeps the callback from running inside sendPacket, whose flush may be
        // what failed; it runs from the io_context instead.
        asio::post(io, [this, code] { events.raise(NativeEvent::SOCKET_ERROR, {int64_t{code}}); });
    }

    void armRead(const std::shared_ptr<Session>& s) {
        // The wait fires once, so onReadable has to arm it again after each round. Closing the
        // socket completes it with an error, which ends the chain.
        s->socket.async_wait(tcp::socket::wait_read, [this, s](const asio::error_code& ec) {
            if (ec || s != session) return;
            onReadable(s);
        });
    }

    void onReadable(const std::shared_ptr<Session>& s) {
        for (int k = 0; k < kReadsPerWake; ++k) {
            asio::error_code ec;
            const size_t n = s->socket.read_some(asio::buffer(chunk), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec == asio::error::eof) {
                // Messages that arrived complete before the close are handed out before the
                // session is dropped. If one of their callbacks stops the session, the fail that
                // follows does nothing.
                deliver(s);
                fail(s, SocketError::CLOSED_BY_PEER, "connection closed by the server");
                return;
            }
            if (ec) {
                deliver(s);
                fail(s, SocketError::IO_FAILED, "read failed: " + ec.message());
                return;
            }
            s->traffic.received += n;
            s->reader.feed(chunk.data(), n);
            // A read that did not fill the chunk has most likely emptied the socket, so another
            // call is saved. Anything left over completes the next wait.
            if (n < chunk.size()) break;
        }
        if (!deliver(s)) return;
        armRead(s);
    }

    // Hands out every complete message. False when the session ended meanwhile.
    bool deliver(const std::shared_ptr<Session>& s) {
        const uint8_t* body;
        size_t size;
        // The session is compared again for each frame because a callback may stop it or connect
        // anew; the remaining frames are then dropped.
        while (s == session && s->reader.next(body, size)) {
            // The frame is read in place: the reader's buffer stays put until its next feed and
            // `s` keeps the reader alive meanwhile. Whoever keeps the message copies it.
            incoming.borrow(body, size);
            if (self.tap_) {
                self.tap_(incoming);
                // The tap may have read from the message, so the event callback gets it from the
                // start again, with the bad mark cleared.
                incoming.setPosition(0);
            }
            events.raise(NativeEvent::ON_MESSAGE, {int64_t{0}, &incoming});
        }
        // Nothing points into the reader once the frames are handed out.
        incoming.clear();
        if (s != session) return false;
        // Checked after the loop, so the good frames ahead of the oversized one have already been
        // delivered.
        if (s->reader.failed()) {
            fail(s, SocketError::FRAME_TOO_LARGE,
                 fmt::format("frame of {} bytes is over the limit of {}; session closed", s->reader.failedLength(),
                             kMaxFrameBody));
            return false;
        }
        return true;
    }

    // Writes as much as the socket takes. When it is full, the rest stays queued and a writability
    // wait calls this method again, so messages keep their order.
    void flush(const std::shared_ptr<Session>& s) {
        if (s->writeWait) return;
        while (s->outHead < s->outbox.size()) {
            asio::error_code ec;
            const size_t n =
                s->socket.write_some(asio::buffer(s->outbox.data() + s->outHead, s->outbox.size() - s->outHead), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                s->writeWait = true;
                s->socket.async_wait(tcp::socket::wait_write, [this, s](const asio::error_code& wec) {
                    // Cleared before the checks, since the wait is over whatever its result;
                    // otherwise the session could not write again.
                    s->writeWait = false;
                    if (wec || s != session) return;
                    flush(s);
                });
                return;
            }
            if (ec) {
                fail(s, SocketError::IO_FAILED, "write failed: " + ec.message());
                return;
            }
            s->traffic.sent += n;
            s->outHead += n;
        }
        s->outbox.clear();
        s->outHead = 0;
    }

    // Writes what is queued with a bounded wait; stopSocket's promise that nothing sent is lost
    // while the peer still reads.
    static void flushBlocking(Session& s) {
        // One deadline covers the whole loop, so the caller of stopSocket is held for about 1000
        // ms of waiting in total, not per write.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopFlushMs);
        while (s.outHead < s.outbox.size()) {
            asio::error_code ec;
            const size_t n =
                s.socket.write_some(asio::buffer(s.outbox.data() + s.outHead, s.outbox.size() - s.outHead), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                // The cast cuts to whole milliseconds: with 0.4 ms left the count is 0 and the
                // loop gives up.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) break;
                pollfd p{s.socket.native_handle(), POLLOUT, 0};
                ::poll(&p, 1, static_cast<int>(left.count()));
                continue;
            }
            if (ec) break;
            s.traffic.sent += n;
            s.outHead += n;
        }
        if (s.outHead < s.outbox.size())
            platform::log("socket: {} queued bytes not written before closing", s.outbox.size() - s.outHead);
        s.outbox.clear();
        s.outHead = 0;
    }
};

AsioManager::AsioManager(EventRegistry& events) : impl_(std::make_unique<Impl>(*this, events)) {}

AsioManager::AsioManager() : AsioManager(EventRegistry::instance()) {}

// Callbacks of unfinished connects can run with false during this final poll, so whatever they
// capture must still be alive. The restart is needed because a stopped io_context would run
// nothing.
AsioManager::~AsioManager() {
    stopSocket();
    // Run the abandoned handlers so their sessions are released before the io_context goes.
    impl_->io.restart();
    impl_->io.poll();
}

// There is one send buffer, emptied on each call: fill it and call sendPacket before asking again,
// or the earlier message is lost.
ByteArray& AsioManager::getSendByteArray() {
    impl_->send.clear();
    return impl_->send;
}

void AsioManager::sendPacket() {
    auto& m = *impl_;
    const auto& s = m.session;
    if (!s || !s->connected) {
        platform::log("socket: no connection, message 0x{:04X} dropped", messageId(m.send));
        m.send.clear();
        return;
    }
    if (m.send.size() > kMaxFrameBody) {
        platform::log("socket: message 0x{:04X} of {} bytes is over the limit of {}; not sent", messageId(m.send),
                      m.send.size(), kMaxFrameBody);
        m.send.clear();
        return;
    }
    appendFrame(s->outbox, m.send.data(), m.send.size());
    m.send.clear();
    // Of three sends between two polls, the first is written at once and the other two leave
    // together in the next poll.
    if (!m.burst) {
        m.burst = true;
        m.flush(s);
    }
}

// The callback is not called from within this method: even a refusal or a bad port is posted and
// reported by a later poll. An existing session is stopped first, whether or not the new attempt
// succeeds.
void AsioManager::startSocketAsync(const std::string& host, int port, ConnectCallback callback) {
    auto& m = *impl_;
    if (!valid_) {
        platform::log("socket: connect to {}:{} refused, the socket manager is switched off", host, port);
        asio::post(m.io, [cb = std::move(callback)] {
            if (cb) cb(false);
        });
        return;
    }
    stopSocket();
    auto s = std::make_shared<Impl::Session>(m.io);
    s->peer = fmt::format("{}:{}", host, port);
    s->callback = std::move(callback);
    // The time limit counts from here and so covers the name lookup and the connect together.
    s->startedMs = platform::nowMs();
    m.session = s;
    if (port <= 0 || port > 65535) {
        platform::log("socket: connect to {} failed: bad port", s->peer);
        asio::post(m.io, [&m, s] { m.finishConnect(s, false); });
        return;
    }
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (!ec) {
        // A literal address needs no resolver (whose lookups run on a thread of their own).
        m.connectTo(s, {tcp::endpoint(address, static_cast<uint16_t>(port))});
        return;
    }
    s->resolver.async_resolve(host, std::to_string(port),
                              [&m, s](const asio::error_code& rec, const tcp::resolver::results_type& results) {
                                  // A lookup may finish after the session was replaced or timed
                                  // out; connecting then would revive an attempt already given up.
                                  if (s != m.session || rec || s->timedOut) {
                                      if (rec && s == m.session)
                                          platform::log("socket: cannot resolve {}: {}", s->peer, rec.message());
                                      m.finishConnect(s, false);
                                      return;
                                  }
                                  std::vector<tcp::endpoint> endpoints;
                                  for (const auto& r : results) endpoints.push_back(r.endpoint());
                                  m.connectTo(s, endpoints);
                              });
}

void AsioManager::stopSocket() {
    auto& m = *impl_;
    // Detached before anything is closed, so the handlers that the close completes see a stale
    // session and raise no socket error for a deliberate stop.
    auto s = std::move(m.session);
    m.session.reset();
    if (!s) return;
    asio::error_code ec;
    if (s->connected) {
        Impl::flushBlocking(*s);
        s->socket.shutdown(tcp::socket::shutdown_both, ec);
    }
    s->resolver.cancel();
    s->socket.close(ec);
}

void AsioManager::poll() {
    auto& m = *impl_;
    if (m.session && !m.session->connected && !m.session->timedOut &&
        platform::nowMs() - m.session->startedMs >= kConnectTimeoutMs) {
        // Closing makes the pending connect complete as failed, which reports it.
        m.session->timedOut = true;
        asio::error_code ec;
        m.session->resolver.cancel();
        m.session->socket.close(ec);
    }
    m.flushQueued();
    // An io_context that ran out of work counts as stopped, and its poll would return without
    // running handlers added since.
    if (m.io.stopped()) m.io.restart();
    m.io.poll();
    // Answers that handlers sent during this poll.
    m.flushQueued();
    m.burst = false;
}

bool AsioManager::isConnected() const { return impl_->session && impl_->session->connected; }

// Counts framed bytes not yet taken by the socket, so the framing is included and the system's own
// send buffer is not.
size_t AsioManager::queuedBytes() const {
    const auto& s = impl_->session;
    return s ? s->outbox.size() - s->outHead : 0;
}

// The counters belong to the session and start from zero with each connection.
AsioManager::Traffic AsioManager::traffic() const {
    const auto& s = impl_->session;
    return s && s->connected ? s->traffic : Traffic{};
}

}  // namespace native
