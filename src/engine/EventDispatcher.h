#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Node;

// One finger (or the mouse) in design points.
struct Touch {
    int id = 0;
    Vec2 location;       // now
    Vec2 previous;       // at the previous event of this touch
    Vec2 start;          // where it began
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
    Vec2 getDelta() const { return location - previous; }
};

// A single-touch listener. onTouchBegan returns true to claim the touch: only claimers get its
// moved / ended / cancelled events. A swallowing claimer stops the touch from reaching the
// listeners after it; a non-swallowing one lets it pass on. A listener without onTouchBegan
// never claims and never swallows.
class TouchListener {
public:
    static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }

    std::function<bool(const Touch&)> onTouchBegan;
    std::function<void(const Touch&)> onTouchMoved;
    std::function<void(const Touch&)> onTouchEnded;
    std::function<void(const Touch&)> onTouchCancelled;

    void setSwallowTouches(bool v) { swallow_ = v; }
    bool isSwallowTouches() const { return swallow_; }
    // A disabled listener gets nothing (its claimed touches end silently for it).
    void setEnabled(bool v) { enabled_ = v; }
    bool isEnabled() const { return enabled_; }

private:
    bool swallow_ = false;
    bool enabled_ = true;
};
using TouchListenerPtr = std::shared_ptr<TouchListener>;

enum class KeyCode { BACK, MENU, OTHER };

class KeyListener {
public:
    static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};
using KeyListenerPtr = std::shared_ptr<KeyListener>;

// Handle of a registration; 0 is "none".
using ListenerId = uint64_t;

// Delivers touches and keys.
//
// Touch order: fixed-priority listeners below 0 (lowest first), then listeners with scene-graph
// priority (the node drawn on top first), then fixed-priority listeners above 0 (lowest first).
// Equal priorities keep their registration order. A touch listener with scene-graph priority
// gets no touches while its node is off-stage or hidden (itself or an ancestor); a key listener
// bound to a node gets no keys while the node is off-stage. Node-bound listeners end when the
// node is cleaned up or destroyed.
// Adding and removing listeners inside a callback is safe; a listener added during a touch
// sees the next touch.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addTouchListenerWithSceneGraphPriority(const TouchListenerPtr& l, Node* node);
    // Priority 0 belongs to the scene graph and is refused.
    ListenerId addTouchListenerWithFixedPriority(const TouchListenerPtr& l, int priority);
    ListenerId addKeyListener(const KeyListenerPtr& l, Node* node = nullptr);
    void removeListener(ListenerId id);
    void removeTouchListener(const TouchListenerPtr& l);
    void removeKeyListener(const KeyListenerPtr& l);
    void removeListenersForNode(const Node* node);
    void removeAll();
    size_t listenerCount() const;

    // Input, in design points. The backend and tests feed these.
    void touchBegan(int id, Vec2 p);
    void touchMoved(int id, Vec2 p);
    void touchEnded(int id, Vec2 p);
    void touchCancelled(int id, Vec2 p);
    // Cancels every touch in progress (a scene change, the app going to the background).
    void cancelAllTouches();
    void keyPressed(KeyCode k);
    void keyReleased(KeyCode k);

private:
    struct Entry;
    struct Active;
    enum class Phase { MOVED, ENDED, CANCELLED };
    void deliver(int id, Vec2 p, Phase phase);
    void compact();
    void sortTouchListeners(std::vector<Entry*>& out);
    Entry* find(ListenerId id) const;

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Active> active_;
    ListenerId nextId_ = 1;
    uint64_t nextSeq_ = 0;
    int dispatching_ = 0;
    bool needCompact_ = false;
};

}  // namespace engine
