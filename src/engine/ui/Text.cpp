/*
 * Keeps a string with its style and turns it into a laid-out block for drawing. Setters that can
 * change the measured size go through relayout, which marks the cached block stale and lets the
 * widget adapt its size; colour and alignment setters just mark it stale. The cached block is
 * rebuilt at the next getTextBlock call, so several changes before a draw cost one rebuild of it.
 */
#include "engine/ui/Text.h"

#include "engine/display/FontSize.h"
#include "engine/display/Utf8.h"
#include "engine/display/TextBounds.h"
#include "platform/Checked.h"

namespace engine::ui {

std::shared_ptr<Text> Text::create() {
    auto t = std::make_shared<Text>();
    t->relayout();
    return t;
}

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& font, float size) {
    auto t = std::make_shared<Text>();
    t->style_.fontFile = font;
    t->style_.fontSize = int(size);
    t->setString(text);
    return t;
}

void Text::setString(const std::string& text) {
    // The cut to kMaxTextBytes comes before the comparison, so setting the same overlong text
    // again changes nothing.
    const std::string_view shown = platform::utf8Head(text, kMaxTextBytes);
    if (shown == text_) return;
    text_ = shown;
    relayout();
}

size_t Text::getStringLength() const {
    size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped: "aé" is three bytes and counts as 2.
    for (unsigned char c : text_)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void Text::setFontName(const std::string& font) {
    style_.fontFile = font;
    relayout();
}

void Text::setFontSize(float size) {
    style_.fontSize = fontSizeOf(size);
    relayout();
}

void Text::setTextColor(const Color3B& c) {
    style_.color = c;
    dirty_ = true;
}

void Text::enableOutline(const Color4B& color, int size) {
    style_.outlineColor = color;
    style_.outline = std::max(0, size);
    relayout();
}

void Text::disableOutline() {
    style_.outline = 0;
    relayout();
}

void Text::setTextHorizontalAlignment(TextHAlignment a) {
    hAlign_ = a;
    dirty_ = true;
}

void Text::setTextVerticalAlignment(TextVAlignment a) {
    vAlign_ = a;
    dirty_ = true;
}

void Text::setTextAreaSize(Size area) {
    area_ = area;
    relayout();
}

const TextBlock& Text::getTextBlock() const {
    if (dirty_) {
        Size dims = area_;
        // With a fixed widget size and no text area, the widget's own size serves as the box.
        if (!isSizedFromContent() && dims.width <= 0 && dims.height <= 0) dims = getContentSize();
        block_.set(text_, style_, dims, hAlign_, vAlign_);
        dirty_ = false;
    }
    return block_;
}

Size Text::getAutoRenderSize() const {
    // Measures in a local block with the text area alone, so the result does not depend on the
    // widget's current size.
    TextBlock b;
    b.set(text_, style_, area_, hAlign_, vAlign_);
    return b.boxSize();
}

Size Text::contentAdaptSize() const { return getAutoRenderSize(); }

void Text::relayout() {
    dirty_ = true;
    adaptSizeToContent();
}

void Text::draw(Renderer& r, const AffineTransform& world) {
    if (text_.empty()) return;
    const TextBlock& b = getTextBlock();
    Look look = currentLook();
    DrawStyle st;
    const Color3B& c = getDisplayedColor();
    // Dimming scales the colour channels and leaves opacity alone: a channel of 200 becomes 120.
    float dim = look == Look::DIMMED || look == Look::DISABLED ? 0.6f : 1.0f;
    st.color = Color4B(uint8_t(c.r * dim), uint8_t(c.g * dim), uint8_t(c.b * dim), getDisplayedOpacity());
    // The block's box stands at the top of the widget.
    r.drawText(world, b, Vec2(0, getContentSize().height - b.boxSize().height), st);
}

WidgetPtr Text::makeEmptyCopy() const { return std::make_shared<Text>(); }

void Text::copyKindState(const Widget& from) {
    const auto& o = static_cast<const Text&>(from);
    text_ = o.text_;
    style_ = o.style_;
    hAlign_ = o.hAlign_;
    vAlign_ = o.vAlign_;
    area_ = o.area_;
    // The cached block is not copied; the clone lays out its own.
    dirty_ = true;
}

}  // namespace engine::ui
