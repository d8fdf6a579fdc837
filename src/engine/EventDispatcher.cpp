/*
 * Routes touches and keys to registered listeners. Each registration is an entry in entries_, kept
 * in registration order; a touch start sorts the touch entries into delivery order, and the
 * listeners that claim it are remembered by id in active_ so that its later events go straight to
 * them. Callbacks may add or remove listeners while entries are in use, so removal just flags an
 * entry, and compact() erases flagged entries once the outermost dispatch has ended.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cstdint>

#include "engine/Director.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace engine {

// One registration, with either touch or key set. Held by unique_ptr, so its address stays the
// same when a callback adds listeners and entries_ reallocates.
struct EventDispatcher::Entry {
    ListenerId id = 0;
    TouchListenerPtr touch;
    KeyListenerPtr key;
    Node* node = nullptr;
    int priority = 0;  // fixed priority; 0 for scene-graph listeners
    uint64_t seq = 0;
    bool removed = false;
};

// A claimed touch in progress. Claimers are kept as ids, not pointers, since an entry may be
// erased between two events of the touch.
struct EventDispatcher::Active {
    Touch touch;
    std::vector<ListenerId> claimers;
};

// Constructor and destructor are defined here because entries_ and active_ need the complete Entry
// and Active types to be destroyed.
EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

ListenerId EventDispatcher::addTouchListenerWithSceneGraphPriority(const TouchListenerPtr& l, Node* node) {
    if (!l || !node) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->touch = l;
    e->node = node;
    e->seq = nextSeq_++;
    node->markOwnsListeners();
    // The id is read before the move, which leaves e null.
    ListenerId id = e->id;
    entries_.push_back(std::move(e));
    return id;
}

ListenerId EventDispatcher::addTouchListenerWithFixedPriority(const TouchListenerPtr& l, int priority) {
    if (!l) return 0;
    if (priority == 0) {
        platform::log("events: fixed priority 0 is the scene graph's; listener refused");
        return 0;
    }
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->touch = l;
    e->priority = priority;
    e->seq = nextSeq_++;
    ListenerId id = e->id;
    entries_.push_back(std::move(e));
    return id;
}

ListenerId EventDispatcher::addKeyListener(const KeyListenerPtr& l, Node* node) {
    if (!l) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->key = l;
    e->node = node;
    e->seq = nextSeq_++;
    if (node) node->markOwnsListeners();
    ListenerId id = e->id;
    entries_.push_back(std::move(e));
    return id;
}

EventDispatcher::Entry* EventDispatcher::find(ListenerId id) const {
    // Flagged entries count as gone, so a listener removed by an earlier callback is skipped at
    // once, even before compact() runs.
    for (auto& e : entries_)
        if (e->id == id && !e->removed) return e.get();
    return nullptr;
}

void EventDispatcher::removeListener(ListenerId id) {
    if (Entry* e = find(id)) {
        e->removed = true;
        needCompact_ = true;
    }
    compact();
}

void EventDispatcher::removeTouchListener(const TouchListenerPtr& l) {
    // Removes every registration of this listener. Null has to match nothing, because key entries
    // hold a null touch pointer.
    for (auto& e : entries_)
        if (l && e->touch == l && !e->removed) {
            e->removed = true;
            needCompact_ = true;
        }
    compact();
}

void EventDispatcher::removeKeyListener(const KeyListenerPtr& l) {
    // Null has to match nothing here too, since touch entries hold a null key pointer.
    for (auto& e : entries_)
        if (l && e->key == l && !e->removed) {
            e->removed = true;
            needCompact_ = true;
        }
    compact();
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    // Fixed-priority and unbound key entries have a null node, so a null argument would otherwise
    // remove them.
    if (!node) return;
    for (auto& e : entries_)
        if (e->node == node && !e->removed) {
            e->removed = true;
            needCompact_ = true;
        }
    compact();
}

void EventDispatcher::removeAll() {
    for (auto& e : entries_) e->removed = true;
    needCompact_ = true;
    // Touches in progress are forgotten without a cancelled event, unlike in cancelAllTouches().
    active_.clear();
    compact();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->removed; }));
}

void EventDispatcher::compact() {
    // During a dispatch the callers hold raw Entry pointers or indexes into entries_, so nothing
    // may be erased until the outermost one has brought the count back to 0.
    if (dispatching_ > 0 || !needCompact_) return;
    needCompact_ = false;
    std::erase_if(entries_, [](auto& e) { return e->removed; });
}

namespace {

// The nodes of one listener sort: the listeners' nodes and their ancestors, in a table open by the
// node's address (kept between sorts, so a sort allocates nothing once it has grown), each with
// the first of its listeners.
class SortMarks {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // A free slot has a null node. A marked ancestor without listeners of its own keeps first at
    // kNone.
    struct Slot {
        const Node* node = nullptr;
        uint32_t first = kNone;
    };
    void reset(size_t nodes) {
        // The size stays a power of two, as mask_ needs, and at least twice the expected nodes: 20
        // listeners ask for 80 nodes, giving 256 slots. The table never shrinks.
        size_t cap = 64;
        while (cap < nodes * 2) cap <<= 1;
        if (slots_.size() < cap) slots_.resize(cap);
        cap = slots_.size();
        std::fill(slots_.begin(), slots_.end(), Slot{});
        mask_ = cap - 1;
        used_ = 0;
    }
    // The node's slot, made when `add` (null when it is not marked and not `add`). A slot made may
    // move the others.
    Slot* at(const Node* n, bool add, bool* fresh = nullptr) {
        // Keeps the table at most half full, so that probing reaches a free slot and ends.
        if (add && (used_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = place(n);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.node == n) return &s;
            if (!s.node) {
                if (!add) return nullptr;
                s.node = n;
                ++used_;
                if (fresh) *fresh = true;
                return &s;
            }
        }
    }

private:
    size_t place(const Node* n) const { return (uintptr_t(n) >> 4) * 0x9E3779B97F4A7C15ull & mask_; }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        // After the swap old holds the former slots and slots_ the empty, doubled table. Positions
        // depend on mask_, so each entry is placed anew.
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (!s.node) continue;
            size_t i = place(s.node);
            while (slots_[i].node) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0, used_ = 0;
};

}  // namespace

void EventDispatcher::sortTouchListeners(std::vector<Entry*>& out) {
    // Fixed priorities below 0, then the scene-graph listeners topmost first, then fixed
    // priorities above 0. The graph's order is the drawing order of the visible running tree,
    // found by walking only the listeners' nodes and their ancestors, not the whole scene (a game
    // scene holds thousands of nodes, a few hundred of them listening).
    static SortMarks marks;
    static std::vector<uint32_t> next;
    static std::vector<const SortMarks::Slot*> drawn;
    out.clear();
    // Sizes the table from the number of node-bound touch entries, guessing four marked nodes for
    // each; a low guess is made up for by grow().
    size_t graph = 0;
    for (auto& e : entries_)
        if (e->touch && e->node && !e->removed) ++graph;
    marks.reset(graph * 4);
    next.assign(entries_.size(), SortMarks::kNone);
    // Each node's listeners in registration order (entries_ is in it): linked from the last back.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = *entries_[i];
        if (!e.touch || !e.node || e.removed) continue;
        bool fresh = false;
        SortMarks::Slot* s = marks.at(e.node, true, &fresh);
        // Puts entry i at the head of its node's list: entries 2 and 5 on one node end as first =
        // 2, next[2] = 5. This must come before the ancestors are added, since that may move the
        // slot.
        next[i] = s->first;
        s->first = uint32_t(i);
        // A node already marked has its ancestors marked as well, so climbing is needed just for a
        // fresh one and stops at the first marked ancestor.
        if (fresh)
            for (const Node* n = e.node->getParent(); n;) {
                bool up = false;
                marks.at(n, true, &up);
                if (!up) break;
                n = n->getParent();
            }
    }
    drawn.clear();
    Scene* scene = director().getRunningScene();
    // An unmarked scene means that no listener's node lies below it, and the walk is skipped.
    if (scene && graph && marks.at(scene, false)) {
        // Follows the order of Node::visit: children with negative z, the node itself, then the
        // others. A hidden node ends its branch. Nothing is added to the table from here on, so
        // the slot pointers in drawn stay valid.
        auto walk = [&](auto&& self, Node* n) -> void {
            if (!n->isVisible()) return;
            n->sortAllChildren();
            auto& kids = n->getChildren();
            size_t i = 0;
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
                if (marks.at(kids[i].get(), false)) self(self, kids[i].get());
            drawn.push_back(marks.at(n, false));
            for (; i < kids.size(); ++i)
                if (marks.at(kids[i].get(), false)) self(self, kids[i].get());
        };
        walk(walk, scene);
    }
    auto fixed = [&](bool below) {
        const size_t from = out.size();
        for (auto& e : entries_)
            if (e->touch && !e->node && !e->removed && (e->priority < 0) == below) out.push_back(e.get());
        // Sorts just the part appended by this call, leaving what is already in out alone.
        // Priorities 5, 2, 5 become 2, 5, 5, with the two fives in registration order.
        std::stable_sort(out.begin() + std::ptrdiff_t(from), out.end(),
                         [](const Entry* l, const Entry* r) { return l->priority < r->priority; });
    };
    fixed(true);
    // Last drawn is topmost, so the list is read backwards: scene, A, B gives B, A, scene.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        for (uint32_t i = (*it)->first; i != SortMarks::kNone; i = next[i])
            if (entries_[i]->node->isRunning()) out.push_back(entries_[i].get());
    fixed(false);
}

void EventDispatcher::touchBegan(int id, Vec2 p) {
    Director::BusyScope busy;
    // A touch id that begins again without having ended: the old one is cancelled first.
    for (auto& a : active_)
        if (a.touch.id == id) {
            deliver(id, a.touch.location, Phase::CANCELLED);
            break;
        }
    ++dispatching_;
    std::vector<Entry*> order;
    sortTouchListeners(order);
    Active a;
    a.touch.id = id;
    a.touch.location = a.touch.previous = a.touch.start = p;
    for (Entry* e : order) {
        // Checked at delivery because an earlier callback of this touch may have removed or
        // disabled the listener.
        if (e->removed || !e->touch->isEnabled() || !e->touch->onTouchBegan) continue;
        // Keep the listener alive through its own removal.
        TouchListenerPtr l = e->touch;
        if (!l->onTouchBegan(a.touch)) continue;
        a.claimers.push_back(e->id);
        if (l->isSwallowTouches()) break;
    }
    // A touch nobody claimed is not stored, and deliver() ignores its later events.
    if (!a.claimers.empty()) active_.push_back(std::move(a));
    // The count goes down first, as compact() does nothing while it is above 0.
    --dispatching_;
    compact();
}

void EventDispatcher::deliver(int id, Vec2 p, Phase phase) {
    Director::BusyScope busy;
    auto it = std::find_if(active_.begin(), active_.end(), [&](auto& a) { return a.touch.id == id; });
    if (it == active_.end()) return;
    // Works on a copy, because callbacks may begin or cancel touches and so change active_.
    Active a = *it;
    // An ending touch leaves active_ before its callbacks run, so a callback that cancels all
    // touches cannot end it a second time.
    if (phase != Phase::MOVED) active_.erase(it);
    // A touch at (10, 10) that moves to (15, 10) gets previous (10, 10) and a delta of (5, 0).
    a.touch.previous = a.touch.location;
    a.touch.location = p;
    // Stored before the callbacks, which may invalidate the iterator.
    if (phase == Phase::MOVED) it->touch = a.touch;
    ++dispatching_;
    for (ListenerId lid : a.claimers) {
        Entry* e = find(lid);
        if (!e || !e->touch->isEnabled()) continue;
        TouchListenerPtr l = e->touch;
        auto& fn = phase == Phase::MOVED ? l->onTouchMoved
                   : phase == Phase::ENDED ? l->onTouchEnded : l->onTouchCancelled;
        if (fn) fn(a.touch);
    }
    --dispatching_;
    compact();
}

void EventDispatcher::touchMoved(int id, Vec2 p) { deliver(id, p, Phase::MOVED); }
void EventDispatcher::touchEnded(int id, Vec2 p) { deliver(id, p, Phase::ENDED); }
void EventDispatcher::touchCancelled(int id, Vec2 p) { deliver(id, p, Phase::CANCELLED); }

void EventDispatcher::cancelAllTouches() {
    // Starts over from the front each time, since callbacks may change the list. The touch is
    // copied because deliver() erases its entry.
    while (!active_.empty()) {
        auto t = active_.front().touch;
        deliver(t.id, t.location, Phase::CANCELLED);
    }
}

void EventDispatcher::keyPressed(KeyCode k) {
    Director::BusyScope busy;
    ++dispatching_;
    // Keys go out in registration order and nothing swallows them. The count is taken up front, so
    // a listener added by a callback waits for the next key.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (e->removed || !e->key || !e->key->onKeyPressed) continue;
        if (e->node && !e->node->isRunning()) continue;
        KeyListenerPtr l = e->key;
        l->onKeyPressed(k);
    }
    --dispatching_;
    compact();
}

void EventDispatcher::keyReleased(KeyCode k) {
    Director::BusyScope busy;
    ++dispatching_;
    // The same fixed count as in keyPressed(); entries cannot shrink below it while dispatching_
    // is above 0.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (e->removed || !e->key || !e->key->onKeyReleased) continue;
        if (e->node && !e->node->isRunning()) continue;
        KeyListenerPtr l = e->key;
        l->onKeyReleased(k);
    }
    --dispatching_;
    compact();
}

}  // namespace engine
