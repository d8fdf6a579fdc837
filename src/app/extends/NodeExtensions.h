#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/services/Scenes.h"
#include "engine/Node.h"

// The display and node additions of the engine extensions.

// The loaded sprite frame of that name from the frame cache, or nullptr.
engine::SpriteFramePtr getSpriteFrame(const std::string& name);

// Switches to the scene of that name through the application object and returns the scene's
// view; nothing (and no switch) before the application object exists.
std::shared_ptr<services::SceneView> enterScene(const std::string& sceneName);

// A deep copy of a plain display node (see Node::clone).
engine::NodePtr cloneNode(const engine::Node* node);

// Calls the handler each time the node leaves the running scene. The returned handle removes it
// (Node::removeExitCallback).
engine::HookId onNodeExit(engine::Node* node, std::function<void()> handler);

// A line under the text of a label (any node with a content size and a colour): the child
// "_text_underline_", created once and reused, of the label's width plus 2 and `size` high (1
// when absent), in `color` or the label's text colour (the node colour of a node that is no
// Label), its bottom-left corner at (-1, 0). Without
// `enable` the child is removed. Returns the label.
engine::Node* enableUnderline(engine::Node* label, bool enable, std::optional<engine::Color3B> color = std::nullopt,
                              std::optional<float> size = std::nullopt);
// The same through the middle of the text: the child "_text_midline_", its left middle at
// (-1, half the label's height).
engine::Node* enableMidline(engine::Node* label, bool enable, std::optional<engine::Color3B> color = std::nullopt,
                            std::optional<float> size = std::nullopt);
