#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace services {

// The name plate of the main role as the server-script pushes mark it.
class NamePlate {
public:
    virtual ~NamePlate() = default;
    // The role's own name as the plate shows it without marks.
    virtual std::string roleName() const = 0;
    virtual void setNameColor(uint32_t rgb) = 0;
    virtual void setNameText(const std::string& text) = 0;
    // Hides the guild label when the plate has one.
    virtual void hideGuildLabel() = 0;
    // Lays the plate out again (updateNamePos of `util`).
    virtual void updateNamePos() = 0;
};

// The game world's actor views as the network client uses them.
class ActorViews {
public:
    virtual ~ActorViews() = default;
    // A typed-out speech bubble above the actor; false when the actor has no view.
    virtual bool addTalkBubble(uint32_t actorId, const std::string& text) = 0;
    // The main role's name plate, or null while it has none.
    virtual NamePlate* mainNamePlate() = 0;
    // Redraws the title line of the main role's plate.
    virtual void showMainRoleTitle() = 0;
    // The players in view (getNearGhost of the native game client).
    virtual std::vector<uint32_t> nearPlayers() = 0;
    // Redraws a player's title (show_player_title); false when it has no view.
    virtual bool showPlayerTitle(uint32_t actorId) = 0;
};

// The views of the running game world: the game world installs them when it starts and removes
// them (null) when it ends.
ActorViews* actorViews();
void setActorViews(ActorViews* views);

}  // namespace services
