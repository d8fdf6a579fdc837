#pragma once

// What the loopback tests of the start-up road and of local play share: the client as it runs
// (application object, session, network client on the socket layer, the real start-up scenes)
// against the test server's play script and its login web stand-in, under the stepped clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/boot/MyApp.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/manager/LoginManager.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

namespace roadtest {

inline std::string resDir() {
    const char* env = std::getenv("CLIENT_RES_DIR");
    return env ? env : "res";
}

struct RoadFixture : ::testing::Test {
    platform::ScopedManualClock clock{100000};
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::shared_ptr<void> play;
    platform::FileUtils files;
    std::unique_ptr<MyApp> app;
    std::string dir;  // the client's writable folder

    // The folder name of the test's writable files.
    virtual std::string folder() const = 0;
    // Runs just before the application object is made.
    virtual void beforeApp() {}

    void SetUp() override {
        // The settings of the device as a fresh install has them (an earlier road signed in).
        platform::userDefault().remove(std::string(UserConfig::kDeviceKey));
        engine::director().reset();
        server.setResDir(resDir());
        // The same chances in every run: a fight's blows and a pack's wandering.
        server.setWorldSeed(7);
        play = testserver::installPlay(server, web);
        ASSERT_TRUE(config::overrideTestServer("127.0.0.1:" + std::to_string(server.port())));
        LoginManager::setWebOverride(web.baseUrl());
        scenes::registerAll(true);
        dir = ::testing::TempDir() + folder() + "_" + std::to_string(::getpid()) + "/";
        platform::removeDirectory(dir);
        platform::createDirectory(dir);
        files.setWritablePath(dir);
        platform::fileUtils().setWritablePath(dir);
        beforeApp();
        if (HasFatalFailure()) return;
        MyApp::Options o;
        o.files = &files;
        app = std::make_unique<MyApp>(std::move(o));
        server.setPump([] { engine::director().tick(); });
    }
    // Runs server and client at the same moment of the stepped clock until neither has bytes in
    // flight to the other and one more round sent nothing: what a fast machine does within a
    // frame, whatever the load of this one. Real time only bounds it against a hang.
    void settle(const std::function<bool()>& done = [] { return false; }) {
        auto* socket = dynamic_cast<native::AsioManager*>(&native::SocketManager::getInstance());
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        uint64_t last = UINT64_MAX;
        while (!done() && std::chrono::steady_clock::now() < guard) {
            server.poll();
            engine::director().tick();
            const testserver::Session* s = server.session();
            if (!socket || !socket->isConnected() || !s || !s->open()) return;
            const native::AsioManager::Traffic t = socket->traffic();
            const bool quiet = socket->queuedBytes() == 0 && !s->writing() && t.sent == s->bytesIn() &&
                               t.received == s->bytesOut();
            const uint64_t mark = t.sent + t.received;
            if (quiet && mark == last) return;
            last = quiet ? mark : UINT64_MAX;
        }
    }
    void TearDown() override {
        app.reset();
        engine::director().reset();
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
    }
};

}  // namespace roadtest
