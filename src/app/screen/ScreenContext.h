#pragma once

#include "app/screen/AreaViews.h"

class PlatformManager;
class Session;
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
// services. A context is a view of the session whose panel framework shows the screen; every
// accessor asks that session at call time, so a screen keeps none of the answers across frames;
// each is empty or null while its module is not loaded (all of them without a session).
class ScreenContext {
public:
    explicit ScreenContext(Session* session = nullptr) : session_(session) {}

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

private:
    Session* session_;
};

// The context of the screens. A Panel reaches it as ctx() (that of its own panel manager's
// session); the free helpers of a screen's kit, which run only on that screen's behalf, through
// this: the context of the panel manager built last.
ScreenContext ctx();

}  // namespace screen
