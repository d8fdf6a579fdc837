/*
 * Checks the network client itself: connecting and signing in, the exact bytes of its requests,
 * the dispatch of incoming messages, the reset between logins and the life of its listeners. A
 * fake socket keeps each connect attempt until the test finishes it by its index, so late, stale
 * and failed results can be played in any order. Requests end up in socket.sent and are compared
 * with bytes spelled out here, while messages go in through ParseMsg. Time comes from a manual
 * clock. The back-off after oversize frames is shared by all clients, so the test that uses it
 * clears it before and after.
 */
#include "app/net/NetClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <typeinfo>

#include "FakeSocket.h"
#include "NetServices.h"
#include "engine/Director.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "SourceDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian helpers to spell expected bytes.
void put16(Bytes& b, int v) {
    // Casting to uint8_t keeps the low eight bits, so 0x7000 gives 0x70 and then 0x00.
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void put32(Bytes& b, int64_t v) {
    // Shifts of 24, 16, 8 and 0 write the highest byte first: 103 becomes 00 00 00 67. A negative
    // value comes out in two's complement, so -1 gives four FF bytes.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void putText(Bytes& b, std::string_view t) {
    // The length counts bytes, not characters. A name of two Chinese characters in UTF-8 is
    // written with the length 6.
    put32(b, static_cast<int64_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
}

// A network client in a bare session whose native layer records its calls.
struct Fixture {
    // Members are destroyed in reverse order, so the clock, the session services and the socket
    // declared above net outlive it, and the client's destructor can still use them.
    platform::ScopedManualClock clock{100000};
    nettest::Services live;
    FakeSocket socket;
    std::vector<std::string> events;
    std::vector<std::string> nativeCalls;
    nettest::Native native{nullptr, nullptr, nativeCalls};
    std::unique_ptr<NetClient> net;

    Fixture() {
        // The native service and the game key are in place before the client is attached to the
        // session. BACK sign-ins send this key.
        live.provide<services::Native>(&native);
        live.session.gameVars().gameKey = "KEY-9";
        net = std::make_unique<NetClient>(socket);
        net->attachSession(live.session);
        listen();
    }
    // Counts how often the client had the native layer cleared; a disconnect for a reinit must not
    // add to it.
    long initClientCalls() const { return std::count(nativeCalls.begin(), nativeCalls.end(), "initClient"); }
    void listen() {
        for (auto name : {Notify::EVENT_CONNECT_ON, Notify::EVENT_CONNECT_FAILED}) {
            net->addEventListener(name, [this](Event& e) {
                // A connect refused by the guard raises the same event as a real failure and
                // differs only by the dropped entry in its data. The suffix makes the two distinct
                // in the recorded list.
                events.push_back(e.name + (e.data.contains("dropped") ? " dropped" : ""));
            });
        }
    }
};

// The messages of the error hook while it lives (a recording crash reporter).
struct ErrorReports {
    std::shared_ptr<platform::RecordingCrashReporter> reports = std::make_shared<platform::RecordingCrashReporter>();
    // setCrashReporter returns the reporter it replaces, which the destructor puts back. This
    // field must stay below reports, because fields are initialised in order and the call installs
    // the object created there.
    std::shared_ptr<platform::CrashReporter> before = platform::setCrashReporter(reports);
    ~ErrorReports() { platform::setCrashReporter(before); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : reports->reports) out.push_back(r.message);
        return out;
    }
};

}  // namespace

// --- connect guard ---

TEST(NetClientConnect, SuccessSetsStateAndRaisesConnectOn) {
    Fixture f;
    f.net->connect("127.0.0.1", 7000);
    ASSERT_EQ(f.socket.attempts.size(), 1u);
    EXPECT_EQ(f.socket.attempts[0].host, "127.0.0.1");
    EXPECT_EQ(f.socket.attempts[0].port, 7000);
    // An attempt alone does not count as connected; the state changes when the result arrives.
    EXPECT_FALSE(f.net->connected());
    f.clock->advance(40);
    f.socket.finish(0, true);
    EXPECT_TRUE(f.net->connected());
    EXPECT_EQ(f.events, std::vector<std::string>{"EVENT_CONNECT_ON"});
    // The clock starts at 100000 and moved 40 ms before the result, so initTime is taken at the
    // result and not at the call.
    EXPECT_EQ(f.live.session.gameVars().initTime, std::optional<int64_t>(100040));
    EXPECT_TRUE(f.socket.sent.empty()) << "no connect type: nothing is sent";
}

TEST(NetClientConnect, FailureRaisesConnectFailed) {
    Fixture f;
    f.net->connect("h", 1);
    f.socket.finish(0, false);
    EXPECT_FALSE(f.net->connected());
    EXPECT_EQ(f.events, std::vector<std::string>{"EVENT_CONNECT_FAILED"});
}

// For five seconds after an accepted connect another one is refused, even if the first has already
// failed. At 4999 ms it is still dropped and at 5000 ms it passes. A disconnect lifts the guard at
// once, whether the attempt has failed or is still pending.
TEST(NetClientConnect, GuardDropsASecondConnectWithinFiveSeconds) {
    struct Case {
        const char* what;
        bool firstFails;       // the first attempt has already failed
        int64_t wait;          // ms after the first connect
        bool disconnectFirst;  // disconnect in between
        bool accepted;
    };
    const Case cases[] = {
        {"pending, at once", false, 0, false, false},
        {"pending, 4.999 s", false, 4999, false, false},
        {"failed, 1 s", true, 1000, false, false},
        {"failed, 5 s", true, 5000, false, true},
        {"pending, 5 s", false, 5000, false, true},
        {"failed, after disconnect", true, 10, true, true},
        {"pending, after disconnect", false, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.net->connect("h", 1);
        if (c.firstFails) f.socket.finish(0, false);
        f.clock->advance(c.wait);
        if (c.disconnectFirst) f.net->disconnect();
        // The failure of the first attempt is removed here, so the list holds only what the second
        // connect raises.
        f.events.clear();
        f.net->connect("h", 2);
        EXPECT_EQ(f.socket.attempts.size(), c.accepted ? 2u : 1u);
        // Mended: a dropped connect is reported, not silent.
        if (!c.accepted) EXPECT_EQ(f.events, std::vector<std::string>{"EVENT_CONNECT_FAILED dropped"});
        else EXPECT_TRUE(f.events.empty());
        // The guard is active in every case: either the first connect's time still runs, or the
        // accepted second connect started a new one.
        EXPECT_EQ(f.net->connectGuardActive(), true);
    }
}

TEST(NetClientConnect, ConnectWhileConnectedStopsAndClearsFirst) {
    Fixture f;
    f.net->connect("h", 1);
    f.socket.finish(0, true);
    // Six seconds take the test past the guard; otherwise the second connect would be dropped
    // before it could stop the first connection.
    f.clock->advance(6000);
    const int stops = f.socket.stops;
    f.net->connect("h", 2);
    EXPECT_EQ(f.socket.stops, stops + 1);
    EXPECT_EQ(f.initClientCalls(), 1);
    // The old connection is given up at once, while the second attempt still has no result.
    EXPECT_FALSE(f.net->connected());
    ASSERT_EQ(f.socket.attempts.size(), 2u);
}

// A result counts only if it belongs to the attempt now running. Checking just that some connect
// is pending would not do: the second attempt's success would then be taken for the third's.
TEST(NetClientConnect, LateAndStaleResultsAreIgnored) {
    Fixture f;
    // A result after disconnect.
    f.net->connect("h", 1);
    f.net->disconnect();
    f.socket.finish(0, true);
    EXPECT_FALSE(f.net->connected());
    EXPECT_TRUE(f.events.empty());
    // A result of an earlier attempt while a later one runs.
    f.net->connect("h", 2);
    f.net->disconnect();
    f.net->connect("h", 3);
    // Indexes start at 0, so this finishes the connect to port 2, which was ended by a disconnect
    // before port 3 was tried.
    f.socket.finish(1, true);
    EXPECT_FALSE(f.net->connected());
    EXPECT_TRUE(f.events.empty());
    f.socket.finish(2, true);
    EXPECT_TRUE(f.net->connected());
    EXPECT_EQ(f.events, std::vector<std::string>{"EVENT_CONNECT_ON"});
}

// The socket outlives the client and still holds the callback of its attempt. The callback
// therefore has to find out that the client is gone before it uses any of its members.
TEST(NetClientConnect, ResultAfterTheClientIsGoneIsHarmless) {
    platform::ScopedManualClock clock;
    FakeSocket socket;
    {
        NetClient net(socket);
        net.connect("h", 1);
    }
    ASSERT_EQ(socket.attempts.size(), 1u);
    // Capture starts after the client is destroyed, so lines logged during its life don't count.
    platform::LogCapture logs;
    socket.finish(0, true);  // the reloaded client's predecessor is gone: nothing happens
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_TRUE(logs.lines().empty());
}

// Both forms stop the socket and end the guard; passing true only skips the clearing of the native
// layer. That is why two stops but just one initClient call are counted at the end.
TEST(NetClientConnect, DisconnectEndsGuardAndClearsNativeUnlessReinit) {
    Fixture f;
    f.net->connect("h", 1);
    f.socket.finish(0, true);
    f.net->disconnect(true);
    EXPECT_EQ(f.initClientCalls(), 0);
    EXPECT_FALSE(f.net->connected());
    EXPECT_FALSE(f.net->connectGuardActive());
    f.net->disconnect();
    EXPECT_EQ(f.initClientCalls(), 1);
    EXPECT_EQ(f.socket.stops, 2);
}

TEST(NetClientConnect, ConnectTypesSendTheirSignIn) {
    Fixture f;
    // BACK signs in by itself with type 103, the session's game key and two zeros, as soon as the
    // connection stands.
    f.net->connect("h", 1, NetClient::BACK);
    f.socket.finish(0, true);
    Bytes want;
    put16(want, 0x7000);
    put32(want, 103);
    putText(want, "KEY-9");
    put32(want, 0);
    put32(want, 0);
    ASSERT_EQ(f.socket.sent.size(), 1u);
    EXPECT_EQ(f.socket.sent[0], want);

    // The cross-server sign-in, only with a cross-server record.
    for (bool record : {false, true}) {
        // A new client for each turn, since the record is kept in lasting state.
        Fixture k;
        if (record) {
            k.net->lasting().kuaFuInfo = KuafuInfo{};
            k.net->lasting().kuaFuInfo->ticket = "T-1";
        }
        k.net->connect("h", 1, NetClient::KUAFU);
        k.socket.finish(0, true);
        ASSERT_EQ(k.socket.sent.size(), record ? 1u : 0u);
        // Without a record nothing was sent, so there is no first request to look into.
        if (!record) continue;
        Bytes head;
        put16(head, NetProtocol::cReqKuafuAuth);
        putText(head, "T-1");
        // Only the id and the ticket at the start are compared; the fields after them are left
        // open.
        EXPECT_TRUE(std::equal(head.begin(), head.end(), k.socket.sent[0].begin())) << "the request with its ticket";
    }

    // A listener of EVENT_CONNECT_ON that ends the session stops the sign-in.
    Fixture d;
    // The event is raised before the sign-in is sent. After its listeners have run, the client has
    // to check that the connection still stands, or it would sign in on one that was just ended.
    d.net->addEventListener(Notify::EVENT_CONNECT_ON, [&](Event&) { d.net->disconnect(); });
    d.net->connect("h", 1, NetClient::BACK);
    d.socket.finish(0, true);
    EXPECT_TRUE(d.socket.sent.empty());
}

// --- senders ---

TEST(NetClientSenders, SignInRequestsAreByteExact) {
    Fixture f;
    struct Case {
        const char* what;
        std::function<void(NetClient&)> send;
        Bytes want;
    };
    // Builds the expected bytes inside the table, so each request and its wire form stand side by
    // side. Integers take four bytes, and every text is preceded by its length.
    auto bytes = [](std::function<void(Bytes&)> build) {
        Bytes b;
        build(b);
        return b;
    };
    const Case cases[] = {
        {"Authenticate", [](NetClient& n) { n.Authenticate(101, "tk", 0, 11); },
         bytes([](Bytes& b) { put16(b, 0x7000); put32(b, 101); putText(b, "tk"); put32(b, 0); put32(b, 11); })},
        {"ListCharacter", [](NetClient& n) { n.ListCharacter(); },
         bytes([](Bytes& b) { put16(b, 0x7120); put32(b, 0); })},
        {"DeleteCharacter", [](NetClient& n) { n.DeleteCharacter("战士"); },
         bytes([](Bytes& b) { put16(b, 0x7150); putText(b, "战士"); })},
        {"CreateCharacter", [](NetClient& n) { EXPECT_TRUE(n.CreateCharacter("abc", 101, 201).ok); },
         bytes([](Bytes& b) { put16(b, 0x7130); putText(b, "abc"); put32(b, 101); put32(b, 201); putText(b, ""); })},
        {"CreateCharacter guest", [](NetClient& n) { n.CreateCharacter("abc", 100, 200, "youke1"); },
         bytes([](Bytes& b) { put16(b, 0x7130); putText(b, "abc"); put32(b, 100); put32(b, 200); putText(b, "youke1"); })},
        {"EnterGame", [](NetClient& n) { n.EnterGame("abc", "seed7"); },
         bytes([](Bytes& b) { put16(b, 0x7140); putText(b, "abc"); putText(b, "seed7"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one client, so the requests of the case before are removed to keep the
        // count at one.
        f.socket.sent.clear();
        c.send(*f.net);
        ASSERT_EQ(f.socket.sent.size(), 1u);
        EXPECT_EQ(f.socket.sent[0], c.want);
    }
}

TEST(NetClientSenders, FlagsAndChecks) {
    Fixture f;
    // ListCharacter marks the role list as requested.
    EXPECT_FALSE(f.net->lasting()._reqChar);
    f.net->ListCharacter();
    EXPECT_TRUE(f.net->lasting()._reqChar);

    // PLATFORM_TEST writes the seed 12.
    f.net->flags.PLATFORM_TEST = true;
    f.socket.sent.clear();
    // The seed 5 passed in is replaced by 12 on the wire, while the other arguments go out
    // unchanged.
    f.net->Authenticate(101, "", 5, 11);
    Bytes want;
    put16(want, 0x7000);
    put32(want, 101);
    putText(want, "");
    put32(want, 12);
    put32(want, 11);
    EXPECT_EQ(f.socket.sent.at(0), want);

    // A disallowed character: nothing sent, false with the text.
    f.socket.sent.clear();
    // The name is checked on the client before anything is written. A refused name costs no
    // request, and the caller gets the text to show.
    auto r = f.net->CreateCharacter("a#b", 100, 200);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "名称中包含非法字符");
    EXPECT_TRUE(f.socket.sent.empty());

    // last_sid only with the build flag and a session id.
    nettest::ScratchStore store;
    f.net->EnterGame("abc", "s1");
    f.net->flags.PLATFORM_APPLE_QWRN = true;
    f.net->EnterGame("abc", "");
    // This covers both calls above: the first had a session id but no flag, the second the flag
    // but an empty id. Neither may store anything.
    EXPECT_EQ(store.get("last_sid"), "");
    f.net->EnterGame("abc", "s2");
    EXPECT_EQ(store.get("last_sid"), "s2");
}

// --- messages ---

namespace {
// Builds one incoming message. The callers write the 16-bit id first, as ParseMsg expects, and
// then the fields.
native::ByteArray message(std::function<void(native::ByteArray&)> build) {
    native::ByteArray b;
    build(b);
    return b;
}
}  // namespace

// Names and handlers are independent. An id without a name is logged whether or not it has a
// handler; an id with a name but no handler passes silently.
TEST(NetClientParse, UnnamedIdIsPrintedAndUnhandledIdDropped) {
    platform::LogCapture log;
    Fixture f;
    int handled = 0;
    f.net->setHandler(0x7004, [&](NetClient&, native::ByteArray&) { ++handled; });
    auto unnamed = message([](native::ByteArray& b) { b.writeShort(0x7004); });
    f.net->ParseMsg(unnamed);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"msg type: 0x7004"});
    EXPECT_EQ(handled, 1) << "a handler still runs for an id without a name";

    log.clear();
    // The top bit of this id is set. It must be treated as unsigned, since a sign-extended value
    // would print as 0xFFFFBEEF.
    auto high = message([](native::ByteArray& b) { b.writeShort(0xBEEF); });
    f.net->ParseMsg(high);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"msg type: 0xBEEF"});

    log.clear();
    auto named = message([](native::ByteArray& b) {
        b.writeShort(NetProtocol::cNotifyWalk);
        b.writeInt(1);
    });
    f.net->ParseMsg(named);
    EXPECT_TRUE(log.lines().empty()) << "a named id without a handler is dropped without a trace";
}

// Handlers read all fields first and look at bad() before they change anything. A cut message then
// has no effect, and because each message is its own byte array, the next one is not shifted by
// it.
TEST(NetClientParse, ShortMessageIsDroppedAndTheNextHandled) {
    platform::LogCapture log;
    Fixture f;
    std::vector<std::string> applied;
    // A handler in the house style: read everything, apply only a whole message.
    f.net->setHandler(NetProtocol::cNotifyItemChange, [&](NetClient&, native::ByteArray& msg) {
        auto v = msg.getValues("iiiiiisisiiiizzz");
        if (msg.bad()) return;
        // Values are counted from one: the format has sixteen fields, so 16 is the last text.
        applied.push_back(v.text(16));
    });
    auto full = [](std::string last) {
        return message([last](native::ByteArray& b) {
            b.writeShort(NetProtocol::cNotifyItemChange);
            // Writes the first fifteen fields according to their letters, i as an int, s as a
            // short and z as a short text; the sixteenth is the given text.
            for (char c : std::string("iiiiiisisiiiizz")) c == 'i' ? b.writeInt(1) : c == 's' ? b.writeShort(2) : b.writeString("x");
            b.writeString(last);
        });
    };
    auto shortMsg = full("cut");
    // The last text says it is three bytes long, but only its first byte is left, so the failure
    // appears at the very last field, after fifteen good ones.
    shortMsg.assign(shortMsg.data(), shortMsg.size() - 2);
    auto next = full("next");
    f.net->ParseMsg(shortMsg);
    f.net->ParseMsg(next);
    EXPECT_EQ(applied, std::vector<std::string>{"next"});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], fmt::format("msg 0x{:04X} (cNotifyItemChange): short or malformed message dropped",
                                          NetProtocol::cNotifyItemChange));

    // Too short for an id at all.
    log.clear();
    // An id takes two bytes, so one byte can't be matched to any handler or name.
    const uint8_t one = 0x70;
    native::ByteArray stub(&one, 1);
    f.net->ParseMsg(stub);
    EXPECT_TRUE(log.contains("without an id dropped"));
}

// An exception from a handler is caught around that one message and reported with the message's
// name and the exception's text. It doesn't leave ParseMsg, so the message after it is handled as
// usual.
TEST(NetClientParse, ThrowingHandlerEndsOnlyItsMessage) {
    Fixture f;
    ErrorReports errors;
    int after = 0;
    f.net->setHandler(NetProtocol::cNotifyAlert, [](NetClient&, native::ByteArray&) { throw std::runtime_error("bad alert"); });
    f.net->setHandler(NetProtocol::cNotifyDie, [&](NetClient&, native::ByteArray&) { ++after; });
    auto a = message([](native::ByteArray& b) { b.writeShort(NetProtocol::cNotifyAlert); });
    auto d = message([](native::ByteArray& b) { b.writeShort(NetProtocol::cNotifyDie); });
    f.net->ParseMsg(a);
    f.net->ParseMsg(d);
    EXPECT_EQ(after, 1);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_NE(errors.messages()[0].find("cNotifyAlert"), std::string::npos);
    EXPECT_NE(errors.messages()[0].find("bad alert"), std::string::npos);
}

// Each listener is guarded on its own: the first one throws, and the second, added after it, still
// gets the event. The report names the event.
TEST(NetClientParse, ListenerErrorsGoToTheErrorHook) {
    Fixture f;
    ErrorReports errors;
    int second = 0;
    f.net->addEventListener("E", [](Event&) { throw std::runtime_error("screen broke"); });
    f.net->addEventListener("E", [&](Event&) { ++second; });
    f.net->dispatchEvent("E");
    EXPECT_EQ(second, 1);
    EXPECT_EQ(errors.messages(), std::vector<std::string>{"listener of E: screen broke"});
}

TEST(NetClientParse, SessionAreaIgnoresTheUnusedNotify) {
    platform::LogCapture log;
    Fixture f;
    // Silence in the log is not enough, because a named id without a handler is silent too. The
    // entry in NetFunc shows that a handler takes this message.
    EXPECT_TRUE(f.net->NetFunc.contains(NetProtocol::cNotifyUnusedInfo));
    auto m = message([](native::ByteArray& b) {
        b.writeShort(NetProtocol::cNotifyUnusedInfo);
        b.writeInt(1);
        b.writeString("x");
        b.writeInt(2);
    });
    f.net->ParseMsg(m);
    EXPECT_TRUE(log.lines().empty());
}

// --- area files ---

namespace {

std::string readSource(const std::string& rel) {
    std::ifstream in(testenv::sourceDir() + "/" + rel, std::ios::binary);
    // A file that can't be opened gives an empty text. The test turns that into a failure, so a
    // wrong path can't pass as a file without faults.
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each text that stands between `open` and the next `close` (on one line), in order; with
// `lineStart`, only where `open` begins a line.
std::vector<std::string> between(const std::string& text, const std::string& open, char close, bool lineStart = false) {
    // For the opening text NET_AREA( and a closing bracket, the line NET_AREA(Items) yields Items.
    // The search goes on one character after each hit, so several hits on one line are all found.
    std::vector<std::string> out;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        // The very start of the text counts as the start of a line. Hits further along a line,
        // such as a mention within a comment, are skipped.
        if (lineStart && at > 0 && text[at - 1] != '\n') continue;
        const size_t from = at + open.size();
        // The search stops at the closing character or the line end, whichever comes first. If it
        // is the line end, the hit is left out and nothing is taken from the next line.
        const size_t to = text.find_first_of(std::string(1, close) + "\n", from);
        if (to != std::string::npos && text[to] == close) out.push_back(text.substr(from, to - from));
    }
    return out;
}

}  // namespace

// An area's file sees the core and the state of the areas it reads or writes, not the whole
// client: no NetClient.h, no GameState.h, and no state header it does not reach through stateOf.
TEST(NetAreas, AreaFilesIncludeTheCoreAndOnlyTheStateTheyUse) {
    const std::string def = readSource("src/app/net/NetAreas.def");
    const auto areas = between(def, "NET_AREA(", ')', true);
    // Without this minimum an unreadable list would leave the loop below with nothing to check,
    // and the test would pass.
    ASSERT_GE(areas.size(), 13u) << "NetAreas.def not read";
    for (const auto& area : areas) {
        SCOPED_TRACE(area);
        const std::string text = readSource("src/app/net/" + area + ".cpp");
        ASSERT_FALSE(text.empty()) << "no src/app/net/" << area << ".cpp";
        const auto includes = between(text, "#include \"", '"');
        const auto used = between(text, "stateOf<", '>');
        auto has = [](const std::vector<std::string>& list, const std::string& x) {
            return std::find(list.begin(), list.end(), x) != list.end();
        };
        EXPECT_TRUE(has(includes, "app/net/NetClientCore.h")) << "the core header is not included";
        EXPECT_FALSE(has(includes, "app/net/NetClient.h")) << "the whole client is included";
        EXPECT_FALSE(has(includes, "app/net/state/GameState.h")) << "every area's state is included";
        const std::string prefix = "app/net/state/";
        for (const auto& inc : includes) {
            // GameState.h has its own check above; headers from other folders are of no interest
            // here.
            if (inc.rfind(prefix, 0) != 0 || inc == prefix + "GameState.h") continue;
            const std::string state = inc.substr(prefix.size(), inc.size() - prefix.size() - 2);
            EXPECT_TRUE(has(used, state)) << inc << " is included but not reached through stateOf";
        }
    }
}

// What an area's file reaches through the core is that client's own state: each area is its part
// of state(), LastingState is lasting(), for the client and its const face alike.
namespace {
// Whole either derives from Area or is Area itself, so the reference names that part within the
// client's own object. Comparing addresses, not values, shows that stateOf returns this part and
// not a copy.
template <class Area, class Whole>
void expectAreaOf(NetClient& net, const Whole& whole) {
    // The same client is seen once as writable and once as const, so both forms of stateOf are
    // called.
    NetClientCore& core = net;
    const NetClientCore& constCore = net;
    const Area& part = whole;
    EXPECT_EQ(&stateOf<Area>(core), &part) << typeid(Area).name();
    EXPECT_EQ(&stateOf<Area>(constCore), &part) << typeid(Area).name();
}
// The fold over the comma operator makes one check for each listed area, in order.
template <class... Areas>
void expectAreasOf(NetClient& net, const GameState& game) {
    (expectAreaOf<Areas>(net, game), ...);
}
}  // namespace

TEST(NetAreas, StateOfReachesTheClientsOwnAreas) {
    Fixture f;
    // A second client on the same socket shows that the state belongs to a client: an area shared
    // between clients would pass for one of them and fail for the other.
    NetClient second(f.socket);
    for (NetClient* net : {f.net.get(), &second}) {
        const GameState& game = net->state();
        expectAreasOf<LoginState, ScriptState, ItemsState, CharacterState, MapState, CombatState, FriendsState,
                      ChatState, TeamState, GuildState, TradeState, MailState, NoticeState>(*net, game);
        expectAreaOf<LastingState>(*net, net->lasting());
    }
    EXPECT_NE(&f.net->state(), &second.state());
    EXPECT_NE(&f.net->lasting(), &second.lasting());

    // A handler's write is what the rest of the client reads, and only the lasting part survives
    // the reset of a login.
    stateOf<ItemsState>(*f.net).mBagSlotAdd = 6;
    stateOf<LastingState>(*f.net).mails.emplace_back();
    EXPECT_EQ(f.net->state().mBagSlotAdd, 6);
    EXPECT_EQ(second.state().mBagSlotAdd, 0);
    // The reset replaces the areas of state() with fresh ones but leaves lasting(), so the extra
    // slots return to 0 and the mail stays.
    f.net->init();
    EXPECT_EQ(stateOf<ItemsState>(*f.net).mBagSlotAdd, 0);
    EXPECT_EQ(stateOf<LastingState>(*f.net).mails.size(), 1u);
}

// --- reset and bus ---

TEST(NetClientInit, EndsEverySubscriptionAndResetsState) {
    Fixture f;
    int heard = 0;
    f.net->addEventListener("A", [&](Event&) { ++heard; });
    // A screen that is still shown.
    auto scene = engine::Node::create();
    scene->onEnter();
    auto widget = engine::Node::create();
    scene->addChild(widget);
    // This group belongs to a widget in an entered scene. Its subscriptions must end although the
    // screen is still there.
    ListenerGroup screen(*f.net, widget.get());
    screen.addEventListener("B", [&](Event&) { ++heard; });
    ListenerGroup manager(*f.net);
    manager.addEventListener("C", [&](Event&) { ++heard; });

    f.net->state().mCharacter.mID = 77;
    f.net->state().mItems[3].mTypeID = 10;
    f.net->state().mAttackMode = 105;
    f.net->state().mVcoinShopNpcID = 3;
    f.net->state().m_skillCD[200] = 5;
    f.net->state().mNetMap.mMapID = "v001";
    f.net->state().mTradeInfo.mTradeTarget = "x";
    f.net->state().m_alertListMap.push_back({"hi", 1});
    // These lasting fields are filled as well, to show further down that the reset leaves them
    // alone.
    f.net->lasting()._reqChar = true;
    f.net->lasting()._netChars.push_back({});
    // One field of every other area, and the sender flags a hand-kept reset list once missed.
    f.net->state().loginEnded = true;
    f.net->state().KHcandidate = "k";
    f.net->state().m_upgradeFlag = true;
    f.net->state().mUseItemSendTag = 4;
    f.net->state().m_IsWaBao = true;
    f.net->state().mFriends["a"];
    f.net->state().mChatHistroy.emplace_back();
    f.net->state().mGroupMembers.emplace_back();
    f.net->state().mGuildList.emplace_back();
    f.net->state().mGameParam.emplace();
    f.net->lasting().mails.emplace_back();
    f.net->lasting().guildGifts.emplace_back();
    f.clock->advance(1234);

    f.net->init();
    // EVENT_CONNECT_ON is included because the fixture listens to it; that subscription ends too,
    // so events stays empty.
    for (const char* n : {"A", "B", "C", "EVENT_CONNECT_ON"}) f.net->dispatchEvent(n);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(f.net->listenerCount(), 0u);
    EXPECT_TRUE(f.events.empty());

    EXPECT_EQ(f.net->state().mCharacter.mID, 0u);
    // The start values are not all zero: an unset character has type 999 and cloth -1, the attack
    // mode is 101 and the shop NPC is -1. Clearing the memory would not be a proper reset.
    EXPECT_EQ(f.net->state().mCharacter.mType, 999);
    EXPECT_EQ(f.net->state().mCharacter.mCloth, -1);
    EXPECT_TRUE(f.net->state().mItems.empty());
    EXPECT_EQ(f.net->state().mAttackMode, 101);
    EXPECT_EQ(f.net->state().mVcoinShopNpcID, -1);
    // The cooldown map returns to its single start entry, 100 with time 0, and is not left empty.
    EXPECT_EQ(f.net->state().m_skillCD, (std::map<int, int64_t>{{100, 0}}));
    // This is the time of the reset: the start at 100000 plus the 1234 ms stepped before init.
    EXPECT_EQ(f.net->state().mCastSkillTime, 101234);
    EXPECT_FALSE(f.net->state().mNetMap.mMapID.has_value());
    EXPECT_TRUE(f.net->state().mTradeInfo.mTradeTarget.empty());
    EXPECT_TRUE(f.net->state().m_alertListMap.empty());
    EXPECT_FALSE(f.net->state().loginEnded);
    EXPECT_TRUE(f.net->state().KHcandidate.empty());
    EXPECT_FALSE(f.net->state().m_upgradeFlag);
    EXPECT_EQ(f.net->state().mUseItemSendTag, 0);
    EXPECT_FALSE(f.net->state().m_IsWaBao);
    EXPECT_TRUE(f.net->state().mFriends.empty());
    EXPECT_TRUE(f.net->state().mChatHistroy.empty());
    EXPECT_TRUE(f.net->state().mGroupMembers.empty());
    EXPECT_TRUE(f.net->state().mGuildList.empty());
    EXPECT_FALSE(f.net->state().mGameParam.has_value());
    // Fields of construction are left alone.
    EXPECT_EQ(f.net->lasting().mails.size(), 1u);
    EXPECT_EQ(f.net->lasting().guildGifts.size(), 1u);
    EXPECT_TRUE(f.net->lasting()._reqChar);
    EXPECT_EQ(f.net->lasting()._netChars.size(), 1u);
    EXPECT_EQ(f.net->lasting().PKMapIds, (std::vector<std::string>{"smzc", "wwdz"}));

    // The groups are empty and can subscribe again; ending them later is harmless.
    screen.addEventListener("B", [&](Event&) { ++heard; });
    f.net->dispatchEvent("B");
    // One call, not two: the group's subscription from before the reset has not come back to life.
    EXPECT_EQ(heard, 1);
}

// With true as the third argument, the event is dropped while the main role has no avatar. Of the
// three dispatches the first is lost, the second passes because an avatar now exists, and the
// third doesn't ask for the check.
TEST(NetClientBus, DispatchEventWithMainRoleCheck) {
    Fixture f;
    apptest::FakeMainRole role(std::make_shared<std::vector<std::string>>());
    f.live.provide<services::MainRole>(&role);
    int got = 0;
    f.net->addEventListener(Notify::EVENT_SELF_HPMP_CHANGE, [&](Event&) { ++got; });
    f.net->DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE, {}, true);
    EXPECT_EQ(got, 0);
    role.avatar = std::make_shared<apptest::FakeAvatar>();
    f.net->DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE, {}, true);
    f.net->DispatchEvent(Notify::EVENT_SELF_HPMP_CHANGE);
    EXPECT_EQ(got, 2);
}

TEST(NetClientListen, MarksTheFourteenNotifies) {
    std::vector<uint16_t> marked;
    // The function only hands out ids and a flag, so the test can collect them in a vector without
    // a native layer. It needs no client either.
    NetClient::markNativeListenList([&](uint16_t id, bool on) {
        EXPECT_TRUE(on);
        marked.push_back(id);
    });
    EXPECT_EQ(marked.size(), 14u);
    EXPECT_EQ(marked.front(), NetProtocol::cNotifyMapEnter);
    EXPECT_EQ(marked.back(), NetProtocol::cNotifyDie);
    EXPECT_NE(std::find(marked.begin(), marked.end(), NetProtocol::cNotifyCharacterLoad), marked.end());
}

// A return to login may rebuild the client from inside a handler or listener.
TEST(NetClientLifetime, ClientDestroyedFromItsOwnCallbacks) {
    // The callbacks hold a reference to the owning pointer and reset it while the client's own
    // code is still running above them. Once they return, that code must learn that the client is
    // gone before it reads a member.
    platform::ScopedManualClock clock;
    FakeSocket socket;
    auto net = std::make_unique<NetClient>(socket);
    net->setHandler(NetProtocol::cNotifySessionClosed, [&](NetClient&, native::ByteArray& msg) {
        // The message holds only its id, so this read runs past the end and marks it bad. The
        // report of a malformed message is thus reached with the client already destroyed.
        msg.readInt();  // short: the message is bad as well
        net.reset();
    });
    auto m = message([](native::ByteArray& b) { b.writeShort(NetProtocol::cNotifySessionClosed); });
    net->ParseMsg(m);
    EXPECT_EQ(net, nullptr);

    // Gone and then throwing: nothing of the gone client is touched to report it.
    platform::LogCapture log;
    net = std::make_unique<NetClient>(socket);
    net->setHandler(NetProtocol::cNotifySessionClosed, [&](NetClient&, native::ByteArray&) {
        net.reset();
        throw std::runtime_error("after the close");
    });
    // The first parse moved past the id. The same message is used again, so it is rewound,
    // otherwise it would be dropped for having no id.
    m.setPosition(0);
    net->ParseMsg(m);
    EXPECT_EQ(net, nullptr);
    EXPECT_FALSE(log.contains("after the close"));

    net = std::make_unique<NetClient>(socket);
    // Here the client goes away within the connect result, between the event and the sign-in that
    // BACK would send.
    net->addEventListener(Notify::EVENT_CONNECT_ON, [&](Event&) { net.reset(); });
    net->connect("h", 1, NetClient::BACK);
    socket.finish(0, true);
    EXPECT_EQ(net, nullptr);
    EXPECT_TRUE(socket.sent.empty()) << "the gone client sends no sign-in";
}

// After the server closes a session for an oversize frame, sign-ins back off instead of
// hammering it: 1 s, 2 s, 4 s ... up to 30 s, across clients, on the stepped clock.
TEST(NetClientConnect, SignInsBackOffAfterOversizeFrameCloses) {
    // Scheduler and back-off are shared by the whole program. They are cleared here and again at
    // the end, so no other test meets a leftover wait.
    engine::director().reset();
    NetClient::reconnectBackoff() = {};
    // Moves the clock and the scheduler by the same amount. The clock says what time it is, and
    // the scheduler runs the waiting connect, so moving just one would leave them out of step. The
    // scheduler counts in seconds.
    auto step = [](Fixture& f, int64_t ms) {
        f.clock->advance(ms);
        engine::director().scheduler().update(static_cast<double>(ms) / 1000.0);
    };
    // The wait doubles with each oversize close: after 16 the next would be 32, which is capped at
    // 30 and stays there.
    const int schedule[] = {1, 2, 4, 8, 16, 30, 30};
    for (size_t i = 0; i < std::size(schedule); ++i) {
        SCOPED_TRACE(i);
        Fixture f;  // every login gets a new client; the back-off stays
        platform::LogCapture logs;
        f.net->onSocketError(native::SocketError::FRAME_TOO_LARGE);
        EXPECT_TRUE(logs.contains("next sign-in in " + std::to_string(schedule[i]) + " s"));
        f.net->connect("h", 1);
        // One millisecond short of the wait there must be no attempt; the next millisecond starts
        // it. For the first turn that is 999 and then 1.
        step(f, schedule[i] * 1000 - 1);
        EXPECT_TRUE(f.socket.attempts.empty()) << "still backing off";
        step(f, 1);
        ASSERT_EQ(f.socket.attempts.size(), 1u);
        f.socket.finish(0, true);
        // A session of one second is shorter than kBackoffResetMs, so the next oversize close
        // continues the row of waits and doesn't start over.
        step(f, 1000);  // a short session
    }
    // Other failures do not back off; a session that stayed up a minute starts the count over.
    {
        Fixture f;
        f.net->onSocketError(native::SocketError::CLOSED_BY_PEER);
        // The last turn of the loop left a wait of 30 s. After 31 s it is over, and as a close by
        // the peer adds none, the connect starts at once.
        f.clock->advance(31000);
        f.net->connect("h", 1);
        ASSERT_EQ(f.socket.attempts.size(), 1u);
        f.socket.finish(0, true);
        // The session has now lasted long enough to clear the count, so the next oversize close
        // waits 1 s again and not 30.
        f.clock->advance(NetClient::kBackoffResetMs);
        platform::LogCapture logs;
        f.net->onSocketError(native::SocketError::FRAME_TOO_LARGE);
        EXPECT_TRUE(logs.contains("next sign-in in 1 s"));
    }
    // A disconnect abandons a waiting connect.
    {
        Fixture f;
        f.net->connect("h", 1);
        // The oversize close in the block above left a back-off in force, so the connect is only
        // waiting. Disconnecting must drop it, or the scheduler would later open a connection
        // nobody wants any more.
        f.net->disconnect();
        step(f, 2000);
        EXPECT_TRUE(f.socket.attempts.empty());
    }
    NetClient::reconnectBackoff() = {};
    engine::director().reset();
}
