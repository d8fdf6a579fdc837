/*
 * Drives a GameServer over loopback connections and checks what it hands to a waiting test, what
 * its handlers answer, what it logs and what it keeps per session. A Client wraps the native
 * socket layer and collects incoming messages; a test sends requests through it and then waits on
 * the server, which runs the pump set by connect() so that the client's socket is polled during
 * the wait. A reply therefore shows up in got after a pumpUntil, not straight after the send.
 * Requests without an answering handler go to the queue read by nextRequest and expect. Later
 * tests add the play script or the script areas on top.
 */
#include "testserver/GameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include <asio.hpp>

#include "app/net/NetProtocol.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Log.h"
#include "testserver/PlayScript.h"
#include "testserver/SessionRecords.h"
#include "testserver/script/ScriptRouter.h"

using testserver::GameServer;
using testserver::Message;
using testserver::Writer;

namespace {

// A raw client: the native socket layer with its messages collected.
struct Client {
    // Declared before socket, which is built from it; members are destroyed in reverse order, so
    // the registry is still there while the socket is torn down.
    native::EventRegistry events;
    native::AsioManager socket{events};
    // One entry per message, with the two-byte id still in front of the fields: a test wraps an
    // entry in a ByteArray and reads the id with readUShort before anything else.
    std::vector<std::vector<uint8_t>> got;
    std::vector<int64_t> errors;
    bool up = false;

    // Each native event is bound to a callback name, and the name to a lambda. Argument 1 of a
    // message event holds its bytes, argument 0 of an error event its code. The lambdas capture
    // this, so a Client has to stay at one address for as long as its socket is polled.
    Client() {
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "m");
        events.bindEvent(native::NativeEvent::SOCKET_ERROR, "e");
        events.defineCallback("m", [this](native::NativeArgs a) { got.push_back(native::argByteArray(a, 1)->bytes()); });
        events.defineCallback("e", [this](native::NativeArgs a) { errors.push_back(native::argInt(a, 0)); });
    }
    // The pump is set before the connection starts because both waits depend on it to poll this
    // client. The first wait is for the server's side, the second for the client's own callback.
    // The pump replaces the one set before, so of several clients just the last connected is
    // polled unless the test sets a joint pump. A failed ASSERT here returns from connect alone;
    // the calling test runs on.
    void connect(GameServer& server) {
        server.setPump([this] { socket.poll(); });
        socket.startSocketAsync("127.0.0.1", server.port(), [this](bool ok) { up = ok; });
        ASSERT_TRUE(server.waitForSession());
        ASSERT_TRUE(server.pumpUntil([this] { return up; }));
    }
    // An id and one int make 2 + 4 = 6 bytes, the size the play script's log line gives for
    // cReqRelive.
    void send(uint16_t id, int32_t value) {
        auto& b = socket.getSendByteArray();
        b.writeShort(id);
        b.writeInt(value);
        socket.sendPacket();
    }
    // Entry and payload follow the id as two strings, the order in which the router test reads
    // them back with getValues("zz").
    void sendScript(std::string_view entry, std::string_view payload) {
        auto& b = socket.getSendByteArray();
        b.writeShort(NetProtocol::cReqPushLuaTable);
        b.writeString(entry);
        b.writeString(payload);
        socket.sendPacket();
    }
    void sendItemDesp(int32_t id, std::string_view name) {
        auto& b = socket.getSendByteArray();
        b.writeShort(NetProtocol::cReqGetItemDesp);
        b.writeInt(id);
        b.writeString(name);
        socket.sendPacket();
    }
};

}  // namespace

TEST(GameServer, ListensOnLoopbackWithAnEphemeralPort) {
    GameServer a, b;
    EXPECT_NE(a.port(), 0);
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.session(), nullptr);
    EXPECT_EQ(a.sessionCount(), 0u);
}

TEST(GameServer, ExpectChecksTheNextRequest) {
    GameServer server;
    Client c;
    c.connect(server);
    c.send(NetProtocol::cReqListCharacter, 0);
    c.send(NetProtocol::cReqEnterGame, 5);
    // Both requests are already sent; the waits hand them out in the order of sending.
    auto first = server.expect(NetProtocol::cReqListCharacter);
    ASSERT_TRUE(first) << server.error();
    EXPECT_EQ(first->body.readInt(), 0);
    EXPECT_EQ(first->name(), "cReqListCharacter");
    // A mismatch returns nothing, yet it still takes the request off the queue: the nextRequest
    // below finds none, while requestsReceived counts 2.
    auto wrong = server.expect(NetProtocol::cReqDeleteCharacter);
    EXPECT_FALSE(wrong);
    EXPECT_EQ(server.error(), "expected cReqDeleteCharacter, got cReqEnterGame");
    auto none = server.nextRequest(50);
    EXPECT_FALSE(none);
    EXPECT_EQ(server.error(), "no request arrived");
    EXPECT_EQ(server.session()->requestsReceived(), 2u);
}

TEST(GameServer, ScriptedRepliesAnswerWithoutTheTest) {
    GameServer server;
    server.on(NetProtocol::cReqMapChat, [](testserver::Session& s, Message& req) {
        const int32_t v = req.body.readInt();
        s.send(Writer(NetProtocol::cResMapChat).i(v * 2).z("ok"));
    });
    Client c;
    c.connect(server);
    c.send(NetProtocol::cReqMapChat, 21);
    c.send(NetProtocol::cReqMapChat, 5);
    // Waits for both replies, then looks at the first: the 21 sent comes back as 21 * 2 = 42,
    // followed by the text.
    ASSERT_TRUE(server.pumpUntil([&] { return c.got.size() == 2; }));
    native::ByteArray r(c.got[0]);
    EXPECT_EQ(r.readUShort(), NetProtocol::cResMapChat);
    EXPECT_EQ(r.readInt(), 42);
    EXPECT_EQ(r.readString(), "ok");
    EXPECT_FALSE(server.nextRequest(20)) << "answered requests are not queued";
}

TEST(GameServer, WriterEncodesLikeTheClient) {
    Writer w(0x7001);
    // The expected bytes are built with the client's own ByteArray, so a difference in width, byte
    // order or string form shows up. As four-byte values, -1 and 0xFFFFFFFF both come out as FF FF
    // FF FF.
    w.i(-1).u(0xFFFFFFFF).s(-2).b(7).d(2.5).z("é");
    native::ByteArray b;
    b.writeShort(0x7001);
    b.writeInt(-1);
    b.writeUInt(0xFFFFFFFF);
    b.writeShort(-2);
    b.writeByte(7);
    b.writeDouble(2.5);
    b.writeString("é");
    EXPECT_EQ(w.bytes(), b.bytes());
    Message unnamed{0x7FF0, {}};
    EXPECT_EQ(unnamed.name(), "0x7FF0");
}

TEST(GameServer, CloseSessionWritesQueuedMessagesFirst) {
    GameServer server;
    Client c;
    c.connect(server);
    // Fifty messages of over 1000 bytes each, some 50 KB, are queued with no wait in between, so
    // closeSession is called while they may still be unsent.
    for (int k = 0; k < 50; ++k) server.send(Writer(NetProtocol::cNotifyAlert).i(k).z(std::string(1000, 'x')));
    server.closeSession();
    // Waits for the close and not for the messages: the close comes last on the connection, so the
    // count below would fall short of 50 if a queued message had been dropped.
    ASSERT_TRUE(server.pumpUntil([&] { return !c.errors.empty(); }));
    EXPECT_EQ(c.got.size(), 50u);
    EXPECT_EQ(c.errors, std::vector<int64_t>{native::SocketError::CLOSED_BY_PEER});
    // session() still hands out the ended session, so its state can be read after the close.
    EXPECT_FALSE(server.session()->open());
}

TEST(GameServer, ClientCloseAndBadFramesEndTheSession) {
    platform::LogCapture log;
    GameServer server;
    {
        Client c;
        c.connect(server);
        c.socket.stopSocket();
        // The close is awaited inside the block, while c still exists, because the server's pump
        // polls c until the next connect replaces it.
        EXPECT_TRUE(server.waitForClose());
    }
    EXPECT_TRUE(log.contains("session 1 ended: closed by the client"));

    // A body too short for an id is dropped, the session goes on.
    Client shortOne;
    shortOne.connect(server);
    EXPECT_EQ(server.sessionCount(), 2u);
    EXPECT_EQ(server.session()->number(), 2);
    // The body is a single byte where an id takes two.
    shortOne.socket.getSendByteArray().writeByte(0);
    shortOne.socket.sendPacket();
    EXPECT_TRUE(server.pumpUntil([&] { return log.contains("message without an id dropped"); }));
    EXPECT_TRUE(server.session()->open());

    // An oversize length, written raw, ends the session.
    asio::io_context io;
    // A plain asio socket, because Client frames its packets itself and would send a matching
    // length. The server counts it as session 3, after c and shortOne.
    asio::ip::tcp::socket raw(io);
    raw.connect({asio::ip::make_address("127.0.0.1"), server.port()});
    ASSERT_TRUE(server.waitForSession());
    // With the high byte first, 7F FF FF FF is 2147483647, the number in the log line. No body
    // follows: the length alone ends the session.
    const uint8_t header[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    asio::write(raw, asio::buffer(header));
    EXPECT_TRUE(server.waitForClose());
    EXPECT_TRUE(log.contains("session 3 ended: frame of 2147483647 bytes is over the limit"));
}

TEST(GameServer, PlayScriptLogsUnansweredRequests) {
    platform::LogCapture log;
    GameServer server;
    testserver::installPlayScript(server);
    Client c;
    c.connect(server);
    c.send(NetProtocol::cReqRelive, 1);
    ASSERT_TRUE(server.pumpUntil([&] { return log.contains("cReqRelive"); }));
    EXPECT_TRUE(log.contains("session 1: cReqRelive (6 bytes), no answer yet"));
    c.sendScript("newgui.PanelBag.onPanelData", R"({"cmd":"sort"})");
    ASSERT_TRUE(server.pumpUntil([&] { return log.contains("PanelBag"); }));
    EXPECT_TRUE(log.contains("session 1: script newgui.PanelBag.onPanelData 'sort', no answer yet"));
    c.sendScript("player.onPanelData", R"({"cmd":"afterEnterGame","platform":"android"})");
    ASSERT_TRUE(server.pumpUntil([&] { return log.contains("entered the game view"); }));
    EXPECT_TRUE(log.contains("testserver: session 1 entered the game view (android)"));
}

// What the play script leaves unanswered is said once a session: a request sent again, a
// script action sent again, and the item names of rich-text pieces it does not know.
TEST(GameServer, PlayScriptSaysWhatItLeavesUnansweredOnceASession) {
    struct Case {
        const char* what;
        std::function<void(Client&, int)> send;  // the n-th sending
        const char* logged;                      // in the one line it says
    };
    // The item cases vary what they send and must still give one line. For item names the id stays
    // -1 while the text changes: n = 0 sends 经验0, n = 1 sends 获得:, n = 2 sends 经验2. For item ids,
    // n = 0 to 3 sends 987654 to 987657, and the logged text stops at 98765 so that it would match
    // a line for each of them.
    const Case cases[] = {
        {"request", [](Client& c, int) { c.send(NetProtocol::cReqRelive, 1); }, "cReqRelive (6 bytes), no answer yet"},
        {"script", [](Client& c, int) { c.sendScript("newgui.PanelBag.onPanelData", R"({"cmd":"sort"})"); },
         "script newgui.PanelBag.onPanelData 'sort', no answer yet"},
        {"item names", [](Client& c, int n) { c.sendItemDesp(-1, n % 2 ? "获得:" : "经验" + std::to_string(n)); },
         "no item definition for -1"},
        {"item ids", [](Client& c, int n) { c.sendItemDesp(987654 + n, ""); }, "no item definition for 98765"},
    };
    for (const Case& k : cases) {
        platform::LogCapture log;
        GameServer server;
        testserver::installPlayScript(server);
        // Counts the lines holding both the session key and the case's text; each comparison adds
        // 1 or 0. The colon in the key keeps session 1 from matching session 10.
        auto lines = [&](int session) {
            int n = 0;
            const std::string key = "session " + std::to_string(session) + ": ";
            for (const auto& line : log.lines()) n += line.find(key) != std::string::npos && line.find(k.logged) != std::string::npos;
            return n;
        };
        // The game view's entry is logged after what came before it on the connection.
        auto entered = [&](int session) {
            return log.contains("testserver: session " + std::to_string(session) + " entered the game view");
        };
        Client first;
        first.connect(server);
        for (int n = 0; n < 4; ++n) k.send(first, n);
        first.sendScript("player.onPanelData", R"({"cmd":"afterEnterGame","platform":"android"})");
        ASSERT_TRUE(server.pumpUntil([&] { return entered(1); })) << k.what;
        // Waiting for the line itself would stop at the first one and miss a repeat. With the
        // entry logged, all four sendings have been handled by the time the lines are counted.
        EXPECT_EQ(lines(1), 1) << k.what;
        // Another session is told again.
        Client second;
        second.connect(server);
        // n = 0 repeats what the first session already sent, so a memory shared between sessions
        // would leave this one without its line.
        k.send(second, 0);
        second.sendScript("player.onPanelData", R"({"cmd":"afterEnterGame","platform":"android"})");
        ASSERT_TRUE(server.pumpUntil([&] { return entered(2); })) << k.what;
        EXPECT_EQ(lines(2), 1) << k.what;
    }
}

TEST(GameServer, ASecondHandlerForAnIdIsReported) {
    platform::LogCapture log;
    GameServer server;
    EXPECT_TRUE(server.on(NetProtocol::cReqMapChat, [](testserver::Session& s, Message&) {
        s.send(Writer(NetProtocol::cResMapChat).i(1));
    }));
    // A handler for another id is no duplicate: on returns true again and the list stays empty.
    EXPECT_TRUE(server.on(NetProtocol::cReqTurn, [](testserver::Session&, Message&) {}));
    EXPECT_TRUE(server.duplicateHandlers().empty());
    EXPECT_FALSE(server.on(NetProtocol::cReqMapChat, [](testserver::Session& s, Message&) {
        s.send(Writer(NetProtocol::cResMapChat).i(2));
    }));
    EXPECT_EQ(server.duplicateHandlers(), std::vector<uint16_t>{NetProtocol::cReqMapChat});
    EXPECT_TRUE(log.contains("testserver: a second handler for cReqMapChat replaces the first"));
    // The later handler answers.
    Client c;
    c.connect(server);
    c.send(NetProtocol::cReqMapChat, 0);
    ASSERT_TRUE(server.pumpUntil([&] { return c.got.size() == 1; }));
    native::ByteArray r(c.got[0]);
    EXPECT_EQ(r.readUShort(), NetProtocol::cResMapChat);
    EXPECT_EQ(r.readInt(), 2);
}

TEST(GameServer, ScriptRequestsReachTheirAreaOrTheWaitsWhole) {
    GameServer server;
    auto router = testserver::script::installScriptAreas(server);
    // Registered by entry and action, the action here being the payload's cmd. The want of 3 comes
    // back as level 3; a request without it would get level 0.
    router->add("newgui.PanelWing.onPanelData", "info", [](const testserver::script::Request& r) {
        r.push("Panel_wing", {{"cmd", "info"}, {"level", r.data.value("want", 0)}});
    });
    Client c;
    c.connect(server);
    c.sendScript("newgui.PanelWing.onPanelData", R"({"cmd":"info","want":3})");
    ASSERT_TRUE(server.pumpUntil([&] { return c.got.size() == 1; }));
    native::ByteArray push(c.got[0]);
    EXPECT_EQ(push.readUShort(), NetProtocol::cNotifyPushLuaTable);
    EXPECT_EQ(push.readString(), "Panel_wing");
    EXPECT_EQ(push.readString(), R"({"cmd":"info","level":3})");
    EXPECT_FALSE(server.nextRequest(20)) << "an answered request is not queued";

    // Without an answer the request goes to the waits with its body unread.
    c.sendScript("newgui.PanelBag.onPanelData", R"({"cmd":"sort"})");
    auto req = server.expect(NetProtocol::cReqPushLuaTable);
    ASSERT_TRUE(req) << server.error();
    // Both strings can still be read from the start, so routing has not used up the body: text(1)
    // is the entry, text(2) the payload.
    auto v = req->body.getValues("zz");
    EXPECT_EQ(v.text(1), "newgui.PanelBag.onPanelData");
    EXPECT_EQ(v.text(2), R"({"cmd":"sort"})");
    // The router lists answered and unanswered requests alike, hence 2: the wing request first,
    // then the bag one.
    ASSERT_EQ(router->requests().size(), 2u);
    EXPECT_EQ(router->requests()[0].session, 1);
    EXPECT_EQ(router->requests()[1].action, "sort");
}

TEST(GameServer, SeveralClientsAreToldApart) {
    GameServer server;
    Client a, b;
    a.connect(server);
    b.connect(server);
    // Each connect left a pump for its own client, so without this joint one a would no longer be
    // polled.
    server.setPump([&] {
        a.socket.poll();
        b.socket.poll();
    });
    b.send(NetProtocol::cReqTurn, 2);
    a.send(NetProtocol::cReqTurn, 1);
    auto first = server.nextRequest();
    auto second = server.nextRequest();
    ASSERT_TRUE(first && second) << server.error();
    // The two connections may be read in either order, so the pair is checked: session numbers 1 +
    // 2 = 3, from two different sessions.
    EXPECT_EQ(first->session->number() + second->session->number(), 3);
    EXPECT_NE(first->session, second->session);
    // Answer one, tell all.
    first->session->send(Writer(NetProtocol::cResTurn).i(9));
    server.sendAll(Writer(NetProtocol::cNotifyTurn).i(7));
    // One reply and a broadcast to two clients make 1 + 2 = 3 messages; the client that was
    // answered holds 2, the other 1.
    ASSERT_TRUE(server.pumpUntil([&] { return a.got.size() + b.got.size() == 3; }));
    EXPECT_EQ(a.got.size() + b.got.size(), 3u);
    EXPECT_TRUE(a.got.size() == 2 || b.got.size() == 2);
}

// A client request with a number where the play script reads a text ends the handling of that
// request only: the session and the server go on answering.
TEST(GameServer, AMalformedRequestEndsItsOwnHandlingOnly) {
    GameServer server;
    testserver::installPlayScript(server);
    Client c;
    c.connect(server);
    platform::LogCapture logs;
    c.sendScript("npc.zhanchang.onPanelData", R"({"actionid":"reqOpen","panel":12345})");
    ASSERT_TRUE(server.pumpUntil([&] { return logs.contains("request cReqPushLuaTable dropped"); }, 5000));
    EXPECT_TRUE(server.session()->open());
    // The same request well formed is answered on the same session.
    c.sendScript("npc.zhanchang.onPanelData", R"({"actionid":"reqOpen","panel":"nothing_such"})");
    ASSERT_TRUE(server.pumpUntil([&] { return !c.got.empty(); }, 5000));
    native::ByteArray r(c.got.back());
    EXPECT_EQ(r.readUShort(), NetProtocol::cNotifyAlert);
    EXPECT_EQ(server.sessionCount(), 1u);
    EXPECT_TRUE(c.errors.empty());
}

// What the areas keep per connection (ledgers, purses, demo pages, bags, trades) goes when the
// connection ends: many short sessions leave the kept count where it was.
TEST(GameServer, FinishedSessionsLeaveNoKeptRecordsBehind) {
    GameServer server;
    testserver::installPlayScript(server);
    struct Ask {
        const char* entry;
        const char* payload;
    };
    // Every row goes to a different entry, so that one session touches many areas.
    const Ask asks[] = {
        {"newgui.PanelHecheng.handlePanelData", R"({"actionid":"reqEquipInfo","index":1})"},
        {"newgui.PanelDuanzao.handlePanelData", R"({"actionid":"reqCurAttr","params":{}})"},
        {"newgui.PanelFabao.onPanelData", R"({"actionid":"reqZengfu"})"},
        {"newgui.PanelVip.onPanelData", R"({"actionid":"reqCurVipInfo"})"},
        {"newgui.ActivityModule.onPanelData", R"({"actionid":"reqActList"})"},
        {"activity.DayGifts.onPanelData", R"({"actionid":"onOpen","src":"Panel_module_day_login"})"},
        {"activity.ModuleLogin.onPanelData", R"({"actionid":"onOpen"})"},
        {"newgui.PanelGuild.onPanelData", R"({"cmd":"getGuildAttr","guildLv":2})"},
        {"newgui.PanelSkill.onPanelData", R"({"actionid":"reqSkillInfo"})"},
        {"newgui.PanelHuti.onPanelData", R"({"actionid":"onOpen"})"},
        {"newgui.PanelTianguan.onPanelData", R"({"actionid":"fresh"})"},
        {"newgui.PanelYabiao.onPanelData", R"({"actionid":"reqMain"})"},
        {"newgui.PanelBoss.onPanelData", R"({"actionid":"open"})"},
        {"player.onPanelData", R"({"actionid":"addBagSlot"})"},
        {"newgui.PanelFuli.onPanelData", R"({"actionid":"onOpen"})"},
        {"newgui.PanelKaiqu.onPanelData", R"({"actionid":"onOpen"})"},
        {"newgui.PanelRichang.onPanelData", R"({"actionid":"onOpen"})"},
    };
    // Taken after the play script is installed, so that anything kept by installing is not counted
    // against the sessions.
    const size_t before = testserver::sessionRecordCount();
    size_t mostKept = before;
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        Client c;
        c.connect(server);
        const size_t received = server.session()->requestsReceived();
        for (const Ask& a : asks) c.sendScript(a.entry, a.payload);
        auto& shop = c.socket.getSendByteArray();
        shop.writeShort(NetProtocol::cReqVcoinShopList);
        shop.writeInt(1);
        shop.writeInt(0);
        c.socket.sendPacket();
        // Counts requests and not replies, whose number per request may differ: 17 script requests
        // and the shop list make 18.
        ASSERT_TRUE(server.pumpUntil([&] { return server.session()->requestsReceived() >= received + std::size(asks) + 1; }));
        // Has to be read while the session is open, since the count is expected back at its start
        // after the close.
        mostKept = std::max(mostKept, testserver::sessionRecordCount());
        c.socket.stopSocket();
        // The records go with the session, so the server must have noticed the close before they
        // are counted. c has to exist until then, as the pump polls it.
        ASSERT_TRUE(server.waitForClose());
        EXPECT_EQ(testserver::sessionRecordCount(), before);
    }
    // The sessions did keep records while they were open.
    EXPECT_GE(mostKept, before + 8);
    EXPECT_EQ(server.sessionCount(), 30u);
}

// The server keeps nothing of a finished session's script requests; an open one's stay.
TEST(GameServer, AFinishedSessionsScriptRequestsAreForgotten) {
    GameServer server;
    auto router = testserver::script::installScriptAreas(server);
    Client open;
    open.connect(server);
    open.sendScript("newgui.PanelBag.onPanelData", R"({"cmd":"sort"})");
    // Taking the request off the queue leaves it in the router's list, where it is the 1 in the
    // counts below.
    ASSERT_TRUE(server.expect(NetProtocol::cReqPushLuaTable)) << server.error();
    {
        Client done;
        done.connect(server);
        for (int i = 0; i < 20; ++i) done.sendScript("newgui.PanelBag.onPanelData", R"({"cmd":"sort"})");
        // One request from the open session and 20 from this one.
        ASSERT_TRUE(server.pumpUntil([&] { return router->requests().size() == 21; }));
        done.socket.stopSocket();
        ASSERT_TRUE(server.waitForClose());
    }
    ASSERT_EQ(router->requests().size(), 1u);
    EXPECT_EQ(router->requests()[0].session, 1);
}
