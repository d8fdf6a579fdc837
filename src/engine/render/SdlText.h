#pragma once

#include "engine/display/TextBlock.h"

struct SDL_Surface;

namespace engine {

// Where a rendered text block's image sits relative to the block's box, in points: the image
// starts `left` points left of the box and its top is `top` points above the box top.
struct TextImageMargins {
    float left = 0;
    float top = 0;
    float width = 0;   // whole image, points
    float height = 0;
};

// Rasterises a text block (outline, shadow, alignment) into a new RGBA32 surface at `scale`
// pixels per point; null when there is nothing to draw. The caller frees the surface.
SDL_Surface* renderTextBlock(const TextBlock& block, float scale, TextImageMargins& margins);

}  // namespace engine
