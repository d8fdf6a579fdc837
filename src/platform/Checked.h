#pragma once

// Checked forms of numbers and texts that come from outside (a server, a file): a value out of
// range is clamped instead of overflowing, a text is cut at a character boundary.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// A floating value as an integer of type Int: truncated toward zero, clamped to Int's range; NaN
// is 0.
template <class Int>
Int checkedInt(double v) {
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // The largest double below Int's maximum + 1 (2^63 for int64_t is not representable as max).
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hiExclusive) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// An integer of any width as Int, clamped to Int's range.
template <class Int, class From>
Int clampedInt(From v) {
    static_assert(std::is_integral_v<Int> && std::is_integral_v<From>);
    if constexpr (std::is_signed_v<From>) {
        if (std::cmp_less(v, std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    }
    if (std::cmp_greater(v, std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Sum, difference and product of two ints, clamped to int's range.
inline int addClamped(int a, int b) { return clampedInt<int>(int64_t{a} + b); }
inline int subClamped(int a, int b) { return clampedInt<int>(int64_t{a} - b); }
inline int mulClamped(int a, int b) { return clampedInt<int>(int64_t{a} * b); }
// The same for 64-bit integers.
inline int64_t subClamped64(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// At most maxBytes of text, never ending inside a UTF-8 sequence.
inline std::string_view utf8Head(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}
// The same, cutting the string in place.
inline void cutUtf8(std::string& text, size_t maxBytes) { text.resize(utf8Head(text, maxBytes).size()); }

}  // namespace platform
