/*
 * Builds the tables of the task tracker and wraps them as "minitask" pushes. The entry demo is
 * sent straight through the request, while the functions for finished and NPC tasks return Writers
 * that the caller has to send, in the order given. The main task has the id 1000 at every stage,
 * so a removal needs no knowledge of which one is running. No state is kept here: kills, counts
 * and task data come in as arguments.
 */
#include "testserver/script/maintask.h"

#include "app/net/NetProtocol.h"
#include "testserver/GameState.h"

// The main screen's script answers: the tracker's demo tasks at entry, the notices and the alert
// box's event line; the player menu's usage count is taken without an answer.
namespace testserver::script {

// Only the count varies; the id stays 3010, so a later call describes the same task with a new
// time.
platform::Json activityTask(int count) {
    return {{"mTaskID", 3010},
            {"mState", 2},
            {"mParam_1", 0},
            {"mInfo",
             {{"task_type", "活动"},
              {"task_name", "野狼"},
              {"target_type", "actmap"},
              {"target_name", "荒野"},
              {"task_count", count},
              {"task_target", "local_walkto_field_3_18_守卫"}}}};
}

platform::Json demoTasks(int raidCount) {
    using platform::Json;
    // The target is joined from the map, the tile and the NPC's name. The std::string is needed
    // because two character pointers cannot be added.
    const Json mainTask = {{"mTaskID", 1000},
                           {"mState", 2},
                           {"mParam_1", 0},
                           {"mInfo",
                            {{"task_type", "主线"},
                             {"task_name", "拜见村长"},
                             {"target_type", "npc"},
                             {"target_name", kMainTaskNpc},
                             {"doner", kMainTaskNpc},
                             {"task_target", std::string("local_walkto_novice_12_11_") + kMainTaskNpc}}}};
    return {{"cmd", "addTasks"}, {"tasks", Json::array({mainTask, activityTask(raidCount)})}};
}

namespace {
// For the functions that have no Request to push through; the table travels as JSON text after its
// name.
Writer minitaskPush(const platform::Json& data) {
    return Writer(NetProtocol::cNotifyPushLuaTable).z("minitask").z(data.dump());
}
}  // namespace

std::vector<Writer> mainTaskDone() {
    using platform::Json;
    const Json next = {{"mTaskID", 1000},
                       {"mState", 2},
                       {"mParam_1", 0},
                       {"mInfo",
                        {{"task_type", "主线"},
                         {"task_name", "前往荒野"},
                         {"target_type", "npc"},
                         {"target_name", "守卫"},
                         {"doner", "守卫"},
                         {"task_target", "local_walkto_field_3_18_守卫"}}}};
    // The removal must go before the addition: both tasks have the id 1000, so in the other order
    // it would name the new task.
    return {minitaskPush({{"cmd", "removeTasks"}, {"tasks", Json::array({1000})}}),
            minitaskPush({{"cmd", "addTasks"}, {"tasks", Json::array({next})}}), state::alert(1, 0, "完成任务：拜见村长")};
}

Writer npcTaskTracked(const NpcTask& t, int kills) {
    using platform::Json;
    // With 5 kills asked for, 4 made give state 3 and 5 give state 4. Without a monster the task
    // starts at state 4.
    const bool killing = !t.mon.empty() && kills < t.need;
    // The target follows the monster, not the state, so it still names the monster once the kills
    // are made, while "task_target" leads to the NPC throughout. Map "field", 3, 18 and "守卫" give
    // "local_walkto_field_3_18_守卫".
    Json info = {{"task_type", "主线"},
                 {"task_name", t.task},
                 {"target_type", t.mon.empty() ? "npc" : "mon"},
                 {"target_name", t.mon.empty() ? t.npc : t.mon},
                 {"target_num", t.need},
                 {"doner", t.npc},
                 {"task_target", "local_walkto_" + t.map + "_" + std::to_string(t.x) + "_" + std::to_string(t.y) + "_" + t.npc}};
    const Json task = {{"mTaskID", 1000}, {"mState", killing ? 3 : 4}, {"mParam_1", kills}, {"mInfo", info}};
    return minitaskPush({{"cmd", "addTasks"}, {"tasks", Json::array({task})}});
}

// The name only fills the notice; the removal goes by id.
std::vector<Writer> npcTaskHandedIn(const std::string& task) {
    return {minitaskPush({{"cmd", "removeTasks"}, {"tasks", platform::Json::array({1000})}}),
            state::alert(1, 0, "完成任务：" + task)};
}

void sendMainScreenDemo(const Request& r, int raidCount) {
    r.push("minitask", demoTasks(raidCount));
    // Only the notices need the reply function; the two pushes go out without it.
    if (r.reply) {
        r.reply(state::alert(1, 0, "欢迎来到新手村"));
        r.reply(state::alert(100, 0, "村东的出口通往荒野"));
        // Whole minutes, rounded down: 300 seconds read as 5 and 90 as 1. Below 60 the other text
        // avoids announcing 0 minutes.
        r.reply(state::alert(1000, 0,
                             raidCount >= 60 ? "野狼将在" + std::to_string(raidCount / 60) + "分钟后来袭" : "野狼即将来袭"));
        r.reply(state::alert(10000, 0, "系统公告：本服为测试服务器"));
    }
    r.push("Bottom_notice", {{"cmd", "alert"}, {"params", {{"mType", "flsbact"}}}});
}

void registerScriptArea_maintask(Router& router) {
    // The player menu counts its trade uses; no answer is expected.
    router.add("count.onClientData", "", [](const Request&) {});
}

}  // namespace testserver::script
