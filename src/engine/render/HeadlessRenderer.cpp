/*
 * Stands in for a real backend by counting frames and draw calls and, while recording is on,
 * noting what each call would have covered. beginFrame empties the notes and the draw count, so
 * both stay readable between endFrame and the next beginFrame. The clip depth carries over from
 * frame to frame.
 */
#include "engine/render/HeadlessRenderer.h"

#include <algorithm>

#include "engine/display/TextBlock.h"
#include "engine/display/Texture.h"

namespace engine {

void HeadlessRenderer::beginFrame(Color4B) {
    calls_.clear();
    drawCalls_ = 0;
}

void HeadlessRenderer::endFrame() { ++frames_; }

void HeadlessRenderer::fillRect(const AffineTransform& world, const Rect& rect, Color4B color) {
    ++drawCalls_;
    if (!recording_) return;
    calls_.push_back({Kind::FILL, world.applyToRect(rect), color, {}, false, false, BlendFunc::NORMAL, 0, {}});
}

void HeadlessRenderer::drawTriangles(const AffineTransform& world, const Texture* texture,
                                     const TexVertex* vertices, int count, const DrawStyle& style) {
    ++drawCalls_;
    // The call has been counted by now, even when it is empty; the count check keeps vertices[0]
    // from being read from an empty array.
    if (!recording_ || count <= 0) return;
    Vec2 p = world.apply(vertices[0].pos);
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (int i = 1; i < count; ++i) {
        Vec2 q = world.apply(vertices[i].pos);
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    // The bounds are in world space, while the vertices are copied untransformed, so the record
    // outlives the caller's array.
    Call c{Kind::TRIANGLES, Rect{x0, y0, x1 - x0, y1 - y0}, style.color,
           texture ? texture->name() : std::string(), texture && texture->isPlaceholder(), style.grey,
           style.blend, count, std::vector<TexVertex>(vertices, vertices + count)};
    calls_.push_back(std::move(c));
}

void HeadlessRenderer::drawText(const AffineTransform& world, const TextBlock& text, Vec2 origin,
                                const DrawStyle& style) {
    ++drawCalls_;
    if (!recording_) return;
    Rect r{origin, text.boxSize()};
    calls_.push_back({Kind::TEXT, world.applyToRect(r), style.color, text.text(), false, style.grey,
                      style.blend, 0, {}});
}

void HeadlessRenderer::pushClip(const AffineTransform&, const Rect&) { ++clipDepth_; }

void HeadlessRenderer::popClip() {
    // A pop without a push leaves the depth at zero.
    if (clipDepth_ > 0) --clipDepth_;
}

}  // namespace engine
