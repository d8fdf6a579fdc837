#pragma once

#include <functional>

namespace util {

// The sound manager's operations that the helpers and the settings store use; the sound manager
// installs them when it is loaded. Members that are not installed do nothing.
struct SoundControl {
    std::function<void()> stopBackgroundMusic;
    std::function<void()> resumeBackgroundMusic;
    std::function<void()> stopAllEffects;
    std::function<void()> resumeAllEffects;
    // True once the sound manager is loaded.
    bool loaded() const { return stopBackgroundMusic && resumeBackgroundMusic && stopAllEffects && resumeAllEffects; }
};
SoundControl& soundControl();

// On: G_ShieldMusic and G_ShieldSound become 1 and all music and sound effects stop (a voice
// message is recorded or played). Off: both switches come back from the settings "ShieldMusic"
// and "ShieldSound" and the sound manager resumes what they allow.
void muteAudioGame(bool on);

}  // namespace util
