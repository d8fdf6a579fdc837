/*
 * Keeps the scene tree and draws it. A node owns its children through shared pointers and points
 * back to its parent with a raw one. Geometry setters just mark matrices as stale; they are
 * rebuilt when asked for or when visit() walks down the tree, while colour and opacity are pushed
 * to the children at once. onEnter() and onExit() carry the on-stage state through a subtree and
 * run its hooks, and cleanup() ends the timers, actions and listeners bound to it. Hooks may
 * change the tree, so the walks that run them are written to survive that.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "engine/Action.h"
#include "engine/Director.h"
#include "platform/Log.h"

namespace engine {

namespace {

// Shared by all nodes and raised on creation, insertion and reordering, so arrival numbers are
// unique and a later arrival draws over an equal z.
uint64_t gArrival = 0;
// Raised before use, so the first id is 1 and 0 can mean no hook. Enter and exit hooks share the
// counter.
HookId gHookId = 0;

float rad(float deg) { return deg * std::numbers::pi_v<float> / 180.0f; }

// Multiplies two values as fractions of 255, rounding to nearest: 100 and 130 give 13127 / 255 =
// 51, where plain truncation would give 50. 255 leaves the other value unchanged.
uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((unsigned(a) * unsigned(b) + 127) / 255); }

bool drawsBefore(const NodePtr& l, const NodePtr& r) {
    if (l->getLocalZOrder() != r->getLocalZOrder()) return l->getLocalZOrder() < r->getLocalZOrder();
    // std::sort is not stable, so equal z orders need this tie-break to keep a fixed order.
    return l->arrivalOrder() < r->arrivalOrder();
}

}  // namespace

Node::Node() : arrival_(++gArrival) {}

Node::~Node() {
    // Others may still hold a child, which must not keep a pointer to a destroyed parent.
    for (auto& c : children_) c->parent_ = nullptr;
    endBindings();
}

NodePtr Node::create() { return std::make_shared<Node>(); }

void Node::endBindings() {
    // The flags spare nodes that never had such bindings the calls into the director.
    if (ownsTimers_) director().scheduler().cancelAllFor(this);
    if (ownsActions_) director().actionManager().removeAllActionsFromTarget(this);
    if (ownsListeners_) director().eventDispatcher().removeListenersForNode(this);
}

void Node::setUserObject(const std::string& key, std::any value) {
    // The map is made on first use, so nodes without user objects carry just a null pointer.
    if (!userObjects_) userObjects_ = std::make_unique<std::map<std::string, std::any, std::less<>>>();
    (*userObjects_)[key] = std::move(value);
}

const std::any* Node::getUserObject(std::string_view key) const {
    if (!userObjects_) return nullptr;
    auto it = userObjects_->find(key);
    // The pointer leads into the map; it is valid until the entry is removed or the whole map is
    // replaced.
    return it == userObjects_->end() ? nullptr : &it->second;
}

void Node::removeUserObject(std::string_view key) {
    if (!userObjects_) return;
    auto it = userObjects_->find(key);
    if (it != userObjects_->end()) userObjects_->erase(it);
}

// --- tree ---

void Node::addChild(const NodePtr& child) {
    // Keeps the z order the child already has.
    if (child) addChild(child, child->localZ_);
}

void Node::addChild(const NodePtr& child, int localZOrder) {
    if (!child) return;
    // A node sits in one child list at a time; it has to be removed from its old parent before it
    // is added here.
    if (child->parent_) {
        platform::log("node: addChild of a node that has a parent already ({})", child->name_);
        return;
    }
    // Walks from this node to the root. A cycle would make the recursive walks endless and keep
    // the nodes alive through each other.
    for (const Node* n = this; n; n = n->parent_)
        if (n == child.get()) {
            platform::log("node: a node cannot be its own child or descendant ({})", child->name_);
            return;
        }
    insertChild(child, localZOrder);
}

void Node::addChild(const NodePtr& child, int localZOrder, int tag) {
    // Set before the child is added, so its enter hooks already see the tag.
    if (child) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(const NodePtr& child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

void Node::insertChild(const NodePtr& child, int z) {
    child->parent_ = this;
    child->localZ_ = z;
    child->arrival_ = ++gArrival;
    // The world matrix the child may hold belongs to an earlier place in the tree.
    child->transformDirty_ = true;
    children_.push_back(child);
    // The child is appended whatever its z order; sorting waits until the order is needed.
    childrenDirty_ = true;
    // A parent that does not cascade passes 255, which leaves the child's own opacity as it is.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // Comes last, because enter hooks may use or change the tree and must find the child fully
    // linked.
    if (running_) child->onEnter();
}

void Node::detachChild(size_t index, bool cleanup) {
    // Holds the child through its hooks and its removal from the list. It exits while still
    // linked, so exit hooks can reach the parent.
    NodePtr child = children_[index];
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // Hooks may have changed the list; find the child again (from the back, as removeChild
    // looks, so taking children off the end costs no walk over the list).
    auto it = std::find(children_.rbegin(), children_.rend(), child);
    // A hook has already taken the child out.
    if (it == children_.rend()) return;
    child->parent_ = nullptr;
    // A reverse iterator's base() lies one element further on, so next(it).base() is the forward
    // iterator to the child itself.
    children_.erase(std::next(it).base());
    // Without a parent the displayed values fall back to the node's own.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::WHITE);
}

void Node::removeChild(const NodePtr& child, bool cleanup) { removeChild(child.get(), cleanup); }

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    for (size_t i = children_.size(); i-- > 0;)
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Take the list first: exit hooks may add or remove children.
    auto old = std::move(children_);
    // A moved-from vector has no specified content, so it is emptied explicitly.
    children_.clear();
    for (auto& c : old) {
        // The child still has its parent pointer here but is no longer in the list, so a hook that
        // calls removeFromParent() changes nothing.
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->updateDisplayedOpacity(255);
        c->updateDisplayedColor(Color3B::WHITE);
    }
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so this node can be destroyed by the time the call
    // returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByName(std::string_view name) const {
    // Looks at direct children, not deeper, and returns the first match in the list's current
    // order.
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

NodePtr Node::childPtr(const Node* child) const {
    // Turns a raw pointer into an owning one; null when the node is not a direct child.
    for (auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

// --- z order ---

void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // A new arrival number even for an unchanged z: with A and B both at 0, setting A to 0 again
    // draws it over B.
    arrival_ = ++gArrival;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::reorderChild(const NodePtr& child, int z) {
    if (child && child->parent_ == this) child->setLocalZOrder(z);
}

void Node::sortAllChildren() {
    // Sorting is put off to here, so many insertions cost one sort. Both visit() and the touch
    // order rely on this call.
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), drawsBefore);
    childrenDirty_ = false;
}

// --- geometry ---

void Node::setPosition(Vec2 p) {
    position_ = p;
    // Two flags because they are cleared in different places: localDirty_ when the local matrix is
    // rebuilt, transformDirty_ when visit() renews the world matrix.
    localDirty_ = transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    localDirty_ = transformDirty_ = true;
}

void Node::setContentSize(Size s) {
    size_ = s;
    localDirty_ = transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    localDirty_ = transformDirty_ = true;
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    localDirty_ = transformDirty_ = true;
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    localDirty_ = transformDirty_ = true;
}

void Node::setRotation(float deg) {
    // A plain rotation is the same angle on both axes; the two skew setters change one axis each.
    rotX_ = rotY_ = deg;
    localDirty_ = transformDirty_ = true;
}

void Node::setRotationSkewX(float deg) {
    rotX_ = deg;
    localDirty_ = transformDirty_ = true;
}

void Node::setRotationSkewY(float deg) {
    rotY_ = deg;
    localDirty_ = transformDirty_ = true;
}

void Node::setSkewX(float deg) {
    skewX_ = deg;
    localDirty_ = transformDirty_ = true;
}

void Node::setSkewY(float deg) {
    skewY_ = deg;
    localDirty_ = transformDirty_ = true;
}

// --- colour ---

void Node::setColor(const Color3B& c) {
    color_ = c;
    // Own and displayed colour are kept apart, so a change of the parent can be applied again
    // without losing the node's own.
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Own opacity 128 under a displayed parent opacity of 128 gives 64.
    displayedOpacity_ = mul8(opacity_, parentOpacity);
    // Without cascading the children's values do not depend on this node, so the walk ends here.
    if (cascadeOpacity_)
        for (auto& c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(const Color3B& p) {
    displayedColor_ = {mul8(color_.r, p.r), mul8(color_.g, p.g), mul8(color_.b, p.b)};
    if (cascadeColor_)
        for (auto& c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool v) {
    if (cascadeOpacity_ == v) return;
    cascadeOpacity_ = v;
    // Children are updated in both cases: switching off has to free them from this node's opacity.
    uint8_t pass = v ? displayedOpacity_ : 255;
    for (auto& c : children_) c->updateDisplayedOpacity(pass);
}

void Node::setCascadeColorEnabled(bool v) {
    if (cascadeColor_ == v) return;
    cascadeColor_ = v;
    Color3B pass = v ? displayedColor_ : Color3B::WHITE;
    for (auto& c : children_) c->updateDisplayedColor(pass);
}

// --- transforms ---

const AffineTransform& Node::getNodeToParentTransform() const {
    if (!localDirty_) return local_;
    AffineTransform m{scaleX_, 0, 0, scaleY_, 0, 0};
    // Most of the trigonometry is avoidable: without rotation or skew the scale matrix is already
    // complete.
    if (rotX_ != 0 || rotY_ != 0 || skewX_ != 0 || skewY_ != 0) {
        // A rotation of 90 takes the point (1, 0) to (0, -1).
        float rx = rad(rotX_), ry = rad(rotY_);
        // Clockwise rotation; the x axis follows the y rotation skew, the y axis the x one.
        AffineTransform r{std::cos(ry), -std::sin(ry), std::sin(rx), std::cos(rx), 0, 0};
        AffineTransform k{1, std::tan(rad(skewY_)), std::tan(rad(skewX_)), 1, 0, 0};
        // A point is scaled first, then skewed, then rotated.
        m = r.concat(k).concat(m);
    }
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Makes position mean the node's lower corner at scale 1 without rotation, while scaling and
    // rotation still turn about the anchor.
    if (ignoreAnchor_) pos += ap;
    // Chooses the shift that puts the anchor point on pos. With anchor point (50, 25), scale 2 and
    // position (200, 100), tx is 200 - 100 = 100 and ty is 100 - 50 = 50.
    m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
    m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
    local_ = m;
    localDirty_ = false;
    return local_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Climbs to the root instead of using world_, which is as old as the node's last visit.
    for (Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpaceAR(Vec2 world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(Vec2 local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space and covers the node's own content size, not its children.
    return getNodeToParentTransform().applyToRect(Rect{0, 0, size_.width, size_.height});
}

// --- lifecycle ---

void Node::onEnter() {
    // Set first, so a child added by a hook enters at once; the check in the loop then keeps it
    // from entering twice.
    running_ = true;
    // A hook may drop the last outside reference to this node; the lock keeps it alive until the
    // method returns.
    auto keep = weak_from_this().lock();
    // Indexed because hooks may grow the list and invalidate iterators. Children enter before this
    // node's own hooks run.
    for (size_t i = 0; i < children_.size(); ++i) {
        NodePtr c = children_[i];
        if (!c->running_) c->onEnter();
    }
    if (!enterHooks_.empty()) runHooks(enterHooks_);
}

void Node::onExit() {
    auto keep = weak_from_this().lock();
    // The reverse of entering: the node's own hooks run first, while its children are still on
    // stage.
    if (!exitHooks_.empty()) runHooks(exitHooks_);
    for (size_t i = 0; i < children_.size(); ++i) {
        NodePtr c = children_[i];
        if (c->running_) c->onExit();
    }
    running_ = false;
}

void Node::cleanup() {
    endBindings();
    // Ends the bindings of the whole subtree but leaves the tree itself linked.
    for (size_t i = 0; i < children_.size(); ++i) {
        NodePtr c = children_[i];
        c->cleanup();
    }
}

void Node::runHooks(std::vector<std::pair<HookId, std::function<void()>>>& hooks) {
    // A hook may remove hooks (also itself): run a snapshot, skipping the removed ones.
    auto snapshot = hooks;
    for (auto& [id, fn] : snapshot) {
        // Looks the id up again in the live list before each call. Hooks added meanwhile are not
        // in the snapshot and wait for the next run.
        bool present = std::any_of(hooks.begin(), hooks.end(), [&](auto& h) { return h.first == id; });
        if (present) fn();
    }
}

HookId Node::addEnterCallback(std::function<void()> fn) {
    if (!fn) return 0;
    enterHooks_.emplace_back(++gHookId, std::move(fn));
    return gHookId;
}

HookId Node::addExitCallback(std::function<void()> fn) {
    if (!fn) return 0;
    exitHooks_.emplace_back(++gHookId, std::move(fn));
    return gHookId;
}

void Node::removeEnterCallback(HookId id) {
    std::erase_if(enterHooks_, [&](auto& h) { return h.first == id; });
}

void Node::removeExitCallback(HookId id) {
    std::erase_if(exitHooks_, [&](auto& h) { return h.first == id; });
}

// --- drawing ---

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::visit(Renderer& renderer, const AffineTransform& parentWorld, bool parentDirty) {
    if (!visible_) {
        // The subtree missed this change of its parent; rebuild when shown again.
        if (parentDirty) transformDirty_ = true;
        return;
    }
    // A moved parent makes the whole visible subtree stale, so the flag is passed down along with
    // the matrix.
    bool dirty = parentDirty || transformDirty_;
    if (dirty) {
        world_ = parentWorld.concat(getNodeToParentTransform());
        transformDirty_ = false;
    }
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort: children with negative z come first and are drawn beneath the node, the
    // rest over it.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, world_, dirty);
    draw(renderer, world_);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world_, dirty);
}

// --- actions ---

ActionPtr Node::runAction(const ActionPtr& action) {
    if (action) director().actionManager().addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (ownsActions_) director().actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(const ActionPtr& action) { director().actionManager().removeAction(action.get()); }

void Node::stopActionByTag(int tag) { director().actionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return director().actionManager().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return ownsActions_ ? director().actionManager().numberOfRunningActionsInTarget(this) : 0;
}

// --- timers ---

uint64_t Node::scheduleOnce(std::function<void()> fn, double delay) {
    // The node goes along as the timer's target, by which endBindings() and unscheduleAll() cancel
    // it.
    return director().scheduler().scheduleOnce(std::move(fn), delay, this);
}

uint64_t Node::schedule(std::function<void(double)> fn, double interval) {
    return director().scheduler().scheduleRepeat(std::move(fn), interval, this);
}

void Node::unschedule(uint64_t id) { director().scheduler().cancel(id); }

void Node::unscheduleAll() {
    if (ownsTimers_) director().scheduler().cancelAllFor(this);
}

// --- clone ---

void Node::copyPropertiesTo(Node& d) const {
    d.setVisible(visible_);
    // Written directly, not through setLocalZOrder(), so the target keeps its arrival number; its
    // parent is told to sort again.
    d.localZ_ = localZ_;
    if (d.parent_) d.parent_->childrenDirty_ = true;
    d.setTag(tag_);
    d.setName(name_);
    d.setContentSize(size_);
    d.setPosition(position_);
    d.setAnchorPoint(anchor_);
    d.setScaleX(scaleX_);
    d.setScaleY(scaleY_);
    d.setRotationSkewX(rotX_);
    d.setRotationSkewY(rotY_);
    // Flipping is copied just between nodes that both support it.
    if (hasFlip() && d.hasFlip()) {
        d.setFlippedX(flipX_);
        d.setFlippedY(flipY_);
    }
    d.setColor(color_);
    d.setOpacity(opacity_);
    d.userData_ = userData_;
    // The map is copied, so adding or removing entries in one node does not show in the other.
    if (userObjects_) d.userObjects_ = std::make_unique<std::map<std::string, std::any, std::less<>>>(*userObjects_);
}

NodePtr Node::clone() const {
    // A null result means the kind supplies no copy of its own, and a plain node stands in for it.
    NodePtr copy = cloneSelf();
    if (!copy) {
        if (getDescription() != "Node")
            platform::log("clone: node kind '{}' is cloned as a plain node", getDescription());
        copy = Node::create();
    }
    copyPropertiesTo(*copy);
    if (!cloneCopiesChildren()) return copy;
    // Children in drawing order, so that equal z orders keep their order in the copy.
    std::vector<Node*> order;
    order.reserve(children_.size());
    for (auto& c : children_) order.push_back(c.get());
    // Sorts a separate list because this method is const and must leave children_ as it is.
    std::stable_sort(order.begin(), order.end(), [](Node* l, Node* r) {
        if (l->localZ_ != r->localZ_) return l->localZ_ < r->localZ_;
        return l->arrival_ < r->arrival_;
    });
    // Each copy already carries its z order from copyPropertiesTo(), and adding in this order
    // gives it a matching new arrival number.
    for (Node* c : order) copy->addChild(c->clone());
    return copy;
}

}  // namespace engine
