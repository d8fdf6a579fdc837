/*
 * Turns markup into positioned child widgets and draws them. setString parses the markup into
 * elements, and formatText lays these out into pieces, replaces the old RichElement children with
 * one per piece and lets wireElements connect taps. Font, box and alignment setters just store
 * values, which take effect at the next formatText or setString. Each RichElement draws itself and
 * rebuilds its cached text blocks when its dirty flag is set.
 */
#include "engine/ui/RichText.h"

#include <cmath>

#include "engine/richtext/FontMeasurer.h"
#include "engine/display/TextBounds.h"
#include "platform/Checked.h"

namespace engine::ui {

RichElement::RichElement() { setAnchorPoint({0, 0}); }

std::shared_ptr<RichElement> RichElement::create() { return std::make_shared<RichElement>(); }

void RichElement::setupText(const std::string& text, const engine::TextStyle& style,
                            const richtext::TextStyle& markup) {
    kind_ = Kind::TEXT;
    text_ = text;
    style_ = style;
    underline_ = markup.underline;
    strike_ = markup.strike;
    bold_ = markup.bold;
    italic_ = markup.italic;
    glow_ = markup.glow;
    glowColor_ = markup.glowColor;
    dirty_ = true;
}

void RichElement::setupImage(const richtext::Element& e) {
    // An image without a source becomes a box: it takes up its laid-out space and draws nothing
    // itself.
    if (e.src.empty()) {
        kind_ = Kind::BOX;
        return;
    }
    kind_ = Kind::IMAGE;
    pictureSize_ = {e.displayWidth, e.displayHeight};
    if (e.srcType == 1) picture_.load(e.src, TextureResType::PLIST);
    else if (e.srcType == 0) picture_.load(e.src, TextureResType::LOCAL);
    else picture_.loadAny(e.src);
}

Rect RichElement::pictureRect() const {
    const Size& s = getContentSize();
    if (pictureSize_.width <= 0 || pictureSize_.height <= 0) return Rect(0, 0, s.width, s.height);
    // A 20x10 picture in a 40x20 element sits at (10, 5). A picture larger than the element gets a
    // negative origin and sticks out evenly on both sides.
    return Rect((s.width - pictureSize_.width) / 2, (s.height - pictureSize_.height) / 2, pictureSize_.width,
                pictureSize_.height);
}

void RichElement::setTextColor(const Color3B& c) {
    style_.color = c;
    dirty_ = true;
}

// The cached text blocks stay valid here, because draw paints the line separately from them.
void RichElement::enableUnderline(bool on, std::optional<Color3B> color, float size) {
    underline_ = on;
    underlineColor_ = color;
    underlineSize_ = size > 0 ? size : 1;
}

void RichElement::draw(Renderer& r, const AffineTransform& world) {
    const Size& s = getContentSize();
    DrawStyle st = lookStyle(*this, false);
    if (kind_ == Kind::IMAGE) {
        picture_.draw(r, world, pictureRect(), st);
        return;
    }
    if (kind_ != Kind::TEXT || text_.empty()) return;
    if (dirty_) {
        block_.set(text_, style_);
        if (glow_) {
            engine::TextStyle g = style_;
            // The glow is the same text with a wider outline, drawn beneath the normal text: an
            // outline of 3 gives 5, and one of 0 gives 2.
            g.outline = std::max(2, style_.outline + 2);
            g.outlineColor = Color4B(glowColor_, 160);
            g.color = glowColor_;
            glowBlock_.set(text_, g);
        }
        dirty_ = false;
    }
    float o = float(style_.outline);
    AffineTransform w = world;
    if (italic_) {
        // About 12 degrees of slant, pivoting on the baseline region.
        constexpr float kSlant = 0.21f;
        // For a height of 40 the offset is -2.1, so points at y = 10 stay in place, while the top
        // moves 6.3 to the right and the bottom 2.1 to the left.
        w = world.concat(AffineTransform{1, 0, kSlant, 1, -kSlant * s.height / 4, 0});
    }
    if (glow_) {
        // Each block is shifted by its own outline width, so glow and text need different offsets.
        float go = float(glowBlock_.style().outline);
        r.drawText(w, glowBlock_, Vec2(-go, -go), st);
    }
    r.drawText(w, block_, Vec2(-o, -o), st);
    if (bold_) r.drawText(w, block_, Vec2(-o + 0.6f, -o), st);
    Color3B lc = underlineColor_.value_or(style_.color);
    Color4B line(lc, st.color.a);
    // Both lines use the unslanted transform, so they stay straight under italic text. The
    // underline may have its own colour; the strike line takes the text colour.
    if (underline_) r.fillRect(world, Rect(0, 0, s.width, underlineSize_), line);
    if (strike_) r.fillRect(world, Rect(0, s.height / 2, s.width, 1), Color4B(style_.color, st.color.a));
}

WidgetPtr RichElement::makeEmptyCopy() const { return RichElement::create(); }

void RichElement::copyKindState(const Widget& from) {
    const auto& o = static_cast<const RichElement&>(from);
    kind_ = o.kind_;
    param_ = o.param_;
    text_ = o.text_;
    style_ = o.style_;
    underline_ = o.underline_;
    underlineColor_ = o.underlineColor_;
    underlineSize_ = o.underlineSize_;
    strike_ = o.strike_;
    bold_ = o.bold_;
    italic_ = o.italic_;
    glow_ = o.glow_;
    glowColor_ = o.glowColor_;
    picture_ = o.picture_;
    pictureSize_ = o.pictureSize_;
    // The text blocks are not copied, so the copy has to build its own at its first draw.
    dirty_ = true;
}

RichText::RichText() {
    setAnchorPoint({0, 0});
    // Measures an image by loading it into a temporary picture. The choice of source must match
    // setupImage, or the space reserved could belong to a different picture than the one drawn.
    params_.imageSize = [](const std::string& src, int type) {
        Picture p;
        if (type == 1) p.load(src, TextureResType::PLIST);
        else if (type == 0) p.load(src, TextureResType::LOCAL);
        else p.loadAny(src);
        return p.naturalSize();
    };
}

std::shared_ptr<RichText> RichText::create() { return std::make_shared<RichText>(); }

void RichText::setString(const std::string& markup) {
    // The markup is cut to the byte limit before parsing, and getString returns this stored text.
    markup_ = platform::utf8Head(markup, engine::kMaxMarkupBytes);
    elements_ = richtext::parseMarkup(markup_);
    formatText();
}

void RichText::setBoxSize(Size box) { box_ = box; }

void RichText::formatText() {
    params_.width = adapt_ ? 0 : box_.width;
    params_.boxHeight = adapt_ ? 0 : box_.height;
    layout_ = richtext::layoutElements(elements_, params_, richtext::FontMeasurer::shared());
    // Without a box height the lines run down from y = 0. Adding the text height brings them into
    // the widget: with a height of 60, a piece at y = -20 moves to 40.
    if (adapt_) {
        // The box follows the text: its top edge is the text's top.
        for (auto& l : layout_.lines) l.y += layout_.height;
        for (auto& p : layout_.pieces) p.rect.origin.y += layout_.height;
    }
    // Drop the old pieces (with whatever callers drew into them).
    std::vector<NodePtr> old;
    // The list is collected first because removeChild changes the children being walked. Children
    // that are not RichElements stay.
    for (const auto& c : getChildren())
        if (dynamic_cast<RichElement*>(c.get())) old.push_back(c);
    // Last first: each is then found and taken off the list's end at once, where front to back
    // moved the whole list per piece (a long text has thousands).
    for (auto it = old.rbegin(); it != old.rend(); ++it) removeChild(*it);
    for (const auto& piece : layout_.pieces) {
        // piece.element is an index into elements_, so the layout and the element list must come
        // from the same parse.
        const richtext::Element& e = elements_[piece.element];
        auto el = RichElement::create();
        if (e.kind == richtext::ElementKind::Image) {
            el->setupImage(e);
        } else {
            engine::TextStyle st;
            st.fontFile = piece.font.face;
            st.fontSize = std::max(1, int(std::lround(piece.font.size)));
            st.color = piece.color;
            st.outline = int(std::lround(piece.font.outline));
            st.outlineColor = Color4B(e.style.outlineColor, 255);
            el->setupText(piece.text, st, e.style);
        }
        el->setParam(e.param);
        el->setPosition(piece.rect.origin);
        el->setContentSize(piece.rect.size);
        addChild(el);
    }
    // Outside size adaptation the widget keeps its own size, whatever the text needs.
    if (adapt_) Node::setContentSize({layout_.width, layout_.height});
    // The children are new, so taps must be connected again, after setParam has given each its
    // parameter.
    wireElements();
}

// The pointers are not owning, and formatText replaces these children, so fetch them again after a
// new layout.
std::vector<RichElement*> RichText::getElements() const {
    std::vector<RichElement*> out;
    for (const auto& c : getChildren())
        if (auto* e = dynamic_cast<RichElement*>(c.get())) out.push_back(e);
    return out;
}

void RichText::setTapHandler(TapHandler handler) {
    tap_ = std::move(handler);
    wireElements();
}

void RichText::wireElements() {
    for (RichElement* e : getElements()) {
        // An empty handler switches touch off for the elements too.
        bool active = !e->getCueParam().empty() && tap_;
        e->setTouchEnabled(active);
        if (!active) continue;
        // The weak reference lets the listener do nothing if the rich text is already gone when an
        // element is tapped.
        WeakRef<RichText> self(this);
        e->AddClickEventListener([self](Widget* w) {
            auto rt = self.lock();
            auto* el = static_cast<RichElement*>(w);
            if (rt && rt->tap_) {
                // Calling a copy keeps the running handler alive if it sets a new one.
                auto keep = rt->tap_;
                keep(el, el->getCueParam());
            }
        });
    }
}

WidgetPtr RichText::makeEmptyCopy() const { return RichText::create(); }

void RichText::copyKindState(const Widget& from) {
    const auto& o = static_cast<const RichText&>(from);
    markup_ = o.markup_;
    elements_ = o.elements_;
    // The copy keeps the measuring callback from its own constructor. Its child pieces are not
    // built here, and the tap handler is not taken over.
    auto keepImage = params_.imageSize;
    params_ = o.params_;
    params_.imageSize = keepImage;
    layout_ = o.layout_;
    box_ = o.box_;
    adapt_ = o.adapt_;
}

}  // namespace engine::ui
