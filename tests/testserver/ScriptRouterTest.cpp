/*
 * Drives the script router directly, with no network: a test builds a request, routes it and reads
 * the answer from the reply callback. Requests are matched by entry and action, first against
 * small handlers made in the test and then against the full set that addScriptAreas installs.
 * Replies are raw message bytes, so the helpers read the message id first and then the fields in
 * the order they were written. State reaches the answers in two ways: through hooks on the router
 * such as roleJob and role, or through the ledger and purse looked up by session number, which a
 * test sets before it routes.
 */
#include "testserver/script/ScriptRouter.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Purse.h"
#include "testserver/script/items.h"

using testserver::script::Request;
using testserver::script::Router;

namespace {

// Uses session 0, for tests whose answers do not depend on who asks. A test that needs a certain
// connection sets r.session afterwards or calls Request::of itself.
Request request(std::string entry, std::string payload) { return Request::of(0, std::move(entry), std::move(payload)); }

}  // namespace

TEST(ScriptRouter, RoutesByEntryAndActionWithTheEntryWideAnswerLast) {
    // The handlers write to took, so a case shows which one ran and what it was given. The "" key
    // is the entry-wide answer: "info" has a handler of its own and must not reach it, while "up"
    // has none and falls through to it.
    Router router;
    std::vector<std::string> took;
    router.add("newgui.PanelWing.onPanelData", "info", [&](const Request& r) { took.push_back("info " + r.data.dump()); });
    router.add("newgui.PanelWing.onPanelData", "", [&](const Request& r) { took.push_back("wing " + r.action); });
    router.add("RedNodeManager", "7", [&](const Request&) { took.push_back("red 7"); });

    struct Case {
        const char* entry;
        const char* payload;
        bool taken;
        // What the handler leaves in took. It is not compared when taken is false, since nothing
        // may run then.
        const char* answer;
    } cases[] = {
        {"newgui.PanelWing.onPanelData", R"({"cmd":"info","src":"Panel_wing"})", true,
         R"(info {"cmd":"info","src":"Panel_wing"})"},
        {"newgui.PanelWing.onPanelData", R"({"cmd":"up"})", true, "wing up"},
        {"newgui.PanelWing.onPanelData", "friend", true, "wing "},       // not JSON: no action
        {"RedNodeManager", R"({"actionid":7,"param":1})", true, "red 7"},  // a numeric action id
        {"RedNodeManager", R"({"actionid":8})", false, ""},
        {"newgui.PanelWing", R"({"cmd":"info"})", false, ""},  // entries match whole
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that comparing the whole vector proves exactly one handler
        // ran, or none.
        took.clear();
        EXPECT_EQ(router.route(request(c.entry, c.payload)), c.taken) << c.entry << " " << c.payload;
        EXPECT_EQ(took, c.taken ? std::vector<std::string>{c.answer} : std::vector<std::string>{})
            << c.entry << " " << c.payload;
    }
    // Every request is recorded, answered or not, decoded as far as it goes.
    ASSERT_EQ(router.requests().size(), std::size(cases));
    // The record keeps the order of the cases, so these indices are rows of the table above: 1 is
    // "up", 2 the plain text "friend", 4 the unanswered action 8. A row inserted before them
    // shifts the numbers.
    EXPECT_EQ(router.requests()[1].data, (platform::Json{{"cmd", "up"}}));
    EXPECT_TRUE(router.requests()[2].data.is_null());
    EXPECT_EQ(router.requests()[2].payload, "friend");
    // The numeric actionid 8 is kept as the text "8", the same form in which a handler's key is
    // given. That is how 7 found the handler added under "7".
    EXPECT_EQ(router.requests()[4].action, "8");
}

TEST(ScriptRouter, RefusesASecondAnswerForOneKey) {
    // Stands before the router is filled, so that it catches what add logs.
    platform::LogCapture log;
    Router router;
    std::string took;
    EXPECT_TRUE(router.add("player.onPanelData", "useAllItem", [&](const Request&) { took = "first"; }));
    // A refused add returns false and leaves the first handler in place, which the routed request
    // below confirms.
    EXPECT_FALSE(router.add("player.onPanelData", "useAllItem", [&](const Request&) { took = "second"; }));
    EXPECT_TRUE(log.contains("script player.onPanelData 'useAllItem' already has an answer; the second is refused"));
    EXPECT_TRUE(router.add("player.onPanelData", "", [&](const Request&) { took = "any"; })) << "another key";
    router.route(request("player.onPanelData", R"({"cmd":"useAllItem"})"));
    EXPECT_EQ(took, "first");
}

TEST(ScriptRouter, EveryScreenAreaInstallsWithoutClashes) {
    platform::LogCapture log;
    Router router;
    testserver::script::addScriptAreas(router);
    EXPECT_TRUE(router.has("player.onPanelData", "afterEnterGame"));
    // Looks for part of the refusal's log text. RefusesASecondAnswerForOneKey pins the full
    // wording, so if the message is reworded that test fails and both strings have to change
    // together.
    EXPECT_FALSE(log.contains("already has an answer"));
}

namespace {

// The server-script pushes a request's answer sent, as (type, data).
std::vector<std::pair<std::string, platform::Json>> answer(Router& router, const std::string& entry, const std::string& payload) {
    // Filled through a reference while route runs, and returned right after it, so this helper
    // sees only answers sent before route returns.
    std::vector<std::pair<std::string, platform::Json>> out;
    Request r = request(entry, payload);
    r.reply = [&out](const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        // Other messages are skipped, so an empty result means no script push was sent, not that
        // nothing was sent at all.
        if (b.readUShort() != NetProtocol::cNotifyPushLuaTable) return;
        std::string type = b.readString();
        // A body that does not decode becomes a null Json, and the comparison in the test then
        // fails instead of the helper throwing.
        out.emplace_back(type, platform::decodeJson(b.readString()).value_or(platform::Json()));
    };
    EXPECT_TRUE(router.route(std::move(r))) << entry << " " << payload;
    return out;
}

}  // namespace

TEST(ScriptRouter, RedDotChecksAnswerFromTheDemoState) {
    Router router;
    testserver::script::addScriptAreas(router);
    using J = platform::Json;
    struct Case {
        const char* payload;
        // The data array inside the reply, not the whole reply. The shape of vis differs by dot:
        // index 16 carries an object with the key "1", index 33 a plain false.
        J data;
    } cases[] = {
        {R"({"cmd":"checkRed","pName":"Panel_lottery","subIndex":1})", J::array({{{"index", 16}, {"vis", {{"1", true}}}}})},
        {R"({"cmd":"checkRed","pName":"Panel_lottery","subIndex":3})", J::array({{{"index", 33}, {"vis", false}}})},
        {R"({"cmd":"checkRed","pName":"Panel_lottery","subIndex":2})", J::array()},
        {R"({"cmd":"checkRed","pName":"Panel_bag"})", J::array()},
        {R"({"cmd":"checkRed"})", J::array()},
    };
    for (auto& c : cases) {
        auto pushes = answer(router, "RedNodeManager", c.payload);
        // A check with nothing to report, such as subIndex 2 or a missing pName, still gets one
        // push, with an empty array.
        ASSERT_EQ(pushes.size(), 1u) << c.payload;
        EXPECT_EQ(pushes[0].first, "RedNodeManager");
        EXPECT_EQ(pushes[0].second, (J{{"cmd", "redData"}, {"data", c.data}})) << c.payload;
    }
    // Entering the game syncs a few numbers, persistent ones first, then the main screen's settings.
    auto all = answer(router, "player.onPanelData", R"({"cmd":"afterEnterGame"})");
    // Entering sends pushes of several types, so the red-dot ones are picked out here with their
    // order kept. The checks below rely on redData coming before oneTimeRed.
    decltype(all) pushes;
    for (auto& p : all) {
        if (p.first == "RedNodeManager") pushes.push_back(p);
        if (p.first == "BufferManager") {
            EXPECT_EQ(p.second, (J{{"cmd", "globaldef"},
                                   {"gdata", {{"G_AUTO_FLY_SHOSE", 1}, {"G_SERVER_DAYS", 3}, {"G_SHUNZHAN_MINBLOOD", 26}}}}));
        }
    }
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].second["cmd"], "redData");
    EXPECT_EQ(pushes[0].second["data"].size(), 5u);
    EXPECT_EQ(pushes[1].second["cmd"], "oneTimeRed");
    EXPECT_EQ(pushes[1].second["data"][0], (J{{"index", 34}, {"vis", true}}));
}

TEST(ScriptAreas, TheSkillWheelGetsItsJobsSkillsAndAPotion) {
    Router router;
    testserver::script::addScriptAreas(router);
    // Asks for the skill wheel as the given session and returns its slots, or null if no reply
    // came.
    auto slotsFor = [&](int session) {
        platform::Json slots;
        Request r = request("newgui.PanelSkill.onPanelData", R"({"actionid":"reqLoadSkillIds"})");
        r.session = session;
        r.reply = [&](const testserver::Writer& w) {
            native::ByteArray m(w.bytes());
            EXPECT_EQ(m.readUShort(), NetProtocol::cNotifyPushLuaTable);
            EXPECT_EQ(m.readString(), "miniskill");
            const platform::Json d = platform::Json::parse(m.readString());
            EXPECT_EQ(d["actionid"], "resSkillInfo");
            slots = d["mSkillIds"];
        };
        EXPECT_TRUE(router.route(r));
        return slots;
    };
    using J = platform::Json;
    // Asked before roleJob is set, so this covers the answer used when no world tells the job.
    // Each list has 12 entries: the job's skills, then 10002, then zeros. Here four skills and
    // 10002 leave seven zeros; the two jobs below have three skills and eight zeros.
    EXPECT_EQ(slotsFor(1), (J{100, 103, 105, 106, 10002, 0, 0, 0, 0, 0, 0, 0})) << "a warrior without a world";
    // Session 2 has job 101 and the others 102, so the next two checks also prove that the
    // request's own session is passed to the hook.
    router.roleJob = [](int session) { return session == 2 ? 101 : 102; };
    EXPECT_EQ(slotsFor(2), (J{201, 202, 205, 10002, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(slotsFor(3), (J{301, 302, 304, 10002, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ScriptRouter, EnteringTheGameSendsTheMainScreenDemo) {
    Router router;
    testserver::script::addScriptAreas(router);
    std::vector<std::pair<std::string, platform::Json>> pushes;
    std::vector<int32_t> levels;
    Request r = request("player.onPanelData", R"({"cmd":"afterEnterGame"})");
    r.reply = [&](const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        const uint16_t id = b.readUShort();
        // Takes the first number of each notice. The four values are compared in the order they
        // were sent.
        if (id == NetProtocol::cNotifyAlert) levels.push_back(b.readInt());
        if (id != NetProtocol::cNotifyPushLuaTable) return;
        std::string type = b.readString();
        // These two types are covered by RedDotChecksAnswerFromTheDemoState. What remains must be
        // exactly two pushes, so a new kind of push on entering has to be added here too.
        if (type != "RedNodeManager" && type != "BufferManager") pushes.emplace_back(type, platform::decodeJson(b.readString()).value_or(platform::Json()));
    };
    ASSERT_TRUE(router.route(std::move(r)));
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].first, "minitask");
    EXPECT_EQ(pushes[0].second["cmd"], "addTasks");
    ASSERT_EQ(pushes[0].second["tasks"].size(), 2u);
    EXPECT_EQ(pushes[0].second["tasks"][0]["mInfo"]["task_target"], "local_walkto_novice_12_11_村长");
    EXPECT_EQ(pushes[0].second["tasks"][1]["mTaskID"], 3010);
    EXPECT_EQ(pushes[1], (std::pair<std::string, platform::Json>{"Bottom_notice", {{"cmd", "alert"}, {"params", {{"mType", "flsbact"}}}}}));
    EXPECT_EQ(levels, (std::vector<int32_t>{1, 100, 1000, 10000}));
    // The player menu's usage count is taken without an answer.
    EXPECT_TRUE(answer(router, "count.onClientData", R"({"cmd":"点击交易"})").empty());
}

TEST(ScriptItemsArea, SlotPurchasesFollowTheServersCountAndIngots) {
    Router router;
    testserver::script::addScriptAreas(router);
    // The ledger and the purse live outside the router and are found by session number, so a new
    // router does not reset them. The test sets known values for session 7 first.
    testserver::script::itemsLedger(7) = {};
    testserver::purseOf(7).vcoin = 5000;
    testserver::purseOf(7).gold = 321;
    std::vector<uint16_t> replies;
    std::vector<native::ByteArray> bodies;
    // Sends one purchase and keeps only its own replies: the ids in replies and, at the same
    // index, the bodies without their ids.
    auto buy = [&](int index, int slot, int per) {
        replies.clear();
        bodies.clear();
        Request r = Request::of(7, "player.onPanelData",
                                platform::Json{{"cmd", "addBagSlot"}, {"index", index}, {"slot", slot}, {"per", per}}.dump());
        r.reply = [&](const testserver::Writer& w) {
            const auto bytes = w.bytes();
            // The id is the first two bytes, high byte first: 0x01 0x02 gives 0x0102. The body
            // starts at byte 2, so a reader of it begins at the first field.
            replies.push_back(uint16_t(bytes.at(0) << 8 | bytes.at(1)));
            bodies.emplace_back(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
        };
        EXPECT_TRUE(router.route(std::move(r)));
    };
    namespace np = NetProtocol;
    const std::vector<uint16_t> bought{np::cNotifyGameMoneyChange, np::cNotifySlotAdd, np::cNotifyPushLuaTable};
    // The first group of 5 slots, with none bought yet. It costs 5000 - 2800 = 2200 ingots.
    buy(1, 0, 5);
    EXPECT_EQ(replies, bought);
    EXPECT_EQ(testserver::script::itemsLedger(7).bagAdd, 5);
    EXPECT_EQ(testserver::purseOf(7).vcoin, 2800);
    // The money message keeps the gold the role holds beside the ingots left.
    native::ByteArray money = bodies.at(0);
    EXPECT_EQ(money.readDouble(), 321.0);
    // Read only to move on to the ingot count behind it.
    money.readDouble();
    EXPECT_EQ(money.readInt(), 2800);
    // Not the server's count, a wrong group or group size, too few ingots: a notice, nothing charged.
    for (auto [index, slot, per] : {std::tuple{2, 0, 5}, {1, 5, 5}, {2, 5, 4}, {2, 5, 5}}) {
        buy(index, slot, per);
        EXPECT_EQ(replies, std::vector<uint16_t>{np::cNotifyAlert}) << index << " " << slot << " " << per;
    }
    EXPECT_EQ(testserver::script::itemsLedger(7).bagAdd, 5);
    EXPECT_EQ(testserver::purseOf(7).vcoin, 2800);
    // Warehouse pages by VIP level.
    for (auto [vip, pages] : {std::pair{0, 1}, {1, 1}, {2, 2}, {5, 3}, {6, 4}, {12, 4}})
        EXPECT_EQ(testserver::script::depotPagesOfVip(vip), pages) << vip;
}

TEST(ScriptRouter, AGuideAskedForIsPushedFirstInTheQueue) {
    platform::LogCapture log;
    Router router;
    testserver::script::addScriptAreas(router);
    auto pushes = answer(router, "player.onPanelData", R"({"cmd":"reqGuide","guideName":"reborn"})");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].first, "guide");
    EXPECT_EQ(pushes[0].second, (platform::Json{{"guideName", "reborn"}, {"params", {{"putFisrt", true}}}}));
    // A guide name that is a number is taken by the handler but dropped with a log line, so route
    // still succeeds and no push follows.
    EXPECT_TRUE(answer(router, "player.onPanelData", R"({"cmd":"reqGuide","guideName":7})").empty());
    EXPECT_TRUE(log.contains("reqGuide without a guide name dropped"));
}

// The pages that show the own role read its record where the server keeps one, and their demo
// numbers without it.
TEST(ScriptRouter, ThePagesOfTheRoleReadItsRecord) {
    using J = platform::Json;
    struct Case {
        const char* what;
        // Without a value the router's role hook stays unset, and that is what brings out the demo
        // numbers.
        std::optional<testserver::RoleView> role;
        int rankLevel, myRank;
        const char* first;  // the holder of place 1
        int killsShown, killsClaimed;
        int vip;
        int64_t vipExp;
    };
    testserver::RoleView high;
    high.level = 70, high.kills = 2, high.vip = 1, high.vipExp = 3000;
    // Left at its defaults, which the last row expects to show as level 1 with no kills and no
    // VIP.
    testserver::RoleView fresh;
    const Case cases[] = {
        {"no record: the demo", std::nullopt, 58, 2, "战无双", 50, 1, 3, 57000},
        {"a level-70 role", high, 70, 1, "你自己", 2, 0, 1, 3000},
        {"a new role", fresh, 1, 2, "战无双", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new router for each case, so that a role hook set for one does not carry over to the
        // next.
        Router router;
        testserver::script::addScriptAreas(router);
        if (c.role) router.role = [&c](int) { return c.role; };
        const auto rank = answer(router, "newgui.ActivityModule.onPanelData", R"({"cmd":"onOpen","src":"Panel_module_rank"})");
        ASSERT_EQ(rank.size(), 1u);
        const J& page = rank[0].second["data"];
        EXPECT_EQ(page["ljNum"], c.rankLevel);
        // Level 70 puts the role in place 1, where the page names it "你自己". At level 1 it stays
        // second behind "战无双".
        EXPECT_EQ(page["myRank"], c.myRank);
        EXPECT_EQ(page["rank1"]["pn"], c.first);
        const auto timed = answer(router, "newgui.PanelTimedTask.onPanelData", R"({"cmd":"onOpen"})");
        ASSERT_EQ(timed.size(), 1u);
        const J& kills = timed[0].second["result"]["info"][0];
        EXPECT_EQ(kills["hasnum"], c.killsShown);
        EXPECT_EQ(kills["con"], c.killsClaimed);
        const auto vip = answer(router, "newgui.PanelVip.onPanelData", R"({"cmd":"reqCurVipInfo"})");
        ASSERT_EQ(vip.size(), 1u);
        EXPECT_EQ(vip[0].second["result"]["curlv"], c.vip);
        EXPECT_EQ(vip[0].second["result"]["curExp"], c.vipExp);
    }
}
