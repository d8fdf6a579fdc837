/*
 * Runs a loopback TCP server whose sessions exchange framed messages, all driven by one asio
 * context that advances only inside poll() or run(). Received bytes pass through the session's
 * frame reader to onBody, which calls the handler registered for the message id; other messages go
 * to the fallback or into a queue that nextRequest and expect read. Outgoing bytes gather in an
 * outbox that flush empties one write at a time. A session that ends stays in the list, but its
 * socket and buffers are freed once no asynchronous operation refers to them.
 */
#include "testserver/GameServer.h"

#include <asio.hpp>
#include <chrono>
#include <thread>

#include "app/net/NetProtocol.h"
#include "native/net/Frame.h"
#include "platform/Log.h"
#include "testserver/SessionRecords.h"

namespace testserver {

using asio::ip::tcp;

// An id without a known name is shown in hexadecimal, for example 255 as 0x00FF.
std::string Message::name() const {
    const auto n = NetProtocol::log(id);
    return n.empty() ? fmt::format("0x{:04X}", id) : std::string(n);
}

// Pending reads and writes point into these buffers, so an Io may be destroyed only through the
// count that release checks.
struct Session::Io {
    explicit Io(tcp::socket sock) : socket(std::move(sock)) {}
    tcp::socket socket;
    std::vector<uint8_t> readBuf = std::vector<uint8_t>(64 * 1024);
    native::FrameReader reader;
    std::vector<uint8_t> outbox;   // bytes waiting to be written
    std::vector<uint8_t> writing;  // bytes of the write in flight
    bool writeBusy = false;
};

// The acceptor is built on io, so io must be declared first; it is then also destroyed last.
struct GameServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::signal_set> signals;
    std::unique_ptr<asio::steady_timer> ticker;
    bool running = false;
};

void Session::sendBody(const std::vector<uint8_t>& body) {
    if (!open_) return;
    native::appendFrame(io_->outbox, body.data(), body.size());
    server_->flush(*this);
}

// The bytes go out as given, without the frame that sendBody puts around a body.
void Session::sendRaw(const std::vector<uint8_t>& bytes) {
    if (!open_) return;
    io_->outbox.insert(io_->outbox.end(), bytes.begin(), bytes.end());
    server_->flush(*this);
}

bool Session::writing() const { return io_ && (io_->writeBusy || !io_->outbox.empty()); }

// Closes gently: flush ends the session only when the outbox is empty, so messages already queued
// still go out. With nothing waiting, the session ends within this call.
void Session::close() {
    if (!open_) return;
    closeAfterWrite_ = true;
    server_->flush(*this);
}

// Port 0 lets the system pick a free port, which port() then reports.
GameServer::GameServer(uint16_t port) : impl_(std::make_unique<Impl>()) {
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), port);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    accept();
}

// Handlers still pending hold `this` and references to sessions. Closing the sockets cancels them,
// and the final poll runs them while those objects still exist. The listeners are cleared first so
// that none is called during teardown; restart is needed because a stopped context would run
// nothing.
GameServer::~GameServer() {
    asio::error_code ec;
    impl_->acceptor.close(ec);
    if (impl_->ticker) impl_->ticker->cancel();
    closed_.clear();
    for (auto& s : sessions_) {
        if (s->open_) forgetSessionRecords(s->number_);
        s->open_ = false;
        if (s->io_) s->io_->socket.close(ec);
    }
    impl_->io.restart();
    impl_->io.poll();
}

uint16_t GameServer::port() const { return impl_->acceptor.local_endpoint().port(); }

// Each accepted connection asks for the next one. An error, such as the acceptor being closed,
// ends the chain.
void GameServer::accept() {
    impl_->acceptor.async_accept([this](const asio::error_code& ec, tcp::socket sock) {
        if (ec) return;
        auto s = std::make_unique<Session>();
        s->io_ = std::make_unique<Session::Io>(std::move(sock));
        s->server_ = this;
        // Ended sessions stay in the list, so its size plus one gives a number not used before;
        // the first session is 1.
        s->number_ = static_cast<int>(sessions_.size()) + 1;
        asio::error_code oc;
        s->io_->socket.set_option(tcp::no_delay(true), oc);
        sessions_.push_back(std::move(s));
        startRead(*sessions_.back());
        accept();
    });
}

// One read is in flight at a time. pending_ counts it until its handler runs, which keeps readBuf
// alive meanwhile.
void GameServer::startRead(Session& s) {
    ++s.pending_;
    s.io_->socket.async_read_some(asio::buffer(s.io_->readBuf), [this, &s](const asio::error_code& ec, size_t n) {
        --s.pending_;
        // The session ended while this read was waiting, so all that is left is to free its Io if
        // this was the last operation.
        if (!s.open_) {
            release(s);
            return;
        }
        if (ec) {
            drop(s, ec == asio::error::eof ? "closed by the client" : ec.message());
            return;
        }
        s.bytesIn_ += n;
        s.io_->reader.feed(s.io_->readBuf.data(), n);
        const uint8_t* body;
        size_t size;
        while (s.open_ && s.io_->reader.next(body, size)) onBody(s, body, size);
        // A handler may have ended the session, and since this read no longer counts as pending,
        // io_ may be gone. That is why open_ is tested before the reader is touched, here and in
        // the loop.
        if (!s.open_) return;
        if (s.io_->reader.failed()) {
            drop(s, fmt::format("frame of {} bytes is over the limit", s.io_->reader.failedLength()));
            return;
        }
        startRead(s);
    });
}

void GameServer::onBody(Session& s, const uint8_t* body, size_t size) {
    Message m;
    m.session = &s;
    m.body.assign(body, size);
    m.id = m.body.readUShort();
    ++s.received_;
    if (m.body.bad()) {
        platform::log("testserver: session {}: message without an id dropped", s.number_);
        return;
    }
    // A malformed request (a number where a text is due, say) ends its own handling only; the
    // session and the server go on.
    try {
        if (auto h = handlers_.find(m.id); h != handlers_.end()) {
            // The call goes through a copy, so a handler may replace itself through on() while it
            // runs.
            auto handler = h->second;
            handler(s, m);
            return;
        }
        pass(s, std::move(m));
    } catch (const std::exception& e) {
        platform::log("testserver: session {}: request {} dropped: {}", s.number_, m.name(), e.what());
    }
}

// With a fallback set, nothing reaches the queue, and so nextRequest finds nothing there.
void GameServer::pass(Session& s, Message m) {
    if (unhandled_) {
        unhandled_(s, m);
        return;
    }
    m.session = &s;
    queue_.push_back(std::move(m));
}

// Safe to call at any time: during a write it does nothing, because the write's completion calls
// it again. Messages sent meanwhile thus leave together in the next write.
void GameServer::flush(Session& s) {
    if (!s.io_) return;
    auto& io = *s.io_;
    if (io.writeBusy) return;
    if (io.outbox.empty()) {
        if (s.closeAfterWrite_ && s.open_) {
            asio::error_code ec;
            io.socket.shutdown(tcp::socket::shutdown_both, ec);
            io.socket.close(ec);
            platform::log("testserver: session {} ended: closed by the server", s.number_);
            ended(s);
        }
        return;
    }
    // The write needs a buffer that does not change until it completes, while new messages keep
    // arriving in the outbox; swapping provides both without copying.
    io.writing.swap(io.outbox);
    io.outbox.clear();
    io.writeBusy = true;
    ++s.pending_;
    asio::async_write(io.socket, asio::buffer(io.writing), [this, &s](const asio::error_code& ec, size_t n) {
        --s.pending_;
        s.bytesOut_ += n;
        s.io_->writeBusy = false;
        s.io_->writing.clear();
        if (!s.open_) {
            release(s);
            return;
        }
        if (ec) {
            drop(s, "write failed: " + ec.message());
            return;
        }
        flush(s);
    });
}

// Unlike close(), this shuts the socket at once, and bytes still in the outbox are lost.
void GameServer::drop(Session& s, const std::string& why) {
    if (!s.open_) return;
    platform::log("testserver: session {} ended: {}", s.number_, why);
    asio::error_code ec;
    s.io_->socket.close(ec);
    ended(s);
}

void GameServer::ended(Session& s) {
    // Marked closed before the listeners run, so a send or close they make on this session does
    // nothing. The records are forgotten after them, so listeners can still read them.
    s.open_ = false;
    // A listener may send to other sessions or close them; each is told once.
    for (auto& listener : std::vector(closed_)) listener(s);
    // What the areas kept for this connection goes with it.
    forgetSessionRecords(s.number_);
    release(s);
}

// Called from every path that might be the last. If a write fails while a read is pending, the
// first call leaves the Io alone, and the cancelled read's handler frees it.
void GameServer::release(Session& s) {
    if (s.open_ || s.pending_ > 0 || !s.io_) return;
    // The socket is closed: no handler refers to the buffers any more.
    s.io_.reset();
}

void GameServer::runTicks() {
    // Looping over a copy lets a tick register further ticks.
    for (auto& tick : std::vector(ticks_)) tick();
}

void GameServer::scheduleTick() {
    if (!impl_->ticker) impl_->ticker = std::make_unique<asio::steady_timer>(impl_->io);
    // The delay starts after the ticks have run, so the period is 50 ms plus the time they take.
    impl_->ticker->expires_after(std::chrono::milliseconds(50));
    impl_->ticker->async_wait([this](const asio::error_code& ec) {
        if (ec) return;
        runTicks();
        scheduleTick();
    });
}

// Never waits for network events, and runs the ticks once per call, so here their pace is the
// caller's and not the timer's.
void GameServer::poll() {
    if (impl_->io.stopped()) impl_->io.restart();
    impl_->io.poll();
    runTicks();
}

void GameServer::run() {
    impl_->running = true;
    // Keeps run() from returning for lack of work; stop() is what ends it.
    auto guard = asio::make_work_guard(impl_->io);
    if (impl_->io.stopped()) impl_->io.restart();
    // The timer starts only if a tick is already registered, so ticks must be added before run().
    if (!ticks_.empty()) scheduleTick();
    impl_->io.run();
    // Otherwise a later poll() could run the ticks from the timer as well as its own.
    if (impl_->ticker) impl_->ticker->cancel();
    impl_->running = false;
}

void GameServer::stop() { impl_->io.stop(); }

void GameServer::stopOnSignals() {
    impl_->signals = std::make_unique<asio::signal_set>(impl_->io, SIGINT, SIGTERM);
    // The wait completes inside the event loop, not in the signal handler itself, so ordinary code
    // may run here.
    impl_->signals->async_wait([this](const asio::error_code& ec, int) {
        if (!ec) stop();
    });
}

// The newest handler wins. A repeated id returns false and is kept in duplicates_ so that the
// clash can be noticed.
bool GameServer::on(uint16_t id, Handler handler) {
    auto [it, fresh] = handlers_.try_emplace(id);
    it->second = std::move(handler);
    if (fresh) return true;
    Message m;
    m.id = id;
    platform::log("testserver: a second handler for {} replaces the first", m.name());
    duplicates_.push_back(id);
    return false;
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. It is tested again after pump_, which may have fulfilled it.
bool GameServer::pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        poll();
        if (pump_) pump_();
        if (done()) break;
        std::this_thread::yield();
    }
    return true;
}

bool GameServer::waitForSession(int timeoutMs) {
    // Only a connection accepted during this call counts; earlier ones are in `before`.
    const size_t before = sessions_.size();
    if (!pumpUntil([&] { return sessions_.size() > before; }, timeoutMs)) {
        error_ = "no connection arrived";
        return false;
    }
    return true;
}

std::optional<Message> GameServer::nextRequest(int timeoutMs) {
    if (!pumpUntil([&] { return !queue_.empty(); }, timeoutMs)) {
        error_ = "no request arrived";
        return std::nullopt;
    }
    Message m = std::move(queue_.front());
    queue_.pop_front();
    return m;
}

// The message is taken off the queue even when its id is wrong, so the next call sees the one
// after it.
std::optional<Message> GameServer::expect(uint16_t id, int timeoutMs) {
    auto m = nextRequest(timeoutMs);
    const Message want{id, {}};
    if (!m) {
        error_ = fmt::format("expected {}, but no request arrived", want.name());
        return std::nullopt;
    }
    if (m->id != id) {
        error_ = fmt::format("expected {}, got {}", want.name(), m->name());
        return std::nullopt;
    }
    return m;
}

bool GameServer::waitForClose(int timeoutMs) {
    Session* s = session();
    if (!s) return false;
    return pumpUntil([s] { return !s->open(); }, timeoutMs);
}

// The newest session, whether or not it is still open; the calls without a session argument act on
// it.
Session* GameServer::session() { return sessions_.empty() ? nullptr : sessions_.back().get(); }

void GameServer::send(const Writer& message) {
    if (Session* s = session()) s->send(message);
}

void GameServer::sendAll(const Writer& message) {
    for (auto& s : sessions_)
        if (s->open()) s->send(message);
}

void GameServer::closeSession() {
    if (Session* s = session()) s->close();
}

}  // namespace testserver
