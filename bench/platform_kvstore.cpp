// The preference store's cost of one durable write: set a value and flush it.
#include "platform/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

std::string freshFolder() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("bench-kvstore-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

void SetAndFlush(benchmark::State& state) {
    const std::string dir = freshFolder();
    {
        platform::KeyValueStore store(dir + "/prefs.db");
        const std::string record(600, 'Q');  // about the size of a settings record in Base64
        int i = 0;
        for (auto _ : state) {
            store.setString(i % 2 ? "usrconf" : "role", record + std::to_string(i));
            benchmark::DoNotOptimize(store.flush());
            ++i;
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

// 10,000 set-and-flush operations; the time shown is per operation.
BENCHMARK(SetAndFlush)->Iterations(10000)->Unit(benchmark::kMicrosecond);
