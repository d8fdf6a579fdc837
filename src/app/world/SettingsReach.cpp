// The settings store's reach into the world: the main role, nearby actors and their redraws.
#include "app/world/SettingsReach.h"

#include "app/core/Const.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"
#include "app/world/NativeHandlers.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/EventRegistry.h"
#include "platform/Log.h"

namespace world {
namespace {
native::NetCC& cc() { return liveCC(); }
native::CCGhostManager& ghosts() { return liveGhosts(); }
}  // namespace

// An empty optional means there is no main role, which callers can tell apart from a role whose
// name is empty.
std::optional<std::string> WorldSettingsReach::mainRoleName() {
    if (services::Avatar* avatar = util::live::mainAvatar()) return avatar->textAttr(Const::net_name);
    return std::nullopt;
}

void WorldSettingsReach::showFashion(int weapon, int cloth) {
    if (NetClient* net = liveNet()) net->ShowFashion(weapon, cloth);
    else platform::log("UserConfig: ShowFashion is not available");
}

// A session is live exactly while it has a service table.
bool WorldSettingsReach::worldLoaded() { return services::liveProvided() != nullptr; }

// Joins two sources by id: the game client's actor data and the manager's view of it. An id
// without data is dropped, but an actor without a view stays in the list with hasView and
// hasNameSprite false.
std::vector<SettingsActor> WorldSettingsReach::nearActors(int type) {
    std::vector<SettingsActor> out;
    for (uint32_t id : cc().getNearGhost(type, false)) {
        native::NetGhost* g = cc().getGhostByID(id);
        if (!g) continue;
        native::PixesGhost* v = ghosts().getPixesGhostByID(id);
        out.push_back(SettingsActor{.id = int(id),
                                    .type = g->type(),
                                    .hasView = v != nullptr,
                                    .hasNameSprite = v && v->getNameSprite(),
                                    .ownerId = int(g->attr(native::net_owner_id)),
                                    .isBoss = int(g->attr(native::net_isboss)),
                                    .guildName = g->text(native::net_guild_name)});
    }
    return out;
}

int WorldSettingsReach::ownActorId() { return int(cc().mainId()); }

// Empty both when there is no main actor and when its guild name is empty.
std::string WorldSettingsReach::ownGuildName() {
    native::NetGhost* me = cc().getMainGhost();
    return me ? me->text(native::net_guild_name) : std::string();
}

// Ids pass through the settings store as int and are turned back here; the round trip keeps all 32
// bits, even for an id that looks negative in between.
void WorldSettingsReach::setActorVisible(int id, bool visible) {
    if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id))) v->setVisible(visible);
}

// Goes through the registry by name, so whatever callback is defined as show_player_title does the
// drawing. An actor without a plate is skipped.
void WorldSettingsReach::redrawTitle(int id) {
    if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id)))
        if (engine::Node* plate = v->getNameSprite())
            native::EventRegistry::instance().call("show_player_title", {int64_t(id), plate});
}

void WorldSettingsReach::redrawAvatar(int id) {
    if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id))) v->handleAvatarChange();
}

// Both callbacks get only the id and must find the actor themselves.
void WorldSettingsReach::redrawAvatarExtras(int id) {
    auto& events = native::EventRegistry::instance();
    events.call("handle_avatar_protectbody", {int64_t(id)});
    events.call("handle_avatar_ornament", {int64_t(id)});
}

void WorldSettingsReach::redrawOwnAvatar() {
    if (native::PixesMainAvatar* me = ghosts().getMainAvatar()) me->handleAvatarChange();
}

void WorldSettingsReach::applyActorScale(int id) { setAvatarScale(uint32_t(id)); }

}  // namespace world

// A provider in the live session wins over the built-in one, which holds no data and so serves
// every session. The answer can change with the session, so ask again instead of keeping the
// reference.
services::SettingsReach& services::settingsReach() {
    static world::WorldSettingsReach own;
    if (SettingsReach* r = live<SettingsReach>()) return *r;
    return own;
}
