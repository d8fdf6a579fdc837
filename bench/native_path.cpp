// Path finding on large maps with 20% of the tiles blocked at random (goals: query median at most
// 0.5 ms on 1024 x 1024 and 3 ms on 2048 x 2048; no path set-up on a frame, at most 20 ms from
// the map file for 1024 x 1024; at most 16 MB per 2048 x 2048 map).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "native/AstarPath.h"
#include "native/map/LogicMap.h"
#include "native/map/MapFormat.h"

namespace {

std::vector<uint8_t> randomBlocks(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> blocked(size_t(n) * size_t(n));
    for (auto& b : blocked) b = rng() % 100 < 20 ? 1 : 0;
    return blocked;
}

struct World {
    std::vector<uint8_t> blocked;
    std::shared_ptr<const native::PathTables> tables;
    native::AstarPath path;
    std::vector<std::pair<native::TilePos, native::TilePos>> pairs;
};

// An n x n map with its tables and 400 random pairs of free tiles, made once per size.
World& world(int n) {
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& w = worlds[n];
    if (w) return *w;
    w = std::make_unique<World>();
    w->blocked = randomBlocks(n, 7);
    w->tables = std::make_shared<const native::PathTables>(native::AstarPath::buildTables(n, n, w->blocked));
    w->path.setGrid(n, n, w->blocked, w->tables);
    std::mt19937 rng(11);
    while (w->pairs.size() < 400) {
        native::TilePos a{int(rng() % unsigned(n)), int(rng() % unsigned(n))}, b{int(rng() % unsigned(n)), int(rng() % unsigned(n))};
        if (w->path.isFree(a.x, a.y) && w->path.isFree(b.x, b.y)) w->pairs.push_back({a, b});
    }
    return *w;
}

void BM_PathQuery(benchmark::State& state) {
    World& w = world(int(state.range(0)));
    std::vector<double> ms, expansions;
    size_t i = 0;
    int64_t expanded = 0, touched = 0;
    for (auto _ : state) {
        const auto& [a, b] = w.pairs[i++ % w.pairs.size()];
        auto t0 = std::chrono::steady_clock::now();
        bool found = w.path.findPath(a, b);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(found);
        expanded += w.path.lastExpanded();
        expansions.push_back(w.path.lastExpanded());
        touched += int64_t(w.path.lastTouched());
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(expansions.begin(), expansions.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["goal_median_ms"] = state.range(0) >= 2048 ? 3.0 : 0.5;
        state.counters["expanded"] = double(expanded) / double(ms.size());
        state.counters["expanded_median"] = expansions[expansions.size() / 2];
        state.counters["touched"] = double(touched) / double(ms.size());
        state.counters["landmarks"] = w.tables->landmarks;
        state.counters["memory_MB"] = double(w.path.memoryBytes()) / double(1 << 20);
        // The same in decimal megabytes, the unit of the 16 MB bound.
        state.counters["memory_megabytes"] = double(w.path.memoryBytes()) / 1e6;
        state.counters["tables_MB"] = double(w.tables->bytes()) / double(1 << 20);
        state.counters["wide"] = double(w.tables->wide.size() / 64);
        state.counters["mixed"] = double(w.tables->mixedRegions.size() / 64);
    }
}
BENCHMARK(BM_PathQuery)->Arg(1024)->Arg(2048)->Iterations(400)->Unit(benchmark::kMillisecond);

// A folder under the temporary folder, removed with everything in it when the program ends.
struct ScratchFolder {
    std::string path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// A 1024 x 1024 map written with its path tables, as the map tool writes it.
const std::string& mapFile() {
    static const ScratchFolder folder{[] {
        auto dir = std::filesystem::temp_directory_path() / ("bench-path-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        native::LogicMap map("big", 1024, 1024, 48, 32);
        World& w = world(1024);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                if (w.blocked[size_t(y) * 1024 + size_t(x)]) map.setLogicBlock(x, y, true);
        map.setPathTables(w.tables);
        native::mapfile::save(map, (dir / "big.map").string());
        return dir.string();
    }()};
    return folder.path;
}

// From the file to a finder with its tables: read, checks, blocks and tables (goal: 20 ms).
void BM_PathSetupFromFile1024(benchmark::State& state) {
    const std::string& dir = mapFile();
    for (auto _ : state) {
        auto map = native::mapfile::load(dir, "big");
        bool ready = map && map->pathFinder().hasTables();
        if (!ready) {
            state.SkipWithError("map file without its tables");
            break;
        }
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 20;
    state.counters["file_MB"] = double(std::filesystem::file_size(dir + "/big.map")) / double(1 << 20);
}
BENCHMARK(BM_PathSetupFromFile1024)->Unit(benchmark::kMillisecond);

// A map without tables: what the first path query costs on the frame (the grid; the tables are
// built off the main thread meanwhile, goal: no table work on the frame), and that build.
void BM_PathSetupOnFrameWithoutTables1024(benchmark::State& state) {
    World& w = world(1024);
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<native::LogicMap>("big", 1024, 1024, 48, 32);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                if (w.blocked[size_t(y) * 1024 + size_t(x)]) map->setLogicBlock(x, y, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(map->pathFinder().isFree(0, 0));
        state.PauseTiming();
        map->waitForPathTables();
        map.reset();
        state.ResumeTiming();
    }
}
// Each iteration waits for the table build (about a second), so a few iterations are enough.
BENCHMARK(BM_PathSetupOnFrameWithoutTables1024)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PathTablesBuildOffFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    World& w = world(n);
    for (auto _ : state) benchmark::DoNotOptimize(native::AstarPath::buildTables(n, n, w.blocked).landmarks);
}
BENCHMARK(BM_PathTablesBuildOffFrame)->Arg(1024)->Arg(2048)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
