#include "testserver/script/mainscreen.h"

namespace testserver::script {

using platform::Json;

Json skillSlotsOf(int job) {
    Json skills;
    switch (job) {
        case 101: skills = Json::array({201, 202, 205}); break;
        case 102: skills = Json::array({301, 302, 304}); break;
        default: skills = Json::array({100, 103, 105, 106}); break;
    }
    Json slots = skills;
    slots.push_back(10002);
    while (slots.size() < 12) slots.push_back(0);
    return slots;
}

// The strike number shows from blows of 26: above a new role's normal blow (14 to 22), below its
// heavy blow (twice its attack, at least 28).
void pushGlobalDef(const Request& r) {
    r.push("BufferManager", {{"cmd", "globaldef"},
                             {"gdata", {{"G_AUTO_FLY_SHOSE", 1}, {"G_SERVER_DAYS", 3}, {"G_SHUNZHAN_MINBLOOD", 26}}}});
}

void registerScriptArea_mainscreen(Router&) {
    // The skill wheel's keys ("reqLoadSkillIds") are kept and answered by the growth area.
}

}  // namespace testserver::script
