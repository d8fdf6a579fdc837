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
    // Main screen layers (opened when the game scene starts).
    // Opened from the task tracker, the alert box and the player action menu.
    // Chat and talk.
    ScreenToBuild{"Panel_itemtalk", "social: item talk"},
    ScreenToBuild{"Panel_playertalk", "social: player talk"},
    ScreenToBuild{"Panel_check_equip", "social: another player's equipment"},
    // Social.
    // Bag and growth.
    // Battles and guidance.
    // Bag and growth (named by the red-dot table too).
    // Social (named by the red-dot table).
    // Welfare and shops (named by the red-dot table).
    // Battles and event activities (named by the red-dot table).
    // Function gate and guides: the overlays, and the screens named by the function and guide tables.
    // Screens the top of the main screen opens (top bar, mini map, self box).
    // Opened by the bag, warehouse and role screens.
    // Opened from the bottom bar and the right-centre bar.
    // Activity pages the hub's rows can name (src/app/panels/activity/).
    // Pages of the server-opening menu built with the shops and the wheels.
    // Pages of the server-opening menu built with the shops and the wheels.
    // Pages of the server-opening menu built with the shops and the wheels.
};

// The entry of a screen still to build, or null.
inline const ScreenToBuild* screenToBuild(std::string_view name) {
    for (const ScreenToBuild& s : kScreensToBuild)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace panels
