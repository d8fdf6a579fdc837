#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace util {

// The decoded value of a JSON text; nothing (and a console line) when the text does not parse.
std::optional<platform::Json> decode(std::string_view text);

// The compact JSON text of a value, keys in insertion order (bytes that are not UTF-8 are
// written as U+FFFD).
std::string encode(const platform::Json& value);

// Deep equality as tables compare: objects are equal when they have the same number of entries
// and every value equals, by this rule, the value under the same key of the other, whatever the
// key order; arrays compare element by element; other values compare as values (1 equals 1.0,
// the number 1 is not the text "1").
bool equal(const platform::Json& a, const platform::Json& b);

}  // namespace util
