#pragma once

#include <cstddef>

namespace native {

// The most bytes of a name, a spouse's or guild's name or a title that a plate or a line shows
// (the game allows seven characters; servers add prefixes); the rest is cut.
inline constexpr size_t kMaxShownNameBytes = 64;

}  // namespace native
