// How long the build's art step takes: every picture the layouts and the manifest name, the
// sprite sheet, and the ground tiles and minimaps of the shipped maps; and one ground tile alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cairo.h>

#include <filesystem>

#include "Generate.h"
#include "Ground.h"
#include "native/map/MapFormat.h"
#include "SourceDir.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

void BM_GenerateAll(benchmark::State& state) {
    artgen::Options o;
    o.res = testenv::sourceDir() + "/res";
    o.manifest = testenv::sourceDir() + "/tools/artgen/names.txt";
    o.out = std::filesystem::temp_directory_path() / ("bench_artgen_" + std::to_string(::getpid()));
    o.font = kFont;
    for (auto _ : state) {
        artgen::Report r = artgen::generate(o);
        benchmark::DoNotOptimize(r.files);
        state.counters["files"] = r.files + r.groundTiles + r.minimaps;
    }
    std::filesystem::remove_all(o.out);
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroundTile(benchmark::State& state) {
    auto map = native::mapfile::load(testenv::sourceDir() + "/res/map", "field");
    if (!map) {
        state.SkipWithError("field map missing");
        return;
    }
    artgen::Face face(kFont);
    const artgen::GroundPlan plan(*map);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, artgen::kGroundTile, artgen::kGroundTile);
    for (auto _ : state) artgen::drawGroundTile(s, *map, plan, 2, 3, face);
    cairo_surface_destroy(s);
}
BENCHMARK(BM_GroundTile)->Unit(benchmark::kMillisecond);

}  // namespace
