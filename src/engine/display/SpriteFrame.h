#pragma once

#include <memory>
#include <string>

#include "engine/Geometry.h"
#include "engine/display/Texture.h"

namespace engine {

// A region of a texture drawn as one picture. Sheets may trim transparent borders: `rect` is the
// stored region (texture pixels, top-left origin), `originalSize` the untrimmed picture and
// `offset` the trimmed region's centre relative to the picture's centre (points, y up).
class SpriteFrame {
public:
    SpriteFrame(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vec2 offset = {},
                Size originalSize = {});
    // The whole texture.
    static std::shared_ptr<SpriteFrame> fromTexture(std::shared_ptr<Texture> texture);

    const std::string& name() const { return name_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    bool isPlaceholder() const { return texture_->isPlaceholder(); }
    // Where the stored region sits inside a node of the original size (node space, y up).
    Rect drawRect() const;

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
