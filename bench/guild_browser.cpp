// The guild browser over 500 guilds, from its JSON layout: a redraw (the list sorted in place and
// the page view refilled on the page shown) and a page turn (the next page's rows drawn). Goal: at
// most 2 ms each. Run from the project folder (the layout is read from res/).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/panels/guild/GuildLists.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Files.h"

namespace {

constexpr guild::RowPages kPages{"page_guild", "txt_page", "btn_left", "btn_right", 8, false};

std::vector<NetGuild> guilds(int n) {
    std::vector<NetGuild> out;
    for (int i = 0; i < n; ++i) {
        NetGuild g;
        g.mName = "公会" + std::to_string(i * 7919 % n);
        g.mLeader = i % 50 ? "会长" + std::to_string(i) : "";
        g.mLevelGuild = i % 13;
        g.mMemberNumber = i % 41 + 1;
        g.mGuildMaxMember = 50;
        g.entering = i % 97 == 0;
        out.push_back(std::move(g));
    }
    return out;
}

struct Browser {
    Browser() {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        saved = platform::fileUtils().searchPaths();
        platform::fileUtils().addSearchPath("res/", true);
        root = engine::layout::LoadWidget("uilayout/UI_guild_all.csb");
        if (root) scene->addChild(root);
    }
    ~Browser() {
        if (root) root->removeFromParent();
        platform::fileUtils().setSearchPaths(saved);
        engine::director().reset();
    }
    guild::GuildAt at() {
        return [this](size_t i) { return i < list.size() ? &list[i] : nullptr; };
    }
    engine::ScenePtr scene;
    engine::NodePtr root;
    std::vector<std::string> saved;
    std::vector<NetGuild> list = guilds(500);
};

void BM_GuildBrowserRedraw500(benchmark::State& state) {
    Browser b;
    if (!b.root) {
        state.SkipWithError("no layout UI_guild_all (run from the project folder)");
        return;
    }
    guild::drawGuildList(b.root.get(), kPages, b.list, true, b.at());
    for (auto _ : state) {
        // Another order each time, so the sort has work to do.
        std::swap(b.list.front(), b.list.back());
        auto grid = guild::drawGuildList(b.root.get(), kPages, b.list, true, b.at());
        benchmark::DoNotOptimize(grid.get());
    }
    state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_GuildBrowserRedraw500)->Unit(benchmark::kMillisecond);

void BM_GuildBrowserPageTurn500(benchmark::State& state) {
    Browser b;
    if (!b.root) {
        state.SkipWithError("no layout UI_guild_all (run from the project folder)");
        return;
    }
    auto grid = guild::drawGuildList(b.root.get(), kPages, b.list, true, b.at());
    const int pages = grid ? grid->getTotalPage().value_or(1) : 1;
    int page = 1;
    for (auto _ : state) {
        page = page % pages + 1;
        grid->jumpToPage(page);
        guild::showPageLabel(b.root.get(), kPages);
    }
    state.counters["pages"] = pages;
    state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_GuildBrowserPageTurn500)->Unit(benchmark::kMillisecond);

}  // namespace
