#include "testserver/PlayScript.h"

#include <memory>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/SignIn.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/web/WebStandIn.h"
#include "testserver/world/PlayWorld.h"

namespace testserver {

namespace {

struct Kept {
    std::shared_ptr<PlayWorld> play;
    std::shared_ptr<SignIn> signIn;
};

// The answers of every area and the world, built once; the server's last handler keeps the
// world and the sign-in road for the server's whole life.
std::shared_ptr<void> install(GameServer& server, WebStandIn* web) {
    state::install(server, false);
    bag::install(server);
    social::install(server);
    std::shared_ptr<script::Router> router = script::installScriptAreas(server);
    std::shared_ptr<PlayWorld> play = makePlayWorld(server);
    // The death dialog's two revivals.
    LiveWorld* live = play->live.get();
    for (auto [action, inPlace] : {std::pair{"reliveback", false}, std::pair{"relivelocal", true}})
        router->add("newgui.PanelRelive.onPanelData", action,
                    [live, inPlace](const script::Request& r) { live->reviveOnRequest(r.session, inPlace); });
    auto signIn = std::make_shared<SignIn>(server);
    signIn->setWorld(play->world.get());
    const LiveWorldData& d = play->live->data();
    signIn->setStartMap(d.startMap, d.startX, d.startY);
    if (web)
        signIn->setTicketSource([web](const std::string& ticket) { return web->accountOfTicket(ticket); });
    else
        signIn->acceptAnyTicket(true);  // any ticket signs in the account of that name
    signIn->install();
    if (web) {
        // Local play starts with a bag of every item kind the item actions need.
        auto entered = play->world->onEnter;
        play->world->onEnter = [entered, &server](Session& s) {
            if (entered) entered(s);
            if (auto bags = bag::of(server)) bags->give(s, bag::demoBag());
        };
    }
    auto kept = std::make_shared<Kept>(Kept{play, signIn});
    server.onUnhandled([kept](Session& session, Message& request) {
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
    return kept;
}

}  // namespace

void installPlayScript(GameServer& server) { install(server, nullptr); }

std::shared_ptr<void> installPlay(GameServer& server, WebStandIn& web) { return install(server, &web); }

PlayWorld& playWorldOf(const std::shared_ptr<void>& play) { return *static_cast<Kept*>(play.get())->play; }

}  // namespace testserver
