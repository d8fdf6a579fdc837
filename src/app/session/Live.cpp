/*
 * Looks up the current session on each call and reaches one module through it. Nothing is kept
 * between calls, so after a reload callers get the new module.
 */
#include "app/session/Live.h"

#include "app/session/Session.h"
#include "app/services/GameWorld.h"

namespace util::live {

NetClient* netClient() {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

services::Avatar* mainAvatar() {
    Session* s = Session::current();
    services::MainRole* role = s ? s->mainRole() : nullptr;
    return role ? role->getMainRole() : nullptr;
}

services::PanelFramework* panels() {
    Session* s = Session::current();
    return s ? s->layerManager() : nullptr;
}

}  // namespace util::live
