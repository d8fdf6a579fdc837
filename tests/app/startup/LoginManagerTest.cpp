#include <gtest/gtest.h>

#include <unistd.h>

#include "../net/FakeSocket.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/LoginManager.h"
#include "app/manager/PlatformManager.h"
#include "app/net/NetClient.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Http.h"
#include "testserver/web/WebStandIn.h"

namespace {

// The entries differ in what decides their outcome: the status, a socket without a port, and an id
// given as text instead of a number.
const char* kList = R"({
    {id=1, showid=3, name="一区", socket="127.0.0.1:9001", status=1, giftUrl="g", renameUrl="r", loginCallback="l"},
    {id=2, name="维护区", socket="127.0.0.1:9002", status=4},
    {id=3, name="未开区", socket="127.0.0.1:9003", status=5},
    {id=4, name="爆满区", socket="127.0.0.1:9004", status=3},
    {id=5, name="无端口", socket="127.0.0.1", status=1},
    {id=6, name="怪状态", socket="127.0.0.1:9006", status=6},
    {id="7", name="七区", socket="127.0.0.1:9007", status=0},
})";

// A login manager on a recording socket; every callback is kept as a line.
struct Login {
    // Time moves only when a test advances it, so a slow machine cannot trigger the request
    // timeout. As the first member it is destroyed after everything that was built under it.
    platform::ScopedManualClock clock{1000};
    FakeSocket socket;
    NetClient net{socket};
    std::string file;
    std::unique_ptr<LoginManager> lm;
    std::vector<std::string> out;

    explicit Login(const char* list = kList, LoginManager::Options o = {}) {
        // The process id in the name keeps test processes that run side by side from overwriting
        // each other's list.
        file = ::testing::TempDir() + "serverList_" + std::to_string(::getpid()) + ".json";
        platform::writeFile(file, list);
        o.serverListFile = file;
        lm = std::make_unique<LoginManager>(net, std::move(o));
        // Clears the globals left by an earlier test. A test that needs an account or token must
        // therefore set it after it has built its Login.
        game::vars() = game::Vars{};
    }
    ~Login() { platform::removeFile(file); }
    // Each callback becomes one line in `out`, so a single comparison covers which callbacks ran,
    // in what order and with what text. An error without a code is written as "none".
    void select(const platform::Json& id) {
        lm->selectServer(
            id,
            [this](std::optional<int> c, const std::string& t) {
                out.push_back("error " + (c ? std::to_string(*c) : std::string("none")) + " " + t);
            },
            [this](int c, const std::string& t) { out.push_back("progress " + std::to_string(c) + " " + t); },
            [this] { out.push_back("success"); });
    }
    // The id of the latest message, high byte first, or 0 if nothing was sent. at() throws for a
    // message shorter than two bytes.
    uint16_t lastSentId() const {
        if (socket.sent.empty()) return 0;
        return static_cast<uint16_t>(socket.sent.back().at(0) << 8 | socket.sent.back().at(1));
    }
    // Polls the web client until the condition holds (network waits, not timers).
    bool pollUntil(const std::function<bool()>& done) {
        // At most 400 rounds with a wait of up to 10 ms each, which is about four seconds. The
        // condition is asked once more at the end, so the last round counts too.
        for (int i = 0; i < 400 && !done(); ++i) {
            platform::httpClient().wait(10);
            platform::httpClient().poll();
        }
        return done();
    }
};

}  // namespace

TEST(LoginManager, ServerListLookupsAndTheRecommendedServer) {
    Login l;
    ASSERT_NE(l.lm->getServers(), nullptr);
    EXPECT_EQ(l.lm->getServers()->size(), 7u);
    // The id comes back in the type the list gave it: the text "7" here and the number 9 in the
    // next list. A list without servers gives -1.
    EXPECT_EQ(l.lm->getRecommendServer(), "7");
    EXPECT_EQ(l.lm->getServerNameById(7), "七区");    // number finds a numeric text
    EXPECT_EQ(l.lm->getServerNameById("1"), "一区");  // and the other way round
    EXPECT_EQ(l.lm->getServerNameById(99), "无区服信息");

    Login one("{{id=9, name=\"唯一\", socket=\"a:1\", status=1}}");
    EXPECT_EQ(one.lm->getRecommendServer(), 9);
    Login empty("{}");
    EXPECT_EQ(empty.lm->getRecommendServer(), -1);
    // A file that is not data: the desktop test list stands in.
    Login bad("{{id=os.exit()}}");
    ASSERT_NE(bad.lm->getServers(), nullptr);
    EXPECT_EQ(bad.lm->getServers()->size(), config::GAME_TEST_SERVERS().size());
    // On a phone nothing stands in.
    LoginManager::Options phone;
    phone.phone = true;
    Login none("{{id=os.exit()}}", phone);
    EXPECT_EQ(none.lm->getServers(), nullptr);
    EXPECT_EQ(none.lm->getRecommendServer(), -1);
}

TEST(LoginManager, EnteringAServerReportsEveryOutcomeInWords) {
    struct Case {
        platform::Json id;
        std::vector<std::string> out;
        size_t connects;
    };
    // Server 6 has an unknown status and server "7" has status 0: neither may call back or
    // connect. Server 5 has no port, so it reports progress and then fails without touching the
    // socket. Server 4, with status 3, connects just as status 1 does.
    for (const Case& c : {
             Case{99, {"error -3 未找到该服信息,请重新选服。"}, 0},
             Case{2, {"error -1 服务器维护中,请稍后进入。"}, 0},
             Case{3, {"error -2 尚未到开区时间,请稍后进入。"}, 0},
             Case{6, {}, 0},
             Case{"7", {}, 0},
             Case{5, {"progress 1 连接服务器...", "error -1 无法连接到服务器。"}, 0},
             Case{4, {"progress 1 连接服务器..."}, 1},
             Case{1, {"progress 1 连接服务器..."}, 1},
         }) {
        Login l;
        l.select(c.id);
        EXPECT_EQ(l.out, c.out) << c.id;
        EXPECT_EQ(l.socket.attempts.size(), c.connects) << c.id;
    }
    Login l;
    l.select(1);
    const game::Vars& v = game::vars();
    EXPECT_EQ(v.mServerID, "1");
    // The index is the showid 3 of the entry, not its id 1.
    EXPECT_EQ(v.mServerIndex, 3);
    EXPECT_EQ(v.mServerIP, "127.0.0.1");
    EXPECT_EQ(v.mServerPort, "9001");
    EXPECT_EQ(v.mGiftUrl, "g");
    EXPECT_EQ(v.mLoginUrl, "l");
    ASSERT_EQ(l.socket.attempts.size(), 1u);
    EXPECT_EQ(l.socket.attempts[0].port, 9001);
    // The desktop ticket request: uname defaults to t1, the fields in their order.
    EXPECT_EQ(v.mAccount, "t1");
    EXPECT_NE(l.lm->ticketUrl().find("/app/cklogin.php?&uname=t1&channelId=0&deviceId=windows_test&time="),
              std::string::npos);
    EXPECT_NE(l.lm->ticketUrl().find("&sign=qubo&isAdult=1&onlineip=127.0.0.1"), std::string::npos);
    // A failed connect sends no web request.
    l.socket.finish(0, false);
    EXPECT_EQ(l.out.back(), "error -1 与服务器链接失败。");
    EXPECT_EQ(platform::httpClient().pending(), 0u);
    {
        // Against a local web stand-in the gift-code page is the stand-in's.
        LoginManager::setWebOverride("http://127.0.0.1:7992/");
        Login local;
        local.select(1);
        EXPECT_EQ(game::vars().mGiftUrl, "http://127.0.0.1:7992/app/actgift.php");
        local.socket.finish(0, false);
        // The override is static and would otherwise carry over into the tests that follow.
        LoginManager::setWebOverride("");
    }
}

TEST(LoginManager, TicketRepliesAndAuthenticationResults) {
    struct Reply {
        int status;
        std::string body;
        bool timedOut;
        std::string out;
    };
    // Status and timeout are judged before the body, so the 500 with a readable "{}" is still a
    // failed connection. An error code may be text or a number. The number 1 is refused even with
    // a ticket beside it, while the text "1" is accepted further down, so the type matters for
    // success.
    for (const Reply& r : {
             Reply{500, "{}", false, "error -99 连接失败"},
             Reply{0, "", true, "error -99 连接失败"},
             Reply{200, "", false, "error -100 服务器无响应"},
             Reply{200, "<html>oops</html>", false, "error -15 数据校验失败[-15]"},
             Reply{200, R"({"error_code":"-15"})", false, "error -15 无进入区服权限,请联系客服[-15]"},
             Reply{200, R"({"error_code":1,"ticket":"x"})", false, "error 1 登录验证失败[1]"},
             Reply{200, R"({"error_code":"7"})", false, "error 7 登录验证失败[7]"},
             Reply{200, R"({"ticket":"x"})", false, "error none 登录验证失败[null]"},
         }) {
        Login l;
        l.select(1);
        l.out.clear();
        // The reply is handed in directly, so these cases need neither a web server nor a finished
        // connection.
        l.lm->handleTicketReply(r.status, r.body, r.timedOut);
        EXPECT_EQ(l.out, std::vector<std::string>{r.out}) << r.body;
        // After any refused reply the authentication message must not have gone out.
        EXPECT_NE(l.lastSentId(), NetProtocol::cReqAuthenticate) << r.body;
    }

    // Escapes are the JSON reader's: an escaped slash, a backslash and \u escapes come out right.
    Login ok;
    ok.select(1);
    ok.out.clear();
    ok.lm->handleTicketReply(200, R"({"error_code":"1","ticket":"a\/b\\c\"d","username":"\u73a9\u5bb6"})", false);
    // A good reply calls nothing back. It stores the ticket and the name and sends the
    // authentication message; success is reported only when the server's result arrives.
    EXPECT_TRUE(ok.out.empty());
    EXPECT_EQ(game::vars().mTicket, "a/b\\c\"d");
    EXPECT_EQ(game::vars().mAccount, "玩家");
    EXPECT_EQ(ok.lastSentId(), NetProtocol::cReqAuthenticate);

    struct Auth {
        platform::Json result;
        std::string out;
    };
    // Only 100 is success. Codes 101 to 105 and 1 have texts of their own, other numbers share a
    // general one, and a result that is not a number gives the same text without a code.
    for (const Auth& a : {
             Auth{100, "success"},
             Auth{101, "error 101 验证失败 系统错误,请重新登录"},
             Auth{102, "error 102 验证失败 会话编号错误,请重新登录"},
             Auth{103, "error 103 验证失败 请求信息错误,请重新登录"},
             Auth{104, "error 104 验证失败 认证类型错误,请重新登录"},
             Auth{105, "error 105 验证失败 会话过期,请重新登录"},
             Auth{1, "error 1 TICKET验证错误"},
             Auth{7, "error 7 验证失败 系统错误"},
             Auth{"x", "error none 验证失败 系统错误"},
         }) {
        ok.out.clear();
        // Raises the event on the client itself, so the manager's listener is tested without
        // building a server message.
        ok.net.DispatchEvent(Notify::EVENT_AUTHENTICATE, {{"result", a.result}});
        EXPECT_EQ(ok.out, std::vector<std::string>{a.out}) << a.result;
    }
    // After destroy nothing reaches the callbacks.
    ok.lm->destroy();
    ok.out.clear();
    ok.net.DispatchEvent(Notify::EVENT_AUTHENTICATE, {{"result", 100}});
    ok.net.DispatchEvent(Notify::EVENT_CONNECT_FAILED);
    EXPECT_TRUE(ok.out.empty());
}

// A malformed ticket answer is refused without its text reaching the console: the ticket in it
// is a credential. The parser's own messages quote what they read, so every kind of fault counts.
TEST(LoginManager, MalformedTicketAnswersKeepTheTicketOutOfTheConsole) {
    // In order: a text that never ends, a ticket without quotes, an escape that JSON does not
    // have, words after the closing brace, and no object at all.
    for (const std::string body : {
             R"({"error_code":"1","ticket":"SECRET-T77)",
             R"({"error_code":"1","ticket":SECRET-T77})",
             R"({"error_code":"1","ticket":"SECRET-T77\q"})",
             R"({"error_code":"1","ticket":"SECRET-T77"} trailing)",
             "SECRET-T77",
         }) {
        Login l;
        l.select(1);
        l.out.clear();
        // The capture starts after the server was chosen, so it holds only what handling the reply
        // writes.
        platform::LogCapture logs;
        l.lm->handleTicketReply(200, body, false);
        EXPECT_EQ(l.out, std::vector<std::string>{"error -15 数据校验失败[-15]"}) << body;
        // Without this check the next one would also pass if nothing had been logged.
        EXPECT_TRUE(logs.contains("not JSON")) << body;
        EXPECT_FALSE(logs.contains("SECRET")) << body;
        EXPECT_NE(l.lastSentId(), NetProtocol::cReqAuthenticate) << body;
    }
}

TEST(LoginManager, TicketRequestTimesOutAfterFifteenSecondsAndLateAnswersAreDropped) {
    testserver::WebStandIn web;
    LoginManager::setWebOverride(web.baseUrl());
    {
        Login l;
        web.setHold(true);
        l.select(1);
        l.socket.finish(0, true);  // connected: the ticket request goes out
        EXPECT_EQ(l.out.back(), "progress 1 获取用户...");
        ASSERT_TRUE(l.pollUntil([&] { return web.requests().size() == 1; }));
        // One millisecond before the limit nothing may have changed, and the next millisecond ends
        // the request. This pins the limit to the exact value.
        l.clock->advance(LoginManager::kHttpTimeoutMs - 1);
        platform::httpClient().poll();
        EXPECT_EQ(l.out.back(), "progress 1 获取用户...");
        l.clock->advance(1);
        ASSERT_TRUE(l.pollUntil([&] { return l.out.back() != "progress 1 获取用户..."; }));
        EXPECT_EQ(l.out.back(), "error -99 连接失败");
        web.setHold(false);
    }
    {
        // The manager goes while its request is on the way: the answer finds nobody.
        Login l;
        web.setHold(true);
        l.select(1);
        l.socket.finish(0, true);
        ASSERT_TRUE(l.pollUntil([&] { return web.requests().size() == 2; }));
        // Only the manager is destroyed. The recorder and the client remain, so a late callback
        // would show up as an extra line in `out`.
        l.lm.reset();
        const size_t lines = l.out.size();
        web.setHold(false);
        // Waits until the released answer has been dealt with. Counting the lines earlier would
        // prove nothing.
        l.pollUntil([] { return platform::httpClient().pending() == 0; });
        EXPECT_EQ(l.out.size(), lines);
        EXPECT_FALSE(game::vars().mTicket.has_value());
    }
    {
        // The whole handshake against the stand-in, through the desktop path.
        Login l;
        game::vars().mAccount = "玩家一";
        l.select(1);
        l.socket.finish(0, true);
        ASSERT_TRUE(l.pollUntil([&] { return l.lastSentId() == NetProtocol::cReqAuthenticate; }));
        const auto req = web.requests().back();
        EXPECT_EQ(req.path, "/app/cklogin.php");
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(req.rawQuery.rfind("/app/cklogin.php?&uname=", 0), 0u) << req.rawQuery;
        EXPECT_EQ(req.query.at("uname"), "玩家一");
        ASSERT_TRUE(game::vars().mTicket);
        // The ticket belongs to the account that was sent, so the non-ASCII name survived the
        // encoding on the way out and back.
        EXPECT_EQ(web.accountOfTicket(*game::vars().mTicket), "玩家一");
    }
    LoginManager::setWebOverride("");
}

TEST(LoginManager, PhoneBuildsAskTheCentreServerForNotifyLogin) {
    testserver::WebStandIn web;
    auto bridge = std::make_shared<platform::ScriptedBridge>();
    PlatformManager pm(bridge);
    pm.init();
    // The line is split at the bars. Its 105, dev-1 and web address come back below as platformid,
    // deviceId and the host and path of the request.
    bridge->push("onInit|android|105|WPQ|os|vendor|dev-1|phone|" + web.baseUrl() + "/api|1.0|10|0");
    bridge->push("onLogin|acc 1|tok");
    bridge->deliver();
    LoginManager::Options o;
    o.phone = true;
    o.platform = &pm;
    Login l(kList, o);
    // The account and token are copied only now, since building the Login above cleared the
    // globals.
    game::vars().mAccount = pm.getAccount();
    game::vars().mToken = pm.getToken();
    l.select(1);
    l.socket.finish(0, true);
    ASSERT_TRUE(l.pollUntil([&] { return l.lastSentId() == NetProtocol::cReqAuthenticate; })) << l.out.back();
    const auto req = web.requests().back();
    EXPECT_EQ(req.path, "/api/notifyLogin");
    // The space in the account must be sent as %20. The comparison stops at tempostime=, whose
    // value is not checked.
    EXPECT_EQ(req.rawQuery.rfind("/api/notifyLogin?loginKey=acc%201&token=tok&serverId=1&platformid=105&deviceId=dev-1&tempostime=", 0), 0u)
        << req.rawQuery;
    EXPECT_EQ(game::vars().mAccount, "acc 1");
}
