#include "testserver/PlayScript.h"

#include <memory>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/SignIn.h"
#include "testserver/world/World.h"
#include "testserver/world/WorldAnswers.h"
#include "testserver/GameState.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver {

void installPlayScript(GameServer& server) {
    state::install(server);
    bag::install(server);
    social::install(server);
    script::installScriptAreas(server);
    // The world lives as long as the server's handlers: the last handler below keeps it.
    auto world = std::make_shared<World>(server, server.resDir() + "/map");
    world->install();
    installWorldAnswers(server, *world);
    // Any ticket signs in the account of that name; roles enter the world's start map.
    SignIn signIn(server);
    signIn.acceptAnyTicket(true);
    signIn.setWorld(world.get());
    signIn.install();
    server.onUnhandled([world](Session& session, Message& request) {
        if (request.id == NetProtocol::cReqPushLuaTable) {
            native::ByteArray body = request.body;
            const std::string entry = body.readString();
            const std::string action = script::actionOf(platform::decodeJson(body.readString()).value_or(nullptr));
            platform::log("testserver: session {}: script {} '{}', no answer yet", session.number(), entry, action);
            return;
        }
        platform::log("testserver: session {}: {} ({} bytes), no answer yet", session.number(), request.name(),
                      request.body.size());
    });
}

}  // namespace testserver

#include "testserver/web/WebStandIn.h"
#include "testserver/world/PlayWorld.h"

namespace testserver {

std::shared_ptr<void> installPlay(GameServer& server, WebStandIn& web) {
    installPlayScript(server);
    struct Kept {
        std::unique_ptr<World> world;
        std::unique_ptr<SignIn> signIn;
    };
    auto kept = std::make_shared<Kept>();
    kept->world = makePlayWorld(server);
    // Local play starts with a bag of every item kind the item actions need.
    auto entered = kept->world->onEnter;
    kept->world->onEnter = [entered, &server](Session& s) {
        if (entered) entered(s);
        if (auto bags = bag::of(server)) bags->give(s, bag::demoBag());
    };
    kept->signIn = std::make_unique<SignIn>(server);
    kept->signIn->setWorld(kept->world.get());
    kept->signIn->setStartMap(kPlayStartMap, kPlayStartX, kPlayStartY);
    kept->signIn->setTicketSource([&web](const std::string& ticket) { return web.accountOfTicket(ticket); });
    kept->signIn->install();
    return kept;
}

}  // namespace testserver
