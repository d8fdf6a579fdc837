/*
 * Plays the click sound through the current framework module, if there is one.
 */
#include "app/ui/KitSound.h"

#include "app/manager/FrameworkModule.h"

namespace kit {
void playClickSound() {
    if (auto* fw = FrameworkModule::current()) fw->sound().playClickSound();
}
}  // namespace kit
