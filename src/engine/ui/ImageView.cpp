/*
 * Shows one picture stretched over the widget's content rectangle, handing loading, scale9 and
 * drawing to picture_. Loads also adapt the widget's size.
 */
#include "engine/ui/ImageView.h"

namespace engine::ui {

std::shared_ptr<ImageView> ImageView::create() { return std::make_shared<ImageView>(); }

std::shared_ptr<ImageView> ImageView::create(const std::string& name, TextureResType type) {
    auto v = create();
    v->loadTexture(name, type);
    return v;
}

// The size is adapted even when the load fails; the result only tells the caller.
bool ImageView::loadTexture(const std::string& name, TextureResType type) {
    bool ok = picture_.load(name, type);
    adaptSizeToContent();
    return ok;
}

bool ImageView::loadTextureAny(const std::string& name) {
    bool ok = picture_.loadAny(name);
    adaptSizeToContent();
    return ok;
}

// The picture takes flag and insets together, so each setter reads the other value back to keep
// it.
void ImageView::setScale9Enabled(bool enabled) { picture_.setScale9(enabled, picture_.capInsets()); }

void ImageView::setCapInsets(const Rect& insets) { picture_.setScale9(picture_.isScale9(), insets); }

void ImageView::draw(Renderer& r, const AffineTransform& world) {
    Look look = currentLook();
    float dim = look == Look::DIMMED ? 0.6f : 1.0f;
    // Grey comes from the widget's own flag or the disabled look; dimming is separate.
    picture_.draw(r, world, Rect(0, 0, getContentSize().width, getContentSize().height),
                  lookStyle(*this, grey_ || look == Look::DISABLED, dim));
}

WidgetPtr ImageView::makeEmptyCopy() const { return ImageView::create(); }

// Needs from to be an ImageView, as the cast is unchecked.
void ImageView::copyKindState(const Widget& from) {
    const auto& o = static_cast<const ImageView&>(from);
    picture_ = o.picture_;
    grey_ = o.grey_;
}

}  // namespace engine::ui
