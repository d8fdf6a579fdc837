#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The message ids of the game protocol by name, and the table `log` from id to name. Header only,
// built from MessageIds.def, so the test server shares it without linking the client.
namespace NetProtocol {

#define NET_MSG(name, id) inline constexpr uint16_t name = id;
#include "app/net/MessageIds.def"
#undef NET_MSG

struct Entry {
    uint16_t id;
    std::string_view name;
};

namespace detail {
inline constexpr auto byId = [] {
    std::array entries{
#define NET_MSG(name, id) Entry{id, #name},
#include "app/net/MessageIds.def"
#undef NET_MSG
    };
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return entries;
}();
inline constexpr auto byName = [] {
    auto entries = byId;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}();
}  // namespace detail

// Every message, ordered by id.
inline constexpr const auto& all = detail::byId;

// `log`: the message's own name, or an empty view for an id the protocol does not name.
constexpr std::string_view log(uint16_t id) {
    const auto& t = detail::byId;
    auto it = std::lower_bound(t.begin(), t.end(), id, [](const Entry& e, uint16_t v) { return e.id < v; });
    return it != t.end() && it->id == id ? it->name : std::string_view{};
}

// The id of a message by its name.
constexpr std::optional<uint16_t> idOf(std::string_view name) {
    const auto& t = detail::byName;
    auto it = std::lower_bound(t.begin(), t.end(), name, [](const Entry& e, std::string_view v) { return e.name < v; });
    if (it != t.end() && it->name == name) return it->id;
    return std::nullopt;
}

}  // namespace NetProtocol
