#pragma once

namespace services {

// The per-role settings store as the exits use it.
class Settings {
public:
    virtual ~Settings() = default;
    // Writes the current record under its current key (the role's name while a role is in the
    // world), so that nothing of the role is later written under the device record.
    virtual void save() = 0;
};

}  // namespace services
