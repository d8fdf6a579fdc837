#pragma once

#include <map>
#include <vector>

#include "testserver/GameServer.h"
#include "testserver/script/ScriptRouter.h"

// The answers of the growth screens from a small state per connection: the skills screen (levels
// rise with the skill books earned, the twelve wheel keys are kept and cleared) and the titles
// screen (titles owned and the one in use). Each router keeps its own state.
namespace testserver::script {

// What the growth area keeps of one connection.
struct GrowthLedger {
    struct Skill {
        int level = 1;
        int exp = 2;  // skill books earned: the first upgrade is ready
    };
    std::map<int, Skill> skills;  // by skill id
    platform::Json keys;          // the twelve wheel keys; null until first asked (the job's defaults)
    // Owned titles by kind (indices within the kind) and the code of the one in use (0: none).
    std::map<int, std::vector<int>> owned{{1, {7}}, {2, {1, 2}}, {3, {1}}};
    int used = 0;
};
GrowthLedger& growthLedger(Router& router, int session);

// The skills of a job as the server knows them (the ids of the client's description table).
std::vector<int> jobSkillIds(int job);
// What a role of that job learns at entry: the descriptions of its skills and its first skill at level 1.
std::vector<Writer> skillsAtEntry(int job);

// The code of a title of a kind (1 to 3) by its index within the kind; 0 outside the table.
int titleCode(int kind, int index);

}  // namespace testserver::script
