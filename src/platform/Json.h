#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Checked.h"

namespace platform {

// The client's JSON value. Ordered, so that an encoded request keeps its keys in insertion order
// (scripts read the operation key first).
using Json = nlohmann::ordered_json;

// The value of a JSON text, or nothing when it does not parse or nests deeper than 512 levels;
// the reason goes to *error when given. Never throws.
std::optional<Json> decodeJson(std::string_view text, std::string* error = nullptr);

// The compact JSON text of a value, keys in insertion order. Numbers with no fraction are written
// as integers (15, not 15.0); bytes that are not UTF-8 become U+FFFD. Never throws.
std::string encodeJson(const Json& value);

// A JSON number as an integer of type Int: a fraction is truncated toward zero and a value out of
// Int's range clamped to it; nothing for any other type.
template <class Int>
std::optional<Int> jsonInt(const Json& v) {
    if (v.is_number_unsigned()) return clampedInt<Int>(v.get<uint64_t>());
    if (v.is_number_integer()) return clampedInt<Int>(v.get<int64_t>());
    if (v.is_number_float() && std::isfinite(v.get<double>())) return checkedInt<Int>(v.get<double>());
    return std::nullopt;
}

}  // namespace platform
