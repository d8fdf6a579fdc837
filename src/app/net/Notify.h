#pragma once

#include <array>
#include <string_view>

// `Notify`: the names of the events dispatched on the network client. Each constant holds its
// event name, which equals the constant's name except EVENT_CHANGE_PANELMENU ("EVENT_CHANGE_MENU").
namespace Notify {

#define NOTIFY(constant, name) inline constexpr std::string_view constant = name;
#include "app/net/Notify.def"
#undef NOTIFY

struct Entry {
    std::string_view constant;
    std::string_view name;
};

// Every entry, in table order.
inline constexpr std::array all{
#define NOTIFY(constant, name) Entry{#constant, name},
#include "app/net/Notify.def"
#undef NOTIFY
};

}  // namespace Notify
