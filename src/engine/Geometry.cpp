/*
 * Computes rectangle unions, inverse transforms and the bounds of transformed rectangles.
 */
#include "engine/Geometry.h"

#include <algorithm>

namespace engine {

Rect Rect::unionWith(const Rect& r) const {
    float x0 = std::min(minX(), r.minX());
    float y0 = std::min(minY(), r.minY());
    float x1 = std::max(maxX(), r.maxX());
    float y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A zero determinant, as from a scale of 0, has no inverse; identity is returned instead,
    // which leaves points unchanged.
    if (det == 0) return identity();
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Rotation or a negative scale can put any corner at an extreme, so the bounds are taken over
    // all four.
    Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                 apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
