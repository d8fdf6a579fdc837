#pragma once

// Local play in a real window for a desktop test: the test server's play world and web stand-in
// in the test's process, the client started unattended against them, the last frame saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/MyApp.h"
#include "app/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"

namespace desktoptest {

class LocalPlay {
public:
    // `keepEnv` names the variable that keeps the screenshot at a path of one's own.
    LocalPlay(const char* keepEnv, const std::string& stem, const std::string& title, int frames, const std::string& account)
        : log(true), previousAudio_(platform::setAudio(std::make_shared<platform::NullAudio>())) {
        server.setResDir(std::string(CLIENT_SOURCE_DIR) + "/res");
        play_ = testserver::installPlay(server, web);
        overridden = config::overrideTestServer("127.0.0.1:" + std::to_string(server.port()));
        LoginManager::setWebOverride(web.baseUrl());
        const char* keep = std::getenv(keepEnv);
        keep_ = keep != nullptr;
        file = keep ? std::filesystem::path(keep)
                    : std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".png");
        engine::DesktopOptions opt;
        opt.frames = frames;
        opt.screenshot = file.string();
        opt.title = title;
        engine::director().reset();
        loop = std::make_unique<engine::DesktopLoop>(opt);
        opened = loop->open();
        if (!opened) return;
        scenes::unattended() = true;
        app = MyApp::entry({});
        game::vars().mAccount = account;
    }
    ~LocalPlay() {
        if (!keep_) std::filesystem::remove(file);
        scenes::unattended() = false;
        app.reset();
        engine::director().reset();
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
        platform::setAudio(previousAudio_);
    }

    platform::LogCapture log;
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::filesystem::path file;
    std::unique_ptr<engine::DesktopLoop> loop;
    std::unique_ptr<MyApp> app;
    bool overridden = false, opened = false;

private:
    std::shared_ptr<platform::Audio> previousAudio_;
    std::shared_ptr<void> play_;
    bool keep_ = false;
};

}  // namespace desktoptest
