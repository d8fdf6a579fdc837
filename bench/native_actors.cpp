// One frame of the native game scene with 300 walking players and their name plates: drawn by
// the headless backend (the engine's share of a frame), by the SDL renderer into an off-screen
// 1334 x 750 target, and in a 1334 x 750 window of the desktop loop, presented (goal: at most
// 4 ms each). The off-screen target is SDL's software renderer on a memory surface: it needs no
// display, no window and no video driver; the window needs a display (Xvfb will do) and is
// skipped without one.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ActorStage.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/OffscreenTarget.h"

namespace {

template <class Draw>
void runFrames(benchmark::State& state, bench::ActorStage& stage, Draw&& counters) {
    for (auto _ : state) {
        state.PauseTiming();
        stage.walk();
        state.ResumeTiming();
        stage.frame();
    }
    counters();
    state.counters["views"] = double(stage.views());
}

void BM_Frame300MovingActors(benchmark::State& state) {
    engine::HeadlessRenderer renderer;
    bench::ActorStage stage(renderer);
    runFrames(state, stage, [&] { state.counters["draw_calls"] = renderer.drawCalls(); });
}
BENCHMARK(BM_Frame300MovingActors)->Unit(benchmark::kMillisecond);

void BM_SdlFrame300Actors1334x750(benchmark::State& state) {
    engine::OffscreenTarget target(1334, 750);
    if (!target.ok()) {
        state.SkipWithError("no off-screen SDL renderer");
        return;
    }
    bench::ActorStage stage(target.renderer());
    stage.frame();  // textures and name plates uploaded once
    if (const char* shot = std::getenv("BENCH_SHOT")) target.renderer().saveScreenshot(shot);
    runFrames(state, stage, [&] { state.counters["goal_ms"] = 4; });
}
BENCHMARK(BM_SdlFrame300Actors1334x750)->Unit(benchmark::kMillisecond);

void BM_SdlWindowFrame300Actors(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::DesktopOptions options;
    options.title = "bench";
    engine::DesktopLoop loop(options);
    if (!loop.open()) {
        state.SkipWithError("no SDL window");
        return;
    }
    bench::ActorStage stage(*engine::director().getRenderer());
    stage.frame();
    runFrames(state, stage, [&] {});
    state.SetLabel(loop.rendererName());
}
BENCHMARK(BM_SdlWindowFrame300Actors)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
