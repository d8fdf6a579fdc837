/*
 * Drives AsioManager, the client's socket, against a GameServer on the loopback address. Connect
 * results, messages and errors are delivered from socket.poll(), which the server's pump calls
 * while a test waits in pumpUntil. Incoming messages go through the EventRegistry to handlers that
 * record them. Outgoing ones are built in the buffer from getSendByteArray and leave with
 * sendPacket, which adds the frame header.
 */
#include "native/net/SocketManager.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <thread>

#include "native/net/EventRegistry.h"
#include "native/net/Frame.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"

using namespace native;
using testserver::GameServer;
using testserver::Writer;

namespace {

// What the handlers saw, in order of arrival: whole message bodies, including the two-byte id at
// their start, and the SocketError codes.
struct Received {
    std::vector<std::vector<uint8_t>> messages;
    std::vector<int64_t> errors;
};

// A switched-on manager whose events 3 and 4 land in `got`, and a server that pumps it.
struct Fixture {
    EventRegistry events;
    // Declared after events because it is built with a reference to it. Members are destroyed in
    // reverse order, so the registry outlives the manager.
    AsioManager socket{events};
    GameServer server;
    Received got;
    // Empty until a result has come, which keeps "no answer yet" apart from a failed connect.
    std::optional<bool> connected;
    int connectCalls = 0;

    Fixture() {
        // Has to come before any connect: a manager that is switched off answers false.
        socket.setVALID(true);
        events.bindEvent(NativeEvent::ON_MESSAGE, "on_message");
        events.bindEvent(NativeEvent::SOCKET_ERROR, "on_socket_error");
        events.defineCallback("on_message", [this](NativeArgs a) {
            EXPECT_EQ(argInt(a, 0), 0);
            ByteArray* m = argByteArray(a, 1);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->position(), 0u);
            // The message may lie over the reader's buffer, so its bytes are copied for use after
            // the handler has returned.
            got.messages.emplace_back(m->bytes());
        });
        events.defineCallback("on_socket_error", [this](NativeArgs a) { got.errors.push_back(argInt(a, 0)); });
        server.setPump([this] { socket.poll(); });
    }

    // Waits for both ends in turn: the server must have accepted the session and the client must
    // have had its result from poll. After that a test may send in either direction.
    void connect() {
        socket.startSocketAsync("127.0.0.1", server.port(), [this](bool ok) {
            connected = ok;
            ++connectCalls;
        });
        ASSERT_TRUE(server.waitForSession()) << server.error();
        ASSERT_TRUE(server.pumpUntil([&] { return connected.has_value(); }));
        ASSERT_TRUE(*connected);
    }

    // Sends the bytes as one message body; the first two are the message id, high byte first.
    void sendBody(std::initializer_list<uint8_t> bytes) {
        auto& b = socket.getSendByteArray();
        for (auto v : bytes) b.writeByte(v);
        socket.sendPacket();
    }
};

// Binding to port 0 lets the system choose a free port. The acceptor closes on return, so nothing
// listens there when the caller tries to connect.
uint16_t closedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

}  // namespace

TEST(SocketManager, ConnectsSendsAndReceivesFramedMessages) {
    Fixture f;
    f.socket.startSocketAsync("127.0.0.1", f.server.port(), [&](bool ok) { f.connected = ok; });
    EXPECT_FALSE(f.connected.has_value()) << "the result comes from poll, never from inside the call";
    ASSERT_TRUE(f.server.waitForSession());
    ASSERT_TRUE(f.server.pumpUntil([&] { return f.connected.has_value(); }));
    EXPECT_TRUE(*f.connected);
    EXPECT_TRUE(f.socket.isConnected());

    f.sendBody({0x70, 0x00, 1, 2, 3});
    auto req = f.server.expect(0x7000);
    ASSERT_TRUE(req) << f.server.error();
    // The size still counts the two id bytes, but the read position is already past them, so the
    // next byte is 1.
    EXPECT_EQ(req->body.size(), 5u);
    EXPECT_EQ(req->body.readByte(), 1);

    // Sent back to back: they must arrive as two messages in this order. i writes a four-byte int,
    // z a four-byte length and the text.
    f.server.send(Writer(0x7001).i(100));
    f.server.send(Writer(0x7003).z("a"));
    ASSERT_TRUE(f.server.pumpUntil([&] { return f.got.messages.size() == 2; }));
    EXPECT_EQ(f.got.messages[0], (std::vector<uint8_t>{0x70, 0x01, 0, 0, 0, 100}));
    EXPECT_EQ(f.got.messages[1], (std::vector<uint8_t>{0x70, 0x03, 0, 0, 0, 1, 'a'}));
    EXPECT_TRUE(f.got.errors.empty());
}

TEST(SocketManager, ConnectFailuresCallBackFalseOnce) {
    platform::LogCapture log;
    EventRegistry events;
    // No setVALID yet, so the first attempt below is refused before the port matters.
    AsioManager socket(events);
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };

    // Switched off: refused.
    socket.startSocketAsync("127.0.0.1", 1, record);
    socket.poll();
    ASSERT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("switched off"));

    socket.setVALID(true);
    results.clear();
    socket.startSocketAsync("127.0.0.1", closedPort(), record);
    // No server pumps the socket here, so the test polls it itself, with a limit in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (results.empty() && std::chrono::steady_clock::now() < deadline) socket.poll();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(socket.isConnected());

    results.clear();
    // Port 0 cannot be connected to, and the failure must arrive through the callback like the
    // others.
    socket.startSocketAsync("127.0.0.1", 0, record);
    socket.poll();
    EXPECT_EQ(results, std::vector<bool>{false});

    // Stopped while connecting: the abandoned attempt reports false.
    GameServer server;
    results.clear();
    socket.startSocketAsync("127.0.0.1", server.port(), record);
    socket.stopSocket();
    // Polls on well past the first report, so that a second one from the abandoned attempt would
    // show up in results.
    for (int k = 0; k < 100; ++k) socket.poll();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(socket.isConnected());
}

TEST(SocketManager, SendWithoutConnectionIsDroppedWithALine) {
    platform::LogCapture log;
    EventRegistry events;
    AsioManager socket(events);
    auto& b = socket.getSendByteArray();
    b.writeShort(0x7120);
    b.writeInt(0);
    socket.sendPacket();
    // The id in the log line is read back from the first two bytes of the buffer.
    EXPECT_TRUE(log.contains("no connection, message 0x7120 dropped"));
    EXPECT_EQ(socket.getSendByteArray().size(), 0u);
}

TEST(SocketManager, SendBufferIsHandedOverEmpty) {
    Fixture f;
    auto& a = f.socket.getSendByteArray();
    a.writeInt(5);
    // Asking again returns the same object, emptied: the 5 written above is gone. A message must
    // therefore be filled and sent before the buffer is asked for again.
    auto& b = f.socket.getSendByteArray();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.position(), 0u);
}

TEST(SocketManager, OversizeFrameClosesTheSession) {
    platform::LogCapture log;
    Fixture f;
    f.connect();
    f.server.send(Writer(0x7001).i(1));
    // One past the limit: 1048576 + 1 = 1048577, sent as the header bytes 00 10 00 01.
    const uint32_t len = kMaxFrameBody + 1;
    // Sent raw, as the frame is deliberately incomplete. Only two bytes follow the header, so the
    // client has to refuse it by its length without waiting for the rest.
    f.server.session()->sendRaw({static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                                 static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), 0x70, 0x01});
    ASSERT_TRUE(f.server.pumpUntil([&] { return !f.got.errors.empty(); }));
    EXPECT_EQ(f.got.errors, std::vector<int64_t>{SocketError::FRAME_TOO_LARGE});
    EXPECT_EQ(f.got.messages.size(), 1u) << "the frame before the bad one is still delivered";
    EXPECT_FALSE(f.socket.isConnected());
    EXPECT_TRUE(log.contains("frame of 1048577 bytes is over the limit of 1048576"));
    // The client closes its own side as well, and the server sees that.
    EXPECT_TRUE(f.server.waitForClose());
}

TEST(SocketManager, ServerCloseIsReportedAsSocketError) {
    platform::LogCapture log;
    Fixture f;
    f.connect();
    // Sent right before the close: the client must hand it out even though the end of the stream
    // follows directly.
    f.server.send(Writer(0x7001).i(7));
    f.server.closeSession();
    ASSERT_TRUE(f.server.pumpUntil([&] { return !f.got.errors.empty(); }));
    EXPECT_EQ(f.got.errors, std::vector<int64_t>{SocketError::CLOSED_BY_PEER});
    EXPECT_EQ(f.got.messages.size(), 1u);
    EXPECT_FALSE(f.socket.isConnected());
}

// Many large messages queue up behind a full kernel buffer; stopSocket still writes them all.
TEST(SocketManager, StopFlushesWhatIsQueued) {
    Fixture f;
    f.connect();
    constexpr int kCount = 64;
    // 64 messages of 256 KiB make 16 MiB, meant to be more than the kernel takes at once. Each
    // body is 262150 bytes with its id and number, well below the frame limit.
    std::vector<uint8_t> filler(256 * 1024, 0xAB);
    for (int k = 0; k < kCount; ++k) {
        auto& b = f.socket.getSendByteArray();
        b.writeShort(0x7010);
        b.writeInt(k);
        b.writeBytes(filler.data(), filler.size());
        f.socket.sendPacket();
    }
    EXPECT_GT(f.socket.queuedBytes(), 0u) << "the test needs a backlog to mean anything";
    // The server must read while the client flushes, so run it on a thread of its own here.
    std::atomic<bool> stop{false};
    // stopSocket holds this thread until the queue is written, so the server could not be polled
    // from here in the meantime.
    std::thread reader([&] {
        while (!stop) f.server.poll();
    });
    f.socket.stopSocket();
    EXPECT_EQ(f.socket.queuedBytes(), 0u);
    EXPECT_FALSE(f.socket.isConnected());
    stop = true;
    // Joined before this thread touches the server again, so the two never poll it together.
    reader.join();
    // The tail is in the server's kernel buffer now; collect on this thread.
    f.server.setPump(nullptr);
    int seen = 0;
    // Waits up to 3000 for each expected message. Once all 64 are in, a short wait of 50 is enough
    // to notice one too many.
    while (auto m = f.server.nextRequest(seen < kCount ? 3000 : 50)) {
        // The number in each message must match the count so far, which catches loss, repeats and
        // a changed order.
        EXPECT_EQ(m->body.readInt(), seen);
        EXPECT_EQ(m->body.remaining(), filler.size());
        ++seen;
    }
    EXPECT_EQ(seen, kCount);
}

TEST(SocketManager, TapSeesEachMessageBeforeEvent4) {
    Fixture f;
    std::vector<std::string> order;
    f.socket.setMessageTap([&](ByteArray& m) {
        order.push_back("tap");
        m.readUShort();  // a reader that moves the position
    });
    // Replaces the fixture's handler for the same name, so got.messages stays empty in this test.
    f.events.defineCallback("on_message", [&](NativeArgs a) {
        order.push_back("event");
        // The tap has read two bytes, yet the handler must find the message at its start.
        EXPECT_EQ(argByteArray(a, 1)->position(), 0u);
    });
    f.connect();
    f.server.send(Writer(0x7012).i(1));
    ASSERT_TRUE(f.server.pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "event"}));
}

// A message is handed out over the reader's own bytes; a tap or handler that keeps it (a copy or
// a move) gets bytes of its own, which later frames over the same buffer do not change.
TEST(SocketManager, KeptMessagesOutliveTheReadersBuffer) {
    Fixture f;
    std::vector<ByteArray> tapped, copied, moved;
    f.socket.setMessageTap([&](ByteArray& m) { tapped.push_back(m); });
    f.events.defineCallback("on_message", [&](NativeArgs a) {
        ByteArray* m = argByteArray(a, 1);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->borrowed());
        copied.push_back(*m);
        // Comes after the copy, because the move leaves the message empty.
        moved.push_back(std::move(*m));
    });
    f.connect();
    constexpr int kCount = 3;
    for (int k = 0; k < kCount; ++k) {
        // Texts of equal length make each frame the same size, so a later one can fall exactly on
        // the bytes of an earlier one. Waiting for each before sending the next makes them pass
        // through the reader one by one.
        f.server.send(Writer(0x7012).i(k).z("same length " + std::to_string(k)));
        ASSERT_TRUE(f.server.pumpUntil([&] { return moved.size() == static_cast<size_t>(k + 1); }));
    }
    for (const auto* kept : {&tapped, &copied, &moved}) {
        ASSERT_EQ(kept->size(), static_cast<size_t>(kCount));
        for (int k = 0; k < kCount; ++k) {
            // Works on a copy because reading moves the position and the kept messages are const
            // here.
            ByteArray m = (*kept)[static_cast<size_t>(k)];
            EXPECT_FALSE(m.borrowed());
            m.setPosition(0);
            EXPECT_EQ(m.readUShort(), 0x7012);
            EXPECT_EQ(m.readInt(), k);
            EXPECT_EQ(m.readString(), "same length " + std::to_string(k));
            EXPECT_FALSE(m.bad());
        }
    }
}

TEST(SocketManager, NamesAreResolved) {
    Fixture f;
    f.socket.startSocketAsync("localhost", f.server.port(), [&](bool ok) { f.connected = ok; });
    ASSERT_TRUE(f.server.pumpUntil([&] { return f.connected.has_value(); }, 5000));
    // localhost may resolve to ::1 first; the server listens on 127.0.0.1 and the v4 entry connects.
    EXPECT_TRUE(*f.connected);
}

TEST(SocketManager, InstanceCanBeReplaced) {
    auto mine = std::make_unique<AsioManager>();
    AsioManager* raw = mine.get();
    // setInstance hands back the manager that was installed. It is put back below so that other
    // tests find the one they had.
    auto previous = SocketManager::setInstance(std::move(mine));
    EXPECT_EQ(&SocketManager::getInstance(), raw);
    EXPECT_FALSE(raw->isVALID()) << "an installed twin starts switched off until start-up switches it on";
    SocketManager::setInstance(std::move(previous));
    // Without an installed manager a switched-on default is made on first use.
    auto current = SocketManager::setInstance(nullptr);
    EXPECT_TRUE(SocketManager::getInstance().isVALID());
    SocketManager::setInstance(std::move(current));
}

// A connect that has no result 10 s (client clock) after it started is given up, so a server that
// drops packets does not keep the login waiting for the system's timeout of minutes. The clock is
// moved before the first poll, which is where a connect result could arrive at the earliest.
TEST(SocketManager, ConnectWithoutAnswerTimesOut) {
    platform::LogCapture log;
    // The client clock moves only by advance, so the ten seconds pass without waiting.
    platform::ScopedManualClock clock(1000);
    GameServer server;
    EventRegistry events;
    AsioManager socket(events);
    socket.setVALID(true);
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    auto waitResult = [&] {
        // This limit uses the real clock, since the connection needs real time and the manual
        // clock stands still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (results.empty() && std::chrono::steady_clock::now() < deadline) {
            socket.poll();
            server.poll();
        }
    };

    socket.startSocketAsync("127.0.0.1", server.port(), record);
    // Started at 1000 and now at 10999: 9999 ms have passed, one short of the limit.
    clock->advance(9999);
    waitResult();
    EXPECT_EQ(results, std::vector<bool>{true}) << "just inside the limit";
    EXPECT_FALSE(log.contains("no answer"));

    results.clear();
    socket.startSocketAsync("127.0.0.1", server.port(), record);
    // Exactly 10000 ms already counts as too late, even though the server is listening and could
    // have answered.
    clock->advance(10000);
    waitResult();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(socket.isConnected());
    EXPECT_TRUE(log.contains("no answer in 10000 ms"));
}
