/*
 * Compares building a long item list from nothing with giving new data to one that exists. A World
 * supplies the running scene and the global item source; the lists hold only item positions, and
 * the render callback passes each position to its cell. Both benchmarks step the director after
 * Com_listView::create, so work left for the next frame is timed too.
 */
#include <benchmark/benchmark.h>

#include "app/services/KitHost.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/ListView.h"

namespace {

// Create it before any list and keep it alive while cells may look up items. It takes over the
// global director and item source, so two must not exist at once.
struct World {
    std::map<int, NetItem> items;
    std::map<int, ItemDef> defs;
    EventBus bus;
    World() {
        engine::director().reset();
        engine::director().runWithScene(engine::Scene::create());
        for (int i = 0; i < 2000; ++i) {
            // Position 7, for example, holds type 100007 with a count of 8.
            ItemDef d;
            d.mTypeID = 100000 + i;
            d.mName = "item" + std::to_string(i);
            d.mIconID = i;
            defs[d.mTypeID] = d;
            NetItem n;
            n.position = i;
            n.mTypeID = d.mTypeID;
            n.mNumber = i + 1;
            items[i] = n;
        }
        setItemSource(std::make_shared<Source>(*this));
    }
    struct Source : ItemSource {
        explicit Source(World& w) : w(w) {}
        const NetItem* netItem(int p) override {
            auto it = w.items.find(p);
            // The pointer leads into the map and stays valid until that entry is erased; an
            // unknown position gives null.
            return it == w.items.end() ? nullptr : &it->second;
        }
        const ItemDef* itemDefById(int id) override {
            auto it = w.defs.find(id);
            return it == w.defs.end() ? nullptr : &it->second;
        }
        EventBus* bus() override { return &w.bus; }
        World& w;
    };
    ~World() {
        // The source refers to this World, so it is removed before the maps and the bus are
        // destroyed.
        setItemSource(nullptr);
        engine::director().reset();
    }
};

// Wraps at the 2,000 items: with n = 2000 and offset 1 the result is 1 to 1999, then 0.
platform::Json positions(int n, int offset) {
    auto a = platform::Json::array();
    for (int i = 0; i < n; ++i) a.push_back((i + offset) % 2000);
    return a;
}

// Needs a running scene, which the World constructor provides.
std::shared_ptr<engine::ui::ListView> makeList() {
    auto l = engine::ui::ListView::create();
    l->setContentSize({500, 400});
    engine::director().getRunningScene()->addChild(l);
    return l;
}

void render(engine::ui::Widget* cell, const platform::Json& pos, int, Com_listView&) {
    if (auto* c = asItemCell(cell)) c->setPos(pos);
}

// Builds a list of 2,000 position cells (5 per row) and lets the second batch draw.
void BM_ListViewBuild2000(benchmark::State& state) {
    World w;
    auto data = positions(2000, 0);
    for (auto _ : state) {
        auto l = makeList();
        auto model = Com_item::create();
        ListViewOptions o;
        // The options hold a raw pointer, so the local model must stay alive while the list is
        // built.
        o.itemModel = model.get();
        o.repeatY = 5;
        Com_listView::create(l.get(), data, o, render);
        engine::director().step(0.02);
        benchmark::DoNotOptimize(l->getItemCount());
        // Detached on each pass, or the scene would keep the old lists and every later step would
        // cost more.
        l->removeFromParent();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ListViewBuild2000)->Unit(benchmark::kMillisecond);

// Rebinds an already built list of 2,000 cells with new data (the screen refresh path).
void BM_ListViewRebind2000(benchmark::State& state) {
    World w;
    auto l = makeList();
    auto model = Com_item::create();
    ListViewOptions o;
    o.itemModel = model.get();
    o.repeatY = 5;
    Com_listView::create(l.get(), positions(2000, 0), o, render);
    engine::director().step(0.02);
    int offset = 1;
    for (auto _ : state) {
        // The growing offset gives each cell a different position from the pass before, so no
        // rebind repeats the same data.
        Com_listView::create(l.get(), positions(2000, offset++), {}, render);
        engine::director().step(0.02);
        benchmark::DoNotOptimize(l->getItemCount());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_ListViewRebind2000)->Unit(benchmark::kMillisecond);

}  // namespace


