// The tasks of the living world's NPCs and the tracker's main line.
#include "app/net/NetProtocol.h"
#include "platform/Json.h"
#include "testserver/SignIn.h"
#include "testserver/script/maintask.h"
#include "testserver/world/LiveWorld.h"

namespace testserver {

namespace np = NetProtocol;

// Each role and NPC pair has a step: 0 not taken, 1 running, 2 handed in. True means the task
// panel was sent and the caller must not answer again; accepting or handing in returns false, so
// the NPC's usual line still follows.
bool LiveWorld::taskTalk(Session& s, uint32_t roleId, uint32_t npc, const LiveWorldData::Npc& n,
                         const std::string& choice) {
    if (n.task.empty()) return false;
    const std::pair<uint32_t, uint32_t> key{roleId, npc};
    int& step = taskSteps_[key];
    // With taskNum 5, four kills are not ready and five are; with taskNum 0 the task is ready as
    // soon as it is taken.
    const bool ready = step == 1 && taskKills_[key] >= n.taskNum;
    if (choice == "task_accept" && step == 0) {
        step = 1;
        taskKills_[key] = 0;
        s.send(script::npcTaskTracked(npcTask(n), 0));
        showEffect(s, "taskAccept");
    } else if (choice == "task_done" && ready) {
        step = 2;
        for (const Writer& w : script::npcTaskHandedIn(n.task)) s.send(w);
        showEffect(s, "taskFinish");
    }
    // A running task without enough kills, or one handed in, falls back to ordinary talk.
    if (choice != "100" || !(step == 0 || ready)) return false;
    platform::Json t = {{"task_name", n.task}, {"is_done", step == 1}};
    t["desc"] = step == 0 ? n.taskDesc : n.taskDoneDesc;
    t["event"] = step == 0 ? "task_accept" : "task_done";
    if (!n.taskAward.empty()) t["award"] = platform::Json::array({{{"name", n.taskAward}, {"num", 1}}});
    s.send(Writer(np::cResNPCTalk).u(npc).i(0).i(0).z(n.name).z(t.dump()));
    return true;
}

// The client's effect screen over the main screen: a task taken or handed in.
void LiveWorld::showEffect(Session& s, const char* effect) {
    sendScriptPush(s, "EffectManager", platform::encodeJson(platform::Json{{"cmd", "showEffect"}, {"effectName", effect}}));
}

// metChief makes this happen once per entry, since startTasksOver clears it.
void LiveWorld::chiefTalk(Session& s, uint32_t roleId, const LiveWorldData::Npc& n) {
    bool& met = progress_[roleId].metChief;
    if (n.name != script::kMainTaskNpc || met) return;
    met = true;
    for (const Writer& w : script::mainTaskDone()) s.send(w);
}

// One kill counts for every running task of the role that wants this kind. A count stops at
// taskNum, so later kills send nothing.
void LiveWorld::countTaskKill(Session& s, uint32_t roleId, const std::string& kind) {
    for (auto& [key, step] : taskSteps_) {
        if (key.first != roleId || step != 1) continue;
        auto it = npcs_.find(key.second);
        if (it == npcs_.end() || it->second->taskMon != kind) continue;
        int& kills = taskKills_[key];
        if (kills >= it->second->taskNum) continue;
        s.send(script::npcTaskTracked(npcTask(*it->second), ++kills));
    }
}

void LiveWorld::startTasksOver(uint32_t roleId) {
    progress_[roleId].metChief = false;
    // The map keys are {role, NPC} pairs, so first.first is the role id.
    const auto ofRole = [roleId](const auto& e) { return e.first.first == roleId; };
    std::erase_if(taskSteps_, ofRole);
    std::erase_if(taskKills_, ofRole);
}

script::NpcTask LiveWorld::npcTask(const LiveWorldData::Npc& n) {
    return {n.task, n.name, n.map, n.x, n.y, n.taskMon, n.taskNum};
}

}  // namespace testserver
