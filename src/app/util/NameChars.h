#pragma once

#include <string_view>

namespace util {

// True when the one character is in the allowed-character list of names (ASCII digits and
// letters and the GB 2312 characters).
bool isAllowedNameChar(std::string_view character);

}  // namespace util
