/*
 * Draws a flat coloured rectangle the size of the node and, on request, swallows touches that
 * begin inside it. The create overloads end in the one that takes a size, while colour and opacity
 * live in the node itself. The listener pointer doubles as the on/off state of touches, so
 * setTouchEnabled, cleanup and the destructor must keep it in step with the dispatcher.
 */
#include "engine/display/LayerColor.h"

#include "engine/Director.h"

namespace engine {

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() {
    // The listener's callback holds a raw pointer to this layer, so it must leave the dispatcher
    // before the layer is gone.
    if (listener_) director().eventDispatcher().removeTouchListener(listener_);
}

std::shared_ptr<LayerColor> LayerColor::create() { return create({0, 0, 0, 0}); }

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) {
    Size s = director().getVisibleSize();
    return create(color, s.width, s.height);
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto l = std::make_shared<LayerColor>();
    l->setColor4B(color);
    l->setContentSize({width, height});
    return l;
}

void LayerColor::setTouchEnabled(bool on) {
    // Enabling twice would otherwise overwrite listener_ and leave the first one registered with
    // nothing to remove it by.
    if (on == isTouchEnabled()) return;
    auto& events = director().eventDispatcher();
    if (!on) {
        events.removeTouchListener(listener_);
        listener_.reset();
        return;
    }
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](const Touch& t) {
        Vec2 p = convertToNodeSpace(t.getLocation());
        return Rect{{0, 0}, getContentSize()}.containsPoint(p);
    };
    events.addTouchListenerWithSceneGraphPriority(listener_, this);
}

void LayerColor::cleanup() {
    Node::cleanup();
    listener_.reset();
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world) {
    if (getDisplayedOpacity() == 0) return;
    const Size& s = getContentSize();
    if (blend_ == BlendFunc::NORMAL) {
        renderer.fillRect(world, {{0, 0}, s}, Color4B(getDisplayedColor(), getDisplayedOpacity()));
        return;
    }
    DrawStyle st;
    st.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    st.blend = blend_;
    // Two triangles share the diagonal from (width, 0) to (0, height).
    const TexVertex v[6] = {{{0, 0}, {}}, {{s.width, 0}, {}}, {{0, s.height}, {}},
                            {{0, s.height}, {}}, {{s.width, 0}, {}}, {{s.width, s.height}, {}}};
    renderer.drawTriangles(world, nullptr, v, 6, st);
}

NodePtr LayerColor::cloneSelf() const {
    // The same colour with the opacity as alpha; the copy takes no touches.
    auto l = create(Color4B(getColor(), getOpacity()), getContentSize().width, getContentSize().height);
    l->blend_ = blend_;
    return l;
}

}  // namespace engine
