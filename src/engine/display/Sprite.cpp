/*
 * Draws one sprite frame with the node's tint, grey and blend settings. Files, textures, names and
 * sub-rectangles all end in the setSpriteFrame() overload that takes a frame, which stores it and
 * resets the content size. drawStyle() and pictureRect() keep the look and the placement apart
 * from draw(), and ProgressTimer uses them to show the same picture in part.
 */
#include "engine/display/Sprite.h"

#include "engine/display/SpriteFrameCache.h"
#include "engine/display/TextureCache.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

SpritePtr Sprite::create() { return std::make_shared<Sprite>(); }

SpritePtr Sprite::create(const std::string& file) {
    auto s = create();
    s->setTexture(file);
    return s;
}

SpritePtr Sprite::createWithSpriteFrameName(const std::string& name) {
    auto s = create();
    s->setSpriteFrame(name);
    return s;
}

SpritePtr Sprite::createWithSpriteFrame(const SpriteFramePtr& frame) {
    auto s = create();
    s->setSpriteFrame(frame);
    return s;
}

SpritePtr Sprite::createWithTexture(const std::shared_ptr<Texture>& texture) {
    auto s = create();
    s->setTexture(texture);
    return s;
}

void Sprite::setSpriteFrame(const SpriteFramePtr& frame) {
    frame_ = frame;
    // The node takes the frame's original size, not the trimmed picture's; a null frame gives an
    // empty size.
    setContentSize(frame_ ? frame_->originalSize() : Size{});
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::instance().frameOrPlaceholder(frameName));
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::instance().addImage(file)); }

void Sprite::setTexture(const std::shared_ptr<Texture>& texture) {
    setSpriteFrame(texture ? SpriteFrame::fromTexture(texture) : nullptr);
}

void Sprite::setTextureRect(const Rect& rect) {
    if (!frame_) return;
    // A new frame is made because the current one may be shared with clones, which must keep their
    // own area.
    setSpriteFrame(std::make_shared<SpriteFrame>(frame_->name(), frame_->texture(), rect));
}

DrawStyle Sprite::drawStyle() const {
    DrawStyle st;
    st.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    st.grey = grey_;
    st.blend = blend_;
    return st;
}

Rect Sprite::pictureRect() const {
    if (!frame_) return {};
    // With a box 100 wide and a picture from 10 to 70, a flip in x moves it to 30 to 90.
    Rect r = frame_->drawRect();
    Size box = frame_->originalSize();
    // A flip mirrors the picture inside the original box, trimmed margins included.
    if (isFlippedX()) r.origin.x = box.width - r.maxX();
    if (isFlippedY()) r.origin.y = box.height - r.maxY();
    return r;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world) {
    if (!frame_ || getDisplayedOpacity() == 0) return;
    // pictureRect() has mirrored only the place, so the flip flags go along to mirror the pixels.
    renderer.drawTexture(world, *frame_->texture(), frame_->rect(), pictureRect(), drawStyle(), isFlippedX(),
                         isFlippedY());
}

NodePtr Sprite::cloneSelf() const {
    auto s = create();
    s->setSpriteFrame(frame_);
    s->grey_ = grey_;
    s->blend_ = blend_;
    return s;
}

}  // namespace engine
