#include <benchmark/benchmark.h>

#include "engine/richtext/FontMeasurer.h"
#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// 200 lines of mixed chat-like markup: coloured and sized runs, an item box with its link,
// Latin words and Chinese text, separated by line breaks.
std::string markup200() {
    std::string m;
    for (int i = 0; i < 200; ++i) {
        m += "<font color='#FFD700'>[世界]</font><font color='#00FF00' size='18'>玩家" + std::to_string(i) +
             "</font>：出售<img w='25' h='25' cue='item_屠龙刀'/><a href='tips_屠龙刀'> 屠龙刀 </a>"
             "price 100 gold，有意者私聊<br/>";
    }
    return m;
}

}  // namespace

// Reading the markup and breaking it into lines in a 400-wide box with real font metrics.
static void BM_RichTextLayout200Lines(benchmark::State& state) {
    const std::string m = markup200();
    richtext::LayoutParams p;
    p.width = 400;
    p.fontSize = 20;
    size_t lines = 0;
    for (auto _ : state) {
        auto els = richtext::parseMarkup(m);
        auto layout = richtext::layoutElements(els, p, richtext::FontMeasurer::shared());
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout.height);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_RichTextLayout200Lines)->Unit(benchmark::kMillisecond);

// The same through the widget, which also makes one element node per laid-out piece.
static void BM_RichTextWidget200Lines(benchmark::State& state) {
    const std::string m = markup200();
    auto rt = ui::RichText::create();
    rt->setBoxSize({400, 0});
    rt->setFontSize(20);
    for (auto _ : state) {
        rt->setString(m);
        benchmark::DoNotOptimize(rt->getRealHeight());
    }
    state.counters["elements"] = double(rt->getElements().size());
}
BENCHMARK(BM_RichTextWidget200Lines)->Unit(benchmark::kMillisecond);
