#include <benchmark/benchmark.h>

#include "engine/ui/ListView.h"

using namespace engine;

// Laying out a list of 1,000 items again (the refresh after items change).
static void BM_ListViewRefresh1000(benchmark::State& state) {
    auto list = ui::ListView::create();
    list->setContentSize({400, 600});
    list->setItemsMargin(4);
    for (int i = 0; i < 1000; ++i) {
        auto row = ui::Layout::create();
        row->setContentSize({400, 60});
        list->pushBackCustomItem(row);
    }
    for (auto _ : state) {
        list->refreshView();
        benchmark::DoNotOptimize(list->getInnerContainerSize());
    }
}
BENCHMARK(BM_ListViewRefresh1000)->Unit(benchmark::kMicrosecond);

// Filling a list with 1,000 new items and laying it out.
static void BM_ListViewFill1000(benchmark::State& state) {
    std::vector<std::shared_ptr<ui::Layout>> rows;
    for (int i = 0; i < 1000; ++i) {
        auto row = ui::Layout::create();
        row->setContentSize({400, 60});
        rows.push_back(row);
    }
    for (auto _ : state) {
        auto list = ui::ListView::create();
        list->setContentSize({400, 600});
        for (auto& r : rows) list->pushBackCustomItem(r);
        list->refreshView();
        benchmark::DoNotOptimize(list->getInnerContainerSize());
        state.PauseTiming();
        list->removeAllItems();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListViewFill1000)->Unit(benchmark::kMicrosecond);
