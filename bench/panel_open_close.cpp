// Opening and closing panels through the panel manager: a made-up panel of 300 widgets (goal:
// open <= 2 ms, close <= 1 ms), and the settings screen from its JSON layout, drawn by the SDL
// renderer into an off-screen 1334 x 750 target so its textures and text are made and uploaded
// (goal: open and first frame <= 16 ms, close and next frame <= 4 ms). Run from the project folder
// (the layout is read from res/).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/session/UserConfig.h"
#include "app/panels/set/Panel_set.h"
#include "engine/render/OffscreenTarget.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"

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
    explicit Stage(engine::Renderer* renderer = nullptr) {
        engine::director().reset();
        if (renderer) engine::director().setRenderer(renderer);
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        lm = std::make_unique<LayerManager>(bus);
        platform::Json doc = {{"rows",
                               {{"Panel_bench", {{"class", "BenchPanel"}, {"plist", ""}, {"layerLv", 2}}},
                                {"Panel_set", {{"class", "Panel_set"}, {"plist", ""}, {"layerLv", 2}}}}}};
        scene->addChild(lm->init(PanelRegistry::fromJson(doc)), 10);
    }
    ~Stage() {
        lm.reset();
        engine::director().setRenderer(nullptr);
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

// The scratch folder goes when the stage does, after everything that writes into it.
struct ScratchFolder {
    ScratchFolder() : path(std::filesystem::temp_directory_path() / ("bench-settings-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// The settings screen's store and search paths: a scratch store (the newest, so the screen's), the
// project's res/.
struct SettingsStage {
    SettingsStage() {
        platform::setUserDefaultPath((dir.path / "preferences.db").string());
        saved = platform::fileUtils().searchPaths();
        platform::fileUtils().addSearchPath("res/", true);
    }
    ~SettingsStage() {
        platform::fileUtils().setSearchPaths(saved);
    }
    ScratchFolder dir;
    std::vector<std::string> saved;
    UserConfig config;
    engine::OffscreenTarget target{1334, 750};
};

void BM_SettingsOpenAndDraw(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    SettingsStage settings;
    Stage s(&settings.target.renderer());
    for (auto _ : state) {
        Panel* p = s.lm->open("Panel_set");
        if (!p) {
            state.SkipWithError("the settings screen did not open (run from the project folder)");
            break;
        }
        engine::director().step(1.0 / 60);
        state.PauseTiming();
        s.lm->close("Panel_set", true);
        engine::director().step(1.0 / 60);
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 16;
}

void BM_SettingsCloseAndDraw(benchmark::State& state) {
    platform::ScopedManualClock clock(0);
    SettingsStage settings;
    Stage s(&settings.target.renderer());
    for (auto _ : state) {
        state.PauseTiming();
        Panel* p = s.lm->open("Panel_set");
        engine::director().step(1.0 / 60);
        state.ResumeTiming();
        if (!p) {
            state.SkipWithError("the settings screen did not open (run from the project folder)");
            break;
        }
        s.lm->close("Panel_set", true);
        engine::director().step(1.0 / 60);
    }
    state.counters["goal_ms"] = 4;
}

}  // namespace

CLIENT_REGISTER_PANEL(BenchPanel)

BENCHMARK(BM_PanelOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsOpenAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsCloseAndDraw)->Unit(benchmark::kMillisecond);
