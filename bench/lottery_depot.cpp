// The treasure hunt's depot from its JSON layout: the rebuild that follows an item change (all 300
// positions on the large page view, the cells of the pages shown drawn). Goal: at most 3 ms. Run
// from the project folder (the layout is read from res/).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/panels/lottery/Panel_lottery_depot.h"
#include "app/ui/Com_pageViewLarge.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "platform/Files.h"

namespace {

void BM_LotteryDepotRebuild(benchmark::State& state) {
    engine::director().reset();
    auto scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    const std::vector<std::string> saved = platform::fileUtils().searchPaths();
    platform::fileUtils().addSearchPath("res/", true);
    auto root = engine::layout::LoadWidget("uilayout/UI_lottery_depot.csb");
    if (!root) {
        state.SkipWithError("no layout UI_lottery_depot (run from the project folder)");
        return;
    }
    scene->addChild(root);
    auto* w = dynamic_cast<engine::ui::Widget*>(root.get());
    Panel_lottery_depot::drawPages(w);
    for (auto _ : state) {
        auto grid = Panel_lottery_depot::drawPages(w);
        benchmark::DoNotOptimize(grid.get());
    }
    state.counters["goal_ms"] = 3;
    root->removeFromParent();
    platform::fileUtils().setSearchPaths(saved);
    engine::director().reset();
}
BENCHMARK(BM_LotteryDepotRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
