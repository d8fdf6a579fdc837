#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/net/NetRecords.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

namespace native {
class EventRegistry;
}

// The game scene's decorations on actor views: an NPC's name picture and task flag, a player's
// magic weapon (floating), protective aura and shield, an escort cart's aura, and the camp label
// on the camp battle map. Each decoration is a named effect on the view ("npcTaskFlag",
// "fbEffect", "htEffect", "sdEffect"), so an actor carries at most one of each; nothing else is
// kept here. Also the scene's answers to actors entering and leaving view.
namespace world {

// --- rules ---
// The task flag of an NPC: the animation and its scale (1 natural).
struct NpcFlag {
    int effect = 0;
    float scale = 1;
};
// The first task (ascending id) that this NPC gives (units digit 2, `accepter`) or takes back
// (units digit 4, `doner`); with both, the hand-in wins.
std::optional<NpcFlag> npcFlagFor(const std::map<int, NetTask>& tasks, const std::string& npcName);
// The magic weapon's animation, scale (percent) and offset by stage; nothing past the table.
struct FabaoLook {
    int effect = 0;
    float scale = 100;
    engine::Vec2 offset;
};
std::optional<FabaoLook> fabaoLook(int64_t stage);
int hutiEffect(int64_t stage);
float hutiScale(int64_t stage);
int shieldEffect(int64_t stage);
float shieldScale(int64_t stage);
// The aura's y offset: -23 (-18 for a female actor) times the player scale setting.
float hutiOffsetY(bool female);
// The camp label and name colour on the camp battle map by team.
struct CampLabel {
    std::string prefix;
    engine::Color3B color;
};
CampLabel campLabel(int64_t team);

// --- operations (each does nothing for an actor without a view) ---
// EVENT_FRESH_NPC_FLAG: {srcid} or {srcname}.
void freshNpcFlags(const platform::Json& event);
void handle_avatar_protectbody(uint32_t actorId);
void handle_avatar_ornament(uint32_t actorId);
void hanle_avatar_fabao(uint32_t actorId);
void handle_avatar_huti(uint32_t actorId);
void handle_avatar_hudun(uint32_t actorId);
// Native callbacks 29, 30 and 5.
void ghost_map_meet(uint32_t actorId);
void ghost_map_bye(uint32_t actorId);
void after_add_net_ghost(uint32_t actorId);

// Binds callbacks 5, 29, 30 and 38 and defines the two adornment operations by name.
void loadAdornments(native::EventRegistry& events);

}  // namespace world
