/*
 * Paints a container's background and keeps its children arranged. Setters only store state that
 * draw reads later, while size changes and requestArrange raise a flag. The next visit of a
 * visible container settles that flag before traversal, inside a clip if enabled.
 */
#include "engine/ui/Layout.h"

namespace engine::ui {

Layout::Layout() { setAnchorPoint({0, 0}); }

std::shared_ptr<Layout> Layout::create() { return std::make_shared<Layout>(); }

void Layout::setBackgroundColor(const Color3B& c) {
    bgColor_ = c;
    colorType_ = BackgroundColorType::SOLID;
}

void Layout::setBackgroundImage(const std::string& name, TextureResType type) {
    // Read before the load and put back after it, so changing the picture keeps the scale-nine
    // setup.
    bool nine = bgImage_.isScale9();
    Rect insets = bgImage_.capInsets();
    if (name.empty()) {
        bgImage_.clear();
        return;
    }
    bgImage_.load(name, type);
    bgImage_.setScale9(nine, insets);
}

void Layout::setBackgroundImageScale9Enabled(bool enabled) { bgImage_.setScale9(enabled, bgImage_.capInsets()); }

void Layout::setBackgroundImageCapInsets(const Rect& insets) { bgImage_.setScale9(bgImage_.isScale9(), insets); }

void Layout::arrangeNow() {
    // Cleared first, so a request raised while arranging survives to the next visit.
    layoutDirty_ = false;
    arrangeChildren();
}

void Layout::draw(Renderer& r, const AffineTransform& world) {
    const Size& s = getContentSize();
    if (colorType_ == BackgroundColorType::SOLID) {
        // Both opacities multiply: 128 and 128 give 16384 / 255, stored as 64.
        uint8_t a = uint8_t(bgOpacity_ * getDisplayedOpacity() / 255);
        r.fillRect(world, Rect(0, 0, s.width, s.height), Color4B(bgColor_, a));
    }
    if (!bgImage_.empty()) bgImage_.draw(r, world, Rect(0, 0, s.width, s.height), lookStyle(*this, false));
}

void Layout::visit(Renderer& r, const AffineTransform& parentWorld, bool parentDirty) {
    // A hidden container returns before arranging, so its request stays pending until shown.
    if (!isVisible()) return;
    if (layoutDirty_) arrangeNow();
    if (!isClippingEnabled()) {
        Widget::visit(r, parentWorld, parentDirty);
        return;
    }
    AffineTransform world = parentWorld.concat(getNodeToParentTransform());
    r.pushClip(world, Rect(0, 0, getContentSize().width, getContentSize().height));
    Widget::visit(r, parentWorld, parentDirty);
    r.popClip();
}

WidgetPtr Layout::makeEmptyCopy() const { return Layout::create(); }

void Layout::copyKindState(const Widget& from) {
    // The cast requires a Layout source.
    const auto& o = static_cast<const Layout&>(from);
    colorType_ = o.colorType_;
    bgColor_ = o.bgColor_;
    bgOpacity_ = o.bgOpacity_;
    bgImage_ = o.bgImage_;
}

}  // namespace engine::ui
