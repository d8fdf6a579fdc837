#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Geometry.h"

namespace engine {
class Label;
class Node;
}
namespace native {
class EventRegistry;
class PixesGhost;
}

// Name plates over actors: VIP badge, titles, spouse and guild labels, name colours, the masked
// names of masking maps, ground-item labels and pillars, blood-bar heights, revive countdowns,
// the strike number of a heavy hit and the typed speech bubble. The plate's children are found by
// name (mNameLabel, mGuildLabel from the native layer; mMarryLabel, mTitleSprite1, mTitleSprite2
// and mVipSprite made here when missing); the plate keeps no other state.
namespace world {

// --- rules ---
// The revive countdown label's text for t seconds.
std::string reliveTimeText(int64_t seconds);
// The name colour by PK value and state (white, PK grey or PK red).
engine::Color3B pkNameColor(int64_t pkValue, int64_t pkState);
struct GuildLabelText {
    std::string text;
    engine::Color3B color;
};
// The guild label by name and rank; the candidate and king's guild get their prefixes.
GuildLabelText guildLabelText(const std::string& guild, int64_t rank, const std::string& candidate,
                              const std::string& kingGuild);
// The spouse label ("" when none: an empty or "0" spouse name).
std::string marryLabelText(const std::string& loveName, int64_t gender);
struct BubbleSize {
    float width = 0;   // W
    float height = 0;  // H (the picture is H + 10 tall)
    double typeMs = 0;
    double lifeMs = 0;
};
BubbleSize bubbleSize(std::string_view text);
// A hit big enough for the strike number.
bool isStrike(int64_t damage);
// The plate's rows: y of the spouse label, the guild label and both titles for what shows.
struct PlateRows {
    float marry = 20, guild = 0, title1 = 0, title2 = 0;
};
PlateRows plateRows(bool marryShown, bool guildShown);
// Item names that get no ground label and no pillar.
bool isPlainGroundItem(std::string_view name);
// The pillar effect of a ground item's colour, 0 when none.
int pillarEffect(uint32_t color);

// --- plate steps (each does nothing without the actor, its view or the plate) ---
// Rebuilds and arranges a player's plate; false when the actor is not in the store.
bool show_player_title(uint32_t actorId, engine::Node* plate);
void show_player_vip(uint32_t actorId);
void updateChenghao(native::PixesGhost& view, engine::Node& plate);
void updateMarryName(native::PixesGhost& view, engine::Node& plate);
void updateGuildName(native::PixesGhost& view, engine::Node& plate);
void updateNameColor(native::PixesGhost& view, engine::Node& plate);
void updateShenmiren(native::PixesGhost& view, engine::Node& plate);
void rePosPlayerNames(native::PixesGhost& view, engine::Node& plate);
void set_item_name(uint32_t itemId, engine::Label* label);
// An item definition arrived: the ground items of that type get their label and picture now.
void refreshGroundItems(int64_t typeId);
void set_blood_pos(double height, engine::Node* bar);
void set_relive_time(int64_t seconds, engine::Label* label);
// Native event 40: the strike number of a heavy hit over the actor (one on the map at a time).
void attack_shunzhan(int64_t damage, uint32_t actorId, double height);
// The typed speech bubble over an actor; false when it shows none (no view, or one shows).
bool addTypewritter(uint32_t actorId, const std::string& text);

// Defines the name-only callbacks and event 40 by name, and installs the actor views the network
// client uses (bubbles, the main role's plate, title redraws). Runs at every load of the code.
void loadNamePlates(native::EventRegistry& events);

}  // namespace world
