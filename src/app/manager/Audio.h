#pragma once

namespace util {

// On: G_ShieldMusic and G_ShieldSound become 1 and all music and sound effects stop (a voice
// message is recorded or played). Off: both switches come back from the settings "ShieldMusic"
// and "ShieldSound" and the live session's sound control (services::soundControl) resumes what
// they allow; without one only the switches change.
void muteAudioGame(bool on);

}  // namespace util
