/*
 * Answers the daily-task, timed-task, demon-slaying, bounty, equipment-award and activity-calendar
 * panels from fixed tables and a small state per connection. Every handler is registered through
 * the local "answer" wrapper, which finds the router's DailyServer, stays silent when it is quiet
 * and otherwise hands over the session's DailyDemo. Handlers that change something do so first and
 * then push the whole table again, so the panel is redrawn from the new state.
 */
#include "testserver/script/daily.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "testserver/GameState.h"

namespace testserver::script {

namespace {

using platform::Json;

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Empty when the key is missing or holds something other than text.
std::string field(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_string() ? r.data[key].get<std::string>() : std::string();
}

// Gives 0 for a missing or non-integer value, which the chest handler's range test then refuses.
int number(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : 0;
}

// Progress is fixed here; only whether a task's award was claimed varies by connection, under the
// same key in claimedTasks.
struct DemoTask {
    const char* key;
    int does, times;
};

constexpr DemoTask kTasks[] = {{"xycm", 10, 10}, {"clfb", 2, 5},    {"huishou", 10, 10}, {"killmon", 350, 1000},
                               {"fmzl", 0, 1},   {"perboss", 5, 5}, {"shopbuy", 0, 1}};

// Activity points needed today for each chest. The positions match the items in dailyChests and
// the slots of chestClaimed, so all three must grow together.
constexpr int kChestNeed[] = {30, 60, 90, 120, 150};

}  // namespace

// Rows are numbered from 1 in table order, and "lq" stays 0 until "getRCAward" records a claim for
// the row's key.
Json dailyTasks(const DailyDemo& s) {
    Json rows = Json::array();
    int ind = 1;
    for (const auto& t : kTasks) {
        auto it = s.claimedTasks.find(t.key);
        Json row{{"ind", ind++},  {"rType", t.key},       {"does", t.does},
                 {"times", t.times}, {"lq", it == s.claimedTasks.end() ? 0 : it->second},
                 {"awards", Json::array({20, 2})}};
        // Converted to a string so that the text is compared, not the pointers.
        if (std::string(t.key) == "xycm") row["action"] = "open_{&qtpName&qt:&qtPanel_activity&qt}";
        rows.push_back(row);
    }
    return {{"cmd", "getRichangData"}, {"rcData", rows}, {"rcAwards", Json::array({"金币", "经验丹"})}};
}

Json dailyChests(const DailyDemo& s) {
    Json chests = Json::array(), lq = Json::array();
    const char* items[] = {"金创药", "强化石", "经验丹", "随机传送石", "技能书"};
    for (size_t k = 0; k < 5; ++k) {
        // The explicit arrays matter: a plain brace list around one text-and-number pair would
        // become an object. Chest 3 asks for 90 points and gives three of its item.
        chests.push_back({{"needHy", kChestNeed[k]}, {"awards", Json::array({Json::array({items[k], int(k) + 1})})}});
        lq.push_back(s.chestClaimed[k]);
    }
    return {{"cmd", "getBXData"}, {"hyToday", s.hyToday}, {"hyAll", s.hyAll}, {"bxData", chests}, {"lq", lq}};
}

// Attribute ranges run from ten to twenty times the level: level 2 shows 20-40 now and 30-60 next,
// with 900 points needed. That need must stay the same formula as the test in "upGongDe".
Json dailyMerit(const DailyDemo& s) {
    static const char* keys[] = {"ac", "mac", "dc"};
    Json now = Json::array(), next = Json::array();
    for (int i = 0; i < 3; ++i) {
        now.push_back({{"k", keys[i]}, {"v", std::to_string(s.meritLevel * 10) + "-" + std::to_string(s.meritLevel * 20)}});
        next.push_back({{"k", keys[i]}, {"v", std::to_string((s.meritLevel + 1) * 10) + "-" + std::to_string((s.meritLevel + 1) * 20)}});
    }
    return {{"cmd", "getGongDe"}, {"gdLv", s.meritLevel}, {"gdMaxLv", kDailyMeritMax}, {"hyAll", s.hyAll},
            {"needHy", (s.meritLevel + 1) * 300}, {"nowAttr", now}, {"nxtAttr", next}};
}

// The times are text for display; no clock is read, so the same five rows are sent at any hour.
Json calendar() {
    Json infos = Json::array({
        {{"name", "王城争霸"}, {"time", "20:00-21:00"}, {"lv", 60}, {"oflg", 2}, {"sx", 10}, {"npc", "王城使者"}, {"map", "王城"}},
        {{"name", "封魔之路"}, {"time", "12:00-12:30"}, {"lv", 40}, {"oflg", 1}, {"sx", 1}, {"npc", ""}, {"map", "封魔地图"}},
        {{"name", "天降神器"}, {"time", "15:00-15:20"}, {"lv", 45}, {"oflg", 3}, {"sx", 2}, {"npc", "神器使者"}, {"map", "天降神器"}},
        {{"name", "武林争霸"}, {"time", "13:00-13:30"}, {"lv", 50}, {"oflg", 0}, {"sx", 4}, {"npc", "武林盟主"}, {"map", "比奇城"}},
        {{"name", "尸王来袭"}, {"time", "19:00-19:30"}, {"lv", 55}, {"oflg", 1}, {"sx", 9}, {"npc", ""}, {"map", "尸王殿"}},
    });
    return {{"actionid", "resActInfo"}, {"result", {{"infos", infos}, {"openAct", Json::array({1})}}}};
}

void registerScriptArea_daily(Router& router) {
    Router* rt = &router;
    // Wraps a handler so that none of them has to fetch the state itself. The function is copied
    // into the registered handler, which lives on after this one returns.
    auto answer = [rt](const char* entry, const char* action, std::function<void(const Request&, DailyDemo&)> fn) {
        rt->add(entry, action, [rt, fn](const Request& r) {
            // Looked up on each request, so a change to the server's state takes effect without
            // registering again.
            DailyServer& server = rt->kept<DailyServer>("daily");
            if (!server.quiet) fn(r, server.demos[r.session]);
        });
    };
    constexpr const char* kRichang = "newgui.PanelRichang.onPanelData";
    // Two tables go to the same panel, told apart by their "cmd".
    answer(kRichang, "onOpen", [](const Request& r, DailyDemo& s) {
        r.push("Panel_richang_task", dailyTasks(s));
        r.push("Panel_richang_task", dailyChests(s));
    });
    answer(kRichang, "getRCAward", [](const Request& r, DailyDemo& s) {
        s.claimedTasks[field(r, "rType")] = 1;
        notice(r, "领取成功");
        r.push("Panel_richang_task", dailyTasks(s));
    });
    answer(kRichang, "getBXAward", [](const Request& r, DailyDemo& s) {
        const int k = number(r, "index");
        // The range test must come first, as it guards both array accesses. With 100 points today,
        // chests 1 to 3 can be claimed and chest 4, at 120, cannot. The chests are sent back
        // either way.
        if (k >= 1 && k <= 5 && s.hyToday >= kChestNeed[k - 1]) s.chestClaimed[size_t(k - 1)] = 1;
        r.push("Panel_richang_task", dailyChests(s));
    });
    answer(kRichang, "getGongDe", [](const Request& r, DailyDemo& s) { r.push("Panel_richang_gongde", dailyMerit(s)); });
    answer(kRichang, "upGongDe", [](const Request& r, DailyDemo& s) {
        // The total is a threshold and is not spent: level 0 needs 300 and level 1 needs 600 of
        // the same running sum.
        if (s.meritLevel < kDailyMeritMax && s.hyAll >= (s.meritLevel + 1) * 300) ++s.meritLevel;
        else notice(r, "活跃度不足");
        r.push("Panel_richang_gongde", dailyMerit(s));
    });

    constexpr const char* kTimed = "newgui.PanelTimedTask.onPanelData";
    answer(kTimed, "onOpen", [rt](const Request& r, DailyDemo&) {
        // The kill task counts the role's kills (the demo's fifty, claimed, without a play world).
        const std::optional<RoleView> role = rt->roleOf(r.session);
        // Capped so that the progress never exceeds the 50 needed: 73 kills are shown as 50.
        const int kills = role ? std::min(role->kills, 50) : 50;
        const int claimed = role ? 0 : 1;
        Json info = Json::array({
            {{"desp", "击杀怪物50只"}, {"hasnum", kills}, {"neednum", 50}, {"con", claimed}, {"award", {{"item", "金币"}, {"num", 100}}}},
            {{"desp", "完成材料副本1次"}, {"hasnum", 1}, {"neednum", 1}, {"con", 0}, {"award", {{"item", "经验丹"}, {"num", 5}}}},
            {{"desp", "强化装备3次"}, {"hasnum", 1}, {"neednum", 3}, {"con", 0}, {"award", {{"item", "强化石"}, {"num", 3}}}},
        });
        r.push("Panel_timedtask", {{"actionid", "resTTInfo"},
                                    {"result", {{"curTask", 2}, {"info", info}, {"count", 5400}, {"ttaward", {{"item", "技能书"}, {"num", 2}}}}}});
    });
    answer(kTimed, "reqTaskInfo", [](const Request& r, DailyDemo&) { notice(r, "任务" + std::to_string(number(r, "index"))); });
    answer(kTimed, "reqTotalAward", [](const Request& r, DailyDemo&) { notice(r, "完成全部任务后可领取"); });

    constexpr const char* kChumo = "newgui.PanelChumo.onPanelData";
    answer(kChumo, "reqStarInfo", [](const Request& r, DailyDemo& s) {
        r.push("Panel_chumo", {{"actionid", "resChumoInfo"},
                               {"data", {{"mstar", s.stars}, {"mapname", "比奇郊外"}, {"monNum", 30}, {"exp", 15000}}}});
    });
    // Each refresh adds one star up to ten, and the reward follows: going from 4 to 5 stars gives
    // 20000, and at ten it stays at 25000.
    answer(kChumo, "reqFreshStar", [](const Request& r, DailyDemo& s) {
        if (s.stars < 10) ++s.stars;
        r.push("Panel_chumo", {{"actionid", "resNewStar"}, {"data", s.stars}, {"exp", 15000 + s.stars * 1000}});
    });

    // The demon-slaying NPC's dialogue links open the two task dialogs.
    answer("npc.chumo.onPanelData", "reqOpen", [](const Request& r, DailyDemo& s) {
        r.push("openPanel", {{"name", "Panel_chumo"},
                             {"event", {{"task_state", s.stars >= 10 ? 3 : 2}, {"left_times", 5}, {"buyflag", 10}}}});
    });
    answer("npc.xuanshang.onPanelData", "reqOpen",
           [](const Request& r, DailyDemo&) { r.push("openPanel", {{"name", "Panel_xuanshang"}, {"event", Json::object()}}); });

    constexpr const char* kBounty = "task.task3009.onPanelData";
    answer(kBounty, "onOpen", [](const Request& r, DailyDemo&) {
        r.push("Panel_xuanshang", {{"cmd", "onOpen"},
                                   {"awards", Json::array({{{"name", "金币"}, {"num", 200}}, {{"name", "经验丹"}, {"num", 3}}})},
                                   {"maxNum", 5}, {"taskNum", 2}, {"taskState", 12}, {"map", "比奇郊外"}, {"boss", "沃玛教主"}});
    });
    // Accepting or changing a bounty only shows a notice; opening the panel again sends the same
    // task.
    answer(kBounty, "taskChange", [](const Request& r, DailyDemo&) { notice(r, "已接受悬赏任务"); });
    answer(kBounty, "freshboss", [](const Request& r, DailyDemo&) { notice(r, "已更换目标首领"); });

    constexpr const char* kVcoin = "newgui.PanelEquipVcoin.onPanelData";
    answer(kVcoin, "onOpen", [](const Request& r, DailyDemo&) {
        r.push("Panel_equip_vcoin", {{"cmd", "getEquipList"}, {"equipList", Json::array({10003, 60, 80})},
                                     {"redInfo", {{"60", 1}}}});
    });
    // The same demo pieces at every level.
    auto awards = [](const Request& r, const DailyDemo& s, int level) {
        Json rows = Json::array();
        for (int type : {20011, 20021, 40011}) {
            auto it = s.takenBounties.find(type);
            // "lingqu" names who took the piece and is empty while it is free. Claims are kept by
            // type alone, so a piece taken at one level shows as taken at the others.
            rows.push_back({{"mTypeID", type}, {"vcoin", 500}, {"lingqu", it == s.takenBounties.end() ? "" : it->second}});
        }
        r.push("Panel_equip_vcoin", {{"cmd", "getAwardList"}, {"equiplv", level}, {"awardList", rows}});
    };
    answer(kVcoin, "getAwardList", [awards](const Request& r, DailyDemo& s) { awards(r, s, number(r, "equiplv")); });
    answer(kVcoin, "getAward", [awards](const Request& r, DailyDemo& s) {
        // Recorded before the list is rebuilt, so the reply already shows the piece as taken.
        s.takenBounties[number(r, "mTypeID")] = "我";
        notice(r, "领取成功");
        awards(r, s, number(r, "equiplv"));
    });

    constexpr const char* kActivity = "newgui.PanelActivity.onPanelData";
    answer(kActivity, "reqActInfo", [](const Request& r, DailyDemo&) { r.push("Panel_activity", calendar()); });
    // Only a notice naming the chosen activity; the role is not moved.
    answer(kActivity, "reqGotoMap", [](const Request& r, DailyDemo&) {
        notice(r, "前往活动" + std::to_string(number(r, "index")));
    });
}

}  // namespace testserver::script
