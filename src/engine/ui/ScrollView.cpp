/*
 * Scrolls content by moving an inner container behind a clipped view. Touches go through the
 * press, move and release handlers, which drag the container and may start a glide or a bounce;
 * timed scrolls set up a similar animation, and tick advances whichever is running. Drags and
 * animations move the container through placeContainer, which reports movement and reached edges
 * to the listener. The container's y runs from a limit of zero or less, where the top of the
 * content shows, up to 0, where the bottom shows; its x runs from the right end's limit up to 0 at
 * the left.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"

namespace engine::ui {

std::shared_ptr<InnerContainer> InnerContainer::create() { return std::make_shared<InnerContainer>(); }

WidgetPtr InnerContainer::makeEmptyCopy() const { return InnerContainer::create(); }

namespace {

// Overlap with some area: a row that only touches the view's edge is not shown.
bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

// Draws just the children that overlap the visible part, which saves visiting the rest of a long
// list. The visible part is worked out from the position alone, so a rotated or scaled container,
// or one outside a clipping scroll view, takes the normal path.
void InnerContainer::visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) {
    auto* view = dynamic_cast<ScrollView*>(getParent());
    if (!view || !view->isClippingEnabled() || getRotation() != 0 || getScaleX() != 1 || getScaleY() != 1) {
        Layout::visit(r, parentWorld, parentDirty);
        return;
    }
    if (!isVisible()) return;
    // Children must be arranged before their bounding boxes are tested, or the test would use old
    // places.
    if (needsArrange()) arrangeNow();
    // The part of the container the view shows, in the container's own space.
    const Vec2 p = getPosition() - getAnchorPointInPoints();
    // For a view 100 high and a container at y = -200 with its anchor at the origin, the shown
    // part runs from y = 200 to 300.
    const Rect shown(-p.x, -p.y, view->getContentSize().width, view->getContentSize().height);
    const AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    sortAllChildren();
    const auto& kids = Node::getChildren();
    size_t i = 0, n = kids.size();
    // Children with a negative z-order go behind the container's own drawing, the others in front.
    // This split relies on the sorting above.
    for (; i < n && kids[i]->getLocalZOrder() < 0; ++i)
        if (overlaps(kids[i]->getBoundingBox(), shown)) kids[i]->visit(r, world, true);
    draw(r, world);
    for (; i < kids.size(); ++i)
        if (overlaps(kids[i]->getBoundingBox(), shown)) kids[i]->visit(r, world, true);
}

ScrollView::ScrollView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
}

std::shared_ptr<ScrollView> ScrollView::create() {
    auto v = std::make_shared<ScrollView>();
    // Made here and not in the constructor, so that makeEmptyCopy can build a view without a
    // container.
    v->getInnerContainer();
    return v;
}

// Looks for the container without ever making one, which lets callers such as onSizeChanged act
// only if it exists.
Layout* ScrollView::findContainer() const {
    if (container_ && container_->getParent() == this) return container_;
    container_ = nullptr;
    // The view's own getChildren leads to getInnerContainer and back here, so the base version is
    // needed to avoid endless recursion.
    for (const auto& c : Node::getChildren())
        if (auto* ic = dynamic_cast<InnerContainer*>(c.get())) {
            container_ = ic;
            return container_;
        }
    return nullptr;
}

Layout* ScrollView::getInnerContainer() const {
    if (Layout* c = findContainer()) return c;
    // A view made without its container (a clone before its children arrive, or make_shared).
    auto ic = InnerContainer::create();
    ic->setContentSize(getContentSize());
    auto* self = const_cast<ScrollView*>(this);
    // The view's own addChild would ask for the container again, which is not registered yet, and
    // recurse.
    self->Node::addChild(ic);
    container_ = ic.get();
    return container_;
}

// Children given to the view land in the container, so they scroll. The methods below redirect in
// the same way; removeAllChildren empties the container and leaves it in place.
void ScrollView::addChild(const NodePtr& child) { getInnerContainer()->addChild(child); }
void ScrollView::addChild(const NodePtr& child, int z) { getInnerContainer()->addChild(child, z); }
void ScrollView::addChild(const NodePtr& child, int z, const std::string& name) {
    getInnerContainer()->addChild(child, z, name);
}
void ScrollView::removeAllChildren() { getInnerContainer()->removeAllChildren(); }
const std::vector<NodePtr>& ScrollView::getChildren() const { return getInnerContainer()->getChildren(); }

void ScrollView::setDirection(Direction d) {
    direction_ = d;
    // A change of direction also takes the content back to its top.
    if (findContainer()) resetContainerForSize();
}

Size ScrollView::getInnerContainerSize() const { return getInnerContainer()->getContentSize(); }

void ScrollView::setInnerContainerSize(Size s) {
    const Size& view = getContentSize();
    // The container is never smaller than the view, so there is no gap to scroll into.
    s.width = std::max(s.width, view.width);
    s.height = std::max(s.height, view.height);
    Layout* c = getInnerContainer();
    // Keep the top edge where it was: content grows downwards.
    float top = c->getPositionY() + c->getContentSize().height;
    c->setContentSize(s);
    Vec2 p = c->getPosition();
    // With a view 100 high, a container of 300 at y = -200 has its top at 100. Growing to 500
    // gives y = -400, and the same rows stay in sight. The new size must be set before clamping,
    // since the limits depend on it.
    p.y = top - s.height;
    c->setPosition(clampPosition(p));
}

void ScrollView::resetContainerForSize() {
    Layout* c = getInnerContainer();
    const Size& view = getContentSize();
    Size s = c->getContentSize();
    s.width = std::max(s.width, view.width);
    s.height = std::max(s.height, view.height);
    c->setContentSize(s);
    // Shows the top of the content: a view of 100 and a container of 300 give y = -200. The x
    // position is kept as far as the limits allow.
    c->setPosition(clampPosition({c->getPositionX(), view.height - s.height}));
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // A clone gets its size before its container arrives with the children: do not make one.
    if (findContainer()) resetContainerForSize();
}

Vec2 ScrollView::getInnerContainerPosition() const { return getInnerContainer()->getPosition(); }

void ScrollView::setInnerContainerPosition(Vec2 p) { placeContainer(clampPosition(p)); }

float ScrollView::minContainerX() const {
    // A view of 100 and content of 300 give -200. Capping at 0 keeps the lower limit from passing
    // the upper one, which std::clamp requires.
    return std::min(0.0f, getContentSize().width - getInnerContainerSize().width);
}

float ScrollView::minContainerY() const {
    return std::min(0.0f, getContentSize().height - getInnerContainerSize().height);
}

Vec2 ScrollView::clampPosition(Vec2 p) const {
    p.x = std::clamp(p.x, minContainerX(), 0.0f);
    p.y = std::clamp(p.y, minContainerY(), 0.0f);
    return p;
}

// How far the container is past its limits, with a sign: for a lower limit of -200, y = 20 gives
// 20 and y = -230 gives -30. Subtracting it from the position gives the nearest limit.
Vec2 ScrollView::overshoot() const {
    Vec2 p = getInnerContainerPosition();
    Vec2 o;
    if (p.x > 0) o.x = p.x;
    else if (p.x < minContainerX()) o.x = p.x - minContainerX();
    if (p.y > 0) o.y = p.y;
    else if (p.y < minContainerY()) o.y = p.y - minContainerY();
    return o;
}

void ScrollView::emit(EventType t) {
    if (listener_) {
        // The copy keeps the callback alive if it replaces the listener while running.
        auto keep = listener_;
        keep(this, t);
    }
}

// Does not clamp, because stretching and bouncing need positions past the limits; callers clamp
// where they must.
void ScrollView::placeContainer(Vec2 p) {
    Layout* c = getInnerContainer();
    Vec2 old = c->getPosition();
    if (p == old) return;
    c->setPosition(p);
    emit(EventType::CONTAINER_MOVED);
    emit(EventType::SCROLLING);
    // Reaching an edge (the container position arrives at its limit).
    float minY = minContainerY(), minX = minContainerX();
    // Comparing with the old position reports an edge on arrival, not while the content stays
    // there: with a limit of -200, going from -190 to -200 reports the top, and going on to -210
    // does not.
    if (p.y <= minY && old.y > minY) emit(EventType::SCROLL_TO_TOP);
    if (p.y >= 0 && old.y < 0) emit(EventType::SCROLL_TO_BOTTOM);
    if (p.x >= 0 && old.x < 0) emit(EventType::SCROLL_TO_LEFT);
    if (p.x <= minX && old.x > minX) emit(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::moveContainerBy(Vec2 d, bool stretch) {
    bool h = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    bool v = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    if (!h) d.x = 0;
    if (!v) d.y = 0;
    if (!(bounce_ && stretch)) {
        placeContainer(clampPosition(getInnerContainerPosition() + d));
        return;
    }
    // Past an edge the content follows the finger at half speed, at most half the view far.
    rawPos_ += d;
    Vec2 inside = clampPosition(rawPos_);
    Vec2 over = (rawPos_ - inside) * 0.5f;
    const Size& view = getContentSize();
    over.x = std::clamp(over.x, -view.width / 2, view.width / 2);
    over.y = std::clamp(over.y, -view.height / 2, view.height / 2);
    placeContainer(inside + over);
}

void ScrollView::handlePress(Vec2 world) {
    stopAutoScroll();
    gliding_ = false;
    bouncing_ = false;
    pressed_ = true;
    dragging_ = false;
    startPoint_ = lastPoint_ = world;
    // Undoes the half-speed stretch when a bounce is caught midway: content at 20 past the limit
    // came from a raw 40, so adding the overshoot again stops it from jumping at the next move.
    rawPos_ = getInnerContainerPosition() + overshoot();
    samples_.clear();
    samples_.push_back({platform::nowMs(), world});
}

void ScrollView::handleMove(Vec2 world) {
    if (!pressed_) return;
    if (!dragging_) {
        // Small movements leave the touch to the child as a possible tap. lastPoint_ stays at the
        // press point meanwhile, so the first drag step makes up the whole distance.
        if (world.distance(startPoint_) < kTakeOverDistance) return;
        dragging_ = true;
        emit(EventType::SCROLLING_BEGAN);
    }
    Vec2 delta = world - lastPoint_;
    lastPoint_ = world;
    moveContainerBy(delta, true);
    int64_t now = platform::nowMs();
    // Samples older than 100 ms are dropped as the drag goes on, though two are kept here; the
    // release applies the time limit strictly.
    samples_.push_back({now, world});
    while (samples_.size() > 2 && now - samples_.front().ms > 100) samples_.pop_front();
}

void ScrollView::handleRelease(Vec2 world) {
    if (!pressed_) return;
    pressed_ = false;
    bool wasDragging = dragging_;
    dragging_ = false;
    if (wasDragging) emit(EventType::SCROLLING_ENDED);
    int64_t now = platform::nowMs();
    // A glide starts only within the limits; stretched content has to spring back instead.
    if (wasDragging && inertia_ && overshoot() == Vec2{}) {
        // Speed over the last 100 ms of the drag.
        while (!samples_.empty() && now - samples_.front().ms > 100) samples_.pop_front();
        // A finger that rested for more than 100 ms before lifting leaves no samples, so the
        // content stays put.
        if (!samples_.empty()) {
            double dt = double(now - samples_.front().ms) / 1000.0;
            // The floor tames very short spans: 8 points in 5 ms count as 500 points per second,
            // not 1600.
            if (dt < 0.016) dt = 0.016;
            Vec2 v = (world - samples_.front().point) / float(dt);
            bool h = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
            bool vert = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
            // The blocked axis is cleared before the speed test, so a sideways flick cannot start
            // a glide in a vertical view.
            if (!h) v.x = 0;
            if (!vert) v.y = 0;
            if (v.length() > kMinSpeed) {
                velocity_ = v;
                gliding_ = true;
                ensureTicking();
            }
        }
    }
    samples_.clear();
    // Needed after a plain tap too, since the press may have stopped a bounce halfway.
    if (!gliding_) startBounceIfNeeded();
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& t) {
    switch (type) {
        case TouchEventType::BEGAN:
            viaChild_ = true;
            handlePress(t.location);
            break;
        case TouchEventType::MOVED:
            handleMove(t.location);
            // Once the drag takes over, the touched child loses its touch, so lifting the finger
            // does not count as a click on it.
            if (dragging_ && sender != this) sender->cancelTouch();
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            handleRelease(t.location);
            viaChild_ = false;
            break;
    }
}

void ScrollView::startBounceIfNeeded() {
    Vec2 o = overshoot();
    if (o == Vec2{} || !bounce_) {
        // With bouncing off, content past a limit is put back at once, without animation.
        if (o != Vec2{}) placeContainer(clampPosition(getInnerContainerPosition()));
        return;
    }
    if (o.y < 0) emit(EventType::BOUNCE_TOP);
    if (o.y > 0) emit(EventType::BOUNCE_BOTTOM);
    if (o.x > 0) emit(EventType::BOUNCE_LEFT);
    if (o.x < 0) emit(EventType::BOUNCE_RIGHT);
    bouncing_ = true;
    autoScrolling_ = true;
    autoIsBounce_ = true;
    autoFrom_ = getInnerContainerPosition();
    // Removing the overshoot leads to the nearest limit: from -230 with an overshoot of -30 the
    // target is -200. The timed scroll in tick does the rest.
    autoTo_ = autoFrom_ - o;
    autoTime_ = kBounceTime;
    autoElapsed_ = 0;
    autoAttenuated_ = true;
    ensureTicking();
}

void ScrollView::scrollToPosition(Vec2 target, double seconds, bool attenuated) {
    gliding_ = false;
    bouncing_ = false;
    target = clampPosition(target);
    // Without a duration the move happens at once, but the end is still reported, so callers can
    // wait for it either way.
    if (seconds <= 0) {
        autoScrolling_ = false;
        placeContainer(target);
        onAutoScrollEnded();
        emit(EventType::AUTOSCROLL_ENDED);
        return;
    }
    autoScrolling_ = true;
    autoIsBounce_ = false;
    autoFrom_ = getInnerContainerPosition();
    autoTo_ = target;
    autoTime_ = seconds;
    autoElapsed_ = 0;
    autoAttenuated_ = attenuated;
    ensureTicking();
}

// Clears the flags without reporting an end. A running timer is removed by the next tick that
// finds nothing to do.
void ScrollView::stopAutoScroll() {
    autoScrolling_ = false;
    bouncing_ = false;
    gliding_ = false;
}

void ScrollView::ensureTicking() {
    if (tickTimer_) return;
    tickTimer_ = schedule([this](double dt) { tick(dt); }, 0);
}

void ScrollView::tick(double dt) {
    if (gliding_) {
        // The speed falls exponentially; an edge stops the glide and bounces it back.
        Vec2 step = velocity_ * float(dt);
        // Raising the factor to dt makes the slowdown independent of the frame rate: two ticks of
        // 0.05 s slow it as much as one of 0.1 s.
        velocity_ = velocity_ * float(std::pow(1.0 - kDecelerationPerSecond, dt));
        moveContainerBy(step, false);
        Vec2 p = getInnerContainerPosition();
        bool atEdge = (velocity_.y != 0 && (p.y <= minContainerY() || p.y >= 0)) ||
                      (velocity_.x != 0 && (p.x <= minContainerX() || p.x >= 0));
        if (atEdge && bounce_ && (std::fabs(velocity_.x) + std::fabs(velocity_.y)) > kMinSpeed) {
            // Let the content run past the edge a little before it springs back.
            Vec2 over = velocity_ * 0.05f;
            // Placed directly, as the glide's own move clamps to the limits. A speed of 600 runs
            // 30 points past the edge.
            placeContainer(p + Vec2(direction_ == Direction::VERTICAL ? 0 : over.x,
                                    direction_ == Direction::HORIZONTAL ? 0 : over.y));
            gliding_ = false;
            // The end of this movement is reported when the bounce finishes, not here.
            startBounceIfNeeded();
        } else if (atEdge || velocity_.length() < kMinSpeed) {
            gliding_ = false;
            emit(EventType::AUTOSCROLL_ENDED);
        }
    } else if (autoScrolling_) {
        autoElapsed_ += dt;
        double t = std::min(1.0, autoTime_ > 0 ? autoElapsed_ / autoTime_ : 1.0);
        // The eased curve starts fast and slows down: at half the time it has covered 0.875 of the
        // way, the linear one 0.5.
        double k = autoAttenuated_ ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
        Vec2 p = autoFrom_ + (autoTo_ - autoFrom_) * float(k);
        // The last step uses the exact target, so rounding cannot leave the content just short of
        // an edge.
        placeContainer(t >= 1 ? autoTo_ : p);
        if (t >= 1) {
            // Cleared before the callbacks, so that one of them can start a new scroll without it
            // being switched off here.
            autoScrolling_ = false;
            bouncing_ = false;
            onAutoScrollEnded();
            emit(EventType::AUTOSCROLL_ENDED);
        }
    }
    // Checked last, so a scroll started by a callback keeps its timer.
    if (!gliding_ && !autoScrolling_ && tickTimer_) {
        unschedule(tickTimer_);
        tickTimer_ = 0;
    }
}

void ScrollView::jumpToTop() { jumpToPercentVertical(0); }
void ScrollView::jumpToBottom() { jumpToPercentVertical(100); }
void ScrollView::jumpToLeft() { jumpToPercentHorizontal(0); }
void ScrollView::jumpToRight() { jumpToPercentHorizontal(100); }

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    float p = std::clamp(percent, 0.0f, 100.0f) / 100;
    Vec2 pos = getInnerContainerPosition();
    // The scale is reversed because the top is the lower limit: with a limit of -200, 0 percent
    // gives -200, 25 gives -150 and 100 gives 0.
    pos.y = minContainerY() * (1 - p);
    getInnerContainer()->setPosition(pos);
    // Jumps set the position directly, so they report this event but no scrolling or edge events.
    emit(EventType::CONTAINER_MOVED);
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    float p = std::clamp(percent, 0.0f, 100.0f) / 100;
    Vec2 pos = getInnerContainerPosition();
    // Not reversed, unlike the vertical case: 0 percent is x = 0, the left end, and 25 percent of
    // a limit of -200 is -50.
    pos.x = minContainerX() * p;
    getInnerContainer()->setPosition(pos);
    emit(EventType::CONTAINER_MOVED);
}

void ScrollView::scrollToTop(double seconds, bool attenuated) { scrollToPercentVertical(0, seconds, attenuated); }
void ScrollView::scrollToBottom(double seconds, bool attenuated) { scrollToPercentVertical(100, seconds, attenuated); }

void ScrollView::scrollToPercentVertical(float percent, double seconds, bool attenuated) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100;
    // Starting from the current position leaves the other axis where it is, within its limits.
    Vec2 pos = getInnerContainerPosition();
    pos.y = minContainerY() * (1 - p);
    scrollToPosition(pos, seconds, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, double seconds, bool attenuated) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100;
    Vec2 pos = getInnerContainerPosition();
    pos.x = minContainerX() * p;
    scrollToPosition(pos, seconds, attenuated);
}

void ScrollView::visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) {
    if (!isVisible()) return;
    // The content goes first so that the bar lies on top of it.
    Layout::visit(r, parentWorld, parentDirty);
    if (!scrollBar_) return;
    // A thin bar along the right (or bottom) edge showing which part of the content is seen.
    AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    const Size& view = getContentSize();
    Size inner = getInnerContainerSize();
    Vec2 p = getInnerContainerPosition();
    Color4B c(200, 200, 200, uint8_t(150 * getDisplayedOpacity() / 255));
    if ((direction_ == Direction::VERTICAL || direction_ == Direction::BOTH) && inner.height > view.height) {
        // The bar's share of the view equals the view's share of the content: 100 of 400 gives a
        // bar of 25, and it never gets shorter than 10.
        float len = std::max(10.0f, view.height * view.height / inner.height);
        float t = minContainerY() < 0 ? p.y / minContainerY() : 0;  // 1 at the top, 0 at the bottom
        // The clamp holds the bar inside the view while the content is stretched past an edge.
        float y = (view.height - len) * std::clamp(t, 0.0f, 1.0f);
        r.fillRect(world, Rect(view.width - 4, y, 3, len), c);
    }
    if ((direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH) && inner.width > view.width) {
        float len = std::max(10.0f, view.width * view.width / inner.width);
        float t = minContainerX() < 0 ? p.x / minContainerX() : 0;
        float x = (view.width - len) * std::clamp(t, 0.0f, 1.0f);
        r.fillRect(world, Rect(x, 1, len, 3), c);
    }
}

// Not create(), which would add a container besides the one that arrives with the cloned children.
WidgetPtr ScrollView::makeEmptyCopy() const { return std::make_shared<ScrollView>(); }

// Takes over the settings; the listener and any running drag or animation stay with the original.
void ScrollView::copyKindState(const Widget& from) {
    Layout::copyKindState(from);
    const auto& o = static_cast<const ScrollView&>(from);
    direction_ = o.direction_;
    bounce_ = o.bounce_;
    inertia_ = o.inertia_;
    scrollBar_ = o.scrollBar_;
}

}  // namespace engine::ui
