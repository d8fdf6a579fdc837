#pragma once

#include <array>
#include <string_view>

// Notifications that one module raises for others on the event bus (the network client), by
// name. The raiser does not know who listens; a module that shows the effect subscribes with its
// listener group. Fields are named on each.
namespace services::events {

// A red dot shown or hidden: {id, show} (53 mail, 64 guild red packets).
inline constexpr std::string_view EVENT_RED_DOT = "EVENT_RED_DOT";
// An actor's VIP badge on its name plate is redrawn: {srcid}.
inline constexpr std::string_view EVENT_SHOW_PLAYER_VIP = "EVENT_SHOW_PLAYER_VIP";
// The body guard of an escort cart is drawn: {srcid}.
inline constexpr std::string_view EVENT_PROTECT_BODY = "EVENT_PROTECT_BODY";
// An actor's aura and shield ornaments are redrawn: {srcid}.
inline constexpr std::string_view EVENT_AVATAR_ORNAMENT = "EVENT_AVATAR_ORNAMENT";
// The activity box of the main screen's top bar is shown.
inline constexpr std::string_view EVENT_SHOW_ACTIVITY_BOX = "EVENT_SHOW_ACTIVITY_BOX";
// The own team changed: the game scene reads the voice settings again.
inline constexpr std::string_view EVENT_VOICE_SETTING = "EVENT_VOICE_SETTING";

// The potion settings changed (the settings screen): the automatic drinking checks again.
inline constexpr std::string_view EVENT_POTION_SETTINGS = "EVENT_POTION_SETTINGS";

inline constexpr std::array all{EVENT_RED_DOT,           EVENT_SHOW_PLAYER_VIP,   EVENT_PROTECT_BODY,
                                EVENT_AVATAR_ORNAMENT,   EVENT_SHOW_ACTIVITY_BOX, EVENT_VOICE_SETTING,
                                EVENT_POTION_SETTINGS};

}  // namespace services::events
