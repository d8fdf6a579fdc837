#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/Settings.h"
#include "app/services/SettingsReach.h"
#include "engine/Scheduler.h"
#include "platform/Json.h"

namespace native {
class LogicMap;
}

// The per-role settings store: the record (`Data`) kept as Base64 of its JSON text in the
// key-value store under the main role's name, or under "usrconf" before a role is in the world;
// every setting with a default mirrored into the global "G_" + key. The store reaches the role and
// the world through services::settingsReach() at each call. Creating a store loads it and,
// while no main role is reported, polls every 0.15 s until one is, then loads under the role's
// name and sends the fashion request once. The newest store is the live one: creating a store
// stops the previous store's poll, so two stores never both re-key, save or send.
class UserConfig : public services::Settings {
public:
    static constexpr std::string_view kDeviceKey = "usrconf";
    static constexpr double kPollInterval = 0.15;

    UserConfig();
    ~UserConfig() override;
    UserConfig(const UserConfig&) = delete;
    UserConfig& operator=(const UserConfig&) = delete;

    // The newest store, or null.
    static UserConfig* current();
    // The 45 defaults (`GameConf`).
    static const platform::Json& defaults();
    // G_ShieldWing on a map: 1 where the map forbids interaction, else the "ShieldWing" setting of
    // the live store (0 without one). Nothing for no map.
    static void applyShieldWing(const native::LogicMap* map);

    // Loads the record under the current key, completes it from the defaults, mirrors and
    // applies it, and saves it (unless the stored text did not decode: that text is kept until
    // the next save overwrites it).
    void reloadData();
    // The record's value, else the default; nothing for an unknown key. A stored 0 is a value.
    std::optional<platform::Json> getConf(std::string_view key) const override;
    // Stores the value, sets "G_" + key and applies the key's effect; does not save.
    void setConf(std::string_view key, const platform::Json& value);
    // Applies the effect of one setting now (when the sound manager and the world are loaded).
    void checkSpecialConf(std::string_view key);
    // Writes the record under the current key and flushes the key-value store.
    // A store that cannot save tells the player once, with the notice kNotSaved.
    void save() override;
    static constexpr std::string_view kNotSaved = "设置无法保存";

    // The record itself; start-up screens read and write their keys here and then save().
    platform::Json& Data() { return data_; }
    const platform::Json& Data() const { return data_; }
    // The key that loads and saves use now.
    std::string currentKey() const;
    // True while the role poll runs.
    bool polling() const { return pollTimer_ != 0; }

private:
    void pollTick();
    void stopPoll();

    platform::Json data_;  // null until a record is loaded
    engine::TimerId pollTimer_ = 0;
    bool notSavedShown_ = false;  // the player has been told that settings are not saved
    static UserConfig* current_;
};
