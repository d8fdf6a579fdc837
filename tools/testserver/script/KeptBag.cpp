/*
 * Counts, takes and gives items in a bag kept as a map from position to item. The two changing
 * calls report each touched position to the client through the request's reply, after the map has
 * changed. Counting and taking look at positions below kBagEnd, while new stacks are placed only
 * below kOpenEnd.
 */
#include "testserver/script/KeptBag.h"

#include <algorithm>
#include <vector>

namespace testserver::script::keptbag {

namespace {

bool inBag(int pos) { return pos >= 0 && pos < kBagEnd; }

// An erased position is sent as an item of type 0 and number 0, so this has to run after the
// change.
void tell(const Request& r, const Items& items, int pos) {
    if (!r.reply) return;
    auto it = items.find(pos);
    r.reply(it == items.end() ? state::itemChange({.pos = pos, .type = 0, .number = 0, .showFlag = 0})
                              : state::itemChange(it->second));
}

// An unknown type, or a definition below 1, stacks to 1; give() thus always has room for at least
// one per free position.
int stackOf(int type) {
    auto def = state::defTable().find(type);
    return def == state::defTable().end() ? 1 : std::max(1, def->second.stackMax);
}

}  // namespace

int count(const Items& items, int type) {
    int n = 0;
    for (const auto& [pos, it] : items)
        if (inBag(pos) && it.type == type) n += it.number;
    return n;
}

void take(const Request& r, Items& items, int type, int n) {
    for (auto it = items.begin(); it != items.end() && n > 0;) {
        if (!inBag(it->first) || it->second.type != type) {
            ++it;
            continue;
        }
        const int used = std::min(n, it->second.number);
        n -= used;
        it->second.number -= used;
        const int pos = it->first;
        // erase() returns the next entry, which keeps the loop valid; the position was copied
        // beforehand because the entry may now be gone.
        it = it->second.number == 0 ? items.erase(it) : std::next(it);
        tell(r, items, pos);
    }
}

bool give(const Request& r, Items& items, int type, int n) {
    const int stack = stackOf(type);
    // Where each part goes, found before anything changes.
    std::vector<std::pair<int, int>> parts;  // (position, number added)
    int left = n;
    // With a stack size of 10, giving 15 onto a stack of 7 plans 3 here, then 10 and 2 in free
    // positions.
    for (auto& [pos, it] : items)
        if (left > 0 && inBag(pos) && it.type == type && it.number < stack) {
            const int add = std::min(left, stack - it.number);
            parts.emplace_back(pos, add);
            left -= add;
        }
    for (int pos = 0; pos < kOpenEnd && left > 0; ++pos)
        if (!items.count(pos)) {
            const int add = std::min(left, stack);
            parts.emplace_back(pos, add);
            left -= add;
        }
    if (left > 0) return false;
    for (const auto& [pos, add] : parts) {
        state::Item& it = items[pos];
        // A fresh entry from items[pos] is set up here; a stack being topped up already has the
        // type and keeps its number.
        if (it.type != type) it = {.pos = pos, .type = type, .number = 0};
        it.number += add;
        tell(r, items, pos);
    }
    return true;
}

}  // namespace testserver::script::keptbag
