#pragma once

#include <string>
#include <vector>

#include "platform/Json.h"
#include "testserver/GameServer.h"
#include "testserver/script/ScriptRouter.h"

// The main screen's demo: the tracked tasks, notices of several levels and an event line of the
// alert box, sent once a client has entered the game view.
namespace testserver::script {

// The seconds of the activity task's monster count-down when the world keeps no raid.
inline constexpr int kRaidCountdownS = 300;
// The activity task 3010 (the wolves of the field) with its count-down in seconds (0: they came).
platform::Json activityTask(int count);
// The "minitask" push that gives the demo tasks: the main task walking to the village chief and
// the activity task with its monster count-down.
platform::Json demoTasks(int raidCount = kRaidCountdownS);
// The NPC that completes the main task.
inline constexpr const char* kMainTaskNpc = "村长";
// Sends the demo tasks, notices and the event alert to the client of the request.
void sendMainScreenDemo(const Request& r, int raidCount = kRaidCountdownS);
// The messages that complete the main task when the role talks to the village chief: the task
// removed, the next main task (walking to the guard) and a notice.
std::vector<Writer> mainTaskDone();

// A task an NPC gave: its name, the NPC and where it stands, and the kills it asks for.
struct NpcTask {
    std::string task, npc, map;
    int x = 0, y = 0;
    std::string mon;
    int need = 0;
};
// The tracker's main task 1000 while that task runs: accepted with `kills` of `need` made (state
// 3), then to be handed in to the NPC (state 4) once they are made or when it asks for none.
Writer npcTaskTracked(const NpcTask& t, int kills);
// Handed in: the task leaves the tracker, and a notice says so.
std::vector<Writer> npcTaskHandedIn(const std::string& task);

}  // namespace testserver::script
