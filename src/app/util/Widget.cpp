#include "app/util/Widget.h"

namespace util {

bool hitTest(const engine::NodeRef& widget, engine::Vec2 worldPoint) {
    auto node = widget.lock();
    if (!node) return false;
    engine::Vec2 local = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(local);
}

std::optional<engine::Vec2> getWidgetCenterPos(const engine::NodeRef& widget) {
    auto node = widget.lock();
    if (!node) return std::nullopt;
    engine::Vec2 world = node->convertToWorldSpaceAR({0, 0});
    const engine::Vec2& anchor = node->getAnchorPoint();
    const engine::Size& size = node->getContentSize();
    return world + engine::Vec2((0.5f - anchor.x) * size.width, (0.5f - anchor.y) * size.height);
}

void updateNamePos(const engine::NodeRef& plate) {
    auto node = plate.lock();
    if (!node) return;
    engine::Node* vip = node->getChildByName("mVipSprite");
    if (!vip) return;
    engine::Node* label = node->getChildByName("mNameLabel");
    float labelWidth = label ? label->getContentSize().width : 0;
    vip->setPosition({-labelWidth / 2 - 1, vip->getPosition().y});
    if (label) label->setPosition({vip->getContentSize().width / 2, label->getPosition().y});
}

void setCascadeOpacityEnabled(engine::Node* node, bool on) {
    if (!node) return;
    node->setCascadeOpacityEnabled(on);
    for (const auto& child : node->getChildren()) setCascadeOpacityEnabled(child.get(), on);
}

}  // namespace util
