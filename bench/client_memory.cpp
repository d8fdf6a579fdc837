// The client's peak memory (RSS) in the game scene of local play, as separate processes: the
// test server of the build tree and its login stand-in on loopback ports, and
// `client [--headless] --frames N --server ... --web ... --account NAME` against them. Arg 0
// plays headless as the play command does (goal: under 64 MB); arg 1 faces the test server's
// `--hostile` set once in the game view (texts far longer than the game allows, a huge picture
// name and reward list, a flood of pushes; goal: under 100 MB, and every frame drawn); arg 2 plays
// as arg 0 in a window of the display the benchmark runs on (xvfb-run without one; goal: under
// 64 MB). Run from the project folder (the server reads res/).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 1800;  // 30 s of the desktop loop's 60 frames a second

fs::path buildDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("build/release") : self.parent_path().parent_path();
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process with its standard output and error in `log`, and the given extra environment.
struct Child {
    pid_t pid = -1;
    static Child spawn(const std::vector<std::string>& args, const fs::path& log, const std::vector<std::string>& env) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> envStore(env);
        for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        Child c;
        if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) c.pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        return c;
    }
    // Waits up to `limit` of real time (a hang guard); the peak RSS in KiB, or none on a time-out.
    std::optional<long> wait(std::chrono::seconds limit, int* status) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            rusage ru{};
            const pid_t r = wait4(pid, status, WNOHANG, &ru);
            if (r == pid) {
                pid = -1;
                return ru.ru_maxrss;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        stop();
        return std::nullopt;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
    }
};

void BM_ClientPeakMemoryInTheGameScene(benchmark::State& state) {
    const bool hostile = state.range(0) == 1, windowed = state.range(0) == 2;
    if (windowed && !std::getenv("DISPLAY")) {
        state.SkipWithError("the windowed run needs a display (run under xvfb-run)");
        return;
    }
    const fs::path bin = buildDir();
    const fs::path client = bin / "client", server = bin / "testserver";
    if (!fs::exists(client) || !fs::exists(server) || !fs::exists("res")) {
        state.SkipWithError("needs the client and the test server of the build tree, run from the project folder");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench-client-memory-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    double rssMb = 0, frames = 0, entered = 0, attacked = 0;
    for (auto _ : state) {
        std::vector<std::string> serverArgs{server.string(), "--port", "0", "--web-port", "0", "--res", "res"};
        if (hostile) serverArgs.push_back("--hostile");
        Child srv = Child::spawn(serverArgs, dir / "server.log", {});
        std::smatch m;
        std::string port, web;
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)"), standIn("stand-in on (http://[^ \\n]+)");
        for (int i = 0; i < 200 && (port.empty() || web.empty()); ++i) {
            const std::string log = readAll(dir / "server.log");
            if (std::regex_search(log, m, listening)) port = m[1];
            if (std::regex_search(log, m, standIn)) web = m[1];
            if (port.empty() || web.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (port.empty() || web.empty()) {
            srv.stop();
            state.SkipWithError("the test server did not start");
            break;
        }
        const std::string data = (dir / "data").string();
        fs::create_directories(data);
        std::vector<std::string> clientArgs{client.string(), "--frames", std::to_string(kFrames), "--server",
                                            "127.0.0.1:" + port, "--web", web, "--account", hostile ? "hostile" : "player"};
        if (!windowed) clientArgs.insert(clientArgs.begin() + 1, "--headless");
        Child cl = Child::spawn(clientArgs, dir / "client.log", {"CLIENT_DATA_DIR=" + data});
        int status = 0;
        const std::optional<long> kib = cl.wait(std::chrono::seconds(300), &status);
        srv.stop();
        const std::string clientLog = readAll(dir / "client.log"), serverLog = readAll(dir / "server.log");
        if (!kib) {
            state.SkipWithError("the client hung: it did not end its frames within 300 s");
            break;
        }
        rssMb = double(*kib) / 1024.0;
        const std::regex stop("client: stop after ([0-9]+) frames");
        frames = std::regex_search(clientLog, m, stop) ? std::stod(m[1]) : 0;
        entered = serverLog.find("entered the game view") != std::string::npos;
        attacked = serverLog.find("hostile pushes-null-name") != std::string::npos;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the client did not end cleanly");
            break;
        }
        if (!entered || (hostile && !attacked)) {
            state.SkipWithError("the client did not reach the game view");
            break;
        }
        fs::remove_all(data);
    }
    state.counters["peak_rss_mb"] = rssMb;
    state.counters["frames_drawn"] = frames;
    state.counters["frames_due"] = kFrames;
    state.counters["goal_peak_rss_mb"] = hostile ? 100 : 64;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_ClientPeakMemoryInTheGameScene)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
