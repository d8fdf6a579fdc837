#pragma once

#include <cstdint>
#include <functional>
#include <string>

class FrameworkModule;
class LayerManager;
class NetClient;
namespace native {
class CCGhostManager;
class EventRegistry;
class NetCC;
}

namespace world {

// A screen that shows an actor's HP (the target head frame) implements this; native event 39
// hands it every HP change while it is open.
class HpMpListener {
public:
    virtual ~HpMpListener() = default;
    virtual void freshHpMpChange(uint32_t actorId, int64_t hp, int64_t maxHp) = 0;
};

// Where the handlers' sounds go: the provider in the live session (services::Provided), else the
// panel framework's sound manager.
class HandlerSounds {
public:
    virtual ~HandlerSounds() = default;
    virtual void play(const std::string& alias) = 0;
    // The idle sound of a monster look (its net_cloth).
    virtual void playIdle(int cloth) = 0;
};

// Binds the native event table's handlers of this module (ids 3, 4, 6, 16, 20, 32, 34, 35, 39, 41
// and 42; 40 is bound to the name plates' handler) and defines the name-only callbacks
// show_npc_flags and check_touch_pos. Handlers read the live session at each call.
void loadNativeHandlers(native::EventRegistry& events);

// The live session's panel framework and its panel manager, or null.
FrameworkModule* liveFramework();
LayerManager* liveLayers();
// The live session's network client (or null), and the native game client and actor manager it
// uses (the process's instances when none).
NetClient* liveNet();
native::NetCC& liveCC();
native::CCGhostManager& liveGhosts();

// Scales an actor's body by its type and the scale settings (native event 41; also the settings
// store after a change of AVATAR_PLAYER_SCALE).
void setAvatarScale(uint32_t actorId);

// The magic-shield frame scale: base + 0.35 at the first frame down to base at the last.
double magicShieldScale(double base, int frame, int frames);

}  // namespace world
