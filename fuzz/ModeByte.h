#pragma once

// Inputs of the form [mode byte][bytes]: the mode picks what the bytes are read as.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzzinput {

struct Moded {
    uint8_t mode;
    std::string_view body;
};

// Nothing for an empty input.
inline std::optional<Moded> moded(const uint8_t* data, size_t size) {
    if (size < 1) return std::nullopt;
    return Moded{data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace fuzzinput
