/*
 * Gives a control its touch handling, look, size rule and child lookup. Touch phases come in
 * through the dispatcher's listener, change the tracking flags, then go to the kind's hooks, the
 * widget's own listeners and its Widget ancestors. An ancestor may answer by calling cancelTouch,
 * which sets takenOver_ and silences the rest of that touch for the widget's own listeners. The
 * look setters end in onLookChanged, where a kind can read currentLook. Cloning copies the
 * settings but not the listeners or the touch in progress.
 */
#include "engine/ui/Widget.h"

#include "engine/Director.h"

namespace engine::ui {

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() {
    // The listener's callbacks hold a raw this, so it must leave the dispatcher before the widget
    // is gone. An id of 0 means none is registered.
    if (listenerId_) director().eventDispatcher().removeListener(listenerId_);
}

WidgetPtr Widget::create() { return std::make_shared<Widget>(); }

void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

// The listener exists while touch is enabled and the widget is on stage; the dispatcher keeps it
// in the scene-graph order.
void Widget::updateListener() {
    bool want = touchEnabled_ && isRunning();
    if (want && !listenerId_) {
        listener_ = TouchListener::create();
        listener_->setSwallowTouches(swallow_);
        listener_->onTouchBegan = [this](const Touch& t) { return touchBegan(t); };
        listener_->onTouchMoved = [this](const Touch& t) { touchMoved(t); };
        listener_->onTouchEnded = [this](const Touch& t) { touchEnded(t); };
        listener_->onTouchCancelled = [this](const Touch& t) { touchCancelled(t); };
        listenerId_ = director().eventDispatcher().addTouchListenerWithSceneGraphPriority(listener_, this);
    } else if (!want && listenerId_) {
        director().eventDispatcher().removeListener(listenerId_);
        listenerId_ = 0;
        listener_.reset();
        // Touch was switched off during a press. Later phases stop at the tracking_ check, so the
        // pressed look has to end here.
        if (tracking_) {
            tracking_ = false;
            setHighlighted(false);
        }
    }
}

void Widget::onEnter() {
    Node::onEnter();
    updateListener();
}

void Widget::onExit() {
    if (listenerId_) {
        director().eventDispatcher().removeListener(listenerId_);
        listenerId_ = 0;
        listener_.reset();
    }
    tracking_ = false;
    highlighted_ = false;
    Node::onExit();
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Written directly, not through setHighlighted, so that onLookChanged runs once for the whole
    // change.
    if (!enabled) highlighted_ = false;
    onLookChanged();
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) return;
    bright_ = bright;
    onLookChanged();
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle_ == style) return;
    brightStyle_ = style;
    onLookChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onLookChanged();
}

Widget::Look Widget::currentLook() const {
    if (!enabled_) return Look::DISABLED;
    if (!bright_) return Look::DIMMED;
    // A HIGHLIGHT style keeps the PRESSED look after the finger lifts, since touches change only
    // highlighted_.
    if (highlighted_ || brightStyle_ == BrightStyle::HIGHLIGHT) return Look::PRESSED;
    return Look::NORMAL;
}

void Widget::addClickEventListener(ClickCallback cb) {
    // Copied before the move below gives cb away. AddClickEventListener alone replaces the tap
    // handler and leaves this stored one as it was, so the two can differ.
    storedClick_ = cb;
    AddClickEventListener(std::move(cb));
}

bool Widget::doClickEventListener() {
    if (!storedClick_) return false;
    auto keep = storedClick_;  // the handler may replace itself
    keep(this);
    return true;
}

void Widget::setSizedFromContent(bool ignore) {
    ignoreSize_ = ignore;
    if (ignore) adaptSizeToContent();
}

void Widget::setContentSize(Size s) {
    // A fresh clone's first size call restores the copied switch instead of turning it off: 2
    // gives true, 1 gives false. The mark is then 0, so the next call is an ordinary one and ends
    // content sizing.
    if (restoreAdaptAfterCopy_) {
        ignoreSize_ = restoreAdaptAfterCopy_ == 2;
        restoreAdaptAfterCopy_ = 0;
    } else {
        ignoreSize_ = false;
    }
    Node::setContentSize(s);
    onSizeChanged();
}

void Widget::adaptSizeToContent() {
    if (!ignoreSize_) return;
    Size s = contentAdaptSize();
    if (s == getContentSize()) return;
    // Goes to Node directly, because the override would clear ignoreSize_ and stop later
    // adaptation.
    Node::setContentSize(s);
    onSizeChanged();
}

bool Widget::hitTest(Vec2 world) const {
    Vec2 p = convertToNodeSpace(world);
    const Size& s = getContentSize();
    // Edges count as inside: with a width of 100, x at 0 and at 100 both hit, 100.5 does not.
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool Widget::isClippedOut(Vec2 world) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->clipping_ && !w->hitTest(world)) return true;
    }
    return false;
}

bool Widget::touchBegan(const Touch& t) {
    hitInside_ = false;
    takenOver_ = false;
    if (!touchEnabled_ || !enabled_ || !isVisible()) return false;
    for (Node* n = getParent(); n; n = n->getParent())
        if (!n->isVisible()) return false;
    if (!hitTest(t.location) || isClippedOut(t.location)) return false;
    hitInside_ = true;
    tracking_ = true;
    touchBegan_ = t.location;
    touchMoved_ = t.location;
    // Hold the widget: listeners may remove it from its parent.
    NodePtr guard = weak_from_this().lock();
    setHighlighted(true);
    onPressed(t.location);
    report(TouchEventType::BEGAN);
    propagate(TouchEventType::BEGAN, t);
    return true;
}

void Widget::touchMoved(const Touch& t) {
    if (!tracking_) return;
    NodePtr guard = weak_from_this().lock();
    // Kept up to date even after a takeover; cancelTouch passes it to onReleased as the last known
    // point.
    touchMoved_ = t.location;
    if (!takenOver_) {
        hitInside_ = hitTest(t.location) && !isClippedOut(t.location);
        setHighlighted(hitInside_);
        onDragged(t.location);
        report(TouchEventType::MOVED);
    }
    propagate(TouchEventType::MOVED, t);
}

void Widget::touchEnded(const Touch& t) {
    if (!tracking_) return;
    NodePtr guard = weak_from_this().lock();
    // Cleared before any callback, so a cancelTouch made from one returns at once and the release
    // is not reported twice.
    tracking_ = false;
    touchEnded_ = t.location;
    // Decided before listeners run, as they may move or disable the widget. A widget disabled
    // during the press ends in CANCELED.
    bool tapped = !takenOver_ && enabled_ && hitTest(t.location) && !isClippedOut(t.location);
    setHighlighted(false);
    propagate(TouchEventType::ENDED, t);
    if (takenOver_) return;  // CANCELED was reported when the ancestor took over
    onReleased(t.location, tapped);
    if (tapped) {
        report(TouchEventType::ENDED);
        if (clickListener_) {
            auto keep = clickListener_;
            keep(this);
        }
    } else {
        report(TouchEventType::CANCELED);
    }
}

void Widget::touchCancelled(const Touch& t) {
    if (!tracking_) return;
    NodePtr guard = weak_from_this().lock();
    tracking_ = false;
    setHighlighted(false);
    propagate(TouchEventType::CANCELED, t);
    if (takenOver_) return;
    onReleased(t.location, false);
    report(TouchEventType::CANCELED);
}

void Widget::cancelTouch() {
    if (!tracking_ || takenOver_) return;
    // tracking_ stays true, so later phases still reach the ancestors while takenOver_ keeps them
    // from this widget's listeners. A second call does nothing.
    takenOver_ = true;
    setHighlighted(false);
    onReleased(touchMoved_, false);
    report(TouchEventType::CANCELED);
}

void Widget::report(TouchEventType type) {
    if (touchListener_) {
        auto keep = touchListener_;
        keep(this, type);
    }
}

void Widget::propagate(TouchEventType type, const Touch& t) {
    if (!propagate_) return;
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* w = dynamic_cast<Widget*>(n)) w->interceptTouchEvent(type, this, t);
}

Widget* Widget::getChildWidgetByName(std::string_view name) const {
    // A non-widget child with the same name is passed over and the search goes on.
    for (const auto& c : getChildren())
        if (c->getName() == name)
            if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
    return nullptr;
}

namespace {

template <typename Pred>
Widget* seek(Node* n, const Pred& pred) {
    if (auto* w = dynamic_cast<Widget*>(n); w && pred(*w)) return w;
    for (const auto& c : n->getChildren())
        if (Widget* found = seek(c.get(), pred)) return found;
    return nullptr;
}

}  // namespace

Widget* Widget::seekWidgetByName(Widget* root, std::string_view name) {
    if (!root) return nullptr;
    return seek(root, [&](const Widget& w) { return w.getName() == name; });
}

Widget* Widget::seekWidgetByTag(Widget* root, int tag) {
    if (!root) return nullptr;
    return seek(root, [&](const Widget& w) { return w.getTag() == tag; });
}

Widget* Widget::seekWidgetByPath(Widget* root, std::string_view path) {
    Widget* at = root;
    while (at && !path.empty()) {
        // Empty steps are skipped, so "/a//b/" looks up a, then b. Without a slash, npos makes
        // substr take all that is left as the last step.
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty()) continue;
        at = at->getChildWidgetByName(step);
    }
    return at;
}

WidgetPtr Widget::makeEmptyCopy() const { return Widget::create(); }

void Widget::copyKindState(const Widget&) {}

NodePtr Widget::cloneSelf() const {
    WidgetPtr w = makeEmptyCopy();
    // Fields are set directly, so no setter registers a listener or fires onLookChanged on the
    // half-built copy.
    w->touchEnabled_ = touchEnabled_;
    w->swallow_ = swallow_;
    w->propagate_ = propagate_;
    w->enabled_ = enabled_;
    w->bright_ = bright_;
    w->brightStyle_ = brightStyle_;
    w->clipping_ = clipping_;
    w->copyKindState(*this);
    // Node::clone sets the size next; keep the adaptation switch of the original through it.
    w->restoreAdaptAfterCopy_ = ignoreSize_ ? 2 : 1;
    return w;
}

WidgetPtr Widget::clone() const { return std::static_pointer_cast<Widget>(Node::clone()); }

}  // namespace engine::ui
