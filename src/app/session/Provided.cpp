#include "app/services/Provided.h"

#include "app/session/Session.h"
#include "app/services/Guides.h"

namespace services {

Provided* liveProvided() {
    Session* s = Session::current();
    return s ? &s->provided() : nullptr;
}

Guides* guides() {
    if (Guides* g = live<Guides>()) return g;
    Session* s = Session::current();
    PanelFramework* fw = s ? s->layerManager() : nullptr;
    return fw ? fw->guideService() : nullptr;
}

}  // namespace services
