#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver {
class LiveWorld;
class World;
}

// The answers of the dice pass, the tower event's dice board and the tower: a seeded die, a run of
// ten rolls along fifty cells, and a small tower whose challenge leads onto its map. Each router
// keeps its own state.
namespace testserver::script {

inline constexpr const char* kTianguanEntry = "newgui.PanelTianguan.onPanelData";
inline constexpr const char* kZongyuntaEntry = "activity.ZongYunTa.onPanelData";
inline constexpr const char* kTowerEntry = "map.fuben_zhenyuanta.onPanelData";
inline constexpr const char* kTowerMap = "fbzyt1";
inline constexpr const char* kTowerGuard = "镇元塔守卫";

// What the dice pass keeps of one connection.
struct DicePass {
    uint32_t seed = 45;
    std::mt19937 die{seed};
    int lastFace = 0;          // thrown, not yet walked
    int pos = 0, touzi = 10, lun = 1, state = 0;
    int64_t cexp = 0, lastexp = 0;
    int vip = 3, bought = 0;
    std::array<int, 5> boxes{}, bosses{};
    // The next face of the die (1 to 6).
    int roll();
};
DicePass& dicePass(Router& router, int session);
// The "fresh" reply of the pass as it stands (without `flag`).
platform::Json diceFresh(const DicePass& p);

// What the tower keeps of one connection.
struct TowerLedger {
    int curCeng = 1, maxCeng = 5, firstPass = 1;
    bool challenging = false;  // on the tower's map for the current floor
    int maxSaodang = 2, alreadySaodang = 0;
    int hasHtjy = 12;
    bool confirming = false;  // the sweep dialog is open
    int64_t bonus = 0;
    std::array<int, 2> inspired{};
};
TowerLedger& towerLedger(Router& router, int session);
platform::Json towerData(const TowerLedger& t);
platform::Json towerFloor(const TowerLedger& t, int ceng);
platform::Json inspireData(const TowerLedger& t);
// The open data of the tower event's dice board: its title and the floor awards.
platform::Json zongyuntaBoard();

// The tower's challenge moves the role onto the tower's map, where the inspire board opens.
void installTower(Router& router, World& world);
// The guardian of the tower's map felled in a challenge passes the floor: the notice, and the
// server-opening event's tower-floor race opens with the role's floor.
void installTowerMoments(Router& router, World& world, LiveWorld& live);

}  // namespace testserver::script
