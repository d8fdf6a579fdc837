#pragma once

#include <optional>
#include <string_view>

#include "platform/Json.h"

namespace services {

// The per-role settings store as the exits and the network client use it.
class Settings {
public:
    virtual ~Settings() = default;
    // The record's value of a setting, else its default; nothing for an unknown key.
    virtual std::optional<platform::Json> getConf(std::string_view key) const = 0;
    // Writes the current record under its current key (the role's name while a role is in the
    // world), so that nothing of the role is later written under the device record.
    virtual void save() = 0;
};

// A whole-number setting of the live session's store (a provider first, else the session's own),
// 0 when it is unknown, not a number or no store is loaded.
int settingInt(std::string_view key);

}  // namespace services
