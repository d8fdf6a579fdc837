#pragma once

#include <memory>
#include <string>

#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"

namespace testserver {

class GameServer;

// The world of local play: the shipped maps (read from "<res>/map" of the server's resource
// folder) and the living world of the server's world file (GameServer::worldFile), answering
// walks, runs, turns, attacks, skills, talk and pick-ups. Built once per server.
struct PlayWorld {
    std::unique_ptr<World> world;
    std::unique_ptr<LiveWorld> live;
};

// Throws std::runtime_error with the reason when the world file cannot be read or is malformed.
std::unique_ptr<PlayWorld> makePlayWorld(GameServer& server);

// The world file shipped with the test server.
std::string defaultWorldFile();

}  // namespace testserver
