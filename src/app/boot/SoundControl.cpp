#include "app/services/SoundControl.h"

#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/SoundManager.h"
#include "app/services/Provided.h"

namespace services {

SoundControl* soundControl() {
    if (SoundControl* c = live<SoundControl>()) return c;
    Session* s = Session::current();
    auto* fw = s ? dynamic_cast<FrameworkModule*>(s->layerManager()) : nullptr;
    return fw ? &fw->sound() : nullptr;
}

}  // namespace services
