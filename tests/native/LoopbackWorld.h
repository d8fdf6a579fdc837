#pragma once

// The client's native layer against the test server's world over loopback. A test adds the
// server's answers and its own callbacks, then connects; each pump is one client frame of 1/60 s.
#include <functional>
#include <string>

#include "NativeWorld.h"
#include "native/net/SocketManager.h"
#include "testserver/GameServer.h"
#include "testserver/world/World.h"
#include "SourceDir.h"

namespace nativetest {

struct LoopbackWorld {
    World client;
    testserver::GameServer server;
    native::AsioManager socket{client.events};
    testserver::World world{server, testenv::sourceDir() + "/res/map"};
    // A hang guard only: each pump is one stepped frame, so a loaded machine needs more real time.
    int waitMs = 60000;

    LoopbackWorld() {
        socket.setVALID(true);
        client.cc.attach(socket);
        client.ghosts.setSocket(&socket);
        world.install();
        server.setPump([this] {
            socket.poll();
            client.ghosts.update(1.0 / 60);
        });
    }
    ~LoopbackWorld() { socket.stopSocket(); }
    LoopbackWorld(const LoopbackWorld&) = delete;
    LoopbackWorld& operator=(const LoopbackWorld&) = delete;

    void connect() {
        bool connected = false;
        socket.startSocketAsync("127.0.0.1", server.port(), [&](bool ok) { connected = ok; });
        EXPECT_TRUE(server.waitForSession());
        EXPECT_TRUE(server.pumpUntil([&] { return connected; }));
    }
    bool until(const std::function<bool()>& done) { return server.pumpUntil(done, waitMs); }
};

}  // namespace nativetest
