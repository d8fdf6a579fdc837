#pragma once

#include <string>
#include <vector>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

// The function gate's server side in local play: which functions open at which level, and the
// "FunManager" pushes of a role's entry and of its level-ups.
namespace testserver::script {

// "openData" of a full sync at entry: every demo row with `init` 1, open when the level meets it
// (a rebirth row, above 10000: level 80 and that rebirth level).
platform::Json funOpenSync(int level, int rebirth = 0);
// "levelData" at entry: level needs of keys without a function row.
platform::Json funLevelData();
// "openData" of a level-up: the rows that open exactly at that level (null when none).
platform::Json funOpenAt(int level);
// The keys of the gate table's rows.
std::vector<std::string> gatedFunctions();
// "openData" of a rebirth: the rebirth rows that open at that rebirth level (null when none, or
// below level 80).
platform::Json funOpenAtRebirth(int level, int rebirth);
// "openSkill" of a level-up for the job, or null when no skill comes at that level.
platform::Json skillOpenAt(int level, int job);
// The "openPanel" push of the preview widget for the next previewed function above the level,
// and of its presenting popup; null when every previewed function is open.
platform::Json yugaoPreview(int level);
platform::Json yugaoShow(int level);
// The "guide" push that a level-up's opening starts ({`guideName`}: the war god's "huwei" when it
// opens at that level), or null.
platform::Json guideOpenedAt(int level);
// The preview's requests to "FunManager": "showyugao" opens the popup, "checkyugao" the widget again.
void registerScriptArea_funopen(Router& router);

}  // namespace testserver::script
