/*
 * Draws a check box as a background with a cross on top, and flips its state when a touch is
 * released inside. draw picks each layer's picture from the current look, while selected_ alone
 * decides whether the cross appears.
 */
#include "engine/ui/CheckBox.h"

namespace engine::ui {

CheckBox::CheckBox() { setTouchEnabled(true); }

std::shared_ptr<CheckBox> CheckBox::create() { return std::make_shared<CheckBox>(); }

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
    auto load = [type](Picture& p, const std::string& n) {
        if (n.empty()) p.clear();
        else p.load(n, type);
    };
    load(bg_, background);
    load(bgSelected_, backgroundSelected);
    load(cross_, cross);
    load(bgDisabled_, backgroundDisabled);
    load(crossDisabled_, crossDisabled);
    // Once, after all loads; the size depends on the background alone.
    adaptSizeToContent();
}

// A release outside leaves the state alone and tells nobody. The state flips before the call, so
// isSelected agrees with the event inside the listener.
void CheckBox::onReleased(Vec2, bool inside) {
    if (!inside) return;
    selected_ = !selected_;
    if (listener_) {
        // Calls a copy, so a listener that replaces itself through addEventListener does not
        // destroy the function still running.
        auto keep = listener_;
        keep(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

void CheckBox::draw(Renderer& r, const AffineTransform& world) {
    Rect dst(0, 0, getContentSize().width, getContentSize().height);
    Look look = currentLook();
    float dim = look == Look::DIMMED ? 0.6f : 1.0f;
    bool disabled = look == Look::DISABLED;
    const Picture* back = &bg_;
    // The pressed and dimmed looks keep the plain background unless a pressed picture exists.
    if (disabled && !bgDisabled_.empty()) back = &bgDisabled_;
    else if (look == Look::PRESSED && !bgSelected_.empty()) back = &bgSelected_;
    back->draw(r, world, dst, lookStyle(*this, disabled && bgDisabled_.empty(), dim));
    if (selected_) {
        // Falls back separately from the background: with only a disabled background loaded, that
        // is drawn as it is and the cross turns grey.
        const Picture& c = disabled && !crossDisabled_.empty() ? crossDisabled_ : cross_;
        c.draw(r, world, dst, lookStyle(*this, disabled && crossDisabled_.empty(), dim));
    }
}

WidgetPtr CheckBox::makeEmptyCopy() const { return CheckBox::create(); }

// Copies pictures and state but not listener_. The unchecked cast needs from to be a CheckBox.
void CheckBox::copyKindState(const Widget& from) {
    const auto& o = static_cast<const CheckBox&>(from);
    bg_ = o.bg_;
    bgSelected_ = o.bgSelected_;
    bgDisabled_ = o.bgDisabled_;
    cross_ = o.cross_;
    crossDisabled_ = o.crossDisabled_;
    selected_ = o.selected_;
}

}  // namespace engine::ui
