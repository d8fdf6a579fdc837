#include "testserver/PlayScript.h"

#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/SignIn.h"

namespace testserver {

void installPlayScript(GameServer& server) {
    server.onUnhandled([](Session& session, Message& request) {
        platform::log("testserver: session {}: {} ({} bytes), no answer yet", session.number(), request.name(),
                      request.body.size());
    });
    // Any ticket signs in the account of that name; its handlers keep the road's state.
    SignIn signIn(server);
    signIn.acceptAnyTicket(true);
    signIn.install();
}

}  // namespace testserver
