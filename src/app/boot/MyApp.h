#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/session/Session.h"
#include "app/services/Scenes.h"
#include "engine/EventDispatcher.h"
#include "platform/PlatformBridge.h"

namespace platform {
class FileUtils;
class KeyValueStore;
}  // namespace platform

// The application object: builds the session (the start-up loading), sets the search paths,
// enters the first scene or hands over to the phone bridge, and owns the process-wide hooks
// (error hook, back and menu keys, background and foreground times). One lives per process.
class MyApp {
public:
    struct Options {
        Session::Options session;
        // The phone's native bridge; none: the client's bridge (platform::platformBridge()).
        std::shared_ptr<platform::PlatformBridge> bridge;
        // Preference store and file utilities; none: the client's own.
        platform::KeyValueStore* store = nullptr;
        platform::FileUtils* files = nullptr;
    };

    explicit MyApp(Options options);
    ~MyApp();
    MyApp(const MyApp&) = delete;
    MyApp& operator=(const MyApp&) = delete;

    // GAMEAPP: the live application object, or null.
    static MyApp* instance();

    // The entry: creates the application object, runs it, then sets DEBUG (1 on the desktop
    // build, 0 on phones).
    static std::unique_ptr<MyApp> entry(Options options);

    Session& session() { return *session_; }
    Platform platform() const { return session_->platform(); }

    // Appends the four search paths, then enters "SceneUpdate" (desktop) or starts the bridge.
    void run();

    // Builds the scene module's view of that name, places it in a new scene of the same name,
    // calls prepare on it, and makes that scene the running one. Null (with the error hook's
    // report) for a name without a module.
    std::shared_ptr<services::SceneView> enterScene(
        const std::string& name, const std::function<void(services::SceneView&)>& prepare = {});
    // The name of the scene entered last ("" before any).
    const std::string& currentSceneName() const { return currentScene_; }

    // Registered with the engine's event dispatcher when the application object is built.
    void onKeyReleased(engine::KeyCode key);

    // Called by the native application delegate; phones only, nothing elsewhere.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    void startBridge();
    void firstStartCleanUp();
    void dispatch(std::string_view event, platform::Json fields = platform::Json::object());
    // The six bridge callbacks.
    void initCallBack();
    void testLoginCallBack();
    void enterStart();
    void logout();
    void enterWaitingScene();

    Options options_;
    std::unique_ptr<Session> session_;
    std::string currentScene_;
    uint64_t pumpTimer_ = 0;
    engine::KeyListenerPtr keyListener_;
    engine::ListenerId keyListenerId_ = 0;
};
