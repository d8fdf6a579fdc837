/*
 * Cuts the visible share of a sprite's picture into triangles and draws them with the sprite's
 * texture and style. Geometry is worked out in a unit square with y up, then vertexAt() maps it to
 * node space and texture coordinates. Setters only mark the result stale; vertices() also compares
 * the sprite's frame and flips with those of the last build, since they can change on the sprite
 * directly, and calls rebuild() when needed.
 */
#include "engine/display/ProgressTimer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Clockwise angle from twelve o'clock of the direction d, in [0, 360).
float clockAngle(Vec2 d) {
    // x and y are swapped against the usual atan2 order, which puts zero at up and grows
    // clockwise: right (1, 0) gives 90, left (-1, 0) gives -90 and so 270.
    float a = std::atan2(d.x, d.y) * 180 / kPi;
    return a < 0 ? a + 360 : a;
}

// Where the ray from m at the clockwise angle (degrees from up) leaves the unit square.
Vec2 boundaryHit(Vec2 m, float angle) {
    float r = angle * kPi / 180;
    Vec2 d{std::sin(r), std::cos(r)};
    // The nearest side the ray heads for wins; an axis it hardly moves along is skipped to avoid
    // dividing by almost zero. From (0.5, 0.5) at 90 degrees t is 0.5 and the hit is (1, 0.5).
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
    Vec2 p = m + d * t;
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}
}  // namespace

ProgressTimer::ProgressTimer() { setAnchorPoint({0.5f, 0.5f}); }

ProgressTimerPtr ProgressTimer::create(const SpritePtr& sprite) {
    auto p = std::make_shared<ProgressTimer>();
    p->setSprite(sprite);
    return p;
}

void ProgressTimer::setSprite(const SpritePtr& sprite) {
    sprite_ = sprite;
    dirty_ = true;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float p) {
    // Written as a negated test so that NaN also becomes 0.
    if (!(p >= 0)) p = 0;
    p = std::min(p, 100.0f);
    if (p == percentage_) return;
    percentage_ = p;
    dirty_ = true;
}

void ProgressTimer::setMidpoint(Vec2 m) {
    midpoint_ = {std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f)};
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(Vec2 r) {
    rate_ = {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)};
    dirty_ = true;
}

TexVertex ProgressTimer::vertexAt(Vec2 n) const {
    const SpriteFrame& f = *sprite_->getSpriteFrame();
    Rect pic = sprite_->pictureRect();
    const Rect& src = f.rect();
    float tw = float(f.texture()->pixelsWide()), th = float(f.texture()->pixelsHigh());
    // A flip mirrors only the texture side here, because pictureRect() has already moved the
    // picture. Texture rows run downwards, hence 1 - uy below.
    float ux = sprite_->isFlippedX() ? 1 - n.x : n.x;
    float uy = sprite_->isFlippedY() ? 1 - n.y : n.y;
    return {{pic.minX() + n.x * pic.size.width, pic.minY() + n.y * pic.size.height},
            {(src.minX() + ux * src.size.width) / tw, (src.minY() + (1 - uy) * src.size.height) / th}};
}

const std::vector<TexVertex>& ProgressTimer::vertices() {
    const SpriteFrame* f = sprite_ ? sprite_->getSpriteFrame().get() : nullptr;
    if (f != builtFor_ || (sprite_ && (sprite_->isFlippedX() != builtFlipX_ || sprite_->isFlippedY() != builtFlipY_)))
        dirty_ = true;
    if (dirty_) rebuild();
    return vertices_;
}

void ProgressTimer::rebuild() {
    dirty_ = false;
    vertices_.clear();
    builtFor_ = sprite_ ? sprite_->getSpriteFrame().get() : nullptr;
    if (!builtFor_ || builtFor_->texture()->pixelsWide() <= 0) return;
    builtFlipX_ = sprite_->isFlippedX();
    builtFlipY_ = sprite_->isFlippedY();
    const float alpha = percentage_ / 100;
    if (alpha <= 0) return;

    if (type_ == Type::BAR) {
        // Per axis: the visible fraction, placed so that it grows from the midpoint.
        Vec2 frac{1 - rate_.x * (1 - alpha), 1 - rate_.y * (1 - alpha)};
        // At 25 percent with rate (1, 0) and midpoint x 0.5, frac.x is 0.25 and the bar runs from
        // 0.375 to 0.625; y keeps its full height.
        Vec2 lo{midpoint_.x * (1 - frac.x), midpoint_.y * (1 - frac.y)};
        Vec2 hi = lo + frac;
        TexVertex bl = vertexAt(lo), br = vertexAt({hi.x, lo.y}), tl = vertexAt({lo.x, hi.y}), tr = vertexAt(hi);
        vertices_ = {bl, br, tl, tl, br, tr};
        return;
    }

    // Radial: a fan around the midpoint from twelve o'clock through the corners swept so far.
    const float sweep = alpha * 360;
    auto swept = [&](Vec2 p) {
        float a = clockAngle(p - midpoint_);
        // Reversed angles count anticlockwise, with 0 kept at 0 rather than becoming 360.
        return reverse_ ? (a == 0 ? 0 : 360 - a) : a;
    };
    std::array<std::pair<float, Vec2>, 4> corners{{{0, {1, 1}}, {0, {1, 0}}, {0, {0, 0}}, {0, {0, 1}}}};
    for (auto& c : corners) c.first = swept(c.second);
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Vec2>& ring = ring_;
    ring.clear();
    ring.push_back(boundaryHit(midpoint_, 0));
    // Corners must come in sweep order for the fan to follow the outline. At 25 percent from the
    // centre the sweep is 90, only (1, 1) at 45 is inside, and the ring (0.5, 1), (1, 1), (1, 0.5)
    // makes two triangles.
    for (auto& c : corners)
        if (c.first > 0 && c.first < sweep) ring.push_back(c.second);
    ring.push_back(boundaryHit(midpoint_, reverse_ ? 360 - sweep : sweep));
    TexVertex centre = vertexAt(midpoint_);
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        vertices_.push_back(centre);
        vertices_.push_back(vertexAt(ring[i]));
        vertices_.push_back(vertexAt(ring[i + 1]));
    }
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& world) {
    if (!sprite_ || getDisplayedOpacity() == 0) return;
    const auto& v = vertices();
    if (v.empty()) return;
    DrawStyle st = sprite_->drawStyle();
    const Color3B& c = getDisplayedColor();
    // The sprite's own tint is multiplied by the timer's: 128 with 128 gives 64.
    st.color = {uint8_t(st.color.r * c.r / 255), uint8_t(st.color.g * c.g / 255), uint8_t(st.color.b * c.b / 255),
                uint8_t(st.color.a * getDisplayedOpacity() / 255)};
    renderer.drawTriangles(world, sprite_->getSpriteFrame()->texture().get(), v.data(), int(v.size()), st);
}

NodePtr ProgressTimer::cloneSelf() const {
    // The sprite is cloned too, so the two timers do not share one.
    auto s = sprite_ ? std::static_pointer_cast<Sprite>(sprite_->clone()) : nullptr;
    auto p = create(s);
    p->type_ = type_;
    p->percentage_ = percentage_;
    p->midpoint_ = midpoint_;
    p->rate_ = rate_;
    p->reverse_ = reverse_;
    return p;
}

}  // namespace engine
