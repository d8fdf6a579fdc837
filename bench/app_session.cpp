#include <benchmark/benchmark.h>

#include "app/session/Session.h"
#include "engine/Director.h"
#include "platform/KeyValueStore.h"

#include <filesystem>
#include <unistd.h>

namespace {
// The settings store that sessions load must not be the developer's own.
const bool kScratchStore = [] {
    auto dir = std::filesystem::temp_directory_path() / ("bench-app-session-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::setUserDefaultPath((dir / "preferences.db").string());
    return true;
}();
}  // namespace

// Building the whole session: the start-up loading and the first full reload, with every module
// that this build has.
static void BM_SessionFullReload(benchmark::State& state) {
    for (auto _ : state) {
        Session session(Session::Options{});
        session.requireAll();
        benchmark::DoNotOptimize(session.netClient());
    }
    engine::director().reset();
}
BENCHMARK(BM_SessionFullReload)->Unit(benchmark::kMicrosecond);

// A return to login: one more full reload of a live session.
static void BM_SessionReloadAgain(benchmark::State& state) {
    Session session(Session::Options{});
    session.requireAll();
    for (auto _ : state) session.requireAll();
    engine::director().reset();
}
BENCHMARK(BM_SessionReloadAgain)->Unit(benchmark::kMicrosecond);
