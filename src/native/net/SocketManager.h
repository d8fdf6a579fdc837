#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "native/net/ByteArray.h"

namespace native {

class EventRegistry;

// Codes of native event 3 (socket failure).
namespace SocketError {
inline constexpr int CLOSED_BY_PEER = 1;
inline constexpr int IO_FAILED = 2;
inline constexpr int FRAME_TOO_LARGE = 3;
}  // namespace SocketError

// The native socket layer: one TCP session with the game server, the one shared send buffer and
// the millisecond clock. Everything it reports (connect result, messages, failures) happens inside
// poll(), which the frame loop calls on the main thread; nothing runs on another thread.
// Complete messages are raised as native event 4 (kind 0, the buffer positioned at the id) and
// failures as native event 3 (a SocketError code).
class SocketManager {
public:
    using ConnectCallback = std::function<void(bool connected)>;
    using MessageTap = std::function<void(ByteArray& message)>;

    virtual ~SocketManager() = default;

    // The installed manager. Start-up installs the asynchronous twin (AsioManager); until then a
    // switched-on AsioManager is created on first use.
    static SocketManager& getInstance();
    // Installs a manager and returns the previous one (nullptr: back to the default).
    static std::unique_ptr<SocketManager> setInstance(std::unique_ptr<SocketManager> manager);
    // Milliseconds of the client clock; only differences mean anything.
    static int64_t getSystemTime();

    // The shared send buffer, emptied and positioned at its start.
    virtual ByteArray& getSendByteArray() = 0;
    // Frames and sends what was written into the shared buffer since it was taken. The first
    // message after a poll is written at once; further ones join it at the next poll, so a burst
    // leaves in one write. Without a connection the message is dropped with a console line.
    virtual void sendPacket() = 0;
    // Connects in the background; callback(result) runs once, from poll(). A connection that is
    // open is stopped first. A connect without a result after 10 s of the client clock fails.
    virtual void startSocketAsync(const std::string& host, int port, ConnectCallback callback) = 0;
    // Writes out what is still queued, then closes. Harmless without a connection. A connect in
    // progress is abandoned (its callback gets false).
    virtual void stopSocket() = 0;
    // Runs the socket's ready work: connect results, reads, writes. Called once per frame.
    virtual void poll() = 0;
    virtual bool isConnected() const = 0;

    void setVALID(bool valid) { valid_ = valid; }
    bool isVALID() const { return valid_; }

    // Called with every complete message before it is raised as event 4; the native game client
    // applies the notifies it listens to here. The buffer is positioned at the id again afterwards.
    void setMessageTap(MessageTap tap) { tap_ = std::move(tap); }

protected:
    bool valid_ = false;
    MessageTap tap_;
};

// The asio implementation, polled by the frame loop. Each instance has its own io_context.
class AsioManager final : public SocketManager {
public:
    explicit AsioManager(EventRegistry& events);
    AsioManager();
    ~AsioManager() override;
    AsioManager(const AsioManager&) = delete;
    AsioManager& operator=(const AsioManager&) = delete;

    ByteArray& getSendByteArray() override;
    void sendPacket() override;
    void startSocketAsync(const std::string& host, int port, ConnectCallback callback) override;
    void stopSocket() override;
    void poll() override;
    bool isConnected() const override;

    // Bytes framed but not yet taken by the kernel.
    size_t queuedBytes() const;
    // What the current connection has written and read so far (zeros without one).
    struct Traffic {
        uint64_t sent = 0;
        uint64_t received = 0;
    };
    Traffic traffic() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace native
