#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace engine {
class Node;
}

namespace native {

class ByteArray;

// One argument the native layer passes to a callback: nothing, a flag, an integer, a number, a
// text, a message buffer, a node (actor views, the game scene) or another native object.
using NativeValue = std::variant<std::monostate, bool, int64_t, double, std::string, ByteArray*, engine::Node*, const void*>;
using NativeArgs = std::span<const NativeValue>;

// Typed views of an argument; a missing or differently typed argument reads as zero / empty.
int64_t argInt(NativeArgs args, size_t index);
double argNumber(NativeArgs args, size_t index);
std::string_view argText(NativeArgs args, size_t index);
ByteArray* argByteArray(NativeArgs args, size_t index);
engine::Node* argNode(NativeArgs args, size_t index);

// The registry through which the native layer calls the client back. An event id is bound to the
// NAME of a callback, not to a function: defining a callback of the same name later replaces the
// handler of every id bound to it, and binding an id again with the same name changes nothing.
// Callbacks can also be called by name alone (the name-only callbacks of the native layer).
class EventRegistry {
public:
    using Callback = std::function<NativeValue(NativeArgs)>;

    // The registry of the process; tests may build their own.
    static EventRegistry& instance();

    void bindEvent(int id, std::string_view name);
    void unbindEvent(int id);
    // Defines (or replaces) the callback of that name. A callback that returns nothing is wrapped.
    void defineCallback(std::string_view name, Callback callback);
    template <typename F>
        requires std::is_void_v<std::invoke_result_t<F, NativeArgs>>
    void defineCallback(std::string_view name, F f) {
        defineCallback(name, Callback([f = std::move(f)](NativeArgs a) mutable -> NativeValue {
                           f(a);
                           return {};
                       }));
    }
    void removeCallback(std::string_view name);

    // Raises an event: calls the callback named by the id's binding. False when the id is not
    // bound or its name has no callback (the event is ignored). A callback that throws is
    // reported on the console; the native layer goes on.
    bool raise(int id, NativeArgs args);
    bool raise(int id, std::initializer_list<NativeValue> args) { return raise(id, NativeArgs(args.begin(), args.size())); }
    // Calls a callback by name; an empty value when there is none.
    NativeValue call(std::string_view name, NativeArgs args);
    NativeValue call(std::string_view name, std::initializer_list<NativeValue> args) {
        return call(name, NativeArgs(args.begin(), args.size()));
    }

    std::string boundName(int id) const;
    bool hasCallback(std::string_view name) const;
    // Forgets every binding and callback (a whole-client reload, tests).
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    NativeValue invoke(const std::string& name, const Callback& cb, NativeArgs args);

    std::unordered_map<int, std::string> bindings_;
    std::unordered_map<std::string, Callback, Hash, std::equal_to<>> callbacks_;
};

// The event ids of the native layer that this layer itself raises.
namespace NativeEvent {
inline constexpr int SOCKET_ERROR = 3;
inline constexpr int ON_MESSAGE = 4;
}  // namespace NativeEvent

}  // namespace native
