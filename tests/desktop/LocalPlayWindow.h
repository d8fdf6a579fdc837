#pragma once

// Local play in a real window for the screenshot tests: the test server's play world and login
// stand-in on loopback, the desktop loop saving its last frame, and the client started unattended
// with an account. Everything is undone when it goes (the frame file too unless kept).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/boot/MyApp.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/scenes/SceneBase.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/render/DesktopLoop.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"
#include "CreateRoleAs.h"
#include "SourceDir.h"

namespace desktoptest {

struct LocalPlayWindow {
    // The game's time runs by frames (one frame interval each), so a run takes the same course on
    // a loaded machine as on an idle one.
    platform::ScopedManualClock clock;
    platform::LogCapture log{true};
    std::shared_ptr<platform::Audio> previousAudio = platform::setAudio(std::make_shared<platform::NullAudio>());
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::shared_ptr<void> play;
    std::filesystem::path file;
    bool keep = false;
    std::unique_ptr<engine::DesktopLoop> loop;
    std::unique_ptr<MyApp> app;

    // keepEnv names the variable that keeps the frame in a file of its own; frames bounds the run.
    // False when the window or the server override cannot be set up.
    bool open(const char* keepEnv, const std::string& stem, const std::string& title, const std::string& account,
              int frames) {
        server.setResDir(testenv::sourceDir() + "/res");
        play = testserver::installPlay(server, web);
        if (!config::overrideTestServer("127.0.0.1:" + std::to_string(server.port()))) return false;
        LoginManager::setWebOverride(web.baseUrl());
        const char* kept = std::getenv(keepEnv);
        keep = kept != nullptr;
        file = kept ? std::filesystem::path(kept)
                    : std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".png");
        engine::DesktopOptions opt;
        opt.frames = frames;
        opt.stepClock = &*clock;
        opt.screenshot = file.string();
        opt.title = title;
        engine::director().reset();
        loop = std::make_unique<engine::DesktopLoop>(opt);
        if (!loop->open()) return false;
        scenes::unattended() = true;
        app = MyApp::entry({});
        game::vars().mAccount = account;
        return true;
    }

    ~LocalPlayWindow() {
        if (!keep && !file.empty()) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
        scenes::unattended() = false;
        app.reset();
        engine::director().reset();
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
        platform::setAudio(previousAudio);
    }
};

// The stepped frame loop of a play test. Once a frame the test server is polled; while the main
// scene is up and `ready` (when given) holds, the frame is counted in `wait` and the test's frame
// function runs. go() moves to a step and counts again from 0; finish() also ends the run with the
// next frame.
template <class Step>
class PlaySteps {
public:
    PlaySteps(testserver::GameServer& server, MyApp& app, engine::DesktopLoop& loop, Step first)
        : step(first), server_(server), app_(app), loop_(loop) {}
    PlaySteps(LocalPlayWindow& w, Step first) : PlaySteps(w.server, *w.app, *w.loop, first) {}

    Step step;
    int wait = 0;
    // The job a new role is created with (the warrior unless the test picks another).
    testenv::CreateRoleAs creation;

    void go(Step next) {
        step = next;
        wait = 0;
    }
    void finish(Step last) {
        go(last);
        loop_.finishWithNextFrame();
    }
    // Runs `frame` on every counted frame from now on.
    void every(std::function<void()> frame, std::function<bool()> ready = {}) {
        engine::director().scheduler().scheduleRepeat(
            [this, frame = std::move(frame), ready = std::move(ready)](double) {
                server_.poll();
                creation.frame();
                if (app_.currentSceneName() != "MainScene") return;
                if (ready && !ready()) return;
                ++wait;
                frame();
            },
            0);
    }
    // Runs the loop until a frame function finishes it (or the frame bound); the loop's status.
    int run() { return loop_.run(); }
    // Whether the run got to `last`, saying after how many frames it stopped otherwise.
    ::testing::AssertionResult reached(Step last) const {
        if (step == last) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "stopped after " << loop_.framesRun() << " frames";
    }

private:
    testserver::GameServer& server_;
    MyApp& app_;
    engine::DesktopLoop& loop_;
};

}  // namespace desktoptest
