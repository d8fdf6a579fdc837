#pragma once

#include "app/services/SettingsReach.h"

namespace world {

// The settings store's reach through the live session: the live main role, the live network
// client, and the native game client and actor manager. A test derives from it to record a part.
class WorldSettingsReach : public services::SettingsReach {
public:
    std::optional<std::string> mainRoleName() override;
    void showFashion(int weapon, int cloth) override;
    // While a session is live (its start-up loads the native handlers).
    bool worldLoaded() override;
    std::vector<SettingsActor> nearActors(int type) override;
    int ownActorId() override;
    std::string ownGuildName() override;
    void setActorVisible(int id, bool visible) override;
    void redrawTitle(int id) override;
    void redrawAvatar(int id) override;
    void redrawAvatarExtras(int id) override;
    void redrawOwnAvatar() override;
    void applyActorScale(int id) override;
};

}  // namespace world
