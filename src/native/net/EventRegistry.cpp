/*
 * The code links numeric event ids to callbacks in two steps, id to name and name to function, and
 * runs the function found. raise takes both steps and call only the second; both end in invoke,
 * which keeps exceptions from reaching the caller. Since a callback may change the registry while
 * it runs, names and functions are copied before the call. The arg functions read the loosely
 * typed arguments on the callback's side.
 */
#include "native/net/EventRegistry.h"

#include <exception>

#include "platform/Log.h"

namespace native {

namespace {
// Null for an index past the end as well as for another type, so the readers below need one test.
template <typename T>
const T* argAt(NativeArgs args, size_t index) {
    return index < args.size() ? std::get_if<T>(&args[index]) : nullptr;
}
}  // namespace

int64_t argInt(NativeArgs args, size_t index) {
    if (const auto* v = argAt<int64_t>(args, index)) return *v;
    // The fraction is cut off: 2.9 reads as 2.
    if (const auto* v = argAt<double>(args, index)) return static_cast<int64_t>(*v);
    if (const auto* v = argAt<bool>(args, index)) return *v ? 1 : 0;
    return 0;
}

double argNumber(NativeArgs args, size_t index) {
    if (const auto* v = argAt<double>(args, index)) return *v;
    // Falls back to the integer reading, so a true flag gives 1.0.
    return static_cast<double>(argInt(args, index));
}

// The view points into the argument itself; copy it to keep the text after the callback returns.
std::string_view argText(NativeArgs args, size_t index) {
    if (const auto* v = argAt<std::string>(args, index)) return *v;
    return {};
}

ByteArray* argByteArray(NativeArgs args, size_t index) {
    if (const auto* v = argAt<ByteArray*>(args, index)) return *v;
    return nullptr;
}

engine::Node* argNode(NativeArgs args, size_t index) {
    if (const auto* v = argAt<engine::Node*>(args, index)) return *v;
    return nullptr;
}

EventRegistry& EventRegistry::instance() {
    static EventRegistry registry;
    return registry;
}

// The name need not have a callback yet; it is looked up at each raise.
void EventRegistry::bindEvent(int id, std::string_view name) { bindings_[id] = std::string(name); }

void EventRegistry::unbindEvent(int id) { bindings_.erase(id); }

void EventRegistry::defineCallback(std::string_view name, Callback callback) {
    auto it = callbacks_.find(name);
    if (it == callbacks_.end())
        callbacks_.emplace(std::string(name), std::move(callback));
    else
        it->second = std::move(callback);
}

void EventRegistry::removeCallback(std::string_view name) {
    auto it = callbacks_.find(name);
    if (it != callbacks_.end()) callbacks_.erase(it);
}

NativeValue EventRegistry::invoke(const std::string& name, const Callback& cb, NativeArgs args) {
    // Copy the callback: it may redefine itself while it runs.
    Callback run = cb;
    try {
        return run(args);
    } catch (const std::exception& e) {
        platform::log("native: callback {} failed: {}", name, e.what());
    } catch (...) {
        platform::log("native: callback {} failed", name);
    }
    return {};
}

bool EventRegistry::raise(int id, NativeArgs args) {
    auto b = bindings_.find(id);
    if (b == bindings_.end()) return false;
    // Copied because the callback may unbind or rebind this id, which would destroy the string
    // still needed for the failure log.
    const std::string name = b->second;
    auto c = callbacks_.find(name);
    if (c == callbacks_.end()) return false;
    invoke(name, c->second, args);
    // True means that a callback was found and run, even if it threw; its return value is dropped.
    return true;
}

NativeValue EventRegistry::call(std::string_view name, NativeArgs args) {
    auto c = callbacks_.find(name);
    if (c == callbacks_.end()) return {};
    // The stored key would go away if the callback removed itself, so the log line uses a copy.
    const std::string key = c->first;
    return invoke(key, c->second, args);
}

std::string EventRegistry::boundName(int id) const {
    auto b = bindings_.find(id);
    return b == bindings_.end() ? std::string() : b->second;
}

bool EventRegistry::hasCallback(std::string_view name) const { return callbacks_.find(name) != callbacks_.end(); }

void EventRegistry::clear() {
    bindings_.clear();
    callbacks_.clear();
}

}  // namespace native
