#include "testserver/PlayScript.h"

#include <memory>

#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/SignIn.h"
#include "testserver/world/World.h"
#include "testserver/GameState.h"

namespace testserver {

void installPlayScript(GameServer& server) {
    state::install(server);
    // The world lives as long as the server's handlers: the last handler below keeps it.
    auto world = std::make_shared<World>(server, server.resDir() + "/map");
    world->install();
    // Any ticket signs in the account of that name; roles enter the world's start map.
    SignIn signIn(server);
    signIn.acceptAnyTicket(true);
    signIn.setWorld(world.get());
    signIn.install();
    server.onUnhandled([world](Session& session, Message& request) {
        platform::log("testserver: session {}: {} ({} bytes), no answer yet", session.number(), request.name(),
                      request.body.size());
    });
}

}  // namespace testserver
