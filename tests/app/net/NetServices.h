#pragma once

// A bare live session (no modules, no native layer) for a network client under test, and
// recorders of the services the client reaches through it. A recorder answers while its token
// is kept (services::Provided).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/Fakes.h"

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/services/Channel.h"
#include "app/services/Exits.h"
#include "app/services/MainTask.h"
#include "app/services/Native.h"
#include "app/services/Scenes.h"
#include "app/services/Settings.h"
#include "app/services/WallClock.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace nettest {

inline Session::Options bareOptions() {
    Session::Options o;
    o.factories = {};
    o.native = nullptr;
    return o;
}

struct Services {
    Session session{bareOptions()};
    std::vector<services::Provided::Token> tokens;

    template <class I>
    void provide(I* impl) {
        tokens.push_back(session.provided().provide<I>(impl));
    }
};

// The native game client of a test: its own game client and actor manager; the clean-up calls
// are recorded as "initClient" and "releaseTextures".
class Native final : public services::Native {
public:
    Native(native::NetCC* cc, native::CCGhostManager* ghosts, std::vector<std::string>& calls)
        : cc_(cc), ghosts_(ghosts), calls_(calls) {}
    void remAllAnimate() override { calls_.push_back("remAllAnimate"); }
    bool loadBiz(int, const std::string&) override { return true; }
    void releaseUnused(bool) override { calls_.push_back("releaseTextures"); }
    void initClient() override { calls_.push_back("initClient"); }
    native::NetCC* netCC() override { return cc_; }
    native::CCGhostManager* ghosts() override { return ghosts_; }

private:
    native::NetCC* cc_;
    native::CCGhostManager* ghosts_;
    std::vector<std::string>& calls_;
};

struct Scenes final : services::SceneSwitch {
    explicit Scenes(std::vector<std::string>& entered) : entered(entered) {}
    void enterScene(const std::string& scene) override { entered.push_back(scene); }
    std::vector<std::string>& entered;
};

// Reports of the channel SDK as "report:enterGameView", "report:roleLevel" or "report:KIND".
struct Channel final : services::ChannelReports {
    explicit Channel(std::vector<std::string>& calls) : calls(calls) {}
    void reportRoleData(int kind) override {
        if (kind == Const::SDK_SUBMIT_QX_ENTER_GAMEVIEW)
            calls.push_back("report:enterGameView");
        else if (kind == Const::SDK_SUBMIT_QX_POST_ROLELEVEL)
            calls.push_back("report:roleLevel");
        else
            calls.push_back("report:" + std::to_string(kind));
    }
    std::vector<std::string>& calls;
};

// Settings by key; unknown keys have no value.
struct Settings final : services::Settings {
    std::optional<platform::Json> getConf(std::string_view key) const override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return *it;
    }
    void save() override {}
    platform::Json values = platform::Json::object();
};

struct WallClock final : services::WallClock {
    int64_t unixSeconds() override { return now; }
    int64_t now = 0;
};

struct MainTask final : services::MainTask {
    bool paused() override { return isPaused; }
    bool isPaused = false;
};

struct Exits final : services::Exits {
    void exitToRelogin() override { ++relogins; }
    void exitToReSelect() override { ++reselects; }
    int relogins = 0;
    int reselects = 0;
};

// The client's key-value store, opened at a scratch file of the running test.
struct ScratchStore {
    ScratchStore() {
        const std::string dir = apptest::scratchDir("netstore");
        std::filesystem::create_directories(dir);
        platform::setUserDefaultPath(dir + "store.db");
    }
    std::string get(std::string_view key) { return platform::userDefault().getString(key); }
};

}  // namespace nettest
