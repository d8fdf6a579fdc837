/*
 * Finds the sound control by asking for a live SoundControl first, then the panel framework's
 * sound(), and returns null when neither exists.
 */
#include "app/services/SoundControl.h"

#include "app/session/Live.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/SoundManager.h"
#include "app/services/Provided.h"

namespace services {

SoundControl* soundControl() {
    if (SoundControl* c = live<SoundControl>()) return c;
    auto* fw = dynamic_cast<FrameworkModule*>(util::live::panels());
    return fw ? &fw->sound() : nullptr;
}

}  // namespace services
