/*
 * Answers a screen's requests for game services by two routes. Most accessors start from the
 * session pointer held by the context, and red dots, gate and guides go one step further through
 * panels(). Tips, notices, sound and walks come from process-wide accessors and ignore that
 * pointer. Both ctx() functions choose which session a context is built on.
 */
#include "app/screen/ScreenContext.h"

#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/manager/LayerManager.h"
#include "app/manager/LiveInstance.h"
#include "app/manager/Panel.h"
#include "app/services/FunctionGate.h"
#include "app/services/Notices.h"
#include "app/services/PanelFramework.h"
#include "app/services/SoundControl.h"
#include "app/services/Tips.h"
#include "app/services/Walks.h"

namespace screen {

// Without a client the result tests false, and its area getters dereference the pointer unchecked,
// so callers test it first.
NetViews ScreenContext::net() const {
    Session* s = session_;
    return NetViews(s ? s->netClient() : nullptr);
}

services::PanelFramework* ScreenContext::panels() const {
    Session* s = session_;
    return s ? s->layerManager() : nullptr;
}

// Null can come from either step: no session or layer manager, or a framework without this
// service.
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
    Session* s = session_;
    return s ? s->userConfig() : nullptr;
}

game::Vars* ScreenContext::vars() const {
    Session* s = session_;
    return s ? &s->gameVars() : nullptr;
}

PlatformManager* ScreenContext::platformBridge() const {
    Session* s = session_;
    return s ? s->platformManager() : nullptr;
}

bool ScreenContext::isPhone() const {
    Session* s = session_;
    return s && s->isPhone();
}

ScreenContext ctx() {
    LayerManager* lm = LayerManager::current();
    return ScreenContext(lm ? lm->session() : nullptr);
}

}  // namespace screen

screen::ScreenContext Panel::ctx() const {
    // A panel kept past its manager reaches the panel manager built last instead.
    LayerManager* lm = manager();
    // The liveness test must run before lm->session(), because a stale pointer is non-null yet
    // cannot be dereferenced.
    return lm && LiveInstances<LayerManager>::has(lm) ? screen::ScreenContext(lm->session()) : screen::ctx();
}
