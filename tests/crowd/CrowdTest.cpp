// Many unattended clients (the client executable, each in its own process) against one test
// server in this process, on loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/web/WebStandIn.h"
#include "testserver/world/PlayWorld.h"
#include "SourceDir.h"
#include "platform/Files.h"

extern char** environ;

namespace {

// The client executable of this build tree: $CLIENT_BIN (set by the test runner), else the one
// at the build tree's top.
std::string clientBinary() {
    if (const char* env = std::getenv("CLIENT_BIN"); env && *env) return env;
    return platform::findAboveExecutable("client", 1);
}

// One client process; its console goes to a file. Ended with SIGTERM (the client's own way out).
struct ClientProcess {
    pid_t pid = -1;
    std::string log;

    ClientProcess(const std::vector<std::string>& args, const std::string& logFile) : log(logFile) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("CLIENT_AUDIO=", 0) != 0) env.push_back(v);
        }
        env.push_back("CLIENT_AUDIO=null");
        env.push_back(std::string("CLIENT_RES_DIR=") + testenv::sourceDir() + "/res");
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            if (::chdir(testenv::sourceDir().c_str()) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~ClientProcess() { stop(); }
    // Ends the client and waits for it; its exit status (-1 when it had to be killed).
    int stop() {
        if (pid <= 0) return status;
        ::kill(pid, SIGTERM);
        int st = 0;
        for (int k = 0; k < 300; ++k) {
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                return status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
        pid = -1;
        return status = -1;
    }
    int status = -1;
};

struct Crowd : ::testing::Test {
    testserver::GameServer server;
    testserver::WebStandIn web;
    std::shared_ptr<void> play;
    std::string dir;

    void SetUp() override {
        server.setResDir(testenv::sourceDir() + "/res");
        play = testserver::installPlay(server, web);
        dir = ::testing::TempDir() + "crowd_" + std::to_string(::getpid()) + "/";
        ::mkdir(dir.c_str(), 0755);
    }
    std::unique_ptr<ClientProcess> start(const std::string& account) {
        return std::make_unique<ClientProcess>(
            std::vector<std::string>{clientBinary(), "--headless", "--server", "127.0.0.1:" + std::to_string(server.port()),
                                     "--web", web.baseUrl(), "--account", account},
            dir + account + ".log");
    }
    testserver::World& world() { return *testserver::playWorldOf(play).world; }
    std::vector<const testserver::World::Actor*> roles() {
        std::vector<const testserver::World::Actor*> out;
        for (const auto& [id, a] : world().actors())
            if (a.type == native::GHOST_PLAYER && a.session) out.push_back(&a);  // not the world's demo players
        return out;
    }
};

TEST_F(Crowd, ThirtyNewAccountsEnterTogetherAndSeeEachOtherThenOneReturns) {
    constexpr int kClients = 30;
    platform::LogCapture log;
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (int k = 0; k < kClients; ++k) clients.push_back(start("crowd" + std::to_string(k)));

    // Every client reaches the game scene: its role stands in the world and the scene, once
    // entered, tells the server script ("afterEnterGame").
    const bool all = server.pumpUntil([&] { return roles().size() == kClients; }, 120000);
    ASSERT_TRUE(all) << roles().size() << " of " << kClients << " roles entered; logs in " << dir;
    ASSERT_TRUE(server.pumpUntil([&] {
        std::set<std::string> reported;
        for (const auto& line : log.lines())
            if (line.find(" entered the game view") != std::string::npos) reported.insert(line.substr(0, line.find(" entered")));
        return reported.size() >= size_t(kClients);
    }, 60000));

    // They stand on tiles of their own near the entry and every one has met every other.
    std::set<std::pair<int, int>> tiles;
    for (const auto* r : roles()) tiles.insert({r->x, r->y});
    EXPECT_EQ(tiles.size(), size_t(kClients));
    int unmet = 0;
    for (const auto* a : roles())
        for (const auto* b : roles())
            if (a != b && !world().hasMet(a->id, b->id)) ++unmet;
    EXPECT_EQ(unmet, 0);
    // The role of the first account, from the server's console.
    std::map<std::string, std::string> accountOf, roleOf;  // session -> account, session -> role
    for (const auto& line : log.lines()) {
        const auto colon = line.find(": ", 20);
        if (line.rfind("testserver: session ", 0) != 0 || colon == std::string::npos) continue;
        const std::string session = line.substr(20, colon - 20), what = line.substr(colon + 2);
        if (what.rfind("signed in as ", 0) == 0) accountOf[session] = what.substr(13);
        if (what.rfind("entered the game as ", 0) == 0) roleOf[session] = what.substr(20, what.find(" on map") - 20);
    }
    std::string returning;
    for (const auto& [session, account] : accountOf)
        if (account == "crowd0") returning = roleOf[session];
    ASSERT_FALSE(returning.empty());
    uint32_t firstId = 0;
    for (const auto* r : roles())
        if (r->name == returning) firstId = r->id;
    ASSERT_NE(firstId, 0u);

    // It leaves: the others are told at once.
    EXPECT_EQ(clients[0]->stop(), 0);
    ASSERT_TRUE(server.pumpUntil([&] { return world().actor(firstId) == nullptr; }, 10000));
    for (const auto* r : roles()) EXPECT_FALSE(world().hasMet(r->id, firstId)) << r->name;
    for (auto& c : clients) EXPECT_EQ(c->stop(), 0);
    ASSERT_TRUE(server.pumpUntil([&] { return roles().empty(); }, 10000));

    const std::string account = "crowd0";
    // The account comes back: role choice, then the same role enters.
    log.clear();
    auto again = start(account);
    ASSERT_TRUE(server.pumpUntil([&] { return roles().size() == 1; }, 60000)) << "log in " << again->log;
    EXPECT_EQ(roles()[0]->name, returning);
    EXPECT_FALSE(log.contains("role " + returning + " created"));
    EXPECT_EQ(again->stop(), 0);
}

}  // namespace
