/*
 * Gives the live walk service if there is one, else the main role when it can walk, else null.
 */
#include "app/services/Walks.h"

#include "app/services/GameWorld.h"
#include "app/services/Provided.h"
#include "app/session/Live.h"

namespace services {

Walks* walks() {
    if (Walks* w = live<Walks>()) return w;
    return dynamic_cast<Walks*>(util::live::mainRole());
}

}  // namespace services
