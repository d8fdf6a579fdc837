/*
 * Runs the whole application object against fake services, a scripted platform bridge and real
 * files in a scratch folder. Each launch builds a new app over the same store, files and bridge,
 * so a second launch acts as a restart on the same device. Tests then send keys, background events
 * or bridge messages and compare the journal, the current scene and the stored state. The closing
 * tests cover error reporting outside the app.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fakes.h"
#include "app/core/ErrorHook.h"
#include "app/core/config.h"
#include "engine/Director.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "platform/PlatformBridge.h"

namespace {

using apptest::Journal;


// The app is given plain pointers to store and files, so both must outlive it. The journal and the
// bridge are shared, and they too carry over from one launch to the next.
struct AppFixture : ::testing::Test {
    Journal j = std::make_shared<std::vector<std::string>>();
    std::string dir = apptest::scratchDir("myapp");
    std::unique_ptr<platform::KeyValueStore> store;
    platform::FileUtils files;
    std::unique_ptr<MyApp> app;
    std::shared_ptr<platform::ScriptedBridge> bridge = std::make_shared<platform::ScriptedBridge>();

    void SetUp() override {
        // Comes before the store is opened, because the database file lies inside this folder.
        platform::removeDirectory(dir);
        files.setWritablePath(dir + "files/");
        openStore();
        // Must precede launch, since a desktop start enters its first scene during entry.
        apptest::recordScenes(j);
        bridge->version = "2.3.1";
    }
    void openStore() {
        // Lets go of the old store before a second one opens the same file.
        store.reset();
        store = std::make_unique<platform::KeyValueStore>(dir + "prefs.db");
    }
    void launch(Platform p) {
        // The old app goes first and the director is reset after it, so the new app does not start
        // on the previous running scene.
        app.reset();
        engine::director().reset();
        MyApp::Options o;
        o.session = apptest::fakeOptions(j, p);
        o.store = store.get();
        o.files = &files;
        o.bridge = bridge;
        app = MyApp::entry(std::move(o));
    }
    void TearDown() override {
        // The app is destroyed before the store it points to. The calls that follow restore
        // process-wide state: the director, the configuration, and the scene registry that
        // recordScenes changed.
        app.reset();
        store.reset();
        engine::director().reset();
        config::load();
        services::registerStartupScenes();
        platform::removeDirectory(dir);
    }
    void writeFileInWritable(const std::string& name) {
        ASSERT_TRUE(platform::writeFile(files.writablePath() + name, "x"));
    }
};

// A desktop start has no platform manager to wait for, so it picks the scene itself. It also skips
// the new-version cleanup, which is why the downloaded file must still be there.
TEST_F(AppFixture, DesktopStartEntersTheUpdateSceneAtOnce) {
    writeFileInWritable("DownLoad/res/a.png");
    launch(Platform::Desktop);
    EXPECT_EQ(app->currentSceneName(), "SceneUpdate");
    EXPECT_EQ(config::vars().DEBUG, 1);
    EXPECT_EQ(app->session().platformManager(), nullptr);
    EXPECT_TRUE(platform::isFile(files.writablePath() + "DownLoad/res/a.png"));
    EXPECT_EQ(*j, (std::vector<std::string>{"scene SceneUpdate"}));
    EXPECT_EQ(engine::director().getRunningScene()->getName(), "SceneUpdate");
    EXPECT_TRUE(native::SocketManager::getInstance().isVALID());
}

TEST_F(AppFixture, SearchPathsAppendedInOrderSoResWins) {
    files.addSearchPath("already/");
    launch(Platform::Desktop);
    const std::string w = files.writablePath();
    // Paths set before the launch stay in front, and the app adds its own behind them. Lookup goes
    // from first to last, so shipped files hide downloaded ones with the same name.
    EXPECT_EQ(files.searchPaths(),
              (std::vector<std::string>{"already/", "res/", platform::generatedResPath(), w + "res/", w + "DownLoad/",
                                        w + "DownLoad/res/"}));
}

TEST_F(AppFixture, AResourceInResAndInDownLoadIsTakenFromRes) {
    // "res/" is relative to the working folder: run from a scratch one.
    const auto cwd = std::filesystem::current_path();
    const std::string root = dir + "cwd/";
    ASSERT_TRUE(platform::writeFile(root + "res/icon.png", "shipped"));
    writeFileInWritable("DownLoad/icon.png");
    writeFileInWritable("DownLoad/extra.png");
    // The working folder belongs to the whole process, so it is changed only after the setup
    // assertions and put back at the end.
    std::filesystem::current_path(root);
    launch(Platform::Desktop);
    // Both folders hold icon.png, and the content tells which one was read: "shipped" from res,
    // "x" from the download folder.
    EXPECT_EQ(files.getContents("icon.png"), "shipped");
    EXPECT_EQ(files.getContents("extra.png"), "x");
    std::filesystem::current_path(cwd);
}

TEST_F(AppFixture, FirstStartOfANewVersionOnAPhoneCleansUp) {
    store->setBool("isLogin", true);
    store->setString("usrconf", "c2V0dGluZ3M=");
    writeFileInWritable("res/update.txt");
    writeFileInWritable("DownLoad/pack.zip");
    const std::string w = files.writablePath();
    launch(Platform::Android);
    // The writable folder itself is gone, not just the two files placed in it.
    EXPECT_FALSE(platform::isDirectory(w));
    EXPECT_FALSE(platform::isFile(w + "DownLoad/pack.zip"));
    EXPECT_EQ(store->getString("usrconf", "unset"), "");
    // The cleanup is selective within the store: the login flag survives.
    EXPECT_TRUE(store->getBool("isLogin"));
    // The version name serves as the key that marks this version as started. The next launch finds
    // it and skips the cleanup.
    EXPECT_TRUE(store->getBool("2.3.1"));
    EXPECT_EQ(config::vars().DEBUG, 0);
    // No scene: the bridge's callbacks choose it.
    EXPECT_EQ(app->currentSceneName(), "");

    // The next start of the same version removes nothing.
    writeFileInWritable("DownLoad/pack.zip");
    store->setString("usrconf", "kept");
    // The writable folder was removed by the first launch, and writing the file created it again.
    // This launch must leave both it and the stored text alone.
    launch(Platform::Android);
    EXPECT_TRUE(platform::isFile(files.writablePath() + "DownLoad/pack.zip"));
    EXPECT_EQ(store->getString("usrconf"), "kept");
    EXPECT_TRUE(store->getBool("isLogin"));
}

// Without a version name there is no key to tell a first start by, so the app keeps the files and
// logs the reason.
TEST_F(AppFixture, FirstStartWithoutAVersionNameRemovesNothing) {
    bridge->version.reset();
    writeFileInWritable("DownLoad/pack.zip");
    platform::LogCapture log;
    launch(Platform::Ios);
    EXPECT_TRUE(platform::isFile(files.writablePath() + "DownLoad/pack.zip"));
    EXPECT_TRUE(log.contains("no version name"));
}

TEST_F(AppFixture, BackKeyBeforeTheFirstReloadDoesNothing) {
    launch(Platform::Desktop);
    // Drops the entry for the first scene, so whatever remains comes from the key presses.
    j->clear();
    platform::LogCapture log;
    auto& keys = engine::director().eventDispatcher();
    keys.keyReleased(engine::KeyCode::BACK);
    keys.keyReleased(engine::KeyCode::OTHER);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(j->empty());

    // Loads the session's modules, among them the network client that passes the key event on. The
    // same key now produces a dispatch.
    app->session().requireAll();
    j->clear();
    log.clear();
    keys.keyReleased(engine::KeyCode::BACK);
    keys.keyReleased(engine::KeyCode::MENU);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(*j, (std::vector<std::string>{"dispatch EVENT_KEYBOARD_PASSED {\"key\":\"back\"}",
                                            "dispatch EVENT_KEYBOARD_PASSED {\"key\":\"menu\"}"}));
}

TEST_F(AppFixture, BackgroundTimesOnPhonesOnly) {
    launch(Platform::Desktop);
    // Called directly, because the point here is that a desktop run stores no time even when the
    // event arrives.
    app->applicationDidEnterBackground();
    EXPECT_FALSE(game::vars().timer_enter_bg.has_value());

    launch(Platform::Android);
    // The dispatch entries checked below come from the network fake, which exists only after this
    // call.
    app->session().requireAll();
    j->clear();
    // The native application delegate calls them by name.
    native::EventRegistry::instance().call("applicationDidEnterBackground", {});
    native::EventRegistry::instance().call("applicationWillEnterForeground", {});
    ASSERT_TRUE(game::vars().timer_enter_bg.has_value());
    ASSERT_TRUE(game::vars().timer_enter_fg.has_value());
    EXPECT_GT(*game::vars().timer_enter_bg, 1'600'000'000);  // wall-clock seconds
    // Both times are in seconds and may fall within the same one, so equality is allowed.
    EXPECT_LE(*game::vars().timer_enter_bg, *game::vars().timer_enter_fg);
    EXPECT_EQ(*j, (std::vector<std::string>{"dispatch EVENT_APP_DID_ENTER_BACKGROUND {}",
                                            "dispatch EVENT_APP_WILL_ENTER_FOREGROUND {}"}));
}

// Follows one phone session through a series of messages, so the order matters: each step relies
// on the scene and the loaded modules left by the one before. The journal is cleared between steps
// to isolate what each message causes.
TEST_F(AppFixture, BridgeCallbacks) {
    launch(Platform::Android);
    j->clear();
    auto send = [&](const char* message) {
        // Pushing only queues the message; deliver hands it to the app's callbacks.
        bridge->push(message);
        bridge->deliver();
    };

    // An account switch during the update scene: no network client is touched.
    send("onEnterWaiting");
    // The native cleanup comes before the waiting scene is entered, and no "net.disconnect"
    // appears because the client has not been built.
    EXPECT_EQ(*j, (std::vector<std::string>{"native.remAllAnimate", "native.releaseUnused false",
                                            "native.initClient", "scene SceneWaiting"}));
    j->clear();

    send("onLogin|acc01|tok01");
    EXPECT_EQ(game::vars().mAccount, "acc01");
    EXPECT_EQ(game::vars().mToken, "tok01");
    // The login message also moves the app on: the step before ended in the waiting scene.
    EXPECT_EQ(app->currentSceneName(), "SceneUpdate");

    // A normal channel: onInit enters the waiting scene and loads nothing.
    j->clear();
    // The last field selects the kind of channel. Here it is 0, and 2 in the message further down.
    send("onInit|a|b|c|d|e|f|g|h|i|j|0");
    EXPECT_EQ(*j, (std::vector<std::string>{"scene SceneWaiting"}));
    EXPECT_FALSE(app->session().fullyLoaded());

    // A test channel: waiting, then at once login with the whole client loaded.
    j->clear();
    send("onInit|a|b|c|d|e|f|g|h|i|j|2");
    EXPECT_EQ(config::vars().IS_DEBUG_PLATFORM, 2);
    EXPECT_TRUE(app->session().fullyLoaded());
    // Only the ends are compared, since loading the modules may write entries in between.
    EXPECT_EQ(j->front(), "scene SceneWaiting");
    EXPECT_EQ(j->back(), "scene SceneLogin");

    // After the reload the logout disconnects the network client.
    j->clear();
    send("onLogout");
    // Disconnecting must come before the scene change, and this exact list also shows that nothing
    // else is journaled.
    EXPECT_EQ(*j, (std::vector<std::string>{"net.disconnect", "scene SceneWaiting"}));
    // The app must also pass the logout on to the platform side, as its latest bridge call.
    EXPECT_EQ(bridge->funcs().back(), "logout");
    j->clear();
    send("onSessionInvalid");
    EXPECT_EQ(j->front(), "net.disconnect");
    EXPECT_EQ(j->back(), "scene SceneWaiting");

    platform::LogCapture log;
    send("onSomethingElse|x");
    EXPECT_TRUE(log.contains("unknown bridge message"));
}

TEST_F(AppFixture, UnknownSceneGoesToTheErrorHook) {
    launch(Platform::Desktop);
    platform::LogCapture log;
    // A failed entry returns null and is logged instead of throwing, and the current scene stays
    // as it was.
    EXPECT_EQ(app->enterScene("SceneNope"), nullptr);
    EXPECT_TRUE(log.contains("no scene module SceneNope"));
    EXPECT_EQ(app->currentSceneName(), "SceneUpdate");
}

TEST(ErrorHook, PrintsBetweenDashLinesAndReports) {
    auto reporter = std::make_shared<platform::RecordingCrashReporter>();
    // The reporter is global. The previous one is kept and restored before the assertions, so a
    // failed ASSERT cannot leave this test's reporter installed.
    auto previous = platform::setCrashReporter(reporter);
    platform::LogCapture log;
    // The guard swallows the exception, so the test goes on. The report joins the given label and
    // the exception text as "timer: boom".
    runGuarded("timer", [] { throw std::runtime_error("boom"); });
    sendBread("after");
    platform::setCrashReporter(previous);
    // The block needs at least four lines: two dash lines with the message and something further
    // between them. Checking this first also makes the index below valid.
    ASSERT_GE(log.lines().size(), 4u);
    EXPECT_EQ(log.lines().front(), std::string(40, '-'));
    // The breadcrumb was sent after the error, yet the last line is still the dashes, so a
    // breadcrumb goes to the reporter and not to the log.
    EXPECT_EQ(log.lines().back(), std::string(40, '-'));
    EXPECT_NE(log.lines()[1].find("timer: boom"), std::string::npos);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].message, "timer: boom");
    EXPECT_FALSE(reporter->reports[0].trace.empty());
    EXPECT_EQ(reporter->breadcrumbs, (std::vector<std::string>{"after"}));
}

}  // namespace

namespace {

// The suite name ends in DeathTest so that GoogleTest runs it before the other suites, while fewer
// threads are likely to exist.
TEST(ErrorHookDeathTest, EscapedExceptionIsReportedBeforeTheEnd) {
    // Runs the dying statement in a freshly started copy of the test program instead of a bare
    // fork. The terminate handler is installed only in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            installTerminateHook();
            try {
                // Thrown and caught first so that an exception is current when terminate runs; the
                // hook can then put its text into the message matched below.
                throw std::runtime_error("escaped");
            } catch (...) {
                std::terminate();  // what an exception escaping every handler comes to
            }
        },
        "uncaught exception: escaped");
}

}  // namespace
