#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/Director.h"
#include "engine/render/HeadlessRenderer.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/NetIds.h"
#include "native/SceneGame.h"
#include "native/ghost/GhostManager.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"

namespace {

// 300 players walking about a 200 x 200 open map, each with its name plate, in the native game
// scene drawn by the headless backend; one iteration is one frame.
void BM_Frame300MovingActors(benchmark::State& state) {
    native::EventRegistry events;
    native::NetCC cc(events);
    native::CCGhostManager ghosts(cc, events);
    for (uint16_t id : {native::msg::cNotifyMapMeet, native::msg::cNotifyCharacterLoad}) cc.setNetMsgListen(id, true);
    cc.setMap(std::make_unique<native::LogicMap>("bench", 200, 200, 48, 32));
    auto apply = [&](const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        cc.handleMessage(b);
    };
    apply(testserver::Writer(native::msg::cNotifyCharacterLoad)
              .u(1).z("主角").i(100).i(200).i(1).i(0).i(0).i(0).i(0).i(0).i(10).i(10).i(1).i(1).i(0).z("").i(0));
    std::mt19937 rng(3);
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        apply(testserver::Writer(native::msg::cNotifyMapMeet)
                  .i(100 + i).s(native::GHOST_PLAYER).z("玩家" + std::to_string(i)).z("").z("行会").i(30).i(100)
                  .i(1001).i(0).i(2001).i(0).i(0).s(int(10 + rng() % 180)).s(int(10 + rng() % 180)).b(4).i(100).i(100)
                  .b(0).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""));
    }
    auto& director = engine::director();
    director.reset();
    engine::HeadlessRenderer renderer;
    director.setRenderer(&renderer);
    auto scene = std::make_shared<native::SceneGame>(ghosts, events);
    director.runWithScene(scene);
    const double dt = 1.0 / 60;
    int frame = 0;
    for (auto _ : state) {
        // Every actor takes a step every 36 frames (0.6 s), staggered, so all of them glide.
        state.PauseTiming();
        for (int i = frame % 36; i < n; i += 36) {
            native::NetGhost* g = cc.getGhostByID(uint32_t(100 + i));
            int dir = int(rng() % 8);
            int x = std::clamp(g->x() + native::kDirDX[dir], 1, 198), y = std::clamp(g->y() + native::kDirDY[dir], 1, 198);
            apply(testserver::Writer(native::msg::cNotifyWalk).u(uint32_t(100 + i)).s(x).s(y).b(dir));
        }
        state.ResumeTiming();
        director.step(dt);
        ++frame;
    }
    state.counters["draw_calls"] = renderer.drawCalls();
    state.counters["views"] = double(ghosts.viewCount());
    director.endScene();
    director.setRenderer(nullptr);
    director.reset();
}
BENCHMARK(BM_Frame300MovingActors)->Unit(benchmark::kMillisecond);

}  // namespace
