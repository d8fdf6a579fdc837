#pragma once

#include <memory>

#include "engine/EventDispatcher.h"
#include "engine/Node.h"

namespace engine {

// A filled rectangle: colour, opacity and size. It can take the touches that fall on it (a shade
// that stops the screen below from being tapped); a clone does not.
class LayerColor : public Node {
public:
    LayerColor();
    ~LayerColor() override;
    // Fills the visible area when no size is given.
    static std::shared_ptr<LayerColor> create();
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, float width, float height);

    std::string getDescription() const override { return "LayerColor"; }

    void setColor4B(Color4B c) { setColor({c.r, c.g, c.b}); setOpacity(c.a); }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Swallows touches that begin inside the layer while on; off by default.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return listener_ != nullptr; }

    // Cleanup ends the touch listener with the node's other bindings.
    void cleanup() override;
    void draw(Renderer& renderer, const AffineTransform& world) override;
    NodePtr cloneSelf() const override;

private:
    BlendFunc blend_ = BlendFunc::NORMAL;
    TouchListenerPtr listener_;
};
using LayerColorPtr = std::shared_ptr<LayerColor>;

}  // namespace engine
