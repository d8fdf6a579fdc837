/*
 * Times how long a 500-widget screen takes to open, as a whole and in parts. A layout document is
 * generated once into a temporary folder that is added to the file search path, and every
 * benchmark calls fixture() first so that the document exists. The warm load reuses the kept
 * description, the cold load clears it before each round, and two more time parsing and building
 * alone. Widget trees are freed with the timer paused, so teardown is not counted.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Files.h"
#include "platform/Json.h"

using namespace engine;

namespace {

// A screen of 500 widgets: 50 rows, each a layout holding a picture, two texts, a button, a
// loading bar, a check box, a text field, a slider and a rich text.
std::string writeLayout() {
    platform::Json rows = platform::Json::array();
    // Each row is one layout with nine children, ten widgets in all, so 50 rows make the 500; the
    // root layout comes on top of that.
    for (int r = 0; r < 50; ++r) {
        platform::Json kids = platform::Json::array();
        kids.push_back({{"kind", "ImageView"}, {"name", "img_icon"}, {"position", {30, 30}},
                        {"props", {{"texture", {{"frame", "img_itemBg.png"}}}}}});
        kids.push_back({{"kind", "Text"}, {"name", "txt_name"}, {"position", {80, 40}},
                        {"props", {{"text", "屠龙宝刀"}, {"fontSize", 20}, {"textColor", "#FFCC00"}}}});
        kids.push_back({{"kind", "Text"}, {"name", "txt_desc"}, {"position", {80, 15}},
                        {"props", {{"text", "攻击 +120"}, {"fontSize", 16}}}});
        kids.push_back({{"kind", "Button"}, {"name", "btn_use"}, {"position", {400, 30}}, {"size", {100, 40}},
                        {"props", {{"title", "使用"}, {"normal", {{"frame", "btn_normal.png"}}}, {"scale9", true}}}});
        kids.push_back({{"kind", "LoadingBar"}, {"name", "bar_exp"}, {"position", {250, 10}},
                        {"props", {{"texture", {{"frame", "bar.png"}}}, {"percent", 40}}}});
        kids.push_back({{"kind", "CheckBox"}, {"name", "chk"}, {"position", {520, 30}},
                        {"props", {{"background", {{"frame", "chk_bg.png"}}}, {"cross", {{"frame", "chk_x.png"}}}}}});
        kids.push_back({{"kind", "TextField"}, {"name", "input"}, {"position", {600, 30}}, {"size", {100, 30}},
                        {"props", {{"placeholder", "数量"}, {"maxLength", 4}}}});
        kids.push_back({{"kind", "Slider"}, {"name", "slider"}, {"position", {700, 30}}, {"props", {{"percent", 10}}}});
        kids.push_back({{"kind", "RichText"}, {"name", "rich"}, {"position", {760, 10}}, {"size", {200, 60}},
                        {"props", {{"markup", "<font color='#00FF00'>绿色</font>文字"}}}});
        // Rows are 60 high and stacked without gaps: row 49 starts at 2940 and ends at 3000, which
        // is the height given to the root below. A change to the row count or height needs the
        // root's size changed too.
        rows.push_back({{"kind", "Layout"}, {"name", "row_" + std::to_string(r)}, {"size", {960, 60}},
                        {"position", {0, 60 * r}}, {"children", kids}});
    }
    platform::Json doc = {{"version", 1},
                          {"root", {{"kind", "Layout"}, {"name", "UI_bench"}, {"size", {960, 3000}}, {"children", rows}}}};
    // The process id keeps two runs at the same time from writing or deleting each other's folder.
    // The closing slash matters, because file names are appended to this string directly.
    std::string dir = std::filesystem::temp_directory_path().string() + "/widgets_bench_" + std::to_string(::getpid()) + "/";
    platform::writeFile(dir + "uilayout/UI_bench.json", doc.dump());
    // Without this the relative name uilayout/UI_bench used by the benchmarks would not lead to
    // the temporary folder.
    platform::fileUtils().addSearchPath(dir, true);
    return dir;
}

// Owns the temporary folder: the member's initialiser writes it and the destructor deletes it with
// everything inside.
struct Fixture {
    std::string dir = writeLayout();
    ~Fixture() { std::filesystem::remove_all(dir); }
};

// The static is built by whichever benchmark runs first, so any of them can be run alone through a
// filter; the folder is removed at normal program exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace

// The request of a screen opened again: find the file, see it unchanged, build the 500 widgets.
static void BM_LoadWidget500(benchmark::State& state) {
    fixture();
    // Loading the description here, ahead of the loop, also means the first timed round already
    // finds it kept.
    size_t widgets = layout::loadLayoutDesc("uilayout/UI_bench.csb")->countWidgets();
    for (auto _ : state) {
        auto root = layout::LoadWidget("uilayout/UI_bench.csb");
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(widgets);
}
BENCHMARK(BM_LoadWidget500)->Unit(benchmark::kMillisecond);

// The first opening: the file is read and checked as well.
static void BM_LoadWidget500Cold(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        layout::clearLayoutCache();  // freeing the kept description is not part of the load
        state.ResumeTiming();
        auto root = layout::LoadWidget("uilayout/UI_bench.csb");
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadWidget500Cold)->Unit(benchmark::kMillisecond);

// The parts: checking the document, and building widgets from a checked description.
static void BM_ParseLayout500(benchmark::State& state) {
    fixture();
    // The text is read before the loop, so only parsing is timed. The result is dereferenced
    // unchecked, which relies on fixture() having written the file.
    std::string text = *platform::fileUtils().getContents("uilayout/UI_bench.json");
    for (auto _ : state) benchmark::DoNotOptimize(layout::parseLayout(text, "bench"));
}
BENCHMARK(BM_ParseLayout500)->Unit(benchmark::kMillisecond);

static void BM_BuildWidgets500(benchmark::State& state) {
    fixture();
    // One description serves every round; it is held here for as long as widgets are built from
    // it.
    auto desc = layout::loadLayoutDesc("uilayout/UI_bench.csb");
    for (auto _ : state) {
        auto root = layout::buildWidget(*desc);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildWidgets500)->Unit(benchmark::kMillisecond);

