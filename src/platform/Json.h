#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace platform
