#pragma once

#include <cstdint>
#include <map>

#include "testserver/GameState.h"
#include "testserver/script/ScriptRouter.h"

// The answers that take items from or give items to a connection's kept bag (the router's
// `keptItems`), telling the client each changed position.
namespace testserver::script::keptbag {

using Items = std::map<int32_t, state::Item>;

constexpr int kBagEnd = 120;  // bag positions read: the 80 open ones and the bought ones
constexpr int kOpenEnd = 80;  // positions an answer gives into

// How many of a type the bag holds.
int count(const Items& items, int type);
// Takes `n` of a type from the lowest positions first; the caller checked the count.
void take(const Request& r, Items& items, int type, int n);
// Gives `n` of a type: onto stacks of it up to the definition's stack size, then into the first
// free positions. Nothing changes and false comes back when they do not fit.
bool give(const Request& r, Items& items, int type, int n = 1);

}  // namespace testserver::script::keptbag
