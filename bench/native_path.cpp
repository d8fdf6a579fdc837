#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "native/AstarPath.h"

namespace {

struct World {
    native::AstarPath path;
    std::vector<std::pair<native::TilePos, native::TilePos>> pairs;
};

// 1024 x 1024 tiles, 20% blocked at random, and random pairs of free tiles.
World& world() {
    static World w = [] {
        World out;
        const int n = 1024;
        std::mt19937 rng(7);
        std::vector<uint8_t> blocked(size_t(n) * n);
        for (auto& b : blocked) b = rng() % 100 < 20 ? 1 : 0;
        out.path.setGrid(n, n, blocked);
        while (out.pairs.size() < 400) {
            native::TilePos a{int(rng() % n), int(rng() % n)}, b{int(rng() % n), int(rng() % n)};
            if (out.path.isFree(a.x, a.y) && out.path.isFree(b.x, b.y)) out.pairs.push_back({a, b});
        }
        return out;
    }();
    return w;
}

void BM_PathRandomPairs1024(benchmark::State& state) {
    World& w = world();
    std::vector<double> ms;
    size_t i = 0;
    int64_t expanded = 0, touched = 0;
    for (auto _ : state) {
        const auto& [a, b] = w.pairs[i++ % w.pairs.size()];
        auto t0 = std::chrono::steady_clock::now();
        bool found = w.path.findPath(a, b);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(found);
        expanded += w.path.lastExpanded();
        touched += int64_t(w.path.lastTouched());
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        state.counters["max_ms"] = ms.back();
        state.counters["expanded"] = double(expanded) / double(ms.size());
        state.counters["touched"] = double(touched) / double(ms.size());
    }
}
BENCHMARK(BM_PathRandomPairs1024)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_PathSetGrid1024(benchmark::State& state) {
    const int n = 1024;
    std::mt19937 rng(7);
    std::vector<uint8_t> blocked(size_t(n) * n);
    for (auto& b : blocked) b = rng() % 100 < 20 ? 1 : 0;
    native::AstarPath path;
    for (auto _ : state) path.setGrid(n, n, blocked);
}
BENCHMARK(BM_PathSetGrid1024)->Unit(benchmark::kMillisecond);

}  // namespace
