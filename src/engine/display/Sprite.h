#pragma once

#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/display/SpriteFrame.h"

namespace engine {

// A picture: a sprite frame (from a sheet) or a whole image file. Missing art draws as a
// labelled placeholder. Flip, grey rendering and the blend function are properties of the node.
class Sprite : public Node {
public:
    Sprite();
    static std::shared_ptr<Sprite> create();
    // An image file through the texture cache.
    static std::shared_ptr<Sprite> create(const std::string& file);
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& name);
    static std::shared_ptr<Sprite> createWithSpriteFrame(const SpriteFramePtr& frame);
    static std::shared_ptr<Sprite> createWithTexture(const std::shared_ptr<Texture>& texture);

    std::string getDescription() const override { return "Sprite"; }

    // The content size becomes the frame's original size.
    void setSpriteFrame(const SpriteFramePtr& frame) override;
    void setSpriteFrame(const std::string& frameName);
    SpriteFramePtr getSpriteFrame() const override { return frame_; }
    void setTexture(const std::string& file);
    void setTexture(const std::shared_ptr<Texture>& texture);
    std::shared_ptr<Texture> getTexture() const { return frame_ ? frame_->texture() : nullptr; }
    // Shows only `rect` (texture pixels, top-left origin) of the current texture.
    void setTextureRect(const Rect& rect);

    bool hasFlip() const override { return true; }
    void setGrey(bool grey) { grey_ = grey; }
    bool isGrey() const { return grey_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The style the node draws with (displayed colour and opacity, grey, blend).
    DrawStyle drawStyle() const;
    // Where the picture lands in node space.
    Rect pictureRect() const;

    void draw(Renderer& renderer, const AffineTransform& world) override;
    NodePtr cloneSelf() const override;

private:
    SpriteFramePtr frame_;
    bool grey_ = false;
    BlendFunc blend_ = BlendFunc::NORMAL;
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
