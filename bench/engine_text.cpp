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
