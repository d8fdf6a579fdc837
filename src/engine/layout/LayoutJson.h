#pragma once

#include <optional>
#include <string_view>

#include "platform/Json.h"

namespace engine::layout {

// Reads a JSON text into a value by the same rules as the JSON library's strict parser (RFC 8259,
// UTF-8 checked, a leading byte order mark skipped, a zero byte after the value ending the text, a
// repeated key keeping its first place and its last value), in one pass without the library's token buffers; several times faster on layout
// files. Nothing when the text is not JSON or nests deeper than kMaxJsonDepth.
constexpr int kMaxJsonDepth = 512;
std::optional<platform::Json> readJson(std::string_view text);

}  // namespace engine::layout
