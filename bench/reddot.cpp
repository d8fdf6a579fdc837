// Red dots: the pass over the whole table when the bottom bar opens with every number on, and one
// number going off through controls that other numbers still need (the reference count).
#include <benchmark/benchmark.h>

#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "platform/Clock.h"

namespace {

// The table is loaded on the first call and kept until the program ends, so the bar, the manager
// and the benchmarks all walk the same data without loading it again.
const RedTable& table() {
    static const RedTable t = RedTable::load();
    return t;
}

// A main-screen bar with every control the table names on it by a plain name.
class BenchBar : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto root = engine::ui::Widget::create();
        root->setContentSize({900, 120});
        for (const auto& [id, p] : table().paths)
            for (const RedStep& s : p.steps) {
                // Steps on another panel are skipped, and so are steps whose node is not a plain
                // string, as those give no name to look a child up by.
                if (s.panel != panelName() || !s.node.is_string()) continue;
                const std::string name = s.node.get<std::string>();
                // Several paths can pass through one control; the first makes the widget and the
                // rest find it, so a name appears once on the bar.
                if (root->getChildByName(name)) continue;
                auto c = engine::ui::Widget::create();
                c->setName(name);
                c->setContentSize({80, 80});
                root->addChild(c);
            }
        return root;
    }
};

// Sets up the scene, the layer manager and the red-dot manager in that order, as each is handed
// the one before. The bus is declared first, so it outlives both managers that were given it.
struct Stage {
    Stage() {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        lm = std::make_unique<LayerManager>(bus);
        platform::Json rows = platform::Json::object();
        // Four panel names share one class; init asks panelName() to tell which controls belong on
        // it.
        for (const char* key : {"minibottom", "minitop", "miniself", "rightcenter"})
            rows[key] = {{"class", "BenchBar"}, {"plist", ""}, {"layerLv", 0}};
        scene->addChild(lm->init(PanelRegistry::fromJson({{"rows", rows}})), 10);
        red = std::make_unique<RedNodeManager>(&bus, lm.get(), table());
    }
    // The red-dot manager holds a raw pointer to the layer manager, so it must go first, and the
    // scene is dropped last.
    ~Stage() {
        red.reset();
        lm.reset();
        engine::director().reset();
    }
    EventBus bus;
    engine::ScenePtr scene;
    std::unique_ptr<LayerManager> lm;
    std::unique_ptr<RedNodeManager> red;
};

void BM_RedOpenPass(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    Stage s;
    for (const auto& [id, p] : table().paths) s.red->checkRedNode(id, true);
    for (auto _ : state) s.red->onPanelOpened("minibottom");
}

void BM_RedEntryOff(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    Stage s;
    // These numbers stay on for the whole run; only 24 is switched, and it is put back on with the
    // timer stopped so that each timed call has something to turn off.
    for (int id : {43, 44, 45, 46, 47, 48, 49, 50, 51}) s.red->checkRedNode(id, true);
    for (auto _ : state) {
        state.PauseTiming();
        s.red->checkRedNode(24, true);
        state.ResumeTiming();
        s.red->checkRedNode(24, false);
    }
}

}  // namespace

CLIENT_REGISTER_PANEL(BenchBar)
BENCHMARK(BM_RedOpenPass);
BENCHMARK(BM_RedEntryOff);
BENCHMARK_MAIN();
