#pragma once

// The test server's play world for a desktop test of local play, on a free port, with the client
// pointed at it and sound off; everything is put back when it goes.
#include <memory>
#include <string>

#include "app/core/config.h"
#include "app/manager/LoginManager.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"
#include "SourceDir.h"

namespace desktoptest {

struct LocalPlayServer {
    // The game's time of the run (DesktopOptions::stepClock): it moves one frame interval a frame,
    // so a run takes the same course on a loaded machine as on an idle one.
    platform::ScopedManualClock clock;
    platform::LogCapture log{true};
    std::shared_ptr<platform::Audio> previousAudio = platform::setAudio(std::make_shared<platform::NullAudio>());
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::shared_ptr<void> play;
    bool pointed = false;  // the client's server override took

    LocalPlayServer() {
        server.setResDir(testenv::sourceDir() + "/res");
        play = testserver::installPlay(server, web);
        pointed = config::overrideTestServer("127.0.0.1:" + std::to_string(server.port()));
        LoginManager::setWebOverride(web.baseUrl());
    }
    ~LocalPlayServer() {
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
        platform::setAudio(previousAudio);
    }
    LocalPlayServer(const LocalPlayServer&) = delete;
    LocalPlayServer& operator=(const LocalPlayServer&) = delete;
};

}  // namespace desktoptest
