#include "testserver/world/PlayWorld.h"

#include <stdexcept>

#include "testserver/GameServer.h"

namespace testserver {

std::string defaultWorldFile() { return TESTSERVER_WORLD_FILE; }

std::unique_ptr<PlayWorld> makePlayWorld(GameServer& server) {
    const std::string file = server.worldFile().empty() ? defaultWorldFile() : server.worldFile();
    std::string error;
    auto data = LiveWorldData::load(file, error);
    if (!data) throw std::runtime_error("world: " + error);
    const std::string res = server.resDir().empty() ? "res" : server.resDir();
    auto play = std::make_unique<PlayWorld>();
    play->world = std::make_unique<World>(server, res + "/map");
    play->world->install();
    play->live = std::make_unique<LiveWorld>(server, *play->world, std::move(*data));
    play->live->install();
    return play;
}

}  // namespace testserver
