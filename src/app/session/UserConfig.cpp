/*
 * Keeps the player's settings as one JSON record, saved as base64 text under the main role's name,
 * or under a device key while no role is known. Loading fills gaps from the defaults, copies each
 * default setting to its "G_" global and applies those that change sound or nearby actors. A store
 * made before the role is known polls for the name, then reloads under it once and stops. The
 * newest store is the current one, and making it ends the poll of the one before.
 */
#include "app/session/UserConfig.h"

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/services/Notices.h"
#include "app/services/GameWorld.h"
#include "app/services/SoundControl.h"
#include "app/session/Live.h"
#include "app/util/Json.h"
#include "engine/Director.h"
#include "native/map/LogicMap.h"
#include "platform/Crypto.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

using Const::GHOST_MONSTER;
using Const::GHOST_PLAYER;
using Const::GHOST_SLAVE;
using Const::GHOST_THIS;
constexpr int kAllTypes = 0;

// The keys here are also the list that reloadData() completes, mirrors and applies. A setting
// missing from it is still kept in the record, but its global is not set on loading.
platform::Json buildDefaults() {
    using J = platform::Json;
    return J{
        {"SkillsStore", J::object()}, {"SkillCDs", J::object()},
        {"autoAgreeFriend", 1}, {"autoAgreeGroup", 0}, {"unautoAgreeGroup", 1}, {"refuseGroup", 0},
        {"playerLevel", 40}, {"remaining1", 0}, {"remaining2", 0}, {"remaining3", 0},
        {"lastCharName", ""},
        {"IsAutoDrugHp", 1}, {"AutoDrugHp", 60}, {"IsAutoFlyHp", 1}, {"AutoFlyHp", 30},
        {"FlyItem", CString::HuiChengShi}, {"AVATAR_PLAYER_SCALE", 8200},
        {"AutoBuyDrug", 0}, {"AutoBuyHp", "强效太阳水"}, {"AutoBuyMp", "魔法药剂(小)"},
        {"AutoFightBack", 0},
        {"AutoPickDrug", 0}, {"AutoPickJinbi", 0}, {"AutoPickCaiLiao", 1}, {"IsAutoPickEquip", 1},
        {"AutoPickOther", 1}, {"AutoPickEquip", 0},
        {"AutoYYWorld", 1}, {"AutoYYGuild", 1}, {"AutoYYPrivate", 1}, {"AutoYYNear", 1},
        {"AutoYYGroup", 1}, {"AutoYYHorn", 1},
        {"ShieldMon", 0}, {"ShieldPet", 0}, {"ShieldWing", 0}, {"ShieldGuild", 0}, {"ShieldTitle", 0},
        {"ShieldMusic", 0}, {"ShieldSound", 0},
        {"RefuseFriend", 0}, {"RefuseTrade", 0}, {"ShieldSZWeapon", 0}, {"ShieldSZCloth", 0},
        {"RefuseMarry", 0},
    };
}

// Sets "G_" + key to a setting's value. Only numbers and texts have a global form; the two
// object-valued settings are kept in the record only.
void mirror(std::string_view key, const platform::Json& value) {
    // "ShieldWing" becomes "G_ShieldWing", for example, and a boolean true is stored as 1.0.
    std::string name = "G_" + std::string(key);
    if (value.is_number()) G().set(name, value.get<double>());
    else if (value.is_boolean()) G().set(name, value.get<bool>() ? 1.0 : 0.0);
    else if (value.is_string()) G().set(name, value.get<std::string>());
}

// The main role's name while the world reports one.
std::optional<std::string> mainRoleName() {
    std::optional<std::string> name = services::settingsReach().mainRoleName();
    // An empty name counts as no role yet; otherwise settings would be saved under an empty key.
    if (name && name->empty()) name.reset();
    return name;
}

bool roleReported() { return mainRoleName().has_value(); }

// A missing or non-numeric value, or a number such as 2, is neither on nor zero, so a caller must
// pick the test whose false case suits it.
bool isOn(const std::optional<platform::Json>& v) { return v && v->is_number() && v->get<double>() == 1; }
bool isZero(const std::optional<platform::Json>& v) { return v && v->is_number() && v->get<double>() == 0; }

}  // namespace

UserConfig* UserConfig::current_ = nullptr;

const platform::Json& UserConfig::defaults() {
    static const platform::Json table = buildDefaults();
    return table;
}

// A map whose switch is 1 forces the global to 1 without touching the stored setting, so calling
// this with the next map brings the player's own choice back.
void UserConfig::applyShieldWing(const native::LogicMap* map) {
    if (!map) return;
    if (map->getSwitch(native::map_nointeract) == 1) {
        G().set(GKey::G_ShieldWing, 1.0);
        return;
    }
    double setting = 0;
    if (UserConfig* store = current())
        if (auto v = store->getConf("ShieldWing"); v && v->is_number()) setting = v->get<double>();
    G().set(GKey::G_ShieldWing, setting);
}

UserConfig* UserConfig::current() { return current_; }

UserConfig::UserConfig() {
    // One live store: the previous one must not re-key, save or send the fashion request.
    if (current_) current_->stopPoll();
    current_ = this;
    // Loads at once, so settings are usable before the role is known; the poll below is needed
    // only when this load ran under the device key.
    reloadData();
    if (!roleReported()) {
        pollTimer_ = engine::director().scheduler().scheduleRepeat([this](double) { pollTick(); },
                                                                   kPollInterval);
    }
}

UserConfig::~UserConfig() {
    stopPoll();
    // A newer store may already have taken over current_, as happens when it is built before this
    // one is destroyed; clearing it then would lose the live store.
    if (current_ == this) current_ = nullptr;
}

// Worked out afresh on each call, so the same store moves from the device key to the role's name
// as soon as one is reported.
std::string UserConfig::currentKey() const {
    if (auto name = mainRoleName()) return *name;
    return std::string(kDeviceKey);
}

void UserConfig::reloadData() {
    const std::string key = currentKey();
    const std::string stored = platform::userDefault().getString(key);
    bool keepStored = false;
    // With nothing stored under the key, a record already in memory stays. When the poll reloads
    // for a new role, the device settings therefore become that role's first record and are saved
    // under its name below.
    if (!stored.empty()) {
        std::optional<platform::Json> record;
        if (auto text = platform::base64Decode(stored)) record = util::decode(*text);
        if (record && record->is_object()) {
            data_ = std::move(*record);
        } else {
            platform::log("UserConfig: the record under \"{}\" does not decode; using the defaults and "
                          "keeping the stored text until the next save",
                          key);
            // Null makes the defaults step in below, and keepStored skips the save at the end,
            // which would overwrite the unreadable text.
            data_ = nullptr;
            keepStored = true;
        }
    }
    // A copy, so that changes to the record never reach the defaults.
    if (!data_.is_object()) data_ = defaults();
    for (auto it = defaults().begin(); it != defaults().end(); ++it) {
        auto have = data_.find(it.key());
        // A stored record with only AutoDrugHp 50 keeps that 50 and gains AutoFlyHp 30 and the
        // rest, so records written before a setting existed still load complete.
        if (have == data_.end() || have->is_null()) data_[it.key()] = it.value();
        mirror(it.key(), data_[it.key()]);
        checkSpecialConf(it.key());
    }
    if (!keepStored) save();
}

// Off is stored as the number 0. A stored false counts as missing: autoAgreeFriend set to false
// reads back as its default 1, while 0 reads back as 0.
std::optional<platform::Json> UserConfig::getConf(std::string_view key) const {
    if (data_.is_object()) {
        auto it = data_.find(key);
        if (it != data_.end() && !it->is_null() && *it != false) return *it;
    }
    auto def = defaults().find(key);
    if (def != defaults().end()) return *def;
    return std::nullopt;
}

// Changes the record, the global and the running world, but writes nothing to disk; the caller has
// to call save() for that.
void UserConfig::setConf(std::string_view key, const platform::Json& value) {
    if (!data_.is_object() || key.empty()) return;
    // Stored first, because checkSpecialConf() reads the new value back through getConf().
    data_[std::string(key)] = value;
    mirror(key, value);
    checkSpecialConf(key);
}

void UserConfig::save() {
    if (!data_.is_object()) return;
    std::string text = util::encode(data_);
    if (text.empty()) return;
    auto& store = platform::userDefault();
    store.setString(currentKey(), platform::base64Encode(text));
    // The flag keeps a store that goes on failing from showing the notice at every save.
    if (!store.flush() && !notSavedShown_) {
        notSavedShown_ = true;
        services::showNotice(std::string(kNotSaved));
    }
}

void UserConfig::checkSpecialConf(std::string_view key) {
    services::SoundControl* sound = services::soundControl();
    services::SettingsReach& h = services::settingsReach();
    // Before the sound control and the world are there, the setting is only recorded and nothing
    // is applied.
    if (!sound || !h.worldLoaded()) return;
    auto value = getConf(key);
    auto visible = [&] { return isZero(value); };

    if (key == "ShieldMusic") {
        // Only an exact 1 stops the music; any other value resumes it.
        isOn(value) ? sound->stopBackgroundMusic() : sound->resumeBackgroundMusic();
    } else if (key == "ShieldSound") {
        isOn(value) ? sound->stopAllEffects() : sound->resumeAllEffects();
    } else if (key == "ShieldTitle") {
        for (const auto& a : h.nearActors(GHOST_PLAYER)) {
            if (a.hasView && a.type != GHOST_THIS && a.hasNameSprite) h.redrawTitle(a.id);
        }
    } else if (key == "ShieldGuild") {
        std::string own = h.ownGuildName();
        for (const auto& a : h.nearActors(GHOST_PLAYER)) {
            // The empty check matters when the main role has no guild: without it, every nearby
            // player without a guild would match.
            if (a.hasView && a.type != GHOST_THIS && !a.guildName.empty() && a.guildName == own) {
                h.setActorVisible(a.id, visible());
            }
        }
    } else if (key == "ShieldPet") {
        int ownId = h.ownActorId();
        // The role's own pets are left as they are; the setting reaches only those of other
        // owners.
        for (const auto& a : h.nearActors(GHOST_SLAVE)) {
            if (a.hasView && a.ownerId != ownId) h.setActorVisible(a.id, visible());
        }
    } else if (key == "ShieldMon") {
        for (const auto& a : h.nearActors(GHOST_MONSTER)) {
            // Bosses stay visible even while monsters are hidden.
            if (a.hasView) h.setActorVisible(a.id, a.isBoss != 0 || visible());
        }
    } else if (key == "ShieldWing") {
        for (const auto& a : h.nearActors(GHOST_PLAYER)) {
            if (a.hasView) h.redrawAvatar(a.id);
            // Runs for actors without a view too, unlike the redraw above.
            h.redrawAvatarExtras(a.id);
        }
        h.redrawOwnAvatar();
    } else if (key == "AVATAR_PLAYER_SCALE") {
        for (const auto& a : h.nearActors(kAllTypes)) {
            if (a.hasView) h.applyActorScale(a.id);
        }
    }
}

void UserConfig::pollTick() {
    if (!roleReported()) return;
    // Reloads before reading the fashion settings, so the request below carries the role's values
    // and not the device's.
    reloadData();
    stopPoll();
    // The request takes the opposite of the setting: ShieldSZWeapon 0 sends 1, and anything else
    // sends 0.
    int weapon = isZero(getConf("ShieldSZWeapon")) ? 1 : 0;
    int cloth = isZero(getConf("ShieldSZCloth")) ? 1 : 0;
    services::settingsReach().showFashion(weapon, cloth);
}

// An id of 0 means no poll is running, so a second call, as from the destructor after a finished
// poll, does nothing.
void UserConfig::stopPoll() {
    if (pollTimer_ != 0) {
        engine::director().scheduler().cancel(pollTimer_);
        pollTimer_ = 0;
    }
}
