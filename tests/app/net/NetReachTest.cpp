// What the network client reaches in the live session: the settings store, and the return to
// login that only the client of this login may take.
#include <gtest/gtest.h>

#include <climits>

#include "FakeSocket.h"
#include "NetServices.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "platform/Clock.h"
#include "testserver/GameServer.h"

namespace {

TEST(NetReach, WholeNumberSettingsComeFromTheSessionsStoreOrItsProvider) {
    EXPECT_EQ(services::settingInt("RefuseTrade"), 0) << "no session";
    // Redirects the default key-value store to a scratch file before the session and its config
    // come up.
    nettest::ScratchStore store;
    Session s(Session::Options{});
    auto* conf = dynamic_cast<UserConfig*>(s.userConfig());
    ASSERT_NE(conf, nullptr);
    conf->setConf("RefuseTrade", 1);
    conf->setConf("autoAgreeFriend", "yes");
    // Stored numbers of any size clamp to int's range.
    conf->setConf("huge", 1e300);
    // This is 2^32 + 1, which plain truncation to 32 bits would turn into 1, so expecting INT_MAX
    // tells clamping from wrapping.
    conf->setConf("wraps", 4294967297LL);
    conf->setConf("below", -1e300);
    conf->setConf("half", 1.5);
    struct Case {
        const char* key;
        int want;
    };
    // Text and missing keys both read as 0, and the fraction of 1.5 is dropped.
    for (const Case& c : {Case{"RefuseTrade", 1}, Case{"autoAgreeFriend", 0}, Case{"noSuchSetting", 0}, Case{"huge", INT_MAX},
                          Case{"wraps", INT_MAX}, Case{"below", INT_MIN}, Case{"half", 1}})
        EXPECT_EQ(services::settingInt(c.key), c.want) << c.key;
    nettest::Settings provided;
    // Differs from the stored 1, so the result shows which source answered.
    provided.values["RefuseTrade"] = 0;
    auto token = s.provided().provide<services::Settings>(&provided);
    EXPECT_EQ(services::settingInt("RefuseTrade"), 0) << "the provider answers first";
    // Giving up the token withdraws the provider, and the stored 1 shows through again.
    token.reset();
    EXPECT_EQ(services::settingInt("RefuseTrade"), 1);
}

TEST(NetReach, OnlyTheClientOfThisLoginLeadsBackToLogin) {
    platform::ScopedManualClock clock{1000};
    engine::director().reset();
    engine::director().runWithScene(engine::Scene::create());
    Session s(Session::Options{});
    s.requireAll();
    ASSERT_NE(s.netClient(), nullptr);
    nettest::Exits exits;
    auto token = s.provided().provide<services::Exits>(&exits);
    FakeSocket socket;
    NetClient other(socket);  // a client that is not the session's, like a retired one
    // Feeds the session-closed message straight to ParseMsg, so both clients get identical input
    // without socket traffic.
    auto closed = [](NetClient& net) {
        native::ByteArray m(testserver::Writer(NetProtocol::cNotifySessionClosed).z("maintenance").bytes());
        net.ParseMsg(m);
    };
    // Advances the manual clock in steps of 100 ms with a tick after each, so 3500 makes 35 ticks
    // and work spread over several frames gets its turn.
    auto run = [&](int64_t ms) {
        for (int64_t t = 0; t < ms; t += 100) {
            clock->advance(100);
            engine::director().tick();
        }
    };
    // The foreign client goes first: a count still at 0 after its full wait shows that the later 1
    // comes from the session's own client.
    closed(other);
    run(3500);
    EXPECT_EQ(exits.relogins, 0);
    closed(*s.netClient());
    run(3500);
    EXPECT_EQ(exits.relogins, 1);
    // The director is shared by the whole process, so the scene started here must not stay behind
    // for other tests.
    engine::director().reset();
}

TEST(NetReach, TheEntryIntoTheGameViewIsReportedOnlyToAPresentBridgeOfARealChannel) {
    struct Case {
        bool bridge;
        int debugPlatform;
        size_t reports;
    };
    // A report needs both a bridge and debug platform 0; the other two cases each break one
    // condition.
    for (const Case& c : {Case{true, 0, 1}, Case{true, 3, 0}, Case{false, 0, 0}}) {
        Session::Options o = nettest::bareOptions();
        o.platform = Platform::Android;
        Session s(std::move(o));  // loads the configuration
        // Must follow the construction of the session, whose loading of the configuration could
        // otherwise overwrite the value.
        config::vars().IS_DEBUG_PLATFORM = c.debugPlatform;
        auto bridge = std::make_shared<platform::ScriptedBridge>();
        if (c.bridge) s.setPlatformManager(std::make_unique<PlatformManager>(bridge));
        std::vector<std::string> entered;
        nettest::Scenes scenes{entered};
        auto token = s.provided().provide<services::SceneSwitch>(&scenes);
        FakeSocket socket;
        NetClient net(socket);
        net.attachSession(s);
        net.enterGameView();
        // The vector holds c.reports copies of the name, so 0 demands that the bridge was not
        // called at all, even when it was never attached.
        EXPECT_EQ(bridge->funcs(), std::vector<std::string>(c.reports, "submitExtendDataExtend"))
            << c.bridge << " " << c.debugPlatform;
        // The scene is entered in all three cases, whether or not a report went out.
        EXPECT_EQ(entered, std::vector<std::string>{"MainScene"});
        s.mainIsInGame = true;
        net.enterGameView();
        EXPECT_EQ(entered.size(), 1u) << "not again while the game scene runs";
    }
    // Reloads the shared configuration so that the debug platform set in the loop does not carry
    // over into later tests.
    config::load();
}

}  // namespace
