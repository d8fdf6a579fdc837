/*
 * Runs the real client against the test server over a loopback socket. A request leaves through
 * NetClient, the server's social handlers answer, and the socket's message event brings the answer
 * back to ParseMsg, which updates the state under test. Nothing moves by itself, so every wait
 * goes through the server's pump.
 */
#include <gtest/gtest.h>

#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"
#include "testserver/SocialState.h"

namespace {

// The declaration order counts, because the socket is built on `events` and the client on the
// socket.
struct Loop {
    native::EventRegistry events;
    native::AsioManager socket{events};
    NetClient net{socket};
    testserver::GameServer server;

    Loop() {
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "on_message");
        events.defineCallback("on_message", [this](native::NativeArgs a) {
            if (auto* msg = native::argByteArray(a, 1)) net.ParseMsg(*msg);
        });
        // While the server waits it also polls the client's socket, so both ends advance on one
        // thread.
        server.setPump([this] { socket.poll(); });
        testserver::social::install(server);
    }
};

}  // namespace

// A world line and a relation change cross the loopback connection and come back as state.
TEST(SocialLoopback, ChatEchoAndRelationChange) {
    Loop l;
    game::vars().chrName = "我";
    bool connected = false;
    l.net.addEventListener(Notify::EVENT_CONNECT_ON, [&](Event&) { connected = true; });
    l.net.connect("127.0.0.1", l.server.port());
    ASSERT_TRUE(l.server.pumpUntil([&] { return connected; }));
    // The echo arrives split up: the text after the bars becomes m_strMsg, and the prefix 103
    // shows up as an m_vip of 3.
    ASSERT_TRUE(l.net.WorldChat("103||你好"));
    ASSERT_TRUE(l.server.pumpUntil([&] { return !l.net.state().mChatHistroy.empty(); }));
    EXPECT_EQ(l.net.state().mChatHistroy[0].m_strMsg, "你好");
    EXPECT_EQ(l.net.state().mChatHistroy[0].m_vip, 3);
    EXPECT_EQ(l.net.state().mChatHistroy[0].m_strName, "我");
    l.net.FriendChange("坏人", NetClient::kRelationBlocked);
    ASSERT_TRUE(l.server.pumpUntil([&] { return l.net.isBlocked("坏人"); }));
    l.net.disconnect();
    game::vars().chrName.clear();
}
