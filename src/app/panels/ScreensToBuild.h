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
    ScreenToBuild{"Panel_lottery", "shops"},
    ScreenToBuild{"Panel_lottery_depot", "shops"},
    // Battles and event activities (named by the red-dot table).
    // Function gate and guides: the overlays, and the screens named by the function and guide tables.
    ScreenToBuild{"Panel_tianshen", "battles"},
    // Screens the top of the main screen opens (top bar, mini map, self box).
    ScreenToBuild{"Panel_hequ", "event activities: merged-server events"},
    ScreenToBuild{"Panel_shacheng", "battles: sand-city siege"},
    // Opened by the bag, warehouse and role screens.
    // Opened from the bottom bar and the right-centre bar.
    // Activity pages the hub's rows can name (src/app/panels/activity/).
    ScreenToBuild{"Panel_kaiqu_module_zhuanpan", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_zhuanpan", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_zongyunta", "event activities: activity pages"},
    // Pages of the server-opening menu built with the shops and the wheels.
    ScreenToBuild{"Panel_kaiqu_zhuanpan", "event activities: server-opening wheel"},
    ScreenToBuild{"Panel_module_bagua", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_birthdh", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_boss", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_fanli", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_halloween", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_jizi", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_killboss", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_login", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_newtitle", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_plant", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_taozhuang", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_book", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_day_online", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_drop", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_duihuan", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_lottery", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_xunbao", "event activities: activity pages"},
    ScreenToBuild{"Panel_module_yugao", "event activities: activity pages"},
};

// The entry of a screen still to build, or null.
inline const ScreenToBuild* screenToBuild(std::string_view name) {
    for (const ScreenToBuild& s : kScreensToBuild)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace panels
