#pragma once

#include "app/screen/AreaViews.h"

class PlatformManager;
namespace game {
struct Vars;
}
namespace services {
class FunctionGate;
class Guides;
class Notices;
class PanelFramework;
class RedDots;
class Settings;
class SoundControl;
class Tips;
class Walks;
}  // namespace services

namespace screen {

// What a screen reaches of the game: the areas of the network client (net()) and the session's
// services. Every accessor asks the live session at call time, so a screen keeps none of the
// answers across frames; each is empty or null while its module is not loaded.
class ScreenContext {
public:
    NetViews net() const;

    services::PanelFramework* panels() const;
    // The red dots, the function gate and the guides of the panel framework.
    services::RedDots* redDots() const;
    services::FunctionGate* gate() const;
    services::Guides* guides() const;
    services::Tips& tips() const;
    services::Notices* notices() const;
    services::SoundControl* sound() const;
    services::Walks* walks() const;
    services::Settings* settings() const;
    // The session's own values (`game`); null without a session.
    game::Vars* vars() const;
    // Phones only: the platform bridge (null on the desktop build).
    PlatformManager* platformBridge() const;
    bool isPhone() const;
};

// The context of the screens. A Panel reaches it as ctx(); the free helpers of a screen's kit,
// which run only on that screen's behalf, through this.
ScreenContext& ctx();

}  // namespace screen
