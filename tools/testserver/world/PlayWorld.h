#pragma once

#include <memory>

#include "testserver/world/World.h"

namespace testserver {

class GameServer;

// The world of local play: the shipped maps with their villagers and monsters, answering walks,
// runs, turns and attacks. Its maps are read from the server's resource folder ("<res>/map").
// The caller keeps it as long as the server; the enter-game answer puts the role on the map with
// world->enterGame(session, role id, name, kPlayStartMap, kPlayStartX, kPlayStartY).
std::unique_ptr<World> makePlayWorld(GameServer& server);

inline constexpr const char* kPlayStartMap = "novice";
inline constexpr int kPlayStartX = 20;
inline constexpr int kPlayStartY = 12;

}  // namespace testserver
