#include "testserver/world/PlayWorld.h"

#include <memory>

#include "native/GameDefs.h"
#include "testserver/GameServer.h"
#include "testserver/world/WorldAnswers.h"
#include "testserver/world/WorldFight.h"

namespace testserver {

std::unique_ptr<World> makePlayWorld(GameServer& server) {
    std::string res = server.resDir().empty() ? "res" : server.resDir();
    auto w = std::make_unique<World>(server, res + "/map");
    w->install();
    installWorldAnswers(server, *w);
    using A = World::Actor;
    w->addActor(A{.id = 100001, .type = native::GHOST_NPC, .name = "村长", .map = "novice", .x = 12, .y = 11, .look = 1});
    w->addActor(A{.id = 100002, .type = native::GHOST_NPC, .name = "比奇仓库", .map = "novice", .x = 24, .y = 12, .look = 2});
    w->addActor(A{.id = 100003, .type = native::GHOST_NPC, .name = "回收员", .map = "novice", .x = 30, .y = 14, .look = 3});
    int id = 200001;
    for (auto [x, y] : {std::pair{8, 12}, {14, 20}, {22, 26}, {40, 8}, {45, 30}, {50, 14}})
        w->addActor(A{.id = uint32_t(id++), .type = native::GHOST_MONSTER, .name = "鹿", .map = "field", .x = x, .y = y, .look = 3001});
    WorldFightRules fight;
    fight.mapGraph = {{"novice", "field"}, {"field", "novice"}};
    installWorldFight(server, *w, fight);
    return w;
}

}  // namespace testserver
