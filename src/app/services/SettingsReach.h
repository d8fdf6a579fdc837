#pragma once

#include <optional>
#include <string>
#include <vector>

// One nearby actor as the settings effects see it (from the native game client's near list).
struct SettingsActor {
    int id = 0;
    int type = 0;            // net_type
    bool hasView = false;    // the actor manager holds a view of it
    bool hasNameSprite = false;
    int ownerId = 0;         // net_owner_id (pets)
    int isBoss = 0;          // net_isboss (monsters)
    std::string guildName;   // net_guild_name
};

namespace services {

// What the settings store reaches of the session and the world: the main role's name, the
// fashion request, and the nearby actors its effects redraw.
class SettingsReach {
public:
    virtual ~SettingsReach() = default;
    // The main role's name (net_name) while the world reports a main role; nothing otherwise.
    virtual std::optional<std::string> mainRoleName() = 0;
    // ShowFashion of the network client: 1 shows the fashion weapon / clothes, 0 hides it.
    virtual void showFashion(int weapon, int cloth) = 0;
    // True once the native actor manager and the native game client are loaded.
    virtual bool worldLoaded() = 0;
    // Nearby actors of a ghost type (0: every type).
    virtual std::vector<SettingsActor> nearActors(int type) = 0;
    virtual int ownActorId() = 0;
    virtual std::string ownGuildName() = 0;
    virtual void setActorVisible(int id, bool visible) = 0;
    virtual void redrawTitle(int id) = 0;
    virtual void redrawAvatar(int id) = 0;
    // The magic-weapon look and the aura and shield effects of an actor.
    virtual void redrawAvatarExtras(int id) = 0;
    virtual void redrawOwnAvatar() = 0;
    virtual void applyActorScale(int id) = 0;
};

// The provider in the live session (services::Provided), else the world's own
// (world::WorldSettingsReach).
SettingsReach& settingsReach();

}  // namespace services
