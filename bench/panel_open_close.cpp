// Opening and closing a panel of 300 widgets through the panel manager (goal: open <= 2 ms,
// close <= 1 ms).
#include <benchmark/benchmark.h>

#include "app/manager/LayerManager.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {

// 300 widgets: 100 rows of a background, a label and a button.
class BenchPanel : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        auto root = engine::ui::Widget::create();
        root->setContentSize({900, 560});
        for (int i = 0; i < 99; ++i) {
            auto bg = engine::ui::ImageView::create();
            bg->setName("bg" + std::to_string(i));
            bg->setPosition(20.f + (i % 10) * 88, 20.f + (i / 10) * 52);
            auto txt = engine::ui::Text::create();
            txt->setName("txt");
            bg->addChild(txt);
            auto btn = engine::ui::Button::create();
            btn->setName("btn");
            bg->addChild(btn);
            root->addChild(bg);
        }
        auto close = engine::ui::Button::create();
        close->setName("btn_close");
        root->addChild(close);
        auto a = engine::ui::Text::create();
        auto b = engine::ui::Text::create();
        root->addChild(a);
        root->addChild(b);
        return root;
    }
};

struct Stage {
    Stage() {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        lm = std::make_unique<LayerManager>(bus);
        platform::Json doc = {{"rows", {{"Panel_bench", {{"class", "BenchPanel"}, {"plist", ""}, {"layerLv", 2}}}}}};
        scene->addChild(lm->init(PanelRegistry::fromJson(doc)), 10);
    }
    ~Stage() {
        lm.reset();
        engine::director().reset();
    }
    EventBus bus;
    engine::ScenePtr scene;
    std::unique_ptr<LayerManager> lm;
};

void BM_PanelOpen(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    Stage s;
    for (auto _ : state) {
        Panel* p = s.lm->open("Panel_bench");
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        s.lm->close("Panel_bench", true);
        engine::director().step(1.0 / 60);
        state.ResumeTiming();
    }
}

void BM_PanelClose(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    Stage s;
    for (auto _ : state) {
        state.PauseTiming();
        s.lm->open("Panel_bench");
        state.ResumeTiming();
        // The close and its closing steps one tick later.
        s.lm->close("Panel_bench", true);
        engine::director().step(1.0 / 60);
    }
}

}  // namespace

CLIENT_REGISTER_PANEL(BenchPanel)

BENCHMARK(BM_PanelOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelClose)->Unit(benchmark::kMicrosecond);
