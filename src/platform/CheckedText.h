#pragma once

// Checked reading of whole numbers written as text that comes from outside (a server, a file): a
// text that is no such number, or one out of range, is refused instead of throwing.

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/Checked.h"
#include "platform/Log.h"

namespace platform {

// A text that is a whole decimal number (digits after an optional "-", nothing around them) as
// Int; nothing for any other text or for a number outside Int's range.
template <class Int>
std::optional<Int> textInt(std::string_view text) {
    static_assert(std::is_integral_v<Int>);
    if (text.empty()) return std::nullopt;
    Int v{};
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end) return std::nullopt;
    return v;
}

// The same, with `otherwise` and a console line naming `what` for a text that is no such number.
template <class Int>
Int textIntOr(std::string_view text, Int otherwise, std::string_view what) {
    if (auto v = textInt<Int>(text)) return *v;
    log("{}: \"{}\" is not a whole number in range, {} is used", what, utf8Head(text, 40), otherwise);
    return otherwise;
}

}  // namespace platform
