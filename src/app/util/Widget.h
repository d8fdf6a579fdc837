#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace util {

// True when the handle is given and the node behind it has not been destroyed.
template <typename T>
bool isObjectExist(const engine::WeakRef<T>& handle) {
    return handle.alive();
}
template <typename T>
bool isObjectExist(const std::shared_ptr<T>& handle) {
    return handle != nullptr;
}

// True when the world point, taken into the widget's own coordinates, lies inside (0, 0) to its
// width and height (edges included). False for a destroyed widget.
bool hitTest(const engine::NodeRef& widget, engine::Vec2 worldPoint);
bool hitTest(const engine::Node* node, engine::Vec2 worldPoint);

// Shown: the node and every node above it visible (false for null).
bool shownInTree(const engine::Node* node);

// The world position of the widget's centre: its world position plus
// ((0.5 - anchor x) * width, (0.5 - anchor y) * height), scale not applied. Nothing for a
// destroyed widget.
std::optional<engine::Vec2> getWidgetCenterPos(const engine::NodeRef& widget);

// Places the plate's "mVipSprite" left of its centred "mNameLabel". Nothing for a destroyed plate
// or one without a VIP mark.
void updateNamePos(const engine::NodeRef& plate);

// Opacity cascading for the node and all its descendants.
void setCascadeOpacityEnabled(engine::Node* node, bool on);

// Loads a picture into an image view or a sprite: a loaded sprite frame of that name first, else
// a file of that name; neither: the picture stays as it was. Other kinds of node, a destroyed
// node or an empty name: nothing.
void loadTexture(const engine::NodeRef& view, const std::string& name);

}  // namespace util
