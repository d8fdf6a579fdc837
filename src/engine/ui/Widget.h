#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/ui/WidgetFwd.h"

namespace engine::ui {

// The base of every control.
//
// Looks: three independent switches. `bright` off dims the widget but it still takes taps;
// `enabled` off shows the disabled look and the widget takes no touches at all; `highlighted`
// is the pressed look while a finger is down on it. A kind draws the look that applies:
// disabled before dimmed before highlighted before normal.
//
// Touch: a widget takes touches only while touch is enabled, it is enabled, visible with all its
// ancestors, and the point lies inside it and inside every clipping ancestor. A claimed touch is
// swallowed unless swallowing is switched off. The phases reach the touch listener as BEGAN,
// MOVED, ENDED (released inside: a tap, the click listener runs after it) or CANCELED
// (released outside, or taken over by a scrolling ancestor).
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;

    Widget();
    ~Widget() override;
    static WidgetPtr create();

    std::string getDescription() const override { return "Widget"; }

    // --- touch ---
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether touches on this widget also reach scrolling ancestors (on by default).
    void setPropagateTouchEvents(bool v) { propagate_ = v; }
    bool isPropagateTouchEvents() const { return propagate_; }

    // --- looks ---
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // NORMAL or HIGHLIGHT: the pressed look on demand (lists show their selected button this way).
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle_; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // --- listeners ---
    void addTouchEventListener(TouchCallback cb) { touchListener_ = std::move(cb); }
    // The toolkit's own click registration; a new listener replaces the old one.
    void AddClickEventListener(ClickCallback cb) { clickListener_ = std::move(cb); }
    // Stores the handler so that code can fire it (doClickEventListener) and registers it.
    void addClickEventListener(ClickCallback cb);
    // Calls the stored handler with this widget as a tap would; false when none is stored.
    bool doClickEventListener();
    bool hasClickEventListener() const { return static_cast<bool>(clickListener_); }

    // --- geometry ---
    // A kind that sizes itself from its content (a picture, a text) stops doing so once a size is
    // set; setSizedFromContent(true) brings the content size back.
    void setSizedFromContent(bool ignore);
    bool isSizedFromContent() const { return ignoreSize_; }
    void setContentSize(Size s) override;
    using Node::setContentSize;
    // Whether a point in world space lies inside the widget (content rectangle).
    virtual bool hitTest(Vec2 world) const;
    // Whether a point is cut away by a clipping ancestor.
    bool isClippedOut(Vec2 world) const;
    Vec2 getTouchBeganPosition() const { return touchBegan_; }
    Vec2 getTouchMovePosition() const { return touchMoved_; }
    Vec2 getTouchEndPosition() const { return touchEnded_; }

    // --- lookup ---
    // A direct child that is a widget, by name.
    Widget* getChildWidgetByName(std::string_view name) const;
    // The widget itself or its first descendant of that name, depth first in child order: the
    // root, then each child's whole subtree before the next child. Null when none.
    static Widget* seekWidgetByName(Widget* root, std::string_view name);
    static Widget* seekWidgetByTag(Widget* root, int tag);
    // A path of direct-child names separated by "/" ("panel/list/btn_ok"); null when a step is
    // missing. An empty path is the root itself.
    static Widget* seekWidgetByPath(Widget* root, std::string_view path);

    // --- clone ---
    // A deep copy: names, tags, pictures, texts, looks, visibility and layout properties, and the
    // children; listeners are not copied.
    WidgetPtr clone() const;
    NodePtr cloneSelf() const final;

    // --- clipping (containers) ---
    bool isClippingEnabled() const { return clipping_; }

    // Touch entry points (the dispatcher calls these; tests may too). Points are in world space.
    bool touchBegan(const Touch& t);
    void touchMoved(const Touch& t);
    void touchEnded(const Touch& t);
    void touchCancelled(const Touch& t);

    // A scrolling ancestor takes over the touch: the widget drops its pressed look and reports
    // CANCELED instead of a tap.
    void cancelTouch();

    void onEnter() override;
    void onExit() override;

protected:
    // A fresh widget of the same kind, and the kind's own state copied into it.
    virtual WidgetPtr makeEmptyCopy() const;
    virtual void copyKindState(const Widget& from);
    // Looks changed; kinds redraw or relayout.
    virtual void onLookChanged() {}
    virtual void onSizeChanged() {}
    // Kinds that size themselves from content answer their natural size here.
    virtual Size contentAdaptSize() const { return getContentSize(); }
    void adaptSizeToContent();

    // Touch phases for the kind (after the base has handled highlight and listeners).
    virtual void onPressed(Vec2 /*world*/) {}
    virtual void onDragged(Vec2 /*world*/) {}
    virtual void onReleased(Vec2 /*world*/, bool /*inside*/) {}
    // Scrolling containers hear the touches of their descendants here.
    virtual void interceptTouchEvent(TouchEventType /*type*/, Widget* /*sender*/, const Touch& /*t*/) {}

    void setClippingEnabledInternal(bool v) { clipping_ = v; }
    // Whether the touch in progress was taken over by an ancestor.
    bool touchTakenOver() const { return takenOver_; }

    // The look a kind draws.
    enum class Look { NORMAL, PRESSED, DIMMED, DISABLED };
    Look currentLook() const;

private:
    void updateListener();
    void propagate(TouchEventType type, const Touch& t);
    void report(TouchEventType type);

    bool touchEnabled_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    BrightStyle brightStyle_ = BrightStyle::NORMAL;
    bool ignoreSize_ = true;
    bool clipping_ = false;
    bool hitInside_ = false;
    bool takenOver_ = false;
    bool tracking_ = false;
    int restoreAdaptAfterCopy_ = 0;  // 1 off, 2 on: the adaptation switch to keep through a clone
    Vec2 touchBegan_, touchMoved_, touchEnded_;

    TouchCallback touchListener_;
    ClickCallback clickListener_;
    ClickCallback storedClick_;

    TouchListenerPtr listener_;
    ListenerId listenerId_ = 0;
};

// Casts a node to a widget kind; null when it is not one.
template <typename T>
T* as(Node* n) {
    return dynamic_cast<T*>(n);
}

}  // namespace engine::ui
