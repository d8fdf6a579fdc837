// Precompiled for every client target: the JSON library (behind platform/Json.h, which nearly
// every source includes) and the standard headers most sources use.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>
