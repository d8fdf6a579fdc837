#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Sprite.h"

namespace engine {

// A picture stretched in nine parts: the corners keep their size, the edges stretch along one
// axis and the centre along both. Cap insets give the unstretched centre in frame pixels; a zero
// rectangle means a centre of one third each way.
class Scale9Sprite : public Node {
public:
    Scale9Sprite();
    static std::shared_ptr<Scale9Sprite> create();
    static std::shared_ptr<Scale9Sprite> create(const std::string& file, Rect capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& name, Rect capInsets = {});
    static std::shared_ptr<Scale9Sprite> createWithSpriteFrame(const SpriteFramePtr& frame, Rect capInsets = {});

    std::string getDescription() const override { return "Scale9Sprite"; }

    // Keeps the current size when one was set, else takes the frame's size.
    void setSpriteFrame(const SpriteFramePtr& frame) override;
    void setSpriteFrame(const std::string& frameName);
    SpriteFramePtr getSpriteFrame() const override { return frame_; }
    Size getOriginalSize() const { return frame_ ? frame_->rect().size : Size{}; }

    void setCapInsets(Rect insets);
    Rect getCapInsets() const { return insets_; }
    // The drawn size (the content size).
    void setPreferredSize(Size s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(Size s) override;
    using Node::setContentSize;

    bool hasFlip() const override { return true; }
    void setFlippedX(bool f) override { Node::setFlippedX(f); dirty_ = true; }
    void setFlippedY(bool f) override { Node::setFlippedY(f); dirty_ = true; }
    void setGrey(bool grey) { grey_ = grey; }
    bool isGrey() const { return grey_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The triangles drawn (two per part present), node space.
    const std::vector<TexVertex>& vertices();

    void draw(Renderer& renderer, const AffineTransform& world) override;
    NodePtr cloneSelf() const override;

private:
    void rebuild();

    SpriteFramePtr frame_;
    Rect insets_;
    bool grey_ = false;
    BlendFunc blend_ = BlendFunc::NORMAL;
    bool sizeSet_ = false;
    bool dirty_ = true;
    std::vector<TexVertex> vertices_;
};
using Scale9SpritePtr = std::shared_ptr<Scale9Sprite>;

}  // namespace engine
