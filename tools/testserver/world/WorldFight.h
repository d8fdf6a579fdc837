#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

class GameServer;
class Session;
class World;

// Skills in the world of local play: skill requests on monsters and players answered with
// injuries and deaths, a gold drop where a monster fell (picked up through the world's answers),
// monsters that wander a step at every skill request, and the map graph sent when a role enters.
struct WorldFightRules {
    int damage = 30;
    int dropType = 19000;  // gold
    std::string dropName = "金币";
    // Map id -> neighbouring map ids (the mini map's connection graph).
    std::vector<std::pair<std::string, std::string>> mapGraph;
};

// Installs the handler of skill requests; the world must outlive the server's handlers.
void installWorldFight(GameServer& server, World& world, WorldFightRules rules = {});
// The map graph message.
void sendMapGraph(Session& session, const std::vector<std::pair<std::string, std::string>>& graph);

}  // namespace testserver
