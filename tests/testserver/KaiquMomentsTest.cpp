// The server-opening event's pages that moments of play open: the wing awards at a wing stage
// reached, the tower-floor race at a floor passed; their records and claims.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptAnswers.h"

#include "testserver/script/ScriptRouter.h"
#include "testserver/script/kaiqu.h"
#include "testserver/script/lines.h"
#include "testserver/script/tower.h"

namespace sc = testserver::script;
using platform::Json;

namespace {

constexpr const char* kKaiqu = "newgui.PanelKaiqu.onPanelData";

using scriptanswers::Answered;

// Tests talk to the event as a client does: ask() sends an entry with its JSON, and the Answered
// result gives the pushes by type and the notices. The moments flag is on here, so a stage or
// floor reached can open its page.
class KaiquMoments : public scriptanswers::ScriptAreas {
protected:
    void SetUp() override {
        ScriptAreas::SetUp();
        router.kept<sc::KaiquServer>("kaiqu").moments = true;
    }
    static Json claim(const char* action, int index) { return {{"actionid", action}, {"index", index}}; }
};

TEST_F(KaiquMoments, TheWingsFirstStageOpensTheWingAwardsWhoseRowsItReaches) {
    const Answered activated = ask("newgui.PanelWing.onPanelData", {{"cmd", "jihuo"}, {"src", "Panel_wing_jinjie"}});
    EXPECT_EQ(activated.of("openPanel"), Json({{"name", "Panel_kaiqu_wing"}}));
    const Json record = activated.of("Panel_kaiqu_wing")["result"];
    EXPECT_EQ(record["cb"], 1);
    ASSERT_EQ(record["wing"].size(), 4u);
    EXPECT_EQ(record["wing"][0]["needzs"], "1阶翅膀");
    EXPECT_EQ(record["wing"][1]["needlv"], 3);
    // The page's own request takes the answer of the index it shares.
    EXPECT_EQ(ask(kKaiqu, claim("reqKaiquInfo", 5)).of("Panel_kaiqu_wing")["result"], record);
    // The claims run in order on one record. Row 1 pays and is then taken, row 2 asks for stage 3
    // while the role stands at stage 1, and row 5 lies past the four rows.
    const struct {
        int row;
        const char* notice;
    } claims[] = {{1, "领取成功"}, {1, "已领取"}, {2, "翅膀阶数不足"}, {5, "不可领取"}};
    for (const auto& c : claims) EXPECT_EQ(ask(kKaiqu, claim("reqWingAward", c.row)).notices, std::vector<std::string>{c.notice}) << c.row;
    // Claims count rows from 1 and the JSON list counts from 0, so the row just claimed is
    // wing[0].
    const Json after = ask(kKaiqu, claim("reqKaiquInfo", 5)).of("Panel_kaiqu_wing")["result"]["wing"][0];
    EXPECT_EQ(after["con"], 1);
    EXPECT_EQ(after["left"], 99);
    // The menu opened again: its page 5 is its own.
    ask(kKaiqu, {{"actionid", "reqKaiquList"}});
    // Two pages share index 5, and what was opened last decides which one answers. Asking for the
    // list ends the wing page's hold on the index.
    EXPECT_TRUE(ask(kKaiqu, claim("reqKaiquInfo", 5)).of("Panel_kaiqu_wing").is_null());
    // A stage between the rows' stages opens nothing; without the moments nothing either.
    sc::linesLedger(router, kSession).wing = {3, 10, 0};
    EXPECT_TRUE(ask("newgui.PanelWing.onPanelData", {{"cmd", "peiyangWing"}}).of("openPanel").is_null()) << "stage 3 to 4";
    // This guards the check above it: the wing did move from stage 3 to 4, so the missing page is
    // not due to a request that did nothing.
    EXPECT_EQ(sc::linesLedger(router, kSession).wing.jie, 4);
    sc::linesLedger(router, kSession).wing = {0, 0, 0};
    router.kept<sc::KaiquServer>("kaiqu").moments = false;
    EXPECT_TRUE(ask("newgui.PanelWing.onPanelData", {{"cmd", "jihuo"}}).of("openPanel").is_null());
}

TEST_F(KaiquMoments, TheTowerRaceRanksTheRoleByItsFloorAmongTheRivals) {
    const sc::KaiquDemo demo;
    // Floor 1 gives place 0, outside the first three, and leaves 李四 third. Floor 2 takes third
    // place from him, and from floor 3 on the role stands higher, which moves 张三 down to third.
    const struct {
        int floor;
        int place;
        const char* third;
    } cases[] = {{1, 0, "李四"}, {2, 3, "我"}, {3, 2, "张三"}, {5, 1, "张三"}};
    for (const auto& c : cases) {
        const Json r = sc::kaiquTowerRecord(3, "我", c.floor, demo);
        EXPECT_EQ(r["zyflag"], c.place) << c.floor;
        EXPECT_EQ(r["zhen"][2]["strname"], c.third) << c.floor;
        EXPECT_EQ(r["ceng"], c.floor);
        EXPECT_EQ(r["baselv"], 2);
    }
}

TEST_F(KaiquMoments, TheTowerRaceClaimsOnlyOnTheEighthDayTheRolesOwnPlace) {
    sc::towerLedger(router, kSession).firstPass = 2;
    Answered opened;
    // The pushes go into an Answered by hand, because no request is asked here; its of() then
    // reads them like any answer. Floor 2 as first pass gives place 3, which the claims below rely
    // on.
    sc::kaiquTowerPassed(router, kSession, [&](const char* type, const Json& d) { opened.pushes.emplace_back(type, d); });
    EXPECT_EQ(opened.of("openPanel"), Json({{"name", "Panel_kaiqu_zhen"}}));
    EXPECT_EQ(opened.of("Panel_kaiqu_zhen")["result"]["zyflag"], 3);
    // The role's own place is claimed, so the day is what refuses it; the same claim succeeds once
    // svrday is 8.
    EXPECT_EQ(ask(kKaiqu, claim("reqZyjjAward", 3)).notices, std::vector<std::string>{"开区第8天才能领取"});
    router.kept<sc::KaiquServer>("kaiqu").svrday = 8;
    // Place 1 is not the role's, and its own place 3 pays once. Index 4 also pays once, but its
    // second try gets the notice of an unmet condition rather than "已领取". Index 0 is no place.
    const struct {
        int index;
        const char* notice;
    } claims[] = {{1, "不可领取"}, {3, "领取成功"}, {3, "已领取"}, {4, "领取成功"}, {4, "未达成领取条件"}, {0, "不可领取"}};
    for (const auto& c : claims) EXPECT_EQ(ask(kKaiqu, claim("reqZyjjAward", c.index)).notices, std::vector<std::string>{c.notice}) << c.index;
    const Json page = ask(kKaiqu, claim("reqKaiquInfo", 3)).of("Panel_kaiqu_zhen")["result"];
    EXPECT_EQ(page["zhen"][2]["lqcon"], 1);
    EXPECT_EQ(page["qmcon"], 1);
}

}  // namespace
