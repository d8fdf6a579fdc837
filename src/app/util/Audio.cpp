/*
 * Silences the game and brings it back. muteAudioGame first writes the two shield switches in G(),
 * then calls the operations held in the one SoundControl that soundControl() shares with its
 * callers.
 */
#include "app/util/Audio.h"

#include "app/GlobalDef.h"
#include "app/UserConfig.h"

namespace util {

SoundControl& soundControl() {
    static SoundControl control;
    return control;
}

namespace {
void run(const std::function<void()>& fn) {
    if (fn) fn();
}

// A missing store, a missing value and a value that is not a number all read as 0.
double settingOr0(const char* key) {
    UserConfig* store = UserConfig::current();
    if (!store) return 0;
    auto value = store->getConf(key);
    return value && value->is_number() ? value->get<double>() : 0;
}
}  // namespace

// Calls are not counted: a single off undoes several ons.
void muteAudioGame(bool on) {
    auto& sound = soundControl();
    if (on) {
        G().set(GKey::G_ShieldMusic, 1.0);
        G().set(GKey::G_ShieldSound, 1.0);
        run(sound.stopBackgroundMusic);
        run(sound.stopAllEffects);
    } else {
        // Set before the resume calls, because what they resume depends on these switches.
        G().set(GKey::G_ShieldMusic, settingOr0("ShieldMusic"));
        G().set(GKey::G_ShieldSound, settingOr0("ShieldSound"));
        run(sound.resumeBackgroundMusic);
        run(sound.resumeAllEffects);
    }
}

}  // namespace util
