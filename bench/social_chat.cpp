// The chat window's message list refreshed over a full history of 250 lines: every line filtered
// and drawn as markup, then the table of rich-text rows filled, its rows reused and a row laid out
// again only when its text changed. Each iteration adds one line first, so every shown row's text
// moves on by one (the worst case of a busy channel). Goal: at most 3 ms.
#include <benchmark/benchmark.h>

#include <deque>

#include "app/core/CString.h"
#include "app/net/NetRecords.h"
#include "app/panels/social/Panel_chat.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"

namespace {

NetChat lineOf(int i) {
    NetChat c;
    const std::string_view labels[] = {CString::str_chat_world, CString::str_chat_guild, CString::str_chat_private,
                                       CString::str_chat_shout};
    c.m_strType = std::string(labels[i % 4]);
    c.m_strName = "玩家" + std::to_string(i % 17);
    c.m_vip = i % 9;
    c.m_strMsg = "第" + std::to_string(i) + "句：魔龙教主刷新了 /wx ##木剑## <a href='event:local_goto_novice_2_3_noFeiXie'>新手村</a>";
    return c;
}

void BM_ChatRefresh250(benchmark::State& state) {
    engine::director().reset();
    auto scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    auto area = engine::ui::Layout::create();
    area->setContentSize({760, 440});
    scene->addChild(area);
    std::deque<NetChat> history;
    for (int i = 0; i < 250; ++i) history.push_back(lineOf(i));
    chatline::LineView view{.ownName = "我自己"};
    int next = 250;
    for (auto _ : state) {
        history.pop_front();
        history.push_back(lineOf(next++));
        const auto rows = Panel_chat::formatHistory(history, chatline::kAll, "", view);
        Panel_chat::fillList(area.get(), rows, 26);
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["goal_ms"] = 3;
    area->removeFromParent();
    engine::director().reset();
}
BENCHMARK(BM_ChatRefresh250)->Unit(benchmark::kMillisecond);

}  // namespace
