/*
 * Lays out and draws text of three kinds behind one node class. Setters for text, font and layout
 * store their value and call relayout, which hands everything to the TextBlock (TrueType) or lets
 * layoutGlyphs build textured quads (bitmap font and char map), and updates the content size. draw
 * only submits the finished result with colour and opacity, so a new property that affects the
 * layout has to end in relayout. kind_ decides which data is current: block_ for TrueType, lines_
 * and glyphs_ for the others.
 */
#include "engine/display/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/display/TextureCache.h"
#include "engine/display/Utf8.h"
#include "engine/display/WrapImpl.h"
#include "engine/display/TextBounds.h"
#include "platform/Checked.h"

namespace engine {

namespace {
Color4B& defaultOutline() {
    static Color4B c{0, 0, 0, 150};
    return c;
}
}  // namespace

void Label::setDefaultOutline(Color3B color, uint8_t opacity) { defaultOutline() = Color4B(color, opacity); }
Color4B Label::defaultOutlineColor() { return defaultOutline(); }

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
    relayout();
}

LabelPtr Label::create() { return std::make_shared<Label>(); }

// Fields are written directly rather than through the setters, so one relayout covers them all.
LabelPtr Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                              TextHAlignment h, TextVAlignment v) {
    auto l = create();
    l->text_ = platform::utf8Head(text, kMaxTextBytes);
    l->fontName_ = fontFile;
    l->style_.fontFile = fontFile;
    l->style_.fontSize = std::max(1, int(std::lround(fontSize)));
    l->dimensions_ = dimensions;
    l->h_ = h;
    l->v_ = v;
    l->relayout();
    return l;
}

LabelPtr Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                     Size dimensions, TextHAlignment h, TextVAlignment v) {
    return createWithTTF(text, font, fontSize, dimensions, h, v);
}

LabelPtr Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                                 float maxLineWidth) {
    auto l = create();
    l->text_ = platform::utf8Head(text, kMaxTextBytes);
    l->h_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->setBMFontFilePath(fntFile);
    return l;
}

LabelPtr Label::createWithCharMap(const std::string& imageFile, int itemWidth, int itemHeight, int startChar) {
    auto l = create();
    l->kind_ = Kind::CHARMAP;
    l->charMapFile_ = imageFile;
    l->itemWidth_ = std::max(1, itemWidth);
    l->itemHeight_ = std::max(1, itemHeight);
    l->startChar_ = startChar;
    l->glyphTexture_ = TextureCache::instance().addImage(imageFile);
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    // Compared after the same cut that text_ was stored with, so setting an equal long text again
    // skips the layout.
    const std::string_view shown = platform::utf8Head(text, kMaxTextBytes);
    if (shown == text_) return;
    text_ = shown;
    relayout();
}

void Label::setFontName(const std::string& file) {
    if (file.ends_with(".fnt")) {
        setBMFontFilePath(file);
        return;
    }
    // Leaving a bitmap font drops its glyph source. A char-map label keeps its kind and image, so
    // there the name is only stored.
    if (kind_ == Kind::BMFONT) {
        kind_ = Kind::TTF;
        bmFont_.reset();
        glyphTexture_.reset();
    }
    fontName_ = file;
    style_.fontFile = file;
    relayout();
}

void Label::setBMFontFilePath(const std::string& fntFile) {
    fontName_ = fntFile;
    bmFont_ = BitmapFont::get(fntFile);
    // Without a usable description the label becomes TrueType; clearing the font file then selects
    // the default font, while getFontName still returns the requested name.
    kind_ = bmFont_ ? Kind::BMFONT : Kind::TTF;
    if (!bmFont_) style_.fontFile.clear();
    glyphTexture_ = bmFont_ ? bmFont_->texture() : nullptr;
    relayout();
}

void Label::setFontSize(float size) {
    style_.fontSize = std::max(1, int(std::lround(size)));
    relayout();
}

// The style takes red, green and blue only; alpha is applied in draw, for every kind.
void Label::setTextColor(Color4B c) {
    textColor_ = c;
    style_.color = {c.r, c.g, c.b};
    relayout();
}

void Label::enableOutline(Color4B color, int size) {
    style_.outlineColor = color;
    style_.outline = std::max(0, size);
    relayout();
}

void Label::enableShadow(Color4B color, Size offset, int blur) {
    style_.shadow = true;
    style_.shadowBlur = float(std::max(0, blur));
    style_.shadowColor = color;
    style_.shadowOffset = {offset.width, offset.height};
    relayout();
}

void Label::disableEffect() {
    style_.outline = 0;
    style_.shadow = false;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = {std::max(0.0f, width), std::max(0.0f, height)};
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    relayout();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, v_); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    h_ = h;
    v_ = v;
    relayout();
}

// lines_ may still hold an earlier bitmap layout after a switch to TrueType, so the kind has to
// choose the source.
int Label::getStringNumLines() const {
    return int(kind_ == Kind::TTF ? block_.lines().size() : lines_.size());
}

float Label::getLineHeight() const { return kind_ == Kind::TTF ? block_.font().lineHeight() : glyphLineHeight_; }

void Label::relayout() {
    if (kind_ == Kind::TTF) {
        glyphs_.clear();
        block_.set(text_, style_, dimensions_, h_, v_, maxLineWidth_);
        setContentSize(block_.boxSize());
        return;
    }
    layoutGlyphs();
}

void Label::layoutGlyphs() {
    glyphs_.clear();
    const bool bm = kind_ == Kind::BMFONT;
    const float itemW = float(itemWidth_);
    auto advance = [&](char32_t c) { return bm ? bmFont_->advance(c) : itemW; };
    // A fixed box width wins over the maximum line width; char maps pass 0 and break at line feeds
    // only.
    float wrap = bm ? (dimensions_.width > 0 ? dimensions_.width : maxLineWidth_) : 0;
    wrap_detail::wrapAll(advance, text_, wrap, lines_);
    glyphLineHeight_ = bm ? bmFont_->lineHeight() : float(itemHeight_);
    float textW = 0;
    for (auto& l : lines_) textW = std::max(textW, l.width);
    float textH = lines_.size() * glyphLineHeight_;
    Size box{dimensions_.width > 0 ? dimensions_.width : textW, dimensions_.height > 0 ? dimensions_.height : textH};
    // Set before the early return, so the label has its size even without a texture.
    setContentSize(box);
    if (!glyphTexture_ || lines_.empty()) return;

    const float tw = float(glyphTexture_->pixelsWide()), th = float(glyphTexture_->pixelsHigh());
    // Adds two triangles for a box whose upper left corner is (x0, top). Node y points up while
    // texture rows count downwards, so v0 goes to the upper edge. In a texture 256 wide, pixels 64
    // to 80 give u from 0.25 to 0.3125.
    auto quad = [&](float x0, float top, float w, float h, Rect src) {
        float u0 = src.minX() / tw, u1 = src.maxX() / tw, v0 = src.minY() / th, v1 = src.maxY() / th;
        TexVertex bl{{x0, top - h}, {u0, v1}}, br{{x0 + w, top - h}, {u1, v1}};
        TexVertex tl{{x0, top}, {u0, v0}}, tr{{x0 + w, top}, {u1, v0}};
        glyphs_.insert(glyphs_.end(), {bl, br, tl, tl, br, tr});
    };
    if (glyphTexture_->isPlaceholder()) {
        // Missing art: one labelled placeholder over the whole text.
        quad(0, box.height, box.width, box.height, {0, 0, tw, th});
        return;
    }
    // Distance from the top of the box to the first line: a box 100 high with 60 of text gives 20
    // centred and 40 at the bottom. It turns negative when the text is taller than the box, and
    // the text then overflows.
    float top0 = 0;
    if (v_ == TextVAlignment::CENTER) top0 = (box.height - textH) / 2;
    else if (v_ == TextVAlignment::BOTTOM) top0 = box.height - textH;
    // Only whole cells count: an image 165 pixels wide with 16 pixel cells has 10 columns. The
    // lower bound of 1 matters for bitmap fonts, whose cell size may be 0.
    const int cols = int(tw) / std::max(1, itemWidth_), rows = int(th) / std::max(1, itemHeight_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto& line = lines_[i];
        float x = h_ == TextHAlignment::LEFT ? 0 : h_ == TextHAlignment::CENTER ? (box.width - line.width) / 2
                                                                                 : box.width - line.width;
        float lineTop = box.height - (top0 + i * glyphLineHeight_);
        float pen = 0;
        for (size_t p = line.begin; p < line.end;) {
            char32_t cp = utf8::next(text_, p);
            if (bm) {
                const BitmapFont::Glyph* g = bmFont_->glyph(cp);
                // Skipped without moving the pen, as the wrapping measured it as 0 wide.
                if (!g) continue;
                if (g->rect.size.width > 0 && g->rect.size.height > 0)
                    quad(x + pen + g->xOffset, lineTop - g->yOffset, g->rect.size.width, g->rect.size.height, g->rect);
                pen += g->xAdvance;
            } else {
                // With startChar_ 48 and 4 columns, "7" (code 55) is index 7: column 3 of row 1,
                // both counted from 0. A character outside the image leaves a blank cell, keeping
                // the width that was measured.
                long idx = long(cp) - startChar_;
                if (idx >= 0 && idx < long(cols) * rows) {
                    Rect src{float(idx % cols) * itemW, float(idx / cols) * itemHeight_, itemW, float(itemHeight_)};
                    quad(x + pen, lineTop, itemW, float(itemHeight_), src);
                }
                pen += itemW;
            }
        }
    }
}

// Repeats the alignment arithmetic of layoutGlyphs for the bitmap kinds, so a change there has to
// be made here too, or underlines drift from the glyphs. Each y is the lower edge: two lines of
// height 30 centred in a box 100 high sit at 50 and 20.
std::vector<Rect> Label::lineRects() const {
    std::vector<Rect> out;
    Size box = getContentSize();
    if (kind_ == Kind::TTF) {
        float lh = block_.font().lineHeight();
        for (size_t i = 0; i < block_.lines().size(); ++i)
            out.push_back({block_.lineX(i), box.height - block_.lineTop(i) - lh, block_.lines()[i].width, lh});
        return out;
    }
    float textH = lines_.size() * glyphLineHeight_;
    float top0 = v_ == TextVAlignment::CENTER ? (box.height - textH) / 2 : v_ == TextVAlignment::BOTTOM ? box.height - textH : 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        float w = lines_[i].width;
        float x = h_ == TextHAlignment::LEFT ? 0 : h_ == TextHAlignment::CENTER ? (box.width - w) / 2 : box.width - w;
        out.push_back({x, box.height - top0 - (i + 1) * glyphLineHeight_, w, glyphLineHeight_});
    }
    return out;
}

void Label::draw(Renderer& renderer, const AffineTransform& world) {
    if (getDisplayedOpacity() == 0 || text_.empty()) return;
    DrawStyle st;
    st.grey = grey_;
    const Color3B& c = getDisplayedColor();
    if (kind_ == Kind::TTF) {
        // Text, outline and shadow colours are in the rendered image; the node colour tints it.
        st.color = Color4B(c, uint8_t(getDisplayedOpacity() * textColor_.a / 255));
        renderer.drawText(world, block_, {0, 0}, st);
        return;
    }
    if (glyphs_.empty() || !glyphTexture_) return;
    // Each channel is the product of node and text colour scaled back to 255: 200 with 128 gives
    // 100. White text therefore shows the node colour unchanged.
    st.color = {uint8_t(c.r * textColor_.r / 255), uint8_t(c.g * textColor_.g / 255), uint8_t(c.b * textColor_.b / 255),
                uint8_t(getDisplayedOpacity() * textColor_.a / 255)};
    renderer.drawTriangles(world, glyphTexture_.get(), glyphs_.data(), int(glyphs_.size()), st);
}

// Copies the inputs and lets one relayout rebuild block_, lines_ and glyphs_. Font and texture are
// shared with the source. A new property field must be added here as well, or clones lose it.
NodePtr Label::cloneSelf() const {
    auto l = create();
    l->kind_ = kind_;
    l->grey_ = grey_;
    l->text_ = text_;
    l->fontName_ = fontName_;
    l->style_ = style_;
    l->textColor_ = textColor_;
    l->dimensions_ = dimensions_;
    l->maxLineWidth_ = maxLineWidth_;
    l->h_ = h_;
    l->v_ = v_;
    l->bmFont_ = bmFont_;
    l->charMapFile_ = charMapFile_;
    l->itemWidth_ = itemWidth_;
    l->itemHeight_ = itemHeight_;
    l->startChar_ = startChar_;
    l->glyphTexture_ = glyphTexture_;
    l->relayout();
    return l;
}

}  // namespace engine
