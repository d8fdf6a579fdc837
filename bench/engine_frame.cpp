/*
 * Times a whole director step over a large two-level node tree on the headless renderer, with a
 * tenth of the boxes animated. The tree is built once outside the timed loop; each pass then
 * advances the actions by a sixtieth of a second and draws the boxes.
 */
#include <benchmark/benchmark.h>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/render/HeadlessRenderer.h"

using namespace engine;

namespace {

// A node that draws one rectangle, so the frame includes the drawing calls.
class Box : public Node {
public:
    void draw(Renderer& r, const AffineTransform& world) override {
        r.fillRect(world, {0, 0, getContentSize().width, getContentSize().height},
                   Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }
};

// One headless frame of 10,000 nodes (100 groups of 100), 1,000 of them running actions.
void BM_HeadlessFrame(benchmark::State& state) {
    const int groups = 100, perGroup = 100, animated = 1000;
    auto& d = director();
    d.reset();
    HeadlessRenderer renderer;
    d.setRenderer(&renderer);
    auto scene = Scene::create();
    d.runWithScene(scene);
    int made = 0, running = 0;
    for (int g = 0; g < groups; ++g) {
        auto group = Node::create();
        group->setPosition(float(g % 10) * 120, float(g / 10) * 70);
        group->setCascadeOpacityEnabled(true);
        scene->addChild(group, g % 3);
        for (int i = 0; i < perGroup; ++i) {
            auto box = std::make_shared<Box>();
            box->setContentSize(10, 10);
            box->setAnchorPoint({0.5f, 0.5f});
            box->setPosition(float(i % 10) * 12, float(i / 10) * 7);
            group->addChild(box, i % 5);
            ++made;
            // The stride is 100 / (1000 / 100) = 10, so boxes 0, 10, up to 90 of each group are
            // animated. Keep animated between 100 and 10,000, or an integer division gives a zero
            // divisor.
            if (running < animated && i % (perGroup / (animated / groups)) == 0) {
                auto move = MoveBy::create(0.5, {5, 0});
                // One cycle lasts 0.5 + 0.5 + 0.25 = 1.25 s, or 75 frames; the two moves cancel
                // out while the rotation adds up.
                box->runAction(RepeatForever::create(Sequence::create(
                    {EaseAction::create(move, EaseKind::SineInOut), move->reverse(), RotateBy::create(0.25, 15)})));
                ++running;
            }
        }
    }
    for (auto _ : state) d.step(1.0 / 60);
    state.counters["nodes"] = made;
    // Asked of the manager, so actions that ended early would show as fewer than 1,000.
    state.counters["actions"] = double(d.actionManager().numberOfRunningActions());
    // Time per node of one frame (shown in ns).
    state.counters["ns_per_node"] = benchmark::Counter(
        double(state.iterations()) * made, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    d.reset();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
