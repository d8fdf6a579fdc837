/*
 * Helpers for scene nodes: hit testing, visibility, centre position, name plate layout, opacity
 * and picture loading. Those that take a NodeRef lock it first and do nothing, or return false or
 * nothing, when the node is gone. They hold no state and act directly on the node they are given.
 */
#include "app/util/Widget.h"

#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "platform/Files.h"

namespace util {

// The temporary from lock() lives until the whole expression ends, so the node outlasts the test.
bool hitTest(const engine::NodeRef& widget, engine::Vec2 worldPoint) { return hitTest(widget.lock().get(), worldPoint); }

bool hitTest(const engine::Node* node, engine::Vec2 worldPoint) {
    if (!node) return false;
    engine::Vec2 local = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool shownInTree(const engine::Node* node) {
    if (!node) return false;
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

std::optional<engine::Vec2> getWidgetCenterPos(const engine::NodeRef& widget) {
    auto node = widget.lock();
    if (!node) return std::nullopt;
    engine::Vec2 world = node->convertToWorldSpaceAR({0, 0});
    const engine::Vec2& anchor = node->getAnchorPoint();
    const engine::Size& size = node->getContentSize();
    // Example: a 100 by 40 widget anchored at (0, 0) has its centre at +50, +20 from its anchor
    // point.
    return world + engine::Vec2((0.5f - anchor.x) * size.width, (0.5f - anchor.y) * size.height);
}

void updateNamePos(const engine::NodeRef& plate) {
    auto node = plate.lock();
    if (!node) return;
    engine::Node* vip = node->getChildByName("mVipSprite");
    if (!vip) return;
    engine::Node* label = node->getChildByName("mNameLabel");
    float labelWidth = label ? label->getContentSize().width : 0;
    // With a label 80 wide and a mark 30 wide, the mark goes to x = -41 and the label to x = 15.
    // If both are anchored at their centres, they span -56 to 55 with a gap of 1, so the pair
    // stays centred as a whole. The y values are kept.
    vip->setPosition({-labelWidth / 2 - 1, vip->getPosition().y});
    if (label) label->setPosition({vip->getContentSize().width / 2, label->getPosition().y});
}

void setCascadeOpacityEnabled(engine::Node* node, bool on) {
    if (!node) return;
    node->setCascadeOpacityEnabled(on);
    for (const auto& child : node->getChildren()) setCascadeOpacityEnabled(child.get(), on);
}

void loadTexture(const engine::NodeRef& view, const std::string& name) {
    auto node = view.lock();
    if (!node || name.empty()) return;
    auto frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
    // The disk is asked only when no loaded frame has this name.
    bool file = !frame && platform::fileUtils().isFileExist(name);
    if (!frame && !file) return;
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(node.get())) {
        image->loadTexture(name, frame ? engine::ui::TextureResType::PLIST : engine::ui::TextureResType::LOCAL);
    } else if (auto* sprite = dynamic_cast<engine::Sprite*>(node.get())) {
        if (frame) sprite->setSpriteFrame(frame);
        else sprite->setTexture(name);
    }
}

}  // namespace util
