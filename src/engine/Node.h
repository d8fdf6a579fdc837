#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Renderer.h"
#include "platform/Json.h"

namespace engine {

class Node;
class Action;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

// A weak handle to a node (or a subclass). Late callbacks keep one of these instead of a pointer
// and ask alive() before touching the node.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(const std::shared_ptr<T>& p) : ptr_(p) {}  // NOLINT: implicit on purpose
    template <typename U>
    WeakRef(const std::shared_ptr<U>& p) : ptr_(std::static_pointer_cast<T>(p)) {}  // NOLINT
    explicit WeakRef(T* raw);

    bool alive() const { return !ptr_.expired(); }
    explicit operator bool() const { return alive(); }
    std::shared_ptr<T> lock() const { return ptr_.lock(); }
    void reset() { ptr_.reset(); }
    bool operator==(const WeakRef& o) const {
        return !ptr_.owner_before(o.ptr_) && !o.ptr_.owner_before(ptr_);
    }

private:
    std::weak_ptr<T> ptr_;
};
using NodeRef = WeakRef<Node>;

// Handle of an enter/exit hook; 0 is "none".
using HookId = uint64_t;

// Animation frames are set on a node through this small interface so that the frame animation
// action does not depend on the sprite class (which lives in the display part).
class SpriteFrame;
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

// The scene-graph node.
//
// Ownership: nodes live in std::shared_ptr. Create them with Node::create() or
// std::make_shared<Derived>(); a parent owns its children, the director owns the running scene.
// Everything that must not keep a node alive (timers, actions, listeners, late callbacks) holds a
// NodeRef or a raw pointer that the node clears when it dies: its destructor ends its timers,
// actions and listeners. A node that is not owned by a shared_ptr (on the stack) works, but
// weak handles to it are empty.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static NodePtr create();

    // Kind name of the node ("Node", "Sprite", "Scene", ...), for diagnostics and clone.
    virtual std::string getDescription() const { return "Node"; }

    // --- identity ---
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    static constexpr int INVALID_TAG = -1;

    // Free fields of the client's own (stored listeners' keys, screen data, ...). Copied by clone.
    platform::Json& userData() { return userData_; }
    const platform::Json& userData() const { return userData_; }
    // Free fields that are no JSON value (stored functions such as a widget's click listener).
    // Copied by clone (a copy of each value).
    void setUserObject(const std::string& key, std::any value);
    // The field, or nullptr.
    const std::any* getUserObject(std::string_view key) const;
    void removeUserObject(std::string_view key);

    // --- tree ---
    Node* getParent() const { return parent_; }
    const std::vector<NodePtr>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int localZOrder);
    void addChild(const NodePtr& child, int localZOrder, int tag);
    void addChild(const NodePtr& child, int localZOrder, const std::string& name);
    // Cleanup ends the child's (and its subtree's) timers, actions and node-bound listeners.
    void removeChild(const NodePtr& child, bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Direct children only; the first match in child order.
    Node* getChildByName(std::string_view name) const;
    Node* getChildByTag(int tag) const;
    NodePtr childPtr(const Node* child) const;
    NodePtr self() { return shared_from_this(); }

    // --- z order ---
    int getLocalZOrder() const { return localZ_; }
    // Re-inserts the node among its siblings' equals: it then draws after the siblings of the
    // same z that were added or reordered before it.
    void setLocalZOrder(int z);
    void reorderChild(const NodePtr& child, int z);
    // Children in drawing order (sorted on demand).
    void sortAllChildren();

    // --- geometry ---
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    const Size& getContentSize() const { return size_; }
    virtual void setContentSize(Size s);
    void setContentSize(float w, float h) { setContentSize(Size{w, h}); }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool v);

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The x scale; a node scaled unevenly reports its x scale.
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    void setScale(float s) { setScaleX(s); setScaleY(s); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    // Degrees, clockwise. The x and y rotation skews rotate the node's y and x axes separately;
    // setRotation sets both.
    float getRotation() const { return rotX_; }
    float getRotationSkewX() const { return rotX_; }
    float getRotationSkewY() const { return rotY_; }
    virtual void setRotation(float deg);
    virtual void setRotationSkewX(float deg);
    virtual void setRotationSkewY(float deg);
    // Degrees of shear along x and y.
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    virtual void setSkewX(float deg);
    virtual void setSkewY(float deg);

    // Flip is drawn by the display nodes that have a picture; on a plain node it is a stored flag.
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    virtual void setFlippedX(bool f) { flipX_ = f; }
    virtual void setFlippedY(bool f) { flipY_ = f; }
    // Whether the kind draws flips (clone copies flips only between such nodes).
    virtual bool hasFlip() const { return false; }

    // --- colour and opacity ---
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setColor(const Color3B& c);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setOpacity(uint8_t o);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool v);
    void setCascadeColorEnabled(bool v);
    // Recompute the displayed values from the parent's displayed values.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- frames (frame animation); display nodes with a picture override these ---
    virtual void setSpriteFrame(const SpriteFramePtr&) {}
    virtual SpriteFramePtr getSpriteFrame() const { return nullptr; }

    // --- progress (progress actions); the progress display overrides these ---
    virtual void setPercentage(float) {}
    virtual float getPercentage() const { return 0; }

    // --- transforms ---
    // This node's space into its parent's.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(Vec2 world) const;
    Vec2 convertToWorldSpaceAR(Vec2 local) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // --- lifecycle ---
    bool isRunning() const { return running_; }
    // Called when the node (and its subtree) joins / leaves the running scene. Overrides call the
    // base first (onEnter) or last (onExit).
    virtual void onEnter();
    virtual void onExit();
    // Ends timers, actions and node-bound listeners of the subtree.
    virtual void cleanup();
    // Hooks for other modules; they run after the node's own onEnter / before its onExit work on
    // children. A hook may remove itself or the node.
    HookId addEnterCallback(std::function<void()> fn);
    HookId addExitCallback(std::function<void()> fn);
    void removeEnterCallback(HookId id);
    void removeExitCallback(HookId id);

    // --- drawing ---
    // Draws this node alone; the world transform maps its own space to design points.
    virtual void draw(Renderer& renderer, const AffineTransform& world);
    // Draws the subtree: children below zero, the node, the others.
    virtual void visit(Renderer& renderer, const AffineTransform& parentWorld, bool parentDirty);

    // --- actions (run by the director's action manager) ---
    ActionPtr runAction(const ActionPtr& action);
    void stopAllActions();
    void stopAction(const ActionPtr& action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers (the director's scheduler; paused while off-stage, ended with the node) ---
    uint64_t scheduleOnce(std::function<void()> fn, double delay);
    uint64_t schedule(std::function<void(double)> fn, double interval);
    void unschedule(uint64_t id);
    void unscheduleAll();

    // --- clone ---
    // A deep copy of the node and its children. Display kinds override cloneSelf() to make the
    // right kind and copy their own state; kinds without an override clone as a plain node.
    NodePtr clone() const;
    // A fresh node of this kind with the kind's own state copied (not the common properties).
    // Returns nullptr when the kind has no clone of its own.
    virtual NodePtr cloneSelf() const { return nullptr; }
    // Copies the common properties in the fixed order, then the user fields.
    void copyPropertiesTo(Node& dst) const;
    // Kinds that build their own children when made (composite widgets) answer false: clone()
    // then copies the kind and its properties but not the children.
    virtual bool cloneCopiesChildren() const { return true; }

    // Engine bookkeeping, not for game code.
    void markOwnsTimers() { ownsTimers_ = true; }
    void markOwnsActions() { ownsActions_ = true; }
    void markOwnsListeners() { ownsListeners_ = true; }
    uint64_t arrivalOrder() const { return arrival_; }

protected:
    void setTransformDirty() { transformDirty_ = true; }
    // Whether the transform changed since the last visit (world cache must be rebuilt).
    bool isTransformDirty() const { return transformDirty_; }

private:
    void insertChild(const NodePtr& child, int z);
    void detachChild(size_t index, bool cleanup);
    void runHooks(std::vector<std::pair<HookId, std::function<void()>>>& hooks);
    void endBindings();

    std::string name_;
    int tag_ = INVALID_TAG;
    platform::Json userData_;
    std::unique_ptr<std::map<std::string, std::any, std::less<>>> userObjects_;

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    bool childrenDirty_ = false;
    int localZ_ = 0;
    uint64_t arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotX_ = 0, rotY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool flipX_ = false, flipY_ = false;

    Color3B color_, displayedColor_;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    mutable AffineTransform local_;
    mutable bool localDirty_ = true;
    bool transformDirty_ = true;
    AffineTransform world_;

    bool running_ = false;
    bool ownsTimers_ = false, ownsActions_ = false, ownsListeners_ = false;
    std::vector<std::pair<HookId, std::function<void()>>> enterHooks_, exitHooks_;
};

template <typename T>
WeakRef<T>::WeakRef(T* raw) {
    if (raw) ptr_ = std::static_pointer_cast<T>(raw->weak_from_this().lock());
}

}  // namespace engine
