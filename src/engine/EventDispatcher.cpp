#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace engine {

struct EventDispatcher::Entry {
    ListenerId id = 0;
    TouchListenerPtr touch;
    KeyListenerPtr key;
    Node* node = nullptr;
    int priority = 0;  // fixed priority; 0 for scene-graph listeners
    uint64_t seq = 0;
    uint64_t rank = 0;  // drawing order of the node at the current touch
    bool removed = false;
};

struct EventDispatcher::Active {
    Touch touch;
    std::vector<ListenerId> claimers;
};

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
    for (auto& e : entries_)
        if (l && e->touch == l && !e->removed) {
            e->removed = true;
            needCompact_ = true;
        }
    compact();
}

void EventDispatcher::removeKeyListener(const KeyListenerPtr& l) {
    for (auto& e : entries_)
        if (l && e->key == l && !e->removed) {
            e->removed = true;
            needCompact_ = true;
        }
    compact();
}

void EventDispatcher::removeListenersForNode(const Node* node) {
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
    active_.clear();
    compact();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->removed; }));
}

void EventDispatcher::compact() {
    if (dispatching_ > 0 || !needCompact_) return;
    needCompact_ = false;
    std::erase_if(entries_, [](auto& e) { return e->removed; });
}

void EventDispatcher::sortTouchListeners(std::vector<Entry*>& out) {
    // Drawing order of the visible running tree, for the scene-graph listeners.
    std::unordered_map<const Node*, uint64_t> rank;
    bool anyGraph = std::any_of(entries_.begin(), entries_.end(),
                                [](auto& e) { return e->touch && e->node && !e->removed; });
    if (anyGraph) {
        if (Scene* scene = director().getRunningScene()) {
            uint64_t next = 1;
            auto walk = [&](auto&& self, Node* n) -> void {
                if (!n->isVisible()) return;
                n->sortAllChildren();
                auto& kids = n->getChildren();
                size_t i = 0;
                for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) self(self, kids[i].get());
                rank[n] = next++;
                for (; i < kids.size(); ++i) self(self, kids[i].get());
            };
            walk(walk, scene);
        }
    }
    out.clear();
    for (auto& e : entries_) {
        if (e->removed || !e->touch) continue;
        if (e->node) {
            auto it = rank.find(e->node);
            if (it == rank.end() || !e->node->isRunning()) continue;
            e->rank = it->second;
        }
        out.push_back(e.get());
    }
    auto band = [](const Entry* e) { return e->node ? 1 : (e->priority < 0 ? 0 : 2); };
    std::stable_sort(out.begin(), out.end(), [&](const Entry* l, const Entry* r) {
        int bl = band(l), br = band(r);
        if (bl != br) return bl < br;
        if (bl == 1) {
            if (l->rank != r->rank) return l->rank > r->rank;  // topmost first
        } else if (l->priority != r->priority) {
            return l->priority < r->priority;
        }
        return l->seq < r->seq;
    });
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
        if (e->removed || !e->touch->isEnabled() || !e->touch->onTouchBegan) continue;
        // Keep the listener alive through its own removal.
        TouchListenerPtr l = e->touch;
        if (!l->onTouchBegan(a.touch)) continue;
        a.claimers.push_back(e->id);
        if (l->isSwallowTouches()) break;
    }
    if (!a.claimers.empty()) active_.push_back(std::move(a));
    --dispatching_;
    compact();
}

void EventDispatcher::deliver(int id, Vec2 p, Phase phase) {
    Director::BusyScope busy;
    auto it = std::find_if(active_.begin(), active_.end(), [&](auto& a) { return a.touch.id == id; });
    if (it == active_.end()) return;
    Active a = *it;
    if (phase != Phase::MOVED) active_.erase(it);
    a.touch.previous = a.touch.location;
    a.touch.location = p;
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
    while (!active_.empty()) {
        auto t = active_.front().touch;
        deliver(t.id, t.location, Phase::CANCELLED);
    }
}

void EventDispatcher::keyPressed(KeyCode k) {
    Director::BusyScope busy;
    ++dispatching_;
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
