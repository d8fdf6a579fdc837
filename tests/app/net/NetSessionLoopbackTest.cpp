/*
 * Runs the game's network client against a test server over a loopback socket. WiredClient joins
 * the socket, an event registry and NetClient: polling the socket raises native events, which
 * become ParseMsg calls or client events, and the names of the events it listens for collect in
 * heard. Polling happens inside the server's waits, so a test has to go through expect, heardEvent
 * or pumpUntil before it checks a result. The tests cover sign-in, reconnection, malformed
 * messages, a close by the server and a refused connection.
 */
#include <gtest/gtest.h>

#include "NetServices.h"
#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"

using testserver::GameServer;
using testserver::Writer;

namespace {

// A client wired as the game wires it: the socket's event 4 goes to ParseMsg, event 3 to
// EVENT_SOCKET_ERROR; the server's waits poll the client's socket.
struct WiredClient {
    // Members are built in this order and destroyed in reverse: socket is built on events and net
    // on socket, so those three lines cannot be swapped.
    nettest::Services live;
    native::EventRegistry events;
    native::AsioManager socket{events};
    NetClient net{socket};
    GameServer server;
    std::vector<std::string> heard;

    WiredClient() {
        net.attachSession(live.session);
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "on_message");
        events.bindEvent(native::NativeEvent::SOCKET_ERROR, "on_socket_error");
        // The message bytes are taken from argument 1; a null result skips the parse.
        events.defineCallback("on_message", [this](native::NativeArgs a) {
            if (auto* msg = native::argByteArray(a, 1)) net.ParseMsg(*msg);
        });
        events.defineCallback("on_socket_error", [this](native::NativeArgs a) {
            net.dispatchEvent(Notify::EVENT_SOCKET_ERROR, {{"code", native::argInt(a, 0)}});
        });
        server.setPump([this] { socket.poll(); });
        for (auto name : {Notify::EVENT_CONNECT_ON, Notify::EVENT_CONNECT_FAILED, Notify::EVENT_AUTHENTICATE,
                          Notify::EVENT_LOADCHAR_LIST, Notify::EVENT_SOCKET_ERROR})
            net.addEventListener(name, [this](Event& e) { heard.push_back(e.name); });
    }

    // Searches everything heard since construction, so an event that came earlier succeeds at once
    // and a second occurrence cannot be awaited this way.
    bool heardEvent(std::string_view name) {
        return server.pumpUntil([&] { return std::find(heard.begin(), heard.end(), name) != heard.end(); });
    }
};

std::vector<uint8_t> body(const testserver::Message& m) {
    return std::vector<uint8_t>(m.body.bytes().begin(), m.body.bytes().end());
}

}  // namespace

// Connect, authenticate, list roles: the requests arrive byte for byte and the answers come back
// through the handler table. The answer handlers here decode just enough to raise their events;
// the full sign-in handlers belong to the login area.
TEST(NetSessionLoopback, ConnectAuthenticateAndListRoles) {
    WiredClient s;
    std::vector<std::string> roles;
    int authResult = 0;
    s.net.setHandler(NetProtocol::cResAuthenticate, [&](NetClient& net, native::ByteArray& msg) {
        authResult = msg.readInt();
        if (msg.bad()) return;
        net.dispatchEvent(Notify::EVENT_AUTHENTICATE, {{"result", authResult}});
    });
    s.net.setHandler(NetProtocol::cResListCharacter, [&](NetClient& net, native::ByteArray& msg) {
        const int n = msg.readCount(4);
        std::vector<std::string> names;
        for (int k = 0; k < n; ++k) names.push_back(msg.readString());
        // Checked once after the loop and before roles is assigned, so a truncated list leaves
        // roles untouched and raises no event.
        if (msg.bad()) return;
        roles = names;
        net.dispatchEvent(Notify::EVENT_LOADCHAR_LIST);
    });

    s.net.connect("127.0.0.1", s.server.port());
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_CONNECT_ON));
    EXPECT_TRUE(s.net.connected());

    s.net.Authenticate(101, "ticket-1", 0, 11);
    auto auth = s.server.expect(NetProtocol::cReqAuthenticate);
    ASSERT_TRUE(auth) << s.server.error();
    // Two type bytes, then 101 as a four-byte integer with the high byte first, the text as length
    // 8 plus its bytes, and the integers 0 and 11.
    EXPECT_EQ(body(*auth), (std::vector<uint8_t>{0x70, 0x00, 0, 0, 0, 101, 0, 0, 0, 8, 't', 'i', 'c', 'k', 'e', 't',
                                                 '-', '1', 0, 0, 0, 0, 0, 0, 0, 11}));
    auto f = auth->body.getValues("izii");
    EXPECT_EQ(f.integer(1), 101);
    EXPECT_EQ(f.text(2), "ticket-1");
    EXPECT_EQ(f.integer(4), 11);
    s.server.send(Writer(NetProtocol::cResAuthenticate).i(100));
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_AUTHENTICATE));
    EXPECT_EQ(authResult, 100);

    s.net.ListCharacter();
    auto list = s.server.expect(NetProtocol::cReqListCharacter);
    ASSERT_TRUE(list) << s.server.error();
    EXPECT_EQ(body(*list), (std::vector<uint8_t>{0x71, 0x20, 0, 0, 0, 0}));
    s.server.send(Writer(NetProtocol::cResListCharacter).i(2).z("战神").z("法师"));
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_LOADCHAR_LIST));
    EXPECT_EQ(roles, (std::vector<std::string>{"战神", "法师"}));
    // Comparing the whole list also fixes the order and catches a repeated event.
    EXPECT_EQ(s.heard, (std::vector<std::string>{"EVENT_CONNECT_ON", "EVENT_AUTHENTICATE", "EVENT_LOADCHAR_LIST"}));

    // Leaving: the server sees the connection end.
    s.net.disconnect();
    EXPECT_TRUE(s.server.waitForClose());
    EXPECT_FALSE(s.net.connected());
}

TEST(NetSessionLoopback, ReconnectionSignsInWithTheSessionKey) {
    WiredClient s;
    s.live.session.gameVars().gameKey = "K";
    // No Authenticate call follows: connecting with BACK makes the client sign in by itself, with
    // 103 in the first field and gameKey as the text, so the key must be set beforehand.
    s.net.connect("127.0.0.1", s.server.port(), NetClient::BACK);
    auto auth = s.server.expect(NetProtocol::cReqAuthenticate);
    ASSERT_TRUE(auth) << s.server.error();
    auto f = auth->body.getValues("izii");
    EXPECT_EQ(f.integer(1), 103);
    EXPECT_EQ(f.text(2), "K");
    EXPECT_EQ(f.integer(3), 0);
    EXPECT_EQ(f.integer(4), 0);
}

TEST(NetSessionLoopback, BadMessagesOnTheWireAreDroppedOneByOne) {
    platform::LogCapture log;
    WiredClient s;
    std::vector<int> got;
    s.net.setHandler(NetProtocol::cNotifyLevelChange, [&](NetClient&, native::ByteArray& msg) {
        auto v = msg.getValues("ii");
        if (msg.bad()) return;
        got.push_back(v.integer(2));
    });
    s.net.connect("127.0.0.1", s.server.port());
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_CONNECT_ON));
    s.server.send(Writer(NetProtocol::cNotifyLevelChange).i(1));  // one field short
    s.server.send(Writer(0x7FF0).i(1));                          // no name
    s.server.send(Writer(NetProtocol::cNotifyLevelChange).i(1).i(42));
    // The valid message went last, so once 42 arrives the two before it have already been handled
    // and their log lines can be checked.
    ASSERT_TRUE(s.server.pumpUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<int>{42});
    EXPECT_TRUE(log.contains("(cNotifyLevelChange): short or malformed message dropped"));
    EXPECT_TRUE(log.contains("msg type: 0x7FF0"));
    EXPECT_TRUE(s.net.connected());
}

TEST(NetSessionLoopback, ServerCloseBecomesSocketError) {
    WiredClient s;
    int code = 0;
    s.net.addEventListener(Notify::EVENT_SOCKET_ERROR, [&](Event& e) { code = e["code"].get<int>(); });
    s.net.connect("127.0.0.1", s.server.port());
    // Waiting here makes the close hit an established session, not a connection still being made.
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_CONNECT_ON));
    s.server.closeSession();
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_SOCKET_ERROR));
    EXPECT_EQ(code, native::SocketError::CLOSED_BY_PEER);
}

TEST(NetSessionLoopback, RefusedConnectRaisesConnectFailed) {
    WiredClient s;
    uint16_t port;
    {
        // Taking the port from a server that is then destroyed gives a number it no longer listens
        // on; s.server stays alive and just supplies the wait.
        GameServer gone;
        port = gone.port();
    }
    s.net.connect("127.0.0.1", port);
    ASSERT_TRUE(s.heardEvent(Notify::EVENT_CONNECT_FAILED));
    EXPECT_FALSE(s.net.connected());
}
