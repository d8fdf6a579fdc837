#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game/game.h"
#include "app/services/GameWorld.h"
#include "app/services/Native.h"
#include "app/services/Network.h"
#include "app/services/PanelFramework.h"
#include "app/services/Provided.h"
#include "app/services/Settings.h"

class PlatformManager;

enum class Platform { Desktop, Android, Ios };
const char* platformName(Platform p);

// The session object: the modules of one run of the client, built and torn down in a fixed
// order. Construction is the start-up loading (configuration, global defaults, constants, the
// session state `game`); requireAll() is the full reload that rebuilds every reloadable module
// (network client, settings store, panel framework, main role, ...) while `game` keeps its
// fields. Modules are reached through the accessors; one session is live at a time.
class Session {
public:
    // How each reloadable module is made. An empty factory leaves the module unloaded, which
    // every caller treats as "not loaded yet".
    struct Factories {
        std::function<std::unique_ptr<services::Network>(Session&)> netClient;
        std::function<std::unique_ptr<services::Settings>(Session&)> userConfig;
        std::function<std::unique_ptr<services::PanelFramework>(Session&)> layerManager;
        std::function<std::unique_ptr<services::MainRole>(Session&)> mainRole;
    };
    // The modules of the client as they exist in this build.
    static Factories defaultFactories();
    static std::shared_ptr<services::Native> defaultNative();
    // The loading of the modules above the session, run where the start-up loading and the full
    // reload name them, each given the session that runs it. An empty one is skipped.
    struct Loads {
        std::function<void(Session&)> kit;        // "ui" and "ui/init": the widget kit
        std::function<void(Session&)> gameEvent;  // "GameEvent": the game events' handlers
        std::function<void(Session&)> gameScene;  // "ui/UISceneGame": the game scene's native handlers
        // After reload() of the network client or the panel framework: a running game scene
        // takes the new ones.
        std::function<void(Session&)> rebindScene;
    };
    static Loads defaultLoads();

    struct Options {
        Platform platform = Platform::Desktop;
        Factories factories = defaultFactories();
        Loads loads = defaultLoads();
        // The native actor manager, game client and caches; none: those steps are skipped.
        std::shared_ptr<services::Native> native = defaultNative();
    };

    explicit Session(Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The live session, or null. Called only in this module's source, by the routes for code that
    // runs outside any owner (util::live, game::vars, services::liveProvided); everything else is
    // handed its session (or the module it needs) by whoever makes it.
    static Session* current();
    // A handle on this session that reads null once the session is gone: for holders that may
    // outlive it (scene views, the game scene's instance, callbacks bound by name).
    std::weak_ptr<Session> handle() const { return self_; }

    Platform platform() const { return options_.platform; }
    bool isPhone() const { return options_.platform != Platform::Desktop; }

    game::Vars& gameVars() { return game_; }

    // The full reload: retires the reloadable modules (they are destroyed at the next frame or
    // the next reload, so a caller running inside one of them returns safely) and builds them
    // anew in order.
    void requireAll();
    // The reloadable modules in build order and, for each, the modules it holds on to (their
    // objects or their event bus). A module is rebuilt whenever one it needs is.
    struct ModuleRow {
        std::string_view name;
        std::vector<std::string_view> needs;
    };
    static const std::vector<ModuleRow>& moduleTable();
    // The module and every module that needs it, directly or not, in build order; empty for a
    // name that is not a reloadable module.
    static std::vector<std::string_view> rebuildSet(std::string_view module);

    // Rebuilds one module by name ("NetClient", "UserConfig", "LayerManager", "MainRole")
    // together with its dependants (rebuildSet); the old instances are retired like those of a
    // full reload, and a game scene that is running takes the new panel framework and event bus.
    // False for a name that is not a reloadable module, or before the first full reload.
    bool reload(std::string_view module);
    // True once the first full reload has run.
    bool fullyLoaded() const { return reloads_ > 0; }
    int reloadCount() const { return reloads_; }
    // A number of this session's own, never given to another in the process.
    uint64_t serial() const { return serial_; }

    // The network client of this login: the object (netClient) and the core's view (network).
    // Both null before the first full reload.
    NetClient* netClient() const { return live_ && live_->netClient ? live_->netClient->client() : nullptr; }
    services::Network* network() const { return live_ ? live_->netClient.get() : nullptr; }
    services::Settings* userConfig() const { return userConfig_.get(); }
    services::PanelFramework* layerManager() const { return live_ ? live_->layerManager.get() : nullptr; }
    services::MainRole* mainRole() const { return live_ ? live_->mainRole.get() : nullptr; }
    services::Native* native() const { return options_.native.get(); }

    // Phones only: the platform bridge module (null on the desktop build).
    PlatformManager* platformManager() const { return platformManager_.get(); }
    // Held shared: the session is built below the managers and never sees the whole type.
    void setPlatformManager(std::shared_ptr<PlatformManager> pm) { platformManager_ = std::move(pm); }

    // The service implementations modules and tests provide for this session (services::Provided).
    services::Provided& provided() { return provided_; }

    // MAIN_IS_IN_GAME: set by the game scene while it is entered.
    bool mainIsInGame = false;

    // The names of the steps run so far, building and tearing down ("~" + name), in order.
    const std::vector<std::string>& loadLog() const { return log_; }
    void clearLoadLog() { log_.clear(); }

private:
    struct Modules {
        std::unique_ptr<services::Settings> userConfig;  // only in retired sets
        std::unique_ptr<services::Network> netClient;
        std::unique_ptr<services::PanelFramework> layerManager;
        std::unique_ptr<services::MainRole> mainRole;
    };
    void step(std::string_view name) { log_.emplace_back(name); }
    void load(const std::function<void(Session&)>& f) {
        if (f) f(*this);
    }
    // Runs a module's factory; one that throws leaves the module unloaded, through the error hook.
    template <typename T>
    std::unique_ptr<T> build(std::string_view name, const std::function<std::unique_ptr<T>(Session&)>& factory);
    static void destroy(Modules& m);
    void retire(std::unique_ptr<Modules> m);
    void dropRetired();

    Options options_;
    game::Vars game_;
    std::unique_ptr<services::Settings> userConfig_;
    std::unique_ptr<Modules> live_;
    std::vector<std::unique_ptr<Modules>> retired_;
    std::shared_ptr<PlatformManager> platformManager_;
    uint64_t dropTimer_ = 0;
    int reloads_ = 0;
    uint64_t serial_ = 0;
    std::vector<std::string> log_;
    Session* previous_ = nullptr;
    services::Provided provided_;
    // Owns nothing: handle() hands out weak views of it, and the destructor ends them.
    std::shared_ptr<Session> self_;
};
