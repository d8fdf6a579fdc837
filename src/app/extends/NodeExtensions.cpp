/*
 * Gathers small node helpers: thin forwards to the frame cache, the scene service and node
 * cloning, and decoration lines drawn as children of a label. Both line functions go through
 * enableLine, which finds an existing line by its child name. Width, position and default colour
 * are worked out from the label during the call, so call again after its text changes.
 */
#include "app/extends/NodeExtensions.h"

#include "engine/Renderer.h"
#include "engine/display/Label.h"
#include "engine/display/SpriteFrameCache.h"

namespace {

// A filled rectangle of its content size in its displayed colour and opacity.
class TextLine : public engine::Node {
public:
    std::string getDescription() const override { return "TextLine"; }
    void draw(engine::Renderer& r, const engine::AffineTransform& world) override {
        const auto& s = getContentSize();
        r.fillRect(world, {0, 0, s.width, s.height}, engine::Color4B(getDisplayedColor(), getDisplayedOpacity()));
    }
    // A bare line is enough, as the class adds no fields of its own.
    engine::NodePtr cloneSelf() const override { return std::make_shared<TextLine>(); }
};

// A label's text colour; the node colour of any other node.
engine::Color3B textColorOf(const engine::Node& n) {
    if (auto* label = dynamic_cast<const engine::Label*>(&n)) {
        engine::Color4B c = label->getTextColor();
        return {c.r, c.g, c.b};
    }
    return n.getColor();
}

engine::Node* enableLine(engine::Node* label, const char* name, bool enable, std::optional<engine::Color3B> color,
                         std::optional<float> size, bool middle) {
    if (!label) return nullptr;
    engine::Node* line = label->getChildByName(name);
    if (!enable) {
        if (line) label->removeChild(line, true);
        return label;
    }
    if (!line) {
        auto made = std::make_shared<TextLine>();
        made->setName(name);
        label->addChild(made);
        line = made.get();
    }
    const auto& ls = label->getContentSize();
    // The line sticks out by 1 on each side: a label 100 wide gets a line from -1 to 101. A reused
    // line is restyled in full, so leaving out the size later sets it back to 1.
    line->setContentSize({ls.width + 2, size.value_or(1)});
    line->setColor(color.value_or(textColorOf(*label)));
    if (middle) {
        // Anchored at half its height, the line stays centred whatever its thickness: with a label
        // 40 high, a line of size 4 covers 18 to 22.
        line->setAnchorPoint({0, 0.5f});
        line->setPosition(-1, ls.height / 2);
    } else {
        line->setAnchorPoint({0, 0});
        line->setPosition(-1, 0);
    }
    return label;
}

}  // namespace

engine::SpriteFramePtr getSpriteFrame(const std::string& name) {
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

std::shared_ptr<services::SceneView> enterScene(const std::string& sceneName) {
    return services::enterScene(sceneName);
}

engine::NodePtr cloneNode(const engine::Node* node) { return node ? node->clone() : nullptr; }

engine::HookId onNodeExit(engine::Node* node, std::function<void()> handler) {
    // Refuses an empty handler here, since calling an empty std::function on exit would throw.
    if (!node || !handler) return 0;
    return node->addExitCallback(std::move(handler));
}

engine::Node* enableUnderline(engine::Node* label, bool enable, std::optional<engine::Color3B> color,
                              std::optional<float> size) {
    return enableLine(label, "_text_underline_", enable, color, size, false);
}

engine::Node* enableMidline(engine::Node* label, bool enable, std::optional<engine::Color3B> color,
                            std::optional<float> size) {
    return enableLine(label, "_text_midline_", enable, color, size, true);
}
