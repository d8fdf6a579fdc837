/*
 * Tests the exits from a running game and the session that builds and rebuilds the modules. An
 * exit saves the settings, disconnects, cleans up the animations, panels, network state and role,
 * then reloads the modules and enters the next scene. Fakes write their calls to a shared journal,
 * which the tests compare with the expected order; later tests use the session's default modules
 * instead. The director, configuration and crash reporter are shared by the process, so leftovers
 * in them would reach the next test.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "app/core/Const.h"
#include "app/core/config.h"
#include "app/extends/init.h"
#include "app/game/game.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Scene.h"
#include "engine/Director.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/CrashReporter.h"
#include "app/net/NetClient.h"
#include "platform/PlatformBridge.h"

namespace {

using apptest::Journal;

// One application object with fakes for every module, its journal and scene recording.
struct ExitFixture : ::testing::Test {
    // The fakes and the fixture share this one list. It is emptied, not replaced, by start(), so
    // fakes holding the pointer keep writing to the list that the test reads.
    Journal j = std::make_shared<std::vector<std::string>>();
    std::string dir = apptest::scratchDir("exit");
    // The application gets plain pointers to the store and the files. Both are declared before it,
    // so they are destroyed after it.
    std::unique_ptr<platform::KeyValueStore> store;
    platform::FileUtils files;
    std::unique_ptr<MyApp> app;
    // The fixture keeps its own reference, so a test can read the recorded calls after the
    // application has taken the bridge.
    std::shared_ptr<platform::ScriptedBridge> bridge;

    void start(Platform p, int debugPlatform = 0) {
        // A test may call start() repeatedly. The old application goes before the store it points
        // to, and the store goes before the directory that holds its file.
        app.reset();
        store.reset();
        platform::removeDirectory(dir);
        store = std::make_unique<platform::KeyValueStore>(dir + "prefs.db");
        files.setWritablePath(dir + "files/");
        MyApp::Options o;
        o.session = apptest::fakeOptions(j, p);
        o.store = store.get();
        o.files = &files;
        bridge = std::make_shared<platform::ScriptedBridge>();
        bridge->version = "1.0.0";
        o.bridge = bridge;
        apptest::recordScenes(j);
        app = std::make_unique<MyApp>(std::move(o));
        app->run();
        // Set only once the session exists: building it loads the configuration, which puts 0
        // back. The full reload on the next line has no configuration step, so the value survives
        // it.
        config::vars().IS_DEBUG_PLATFORM = debugPlatform;
        app->session().requireAll();
        // Drops the entries of the start-up, so the journal begins with the action under test.
        j->clear();
    }
    // The application goes first, while the store and the director still exist. The load undoes
    // the debug platform set by start(), and the last call registers the real scenes in place of
    // the recording ones.
    void TearDown() override {
        app.reset();
        store.reset();
        platform::removeDirectory(dir);
        engine::director().reset();
        config::load();
        services::registerStartupScenes();
    }
};

TEST_F(ExitFixture, ExitToReloginStepsInOrder) {
    start(Platform::Desktop);
    game::ExitToRelogin();
    // role.initVar is expected twice: the clean-up clears the old role, then the reload
    // initialises the new one.
    const std::vector<std::string> expected{
        "settings.save",  // before the disconnect: the role's record goes under the role's key
        "net.disconnect", "native.remAllAnimate", "native.releaseUnused false", "panels.dispose",
        "net.reset",      "role.initVar",
        // the full reload: a fresh network client, settings store, panels and main role, and
        // the packed effects read again
        "role.initVar",   "native.loadBiz 4 biz/effect.biz", "scene SceneLogin"};
    EXPECT_EQ(*j, expected);
    // The first full reload was made by start(), the second by the exit.
    EXPECT_EQ(app->session().reloadCount(), 2);
}

// The loading scene drops the animations on entry and reads the four packed groups on steps 3
// to 6, one a tick, before the enter-game request.
TEST_F(ExitFixture, LoadingSceneReadsThePackedGroupsOneATick) {
    start(Platform::Desktop);
    game::vars().chrName = "李逍遥";
    game::vars().seedName = "seed1";
    auto loading = std::make_shared<scenes::SceneLoading>(app->session());
    auto scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    // The scene is already running, so adding the child makes it enter at once, before any tick.
    // That is why the entry's call can be checked alone and cleared.
    scene->addChild(loading);
    EXPECT_EQ(*j, std::vector<std::string>{"native.remAllAnimate"});
    j->clear();
    std::vector<std::string> loads;
    // Each line gets its tick in front, counted from 0, so the result shows timing as well as
    // order. The journal is cleared every round so that no line is counted twice, and ticks 7 and
    // 8 would reveal a read after the last group.
    for (int tick = 0; tick < 9; ++tick) {
        loading->tick();
        for (const std::string& line : *j)
            if (line.rfind("native.", 0) == 0) loads.push_back(std::to_string(tick) + " " + line);
        j->clear();
    }
    EXPECT_EQ(loads, (std::vector<std::string>{"3 native.loadBiz 0 biz/cloth.biz", "4 native.loadBiz 1 biz/weapon.biz",
                                               "5 native.loadBiz 3 biz/wing.biz", "6 native.loadBiz 4 biz/effect.biz"}));
    // Leaves the scene before the fixture destroys the session it was built on.
    loading->removeFromParent();
}

TEST_F(ExitFixture, ExitToReSelectSendsTheTicketUpdateFirstAndEntersInReloginMode) {
    start(Platform::Desktop);
    game::ExitToReSelect();
    // The ticket update needs the open connection, so it has to come before the disconnect.
    const std::vector<std::string> expected{
        "settings.save", "net.UpdateTicket", "net.disconnect", "native.remAllAnimate",
        "native.releaseUnused false", "panels.dispose", "net.reset", "role.initVar",
        "role.initVar", "native.loadBiz 4 biz/effect.biz",
        // relogin mode is set before the scene enters
        "setRelogin true", "scene SceneSelectRole"};
    EXPECT_EQ(*j, expected);
}

TEST_F(ExitFixture, ReloginSceneByBuildAndChannel) {
    struct Case {
        Platform platform;
        int debugPlatform;
        std::vector<std::string> tail;
    };
    // Desktop goes to the login scene with either debug value. On Android and iOS a non-zero value
    // leads to the server selection, and 0 to the waiting scene followed by the login call on the
    // bridge.
    for (const Case& c : {Case{Platform::Desktop, 0, {"scene SceneLogin"}},
                          Case{Platform::Desktop, 1, {"scene SceneLogin"}},
                          Case{Platform::Android, 1, {"scene SceneSelectServer"}},
                          Case{Platform::Ios, 2, {"scene SceneSelectServer"}},
                          Case{Platform::Android, 0, {"scene SceneWaiting", "login"}},
                          Case{Platform::Ios, 0, {"scene SceneWaiting", "login"}}}) {
        start(c.platform, c.debugPlatform);
        game::ExitToRelogin();
        // The bridge's calls join the journal after the scenes.
        for (const auto& f : bridge->funcs()) j->push_back(f);
        // With a shorter journal the iterator below would point before its beginning, so the test
        // stops here.
        ASSERT_GE(j->size(), c.tail.size());
        std::vector<std::string> tail(j->end() - static_cast<long>(c.tail.size()), j->end());
        EXPECT_EQ(tail, c.tail) << platformName(c.platform) << " " << c.debugPlatform;
        app.reset();
        engine::director().reset();
    }
}

TEST_F(ExitFixture, ExitsKeepAccountServerAndClockMarks) {
    start(Platform::Desktop);
    // Account, server, ticket and clock values have to outlast an exit. The name, seed, level and
    // bag flag belong to the role being left and return to their defaults, the level from 57 to 1.
    game::Vars& v = game::vars();
    v.mAccount = "acc";
    v.mServerID = "3";
    v.mServerIP = "127.0.0.1";
    v.mServerPort = "7863";
    v.mTicket = "t";
    v.initTime = 1234;
    v.sku = "vrem";
    v.chrName = "李逍遥";
    v.seedName = "seed";
    v.roleLevel = 57;
    v.bagFullFlag = true;
    v.isKwSDKLogin = true;
    game::ExitToRelogin();
    const game::Vars& after = game::vars();
    EXPECT_EQ(after.mAccount, "acc");
    EXPECT_EQ(after.mServerID, "3");
    EXPECT_EQ(after.mServerPort, "7863");
    EXPECT_EQ(after.mTicket, "t");
    EXPECT_EQ(after.initTime, 1234);
    EXPECT_EQ(after.sku, "vrem");
    EXPECT_TRUE(after.isKwSDKLogin);
    EXPECT_EQ(after.chrName, "");
    EXPECT_EQ(after.seedName, "");
    EXPECT_EQ(after.roleLevel, 1);
    EXPECT_FALSE(after.bagFullFlag);
}

TEST(Session, CleanGameBeforeTheFirstReloadSkipsTheUnloadedModules) {
    Journal j = std::make_shared<std::vector<std::string>>();
    Session s(apptest::fakeOptions(j));
    // No full reload has run, so there is no network client, panel framework or role to clean.
    // Their entries are absent and only the two native calls remain.
    game::cleanGame();
    EXPECT_EQ(*j, (std::vector<std::string>{"native.remAllAnimate", "native.releaseUnused false"}));
}

TEST(Session, BuildsInItsFixedOrder) {
    Journal j = std::make_shared<std::vector<std::string>>();
    // The counter runs for the whole process, so only the difference from this point tells about
    // this session.
    const int loadsBefore = extends::loadCount();
    Session s(apptest::fakeOptions(j));
    const std::vector<std::string> startup{
        "config", "framework", "extends", "ui", "UserConfig", "GameEvent", "UpdateManager",
        "GlobalDef", "Const", "CString", "util", "CCGhostManager", "NetCC", "game", "game.initVar"};
    EXPECT_EQ(s.loadLog(), startup);
    EXPECT_FALSE(s.fullyLoaded());
    // The network client is a step of the full reload and not of the start-up, so callers have to
    // expect null until requireAll() has run.
    EXPECT_EQ(s.network(), nullptr);
    s.clearLoadLog();
    s.requireAll();
    // The 41 steps of the reload list, in order.
    const std::vector<std::string> reload{
        "NetProtocol", "NetClient", "Notify", "GlobalDef", "Const", "CString", "util", "GameEvent",
        "UserConfig", "extends/init", "ui/init", "MyUtil", "manager/LoginManager", "manager/LayerManager",
        "manager/TipsManager", "manager/SoundManager", "manager/CmdManager", "manager/BufferManager",
        "manager/EnterMapManager", "manager/PromptManager", "manager/AIManager", "manager/RedNodeManager",
        "manager/FunManager", "manager/GuideManager", "manager/EffectManager", "manager/VoiceManager",
        "manager/LayoutManager", "manager/UpdateManager", "manager/AssetsManager", "FileList",
        "ui/UISceneGame", "ui/UIPixesGhost", "MainRole", "biz/effect.biz", "scenes/SceneLoading",
        "scenes/SceneWaiting", "scenes/SceneCreateRole", "scenes/SceneSelectRole", "scenes/SceneLogin",
        "scenes/SceneSelectServer", "scenes/SceneStart"};
    EXPECT_EQ(s.loadLog(), reload);
    EXPECT_NE(s.network(), nullptr);
    EXPECT_EQ(extends::loadCount() - loadsBefore, 2);  // start-up and the reload
    // A second full reload removes the old modules first, so its log opens with the entries marked
    // by a tilde. The role goes before the network client.
    s.clearLoadLog();
    s.requireAll();
    EXPECT_EQ(s.loadLog()[0], "~MainRole");
    EXPECT_EQ(s.loadLog()[2], "~NetClient");
    EXPECT_EQ(s.reloadCount(), 2);
    engine::director().reset();
}

TEST(Session, ReloadRebuildsOneModule) {
    Journal j = std::make_shared<std::vector<std::string>>();
    Session s(apptest::fakeOptions(j));
    EXPECT_FALSE(s.reload("MainRole"));  // nothing to rebuild before the first full reload
    s.requireAll();
    // Kept for comparison: rebuilding one module must leave the others, and pointers to them, as
    // they were.
    services::Network* before = s.network();
    j->clear();
    ASSERT_TRUE(s.reload("MainRole"));
    EXPECT_NE(s.mainRole(), nullptr);
    EXPECT_EQ(s.network(), before);
    EXPECT_EQ(*j, (std::vector<std::string>{"role.initVar"}));
    platform::LogCapture log;
    EXPECT_FALSE(s.reload("Panel_bag"));
    EXPECT_TRUE(log.contains("not a reloadable module"));
    engine::director().step(0);  // the retired instance goes at the next frame
    engine::director().reset();
}

TEST(Session, GameFieldsBelongToTheLiveSession) {
    Journal j = std::make_shared<std::vector<std::string>>();
    {
        // The fields live in the session that game::vars() currently finds. This scope ends the
        // first session before the next is built, so the name set here must not show up there.
        Session s(apptest::fakeOptions(j));
        game::vars().chrName = "x";
        EXPECT_EQ(&game::vars(), &s.gameVars());
    }
    Session fresh(apptest::fakeOptions(j));
    EXPECT_EQ(game::vars().chrName, "");
}

}  // namespace

namespace {

// The session of this build, with the real network client module.
TEST(Session, DefaultModulesIncludeTheNetworkClient) {
    Session s(Session::Options{});
    EXPECT_EQ(s.netClient(), nullptr);
    s.requireAll();
    ASSERT_NE(s.netClient(), nullptr);
    ASSERT_NE(s.network(), nullptr);
    EXPECT_EQ(s.network()->client(), s.netClient());
    // The reset drops every listener of the bus.
    // The managers loaded with the panel framework subscribe too.
    const size_t loaded = s.netClient()->listenerCount();
    s.netClient()->addEventListener("EVENT_X", [](Event&) {});
    EXPECT_EQ(s.netClient()->listenerCount(), loaded + 1);
    game::cleanGame();
    // The count falls to 0 and not back to the earlier number: the managers' own subscriptions go
    // too, so a listener needed after a clean-up has to be added again.
    EXPECT_EQ(s.netClient()->listenerCount(), 0u);
    // A new client object on every full reload.
    NetClient* first = s.netClient();
    s.requireAll();
    // The old pointer is used only as an address to compare, because the reload has retired the
    // object behind it.
    EXPECT_NE(s.netClient(), first);
    engine::director().reset();
}

TEST(Session, ThrowingListenerGoesToTheErrorHook) {
    Session s(Session::Options{});
    s.requireAll();
    auto reporter = std::make_shared<platform::RecordingCrashReporter>();
    auto previous = platform::setCrashReporter(reporter);
    platform::LogCapture log;
    s.netClient()->addEventListener("EVENT_BOOM", [](Event&) { throw std::runtime_error("bad"); });
    s.netClient()->DispatchEvent("EVENT_BOOM");
    // The previous reporter returns before the assertions, so a failing one cannot leave the
    // recording reporter installed.
    platform::setCrashReporter(previous);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_NE(reporter->reports[0].message.find("bad"), std::string::npos);
    engine::director().reset();
}

}  // namespace

#include "native/NetCC.h"
#include "native/anim/AnimationManager.h"

namespace {

TEST(Session, CleanGameDropsTheNativeAnimations) {
    auto& anims = native::AnimationManager::getInstance();
    native::AnimClip clip;
    clip.key = 1000 * 100;
    clip.dirs = {{native::AnimFrame{"cloth/100000.png", 0, 0, 90}}};
    ASSERT_TRUE(anims.loadGroupData(0, native::AnimationManager::encodeGroup({clip})));
    // Proves that the group is there first; otherwise the last check would pass even if the
    // clean-up did nothing.
    ASSERT_TRUE(anims.hasGroup(0));
    Session s(Session::Options{});
    game::cleanGame();
    EXPECT_FALSE(anims.hasGroup(0));
}

}  // namespace

#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"

namespace {

TEST(Session, NativeEventsReachTheNetworkClient) {
    Session s(Session::Options{});
    auto& events = native::EventRegistry::instance();
    // Before the first full reload there is no network client: nothing happens.
    EXPECT_TRUE(events.raise(3, {int64_t(1)}));
    s.requireAll();
    // The return value of raise() was true even without a client, so it does not prove delivery.
    // The listener and the handler below do.
    std::vector<std::string> seen;
    s.netClient()->addEventListener(Notify::EVENT_SOCKET_ERROR,
                                    [&](Event& e) { seen.push_back(e.data["code"].dump()); });
    bool handled = false;
    s.netClient()->setHandler(0x7001, [&](NetClient&, native::ByteArray&) { handled = true; });
    platform::LogCapture log;
    EXPECT_TRUE(events.raise(3, {int64_t(2)}));
    EXPECT_TRUE(log.contains("on_socket_error 2"));
    EXPECT_EQ(seen, (std::vector<std::string>{"2"}));
    native::ByteArray msg;
    msg.writeShort(0x7001);
    // Writing moved the position past the number, so it is rewound for the reader to find 0x7001,
    // which selects the handler.
    msg.setPosition(0);
    // The message is a local passed by pointer; the handler runs inside this call, while it still
    // exists.
    EXPECT_TRUE(events.raise(4, {int64_t(0), &msg}));
    EXPECT_TRUE(handled);
    engine::director().reset();
}

}  // namespace

namespace {

TEST(Session, AThrowingFactoryLeavesItsModuleUnloaded) {
    Journal j = std::make_shared<std::vector<std::string>>();
    auto o = apptest::fakeOptions(j);
    o.factories.layerManager = [](Session&) -> std::unique_ptr<services::PanelFramework> {
        throw std::runtime_error("no layout");
    };
    auto reporter = std::make_shared<platform::RecordingCrashReporter>();
    auto previous = platform::setCrashReporter(reporter);
    Session s(std::move(o));
    // The exception costs only its own module: the network client is built before the layer
    // manager and the main role after it, and both exist. Code using layerManager() therefore has
    // to expect null.
    s.requireAll();
    platform::setCrashReporter(previous);
    EXPECT_EQ(s.layerManager(), nullptr);
    EXPECT_NE(s.network(), nullptr);
    EXPECT_NE(s.mainRole(), nullptr);
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].message, "building LayerManager: no layout");
    engine::director().reset();
}

}  // namespace

namespace {

TEST(Session, NetworkClientChecksRoleNamesWithTheNameList) {
    Session s(Session::Options{});
    s.requireAll();
    // The underscore is not on the name list. The refusal comes back as a result with ok false,
    // not as an exception.
    auto refused = s.netClient()->CreateCharacter("a_b", 100, 200);
    EXPECT_FALSE(refused.ok);
    engine::director().reset();
}

}  // namespace

namespace {

TEST(Session, LooksComeFromTheNetworkClientsRecords) {
    Session s(Session::Options{});
    s.requireAll();
    NetClient& net = *s.netClient();
    NetItem cloth;
    cloth.position = Const::ITEM_CLOTH_POSITION;
    cloth.mTypeID = 30010;
    // The look is found in two steps: the cloth position gives the item's type, 30010, and the
    // definition stored under that type gives the resource, 3301. With the second record absent
    // the answer is -1.
    net.state().mItems[cloth.position] = cloth;
    EXPECT_EQ(game::GetClothSrcID(), -1);  // definition not cached yet
    ItemDef def;
    def.mTypeID = 30010;
    def.mResourceID = 3301;
    net.state().mItemDesp[30010] = def;
    EXPECT_EQ(game::GetClothSrcID(), 3301);
    NetTask task;
    task.mTaskID = 1000;
    task.mState = 32;
    net.state().mTasks[1000] = task;
    EXPECT_TRUE(game::checkMainTaskUsable());
    engine::director().reset();
}

}  // namespace
