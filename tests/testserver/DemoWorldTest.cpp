// The demo world's life against a raw client on loopback, under the stepped clock: the demo
// players' talk and the monster raid of the activity task.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "LiveFixture.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "testserver/world/ActorLooks.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/world/PlayerTalk.h"
#include "testserver/world/WolfRaid.h"

namespace {

using namespace livetest;

// The demo players' world lines over three minutes: each says its lines in turn at its pace, and
// no line is heard twice within a minute, though two players share one and one has a single line.
TEST(LiveWorld, DemoPlayersTalkInTurnAndNoLineComesBackWithinAMinute) {
    Live t(R"({"name": "鸡", "map": "novice", "look": 3020, "hp": 5, "hit": [1, 1], "at": [[30, 30]]})", {},
           R"("players": [
               {"name": "甲", "map": "novice", "x": 10, "y": 13, "chat": ["一", "二", "三"], "chatMs": 10000},
               {"name": "乙", "map": "novice", "x": 11, "y": 13, "chat": ["一", "四"], "chatMs": 15000},
               {"name": "丙", "map": "novice", "x": 12, "y": 13, "chat": "独白", "chatMs": 2000}])");
    auto talk = testserver::social::install(t.server);
    testserver::installPlayerTalk(t.server, t.world, t.live->data(), *talk);
    t.enter(11, 14);
    struct Said {
        int64_t at;
        std::string who, text;
    };
    std::vector<Said> said;
    for (int64_t ms = 0; ms < 180000; ms += 100) {
        t.run(100);
        auto lines = t.client.of(np::cNotifyWorldChat);
        for (size_t i = said.size(); i < lines.size(); ++i) {
            lines[i].readUInt();
            const std::string who = lines[i].readString(), text = lines[i].readString();
            said.push_back({platform::nowMs(), who, text.substr(text.find("||") + 2)});
        }
    }
    std::map<std::string, std::vector<int64_t>> byText;
    std::map<std::string, std::vector<Said>> byWho;
    for (const Said& s : said) byText[s.text].push_back(s.at), byWho[s.who].push_back(s);
    for (const char* text : {"一", "二", "三", "四", "独白"}) EXPECT_TRUE(byText.count(text)) << text << " was said";
    for (const auto& [text, times] : byText)
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 60000) << text << " came back";
    // The single line: once a minute, not at every turn of its 2 s pace.
    EXPECT_EQ(byText["独白"].size(), 3u);
    // 甲 keeps to its order and never talks faster than three quarters of its pace.
    const std::vector<Said>& a = byWho["甲"];
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0].text, "一");
    EXPECT_EQ(a[1].text, "二");
    EXPECT_EQ(a[2].text, "三");
    for (size_t i = 1; i < a.size(); ++i) EXPECT_GE(a[i].at - a[i - 1].at, 7500);
}

// The activity task's raid: nothing before the role's count-down ends; then the pack comes beside
// the resident wolf, the role hears the alert and its tracker shows the task as come. The pack
// beaten for good, the cleared line is told, the count-down starts again and a new pack comes.
TEST(LiveWorld, TheRaidComesWhenTheCountdownEndsAndComesAgainAfterItIsBeaten) {
    Live t(R"({"name": "野狼", "map": "novice", "look": 3021, "hp": 5, "hit": [1, 1], "respawnMs": 1000, "at": [[40, 30]]})",
           {}, R"("raid": {"monster": "野狼", "map": "novice", "countdownS": 5, "at": [[11, 14], [12, 15]],
                           "alert": "野狼来袭", "cleared": "野狼被击退了"})");
    testserver::script::Router router;
    testserver::installRaid(t.server, router, t.world, *t.live);
    t.enter(10, 14);
    const int session = t.server.session()->number();
    ASSERT_TRUE(router.raidCountdown);
    EXPECT_EQ(router.raidCountdown(session), 5) << "the game view is built: the count-down starts";
    auto pack = [&] {
        std::vector<uint32_t> ids;
        for (const auto& [id, a] : t.world.actors())
            if (a.type == native::GHOST_MONSTER && a.name == "野狼" && a.map == "novice" && a.x < 30) ids.push_back(id);
        return ids;
    };
    auto lastAlert = [&] {
        auto alerts = t.client.of(np::cNotifyAlert);
        if (alerts.empty()) return std::string();
        alerts.back().readInt();
        alerts.back().readInt();
        return alerts.back().readString();
    };
    auto taskCounts = [&] {
        std::vector<int> counts;
        for (auto m : t.client.of(np::cNotifyPushLuaTable)) {
            if (m.readString() != "minitask") continue;
            const auto data = platform::Json::parse(m.readString());
            for (const auto& task : data["tasks"])
                if (task["mTaskID"] == 3010) counts.push_back(task["mInfo"]["task_count"].get<int>());
        }
        return counts;
    };
    t.run(4000);
    EXPECT_TRUE(pack().empty()) << "not before the count-down ends";
    EXPECT_EQ(router.raidCountdown(session), 1);
    ASSERT_TRUE(t.until([&] { return pack().size() == 2; }, 2000));
    ASSERT_TRUE(t.until([&] { return lastAlert() == "野狼来袭"; }, 1000)) << lastAlert();
    ASSERT_TRUE(t.until([&] { return !taskCounts().empty(); }, 1000));
    EXPECT_EQ(taskCounts(), std::vector<int>{0});
    EXPECT_EQ(router.raidCountdown(session), 0);

    for (uint32_t wolf : pack())
        EXPECT_TRUE(t.until([&] {
            if (t.live->alive(wolf)) t.attack(wolf);
            return !t.live->alive(wolf);
        }, 5000));
    ASSERT_TRUE(t.until([&] { return lastAlert() == "野狼被击退了"; }, 1000)) << lastAlert();
    ASSERT_TRUE(t.until([&] { return taskCounts().size() == 2; }, 1000));
    EXPECT_EQ(taskCounts(), (std::vector<int>{0, 5}));
    EXPECT_EQ(router.raidCountdown(session), 5);
    t.run(3000);
    EXPECT_TRUE(pack().empty()) << "a beaten pack does not come back by itself";
    ASSERT_TRUE(t.until([&] { return pack().size() == 2; }, 3000)) << "the next pack";
    ASSERT_TRUE(t.until([&] { return taskCounts().size() == 3; }, 1000));
    EXPECT_EQ(taskCounts(), (std::vector<int>{0, 5, 0}));
}

// The role's fashion choice is taken: its looks again to those who see it, no console line; a
// cut request is a console line and gets nothing.
TEST(LiveWorld, TheFashionChoiceIsTakenAndACutOneDropped) {
    Live t(R"({"name": "鸡", "map": "novice", "look": 3020, "hp": 5, "hit": [1, 1], "at": [[30, 30]]})");
    testserver::installFashionShow(t.server, t.world);
    t.enter(10, 14);
    platform::LogCapture log;
    auto looks = [&] {
        size_t n = 0;
        for (auto m : t.client.of(np::cNotifyAvatarChange)) n += m.readUInt() == 1;
        return n;
    };
    const size_t before = looks();
    auto& b = t.client.request(np::cReqShowFashion);
    b.writeInt(1);
    b.writeInt(0);
    t.client.send();
    ASSERT_TRUE(t.until([&] { return looks() == before + 1; }, 1000));
    t.client.request(np::cReqShowFashion).writeInt(1);
    t.client.send();
    ASSERT_TRUE(t.until([&] { return log.contains("cReqShowFashion without its two flags dropped"); }, 1000));
    EXPECT_EQ(looks(), before + 1);
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
}

}  // namespace
