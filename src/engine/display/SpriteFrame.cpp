/*
 * Builds frames that have a texture even when given none, and works out where a trimmed region
 * sits in its untrimmed picture.
 */
#include "engine/display/SpriteFrame.h"

namespace engine {

// name_ is initialised before texture_, so the placeholder's label reads the member, not the
// moved-from parameter.
SpriteFrame::SpriteFrame(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vec2 offset,
                         Size originalSize)
    : name_(std::move(name)), texture_(texture ? std::move(texture) : Texture::makePlaceholder(name_)),
      rect_(rect), offset_(offset),
      originalSize_(originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size) {}

std::shared_ptr<SpriteFrame> SpriteFrame::fromTexture(std::shared_ptr<Texture> texture) {
    Rect r{0, 0, float(texture->pixelsWide()), float(texture->pixelsHigh())};
    std::string name = texture->name();
    return std::make_shared<SpriteFrame>(std::move(name), std::move(texture), r);
}

// Original 100x80, region 60x40, offset (5, -10) give x = 20 + 5 = 25, y = 20 - 10 = 10.
Rect SpriteFrame::drawRect() const {
    float x = (originalSize_.width - rect_.size.width) / 2 + offset_.x;
    float y = (originalSize_.height - rect_.size.height) / 2 + offset_.y;
    return {x, y, rect_.size.width, rect_.size.height};
}

}  // namespace engine
