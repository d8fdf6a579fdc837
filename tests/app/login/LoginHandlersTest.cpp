/*
 * Feeds server messages to a NetClient and checks what each login answer leaves behind: stored
 * state, requests sent back and events raised. A Writer builds the message, LoginClient passes its
 * bytes straight to the parser, and the fake socket and the event listeners record the results.
 * Tests that need game variables or services build a live session first and provide the recorders
 * on it. The session-closed tests also step a manual clock together with the engine's director,
 * because the return to login waits for engine frames.
 */
#include <gtest/gtest.h>

#include "../net/FakeSocket.h"
#include "../net/NetServices.h"
#include "app/core/Const.h"
#include "app/net/NetClient.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "native/NetCC.h"
#include "native/net/EventRegistry.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"

using testserver::Writer;

namespace {

// A network client on a recording socket, of the session given (none: of no session); every
// event it raises is kept with its fields.
struct LoginClient {
    // Declared before the client, which is constructed on it and must not outlive it.
    FakeSocket socket;
    NetClient net{socket};
    std::vector<Event> events;

    // The listeners capture this, so the object must stay where it was built; the closed-session
    // fixture constructs it in place inside an optional for that reason. Events outside the five
    // names listed are not recorded.
    explicit LoginClient(Session* session = nullptr) {
        if (session) net.attachSession(*session);
        for (auto name : {Notify::EVENT_AUTHENTICATE, Notify::EVENT_LOADCHAR_LIST, Notify::EVENT_CREATECHARACTOR,
                          Notify::EVENT_RES_ENTER_GAME, Notify::EVENT_CHINA_LIMIT})
            net.addEventListener(name, [this](Event& e) { events.push_back(e); });
    }
    void receive(const Writer& w) {
        native::ByteArray msg(w.bytes());
        net.ParseMsg(msg);
    }
    // Rebuilds each message id from its first two bytes, high byte first: 0x01 0x02 gives 0x0102,
    // or 258. A message shorter than two bytes throws.
    std::vector<uint16_t> sentIds() const {
        std::vector<uint16_t> ids;
        for (const auto& b : socket.sent) ids.push_back(static_cast<uint16_t>(b.at(0) << 8 | b.at(1)));
        return ids;
    }
};

// The announced count and the entries actually written are separate, so a test can send a list
// that promises more than it holds. Values depend on the entry number to make a swapped field
// visible: entry 2 has level 20, job 102 and gender 200.
Writer roleList(int count, int entries) {
    Writer w(NetProtocol::cResListCharacter);
    w.i(6).i(count);
    for (int k = 1; k <= entries; ++k)
        w.i(10 * k).i(100 + k % 3).i(200 + k % 2).i(k % 2).z("角色" + std::to_string(k)).z("seed" + std::to_string(k))
            .i(1).i(2).i(3).i(4).i(5).i(1000 + k).i(2000 + k).i(k).i(7).z("id" + std::to_string(k));
    return w;
}

}  // namespace

// A list counts only while _reqChar is set. ListCharacter sets the flag and taking a list clears
// it, so each request admits one answer.
TEST(LoginHandlers, RoleListIsTakenOnlyWhenRequested) {
    LoginClient c;
    c.receive(roleList(2, 2));
    EXPECT_TRUE(c.net.lasting()._netChars.empty());
    EXPECT_TRUE(c.events.empty());

    c.net.ListCharacter();
    EXPECT_TRUE(c.net.lasting()._reqChar);
    c.receive(roleList(2, 2));
    ASSERT_EQ(c.net.lasting()._netChars.size(), 2u);
    EXPECT_FALSE(c.net.lasting()._reqChar);
    ASSERT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.events[0].name, "EVENT_LOADCHAR_LIST");
    // Listeners can't expect a result field here; the data may be empty or merely lack that key.
    EXPECT_TRUE(c.events[0].data.empty() || !c.events[0].data.contains("result"));

    // Every field in wire order.
    const NetChar& r = c.net.lasting()._netChars[1];
    EXPECT_EQ(r.mLevel, 20);
    EXPECT_EQ(r.mJob, 102);
    EXPECT_EQ(r.mGender, 200);
    EXPECT_EQ(r.mOnline, 0);
    EXPECT_EQ(r.mName, "角色2");
    EXPECT_EQ(r.mSeedName, "seed2");
    EXPECT_EQ(r.mCloth, 1);
    EXPECT_EQ(r.mWeapon, 2);
    EXPECT_EQ(r.mFashionCloth, 3);
    EXPECT_EQ(r.mFashionWeapon, 4);
    EXPECT_EQ(r.mWing, 5);
    EXPECT_EQ(r.mCreatetime, 1002);
    EXPECT_EQ(r.mLvChangeTime, 2002);
    EXPECT_EQ(r.mVIP, 2);
    EXPECT_EQ(r.mFlag, 7);
    EXPECT_EQ(r.mSeedID, "id2");

    // A second list nobody asked for changes nothing.
    c.receive(roleList(1, 1));
    EXPECT_EQ(c.net.lasting()._netChars.size(), 2u);
    EXPECT_EQ(c.events.size(), 1u);
}

TEST(LoginHandlers, RoleListKeepsAtMostSixAndCountsOfZeroOrLessAreEmpty) {
    struct Case {
        int count, entries;
        size_t kept;
    };
    // A count of nine with only six entries is still accepted, so reading stops after the sixth
    // instead of demanding the rest.
    for (const Case& k : {Case{9, 9, 6}, Case{9, 6, 6}, Case{6, 6, 6}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
        LoginClient c;
        // An old entry is planted first, so that an empty result proves the list was replaced and
        // not just left alone.
        c.net.lasting()._netChars.resize(1);
        c.net.ListCharacter();
        c.receive(roleList(k.count, k.entries));
        EXPECT_EQ(c.net.lasting()._netChars.size(), k.kept) << "count " << k.count;
        // An empty list raises the event too, so a listener still learns that its request was
        // answered.
        EXPECT_EQ(c.events.size(), 1u) << "count " << k.count;
        if (k.kept == 6) {
            // The last one kept is entry 6, so the surplus is cut from the end.
            EXPECT_EQ(c.net.lasting()._netChars.back().mName, "角色6");
        }
    }
}

// The new list must be read completely before the old one is replaced. The request flag stays set
// as well, so a complete list arriving later would still be taken.
TEST(LoginHandlers, ShortRoleListIsDroppedAndLeavesTheOldList) {
    platform::LogCapture log;
    LoginClient c;
    c.net.lasting()._netChars.resize(1);
    c.net.ListCharacter();
    c.receive(roleList(3, 2));  // one entry missing
    EXPECT_EQ(c.net.lasting()._netChars.size(), 1u);
    EXPECT_TRUE(c.net.lasting()._reqChar);
    EXPECT_TRUE(c.events.empty());
    EXPECT_TRUE(log.contains("(cResListCharacter): short or malformed message dropped"));
}

TEST(LoginHandlers, CreationResultsCarryTheirTexts) {
    struct Case {
        int result;
        const char* msg;
    };
    const Case cases[] = {
        {100, "角色创建成功"},
        {101, "角色创建失败,系统错误"},
        {102, "角色创建失败,不能创建更多的人物了"},
        {103, "角色创建失败,名称重复"},
        {104, "角色创建失败, 名称中包含非法字符"},
        // Codes without a text of their own are failures, never the success text.
        {105, "角色创建失败,105"},
        {0, "角色创建失败,0"},
        {-7, "角色创建失败,-7"},
    };
    for (const Case& k : cases) {
        LoginClient c;
        // The fields after the result are present on failures too and are passed on for every
        // code. A new client per case keeps the event count at one.
        c.receive(Writer(NetProtocol::cResCreateCharacter).i(k.result).z("seedX").i(1700000001).i(9).z("idX"));
        ASSERT_EQ(c.events.size(), 1u);
        const auto& d = c.events[0].data;
        EXPECT_EQ(c.events[0].name, "EVENT_CREATECHARACTOR");
        EXPECT_EQ(d["result"], k.result);
        EXPECT_EQ(d["msg"], k.msg);
        EXPECT_EQ(d["seedname"], "seedX");
        EXPECT_EQ(d["seedid"], "idX");
        EXPECT_EQ(d["ctime"], 1700000001);
    }
}

// Only result 100 triggers a new request. It has to go through the request flag, or the list that
// follows would be ignored and the three old entries would stay.
TEST(LoginHandlers, DeletionSuccessAsksForTheListAgain) {
    LoginClient c;
    c.receive(Writer(NetProtocol::cResDeleteCharacter).i(101));
    EXPECT_TRUE(c.socket.sent.empty());
    EXPECT_FALSE(c.net.lasting()._reqChar);

    c.net.lasting()._netChars.resize(3);
    c.receive(Writer(NetProtocol::cResDeleteCharacter).i(100));
    EXPECT_EQ(c.sentIds(), std::vector<uint16_t>{NetProtocol::cReqListCharacter});
    EXPECT_TRUE(c.net.lasting()._reqChar);
    c.receive(roleList(2, 2));
    EXPECT_EQ(c.net.lasting()._netChars.size(), 2u);
}

// Both messages raise the same event, but result is a number in one and a text in the other, so a
// listener must check the type before using it.
TEST(LoginHandlers, AuthenticationResultAndVisitorSessionId) {
    LoginClient c;
    c.receive(Writer(NetProtocol::cResAuthenticate).i(105));
    c.receive(Writer(NetProtocol::cNotifyYouKeSessionID).z("visitor-77"));
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_EQ(c.events[0].data["result"], 105);
    EXPECT_EQ(c.events[1].name, "EVENT_AUTHENTICATE");
    EXPECT_EQ(c.events[1].data["result"], "visitor-77");
    EXPECT_TRUE(c.socket.sent.empty());
}

TEST(LoginHandlers, CrossServerRecordEntersTheGameBeforeTheEvent) {
    nettest::Services live;
    live.session.gameVars().chrName = "战神";
    live.session.gameVars().seedName = "seed9";
    LoginClient c{&live.session};
    // Starts at a value no case produces, so a listener that never ran can't pass for one that saw
    // zero messages.
    size_t sentAtEvent = 99;
    // Captures how much had been sent at the moment of the event. The final socket contents alone
    // would not show whether the request went out before or after it.
    c.net.addEventListener(Notify::EVENT_AUTHENTICATE, [&](Event&) { sentAtEvent = c.socket.sent.size(); });

    c.receive(Writer(NetProtocol::cResAuthenticate).i(100));
    EXPECT_EQ(sentAtEvent, 0u);  // no cross-server record: nothing sent

    c.net.lasting().kuaFuInfo = KuafuInfo{};
    c.net.lasting().kuaFuInfo->kuafuip = "10.0.0.1";
    c.receive(Writer(NetProtocol::cResAuthenticate).i(101));
    // The record is present now, yet 101 sends nothing; entering needs both the record and result
    // 100.
    EXPECT_TRUE(c.socket.sent.empty());  // only 100 enters
    c.receive(Writer(NetProtocol::cResAuthenticate).i(100));
    EXPECT_EQ(sentAtEvent, 1u);
    ASSERT_EQ(c.sentIds(), std::vector<uint16_t>{NetProtocol::cReqEnterGame});
    native::ByteArray req(c.socket.sent[0]);
    // Skips the message id so that the two texts can be read. Their indexes start at 1.
    req.readUShort();
    auto v = req.getValues("zz");
    EXPECT_EQ(v.text(1), "战神");
    EXPECT_EQ(v.text(2), "seed9");
}

TEST(LoginHandlers, EnterGameResultStampsTheStartTime) {
    // In force before the message arrives, so the stamp is exactly 123456. The result used here is
    // 103, which shows that the stamp does not require 100.
    platform::ScopedManualClock clock(123456);
    nettest::Services live;
    LoginClient c{&live.session};
    c.receive(Writer(NetProtocol::cResEnterGame).i(103));
    EXPECT_EQ(live.session.gameVars().gameStartTime, std::optional<int64_t>(123456));
    ASSERT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.events[0].name, "EVENT_RES_ENTER_GAME");
    EXPECT_EQ(c.events[0].data["result"], 103);
}

// Runs with and without an own actor. The event must carry the limits in both cases, while
// attributes are written only if the actor exists.
TEST(LoginHandlers, PlayTimeLimitWritesTheOwnActorWhenThereIsOne) {
    for (bool haveActor : {true, false}) {
        nettest::Services live;
        native::EventRegistry registry;
        native::NetCC cc{registry};
        std::vector<std::string> calls;
        nettest::Native native{&cc, nullptr, calls};
        live.provide<services::Native>(&native);
        if (haveActor) cc.putGhost(7, native::GHOST_THIS);
        // Another player is present in both runs, to catch a handler that writes to whichever
        // actor it finds.
        cc.putGhost(8, native::GHOST_PLAYER);
        LoginClient c;
        // The wire order is level, online time, id: 1, 5400, 3. The different values reveal any
        // mix-up of the last two.
        c.receive(Writer(NetProtocol::cNotifyChinaLimitLv).i(1).i(5400).i(3));
        // Leaves out attributes that are zero and accepts a missing actor, so "nothing written"
        // and "no actor" both compare equal to an empty map.
        auto attrs = [](const native::NetGhost* g) {
            std::map<int, int64_t> out;
            for (int id : {Const::net_china_lv, Const::net_china_id, Const::net_china_online})
                if (g && g->attr(id)) out[id] = g->attr(id);
            return out;
        };
        const std::map<int, int64_t> written{
            {Const::net_china_lv, 1}, {Const::net_china_id, 3}, {Const::net_china_online, 5400}};
        const std::map<int, int64_t> none;
        EXPECT_EQ(attrs(cc.getMainGhost()), haveActor ? written : none);
        EXPECT_EQ(attrs(cc.getGhostByID(8)), none) << "only the own actor";
        ASSERT_EQ(c.events.size(), 1u);
        EXPECT_EQ(c.events[0].data, (platform::Json{{"china_lv", 1}, {"china_online", 5400}, {"china_id", 3}}));
    }
}

TEST(LoginHandlers, FirstMapEntryEntersTheGameSceneOnlyOutsideIt) {
    nettest::Services live;
    std::vector<std::string> steps;
    nettest::Channel channel{steps};
    nettest::Scenes scenes{steps};
    live.provide<services::ChannelReports>(&channel);
    live.provide<services::SceneSwitch>(&scenes);
    // A reference to the session's own flag, so setting it below changes what the handler sees.
    bool& inGame = live.session.mainIsInGame;
    LoginClient c{&live.session};
    auto mapEnter = [](const char* id) {
        return Writer(NetProtocol::cNotifyMapEnter).z(id).i(20).i(21).i(4).i(0).z(id).z("").z("新手村").i(0).i(0).i(0);
    };
    c.receive(mapEnter("novice"));
    // Order matters here: the channel report comes before the scene switch.
    EXPECT_EQ(steps, (std::vector<std::string>{"report:enterGameView", "MainScene"}));
    EXPECT_EQ(c.net.state().mNetMap.mMapID, "novice");
    inGame = true;
    c.receive(mapEnter("field"));
    // No further step is taken inside the game, but the map state still moves on and the former
    // map id is kept as the last one.
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(c.net.state().mNetMap.mMapID, "field");
    EXPECT_EQ(c.net.state().mNetMap.mLastMapID, "novice");
}

namespace {

// The session-closed notice under the stepped clock: the engine's frames follow the clock.
struct ClosedFixture : ::testing::Test {
    // The members are destroyed in reverse order, so the client goes before the session it is
    // attached to, and the clock goes last.
    platform::ScopedManualClock clock{1000};
    nettest::Services live;
    nettest::Exits exitRecorder;
    // Optional, so that a test can destroy or rebuild the client while the session and the engine
    // carry on.
    std::optional<LoginClient> c{std::in_place, &live.session};
    int& exits = exitRecorder.relogins;
    std::optional<int64_t>& bg = live.session.gameVars().timer_enter_bg;
    std::optional<int64_t>& fg = live.session.gameVars().timer_enter_fg;

    void SetUp() override {
        engine::director().reset();
        engine::director().tick();
        engine::director().runWithScene(engine::Scene::create());
        live.provide<services::Exits>(&exitRecorder);
    }
    // Runs before the fixture's members are destroyed, so the director is cleared while clock,
    // session and client still exist.
    void TearDown() override { engine::director().reset(); }
    void closed() { c->receive(Writer(NetProtocol::cNotifySessionClosed).z("server maintenance")); }
    // Frames of 100 ms for the given time.
    void run(int64_t ms) {
        // The clock moves before each tick, so the frame sees the new time. Times that are not a
        // multiple of 100 round up: 250 gives three frames.
        for (int64_t t = 0; t < ms; t += 100) {
            clock->advance(100);
            engine::director().tick();
        }
    }
};

}  // namespace

TEST_F(ClosedFixture, LeavesForLoginThreeSecondsLaterExactlyOnce) {
    closed();
    run(2900);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(c->net.reloginPending());
    // Sent at 2900 ms. If it restarted the countdown, the return would come at 5900 ms and not at
    // the 3000 ms checked next.
    closed();  // a second notice does not start a second return
    run(100);
    EXPECT_EQ(exits, 1);
    run(5000);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(c->net.reloginPending());
}

// The wait is split over three scenes of 1000 ms each. A countdown tied to the running scene would
// be lost at the first replacement, so it has to live outside the scene.
TEST_F(ClosedFixture, ReplacingTheRunningSceneDoesNotLoseTheReturn) {
    closed();
    run(1000);
    engine::director().replaceScene(engine::Scene::create());
    run(1000);
    engine::director().replaceScene(engine::Scene::create());
    run(1000);
    EXPECT_EQ(exits, 1);
    run(4000);
    EXPECT_EQ(exits, 1);
}

TEST_F(ClosedFixture, AtOnceAfterABackgroundReturnInALaterSecond) {
    struct Case {
        std::optional<int64_t> bg, fg;
        bool atOnce;
    };
    // Leaving at once needs both times set and the foreground time strictly later. 100 and 101
    // qualify; equal times, reversed times or a missing one fall back to the three-second wait.
    const Case cases[] = {
        {100, 101, true}, {100, 100, false}, {101, 100, false}, {std::nullopt, 101, false}, {100, std::nullopt, false},
    };
    for (const Case& k : cases) {
        // A new client for each case, so no pending return carries over. The times live in the
        // session and must be set before the notice, which reads them on arrival.
        c.emplace(&live.session);
        exits = 0;
        bg = k.bg;
        fg = k.fg;
        closed();
        EXPECT_EQ(exits, k.atOnce ? 1 : 0);
        EXPECT_EQ(c->net.reloginPending(), !k.atOnce);
        run(3000);
        // Exactly one exit on either path: the immediate one must not leave a countdown that fires
        // again after three seconds.
        EXPECT_EQ(exits, 1);
    }
}

TEST_F(ClosedFixture, AClientThatIsGoneLeavesNothingBehind) {
    closed();
    run(1000);
    // Destroyed with 2000 ms still to wait. The countdown has to end with its client, or a later
    // frame would still cause an exit for a client that no longer exists.
    c.reset();
    run(5000);
    EXPECT_EQ(exits, 0);
}
