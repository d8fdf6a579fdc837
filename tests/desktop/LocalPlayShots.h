#pragma once

// Local play in a real window for screenshot tests that take several frames in one session: the
// test server's play world and login stand-in on loopback, the client started unattended with an
// account, and runUntil saving the frame on which a condition has held long enough, read back.
#include <gtest/gtest.h>

#include "CreateRoleAs.h"
#include "Display.h"
#include "Screenshot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/boot/MyApp.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LoginManager.h"
#include "app/net/NetClient.h"
#include "app/scenes/SceneBase.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Widget.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"
#include "SourceDir.h"

namespace desktoptest {

class LocalPlayShots : public ::testing::Test {
protected:
    // keepEnv names the variable of a folder that keeps the frames; title names the window.
    LocalPlayShots(const char* keepEnv, std::string title, std::string account)
        : keepEnv_(keepEnv), title_(std::move(title)), account_(std::move(account)) {}

    void SetUp() override {
        DESKTOP_NEEDS_DISPLAY();
        previousAudio_ = platform::setAudio(std::make_shared<platform::NullAudio>());
        server_.setResDir(testenv::sourceDir() + "/res");
        play_ = testserver::installPlay(server_, web_);
        ASSERT_TRUE(config::overrideTestServer("127.0.0.1:" + std::to_string(server_.port())));
        LoginManager::setWebOverride(web_.baseUrl());
        engine::director().reset();
        scenes::unattended() = true;
        app_ = MyApp::entry({});
        game::vars().mAccount = account_;
    }
    void TearDown() override {
        if (!app_) return;
        scenes::unattended() = false;
        app_.reset();
        engine::director().reset();
        config::clearTestServerOverride();
        LoginManager::setWebOverride("");
        platform::setAudio(previousAudio_);
    }

    // Runs frames until `ready` has held for `settle` frames, then saves the last one and reads it.
    void runUntil(const std::string& name, const std::function<bool()>& ready, int settle = 40) {
        const char* dir = std::getenv(keepEnv_);
        file_ = (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) /
                (name + "_" + std::to_string(::getpid()) + ".png");
        engine::DesktopOptions opt;
        opt.frames = 4000;
        opt.stepClock = &*clock_;
        opt.screenshot = file_.string();
        opt.title = title_;
        engine::DesktopLoop loop(opt);
        ASSERT_TRUE(loop.open());
        int held = 0;
        auto id = engine::director().scheduler().scheduleRepeat(
            [&](double) {
                server_.poll();
                creation_.frame();
                if (held < settle && ready()) ++held;
                if (held == settle) {
                    ++held;
                    loop.finishWithNextFrame();
                }
            },
            0);
        EXPECT_EQ(loop.run(), 0);
        engine::director().scheduler().cancel(id);
        ASSERT_GT(held, settle) << name << ": not ready in " << loop.framesRun() << " frames";
        ASSERT_TRUE(shot_.load(file_.string())) << "screenshot written";
        if (!dir) std::filesystem::remove(file_);
    }

    // The role is created a warrior: the create-role scene draws a job at random, and the cases
    // read the warrior's skills and equipment.
    testenv::CreateRoleAs creation_;

    NetClient* net() { return app_->session().netClient(); }
    LayerManager* panels() { return LayerManager::current(); }
    engine::ui::Widget* find(const std::string& panel, const std::string& name) {
        engine::Node* root = panels() ? panels()->getWidgetByName(panel) : nullptr;
        return engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(root), name);
    }
    // Ink of a control's rectangle over its most common colour.
    double inkOf(const std::string& panel, const std::string& name) {
        engine::ui::Widget* w = find(panel, name);
        EXPECT_NE(w, nullptr) << name;
        return w ? shot_.ink(worldRect(*w)) : 0;
    }
    double inkOf(engine::ui::Widget* w) { return w ? shot_.ink(worldRect(*w)) : 0; }

    // The game's time runs by frames (one frame interval each), so a run takes the same course on
    // a loaded machine as on an idle one.
    platform::ScopedManualClock clock_;
    platform::LogCapture log_{true};
    std::shared_ptr<platform::Audio> previousAudio_;
    testserver::GameServer server_;
    testserver::WebStandIn web_;
    std::shared_ptr<void> play_;
    std::unique_ptr<MyApp> app_;
    std::filesystem::path file_;
    Shot shot_;

private:
    const char* keepEnv_;
    std::string title_, account_;
};

}  // namespace desktoptest
