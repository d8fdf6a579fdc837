#pragma once

namespace kit {
// The click sound of the kit's buttons, when the sound manager is loaded.
void playClickSound();
}  // namespace kit
