// A hot update of a 24 MB package off the frame: the frames that poll the transfer (its file is
// synced to disk on a worker) and those while the package is checked and unpacked on another
// stay short. Goal for both worst frames: 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "platform/AssetUpdater.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/MainQueue.h"
#include "testserver/web/UpdateStandIn.h"

namespace {

std::string noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0x3F);  // compresses, but not to nothing
    return s;
}

void BM_LargePackageUpdate(benchmark::State& state) {
    testserver::UpdateStandIn web;
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 24; ++i) entries.emplace_back("res/big" + std::to_string(i) + ".bin", noise(1 << 20, i));
    web.setPass("pass", "2", false, {{"res/pack.zip", {testserver::UpdateStandIn::zip(entries), true}}});
    const std::string dir = (std::filesystem::temp_directory_path() / "bench-update").string() + "/";
    double worstMs = 0, worstDownloadMs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        platform::removeDirectory(dir);
        platform::AssetUpdater::Config c;
        c.packageUrl = web.baseUrl() + "/pass/";
        c.localManifestText = R"({"version":"1","assets":{}})";
        c.storagePath = dir + "store";
        c.installPath = dir + "store/update";
        c.versionFileName = "version.json";
        c.manifestFileName = "project.manifest";
        auto u = platform::AssetUpdater::create(c, platform::httpClient());
        bool done = false, downloaded = false;
        u->setListener([&](const platform::AssetUpdater::EventData& e) {
            using E = platform::AssetUpdater::Event;
            if (e.code == E::NewVersionFound) u->update();
            // From here the package is checked and unpacked on the worker.
            if (e.code == E::Progress && e.assetId == "res/pack.zip" && e.percent >= 100) downloaded = true;
            if (e.code != E::NewVersionFound && e.code != E::Progress && e.code != E::FileUpdated) done = true;
        });
        u->checkUpdate();
        while (!done) {
            // The frames until the transfer has ended (its file synced on a worker) belong to it.
            const bool checking = downloaded && platform::httpClient().pending() == 0;
            const auto t0 = std::chrono::steady_clock::now();
            platform::pollServices();  // one frame's share of the work
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            double& worst = checking ? worstMs : worstDownloadMs;
            worst = std::max(worst, ms);
            ++frames;
            if (platform::httpClient().pending() > 0)
                platform::httpClient().wait(2);
            else
                platform::mainQueue().wait(2);
        }
        u->join();
    }
    platform::removeDirectory(dir);
    // Frames while the package is checked and unpacked; the transfer's own frames apart.
    state.counters["goal_download_frame_ms"] = 16;
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["worst_download_frame_ms"] = worstDownloadMs;
    state.counters["goal_frame_ms"] = 16;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LargePackageUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
