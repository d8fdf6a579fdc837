// A headless frame of display nodes: the draw paths of sprites, scale-nine sprites, labels and
// progress timers, which must not allocate per frame.
#include <benchmark/benchmark.h>

#include "engine/Director.h"
#include "engine/display/Label.h"
#include "engine/display/ProgressTimer.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/display/TextureCache.h"
#include "engine/render/HeadlessRenderer.h"

using namespace engine;

namespace {

// Each group of 100 holds 10 labels, 10 scale-nine sprites, 10 progress timers and 70 plain
// sprites, which makes 10,000 nodes besides the 100 groups.
void BM_HeadlessDisplayFrame(benchmark::State& state) {
    auto& d = director();
    d.reset();
    HeadlessRenderer renderer;
    d.setRenderer(&renderer);
    auto scene = Scene::create();
    d.runWithScene(scene);
    // A placeholder texture stands in for art: the draw path is the same.
    auto texture = TextureCache::instance().addImage("bench/none.png");
    int made = 0;
    for (int g = 0; g < 100; ++g) {
        auto group = Node::create();
        // Groups form a 10 by 10 grid: group 37 stands at x = 7 * 130 = 910 and y = 3 * 75 = 225.
        group->setPosition(float(g % 10) * 130, float(g / 10) * 75);
        scene->addChild(group);
        for (int i = 0; i < 100; ++i) {
            NodePtr n;
            switch (i % 10) {
                case 0: n = Label::createWithTTF("物品" + std::to_string(i), "", 16); break;
                case 1: n = Scale9Sprite::createWithSpriteFrame(SpriteFrame::fromTexture(texture), {}); break;
                case 2: {
                    auto p = ProgressTimer::create(Sprite::createWithTexture(texture));
                    // i is 2, 12 and so on up to 92 here, so the timers of a group are filled to
                    // different degrees.
                    p->setPercentage(float(i));
                    n = p;
                    break;
                }
                default: n = Sprite::createWithTexture(texture); break;
            }
            n->setPosition(float(i % 10) * 13, float(i / 10) * 7);
            group->addChild(n);
            ++made;
        }
    }
    // One untimed frame keeps first-frame work out of the measurement.
    d.step(1.0 / 60);
    for (auto _ : state) d.step(1.0 / 60);
    state.counters["nodes"] = made;
    // The inverted rate is time divided by frames times nodes: a 1 ms frame of 10,000 nodes shows
    // as 100 ns.
    state.counters["ns_per_node"] = benchmark::Counter(
        double(state.iterations()) * made, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    d.reset();
    // The cache is shared by the whole process, so it is emptied for whatever runs next.
    TextureCache::instance().removeAllTextures();
}
BENCHMARK(BM_HeadlessDisplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
