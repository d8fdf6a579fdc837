// Text measurement is on the hot path of rich text and long lists: measure and wrap with warm
// glyph caches, and the cost of laying out a label.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/display/Font.h"
#include "engine/display/Label.h"

namespace {

const char* kParagraph =
    "【系统】恭喜玩家在沙城争霸中获得了屠龙宝刀，攻击力 +128，"
    "reaching level 60 with the Dragon Slayer blade! 全服玩家均可前往主城领取奖励。";

void BM_MeasureLine(benchmark::State& state) {
    auto font = engine::Font::get("", 20);
    font->measureLine(kParagraph);
    for (auto _ : state) benchmark::DoNotOptimize(font->measureLine(kParagraph));
}
BENCHMARK(BM_MeasureLine);

void BM_WrapParagraph(benchmark::State& state) {
    auto font = engine::Font::get("", 20);
    std::vector<engine::TextLine> lines;
    engine::wrapText(*font, kParagraph, 300, lines);
    for (auto _ : state) {
        engine::wrapText(*font, kParagraph, 300, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_WrapParagraph);

void BM_MeasureWrapped(benchmark::State& state) {
    auto font = engine::Font::get("", 20);
    for (auto _ : state) benchmark::DoNotOptimize(engine::measureText(*font, kParagraph, 300));
}
BENCHMARK(BM_MeasureWrapped);

void BM_LabelSetString(benchmark::State& state) {
    auto label = engine::Label::createWithTTF("", "", 20, {300, 0});
    bool flip = false;
    for (auto _ : state) {
        label->setString(flip ? kParagraph : "背包已满");
        flip = !flip;
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_LabelSetString);

}  // namespace

#include "engine/display/TextBlock.h"
#include "engine/render/OffscreenTarget.h"

namespace {

// Drawing labels whose text did not change reuses their rendered images: the cost per frame is
// the textured quads, not rasterising.
void BM_DrawCachedTextBlocks(benchmark::State& state) {
    engine::OffscreenTarget target(1334, 750);
    std::vector<engine::TextBlock> blocks(100);
    engine::TextStyle st;
    st.fontSize = 18;
    st.outline = 1;
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i].set("物品" + std::to_string(i) + " x99", st);
    auto& r = target.renderer();
    auto frame = [&] {
        r.beginFrame({0, 0, 0, 255});
        for (size_t i = 0; i < blocks.size(); ++i)
            r.drawText(engine::AffineTransform::identity(), blocks[i], {float(i % 10) * 130, float(i / 10) * 70}, {});
        r.endFrame();
    };
    frame();  // rasterise once
    for (auto _ : state) frame();
    state.counters["labels"] = double(blocks.size());
}
BENCHMARK(BM_DrawCachedTextBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
