/*
 * Reads typed values out of JSON records that may lack fields or hold other types. The field
 * readers find the value through fieldOf, which treats a missing field and a null one alike, and
 * then convert it or fall back to the caller's value. Integers take an exact path first and go
 * through a double only when that path gives nothing.
 */
#include "app/ui/KitFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "app/ui/ItemSource.h"
#include "platform/Checked.h"

using platform::Json;

namespace kit {

namespace {

// The pointer leads into the record itself, so it is valid only while the record lives unchanged.
const Json* fieldOf(const Json& o, std::string_view key) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(std::string(key));
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// The number a field holds: a JSON number, or with numericText a text of a whole decimal number.
std::optional<double> numberOf(const Json* v, FieldOptions options) {
    if (!v || v->is_null()) return std::nullopt;
    // Unsigned numbers are taken first because is_number_integer is true for them as well; read as
    // int64_t, a value above its maximum would turn negative.
    if (v->is_number_unsigned()) return double(v->get<uint64_t>());
    if (v->is_number_integer()) return double(v->get<int64_t>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!options.numericText || !v->is_string()) return std::nullopt;
    const std::string& s = v->get_ref<const std::string&>();
    // For " 12 " b is 1 and e is 2, so just the two digits are parsed.
    const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return std::nullopt;
    int64_t n = 0;
    const char* end = s.data() + e + 1;
    auto [at, ec] = std::from_chars(s.data() + b, end, n);
    // The parse must use up the whole trimmed text: "12a" and "1.5" stop early and are refused,
    // and a number too large for int64_t sets ec.
    if (ec != std::errc() || at != end) return std::nullopt;
    return double(n);
}

template <class Int>
Int integerOf(const Json& v, Int otherwise, FieldOptions options) {
    // Integers keep every digit (a double holds only 53 bits of them).
    if (auto n = platform::jsonInt<Int>(v)) return *n;
    // A value that jsonInt turns down gets a second try here, where numericText counts; the
    // fallback is used when both give nothing.
    const auto d = numberOf(&v, options);
    return d ? platform::checkedInt<Int>(*d) : otherwise;
}

}  // namespace

int intValue(const Json& v, int otherwise, FieldOptions options) { return integerOf(v, otherwise, options); }
int64_t int64Value(const Json& v, int64_t otherwise, FieldOptions options) { return integerOf(v, otherwise, options); }

int intField(const Json& o, std::string_view key, int otherwise, FieldOptions options) {
    const Json* v = fieldOf(o, key);
    return v ? intValue(*v, otherwise, options) : otherwise;
}

int64_t int64Field(const Json& o, std::string_view key, int64_t otherwise, FieldOptions options) {
    const Json* v = fieldOf(o, key);
    return v ? int64Value(*v, otherwise, options) : otherwise;
}

double numField(const Json& o, std::string_view key, double otherwise, FieldOptions options) {
    // A missing field arrives as a null pointer, which numberOf answers with no value.
    return numberOf(fieldOf(o, key), options).value_or(otherwise);
}

bool boolField(const Json& o, std::string_view key, bool otherwise) {
    const Json* v = fieldOf(o, key);
    return v && v->is_boolean() ? v->get<bool>() : otherwise;
}

std::string textField(const Json& o, std::string_view key, std::string otherwise) {
    const Json* v = fieldOf(o, key);
    return v && v->is_string() ? v->get<std::string>() : otherwise;
}

Json listField(const Json& o, std::string_view key) {
    const Json* v = fieldOf(o, key);
    // The result is a copy, so changing it leaves the record as it was.
    return v && v->is_array() ? *v : Json::array();
}

Json recordField(const Json& o, std::string_view key) {
    const Json* v = fieldOf(o, key);
    return v && v->is_object() ? *v : Json::object();
}

std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return numberText(v.get<double>());
    return {};
}

std::string shownField(const Json& o, std::string_view key) {
    const Json* v = fieldOf(o, key);
    return v ? shown(*v) : std::string();
}

bool isSet(const Json& o, std::string_view key) {
    const Json* v = fieldOf(o, key);
    // Only false itself is excluded here, since fieldOf has already dropped null; an empty list
    // counts as set.
    return v && !(v->is_boolean() && !v->get<bool>());
}

}  // namespace kit
