#pragma once

#include <cstddef>

namespace engine {

// The most bytes of text a label shows; the rest is cut at a character boundary, so a text from
// outside costs at most this much layout and image.
inline constexpr size_t kMaxTextBytes = 8192;
// The most bytes of markup a rich text takes.
inline constexpr size_t kMaxMarkupBytes = 16384;

}  // namespace engine
