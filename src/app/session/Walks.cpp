#include "app/services/Walks.h"

#include "app/session/Session.h"
#include "app/services/GameWorld.h"
#include "app/services/Provided.h"

namespace services {

Walks* walks() {
    if (Walks* w = live<Walks>()) return w;
    Session* s = Session::current();
    return s ? dynamic_cast<Walks*>(s->mainRole()) : nullptr;
}

}  // namespace services
