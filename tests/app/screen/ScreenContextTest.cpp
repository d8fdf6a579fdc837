#include "app/screen/ScreenContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "../net/FakeSocket.h"
#include "../net/NetServices.h"
#include "SourceDir.h"
#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"

namespace fs = std::filesystem;

namespace {

// A network client on a recording socket, outside any session.
struct Client {
    FakeSocket socket;
    NetClient net{socket};
    screen::NetViews views{&net};
};

}  // namespace

// The screens reach the game through their context only: no screen file includes the network
// client's or the session's header, and none asks the live session itself.
TEST(ScreenContext, NoScreenIncludesTheClientOrTheSessionOrAsksTheLiveSession) {
    const fs::path root = fs::path(testenv::sourceDir()) / "src/app/panels";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    // Lines are compared without their blanks, so spacing does not hide a use.
    const char* banned[] = {"#include\"app/net/NetClient.h\"", "#include\"app/session/Session.h\"", "Session::current("};
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        ++files;
        for (std::string line; std::getline(in, line);) {
            std::erase_if(line, [](unsigned char c) { return std::isspace(c); });
            for (const char* b : banned)
                EXPECT_EQ(line.find(b), std::string::npos) << fs::relative(entry.path(), root).string() << ": " << b;
        }
    }
    EXPECT_GT(files, 100) << "the screens' folder was not read";
}

TEST(ScreenContext, NoClientWithoutASessionAndTheSessionsOwnValuesWithOne) {
    {
        ASSERT_EQ(Session::current(), nullptr);
        EXPECT_FALSE(screen::ctx().net());
        EXPECT_EQ(screen::ctx().panels(), nullptr);
        EXPECT_EQ(screen::ctx().redDots(), nullptr);
        EXPECT_EQ(screen::ctx().vars(), nullptr);
        EXPECT_FALSE(screen::ctx().isPhone());
    }
    nettest::Services live;
    live.session.gameVars().viplevel = 7;
    // The screens' context is that of the session whose panel framework shows them.
    EventBus bus;
    LayerManager lm(bus, &live.session);
    ASSERT_NE(screen::ctx().vars(), nullptr);
    EXPECT_EQ(screen::ctx().vars()->viplevel, 7);
    EXPECT_FALSE(screen::ctx().net()) << "a bare session has no network client";
    EXPECT_FALSE(screen::NetViews()) << "an empty handle";
}

// Each panel manager hands its screens its own session; the free helpers reach that of the
// manager built last, and a manager of no session gives an empty context.
TEST(ScreenContext, TheContextIsThatOfThePanelManagersSession) {
    nettest::Services first;
    first.session.gameVars().viplevel = 1;
    EventBus bus;
    LayerManager firstPanels(bus, &first.session);
    {
        nettest::Services second;
        second.session.gameVars().viplevel = 2;
        LayerManager secondPanels(bus, &second.session);
        ASSERT_NE(screen::ctx().vars(), nullptr);
        EXPECT_EQ(screen::ctx().vars()->viplevel, 2);
        {
            LayerManager alone(bus);
            EXPECT_EQ(screen::ctx().vars(), nullptr) << "a manager a test builds alone";
            EXPECT_FALSE(screen::ctx().net());
        }
        EXPECT_EQ(screen::ctx().vars()->viplevel, 2);
    }
    // The newer manager and its session are gone: the context is the first's again.
    ASSERT_NE(screen::ctx().vars(), nullptr);
    EXPECT_EQ(screen::ctx().vars()->viplevel, 1);
}

// A request through an area's view is the client's own request, with the same defaults.
TEST(ScreenContext, AViewsRequestsAreTheClientsOwn) {
    struct Case {
        const char* what;
        std::function<void(const screen::NetViews&)> viaView;
        std::function<void(NetClient&)> direct;
    };
    const std::vector<Case> cases = {
        {"items", [](const screen::NetViews& n) { n->items().SortItem(1); }, [](NetClient& c) { c.SortItem(1); }},
        {"items, default count", [](const screen::NetViews& n) { n->items().BagUseItem(3, 9001); },
         [](NetClient& c) { c.BagUseItem(3, 9001, 1); }},
        {"guild", [](const screen::NetViews& n) { n->guild().RequestGuildNotices("龙腾", 2); },
         [](NetClient& c) { c.RequestGuildNotices("龙腾", 2); }},
        {"team", [](const screen::NetViews& n) { n->team().InviteGroup("伙伴"); }, [](NetClient& c) { c.InviteGroup("伙伴"); }},
        {"script", [](const screen::NetViews& n) { n->script().PushLuaTable("RedNodeManager", "{}"); },
         [](NetClient& c) { c.PushLuaTable("RedNodeManager", "{}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client viaView, direct;
        c.viaView(viaView.views);
        c.direct(direct.net);
        ASSERT_FALSE(direct.socket.sent.empty());
        EXPECT_EQ(viaView.socket.sent, direct.socket.sent);
    }
}

// What a screen may change of an area, it changes through that area's view, and only that.
TEST(ScreenContext, TheNamedChangesOfTheViews) {
    Client c;
    auto& trade = stateOf<TradeState>(c.net);
    auto& character = stateOf<CharacterState>(c.net);
    trade.m_bReqCollect = true;
    c.views->trade().setCollecting(true);
    EXPECT_TRUE(trade.m_bCollecting);
    EXPECT_FALSE(trade.m_bReqCollect) << "the collect request is answered";
    trade.m_bReqCollect = true;
    c.views->trade().setCollecting(false);
    EXPECT_FALSE(trade.m_bCollecting);
    EXPECT_TRUE(trade.m_bReqCollect) << "an end of collecting leaves a new request alone";

    character.m_bReqMountUp = character.m_IsWaBao = true;
    c.views->character().endMountAndDig();
    EXPECT_FALSE(character.m_bReqMountUp);
    EXPECT_FALSE(character.m_IsWaBao);

    NetTask task;
    task.mTaskID = 4;
    c.views->combat().setTask(4, task);
    ASSERT_EQ(c.views->combat()->mTasks.count(4), 1u);
    c.views->combat().eraseTask(4);
    EXPECT_TRUE(c.views->combat()->mTasks.empty());

    c.views->chat().setPrivateChatTarget("伙伴");
    EXPECT_EQ(c.views->chat()->m_strPrivateChatTarget, "伙伴");
}

TEST(ScreenContext, GuildNoticesOfAKindThatNeverCameAreEmptyAndOrderingSortsTheKeptList) {
    Client c;
    auto& guild = stateOf<GuildState>(c.net);
    EXPECT_TRUE(c.views->guild().notices(2).empty());
    EXPECT_TRUE(guild.GuildNotices.empty()) << "a read adds no kind";
    guild.GuildNotices[2] = {"b", "a", "c"};
    c.views->guild().orderNotices(2, [](std::vector<std::string>& v) { std::sort(v.begin(), v.end()); });
    EXPECT_EQ(c.views->guild().notices(2), (std::vector<std::string>{"a", "b", "c"}));
    bool sorted = false;
    static bool* called = nullptr;
    called = &sorted;
    c.views->guild().orderMembers("没有的公会", [](std::vector<GuildMember>&) { *called = true; });
    EXPECT_FALSE(sorted) << "no guild of that name, nothing to order";
}
