#pragma once

#include <cstdint>

#include "engine/Geometry.h"

namespace engine {

class Texture;
class TextBlock;

// Blend factors with the values games pass around (the usual GL numbering), so a node's blend
// function can be given as two plain integers.
namespace blend {
inline constexpr uint32_t ZERO = 0;
inline constexpr uint32_t ONE = 1;
inline constexpr uint32_t SRC_COLOR = 0x0300;
inline constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr uint32_t SRC_ALPHA = 0x0302;
inline constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t DST_ALPHA = 0x0304;
inline constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr uint32_t DST_COLOR = 0x0306;
inline constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

struct BlendFunc {
    uint32_t src = blend::SRC_ALPHA;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc NORMAL, ADDITIVE, MULTIPLY, DISABLE;
};
inline constexpr BlendFunc BlendFunc::NORMAL{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};
inline constexpr BlendFunc BlendFunc::MULTIPLY{blend::DST_COLOR, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

// How a primitive is coloured: `color` multiplies the texture (tint) and its alpha is the
// displayed opacity; `grey` draws the texture desaturated.
struct DrawStyle {
    Color4B color{255, 255, 255, 255};
    bool grey = false;
    BlendFunc blend = BlendFunc::NORMAL;
};

// A textured vertex: position in the node's space (design points, y up), texture coordinate
// normalised to 0..1 with v = 0 at the top row of the image.
struct TexVertex {
    Vec2 pos;
    Vec2 uv;
};

// A drawing backend. Nodes draw through it while the director visits the running scene; the
// headless backend draws nothing (tests, CI), the SDL backend draws into a window. Coordinates
// are design points with the origin at the bottom left; the backend maps them to its pixels.
// Backends are declared in engine/render/.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color4B clear) = 0;
    virtual void endFrame() = 0;
    // A filled rectangle, given in the node's own space, placed by the node's world transform.
    virtual void fillRect(const AffineTransform& world, const Rect& rect, Color4B color) = 0;
    // Triangles (count a multiple of 3) of a texture; a null texture fills with the style's colour.
    virtual void drawTriangles(const AffineTransform& world, const Texture* texture,
                               const TexVertex* vertices, int count, const DrawStyle& style) = 0;
    // A laid-out text block; its bottom-left corner sits at `origin` in the node's space.
    virtual void drawText(const AffineTransform& world, const TextBlock& text, Vec2 origin,
                          const DrawStyle& style) = 0;
    // Clipping to the axis-aligned bounds of a node-space rectangle; pushes intersect.
    virtual void pushClip(const AffineTransform& world, const Rect& rect) = 0;
    virtual void popClip() = 0;

    // A texture region (pixels, top-left origin) stretched over `dst` (node space); flips mirror
    // the image inside `dst`. Built on drawTriangles.
    void drawTexture(const AffineTransform& world, const Texture& texture, const Rect& srcPixels,
                     const Rect& dst, const DrawStyle& style, bool flipX = false, bool flipY = false);
};

}  // namespace engine
