#include "app/util/Json.h"

#include "platform/Log.h"

namespace util {

std::optional<platform::Json> decode(std::string_view text) {
    platform::Json value = platform::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        constexpr std::size_t kShown = 80;
        platform::log("util.decode: not JSON ({} bytes): {}{}", text.size(), text.substr(0, kShown),
                      text.size() > kShown ? "..." : "");
        return std::nullopt;
    }
    return value;
}

std::string encode(const platform::Json& value) {
    try {
        return value.dump();
    } catch (const platform::Json::exception& e) {
        platform::log("util.encode: cannot write JSON: {}", e.what());
        return {};
    }
}

bool equal(const platform::Json& a, const platform::Json& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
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
    return a == b;
}

}  // namespace util
