/*
 * Declares the actions that change a node gradually over a duration, along with the spline
 * function and the Animation data they use. An action is built by create(), bound to a node by
 * startWithTarget(), driven by update(t) and ended by stop(). Relative kinds store an offset or
 * factor and can be reversed; several absolute kinds, whose start is known only once they run,
 * give nullptr from reverse(). clone() passes on the arguments given at creation and not the
 * running state, so a copy starts afresh.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {

// Moves by an offset. Several moves running on one node add up.
class MoveBy : public ActionInterval {
public:
    MoveBy(double d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    static std::shared_ptr<MoveBy> create(double d, Vec2 delta) { return std::make_shared<MoveBy>(d, delta); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, delta_); }
    ActionPtr reverse() const override { return create(duration_, -delta_); }

protected:
    // delta_ is the full offset, start_ the origin including shifts made by others, and previous_
    // the last position update() wrote. A difference between the node and previous_ is therefore
    // someone else's change.
    Vec2 delta_, start_, previous_;
};

// Moves to an absolute position by filling in the offset of MoveBy at the start. That offset then
// stays fixed, so end_ is reached only if nothing else moves the node meanwhile.
class MoveTo : public MoveBy {
public:
    MoveTo(double d, Vec2 end) : MoveBy(d, {}), end_(end) {}
    static std::shared_ptr<MoveTo> create(double d, Vec2 end) { return std::make_shared<MoveTo>(d, end); }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, end_); }
    // The way back depends on a start that isn't known beforehand, so callers must expect nullptr.
    ActionPtr reverse() const override { return nullptr; }

private:
    Vec2 end_;
};

// Rotation to angles (degrees, x and y rotation skews), the short way round.
class RotateTo : public ActionInterval {
public:
    RotateTo(double d, float ax, float ay) : ActionInterval(d), endX_(ax), endY_(ay) {}
    static std::shared_ptr<RotateTo> create(double d, float a) { return std::make_shared<RotateTo>(d, a, a); }
    static std::shared_ptr<RotateTo> create(double d, float ax, float ay) {
        return std::make_shared<RotateTo>(d, ax, ay);
    }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }

private:
    // endX_ and endY_ keep the angles as given, so clone() passes on unreduced values. diffX_ and
    // diffY_ are signed turns of at most 180 degrees.
    float endX_, endY_, startX_ = 0, startY_ = 0, diffX_ = 0, diffY_ = 0;
};

// Turns by an offset without shortening it: from 0, 720 gives two full turns, where RotateTo would
// give none. Unlike MoveBy it doesn't track foreign changes, so of two running on one node the
// last to update wins.
class RotateBy : public ActionInterval {
public:
    RotateBy(double d, float ax, float ay) : ActionInterval(d), dX_(ax), dY_(ay) {}
    static std::shared_ptr<RotateBy> create(double d, float a) { return std::make_shared<RotateBy>(d, a, a); }
    static std::shared_ptr<RotateBy> create(double d, float ax, float ay) {
        return std::make_shared<RotateBy>(d, ax, ay);
    }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, dX_, dY_); }
    ActionPtr reverse() const override { return create(duration_, -dX_, -dY_); }

private:
    float dX_, dY_, startX_ = 0, startY_ = 0;
};

class SkewTo : public ActionInterval {
public:
    SkewTo(double d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    static std::shared_ptr<SkewTo> create(double d, float sx, float sy) { return std::make_shared<SkewTo>(d, sx, sy); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }

protected:
    float endX_, endY_, startX_ = 0, startY_ = 0, dX_ = 0, dY_ = 0;
};

// Reuses the update() of SkewTo. The zero ends passed to its constructor only hold until
// startWithTarget() replaces them with the start plus the offset.
class SkewBy : public SkewTo {
public:
    SkewBy(double d, float dx, float dy) : SkewTo(d, 0, 0), byX_(dx), byY_(dy) {}
    static std::shared_ptr<SkewBy> create(double d, float dx, float dy) { return std::make_shared<SkewBy>(d, dx, dy); }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, byX_, byY_); }
    ActionPtr reverse() const override { return create(duration_, -byX_, -byY_); }

private:
    float byX_, byY_;
};

// Parabolic jumps over an offset.
class JumpBy : public ActionInterval {
public:
    JumpBy(double d, Vec2 delta, float height, int jumps)
        : ActionInterval(d), delta_(delta), height_(height), jumps_(jumps) {}
    static std::shared_ptr<JumpBy> create(double d, Vec2 delta, float height, int jumps) {
        return std::make_shared<JumpBy>(d, delta, height, jumps);
    }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, delta_, height_, jumps_); }
    // The height keeps its sign, so the jumps on the way back rise to the same side.
    ActionPtr reverse() const override { return create(duration_, -delta_, height_, jumps_); }

protected:
    Vec2 delta_;
    float height_;
    // Zero or less drops the arcs and leaves the straight move along delta_.
    int jumps_;
    Vec2 start_, previous_;
};

// Works out delta_ from end_ at each start and leaves the arcs to JumpBy. As with MoveTo, other
// moves running meanwhile shift the landing point.
class JumpTo : public JumpBy {
public:
    JumpTo(double d, Vec2 end, float height, int jumps) : JumpBy(d, {}, height, jumps), end_(end) {}
    static std::shared_ptr<JumpTo> create(double d, Vec2 end, float height, int jumps) {
        return std::make_shared<JumpTo>(d, end, height, jumps);
    }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, end_, height_, jumps_); }
    ActionPtr reverse() const override { return nullptr; }

private:
    Vec2 end_;
};

// Three of the four points of a cubic curve; the fourth is the node's position at the start and so
// isn't stored. BezierBy reads them as offsets, BezierTo takes absolute positions.
struct BezierConfig {
    Vec2 control1, control2, end;
};

// Cubic Bezier move; the points are offsets from the start.
class BezierBy : public ActionInterval {
public:
    BezierBy(double d, BezierConfig c) : ActionInterval(d), config_(c) {}
    static std::shared_ptr<BezierBy> create(double d, BezierConfig c) { return std::make_shared<BezierBy>(d, c); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, config_); }
    ActionPtr reverse() const override;

protected:
    BezierConfig config_;
    // Used as in MoveBy, so curves add up with other moves.
    Vec2 start_, previous_;
};

// Cubic Bezier move through absolute points.
class BezierTo : public BezierBy {
public:
    BezierTo(double d, BezierConfig c) : BezierBy(d, c), absolute_(c) {}
    static std::shared_ptr<BezierTo> create(double d, BezierConfig c) { return std::make_shared<BezierTo>(d, c); }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, absolute_); }
    ActionPtr reverse() const override { return nullptr; }

private:
    // The points as given. config_ can't serve for clone(), since startWithTarget() overwrites it
    // with offsets.
    BezierConfig absolute_;
};

// The point of a cardinal spline between p1 (t = 0) and p2 (t = 1). Tension 0 is the
// Catmull-Rom spline; tension 1 gives straight lines.
Vec2 cardinalSplineAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t);

// Moves along a cardinal spline through absolute points; each segment takes an equal share of
// the time.
class CardinalSplineTo : public ActionInterval {
public:
    CardinalSplineTo(double d, std::vector<Vec2> points, float tension)
        : ActionInterval(d), points_(std::move(points)), tension_(tension) {}
    static std::shared_ptr<CardinalSplineTo> create(double d, std::vector<Vec2> points, float tension) {
        return std::make_shared<CardinalSplineTo>(d, std::move(points), tension);
    }
    // Sets the position outright from origin() and the path, without the tracking that MoveBy
    // does, so it overrides other moves on the node. An empty path does nothing, and a single
    // point puts the node there on each update.
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, points_, tension_); }
    // The points are absolute, so turning the list round is enough.
    ActionPtr reverse() const override;
    const std::vector<Vec2>& points() const { return points_; }

protected:
    // Where the path points are measured from (the start position for the relative kinds).
    virtual Vec2 origin() const { return {}; }
    std::vector<Vec2> points_;
    float tension_;
};

// The same through points relative to the start position.
class CardinalSplineBy : public CardinalSplineTo {
public:
    using CardinalSplineTo::CardinalSplineTo;
    static std::shared_ptr<CardinalSplineBy> create(double d, std::vector<Vec2> points, float tension) {
        return std::make_shared<CardinalSplineBy>(d, std::move(points), tension);
    }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, points_, tension_); }
    // Measures the reversed points from the old last point, which leads back to the start when the
    // first point is (0,0).
    ActionPtr reverse() const override;

protected:
    Vec2 origin() const override { return start_; }
    // Captured by startWithTarget(). No point is added for it, so the list must open with (0,0) if
    // the move is to begin where the node stands; another first point makes the node jump there.
    Vec2 start_;
};

// Catmull-Rom moves: cardinal splines of tension 0.
std::shared_ptr<CardinalSplineTo> CatmullRomTo(double d, std::vector<Vec2> points);
std::shared_ptr<CardinalSplineBy> CatmullRomBy(double d, std::vector<Vec2> points);

class ScaleTo : public ActionInterval {
public:
    ScaleTo(double d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    static std::shared_ptr<ScaleTo> create(double d, float s) { return std::make_shared<ScaleTo>(d, s, s); }
    static std::shared_ptr<ScaleTo> create(double d, float sx, float sy) { return std::make_shared<ScaleTo>(d, sx, sy); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, endX_, endY_); }

protected:
    float endX_, endY_, startX_ = 1, startY_ = 1, dX_ = 0, dY_ = 0;
};

// Multiplies the starting scale: from 2, a factor of 1.5 ends at 3. The change is linear in
// between, so t 0.5 gives 2.5.
class ScaleBy : public ScaleTo {
public:
    ScaleBy(double d, float sx, float sy) : ScaleTo(d, 0, 0), byX_(sx), byY_(sy) {}
    static std::shared_ptr<ScaleBy> create(double d, float s) { return std::make_shared<ScaleBy>(d, s, s); }
    static std::shared_ptr<ScaleBy> create(double d, float sx, float sy) { return std::make_shared<ScaleBy>(d, sx, sy); }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, byX_, byY_); }
    // Uses the inverse factors, so 2 becomes 0.5; a factor of 0 has no inverse and stays 0.
    ActionPtr reverse() const override;

private:
    float byX_, byY_;
};

// Blinks the node `times` times; its visibility is restored at the end.
class Blink : public ActionInterval {
public:
    Blink(double d, int times) : ActionInterval(d), times_(times) {}
    static std::shared_ptr<Blink> create(double d, int times) { return std::make_shared<Blink>(d, times); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    void stop() override;
    ActionPtr clone() const override { return create(duration_, times_); }
    ActionPtr reverse() const override { return clone(); }

private:
    // Zero or less makes update() leave the node alone.
    int times_;
    bool originalVisible_ = true;
};

// Opacity 0..255.
class FadeTo : public ActionInterval {
public:
    FadeTo(double d, uint8_t to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<FadeTo> create(double d, uint8_t to) { return std::make_shared<FadeTo>(d, to); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, to_); }
    uint8_t toOpacity() const { return to_; }

protected:
    // from_ is replaced by the node's opacity at each start; 255 holds only until then.
    uint8_t to_, from_ = 255;
};

// Fades to 255 from the opacity the node has at the start, not from 0, so a node that is already
// opaque shows no change. For a full fade the opacity has to be 0 beforehand.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
    static std::shared_ptr<FadeIn> create(double d) { return std::make_shared<FadeIn>(d); }
    ActionPtr clone() const override { return create(duration_); }
    ActionPtr reverse() const override;
};

class FadeOut : public FadeTo {
public:
    explicit FadeOut(double d) : FadeTo(d, 0) {}
    static std::shared_ptr<FadeOut> create(double d) { return std::make_shared<FadeOut>(d); }
    ActionPtr clone() const override { return create(duration_); }
    // Can be inline because FadeIn is already complete here; FadeIn::reverse() needs FadeOut and
    // so sits in the .cpp.
    ActionPtr reverse() const override { return FadeIn::create(duration_); }
};

class TintTo : public ActionInterval {
public:
    TintTo(double d, Color3B to) : ActionInterval(d), to_(to) {}
    static std::shared_ptr<TintTo> create(double d, Color3B to) { return std::make_shared<TintTo>(d, to); }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, to_); }

private:
    Color3B to_, from_;
};

// Adds signed amounts to the colour components (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    TintBy(double d, int dr, int dg, int db) : ActionInterval(d), dr_(dr), dg_(dg), db_(db) {}
    static std::shared_ptr<TintBy> create(double d, int dr, int dg, int db) {
        return std::make_shared<TintBy>(d, dr, dg, db);
    }
    void startWithTarget(Node* t) override;
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, dr_, dg_, db_); }
    ActionPtr reverse() const override { return create(duration_, -dr_, -dg_, -db_); }

private:
    // Added to the starting colour, not the current one, so clamping doesn't build up: 200 with
    // 100 gives 250 at t 0.5 and 255 at the end. Reversing from 255 then leads to 155, not back to
    // 200.
    int dr_, dg_, db_;
    Color3B from_;
};

// Changes nothing on the node; only its duration counts, which makes it a pause between other
// actions.
class DelayTime : public ActionInterval {
public:
    using ActionInterval::ActionInterval;
    static std::shared_ptr<DelayTime> create(double d) { return std::make_shared<DelayTime>(d); }
    void update(double) override {}
    ActionPtr clone() const override { return create(duration_); }
    ActionPtr reverse() const override { return create(duration_); }
};

// Percent 0..100 of a progress display (Node::setPercentage).
class ProgressFromTo : public ActionInterval {
public:
    ProgressFromTo(double d, float from, float to) : ActionInterval(d), from_(from), to_(to) {}
    static std::shared_ptr<ProgressFromTo> create(double d, float from, float to) {
        return std::make_shared<ProgressFromTo>(d, from, to);
    }
    void update(double t) override;
    ActionPtr clone() const override { return create(duration_, from_, to_); }
    ActionPtr reverse() const override { return create(duration_, to_, from_); }

protected:
    float from_, to_;
};

// Starts from the percentage the node has at startWithTarget(); the 0 given to the base
// constructor only holds until then.
class ProgressTo : public ProgressFromTo {
public:
    ProgressTo(double d, float to) : ProgressFromTo(d, 0, to), end_(to) {}
    static std::shared_ptr<ProgressTo> create(double d, float to) { return std::make_shared<ProgressTo>(d, to); }
    void startWithTarget(Node* t) override;
    ActionPtr clone() const override { return create(duration_, end_); }
    ActionPtr reverse() const override { return nullptr; }

private:
    float end_;
};

// A frame animation: frames shown one after another, each for its units times the delay per
// unit, `loops` times over.
struct Animation {
    struct Frame {
        SpriteFramePtr frame;
        float units = 1;
    };
    std::vector<Frame> frames;
    double delayPerUnit = 0.1;
    // create() raises this to at least 1. Code that sets the field itself must keep to that, since
    // 0 makes the duration zero.
    int loops = 1;
    // Put the frame the node had back when the animation ends.
    bool restoreOriginalFrame = false;

    static std::shared_ptr<Animation> create(std::vector<SpriteFramePtr> frames, double delay, int loops = 1);
    float totalUnits() const;
    // Units 1, 1 and 2 at a delay of 0.1 with 2 loops last 4 * 0.1 * 2 = 0.8.
    double duration() const { return totalUnits() * delayPerUnit * loops; }
};
using AnimationPtr = std::shared_ptr<Animation>;

// Plays an animation on the target through Node::setSpriteFrame.
class Animate : public ActionInterval {
public:
    // Reads the duration and the frame shares once, so the animation must be complete before it is
    // passed in, and its frame list must keep its length afterwards.
    explicit Animate(AnimationPtr a);
    static std::shared_ptr<Animate> create(AnimationPtr a);
    void startWithTarget(Node* t) override;
    void update(double t) override;
    void stop() override;
    // The copy shares the Animation, whereas reverse() makes its own.
    ActionPtr clone() const override { return create(animation_); }
    ActionPtr reverse() const override;
    const AnimationPtr& animation() const { return animation_; }
    // Index of the frame shown last; -1 before the first.
    int currentFrame() const { return current_; }

private:
    AnimationPtr animation_;
    // One entry for each frame, used by update() under the same index as the frames list.
    std::vector<float> splits_;
    int current_ = -1;
    // Highest round reached so far, counted from 0; lets update() notice that a new one has begun.
    int loop_ = 0;
    // Null unless restoreOriginalFrame was set at the start, and then stop() has nothing to put
    // back.
    SpriteFramePtr original_;
};

}  // namespace engine
