#pragma once

#include <nlohmann/json.hpp>

namespace platform {

// The client's JSON value. Ordered, so that an encoded request keeps its keys in insertion order
// (scripts read the operation key first).
using Json = nlohmann::ordered_json;

}  // namespace platform
