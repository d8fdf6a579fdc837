/*
 * Wraps text into lines, measures them and answers where each line goes in the box. set() does all
 * the layout and stores it; lineText(), lineX() and lineTop() only read that result, so their
 * index must be below lines().size(). Each block owns a render id for its whole life, and a
 * version that rises whenever its content is replaced.
 */
#include "engine/display/TextBlock.h"

#include <algorithm>

#include "engine/display/Texture.h"
#include "engine/display/TextBounds.h"
#include "platform/Checked.h"

namespace engine {

TextBlock::TextBlock() : font_(Font::get({}, style_.fontSize)), id_(render::newResourceId()) {}

TextBlock::~TextBlock() { render::releaseResource(id_); }

// A copy takes its own id: with a shared one, destroying either block would release the other's
// image.
TextBlock::TextBlock(const TextBlock& o)
    : text_(o.text_), style_(o.style_), font_(o.font_), lines_(o.lines_), box_(o.box_),
      textSize_(o.textSize_), h_(o.h_), v_(o.v_), id_(render::newResourceId()) {}

// The id stays, since it belongs to this object; the raised version makes backends render the new
// content.
TextBlock& TextBlock::operator=(const TextBlock& o) {
    if (this == &o) return *this;
    text_ = o.text_;
    style_ = o.style_;
    font_ = o.font_;
    lines_ = o.lines_;
    box_ = o.box_;
    textSize_ = o.textSize_;
    h_ = o.h_;
    v_ = o.v_;
    ++version_;
    return *this;
}

void TextBlock::set(std::string_view text, const TextStyle& style, Size dimensions, TextHAlignment h,
                    TextVAlignment v, float maxLineWidth) {
    // Stored before wrapping because the lines hold offsets into text_, not copies.
    text_.assign(platform::utf8Head(text, kMaxTextBytes));
    if (!font_ || style.fontFile != style_.fontFile || style.fontSize != style_.fontSize || font_->size() != style.fontSize)
        font_ = Font::get(style.fontFile, style.fontSize);
    style_ = style;
    h_ = h;
    v_ = v;
    float outline = float(std::max(style.outline, 0));
    float wrapWidth = dimensions.width > 0 ? dimensions.width : maxLineWidth;
    // The outline takes room on both sides: width 100 with outline 3 wraps at 94. The floor of 1
    // keeps a narrow box from turning into "no wrapping".
    if (wrapWidth > 0) wrapWidth = std::max(wrapWidth - 2 * outline, 1.0f);
    wrapText(*font_, text_, wrapWidth, lines_);
    float w = 0;
    for (const auto& l : lines_) w = std::max(w, l.width);
    textSize_ = lines_.empty() ? Size{0, 0}
                               : Size{w + 2 * outline, lines_.size() * font_->lineHeight() + 2 * outline};
    box_ = {dimensions.width > 0 ? dimensions.width : textSize_.width,
            dimensions.height > 0 ? dimensions.height : textSize_.height};
    ++version_;
}

std::string_view TextBlock::lineText(size_t i) const {
    const auto& l = lines_[i];
    return std::string_view(text_).substr(l.begin, l.end - l.begin);
}

float TextBlock::lineX(size_t i) const {
    float outline = float(std::max(style_.outline, 0));
    float w = lines_[i].width;
    switch (h_) {
        case TextHAlignment::LEFT: return outline;
        // Needs no outline term, as the outline is equal on both sides.
        case TextHAlignment::CENTER: return (box_.width - w) / 2;
        case TextHAlignment::RIGHT: return box_.width - w - outline;
    }
    return outline;
}

float TextBlock::lineTop(size_t i) const {
    float outline = float(std::max(style_.outline, 0));
    float top = 0;
    // textSize_ already includes the outline. Text taller than the box starts above it: box 40,
    // text 76 gives -18.
    if (v_ == TextVAlignment::CENTER) top = (box_.height - textSize_.height) / 2;
    else if (v_ == TextVAlignment::BOTTOM) top = box_.height - textSize_.height;
    return top + outline + float(i) * font_->lineHeight();
}

}  // namespace engine
