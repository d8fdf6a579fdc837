#pragma once

// The kit's readers of a JSON field of a given type, with the value to use when the field is
// absent, null or of another type. A record that is no object reads as without fields.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Json.h"

namespace kit {

struct FieldOptions {
    // A text that is a whole number in decimal ("12", "-3", blanks around allowed) reads as that
    // number (servers send some counts as text).
    bool numericText = false;
};

// Numbers are truncated towards zero and clamped to the type's range; non-finite ones and any
// other type give `otherwise`.
int intField(const platform::Json& o, std::string_view key, int otherwise = 0, FieldOptions options = {});
int64_t int64Field(const platform::Json& o, std::string_view key, int64_t otherwise = 0, FieldOptions options = {});
// The same for a value itself (an element of a list).
int intValue(const platform::Json& v, int otherwise = 0, FieldOptions options = {});
int64_t int64Value(const platform::Json& v, int64_t otherwise = 0, FieldOptions options = {});
double numField(const platform::Json& o, std::string_view key, double otherwise = 0, FieldOptions options = {});
// A boolean only.
bool boolField(const platform::Json& o, std::string_view key, bool otherwise = false);
// A text only.
std::string textField(const platform::Json& o, std::string_view key, std::string otherwise = {});
// A list, else an empty list; a record, else an empty record.
platform::Json listField(const platform::Json& o, std::string_view key);
platform::Json recordField(const platform::Json& o, std::string_view key);

// A value as it is shown: a text as it is, a number in its shortest form ("12", "2.5"), anything
// else "".
std::string shown(const platform::Json& v);
std::string shownField(const platform::Json& o, std::string_view key);
// Present and neither false nor null (0 and "" are set).
bool isSet(const platform::Json& o, std::string_view key);

}  // namespace kit
