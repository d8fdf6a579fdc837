/*
 * Starts the application and moves it between its start-up scenes. The entry function switches the
 * socket manager on, builds the object and calls run, which enters the first scene or, on a phone,
 * starts the platform bridge, whose callbacks then choose the scene. The constructor ties the
 * object to the scheduler, the key events and the native callbacks, and the destructor undoes
 * those ties. Keys and background changes are passed on as events through the session's network
 * module.
 */
#include "app/boot/MyApp.h"

#include <chrono>
#include <cstdlib>

#include "app/core/ErrorHook.h"
#include "app/core/config.h"
#include "app/manager/PlatformManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/KeyValueStore.h"
#include "platform/MainQueue.h"
#include "platform/Log.h"

namespace {
MyApp*& currentApp() {
    static MyApp* app = nullptr;
    return app;
}

// Whole seconds since 1970 from the system clock, so a change of the device's time shifts the
// values.
int64_t wallSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

MyApp* MyApp::instance() { return currentApp(); }

MyApp::MyApp(Options options) : options_(std::move(options)) {
    // Only the session part of the options is moved out; bridge, store and files stay in options_
    // for run and the steps after it.
    session_ = std::make_unique<Session>(std::move(options_.session));
    installTerminateHook();
    services::registerStartupScenes();
    // Seeded from the client clock, as the original random generator was.
    std::srand(static_cast<unsigned>(platform::nowMs()));
    // Every frame, in turn with timers and input: the socket, web requests, worker results.
    pumpTimer_ = engine::director().scheduler().scheduleRepeat(
        [](double) {
            native::SocketManager::getInstance().poll();
            platform::httpClient().poll();
            platform::mainQueue().drain();
        },
        0);
    keyListener_ = engine::KeyListener::create();
    // The handler captures this, so the listener must be removed before the object goes; the
    // destructor does so by the id kept below.
    keyListener_->onKeyReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    keyListenerId_ = engine::director().eventDispatcher().addKeyListener(keyListener_);
    // The native application delegate calls these two by name.
    auto& events = native::EventRegistry::instance();
    events.defineCallback("applicationDidEnterBackground",
                          [this](native::NativeArgs) { applicationDidEnterBackground(); });
    events.defineCallback("applicationWillEnterForeground",
                          [this](native::NativeArgs) { applicationWillEnterForeground(); });
    session_->mainIsInGame = false;
    // Set last, so code that runs during construction does not get a half-built object from
    // instance().
    currentApp() = this;
}

MyApp::~MyApp() {
    // Only the current object clears the pointer and removes the named callbacks, so destroying an
    // older one leaves those of a newer one in place.
    if (currentApp() == this) {
        currentApp() = nullptr;
        native::EventRegistry::instance().removeCallback("applicationDidEnterBackground");
        native::EventRegistry::instance().removeCallback("applicationWillEnterForeground");
    }
    engine::director().eventDispatcher().removeListener(keyListenerId_);
    engine::director().scheduler().cancel(pumpTimer_);
    // The session goes after the key listener and the pump, so neither can run while it is being
    // torn down.
    session_.reset();
}

std::unique_ptr<MyApp> MyApp::entry(Options options) {
    // The asynchronous socket manager serves the whole run (clock included); switch it on.
    native::SocketManager::getInstance().setVALID(true);
    auto app = std::make_unique<MyApp>(std::move(options));
    app->run();
    // DEBUG is set after run, so code that runs during construction or while the first scene is
    // entered still sees the earlier value.
    config::vars().DEBUG = app->platform() == Platform::Desktop ? 1 : 0;
    return app;
}

void MyApp::run() {
    platform::FileUtils& files = options_.files ? *options_.files : platform::fileUtils();
    const std::string writable = files.writablePath();
    // Appended behind what is set, so earlier entries win: downloaded sub-packages come last.
    files.addSearchPath("res/");
    files.addSearchPath(platform::generatedResPath());
    // The parts are joined without a separator, so the writable path has to end in a slash:
    // "/data/" gives "/data/DownLoad/res".
    files.addSearchPath(writable + "res");
    files.addSearchPath(writable + "DownLoad");
    files.addSearchPath(writable + "DownLoad/res");

    if (session_->isPhone()) {
        startBridge();
        return;
    }
    enterScene("SceneUpdate");
}

void MyApp::startBridge() {
    std::shared_ptr<platform::PlatformBridge> bridge = options_.bridge;
    // The client's own bridge lives for the process; share it without owning it.
    if (!bridge) bridge = std::shared_ptr<platform::PlatformBridge>(std::shared_ptr<void>(), &platform::platformBridge());
    auto pm = std::make_unique<PlatformManager>(std::move(bridge), session_->platform() == Platform::Ios);
    pm->setSDKSessionInvalid([this] { enterWaitingScene(); });
    pm->setSDKEnterWaitingScene([this] { enterWaitingScene(); });
    pm->setSDKLoginCallBack([this] { enterStart(); });
    pm->setSDKLoginOutCallBack([this] { logout(); });
    pm->setSDKInitCallBack([this] { initCallBack(); });
    pm->setTestLoginCallBack([this] { testLoginCallBack(); });
    session_->setPlatformManager(std::move(pm));
    // The callbacks are set and the manager is handed to the session before init, because a
    // callback may fire from there and enterStart reads the manager back from the session.
    session_->platformManager()->init();
    firstStartCleanUp();
}

void MyApp::firstStartCleanUp() {
    // The version name itself is the key of a stored flag, so the clean-up runs once for each
    // version name and again after an update that changes it.
    auto version = session_->platformManager()->getVersion();
    if (!version) {
        platform::log("app: the bridge gave no version name; first-start clean-up skipped");
        return;
    }
    platform::KeyValueStore& store = options_.store ? *options_.store : platform::userDefault();
    if (store.getBool(*version, false)) return;
    // Read before the folder is removed and written back afterwards, so the login flag keeps its
    // value whatever the removal takes with it.
    const bool isLogin = store.getBool("isLogin", false);
    platform::FileUtils& files = options_.files ? *options_.files : platform::fileUtils();
    std::string writable = files.writablePath();
    // Drops one trailing slash, so "/data/files/" becomes "/data/files".
    if (!writable.empty() && writable.back() == '/') writable.pop_back();
    if (!platform::removeDirectory(writable))
        platform::log("app: could not remove the writable folder {}", writable);
    store.setString("usrconf", "");
    store.setBool(*version, true);
    store.setBool("isLogin", isLogin);
    store.flush();
}

std::shared_ptr<services::SceneView> MyApp::enterScene(
    const std::string& name, const std::function<void(services::SceneView&)>& prepare) {
    const services::SceneFactory* factory = services::scenes().find(name);
    if (!factory) {
        errorHook("enterScene: no scene module " + name);
        return nullptr;
    }
    std::shared_ptr<services::SceneView> view;
    runGuarded("enterScene " + name, [&] { view = (*factory)(*session_, name); });
    // Without a view the method leaves before it touches currentScene_ or the director, so the
    // running scene stays.
    if (!view) return nullptr;
    auto scene = engine::Scene::create();
    scene->setName(name);
    scene->addChild(view);
    // The caller's preparation runs before the scene is shown, and currentSceneName() still gives
    // the former scene while it does.
    if (prepare) prepare(*view);
    currentScene_ = name;
    engine::director().replaceScene(scene);
    return view;
}

void MyApp::dispatch(std::string_view event, platform::Json fields) {
    // Before the first full reload there is no network client, hence no event bus.
    if (auto* net = session_->network()) net->dispatch(event, std::move(fields));
}

void MyApp::onKeyReleased(engine::KeyCode key) {
    switch (key) {
        case engine::KeyCode::BACK:
            dispatch("EVENT_KEYBOARD_PASSED", platform::Json{{"key", "back"}});
            break;
        case engine::KeyCode::MENU:
            dispatch("EVENT_KEYBOARD_PASSED", platform::Json{{"key", "menu"}});
            break;
        case engine::KeyCode::OTHER: break;
    }
}

void MyApp::applicationDidEnterBackground() {
    if (!session_->isPhone()) return;
    // The time is stored before the event goes out, so listeners can already read it.
    session_->gameVars().timer_enter_bg = wallSeconds();
    dispatch("EVENT_APP_DID_ENTER_BACKGROUND");
}

void MyApp::applicationWillEnterForeground() {
    if (!session_->isPhone()) return;
    session_->gameVars().timer_enter_fg = wallSeconds();
    dispatch("EVENT_APP_WILL_ENTER_FOREGROUND");
}

void MyApp::initCallBack() { enterScene("SceneWaiting"); }

void MyApp::testLoginCallBack() {
    // This path goes straight to the login scene without passing SceneUpdate, so the modules are
    // loaded here if they are not loaded yet.
    if (!session_->fullyLoaded()) session_->requireAll();
    enterScene("SceneLogin");
}

void MyApp::enterStart() {
    auto* pm = session_->platformManager();
    game::Vars& v = session_->gameVars();
    // Account and token are stored before the scene is built, so its code can read them. Without a
    // platform manager both become empty.
    v.mAccount = pm ? pm->getAccount() : std::string();
    v.mToken = pm ? pm->getToken() : std::string();
    enterScene("SceneUpdate");
}

void MyApp::logout() {
    // In the world the role's state must go too: the whole road back, not just the socket.
    if (session_->mainIsInGame) {
        game::ExitToRelogin(*session_);
        return;
    }
    if (auto* net = session_->network()) net->disconnect();
    enterScene("SceneWaiting");
}

// Unlike logout, this clears the game state and resets the native client whether or not the role
// is in the world. The connection is closed first, and the waiting scene is entered only once
// everything is reset.
void MyApp::enterWaitingScene() {
    if (auto* net = session_->network()) net->disconnect();
    game::cleanGame(*session_);
    if (auto* native = session_->native()) native->initClient();
    enterScene("SceneWaiting");
}
