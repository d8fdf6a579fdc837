/*
 * A live provider wins; otherwise the guides come from the panel framework, and are null while
 * none is loaded.
 */
#include "app/services/Provided.h"

#include "app/services/Guides.h"
#include "app/services/PanelFramework.h"
#include "app/session/Live.h"

namespace services {

Guides* guides() {
    if (Guides* g = live<Guides>()) return g;
    PanelFramework* fw = util::live::panels();
    return fw ? fw->guideService() : nullptr;
}

}  // namespace services
