/*
 * Runs the real client application against an in-process test server on loopback and checks each
 * sign-in step by the events the client raises. A test calls the network client, then next() or
 * pumpUntil() pumps the server, and that pump also ticks the director, so both ends advance
 * together. Listeners write chosen events as text into one list, which next() reads. Time stands
 * still while the network is awaited, and timed behaviour is stepped with run() or a direct clock
 * advance. Requests that need a connection come after the connect event has been awaited.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "app/services/Requests.h"
#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/services/PanelFramework.h"
#include "app/services/Scenes.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/SignIn.h"
#include "testserver/SignInRoad.h"
#include "testserver/world/World.h"

using testserver::Writer;

namespace {

// The fallback is a relative path, so without the variable the tests must be started from a
// directory that holds "res".
std::string resDir() {
    const char* env = std::getenv("CLIENT_RES_DIR");
    return env ? env : "res";
}

// Stands in for the session's panel framework and writes each open as "open name json". It keeps a
// reference to the fixture's vector, so that vector has to outlive the application that owns this
// object.
class RecordingPanels final : public services::PanelFramework {
public:
    explicit RecordingPanels(std::vector<std::string>& j) : j_(j) {}
    void dispose() override {}
    void open(const std::string& name, const platform::Json& event) override {
        j_.push_back("open " + name + " " + event.dump());
    }

private:
    std::vector<std::string>& j_;
};

// Only events named here reach the heard list. A test that awaits another event with next() would
// run into "(nothing)", so add the name here first.
const std::vector<std::string_view> kRoadEvents{
    Notify::EVENT_CONNECT_ON,      Notify::EVENT_CONNECT_FAILED,    Notify::EVENT_AUTHENTICATE,
    Notify::EVENT_LOADCHAR_LIST,   Notify::EVENT_CREATECHARACTOR,   Notify::EVENT_RES_ENTER_GAME,
    Notify::EVENT_PUSH_PANEL_DATA, Notify::EVENT_SOCKET_ERROR};

// The client as it runs (application object, session, real network client on the socket layer)
// against the test server's sign-in road and world on loopback. The clock is stepped by hand:
// network waits run frames of no time, the timed phases step it.
struct Road : ::testing::Test {
    platform::ScopedManualClock clock{100000};
    // Declared before the world and the sign-in, which are both constructed from it and are
    // therefore destroyed before it.
    testserver::GameServer server;
    testserver::World world{server, resDir() + "/map"};
    testserver::SignIn signIn{server};
    platform::FileUtils files;
    std::vector<std::string> panels;
    std::unique_ptr<MyApp> app;
    std::vector<std::string> heard;  // "EVENT fields"

    void SetUp() override {
        engine::director().reset();
        testserver::SignInRoad::install(signIn, world);

        // The scene table is reached through a global function and keeps its entries from one test
        // to the next, so the stub scene is added once per process.
        if (!services::scenes().has("MainScene"))
            services::scenes().add("MainScene", [](Session&, const std::string& n) {
                return std::make_shared<services::SceneView>(n);
            });
        // The process id in the folder name keeps test processes that run side by side from
        // sharing written files.
        files.setWritablePath(::testing::TempDir() + "road_" + std::to_string(::getpid()) + "/");
        MyApp::Options o;
        o.files = &files;
        o.session.factories.layerManager = [this](Session&) { return std::make_unique<RecordingPanels>(panels); };
        app = std::make_unique<MyApp>(std::move(o));
        // Listeners go on after the session has been told to load its parts, because net()
        // dereferences the session's client.
        app->session().requireAll();
        listen();
        // Every pump pass of the server also runs a client frame. Without this the client would
        // never handle what the server sent while a test waits.
        server.setPump([] { engine::director().tick(); });
    }
    void TearDown() override {
        // The application goes first, while the files, the panel list and the server it works with
        // still exist.
        app.reset();
        engine::director().reset();
    }
    NetClient& net() { return *app->session().netClient(); }
    void listen() {
        for (auto name : kRoadEvents)
            net().addEventListener(name, [this](Event& e) {
                // Works on a copy, so other listeners still see the whole event. The target and
                // tag fields are dropped because the expected strings list just the fields that
                // belong to the message.
                platform::Json d = e.data;
                d.erase("target");
                d.erase("tag");
                heard.push_back(e.name + " " + d.dump());
            });
    }
    // Runs frames until the next event arrives and returns it.
    std::string next() {
        // The position is taken before pumping, so an event heard before the call is not returned.
        // If several arrive during one wait, the first of them is the answer. That lets a test
        // prove that nothing else came ahead of the expected event.
        const size_t before = heard.size();
        if (!server.pumpUntil([&] { return heard.size() > before; })) return "(nothing)";
        return heard[before];
    }
    // Frames of 100 ms of the stepped clock.
    void run(int64_t ms) {
        // The clock moves before the tick, so a frame already sees its new time. Durations round
        // up to whole frames: run(1500) makes 15 frames, and run(250) would make 3 and advance 300
        // ms.
        for (int64_t t = 0; t < ms; t += 100) {
            clock->advance(100);
            engine::director().tick();
        }
    }
};

}  // namespace

TEST_F(Road, SignInCreateDeleteEnterAndTheFirstMapEntry) {
    net().connect("127.0.0.1", server.port());
    EXPECT_EQ(next(), "EVENT_CONNECT_ON {}");

    // A refused ticket leaves the connection usable: the second attempt goes out on the same one
    // without a new connect.
    net().Authenticate(101, "wrong", 0, 11);
    EXPECT_EQ(next(), R"(EVENT_AUTHENTICATE {"result":1})");
    net().Authenticate(101, "T-1", 0, 11);
    EXPECT_EQ(next(), R"(EVENT_AUTHENTICATE {"result":100})");

    // A list nobody asked for changes nothing (the visitor id behind it marks its handling).
    server.send(Writer(NetProtocol::cResListCharacter).i(6).i(1).i(1).i(100).i(200).i(0).z("幽灵").z("s0")
                    .i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).i(0).z("i0"));
    server.send(Writer(NetProtocol::cNotifyYouKeSessionID).z("v-1"));
    // Being the first event heard, the visitor id also shows that the unrequested list in front of
    // it raised no list event.
    EXPECT_EQ(next(), R"(EVENT_AUTHENTICATE {"result":"v-1"})");
    EXPECT_TRUE(net().lasting()._netChars.empty());

    net().ListCharacter();
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    ASSERT_EQ(net().lasting()._netChars.size(), 1u);
    EXPECT_EQ(net().lasting()._netChars[0].mName, "老角色");
    EXPECT_EQ(net().lasting()._netChars[0].mLevel, 12);
    // The seed name is the key that EnterGame has to present together with the role name.
    EXPECT_FALSE(net().lasting()._netChars[0].mSeedName.empty());

    // A name with a disallowed character never leaves the client.
    const auto refused = net().CreateCharacter("新 角色", 101, 201);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "名称中包含非法字符");
    net().CreateCharacter("老角色", 101, 201);
    // This is the first event after both attempts, so the refused name before it produced no
    // answer of its own.
    EXPECT_EQ(next(), R"(EVENT_CREATECHARACTOR {"result":103,"msg":"角色创建失败,名称重复","seedname":"","seedid":"","ctime":0})");
    net().CreateCharacter("新角色", 101, 201);
    const std::string created = next();
    // Checked in pieces, because the seed name and id are made up by the server and differ from
    // role to role. They are compared with the last role the server stored for the account.
    EXPECT_NE(created.find(R"("result":100,"msg":"角色创建成功")"), std::string::npos) << created;
    const testserver::SignIn::Role made = signIn.roles("acc1").back();
    EXPECT_NE(created.find("\"seedname\":\"" + made.seedName + "\""), std::string::npos) << created;
    EXPECT_NE(created.find("\"seedid\":\"" + made.seedId + "\""), std::string::npos) << created;

    // Deleting asks for the list again, which then holds only the new role.
    net().DeleteCharacter("老角色");
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    ASSERT_EQ(net().lasting()._netChars.size(), 1u);
    const NetChar role = net().lasting()._netChars[0];
    EXPECT_EQ(role.mName, "新角色");
    EXPECT_EQ(role.mJob, 101);
    EXPECT_EQ(role.mGender, 201);
    EXPECT_EQ(role.mSeedName, made.seedName);

    // Entering: the result stamps the start time, the first map entry switches to the game scene.
    auto& vars = app->session().gameVars();
    vars.chrName = role.mName;
    vars.seedName = role.mSeedName;
    // Moves the clock from 100000 to 100500, so a start time stamped now differs from the
    // fixture's initial time. Awaiting the result does not move the clock, hence the exact
    // comparison below.
    clock->advance(500);
    net().EnterGame(role.mName, role.mSeedName);
    EXPECT_EQ(next(), R"(EVENT_RES_ENTER_GAME {"result":100})");
    EXPECT_EQ(vars.gameStartTime, clock->nowMs());
    // A scene change is not among the recorded events, so the wait looks at the scene name instead
    // of calling next().
    ASSERT_TRUE(server.pumpUntil([&] { return app->currentSceneName() == "MainScene"; }));
    EXPECT_EQ(net().state().mNetMap.mMapID, "novice");
    native::NetGhost* me = native::NetCC::getInstance().getMainGhost();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->text(native::net_name), "新角色");
}

TEST_F(Road, FullAccountsLongListsAndWrongKeys) {
    // Seven roles, numbered 2 to 8, join the one the account already has, which makes eight.
    for (int k = 2; k <= 8; ++k) {
        testserver::SignIn::Role r;
        r.name = "角色" + std::to_string(k);
        signIn.addRole("acc1", r);
    }
    net().connect("127.0.0.1", server.port());
    EXPECT_EQ(next(), "EVENT_CONNECT_ON {}");
    net().Authenticate(101, "T-1", 0, 11);
    EXPECT_EQ(next(), R"(EVENT_AUTHENTICATE {"result":100})");

    // The server lists eight roles; the client keeps the first six.
    net().ListCharacter();
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    ASSERT_EQ(net().lasting()._netChars.size(), 6u);
    EXPECT_EQ(net().lasting()._netChars[0].mName, "老角色");
    // Index 0 is the original role and index 1 is number 2, so index 5 holds number 6.
    EXPECT_EQ(net().lasting()._netChars[5].mName, "角色6");

    net().CreateCharacter("再来一个", 100, 200);
    EXPECT_EQ(next(), R"(EVENT_CREATECHARACTOR {"result":102,"msg":"角色创建失败,不能创建更多的人物了","seedname":"","seedid":"","ctime":0})");
    // Deleting an unknown name raises none of the recorded events: the next one heard is already
    // the answer to EnterGame.
    net().DeleteCharacter("无此人");
    net().EnterGame("老角色", "not-the-key");
    EXPECT_EQ(next(), R"(EVENT_RES_ENTER_GAME {"result":101})");
    EXPECT_NE(app->currentSceneName(), "MainScene");
}

TEST_F(Road, PushesAndRequestsOfTheScriptChannelCrossTheWire) {
    net().connect("127.0.0.1", server.port());
    // An assertion that ends the test, because the pushes below dereference the server's session,
    // which needs the connection.
    ASSERT_EQ(next(), "EVENT_CONNECT_ON {}");
    testserver::sendScriptPush(*server.session(), "Panel_bag", R"({"cmd":"fresh","n":2})");
    EXPECT_EQ(next(), R"(EVENT_PUSH_PANEL_DATA {"type":"Panel_bag","data":{"cmd":"fresh","n":2}})");
    testserver::sendScriptPush(*server.session(), "openPanel", R"({"name":"Panel_wing","event":{"tab":2}})");
    // A push of type "openPanel" goes to the panel framework rather than out as a panel data
    // event, so the wait watches the recorded opens.
    ASSERT_TRUE(server.pumpUntil([&] { return !panels.empty(); }));
    EXPECT_EQ(panels, std::vector<std::string>{R"(open Panel_wing {"tab":2})"});

    // The action-link helpers send through the live client.
    services::Requests* requests = services::requests();
    ASSERT_TRUE(requests);
    requests->pushLuaTable("player.onPanelData", R"({"cmd":"afterEnterGame"})");
    auto req = server.expect(NetProtocol::cReqPushLuaTable);
    ASSERT_TRUE(req) << server.error();
    // Reads two strings from the message body. Their positions count from 1, so text(1) is the
    // function name and text(2) its data.
    auto v = req->body.getValues("zz");
    EXPECT_EQ(v.text(1), "player.onPanelData");
    EXPECT_EQ(v.text(2), R"({"cmd":"afterEnterGame"})");
    requests->serverScript("@click_1");
    auto script = server.expect(NetProtocol::cReqServerScript);
    ASSERT_TRUE(script) << server.error();
    EXPECT_EQ(script->body.readString(), "@click_1");
}

TEST_F(Road, ServerCloseReturnsToLoginThreeSecondsLaterOnceWhateverSceneRuns) {
    net().connect("127.0.0.1", server.port());
    ASSERT_EQ(next(), "EVENT_CONNECT_ON {}");
    app->enterScene("MainScene");
    const int reloads = app->session().reloadCount();
    server.send(Writer(NetProtocol::cNotifySessionClosed).z("maintenance"));
    // Waits until the notice has been handled. The clock has not moved meanwhile, so the three
    // seconds count from here.
    ASSERT_TRUE(server.pumpUntil([&] { return net().reloginPending(); }));

    run(1500);
    app->enterScene("SceneWaiting");  // the running scene is replaced meanwhile
    // Now 1500 + 1400 = 2900 ms have passed, one frame short of the limit. The next 100 ms reach
    // 3000 and trigger the return.
    run(1400);
    EXPECT_EQ(app->session().reloadCount(), reloads);
    EXPECT_EQ(app->currentSceneName(), "SceneWaiting");
    run(100);
    EXPECT_EQ(app->session().reloadCount(), reloads + 1);
    EXPECT_EQ(app->currentSceneName(), "SceneLogin");
    EXPECT_TRUE(server.waitForClose());
    // Longer than another full delay, so a second reload left pending would show up in the count.
    run(5000);
    EXPECT_EQ(app->session().reloadCount(), reloads + 1);
}

TEST_F(Road, ServerCloseAfterABackgroundReturnLeavesAtOnce) {
    net().connect("127.0.0.1", server.port());
    ASSERT_EQ(next(), "EVENT_CONNECT_ON {}");
    app->enterScene("MainScene");
    auto& vars = app->session().gameVars();
    // The foreground stamp lies 2 after the background stamp, which selects the immediate return.
    vars.timer_enter_bg = 5000;
    vars.timer_enter_fg = 5002;
    const int reloads = app->session().reloadCount();
    server.send(Writer(NetProtocol::cNotifySessionClosed).z("maintenance"));
    // The clock stands still during this wait, so reaching the login scene shows that no delay was
    // involved.
    ASSERT_TRUE(server.pumpUntil([&] { return app->currentSceneName() == "SceneLogin"; }));
    EXPECT_EQ(app->session().reloadCount(), reloads + 1);
    run(5000);
    EXPECT_EQ(app->session().reloadCount(), reloads + 1);
}

TEST_F(Road, LocalPlayAcceptsAnyTicketAndPutsTheNewRoleInTheWorld) {
    server.setResDir(resDir());
    testserver::installPlayScript(server);
    net().connect("127.0.0.1", server.port());
    ASSERT_EQ(next(), "EVENT_CONNECT_ON {}");
    net().Authenticate(101, "player1", 0, 11);
    EXPECT_EQ(next(), R"(EVENT_AUTHENTICATE {"result":100})");
    net().ListCharacter();
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    EXPECT_TRUE(net().lasting()._netChars.empty());
    net().CreateCharacter("道士", 102, 201);
    const std::string created = next();
    EXPECT_NE(created.find(R"("result":100)"), std::string::npos) << created;
    // The list is asked for again because EnterGame takes the new role's seed name from it.
    net().ListCharacter();
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    ASSERT_EQ(net().lasting()._netChars.size(), 1u);
    net().EnterGame("道士", net().lasting()._netChars[0].mSeedName);
    EXPECT_EQ(next(), R"(EVENT_RES_ENTER_GAME {"result":100})");
    ASSERT_TRUE(server.pumpUntil([&] { return app->currentSceneName() == "MainScene"; }));
    native::NetGhost* me = native::NetCC::getInstance().getMainGhost();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->text(native::net_name), "道士");
}

TEST_F(Road, AReconnectionSignsInWithTheSessionKey) {
    signIn.addSessionKey("K-9", "acc1");
    for (const char* key : {"stale", "K-9"}) {
        // The key is set before connecting because a BACK connection authenticates by itself: the
        // test never calls Authenticate, yet an answer follows the connect event. The unknown key
        // gives 102, the registered one 100.
        app->session().gameVars().gameKey = key;
        net().disconnect();
        net().connect("127.0.0.1", server.port(), NetClient::BACK);
        EXPECT_EQ(next(), "EVENT_CONNECT_ON {}");
        EXPECT_EQ(next(), std::string(R"(EVENT_AUTHENTICATE {"result":)") + (key[0] == 'K' ? "100}" : "102}"));
    }
    net().ListCharacter();
    EXPECT_EQ(next(), "EVENT_LOADCHAR_LIST {}");
    ASSERT_EQ(net().lasting()._netChars.size(), 1u);
    // The role of "acc1" shows that the session key led to the right account.
    EXPECT_EQ(net().lasting()._netChars[0].mName, "老角色");
}
