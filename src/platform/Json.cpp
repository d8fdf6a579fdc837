#include "platform/Json.h"

#include <cmath>

namespace platform {

std::optional<Json> decodeJson(std::string_view text, std::string* error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

namespace {

bool isWholeFloat(const Json& v) {
    if (!v.is_number_float()) return false;
    double d = v.get<double>();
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
