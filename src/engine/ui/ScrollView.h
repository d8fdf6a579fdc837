#pragma once

#include <deque>

#include "engine/ui/Layout.h"

namespace engine::ui {

// The scrolled content of a scroll view; a layout of its own kind so that a cloned scroll view
// finds its cloned container among its children.
class InnerContainer : public Layout {
public:
    static std::shared_ptr<InnerContainer> create();
    std::string getDescription() const override { return "InnerContainer"; }

    // Children wholly outside the view are not visited: a long list draws only what shows.
    void visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
};

// A clipped view over a larger inner container that the finger drags. Released with speed, the
// content glides on and slows down (inertia), driven by the frame step; dragged or glided past an
// edge, it stretches there and springs back (bounce). Touches on children reach the view too: once
// a finger has moved further than a few points, the view takes the touch over and the child gets
// CANCELED.
class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT, SCROLLING,
        BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT, CONTAINER_MOVED,
        SCROLLING_BEGAN, SCROLLING_ENDED, AUTOSCROLL_ENDED
    };
    using Callback = std::function<void(ScrollView*, EventType)>;

    // Distance a finger must move before the view takes a child's touch over.
    static constexpr float kTakeOverDistance = 8;
    // Inertia: the glide's speed falls by this fraction per second; it ends below kMinSpeed.
    static constexpr float kDecelerationPerSecond = 0.95f;
    static constexpr float kMinSpeed = 20;
    static constexpr double kBounceTime = 0.3;

    ScrollView();
    static std::shared_ptr<ScrollView> create();
    std::string getDescription() const override { return "ScrollView"; }

    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const;
    // The container when it exists (never makes one).
    Layout* findContainer() const;
    // At least the view's size in each direction.
    void setInnerContainerSize(Size s);
    Size getInnerContainerSize() const;
    Vec2 getInnerContainerPosition() const;
    // Moves the content at once (kept inside the edges).
    void setInnerContainerPosition(Vec2 p);

    void setBounceEnabled(bool v) { bounce_ = v; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool v) { inertia_ = v; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setScrollBarEnabled(bool v) { scrollBar_ = v; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void addEventListener(Callback cb) { listener_ = std::move(cb); }

    // Children added through the view go to the inner container.
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int z);
    void addChild(const NodePtr& child, int z, const std::string& name);
    void removeAllChildren();
    const std::vector<NodePtr>& getChildren() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 shows the top (left) edge, 100 the bottom (right) edge.
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToTop(double seconds, bool attenuated = true);
    void scrollToBottom(double seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, double seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, double seconds, bool attenuated = true);
    // Moves the content to a container position over a time (kept inside the edges).
    void scrollToPosition(Vec2 containerPos, double seconds, bool attenuated = true);
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isGliding() const { return gliding_; }
    bool isBouncing() const { return bouncing_; }
    bool isScrolling() const { return dragging_; }

    // Edges of the container position.
    float minContainerX() const;
    float minContainerY() const;

    void visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) override;

protected:
    WidgetPtr makeEmptyCopy() const override;
    void copyKindState(const Widget& from) override;
    void onSizeChanged() override;

    // A touch that a child also claimed (a child that does not swallow) reaches the view twice:
    // through the child and through the view's own listener. Only the first route counts.
    void onPressed(Vec2 world) override {
        if (!viaChild_) handlePress(world);
    }
    void onDragged(Vec2 world) override {
        if (!viaChild_) handleMove(world);
    }
    void onReleased(Vec2 world, bool) override {
        if (!viaChild_) handleRelease(world);
    }
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) override;

    virtual void handlePress(Vec2 world);
    virtual void handleMove(Vec2 world);
    virtual void handleRelease(Vec2 world);
    // Applies a finger movement to the container (with stretching past the edges).
    void moveContainerBy(Vec2 delta, bool stretch);
    // Places the container and tells the listener about edges.
    void placeContainer(Vec2 p);
    void emit(EventType t);
    void startBounceIfNeeded();
    // How far the container lies past its edges (0 when inside).
    Vec2 overshoot() const;
    Vec2 clampPosition(Vec2 p) const;
    void ensureTicking();
    virtual void onAutoScrollEnded() {}

    void resetContainerForSize();

    // Frame-driven motions (subclasses retarget them).
    uint64_t tickTimer_ = 0;
    bool gliding_ = false;
    Vec2 velocity_;
    bool bouncing_ = false;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    double autoTime_ = 0, autoElapsed_ = 0;
    bool autoAttenuated_ = true;
    bool autoIsBounce_ = false;
    Vec2 rawPos_;  // where the finger would have put the container without edge resistance

private:
    void tick(double dt);

    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = true;
    bool inertia_ = true;
    bool scrollBar_ = true;
    Callback listener_;
    mutable Layout* container_ = nullptr;

    // The touch in progress.
    bool pressed_ = false;
    bool dragging_ = false;
    bool viaChild_ = false;
    Vec2 lastPoint_;
    Vec2 startPoint_;
    struct Sample {
        int64_t ms;
        Vec2 point;
    };
    std::deque<Sample> samples_;
};

}  // namespace engine::ui
