#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

// The reader of the record notation the platform layer writes the server list in: a list in
// braces of entries in braces, fields as name=value separated by commas (or semicolons), texts
// in double or single quotes, bare numbers, true, false, and nil for a field without value.
// It reads data only: anything else (a name standing for a value, a call, an operator) is refused.
namespace serverlist {

// The value of the whole text: a list becomes a JSON array, a record a JSON object (nil fields
// left out). Nothing, with the reason in *error, when the text is not exactly one such value.
std::optional<platform::Json> parseLiteral(std::string_view text, std::string* error = nullptr);

// The server list in a text: a list whose elements are all records. Nothing (and a console line
// naming the source) otherwise.
std::optional<platform::Json> parseServerList(std::string_view text, std::string_view source);

}  // namespace serverlist
