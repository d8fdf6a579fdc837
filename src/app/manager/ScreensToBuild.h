#pragma once

#include <array>
#include <string_view>

// Screens that the code already opens, closes or asks about by name but that are not built yet,
// each with the part of the game that will build it. A panel name used in src/ or res/ has a
// registry row (res/config/panels.json) or stands here; a row whose screen class is not linked
// stands here too. The screen's issue removes its line when the screen lands (a test fails while
// a built screen is still listed).
namespace panels {

struct ScreenToBuild {
    std::string_view name;
    std::string_view owner;
};

inline constexpr std::array kScreensToBuild{
    // Chat and talk, and another player's equipment.
    ScreenToBuild{"Panel_itemtalk", "social: item talk"},
    ScreenToBuild{"Panel_playertalk", "social: player talk"},
    ScreenToBuild{"Panel_check_equip", "social: another player's equipment"},
};

// The entry of a screen still to build, or null.
inline const ScreenToBuild* screenToBuild(std::string_view name) {
    for (const ScreenToBuild& s : kScreensToBuild)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace panels
