// Headless start-up to the first frame, as `client --headless --frames 1` runs it: the desktop
// loop without a window, the application object (the session's start-up loading, the search
// paths, the first scene) and one frame (goal: at most 100 ms). Run from the project folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/boot/MyApp.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/render/DesktopLoop.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"

namespace {

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("bench-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    platform::setUserDefaultPath((dir / "preferences.db").string());
    const auto searchPaths = platform::fileUtils().searchPaths();
    for (auto _ : state) {
        engine::DesktopOptions options;
        options.headless = true;
        options.frames = 1;
        engine::DesktopLoop loop(options);
        if (!loop.open()) {
            state.SkipWithError("no headless loop");
            break;
        }
        auto app = MyApp::entry({});
        if (!engine::director().getRunningScene()) engine::director().runWithScene(engine::Scene::create());
        int rc = loop.run();
        benchmark::DoNotOptimize(rc);
        state.PauseTiming();
        app.reset();
        engine::director().reset();
        platform::fileUtils().setSearchPaths(searchPaths);
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 100;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
