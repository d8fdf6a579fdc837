#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver {
class World;
class LiveWorld;
}  // namespace testserver

// The answers of the boss and dungeon screens: sample bosses on the boss screen's three tabs,
// the boss-home and boss-floor dialogs of two demo NPCs, the material dungeons with their entry
// counts and vouchers, and the team dungeon's entry counts. Each router keeps its own state.
namespace testserver::script {

// The model look of the boss screens and the boss pages (drawn in the form of the world's boss).
inline constexpr int kBossLook = 3003;

inline constexpr const char* kBossEntry = "newgui.PanelBoss.onPanelData";
inline constexpr const char* kFubenEntry = "newgui.PanelFuben.onPanelData";
inline constexpr const char* kResultEntry = "newgui.PanelFubenResult.onPanelData";
inline constexpr const char* kGroupFubenEntry = "newgui.PanelFubenGroup.onPanelData";
inline constexpr const char* kNpcFloorsEntry = "newgui.PanelNPC.onPanelData";

// What the battle area keeps of one connection.
struct BattleLedger {
    int vip = 2, zsLevel = 1, level = 70;
    int personalRtime = 75;                // seconds until personal boss 2 is back
    std::map<int, int> fubenUsed;          // material-dungeon entries used, by tab
    std::set<int> fubenCleared;            // material dungeons whose boss the role has felled
    int vouchers = 3;
    std::map<int, int> groupUsed;          // team-dungeon entries used, by difficulty
};
BattleLedger& battleLedger(Router& router, int session);

// The boss screen's "open" reply of a tab, and its details of one boss.
platform::Json bossOpen(const BattleLedger& l, int tab);
platform::Json bossFresh(const BattleLedger& l, int tab, int id);
// The result board of a finished material dungeon.
platform::Json resultBoard(int tab);
// The open event of the boss-floor dialog of a map kind ("zhuanshi", "bosshome", ...).
platform::Json floorsOpen(const std::string& kind);

// Moves the role of the go and enter requests to the demo maps and opens the result board when
// the demo dungeon's boss falls (after the living world and the overlays are installed).
void installBattles(Router& router, World& world, LiveWorld& live);

}  // namespace testserver::script
