// The settings store's reach into the world: nearby actors and their redraws.
#include "app/UserConfig.h"
#include "app/Session.h"
#include "app/net/NetClient.h"
#include "app/world/NativeHandlers.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/EventRegistry.h"

namespace world {
namespace {
native::NetCC& cc() { return liveCC(); }
native::CCGhostManager& ghosts() { return liveGhosts(); }
}  // namespace

void installSettingsHooks() {
    UserConfigHooks& h = userConfigHooks();
    h.worldLoaded = [] { return true; };
    h.nearActors = [](int type) {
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
    };
    h.ownActorId = [] { return int(cc().mainId()); };
    h.ownGuildName = [] {
        native::NetGhost* me = cc().getMainGhost();
        return me ? me->text(native::net_guild_name) : std::string();
    };
    h.setActorVisible = [](int id, bool visible) {
        if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id))) v->setVisible(visible);
    };
    h.redrawTitle = [](int id) {
        if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id)))
            if (engine::Node* plate = v->getNameSprite())
                native::EventRegistry::instance().call("show_player_title", {int64_t(id), plate});
    };
    h.redrawAvatar = [](int id) {
        if (native::PixesGhost* v = ghosts().getPixesGhostByID(uint32_t(id))) v->handleAvatarChange();
    };
    h.redrawAvatarExtras = [](int id) {
        auto& events = native::EventRegistry::instance();
        events.call("handle_avatar_protectbody", {int64_t(id)});
        events.call("handle_avatar_ornament", {int64_t(id)});
    };
    h.redrawOwnAvatar = [] {
        if (native::PixesMainAvatar* me = ghosts().getMainAvatar()) me->handleAvatarChange();
    };
    h.applyActorScale = [](int id) { setAvatarScale(uint32_t(id)); };
}

}  // namespace world
