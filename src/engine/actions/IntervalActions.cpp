/*
 * Computes how a node's position, rotation, skew, scale, colour, opacity, progress or sprite frame
 * changes with the progress value t, where 1 is the end. startWithTarget() must run first: it
 * captures the state the action starts from, and the absolute kinds derive their deltas there.
 * update() then works from that captured start instead of adding small steps, so uneven frame
 * times cause no drift. Moves, jumps and Bezier curves also track the last position they wrote, so
 * that they can run together on one node.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {

// Rounds to the nearest integer before clamping, so an easing that overshoots can't wrap round:
// 260.4 becomes 255 and -3 becomes 0.
uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

}  // namespace

// --- move ---

void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}

void MoveBy::update(double t) {
    if (!target_) return;
    // Moves stack: what others changed since our last update shifts our start.
    Vec2 cur = target_->getPosition();
    // Example: with start 0, delta 100 and t 0.5 the node is put at 50. If another action shifts
    // it to 60, the next update at t 0.6 moves start to 10 and writes 70, which keeps both moves.
    start_ += cur - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

void MoveTo::startWithTarget(Node* t) {
    MoveBy::startWithTarget(t);
    // The base call leaves the node in place, so the offset is measured from the same position as
    // start_. It is rebuilt on each start, so a restart from elsewhere still heads for end_.
    delta_ = end_ - t->getPosition();
}

// --- rotate ---

namespace {
// Gives a turn from -180 to 180. From 350 to 10 the difference is -340, which becomes 20, so
// update() runs up to 370 instead of turning back through 340 degrees.
float shortestTurn(float from, float to) {
    float d = to - from;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}
}  // namespace

void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = std::fmod(t->getRotationSkewX(), 360.0f);
    startY_ = std::fmod(t->getRotationSkewY(), 360.0f);
    diffX_ = shortestTurn(startX_, std::fmod(endX_, 360.0f));
    diffY_ = shortestTurn(startY_, std::fmod(endY_, 360.0f));
}

void RotateTo::update(double t) {
    if (!target_) return;
    target_->setRotationSkewX(startX_ + diffX_ * t);
    target_->setRotationSkewY(startY_ + diffY_ * t);
}

void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getRotationSkewX();
    startY_ = t->getRotationSkewY();
}

void RotateBy::update(double t) {
    if (!target_) return;
    target_->setRotationSkewX(startX_ + dX_ * t);
    target_->setRotationSkewY(startY_ + dY_ * t);
}

// --- skew ---

void SkewTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getSkewX();
    startY_ = t->getSkewY();
    dX_ = endX_ - startX_;
    dY_ = endY_ - startY_;
}

void SkewTo::update(double t) {
    if (!target_) return;
    target_->setSkewX(startX_ + dX_ * t);
    target_->setSkewY(startY_ + dY_ * t);
}

void SkewBy::startWithTarget(Node* t) {
    SkewTo::startWithTarget(t);
    // The base call has just set the deltas from whatever endX_ and endY_ held, so they must be
    // replaced after it, not before.
    dX_ = byX_;
    dY_ = byY_;
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

// --- jump ---

void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}

void JumpBy::update(double t) {
    if (!target_) return;
    // Progress within the current jump. With 2 jumps and t 0.25 it is 0.5, and 4 * 0.5 * 0.5 gives
    // the full height; at 0 the arc adds nothing.
    float frac = jumps_ > 0 ? std::fmod(t * jumps_, 1.0f) : 0;
    // Matters when an easing carries t past 1: no new jump begins, and only the offset part goes
    // on.
    if (t >= 1) frac = 0;
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 p = start_ + Vec2{x, y};
    target_->setPosition(p);
    previous_ = p;
}

void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    delta_ = end_ - t->getPosition();
}

// --- bezier ---

void BezierBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    start_ = previous_ = t->getPosition();
}

void BezierBy::update(double t) {
    if (!target_) return;
    const auto& c = config_;
    float x = bezierAt(0, c.control1.x, c.control2.x, c.end.x, t);
    float y = bezierAt(0, c.control1.y, c.control2.y, c.end.y, t);
    Vec2 cur = target_->getPosition();
    start_ += cur - previous_;
    Vec2 p = start_ + Vec2{x, y};
    target_->setPosition(p);
    previous_ = p;
}

ActionPtr BezierBy::reverse() const {
    const auto& c = config_;
    // The way back starts at the old end, so the points are measured from there and the controls
    // swap places. For an end of (10, 0) and a first control of (2, 5) the new second control is
    // (-8, 5).
    return create(duration_, BezierConfig{c.control2 - c.end, c.control1 - c.end, -c.end});
}

void BezierTo::startWithTarget(Node* t) {
    BezierBy::startWithTarget(t);
    Vec2 s = t->getPosition();
    // The inherited update() expects offsets from the start, so the absolute points are converted
    // anew on each start.
    config_ = {absolute_.control1 - s, absolute_.control2 - s, absolute_.end - s};
}

// --- splines ---

Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t) {
    // The four weights add up to 1. At t = 0 only b2 is left and at t = 1 only b3, so the curve
    // passes through p1 and p2, while p0 and p3 just shape the tangents.
    float t2 = t * t, t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * (-t3 + 2 * t2 - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

void CardinalSplineTo::update(double t) {
    if (!target_ || points_.empty()) return;
    int n = static_cast<int>(points_.size());
    Vec2 o = origin();
    if (n == 1) {
        target_->setPosition(o + points_[0]);
        return;
    }
    int segments = n - 1;
    int idx;
    float lt;
    if (t >= 1) {
        idx = segments - 1;
        lt = 1;
    } else if (t <= 0) {
        idx = 0;
        lt = t * segments;  // easings may go below 0: extrapolate the first segment
    } else {
        // With 4 points and t 0.5, t * segments is 1.5: segment 1, halfway along. The min keeps
        // rounding from reaching a segment that doesn't exist.
        idx = std::min(static_cast<int>(t * segments), segments - 1);
        lt = t * segments - idx;
    }
    // The first and last segments lack an outer neighbour, so the nearest end point is used twice.
    auto at = [&](int i) { return points_[std::clamp(i, 0, n - 1)]; };
    Vec2 p = cardinalSplineAt(at(idx - 1), at(idx), at(idx + 1), at(idx + 2), tension_, lt);
    target_->setPosition(o + p);
}

ActionPtr CardinalSplineTo::reverse() const {
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    return create(duration_, std::move(r), tension_);
}

void CardinalSplineBy::startWithTarget(Node* t) {
    CardinalSplineTo::startWithTarget(t);
    start_ = t->getPosition();
}

ActionPtr CardinalSplineBy::reverse() const {
    if (points_.empty()) return create(duration_, {}, tension_);
    Vec2 last = points_.back();
    std::vector<Vec2> r;
    r.reserve(points_.size());
    // Points (0,0), (10,0), (10,5) become (0,0), (0,-5), (-10,-5): the same path walked back,
    // measured from its end.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) r.push_back(*it - last);
    return create(duration_, std::move(r), tension_);
}

std::shared_ptr<CardinalSplineTo> CatmullRomTo(double d, std::vector<Vec2> points) {
    return CardinalSplineTo::create(d, std::move(points), 0);
}

std::shared_ptr<CardinalSplineBy> CatmullRomBy(double d, std::vector<Vec2> points) {
    return CardinalSplineBy::create(d, std::move(points), 0);
}

// --- scale ---

void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
    dX_ = endX_ - startX_;
    dY_ = endY_ - startY_;
}

void ScaleTo::update(double t) {
    if (!target_) return;
    target_->setScaleX(startX_ + dX_ * t);
    target_->setScaleY(startY_ + dY_ * t);
}

void ScaleBy::startWithTarget(Node* t) {
    ScaleTo::startWithTarget(t);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
    dX_ = endX_ - startX_;
    dY_ = endY_ - startY_;
}

ActionPtr ScaleBy::reverse() const {
    return create(duration_, byX_ != 0 ? 1 / byX_ : 0, byY_ != 0 ? 1 / byY_ : 0);
}

// --- blink ---

void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}

void Blink::update(double t) {
    if (!target_ || times_ <= 0) return;
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / times_;
    float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and shown in its second. With 2 blinks a slice is
    // 0.5, so t 0.6 leaves 0.1, below 0.25, and the node is hidden.
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // Covers an action stopped in the middle of a hidden half.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// --- fade and tint ---

void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}

void FadeTo::update(double t) {
    if (target_) target_->setOpacity(clampByte(lerp(from_, to_, t)));
}

ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }

void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}

void TintTo::update(double t) {
    if (!target_) return;
    target_->setColor({clampByte(lerp(from_.r, to_.r, t)), clampByte(lerp(from_.g, to_.g, t)),
                       clampByte(lerp(from_.b, to_.b, t))});
}

void TintBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}

void TintBy::update(double t) {
    if (!target_) return;
    target_->setColor({clampByte(from_.r + dr_ * t), clampByte(from_.g + dg_ * t),
                       clampByte(from_.b + db_ * t)});
}

// --- progress ---

void ProgressFromTo::update(double t) {
    if (target_) target_->setPercentage(lerp(from_, to_, t));
}

void ProgressTo::startWithTarget(Node* t) {
    ProgressFromTo::startWithTarget(t);
    from_ = t->getPercentage();
    to_ = end_;
}

// --- frame animation ---

std::shared_ptr<Animation> Animation::create(std::vector<SpriteFramePtr> frames, double delay, int loops) {
    auto a = std::make_shared<Animation>();
    for (auto& f : frames) a->frames.push_back({std::move(f), 1});
    a->delayPerUnit = delay;
    a->loops = std::max(1, loops);
    return a;
}

float Animation::totalUnits() const {
    float u = 0;
    for (auto& f : frames) u += f.units;
    return u;
}

// The base is initialised first, so the pointer is still valid for duration() before it is moved.
// A null animation becomes an empty one of zero duration, which spares the other methods a null
// check.
Animate::Animate(AnimationPtr a)
    : ActionInterval(a ? a->duration() : 0), animation_(a ? std::move(a) : std::make_shared<Animation>()) {
    float total = animation_->totalUnits();
    float acc = 0;
    for (auto& f : animation_->frames) {
        // The share of a round that passes before this frame: units 1, 1, 2 give 0, 0.25 and 0.5.
        splits_.push_back(total > 0 ? acc / total : 0);
        acc += f.units;
    }
}

std::shared_ptr<Animate> Animate::create(AnimationPtr a) { return std::make_shared<Animate>(std::move(a)); }

void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    original_ = animation_->restoreOriginalFrame ? t->getSpriteFrame() : nullptr;
    current_ = -1;
    loop_ = 0;
}

void Animate::update(double t) {
    if (!target_ || animation_->frames.empty()) return;
    int loops = animation_->loops;
    double local = t;
    if (t < 1) {
        float scaled = t * loops;
        int loop = static_cast<int>(scaled);
        if (loop > loop_) {
            loop_ = loop;
            current_ = -1;  // a new round shows its first frame again
        }
        local = scaled - loop;
    }
    int n = static_cast<int>(animation_->frames.size());
    int idx = 0;
    if (t >= 1) {
        idx = n - 1;
    } else {
        // The last split not above local wins. With splits 0, 0.25, 0.5 and 2 loops, t 0.7 scales
        // to 1.4, so round 1 with local 0.4 shows frame 1. A negative t matches nothing and stays
        // on frame 0.
        for (int i = n - 1; i >= 0; --i)
            if (splits_[i] <= local) {
                idx = i;
                break;
            }
    }
    if (idx != current_) {
        current_ = idx;
        target_->setSpriteFrame(animation_->frames[idx].frame);
    }
}

void Animate::stop() {
    if (target_ && animation_->restoreOriginalFrame && original_) target_->setSpriteFrame(original_);
    ActionInterval::stop();
}

ActionPtr Animate::reverse() const {
    // Copied first, because clones share animation_ and must keep their frame order.
    auto a = std::make_shared<Animation>(*animation_);
    std::reverse(a->frames.begin(), a->frames.end());
    return create(a);
}

}  // namespace engine
