/*
 * Times three costs of a list view with 1,000 rows: laying it out again, filling it from empty,
 * and drawing a frame. The first two work on a list outside any scene, while the frame benchmark
 * needs the director, a scene and a headless renderer, and puts the director back when done.
 */
#include <benchmark/benchmark.h>

#include "engine/Director.h"
#include "engine/render/HeadlessRenderer.h"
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
    // The rows do not change between rounds, so each call lays out the same 1,000 items.
    for (auto _ : state) {
        list->refreshView();
        benchmark::DoNotOptimize(list->getInnerContainerSize());
    }
}
BENCHMARK(BM_ListViewRefresh1000)->Unit(benchmark::kMicrosecond);

// Filling a list with 1,000 new items and laying it out.
static void BM_ListViewFill1000(benchmark::State& state) {
    // The rows are made once, outside the timing, and handed to a new list each round; this vector
    // keeps them alive in between.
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
        // The rows must leave this list before the next round adds the same ones to another, and
        // the timer is stopped so that this is not counted as filling.
        list->removeAllItems();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListViewFill1000)->Unit(benchmark::kMicrosecond);

// One drawn frame of a 1,000-row list in its view (only the rows in view are visited).
static void BM_ListViewFrame1000(benchmark::State& state) {
    engine::director().reset();
    engine::HeadlessRenderer renderer;
    // The director is given the address of a local, so it has to be taken back before this
    // function returns.
    engine::director().setRenderer(&renderer);
    auto scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    auto list = ui::ListView::create();
    list->setContentSize({400, 600});
    // The view is 600 high and a row 60, so there is room for about ten of the thousand rows at
    // once.
    for (int i = 0; i < 1000; ++i) {
        auto row = ui::Layout::create();
        row->setContentSize({400, 60});
        row->setBackgroundColor({40, 40, 40});
        list->pushBackCustomItem(row);
    }
    scene->addChild(list);
    for (auto _ : state) engine::director().step(1.0 / 60);
    engine::director().setRenderer(nullptr);
    engine::director().reset();
}
BENCHMARK(BM_ListViewFrame1000)->Unit(benchmark::kMicrosecond);
