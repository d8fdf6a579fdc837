/*
 * Turns JSON text into values and back, with parse failures reported as nullopt and a short
 * reason. Decoding measures the nesting first and parses only what passes. Encoding looks for
 * floats that hold whole numbers and, only if there are some, rewrites them as integers in a copy,
 * so the caller's value stays as it was.
 */
#include "platform/Json.h"

#include <cmath>

namespace platform {

namespace {

// Deeper values are refused: walking them (encoding, comparing) would recurse past the stack.
constexpr int kMaxDepth = 512;

// Counts open brackets outside strings before anything is built: 512 levels pass, the 513th is
// refused. Unbalanced text is left for the parser to reject.
bool tooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> decodeJson(std::string_view text, std::string* error) {
    if (tooDeep(text)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // Only where: the parser's own message quotes the text it read, and texts carry secrets.
        if (error) *error = "syntax error at byte " + std::to_string(e.byte);
    } catch (const Json::exception& e) {
        if (error) *error = "cannot decode (json error " + std::to_string(e.id) + ")";
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

namespace {

bool isWholeFloat(const Json& v) {
    if (!v.is_number_float()) return false;
    double d = v.get<double>();
    // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly, so the cast to
    // int64_t loses nothing: 15.0 becomes 15, while 15.5 and 1e20 stay floats.
    return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15;
}

bool needsIntegers(const Json& v) {
    if (isWholeFloat(v)) return true;
    if (v.is_structured())
        for (const auto& item : v)
            if (needsIntegers(item)) return true;
    return false;
}

void makeIntegers(Json& v) {
    if (isWholeFloat(v)) {
        v = static_cast<int64_t>(v.get<double>());
    } else if (v.is_structured()) {
        for (auto& item : v) makeIntegers(item);
    }
}

std::string dump(const Json& v) {
    try {
        return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::string encodeJson(const Json& value) {
    if (!needsIntegers(value)) return dump(value);
    Json copy = value;
    makeIntegers(copy);
    return dump(copy);
}

}  // namespace platform
