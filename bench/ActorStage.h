// The native game scene with 300 players walking about an open map of about one screen (30 x 26
// tiles of 48 x 32 pixels), so every one of them and its name plate is in view; shared by the
// frame benchmarks of the headless and the SDL backends.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "engine/Director.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/NetIds.h"
#include "native/SceneGame.h"
#include "native/ghost/GhostManager.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"

namespace bench {

class ActorStage {
public:
    static constexpr int kActors = 300;
    static constexpr int kWidth = 30, kHeight = 26;

    // Runs the scene on the director with the given backend.
    explicit ActorStage(engine::Renderer& renderer) : cc_(events_), ghosts_(cc_, events_) {
        for (uint16_t id : {native::msg::cNotifyMapMeet, native::msg::cNotifyCharacterLoad}) cc_.setNetMsgListen(id, true);
        cc_.setMap(std::make_unique<native::LogicMap>("bench", kWidth, kHeight, 48, 32));
        apply(testserver::Writer(native::msg::cNotifyCharacterLoad)
                  .u(1).z("主角").i(100).i(200).i(1).i(0).i(0).i(0).i(0).i(0).i(10).i(10).i(1).i(1).i(0).z("").i(0));
        for (int i = 0; i < kActors; ++i) {
            apply(testserver::Writer(native::msg::cNotifyMapMeet)
                      .i(100 + i).s(native::GHOST_PLAYER).z("玩家" + std::to_string(i)).z("").z("行会").i(30).i(100)
                      .i(1001).i(0).i(2001).i(0).i(0).s(int(2 + rng_() % (kWidth - 4))).s(int(2 + rng_() % (kHeight - 4))).b(4).i(100)
                      .i(100).b(0).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""));
        }
        auto& director = engine::director();
        director.reset();
        director.setRenderer(&renderer);
        scene_ = std::make_shared<native::SceneGame>(ghosts_, events_);
        director.runWithScene(scene_);
    }
    ~ActorStage() {
        auto& director = engine::director();
        director.endScene();
        director.setRenderer(nullptr);
        director.reset();
    }

    // Every actor takes a step every 36 frames (0.6 s), staggered, so all of them glide.
    void walk() {
        for (int i = frame_ % 36; i < kActors; i += 36) {
            native::NetGhost* g = cc_.getGhostByID(uint32_t(100 + i));
            int dir = int(rng_() % 8);
            int x = std::clamp(g->x() + native::kDirDX[dir], 1, kWidth - 2);
            int y = std::clamp(g->y() + native::kDirDY[dir], 1, kHeight - 2);
            apply(testserver::Writer(native::msg::cNotifyWalk).u(uint32_t(100 + i)).s(x).s(y).b(dir));
        }
        ++frame_;
    }
    void frame() { engine::director().step(1.0 / 60); }
    size_t views() const { return ghosts_.viewCount(); }

private:
    void apply(const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        cc_.handleMessage(b);
    }

    native::EventRegistry events_;
    native::NetCC cc_;
    native::CCGhostManager ghosts_;
    std::shared_ptr<native::SceneGame> scene_;
    std::mt19937 rng_{3};
    int frame_ = 0;
};

}  // namespace bench
