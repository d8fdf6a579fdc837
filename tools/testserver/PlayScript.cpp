/*
 * Assembles the local play server: it installs the message areas, then connects them through
 * callbacks, since bags, guilds, scripts and the living world need facts about each other's roles.
 * Most callbacks turn a session number into a role by searching the world's actors. Ownership
 * follows one direction, with weak pointers wherever a strong one would close a circle. Handlers
 * for single requests come first, and the catch-all that logs unanswered requests is registered
 * last and holds the shared objects.
 */
#include "testserver/PlayScript.h"

#include <memory>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/GuildWorld.h"
#include "testserver/Shop.h"
#include "testserver/SignIn.h"
#include "testserver/SocialState.h"
#include "testserver/TeamState.h"
#include "testserver/world/PlayerTalk.h"
#include "testserver/world/WolfRaid.h"
#include "testserver/world/ActorLooks.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/growth.h"
#include "testserver/script/kaiqu.h"
#include "testserver/script/mainscreen.h"
#include "testserver/script/battle.h"
#include "testserver/script/overlays.h"
#include "testserver/script/tips.h"
#include "testserver/script/tower.h"
#include "testserver/script/escort.h"
#include "testserver/web/WebStandIn.h"
#include "native/GameDefs.h"
#include "testserver/world/PlayWorld.h"
#include "testserver/world/World.h"

namespace testserver {

namespace {

// What has to live as long as the server, bundled so that one shared pointer keeps all of it.
struct Kept {
    std::shared_ptr<PlayWorld> play;
    std::shared_ptr<SignIn> signIn;
    std::shared_ptr<social::Talk> talk;
};

// The answers of every area and the world, built once; the server's last handler keeps the
// world and the sign-in road for the server's whole life.
std::shared_ptr<void> install(GameServer& server, WebStandIn* web) {
    state::install(server, false);
    auto bags = bag::install(server);
    std::shared_ptr<social::Talk> talk = social::install(server);
    shop::install(server);
    // The guilds of local play (the server's handlers keep them).
    std::shared_ptr<guild::World> guilds = guild::install(server);
    std::shared_ptr<script::Router> router = script::installScriptAreas(server);
    // Hands out a pointer into the bag records, so scripts see the same items as the bag handlers
    // and not a copy.
    router->keptItems = [bags](int session) { return &bags->itemsOf(session); };
    std::shared_ptr<PlayWorld> play = makePlayWorld(server);
    script::installOverlays(*router, *play->world, *play->live);
    script::installKaiquMoments(*router, *play->live);
    installPlayerTalk(server, *play->world, play->live->data(), *talk);
    script::installBattles(*router, *play->world, *play->live);
    script::installTower(*router, *play->world);
    script::installTowerMoments(*router, *play->world, *play->live);
    script::installEscort(*router, *play->world);
    installRaid(server, *router, *play->world, *play->live);
    installFashionShow(server, *play->world);
    // The death dialog's two revivals.
    LiveWorld* live = play->live.get();
    // Both buttons share one handler and differ in the flag: "reliveback" passes false and
    // "relivelocal" true for reviving in place.
    for (auto [action, inPlace] : {std::pair{"reliveback", false}, std::pair{"relivelocal", true}})
        router->add("newgui.PanelRelive.onPanelData", action,
                    [live, inPlace](const script::Request& r) { live->reviveOnRequest(r.session, inPlace); });
    // The teleporter screen's three lists.
    for (auto [action, list] : {std::pair{"reqGotoMaps", 0}, std::pair{"reqGotoMapd", 1}, std::pair{"reqGotoMapp", 2}})
        router->add("npc.chuansongyuan.onPanelData", action, [live, list](const script::Request& r) {
            // The data comes from the client, so its shape is checked before the index is read;
            // get<int> on a missing or non-integer value would be an error. A bad index and a
            // refused teleport end in the same log line.
            const bool has = r.data.is_object() && r.data.contains("index") && r.data["index"].is_number_integer();
            if (!has || !live->teleportOnRequest(r.session, list, r.data["index"].get<int>()))
                platform::log("testserver: session {}: teleport '{}' refused", r.session, r.action);
        });
    // The skill wheel's slots follow the role's job; the fly shoe moves the role to the walk's end.
    // The own role's one record: its growth in the living world and what it wears.
    router->role = [play](int session) -> std::optional<RoleView> {
        // An actor belongs to the connection only if both its session and its type match, as other
        // kinds of actor are in the same map. Without a match, as before the role enters, there is
        // no record.
        for (const auto& [id, a] : play->world->actors())
            if (a.session == session && a.type == native::GHOST_PLAYER) return play->live->roleView(id);
        return std::nullopt;
    };
    // The lambda below is stored inside the router itself, so a strong pointer here would make the
    // router keep itself alive.
    std::weak_ptr<script::Router> roles = router;
    auto roleOf = [roles](int session) {
        auto r = roles.lock();
        return r ? r->roleOf(session) : std::nullopt;
    };
    guilds->roleOf = roleOf;
    router->roleJob = [roleOf](int session) {
        const std::optional<RoleView> v = roleOf(session);
        // Job 100 is the fallback while the role is unknown; the level further down falls back to
        // 1.
        return v ? v->job : 100;
    };
    // The guild world and scripts know the roles by name.
    auto roleName = [play](int session) {
        // Returns the name by value, so the caller keeps it even if the actor goes away.
        for (const auto& [id, a] : play->world->actors())
            if (a.session == session && a.type == native::GHOST_PLAYER) return a.name;
        return std::string("我");
    };
    guilds->nameOf = roleName;
    // Guild scripts read names from this record and the guild world from its own nameOf. Both get
    // the same function, so a role has one name in both places.
    router->kept<guild::RoleNames>("guild.names").nameOf = roleName;
    router->roleLevel = [roleOf](int session) {
        const std::optional<RoleView> v = roleOf(session);
        return v ? v->level : 1;
    };
    // Reports false when the session has no role in the world or the role has no session to send
    // to; otherwise the result is that of setGrowth.
    router->setRoleGrowth = [play](int session, int level, int rebirth) {
        for (const auto& [id, a] : play->world->actors())
            if (a.session == session && a.type == native::GHOST_PLAYER)
                if (Session* s = play->world->sessionOfRole(id)) return play->live->setGrowth(*s, id, level, rebirth);
        return false;
    };
    router->rebirthPage = [play](int session) -> RebirthPage* {
        for (const auto& [id, a] : play->world->actors())
            if (a.session == session && a.type == native::GHOST_PLAYER) return play->live->rebirthPage(id);
        return nullptr;
    };
    // A choice gift's use offers its choices.
    std::weak_ptr<script::Router> choices = router;
    // The return value tells the bag whether the use was dealt with here: true once the choices
    // have been pushed, false for items that offer none.
    bags->onUse = [choices](Session& s, const state::Item& used) {
        auto r = choices.lock();
        // A null table stands for nothing to offer, and a router that is gone is treated the same
        // way.
        const platform::Json open = r ? script::offerChoice(*r, s.number(), used.type) : platform::Json();
        if (open.is_null()) return false;
        s.send(Writer(NetProtocol::cNotifyPushLuaTable).z("openPanel").z(open.dump()));
        return true;
    };
    // A change of what the role wears changes its sheet.
    bags->onWornChange = [play](Session& s) {
        // Does nothing while the session has no role in the world.
        if (const World::Actor* me = play->world->role(s)) play->live->sendAttributes(s, me->id);
    };
    // The search ends at the first matching role, even if no session was found for it.
    router->changeRoleJob = [play](int session, int job) {
        for (const auto& [id, a] : play->world->actors())
            if (a.session == session && a.type == native::GHOST_PLAYER) {
                if (Session* s = play->world->sessionOfRole(id)) play->world->changeJob(*s, job);
                return;
            }
    };
    router->add("newgui.PanelFly.onPanelData", "fly", [play](const script::Request& r) {
        World* world = play->world.get();
        // Data that is not an object becomes null here, so the test below covers every wrong shape
        // at once. Both coordinates must be numbers.
        const platform::Json p = r.data.is_object() ? r.data.value("params", platform::Json()) : platform::Json();
        if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() || !p["y"].is_number()) {
            platform::log("testserver: session {}: fly without a place dropped", r.session);
            return;
        }
        for (const auto& [id, a] : world->actors()) {
            if (a.session != r.session || a.type != native::GHOST_PLAYER) continue;
            Session* s = world->sessionOfRole(id);
            // Without a map id in text form the role stays on its current map. The name is copied,
            // so it does not depend on the actor while changeMap runs.
            const std::string map = p.contains("mapId") && p["mapId"].is_string() ? p["mapId"].get<std::string>() : a.map;
            if (!world->map(map)) {
                platform::log("testserver: session {}: fly to unknown map '{}' dropped", r.session, map);
                return;
            }
            // Coordinates with a fraction are cut to whole numbers: 12.7 becomes 12.
            if (s) world->changeMap(*s, map, p["x"].get<int>(), p["y"].get<int>());
            return;
        }
    });
    // A role learns its job's skills at entry (the skills screen and the wheel's keys).
    // The world holds the router weakly: the router's answers hold the world.
    auto enteredFirst = play->world->onEnter;
    std::weak_ptr<script::Router> weakRouter = router;
    play->world->onEnter = [enteredFirst, weakRouter](Session& s) {
        if (enteredFirst) enteredFirst(s);
        auto r = weakRouter.lock();
        // Falls back to job 100, so a role gets a set of skills even when the router cannot tell
        // its job.
        const int job = r && r->roleJob ? r->roleJob(s.number()) : 100;
        for (const Writer& w : script::skillsAtEntry(job)) s.send(w);
    };
    // Team, boards, mail, trade and couple answers (the world lives as long as the server's answers).
    World* world = play->world.get();
    team::Players players{[world](Session& s) {
                              const World::Actor* me = world->role(s);
                              return me ? me->name : std::string();
                          },
                          "龙城少主", 10002, web != nullptr};
    // These use plain pointers to the world and its living part, valid because the catch-all
    // handler below holds their owner.
    players.roleOf = [world, live](Session& s) -> std::optional<RoleView> {
        const World::Actor* me = world->role(s);
        return me ? live->roleView(me->id) : std::nullopt;
    };
    // Copies the demo partner's level, job, gender and power from the world data, so the team
    // answers agree with the player shown there. If no player has that name, the defaults of demo
    // stay.
    for (const auto& p : live->data().players)
        if (p.name == players.demoName)
            players.demo = {.name = p.name, .level = p.level, .job = p.job, .gender = p.gender, .power = p.power};
    team::install(server, std::move(players));
    auto signIn = std::make_shared<SignIn>(server);
    // World and start map are set before install is called on the sign-in.
    signIn->setWorld(play->world.get());
    const LiveWorldData& d = play->live->data();
    signIn->setStartMap(d.startMap, d.startX, d.startY);
    if (web)
        signIn->setTicketSource([web](const std::string& ticket) { return web->accountOfTicket(ticket); });
    else
        signIn->acceptAnyTicket(true);  // any ticket signs in the account of that name
    signIn->install();
    // New roles of the accounts the world lists start at their level.
    std::weak_ptr<SignIn> weakSignIn = signIn;
    // Weak, so that the world does not keep the sign-in alive. Without it the account is an empty
    // string.
    play->live->accountOf = [weakSignIn](const World::Actor& role) {
        auto in = weakSignIn.lock();
        return in ? in->accountOf(role.session) : std::string();
    };
    if (web) {
        // Local play starts with a bag of every item kind the item actions need.
        auto entered = play->world->onEnter;
        play->world->onEnter = [entered, &server](Session& s) {
            if (entered) entered(s);
            if (auto bags = bag::of(server)) bags->give(s, bag::demoBag());
        };
    }
    // Shared by the handler below and the caller, so the objects stay alive if the caller drops
    // the result, as installPlayScript does.
    auto kept = std::make_shared<Kept>(Kept{play, signIn, talk});
    server.onUnhandled([kept](Session& session, Message& request) {
        if (request.id == NetProtocol::cReqPushLuaTable) {
            // Reads from a copy, which leaves the request's own read position where it was.
            native::ByteArray body = request.body;
            const std::string entry = body.readString();
            // Text that does not decode counts as null, so a malformed push is logged like the
            // others.
            const std::string action = script::actionOf(platform::decodeJson(body.readString()).value_or(nullptr));
            // The key joins entry and action, so each pair is reported once per session and
            // repeated requests do not flood the log.
            if (session.firstTime("script " + entry + " " + action))
                platform::log("testserver: session {}: script {} '{}', no answer yet (said once a session)",
                              session.number(), entry, action);
            return;
        }
        if (session.firstTime("request " + request.name()))
            platform::log("testserver: session {}: {} ({} bytes), no answer yet (said once a session)", session.number(),
                          request.name(), request.body.size());
    });
    return kept;
}

}  // namespace

void installPlayScript(GameServer& server) { install(server, nullptr); }

std::shared_ptr<void> installPlay(GameServer& server, WebStandIn& web) { return install(server, &web); }

// The cast is unchecked: the pointer must be a non-null one from installPlay. The reference is
// good for as long as that object lives.
PlayWorld& playWorldOf(const std::shared_ptr<void>& play) { return *static_cast<Kept*>(play.get())->play; }

}  // namespace testserver
