#pragma once

// Local play for the desktop tests: the test server's play world and its web stand-in on
// loopback, the client pointed at them and sound off; all undone when it goes.
#include <memory>
#include <string>

#include "app/config.h"
#include "app/manager/LoginManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

namespace desktoptest {

struct LocalPlay {
    platform::LogCapture log{true};
    std::shared_ptr<platform::Audio> previousAudio = platform::setAudio(std::make_shared<platform::NullAudio>());
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::shared_ptr<void> play;
    // False when the client could not be pointed at the server.
    bool ready = false;

    LocalPlay() {
        server.setResDir(std::string(CLIENT_SOURCE_DIR) + "/res");
        play = testserver::installPlay(server, web);
        ready = config::overrideTestServer("127.0.0.1:" + std::to_string(server.port()));
        LoginManager::setWebOverride(web.baseUrl());
    }
    ~LocalPlay() {
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
        platform::setAudio(previousAudio);
    }
    LocalPlay(const LocalPlay&) = delete;
    LocalPlay& operator=(const LocalPlay&) = delete;
};

}  // namespace desktoptest
