#pragma once

// A network client on a real loopback socket to a test server that this thread also runs: the
// server's waits pump the client's socket.
#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"

struct LoopbackClient {
    native::EventRegistry events;
    native::AsioManager socket{events};
    NetClient net{socket};
    testserver::GameServer server;

    LoopbackClient() {
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "on_message");
        events.defineCallback("on_message", [this](native::NativeArgs a) {
            if (auto* msg = native::argByteArray(a, 1)) net.ParseMsg(*msg);
        });
        server.setPump([this] { socket.poll(); });
    }
};
