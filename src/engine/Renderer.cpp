/*
 * Draws a texture region as two triangles through the backend's own drawTriangles.
 */
#include "engine/Renderer.h"

#include "engine/display/Texture.h"

namespace engine {

void Renderer::drawTexture(const AffineTransform& world, const Texture& texture, const Rect& src,
                           const Rect& dst, const DrawStyle& style, bool flipX, bool flipY) {
    float tw = float(texture.pixelsWide()), th = float(texture.pixelsHigh());
    // A texture without pixels would divide by zero below.
    if (tw <= 0 || th <= 0) return;
    float u0 = src.minX() / tw, u1 = src.maxX() / tw;
    float v0 = src.minY() / th, v1 = src.maxY() / th;  // v0: top row of the region
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // Positions are y up while v grows downward, so the bottom corners take v1; a flip has swapped
    // only texture coordinates, leaving dst in place.
    TexVertex bl{{dst.minX(), dst.minY()}, {u0, v1}};
    TexVertex br{{dst.maxX(), dst.minY()}, {u1, v1}};
    TexVertex tl{{dst.minX(), dst.maxY()}, {u0, v0}};
    TexVertex tr{{dst.maxX(), dst.maxY()}, {u1, v0}};
    const TexVertex v[6] = {bl, br, tl, tl, br, tr};
    drawTriangles(world, &texture, v, 6, style);
}

}  // namespace engine
