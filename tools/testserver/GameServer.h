#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native/net/ByteArray.h"

namespace testserver {

// One message as the server sees it: its id, and the body positioned just after the id.
class Session;

struct Message {
    uint16_t id = 0;
    native::ByteArray body;
    // The connection it came on (the server keeps a small record of every session for its whole
    // life; a closed one has given back its socket and buffers).
    Session* session = nullptr;
    // The protocol name of the id, or its hexadecimal text when the protocol has none.
    std::string name() const;
};

// Builds the body of a message the server sends, in the protocol's field encoding.
class Writer {
public:
    explicit Writer(uint16_t id) { buf_.writeShort(id); }
    Writer& i(int32_t v) { buf_.writeInt(v); return *this; }
    Writer& u(uint32_t v) { buf_.writeUInt(v); return *this; }
    Writer& s(int v) { buf_.writeShort(v); return *this; }
    Writer& b(int v) { buf_.writeByte(v); return *this; }
    Writer& d(double v) { buf_.writeDouble(v); return *this; }
    Writer& z(std::string_view v) { buf_.writeString(v); return *this; }
    const std::vector<uint8_t>& bytes() const { return buf_.bytes(); }

private:
    native::ByteArray buf_;
};

class GameServer;

// One client connection.
class Session {
public:
    int number() const { return number_; }
    bool open() const { return open_; }
    void send(const Writer& message) { sendBody(message.bytes()); }
    // Frames and queues one body as it is (tests send malformed messages this way).
    void sendBody(const std::vector<uint8_t>& body);
    // Queues bytes exactly as given, no frame (an oversize length header, a cut frame).
    void sendRaw(const std::vector<uint8_t>& bytes);
    // Closes after what is queued has been written.
    void close();
    size_t requestsReceived() const { return received_; }
    // Bytes read from the client, and bytes the kernel has taken for it.
    uint64_t bytesIn() const { return bytesIn_; }
    uint64_t bytesOut() const { return bytesOut_; }
    // Bytes queued or being written.
    bool writing() const;
    // True the first time the key is given in this session: what the log says once a session.
    bool firstTime(const std::string& key) { return told_.insert(key).second; }

private:
    friend class GameServer;
    struct Io;
    // Socket and buffers; released once the session is closed and no transfer is in flight.
    std::unique_ptr<Io> io_;
    GameServer* server_ = nullptr;
    int number_ = 0;
    int pending_ = 0;  // reads and writes in flight
    bool open_ = true;
    bool closeAfterWrite_ = false;
    size_t received_ = 0;
    uint64_t bytesIn_ = 0;
    uint64_t bytesOut_ = 0;
    std::set<std::string> told_;
};

// The game server stand-in on loopback: the fixture of the integration tests and the server of the
// local play command. Single-threaded: it runs only inside poll(), run() or one of the waits, and
// a wait also runs the pump (the client's poll) so a test drives both ends from one thread.
//
// Scripting: requests with a handler (on) are answered by it; every other request is queued for
// the expect / nextRequest waits of the test.
class GameServer {
public:
    using Handler = std::function<void(Session& session, Message& request)>;

    // Listens on 127.0.0.1; port 0 picks a free port.
    explicit GameServer(uint16_t port = 0);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    uint16_t port() const;
    // The folder the play script reads its data from.
    void setResDir(std::string dir) { resDir_ = std::move(dir); }
    const std::string& resDir() const { return resDir_; }
    // The living world's data file of the play script ("" for the one shipped with the server).
    void setWorldFile(std::string file) { worldFile_ = std::move(file); }
    const std::string& worldFile() const { return worldFile_; }
    // The seed of the living world's chances (blows, drops, wandering); a random one when unset.
    // Tests set one, so that a fight goes the same way in every run.
    void setWorldSeed(uint32_t seed) { worldSeed_ = seed; }
    std::optional<uint32_t> worldSeed() const { return worldSeed_; }

    void poll();
    // Serves until stop() (the executable).
    void run();
    void stop();
    // Lets SIGINT and SIGTERM end run() (the executable).
    void stopOnSignals();

    // What the waits run besides the server, usually the client's socket poll.
    void setPump(std::function<void()> pump) { pump_ = std::move(pump); }

    // Answers every request of this id through the handler. An id has one handler: a second one
    // replaces the first and is reported (a console line and duplicateHandlers()); false then.
    bool on(uint16_t id, Handler handler);
    // The ids that were given a second handler, in order, once per replacement.
    const std::vector<uint16_t>& duplicateHandlers() const { return duplicates_; }
    // Hands a request on as if no handler had taken it: to onUnhandled, else to the waits.
    void pass(Session& session, Message request);
    // Called for requests no handler took when no test waits for them (the play script logs them).
    void onUnhandled(Handler handler) { unhandled_ = std::move(handler); }
    // Told once when a session ends, by either side (in the order added).
    void onClosed(std::function<void(Session&)> listener) { closed_.push_back(std::move(listener)); }
    // Run at every poll and, while run() serves, at least every 50 ms (timed behaviour of a script
    // reads the platform clock, so tests step it).
    void onTick(std::function<void()> tick) { ticks_.push_back(std::move(tick)); }

    // Waits for a new connection. Waits run for at most timeoutMs of real time.
    bool waitForSession(int timeoutMs = 30000);
    // The next queued request of the latest session, of any id.
    std::optional<Message> nextRequest(int timeoutMs = 30000);
    // The next queued request, which must have this id; otherwise nothing, and error() says why.
    std::optional<Message> expect(uint16_t id, int timeoutMs = 30000);
    // Waits until the latest session has been closed by the client.
    bool waitForClose(int timeoutMs = 30000);
    // Runs server and pump until the condition holds.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 30000);
    const std::string& error() const { return error_; }

    // The latest session (nullptr before the first connection).
    Session* session();
    size_t sessionCount() const { return sessions_.size(); }
    // Sends to the latest session.
    void send(const Writer& message);
    // Sends to every open session.
    void sendAll(const Writer& message);
    void closeSession();

private:
    friend class Session;
    struct Impl;
    void accept();
    void startRead(Session& s);
    void flush(Session& s);
    void onBody(Session& s, const uint8_t* body, size_t size);
    void drop(Session& s, const std::string& why);
    // Marks the session closed, tells the listeners and releases its socket when it is idle.
    void ended(Session& s);
    void release(Session& s);
    void runTicks();
    void scheduleTick();

    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::unordered_map<uint16_t, Handler> handlers_;
    std::vector<uint16_t> duplicates_;
    Handler unhandled_;
    std::vector<std::function<void(Session&)>> closed_;
    std::vector<std::function<void()>> ticks_;
    std::deque<Message> queue_;
    std::function<void()> pump_;
    std::string resDir_;
    std::string worldFile_;
    std::optional<uint32_t> worldSeed_;
    std::string error_;
};

}  // namespace testserver
