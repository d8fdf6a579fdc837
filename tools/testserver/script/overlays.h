#pragma once

#include <string>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver {
class World;
class LiveWorld;
}  // namespace testserver

// The main-screen overlays of local play: the demo dungeon (its board on entry, the counters as
// its monsters die, the rewards with the level-up screen when it is cleared, the way back to the
// village) and the ore in the dungeon that starts the gathering bar.
namespace testserver::script {

inline constexpr const char* kDungeonMap = "fuben";
inline constexpr const char* kOre = "矿石";
inline constexpr int kOreSeconds = 5;
inline constexpr int kOreX = 29, kOreY = 19;
inline constexpr int kClearExp = 200000;
inline constexpr int kClearFlag = 1001;

// The board data sent when a role enters the dungeon (nothing killed yet).
platform::Json dungeonBoard();
// The counter list after that many kills of each kind.
platform::Json dungeonCounters(int demons, int bosses);

// Wires the dungeon and the ore into the play world (after the living world is installed).
void installOverlays(Router& router, World& world, LiveWorld& live);

}  // namespace testserver::script
