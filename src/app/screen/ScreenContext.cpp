#include "app/screen/ScreenContext.h"

#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/manager/Panel.h"
#include "app/services/FunctionGate.h"
#include "app/services/Notices.h"
#include "app/services/PanelFramework.h"
#include "app/services/SoundControl.h"
#include "app/services/Tips.h"
#include "app/services/Walks.h"

namespace screen {
namespace {

// The one place where the screens' reach meets the live session.
Session* live() { return Session::current(); }

}  // namespace

NetViews ScreenContext::net() const {
    Session* s = live();
    return NetViews(s ? s->netClient() : nullptr);
}

services::PanelFramework* ScreenContext::panels() const {
    Session* s = live();
    return s ? s->layerManager() : nullptr;
}

services::RedDots* ScreenContext::redDots() const {
    services::PanelFramework* f = panels();
    return f ? f->redDotService() : nullptr;
}

services::FunctionGate* ScreenContext::gate() const {
    services::PanelFramework* f = panels();
    return f ? f->functionGate() : nullptr;
}

services::Guides* ScreenContext::guides() const {
    services::PanelFramework* f = panels();
    return f ? f->guideService() : nullptr;
}

services::Tips& ScreenContext::tips() const { return services::tips(); }
services::Notices* ScreenContext::notices() const { return services::notices(); }
services::SoundControl* ScreenContext::sound() const { return services::soundControl(); }
services::Walks* ScreenContext::walks() const { return services::walks(); }

services::Settings* ScreenContext::settings() const {
    Session* s = live();
    return s ? s->userConfig() : nullptr;
}

game::Vars* ScreenContext::vars() const {
    Session* s = live();
    return s ? &s->gameVars() : nullptr;
}

PlatformManager* ScreenContext::platformBridge() const {
    Session* s = live();
    return s ? s->platformManager() : nullptr;
}

bool ScreenContext::isPhone() const {
    Session* s = live();
    return s && s->isPhone();
}

ScreenContext& ctx() {
    static ScreenContext context;
    return context;
}

}  // namespace screen

screen::ScreenContext& Panel::ctx() const { return screen::ctx(); }
