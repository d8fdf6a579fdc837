#include "testserver/world/PlayWorld.h"

#include <stdexcept>

#include "platform/Files.h"
#include "testserver/GameServer.h"

namespace testserver {

// The checkout's world file: found from the working folder or above the executable (the build
// tree lies inside the checkout), so no checkout path is built into the program.
std::string defaultWorldFile() {
    constexpr const char* kRelative = "tools/testserver/world/play.json";
    if (platform::isFile(kRelative)) return kRelative;
    std::string found = platform::findAboveExecutable(kRelative, 4);
    return found.empty() ? kRelative : found;
}

std::unique_ptr<PlayWorld> makePlayWorld(GameServer& server) {
    const std::string file = server.worldFile().empty() ? defaultWorldFile() : server.worldFile();
    std::string error;
    auto data = LiveWorldData::load(file, error);
    if (!data) throw std::runtime_error("world: " + error);
    const std::string res = server.resDir().empty() ? "res" : server.resDir();
    auto play = std::make_unique<PlayWorld>();
    play->world = std::make_unique<World>(server, res + "/map");
    play->world->install();
    play->live = server.worldSeed() ? std::make_unique<LiveWorld>(server, *play->world, std::move(*data), *server.worldSeed())
                                    : std::make_unique<LiveWorld>(server, *play->world, std::move(*data));
    play->live->install();
    return play;
}

}  // namespace testserver
