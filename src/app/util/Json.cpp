/*
 * Wraps the platform's JSON reading and writing, logging a failed parse, and adds a recursive
 * comparison that does not depend on key order.
 */
#include "app/util/Json.h"

#include "platform/Log.h"

namespace util {

std::optional<platform::Json> decode(std::string_view text) {
    std::string error;
    auto value = platform::decodeJson(text, &error);
    // The text itself stays out of the console: answers carry tickets and keys.
    if (!value) platform::log("util.decode: not JSON ({}), {} bytes", error, text.size());
    return value;
}

std::string encode(const platform::Json& value) { return platform::encodeJson(value); }

bool equal(const platform::Json& a, const platform::Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            // Looked up by key, so {"a":1,"b":2} equals {"b":2,"a":1}. The size test above is what
            // catches extra keys in b, which this loop does not visit.
            auto other = b.find(it.key());
            if (other == b.end() || !equal(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!equal(a[i], b[i])) return false;
        }
        return true;
    }
    // Scalars end here, and so do mixed kinds such as an object against an array.
    return a == b;
}

}  // namespace util
