#include "testserver/PlayScript.h"

#include "platform/Log.h"
#include "testserver/GameServer.h"

namespace testserver {

void installPlayScript(GameServer& server) {
    server.onUnhandled([](Session& session, Message& request) {
        platform::log("testserver: session {}: {} ({} bytes), no answer yet", session.number(), request.name(),
                      request.body.size());
    });
}

}  // namespace testserver
