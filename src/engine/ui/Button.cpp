/*
 * Draws a button from three pictures and a title, choosing by the look that currentLook reports.
 * The pictures share one scale9 flag and one set of cap insets, which are handed on after each
 * load and each change. Title setters store their value and mark the text block stale;
 * getTitleBlock rebuilds it on the next use, for drawing or sizing. A missing pressed or disabled
 * picture falls back to the normal one, with zoom or grey marking the state instead.
 */
#include "engine/ui/Button.h"

#include "engine/display/FontSize.h"

namespace engine::ui {

Button::Button() { setTouchEnabled(true); }

std::shared_ptr<Button> Button::create() { return std::make_shared<Button>(); }

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, TextureResType type) {
    auto b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

// An empty name clears that picture, so old pictures do not survive a reload with fewer names.
void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    if (name.empty()) normal_.clear();
    else normal_.load(name, type);
    // Applied after the load, so the picture ends up with the button's settings whichever was
    // called first.
    normal_.setScale9(scale9_, insets_);
    // Only the normal picture triggers this, since contentAdaptSize does not look at the other
    // two.
    adaptSizeToContent();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    if (name.empty()) pressed_.clear();
    else pressed_.load(name, type);
    pressed_.setScale9(scale9_, insets_);
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    if (name.empty()) disabled_.clear();
    else disabled_.load(name, type);
    disabled_.setScale9(scale9_, insets_);
}

void Button::loadTextureNormalAny(const std::string& name) {
    if (name.empty()) normal_.clear();
    else normal_.loadAny(name);
    normal_.setScale9(scale9_, insets_);
    adaptSizeToContent();
}

void Button::loadTexturePressedAny(const std::string& name) {
    if (name.empty()) pressed_.clear();
    else pressed_.loadAny(name);
    pressed_.setScale9(scale9_, insets_);
}

void Button::loadTextureDisabledAny(const std::string& name) {
    if (name.empty()) disabled_.clear();
    else disabled_.loadAny(name);
    disabled_.setScale9(scale9_, insets_);
}

void Button::setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    for (Picture* p : {&normal_, &pressed_, &disabled_}) p->setScale9(scale9_, insets_);
}

void Button::setCapInsets(const Rect& insets) {
    insets_ = insets;
    for (Picture* p : {&normal_, &pressed_, &disabled_}) p->setScale9(scale9_, insets_);
}

// Only marks the block stale, so several title setters in a row cost one rebuild.
void Button::setTitleText(const std::string& text) {
    title_ = text;
    titleDirty_ = true;
}

void Button::setTitleFontName(const std::string& font) {
    titleStyle_.fontFile = font;
    titleDirty_ = true;
}

void Button::setTitleFontSize(float size) {
    // getTitleFontSize reads back this converted value, not the argument.
    titleStyle_.fontSize = fontSizeOf(size);
    titleDirty_ = true;
}

void Button::setTitleColor(const Color3B& c) {
    titleStyle_.color = c;
    titleDirty_ = true;
}

void Button::enableTitleOutline(const Color4B& color, int size) {
    titleStyle_.outlineColor = color;
    // A negative size counts as no outline: -2 becomes 0.
    titleStyle_.outline = std::max(0, size);
    titleDirty_ = true;
}

// Const because draw and contentAdaptSize need it on demand; the block and its flag are mutable
// for that. A setter that changes the title or its style must set titleDirty_, or the old text
// stays.
const TextBlock& Button::getTitleBlock() const {
    if (titleDirty_) {
        titleBlock_.set(title_, titleStyle_, {}, TextHAlignment::CENTER, TextVAlignment::CENTER);
        titleDirty_ = false;
    }
    return titleBlock_;
}

// The title decides the size only when the normal picture has no width.
Size Button::contentAdaptSize() const {
    Size s = normal_.naturalSize();
    if (s.width <= 0 && !title_.empty()) s = getTitleBlock().boxSize();
    return s;
}

// The dimmed look takes the default branch. The result can itself be empty when no normal picture
// is loaded.
const Picture& Button::currentPicture() const {
    switch (currentLook()) {
        case Look::DISABLED:
            return disabled_.empty() ? normal_ : disabled_;
        case Look::PRESSED:
            return pressed_.empty() ? normal_ : pressed_;
        default:
            return normal_;
    }
}

// A zoom scale of 0 switches the zoom off in both cases.
bool Button::isZoomedNow() const {
    return currentLook() == Look::PRESSED && (pressZoom_ || pressed_.empty()) && zoomScale_ != 0;
}

void Button::draw(Renderer& r, const AffineTransform& world) {
    const Size& s = getContentSize();
    Look look = currentLook();
    Rect dst(0, 0, s.width, s.height);
    AffineTransform w = world;
    if (isZoomedNow()) {
        // Grow about the centre.
        float k = 1 + zoomScale_;
        // The offset keeps the centre in place. With width 100 and k = 1.1 it is -5, so the
        // picture spans -5 to 105 and its centre stays at 50.
        AffineTransform z{k, 0, 0, k, s.width / 2 * (1 - k), s.height / 2 * (1 - k)};
        w = world.concat(z);
    }
    const Picture& pic = currentPicture();
    // Grey marks the disabled state only when the normal picture stands in; a disabled picture of
    // its own is drawn as it is.
    bool grey = look == Look::DISABLED && disabled_.empty();
    float dim = look == Look::DIMMED ? 0.6f : 1.0f;
    pic.draw(r, w, dst, lookStyle(*this, grey, dim));
    if (!title_.empty()) {
        const TextBlock& b = getTitleBlock();
        Size bs = b.boxSize();
        // The title has no disabled variant, so it is dimmed in both the disabled and the dimmed
        // look, and never grey.
        DrawStyle st = lookStyle(*this, false, look == Look::DIMMED || look == Look::DISABLED ? 0.6f : 1.0f);
        // Centred, and drawn with w so that it grows along with the picture. A title larger than
        // the button sticks out equally on opposite sides.
        r.drawText(w, b, Vec2((s.width - bs.width) / 2, (s.height - bs.height) / 2), st);
    }
}

WidgetPtr Button::makeEmptyCopy() const { return Button::create(); }

// Needs from to be a Button, as the cast is unchecked. The text block is not copied; the stale
// flag makes the copy build its own.
void Button::copyKindState(const Widget& from) {
    const auto& o = static_cast<const Button&>(from);
    normal_ = o.normal_;
    pressed_ = o.pressed_;
    disabled_ = o.disabled_;
    scale9_ = o.scale9_;
    insets_ = o.insets_;
    pressZoom_ = o.pressZoom_;
    zoomScale_ = o.zoomScale_;
    title_ = o.title_;
    titleStyle_ = o.titleStyle_;
    titleDirty_ = true;
}

}  // namespace engine::ui
