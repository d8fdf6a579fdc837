/*
 * Checks how the client brings itself up to date at start-up, from the texts and event mapping of
 * UpdateManager to whole passes through the start-up scenes. The end-to-end tests set up replies
 * on a local update server, launch the client with a scripted phone bridge, and call settle()
 * until the update scene rests or is left. They then read the files, the requests and the prompt.
 * Search paths, the writable path and the director are shared by the process, so the fixture
 * restores or resets them after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../core/Fakes.h"
#include "app/boot/MyApp.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/UpdateManager.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "BackgroundWork.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/KeyValueStore.h"
#include "platform/MainQueue.h"
#include "platform/PlatformBridge.h"
#include "testserver/web/UpdateStandIn.h"

using platform::AssetUpdater;
using testserver::UpdateStandIn;
using Event = AssetUpdater::Event;

namespace {

// The size is in units of 1024 * 1024 bytes with two decimals, so 1572864 bytes give 1.50M. The
// first count is total minus waiting: 8 - 5 = 3, shown as 3/8.
TEST(UpdateManager, ProgressText) {
    struct Case {
        int64_t bytes;
        int total, waiting;
        const char* text;
    };
    const Case cases[] = {
        {1024 * 1024 * 3 / 2, 8, 5, "[ 正在更新，文件大小:1.50M 版本数:3/8 ]"},
        {0, 0, 0, "[ 正在更新，文件大小:0.00M 版本数:0/0 ]"},
        {1024 * 1024 * 10, 2, 0, "[ 正在更新，文件大小:10.00M 版本数:2/2 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateManager::progressText(c.bytes, c.total, c.waiting), c.text);
}

// Feeds events to the manager by hand and logs which callback answers. A file that was updated and
// progress on the version file or the manifest call nothing; failures of the manifest's download
// and of its parsing share one message.
TEST(UpdateManager, EventTable) {
    std::vector<std::string> out;
    UpdateParams p;
    p.onProgress = [&](double, const std::string& t) { out.push_back("progress " + t); };
    p.onSuccess = [&](const std::string& f, bool r) { out.push_back("success " + f + (r ? " restart" : "")); };
    p.onAlreadyUpdate = [&] { out.push_back("already"); };
    p.onError = [&](const std::string& m) { out.push_back("error " + m); };
    p.localManifest = "no/such.manifest";
    UpdateManager& um = UpdateManager::create();
    // Also hands over the callbacks: though this pass ends at once, the events sent below are
    // still reported through them.
    um.update(p);  // no shipped manifest: the pass ends at once
    ASSERT_EQ(out, (std::vector<std::string>{std::string("error ") + UpdateManager::kNoLocalManifest}));

    struct Case {
        Event code;
        std::string assetId;
        std::vector<std::string> expect;
    };
    const std::string err = "error ";
    const Case cases[] = {
        {Event::AlreadyUpToDate, "", {"already"}},
        {Event::UpdateFinished, "", {"success "}},
        {Event::FileUpdated, "a", {}},
        {Event::Progress, std::string(AssetUpdater::kVersionId), {}},
        {Event::Progress, std::string(AssetUpdater::kManifestId), {}},
        {Event::ManifestDownloadError, "", {err + UpdateManager::kCheckFailed}},
        {Event::ManifestParseError, "", {err + UpdateManager::kCheckFailed}},
        {Event::UpdatingError, "a", {err + UpdateManager::kUpdateFailed}},
        {Event::NoLocalManifest, "", {err + UpdateManager::kNoLocalManifest}},
        {Event::DecompressionError, "p.zip", {err + UpdateManager::kUnzipFailed}},
    };
    for (const Case& c : cases) {
        // The log is emptied per case, so an event that should be silent is compared with an empty
        // list and not with what an earlier case left.
        out.clear();
        um.onEvent({c.code, c.assetId, 50, ""});
        EXPECT_EQ(out, c.expect) << static_cast<int>(c.code);
    }
    // The callbacks refer to locals of this test, so the manager is cancelled while those still
    // exist.
    um.cancel();
}

// The client on a phone (a scripted bridge) against the stand-in, with the real start-up scenes
// and fake session modules. Network waits run frames of no time.
struct PhoneUpdate : ::testing::Test {
    apptest::Journal j = std::make_shared<std::vector<std::string>>();
    std::string dir = apptest::scratchDir("update");
    // Declared before app, and so destroyed after it: the application works on a plain pointer to
    // this store.
    std::unique_ptr<platform::KeyValueStore> store;
    std::shared_ptr<platform::ScriptedBridge> bridge = std::make_shared<platform::ScriptedBridge>();
    std::unique_ptr<MyApp> app;
    UpdateStandIn web;
    std::vector<std::string> savedPaths;
    std::string savedWritable;
    int exits = 0;

    void SetUp() override {
        // The folder is emptied before the store opens its file in it; the other way round would
        // delete the file just opened.
        platform::removeDirectory(dir);
        savedPaths = platform::fileUtils().searchPaths();
        savedWritable = platform::fileUtils().writablePath();
        platform::fileUtils().setWritablePath(dir + "files/");
        store = std::make_unique<platform::KeyValueStore>(dir + "prefs.db");
        // Not the first start of this version: the writable folder is left as the test sets it.
        store->setBool("1.0", true);
        scenes::registerAll(true);
        // Leaving the game is replaced by a counter, so a test can press the exit button and go
        // on.
        scenes::SceneUpdate::exitApp() = [this] { ++exits; };
        // The same text as the key set in the store above; the two must change together, or the
        // launch counts as the first start of a new version.
        bridge->version = "1.0";
    }
    // The application goes first, as it uses the store and the director. The update is then
    // cancelled and the main queue drained, so callbacks still waiting there do not run in a later
    // test. The store is closed before its folder is removed.
    void TearDown() override {
        app.reset();
        UpdateManager::create().cancel();
        platform::mainQueue().drain();
        engine::director().reset();
        store.reset();
        platform::fileUtils().setSearchPaths(savedPaths);
        platform::fileUtils().setWritablePath(savedWritable);
        platform::removeDirectory(dir);
    }
    std::string writable() const { return dir + "files/"; }
    // A fresh start of the client; a phone logs in with the centre server at that address.
    void launch(Platform p, bool login = true, const UpdateStandIn* centre = nullptr) {
        // The old application and its scenes are gone before the new one is built, which lets a
        // test launch several times in a loop.
        app.reset();
        engine::director().reset();
        MyApp::Options o;
        o.session = apptest::fakeOptions(j, p);
        o.store = store.get();
        o.bridge = bridge;
        app = MyApp::entry(std::move(o));
        // The desktop has no phone bridge to answer, and a phone without login stays short of the
        // update; in both cases no messages are queued.
        if (p == Platform::Desktop || !login) return;
        // The centre address travels as the last field of the init message, so a case with its own
        // server needs only another pointer here. Init is queued ahead of the login, which relies
        // on that address.
        bridge->push("onInit|android|888|WPQ|os|vendor|dev|type|" + (centre ? centre : &web)->baseUrl());
        bridge->push("onLogin|acc|tok");
        bridge->deliver();
    }
    // Null unless the first child of the running scene is the update scene, so a null result also
    // tells that the client has moved on. The pointer is not an owning one: fetch it again after a
    // scene change.
    scenes::SceneUpdate* scene() {
        engine::Scene* s = engine::director().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<scenes::SceneUpdate*>(s->getChildren()[0].get());
    }
    // A scene that is gone or has no such panel counts as showing no message.
    bool messageShown() {
        auto* v = scene();
        auto* panel = v ? v->find("Panel_Message") : nullptr;
        return panel && panel->isVisible();
    }
    std::string message() {
        auto* t = scene() ? scene()->findAs<engine::ui::Text>("Text_Message") : nullptr;
        return t ? t->getString() : "";
    }
    // Frames until the scene rests: the notice board, a prompt box or the message panel.
    void settle() {
        // The limit keeps a stuck update from hanging the test; the checks after the call then
        // fail instead.
        for (int i = 0; i < 3000; ++i) {
            engine::director().tick();
            platform::pollServices();
            if (app->currentSceneName() != "SceneUpdate") return;
            // A visible box alone is not enough: with a request still open, the scene could change
            // again after the test had started to read it.
            if (scene() && (scene()->alertShown() || messageShown()) && !scene()->pendingRequest() &&
                platform::httpClient().pending() == 0)
                return;
            testwork::waitForWork();
        }
    }
    // Counts the requests ending in tail. The length is compared first, because for a shorter
    // request the unsigned subtraction would wrap round to a huge position.
    size_t asked(const std::string& tail) const {
        size_t n = 0;
        for (const auto& r : web.requests())
            if (r.size() >= tail.size() && r.compare(r.size() - tail.size(), tail.size(), tail) == 0) ++n;
        return n;
    }
};

// The desktop goes straight on with the session fully loaded; with no library pass, no library
// record is written either.
TEST_F(PhoneUpdate, DesktopSendsNoRequestAndEntersTheNoticeBoard) {
    launch(Platform::Desktop);
    settle();
    EXPECT_EQ(app->currentSceneName(), "SceneStart");
    EXPECT_TRUE(web.requests().empty());
    EXPECT_EQ(platform::httpClient().pending(), 0u);
    EXPECT_TRUE(app->session().fullyLoaded());
    EXPECT_FALSE(platform::isFile(writable() + "games/lib/libso.txt"));
}

TEST_F(PhoneUpdate, TwoPassesEndToEndKeepTheVerifiedLibrary) {
    // Two passes share the folder "upd": scripts and resources under the plain names, the library
    // under kLibPrefix. The last argument of versionReply() makes the reply name the library pass
    // as well; without it the second setPass() would not be used.
    web.setPass("upd", "1.0.1", false, {{"src/app/extra.lua", {"-- new"}}, {"res/new.txt", {"new"}}});
    web.setPass("upd", "7", false, {{"libgame.so", {"ELF-new"}}}, UpdateStandIn::kLibPrefix);
    web.setVersionReply(200, UpdateStandIn::versionReply(web.baseUrl(), "upd", true));
    // An older library and a file named only ".so" lie in the library folder already.
    const std::string lib = writable() + "games/lib/update/";
    // Both files are written before launch, so the clean-up after the library pass finds them. One
    // has to go, while the bare ".so" shows that the suffix alone does not mark a file for
    // removal.
    ASSERT_TRUE(platform::writeFile(lib + "libold.so", "ELF-old"));
    ASSERT_TRUE(platform::writeFile(lib + ".so", "x"));
    launch(Platform::Android);
    settle();
    auto* s = scene();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(asked("/getVersion"), 1u);
    EXPECT_EQ(platform::readFile(writable() + "update/update/src/app/extra.lua"), "-- new");
    EXPECT_EQ(platform::fileUtils().getContents("new.txt"), "new");  // the update folder searched first
    // The library pass: the verified library recorded, the old one removed, ".so" kept.
    EXPECT_EQ(platform::readFile(lib + "libgame.so"), "ELF-new");
    EXPECT_EQ(platform::readFile(writable() + "games/lib/libso.txt"), lib + "libgame.so");
    EXPECT_FALSE(platform::isFile(lib + "libold.so"));
    EXPECT_TRUE(platform::isFile(lib + ".so"));
    // Then the restart prompt; confirming on Android restarts through the bridge.
    ASSERT_TRUE(s->alertShown());
    EXPECT_EQ(s->alertText(), scenes::SceneUpdate::kRestart);
    EXPECT_TRUE(s->pressAlert("btn_ok"));
    // Confirming takes the bridge's restart and not the exit, which the untouched counter shows.
    EXPECT_EQ(bridge->restarts, 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(PhoneUpdate, AWrongLibraryDigestIsNeverInPlaceNorRecorded) {
    web.setPass("upd", "1.0.1", false, {{"res/new.txt", {"new"}}});
    // The digest named here is not that of the bytes served, so the download completes but fails
    // its check.
    web.setPass("upd", "7", false, {{"libgame.so", {"ELF-new", false, std::string(64, 'a')}}}, UpdateStandIn::kLibPrefix);
    web.setVersionReply(200, UpdateStandIn::versionReply(web.baseUrl(), "upd", true));
    const std::string lib = writable() + "games/lib/update/";
    // An earlier library must survive the failed pass: old libraries are cleared away only after a
    // new one has been verified.
    ASSERT_TRUE(platform::writeFile(lib + "libkept.so", "ELF-verified"));
    launch(Platform::Android);
    settle();
    ASSERT_TRUE(messageShown());
    EXPECT_EQ(message(), UpdateManager::kUpdateFailed);
    EXPECT_FALSE(platform::isFile(lib + "libgame.so"));
    EXPECT_FALSE(platform::isFile(writable() + "games/lib/libso.txt"));
    EXPECT_EQ(platform::readFile(lib + "libkept.so"), "ELF-verified");

    // The re-download button asks for the update information again.
    web.setPass("upd", "7", false, {{"libgame.so", {"ELF-new"}}}, UpdateStandIn::kLibPrefix);
    // The panel disappears on the click itself, before any frame has run. A second /getVersion
    // request shows that the retry starts from the update information and not from the failed
    // file.
    ASSERT_TRUE(scene()->find("Button_ReDownLoad")->doClickEventListener());
    EXPECT_FALSE(messageShown());
    settle();
    EXPECT_EQ(asked("/getVersion"), 2u);
    EXPECT_EQ(platform::readFile(lib + "libgame.so"), "ELF-new");
    EXPECT_TRUE(scene()->alertShown());
}

// The prompt appears when the scripts ask for a restart or a library pass brings a new library. A
// library pass that finds its version current adds nothing: false with an up-to-date library
// enters the notice board, true with the same library still prompts.
TEST_F(PhoneUpdate, RestartPromptCases) {
    struct Case {
        const char* what;
        bool restart;
        bool library;       // a library pass named
        bool libUpToDate;   // and already up to date
        bool prompt;
    };
    const Case cases[] = {
        {"nothing needs a restart", false, false, false, false},
        {"scripts ask for a restart", true, false, false, true},
        {"library up to date", false, true, true, false},
        {"scripts ask, library up to date", true, true, true, true},
        {"new library", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the files of the case before would still be in place, and version 1.0.1
        // would no longer be new.
        platform::removeDirectory(dir);
        UpdateStandIn w;
        w.setPass("upd", "1.0.1", c.restart, {{"res/a.txt", {"a"}}});
        // "1.0.0" is the shipped library manifest's version: up to date.
        w.setPass("upd", c.libUpToDate ? "1.0.0" : "7", false, {{"libgame.so", {"ELF"}}}, UpdateStandIn::kLibPrefix);
        w.setVersionReply(200, UpdateStandIn::versionReply(w.baseUrl(), "upd", c.library));
        launch(Platform::Android, true, &w);
        settle();
        if (c.prompt) {
            ASSERT_NE(scene(), nullptr);
            EXPECT_TRUE(scene()->alertShown());
            EXPECT_EQ(scene()->alertText(), scenes::SceneUpdate::kRestart);
            EXPECT_FALSE(app->session().fullyLoaded());  // no reload before the restart
            // The counter runs on over the cases, so each one compares with its own starting
            // value.
            const int before = exits;
            EXPECT_TRUE(scene()->pressAlert("btn_cancel"));
            EXPECT_EQ(exits, before + 1);
        } else {
            EXPECT_EQ(app->currentSceneName(), "SceneStart");
            EXPECT_EQ(game::vars().mAccount, "acc");
            // The address was sent without a closing slash; the client stores it with one.
            EXPECT_EQ(game::vars().mCenterUrl, w.baseUrl() + "/");
        }
    }
}

// An empty version name, one of spaces only and an empty manifest name each turn the library pass
// off, and the client enters the notice board without an error.
TEST_F(PhoneUpdate, TheLibraryPassNeedsBothNamesNonBlank) {
    const char* blanks[][2] = {{"lib_version.json", ""}, {"lib_version.json", "   "}, {"", "lib_project.manifest"}};
    for (auto& b : blanks) {
        platform::removeDirectory(dir);
        UpdateStandIn w;
        w.setPass("upd", "1.0.1", false, {{"res/a.txt", {"a"}}});
        w.setPass("upd", "7", false, {{"libgame.so", {"ELF"}}}, UpdateStandIn::kLibPrefix);
        // Starts from a complete reply and overwrites just the two names, so nothing else in it
        // can be what stops the pass. The library files are on the server all the same, and a
        // request for them would show in the log.
        platform::Json reply = platform::Json::parse(UpdateStandIn::versionReply(w.baseUrl(), "upd", true));
        reply["result"][0]["libversion"] = b[0];
        reply["result"][0]["libfilename"] = b[1];
        w.setVersionReply(200, reply.dump());
        launch(Platform::Android, true, &w);
        settle();
        EXPECT_EQ(app->currentSceneName(), "SceneStart") << b[0] << "|" << b[1];
        for (const auto& r : w.requests()) EXPECT_EQ(r.find("lib_"), std::string::npos) << r;
    }
}

// The status is judged before the body: 404 with valid JSON gives the same prompt as 500 with
// none. With status 200, text that is not JSON, an empty result list and a result of the wrong
// type share the other prompt.
TEST_F(PhoneUpdate, UpdateInformationFailures) {
    struct Case {
        int status;
        std::string body;
        const char* prompt;
    };
    const Case cases[] = {
        {500, "", scenes::SceneUpdate::kInfoFailed},
        {404, "{}", scenes::SceneUpdate::kInfoFailed},
        {200, "not json", scenes::SceneUpdate::kCheckFailed},
        {200, R"({"result":[]})", scenes::SceneUpdate::kCheckFailed},
        {200, R"({"result":"x"})", scenes::SceneUpdate::kCheckFailed},
    };
    for (const Case& c : cases) {
        web.setVersionReply(c.status, c.body);
        app.reset();
        launch(Platform::Android);
        settle();
        ASSERT_NE(scene(), nullptr) << c.body;
        EXPECT_TRUE(scene()->alertShown()) << c.body;
        EXPECT_EQ(scene()->alertText(), c.prompt) << c.body;
        EXPECT_FALSE(app->session().fullyLoaded());
    }
}

TEST_F(PhoneUpdate, EscapedTextsDecodeAndOnlyTheFirstEntryIsUsed) {
    web.setPass("upd", "1.0.1", false, {{"res/a.txt", {"a"}}});
    platform::Json first = platform::Json::parse(UpdateStandIn::versionReply(web.baseUrl(), "upd", false))["result"][0];
    first["note"] = "say \"hi\" \\ back";  // escaped quote and backslash: still valid JSON
    platform::Json second = first;
    // Differs from the first entry only in its address, so a single request containing "elsewhere"
    // would give away that the second entry was used.
    second["url"] = web.baseUrl() + "/elsewhere/";
    web.setVersionReply(200, platform::Json{{"result", platform::Json::array({first, second})}}.dump());
    launch(Platform::Android);
    settle();
    EXPECT_EQ(app->currentSceneName(), "SceneStart");
    EXPECT_EQ(platform::readFile(writable() + "update/update/res/a.txt"), "a");
    for (const auto& r : web.requests()) EXPECT_EQ(r.find("elsewhere"), std::string::npos) << r;
}

TEST_F(PhoneUpdate, ProgressShowsTheTextAndUnpackingAtOneHundred) {
    // Launched without login, so no update is running that could change the text or the bar. The
    // view is put into a scene of its own and onEnter() and onExit() are called by hand.
    launch(Platform::Android, false);
    auto scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    auto view = std::make_shared<scenes::SceneUpdate>(app->session());
    scene->addChild(view);
    view->onEnter();
    view->progressCallBack(40, "[ 正在更新，文件大小:1.50M 版本数:3/8 ]");
    EXPECT_EQ(view->findAs<engine::ui::Text>("txt_loading")->getString(), "[ 正在更新，文件大小:1.50M 版本数:3/8 ]");
    EXPECT_FLOAT_EQ(view->findAs<engine::ui::LoadingBar>("pro_loading")->getPercent(), 40);
    view->progressCallBack(100, "[ 正在更新，文件大小:1.50M 版本数:8/8 ]");
    // At 100 the text passed in is replaced by the unpacking notice; at 40 it was shown unchanged.
    EXPECT_EQ(view->findAs<engine::ui::Text>("txt_loading")->getString(), scenes::SceneUpdate::kUnpacking);
    view->onExit();
}

TEST_F(PhoneUpdate, AnswersAfterTheSceneLeftChangeNothing) {
    web.setPass("upd", "1.0.1", false, {{"res/a.txt", {"a"}}});
    web.setVersionReply(200, UpdateStandIn::versionReply(web.baseUrl(), "upd", false));
    launch(Platform::Android);
    ASSERT_NE(scene(), nullptr);
    // Makes sure that a request is really open before the scene is left; otherwise the test would
    // pass without a late answer.
    ASSERT_NE(scene()->pendingRequest(), 0u);
    app->enterScene("SceneWaiting");
    // settle() returns as soon as another scene is showing, so a fixed number of frames gives the
    // late answer time to arrive.
    for (int i = 0; i < 200; ++i) {
        engine::director().tick();
        platform::pollServices();
        testwork::waitForWork();
    }
    EXPECT_EQ(app->currentSceneName(), "SceneWaiting");
    EXPECT_FALSE(platform::isFile(writable() + "update/update/res/a.txt"));
    EXPECT_FALSE(app->session().fullyLoaded());
}

}  // namespace

namespace {

// The application object hands the bridge module its phone's platform: iOS takes the pay fields,
// the voice channel, the restart and the battery its own way.
TEST_F(PhoneUpdate, TheBridgeModuleTakesTheCallsInItsPhonesForm) {
    // What each phone should produce from the same calls: the key that carries the account and the
    // one that must be missing, whether the voice channel is text, the restarts seen by the bridge
    // and the battery value.
    struct Case {
        Platform platform;
        const char* accountKey;
        const char* otherKey;
        bool channelAsText;
        int restarts;
        int battery;
    };
    for (const Case& c : {Case{Platform::Android, "account", "uniquekey", false, 1, 0},
                          Case{Platform::Ios, "uniquekey", "account", true, 0, 57}}) {
        SCOPED_TRACE(platformName(c.platform));
        launch(c.platform, false);
        PlatformManager* pm = app->session().platformManager();
        ASSERT_NE(pm, nullptr);
        // Launching may already have used the bridge, so its log and counter are cleared to leave
        // only the calls below.
        bridge->calls.clear();
        bridge->restarts = 0;
        // Set for both phones: iOS returns this 57, while Android is expected to answer 0 although
        // the bridge holds a value.
        bridge->battery = 57;
        pm->doSdkPay("gold", "6", "1", "s1", "acc1");
        pm->doKwSDKStartAudioRecord(3);
        pm->restartApp();
        EXPECT_EQ(pm->getBatteryQuantity(), c.battery);
        EXPECT_EQ(bridge->restarts, c.restarts);
        // These point into the bridge's own call list, so no further bridge call may be made while
        // they are in use. If a function was called twice, the later call is the one kept.
        const platform::Json* pay = nullptr;
        const platform::Json* record = nullptr;
        for (const platform::Json& call : bridge->calls) {
            if (call.value("func", "") == "pay") pay = &call;
            if (call.value("func", "") == "KwStartAudioRecord") record = &call;
        }
        ASSERT_TRUE(pay && record);
        EXPECT_EQ(pay->value(c.accountKey, ""), "acc1");
        EXPECT_FALSE(pay->contains(c.otherKey));
        // Channel 3 goes out as a string on iOS and not as one on Android.
        EXPECT_EQ((*record)["channel"].is_string(), c.channelAsText);
    }
}

}  // namespace
