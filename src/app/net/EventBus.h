#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "platform/Json.h"

class EventBus;

// An event: a name plus free fields. During a dispatch the bus upper-cases the name and sets
// `target` (the bus) and `tag` (the tag of the listener being called); raisers therefore keep
// their own data out of those two names.
struct Event {
    Event() = default;
    Event(std::string_view eventName, platform::Json fields = platform::Json::object())
        : name(eventName), data(std::move(fields)) {}

    std::string name;
    platform::Json data = platform::Json::object();
    EventBus* target = nullptr;
    std::string tag;

    platform::Json& operator[](const std::string& key) { return data[key]; }
    // Ends the dispatch after the current listener.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

private:
    friend class EventBus;
    bool stopped_ = false;
};

using ListenerHandle = uint64_t;  // 0 is "none"; handles count from 1 and are never reused
using Listener = std::function<void(Event&)>;

// The client's one event bus (the network client is it). Listeners of a name are called in the
// order they subscribed; one added during a dispatch is not called by that dispatch, one removed
// before its turn is skipped. A listener that throws is reported through the error hook and the
// dispatch goes on with the next listener. Dispatches nest.
class EventBus {
public:
    // Receives the event name and the error text of a listener that threw.
    using ErrorHook = std::function<void(const std::string& eventName, const std::string& what)>;

    EventBus();
    virtual ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Subscribes; returns 0 and logs when the name is empty.
    ListenerHandle addEventListener(std::string_view name, Listener listener, std::string tag = {});
    void dispatchEvent(Event& event);
    void dispatchEvent(std::string_view name, platform::Json fields = platform::Json::object());
    void removeEventListener(ListenerHandle handle);
    void removeAllEventListeners();

    size_t listenerCount() const { return handles_.size(); }
    size_t listenerCount(std::string_view name) const;

    void setErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }

    // Alive as long as the bus: groups test it before they unsubscribe.
    std::weak_ptr<void> lifeToken() const { return life_; }

    static void upperCase(std::string& name);

protected:
    // One running dispatch or other work on the bus; the bus marks every running one when it
    // is destroyed under them.
    struct Frame {
        Frame* outer;
        bool busGone = false;
    };
    // Work on the bus that must learn whether a callee destroyed the bus (a return to login
    // rebuilds the network client), learnt from the bus's destructor. Watches nest as calls do.
    class LifeWatch {
    public:
        explicit LifeWatch(EventBus& bus) : bus_(bus), frame_{bus.frames_} { bus.frames_ = &frame_; }
        ~LifeWatch() {
            if (!frame_.busGone) bus_.frames_ = frame_.outer;
        }
        LifeWatch(const LifeWatch&) = delete;
        LifeWatch& operator=(const LifeWatch&) = delete;
        bool busGone() const { return frame_.busGone; }

    private:
        EventBus& bus_;
        Frame frame_;
    };

private:
    struct Entry {
        ListenerHandle handle;
        Listener listener;
        std::string tag;
        bool removed = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void compact();
    void reportError(const std::string& name, const std::string& what);

    // A deque keeps entries in place while a listener subscribes during the dispatch.
    std::unordered_map<std::string, std::deque<Entry>, Hash, std::equal_to<>> byName_;
    std::unordered_map<ListenerHandle, std::string> handles_;
    ListenerHandle counter_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
    ErrorHook errorHook_;
    Frame* frames_ = nullptr;  // innermost running dispatch
    // The entries of the name dispatched last (map nodes stay put until erased; compaction and
    // clearing forget it), so a run of one event skips the hashing.
    std::string lastName_;
    std::deque<Entry>* lastEntries_ = nullptr;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The subscriptions of one owner (a screen or a manager), ended together: by
// removeAllEventListeners, when the group is destroyed, and, for a group bound to a node, when
// that node leaves the scene. A bus destroyed first (a reload) leaves nothing to end.
class ListenerGroup {
public:
    explicit ListenerGroup(EventBus& bus);
    ListenerGroup(EventBus& bus, engine::Node* node);
    ~ListenerGroup();
    ListenerGroup(const ListenerGroup&) = delete;
    ListenerGroup& operator=(const ListenerGroup&) = delete;

    // Subscribes on the bus and returns the group, so calls chain.
    ListenerGroup& addEventListener(std::string_view name, Listener listener, std::string tag = {});
    void removeAllEventListeners();
    size_t size() const { return state_->subs.size(); }

private:
    struct State {
        EventBus* bus;
        std::weak_ptr<void> busAlive;
        std::vector<std::pair<std::string, ListenerHandle>> subs;
        void endAll();
    };
    std::shared_ptr<State> state_;
    engine::NodeRef node_;
    engine::HookId exitHook_ = 0;
};
