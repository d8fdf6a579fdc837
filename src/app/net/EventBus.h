#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "platform/Json.h"

#include <fmt/format.h>

class EventBus;

// The name of an event. Names are short constants: up to kInline bytes are kept in place, so an
// event needs no allocation for its name; a longer one goes to the heap.
class EventName {
public:
    static constexpr size_t kInline = 39;

    EventName() = default;
    EventName(std::string_view text) { assign(text); }
    EventName(const char* text) { assign(text); }
    EventName(const std::string& text) { assign(text); }
    EventName(const EventName& other) { assign(other.view()); }
    EventName& operator=(const EventName& other) {
        if (this != &other) assign(other.view());
        return *this;
    }
    EventName& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    EventName& operator=(const char* text) { return *this = std::string_view(text); }
    EventName& operator=(const std::string& text) { return *this = std::string_view(text); }

    std::string_view view() const { return {data(), size_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    const char* data() const { return size_ <= kInline ? inline_ : long_.data(); }
    const char* c_str() const { return data(); }
    size_t size() const { return size_; }
    size_t length() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size_; }
    // The letters a-z become A-Z.
    void upperCase();

    friend bool operator==(const EventName& a, const EventName& b) { return a.view() == b.view(); }
    friend bool operator==(const EventName& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const EventName& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const EventName& a, const std::string& b) { return a.view() == b; }
    friend auto operator<=>(const EventName& a, const EventName& b) { return a.view() <=> b.view(); }
    friend auto operator<=>(const EventName& a, std::string_view b) { return a.view() <=> b; }
    friend std::string operator+(const EventName& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const EventName& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const EventName& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const EventName& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const char* a, const EventName& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const std::string& a, const EventName& b) { return std::string(a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const EventName& n) { return out << n.view(); }
    friend void to_json(platform::Json& j, const EventName& n) { j = n.str(); }

private:
    void assign(std::string_view text);
    char* mutableData() { return size_ <= kInline ? inline_ : long_.data(); }

    size_t size_ = 0;
    char inline_[kInline + 1] = {};
    std::string long_;
};

// The fields of an event: a JSON value, an empty object until first written, so an event raised
// without fields needs no allocation. Fields given (any value, null too) are kept as given, so
// reads behave as on the value itself.
class EventFields {
public:
    using Json = platform::Json;

    EventFields() = default;
    EventFields(Json fields) : json_(std::move(fields)), made_(true) {}
    EventFields& operator=(Json fields) {
        json_ = std::move(fields);
        made_ = true;
        return *this;
    }

    // The value; made (an empty object) on the first writable access.
    Json& json() {
        if (!made_) {
            json_ = Json::object();
            made_ = true;
        }
        return json_;
    }
    const Json& json() const { return made_ ? json_ : emptyObject(); }
    operator Json&() { return json(); }
    operator const Json&() const { return json(); }
    // Whether the value was given or written (false: still the shared empty object).
    bool made() const { return made_; }

    template <class Key>
    Json& operator[](Key&& key) {
        return json()[std::forward<Key>(key)];
    }
    template <class Key>
    const Json& operator[](Key&& key) const {
        return json()[std::forward<Key>(key)];
    }
    template <class Key>
    Json& at(Key&& key) {
        return json().at(std::forward<Key>(key));
    }
    template <class Key>
    const Json& at(Key&& key) const {
        return json().at(std::forward<Key>(key));
    }
    template <class Key, class Default>
    auto value(Key&& key, Default&& fallback) const {
        return json().value(std::forward<Key>(key), std::forward<Default>(fallback));
    }
    template <class Key>
    bool contains(Key&& key) const {
        return json().contains(std::forward<Key>(key));
    }
    template <class T>
    T get() const {
        return json().template get<T>();
    }
    // No begin/end on purpose: JSON would take anything with them for an array of its values.
    // Iterate items() or json().
    auto items() { return json().items(); }
    auto items() const { return json().items(); }
    size_t size() const { return json().size(); }
    bool empty() const { return json().empty(); }
    bool is_object() const { return json().is_object(); }
    bool is_array() const { return json().is_array(); }
    bool is_null() const { return json().is_null(); }
    std::string dump(int indent = -1) const { return json().dump(indent); }

    friend bool operator==(const EventFields& a, const Json& b) { return a.json() == b; }
    friend bool operator==(const EventFields& a, const EventFields& b) { return a.json() == b.json(); }
    friend std::ostream& operator<<(std::ostream& out, const EventFields& f) { return out << f.json(); }
    // A JSON value built from the fields is a copy of their value (never an array of them).
    friend void to_json(Json& j, const EventFields& f) { j = f.json(); }

private:
    static const Json& emptyObject();
    Json json_;
    bool made_ = false;
};

// An event: a name plus free fields. During a dispatch the bus upper-cases the name and sets
// `target` (the bus) and `tag` (the tag of the listener being called); raisers therefore keep
// their own data out of those two names.
struct Event {
    Event() = default;
    Event(std::string_view eventName) : name(eventName) {}
    Event(std::string_view eventName, platform::Json fields) : name(eventName), data(std::move(fields)) {}

    EventName name;
    EventFields data;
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
    // Without fields the event reads as an empty object and allocates nothing for them.
    void dispatchEvent(std::string_view name);
    void dispatchEvent(std::string_view name, platform::Json fields);
    void removeEventListener(ListenerHandle handle);
    void removeAllEventListeners();

    size_t listenerCount() const { return handles_.size(); }
    size_t listenerCount(std::string_view name) const;

    void setErrorHook(ErrorHook hook) { errorHook_ = std::move(hook); }

    // Alive as long as the bus: groups test it before they unsubscribe.
    std::weak_ptr<void> lifeToken() const { return life_; }

    static void upperCase(std::string& name);
    // Whether a name holds any of a-z.
    static bool hasLowerCase(std::string_view name);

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
    std::string_view lastName_;  // the map's key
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

template <>
struct fmt::formatter<EventName> : fmt::formatter<std::string_view> {
    auto format(const EventName& n, format_context& ctx) const { return formatter<std::string_view>::format(n.view(), ctx); }
};
