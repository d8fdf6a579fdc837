#include "app/net/EventBus.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/Log.h"

EventBus::EventBus() = default;

EventBus::~EventBus() {
    for (Frame* f = frames_; f; f = f->outer) f->busGone = true;
}

void EventName::assign(std::string_view text) {
    if (text.size() <= kInline) {
        // The text may be this name's own (a name assigned from a part of itself).
        std::memmove(inline_, text.data(), text.size());
        inline_[text.size()] = '\0';
        long_.clear();
    } else {
        long_.assign(text);
    }
    size_ = text.size();
}

namespace {
// The letters a-z of the text become A-Z (nothing is written when it has none).
void upperCaseAscii(char* p, size_t size) {
    if (!EventBus::hasLowerCase({p, size})) return;
    for (size_t i = 0; i < size; ++i)
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
}
}  // namespace

void EventName::upperCase() { upperCaseAscii(mutableData(), size_); }

const platform::Json& EventFields::emptyObject() {
    static const platform::Json empty = platform::Json::object();
    return empty;
}

bool EventBus::hasLowerCase(std::string_view name) {
    // Names are mostly upper case already: eight letters at a time are tested for any of a-z
    // (a byte above 0x7F never counts as one).
    constexpr uint64_t kOnes = ~uint64_t(0) / 255, kLow7 = kOnes * 127, kHigh = kOnes * 128;
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, name.data() + i, 8);
        const uint64_t low = x & kLow7;
        if (((kOnes * (127 + 'z' + 1) - low) & ~x & (low + kOnes * (127 - ('a' - 1))) & kHigh) != 0) return true;
    }
    for (; i < name.size(); ++i)
        if (name[i] >= 'a' && name[i] <= 'z') return true;
    return false;
}

void EventBus::upperCase(std::string& name) { upperCaseAscii(name.data(), name.size()); }

ListenerHandle EventBus::addEventListener(std::string_view name, Listener listener, std::string tag) {
    if (name.empty()) {
        platform::log("event bus: a listener needs an event name; not subscribed");
        return 0;
    }
    if (!listener) {
        platform::log("event bus: empty listener for {}; not subscribed", name);
        return 0;
    }
    std::string key(name);
    upperCase(key);
    const ListenerHandle handle = ++counter_;
    byName_[key].push_back(Entry{handle, std::move(listener), std::move(tag)});
    handles_.emplace(handle, std::move(key));
    return handle;
}

void EventBus::dispatchEvent(std::string_view name) {
    Event e(name);
    dispatchEvent(e);
}

void EventBus::dispatchEvent(std::string_view name, platform::Json fields) {
    Event e(name, std::move(fields));
    dispatchEvent(e);
}

void EventBus::dispatchEvent(Event& event) {
    if (event.name.empty()) event.name = "NIL";
    // The name dispatched last is upper case already: an equal one needs no upper-casing.
    if (!lastEntries_ || event.name != lastName_) {
        event.name.upperCase();
        auto it = byName_.find(std::string_view(event.name));
        if (it == byName_.end()) return;
        lastName_ = it->first;
        lastEntries_ = &it->second;
    }
    // The deque is not erased while a dispatch runs (compaction waits for depth 0), so the
    // reference stays good; entries added now sit past `count` and are not called.
    auto& entries = *lastEntries_;
    const size_t count = entries.size();
    event.target = this;
    event.stopped_ = false;
    // A listener may end the bus itself (a return to login rebuilds the network client); from
    // then on nothing of it may be touched. The running frames hear of it from the destructor.
    LifeWatch watch(*this);
    ++depth_;
    for (size_t k = 0; k < count; ++k) {
        Entry& entry = entries[k];
        if (entry.removed) continue;
        if (!entry.tag.empty() || !event.tag.empty()) event.tag = entry.tag;
        try {
            entry.listener(event);
        } catch (const std::exception& e) {
            if (watch.busGone()) return;
            reportError(event.name.str(), e.what());
        } catch (...) {
            if (watch.busGone()) return;
            reportError(event.name.str(), "unknown error");
        }
        if (watch.busGone()) return;
        if (event.stopped_) break;
    }
    if (--depth_ == 0 && dirty_) compact();
}

void EventBus::reportError(const std::string& name, const std::string& what) {
    if (errorHook_) {
        try {
            errorHook_(name, what);
            return;
        } catch (...) {
        }
    }
    platform::log("event bus: a listener of {} failed: {}", name, what);
}

void EventBus::removeEventListener(ListenerHandle handle) {
    auto h = handles_.find(handle);
    if (h == handles_.end()) return;
    auto it = byName_.find(std::string_view(h->second));
    handles_.erase(h);
    if (it == byName_.end()) return;
    for (auto& entry : it->second) {
        if (entry.handle != handle) continue;
        entry.removed = true;
        // The listener may be the one running; it is released at compaction.
        break;
    }
    dirty_ = true;
    if (depth_ == 0) compact();
}

void EventBus::removeAllEventListeners() {
    handles_.clear();
    if (depth_ == 0) {
        lastEntries_ = nullptr;
        byName_.clear();
        dirty_ = false;
        return;
    }
    for (auto& [name, entries] : byName_)
        for (auto& entry : entries) entry.removed = true;
    dirty_ = true;
}

void EventBus::compact() {
    dirty_ = false;
    lastEntries_ = nullptr;
    for (auto it = byName_.begin(); it != byName_.end();) {
        std::erase_if(it->second, [](const Entry& e) { return e.removed; });
        if (it->second.empty())
            it = byName_.erase(it);
        else
            ++it;
    }
}

size_t EventBus::listenerCount(std::string_view name) const {
    std::string key(name);
    upperCase(key);
    auto it = byName_.find(std::string_view(key));
    if (it == byName_.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](const Entry& e) { return !e.removed; }));
}

void ListenerGroup::State::endAll() {
    auto subsNow = std::move(subs);
    subs.clear();
    if (busAlive.expired()) return;
    for (auto& [name, handle] : subsNow) bus->removeEventListener(handle);
}

ListenerGroup::ListenerGroup(EventBus& bus) : state_(std::make_shared<State>(State{&bus, bus.lifeToken(), {}})) {}

ListenerGroup::ListenerGroup(EventBus& bus, engine::Node* node) : ListenerGroup(bus) {
    if (!node) return;
    node_ = engine::NodeRef(node);
    std::weak_ptr<State> weak = state_;
    exitHook_ = node->addExitCallback([weak] {
        if (auto s = weak.lock()) s->endAll();
    });
}

ListenerGroup::~ListenerGroup() {
    state_->endAll();
    if (exitHook_)
        if (auto node = node_.lock()) node->removeExitCallback(exitHook_);
}

ListenerGroup& ListenerGroup::addEventListener(std::string_view name, Listener listener, std::string tag) {
    if (state_->busAlive.expired()) {
        platform::log("event bus: {} not subscribed, the bus is gone", name);
        return *this;
    }
    const ListenerHandle h = state_->bus->addEventListener(name, std::move(listener), std::move(tag));
    if (h) state_->subs.emplace_back(std::string(name), h);
    return *this;
}

void ListenerGroup::removeAllEventListeners() { state_->endAll(); }
