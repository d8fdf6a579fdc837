/*
 * Silences or restores the game's audio by writing two global switches first and then telling the
 * sound control, if there is one.
 */
#include "app/manager/Audio.h"

#include "app/core/GlobalDef.h"
#include "app/session/UserConfig.h"
#include "app/services/SoundControl.h"

namespace util {

namespace {
// No settings store, no entry or a value that is not a number reads as 0.
double settingOr0(const char* key) {
    UserConfig* store = UserConfig::current();
    if (!store) return 0;
    auto value = store->getConf(key);
    return value && value->is_number() ? value->get<double>() : 0;
}
}  // namespace

void muteAudioGame(bool on) {
    services::SoundControl* sound = services::soundControl();
    if (on) {
        // Only the globals change; the stored settings keep the player's choice, which the other
        // branch reads back.
        G().set(GKey::G_ShieldMusic, 1.0);
        G().set(GKey::G_ShieldSound, 1.0);
        if (sound) {
            sound->stopBackgroundMusic();
            sound->stopAllEffects();
        }
    } else {
        G().set(GKey::G_ShieldMusic, settingOr0("ShieldMusic"));
        G().set(GKey::G_ShieldSound, settingOr0("ShieldSound"));
        if (sound) {
            sound->resumeBackgroundMusic();
            sound->resumeAllEffects();
        }
    }
}

}  // namespace util
