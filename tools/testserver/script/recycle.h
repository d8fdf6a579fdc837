#pragma once

#include <map>
#include <string>
#include <utility>

#include "testserver/script/ScriptRouter.h"

// The answers of recycling, the special rings and the equipment collection sets. With the bags the
// server keeps they change the kept items and tell the client; without them (the screen tests'
// in-process router) recycling removes the sent bag positions and the rings answer with the
// redraw pushes only.
namespace testserver::script {

// The type ids the area defines in the server's definition table.
namespace recycledemo {
inline constexpr int kSword = 20051, kHelmet = 40051, kNecklace = 70051, kFabao = 15051, kMohe = 10451,
                     kStone = 10191;
}

// What the collection sets keep of one connection.
struct TujianLedger {
    std::map<std::pair<int, int>, int> handedIn;  // (set, type id) -> count
    std::map<std::pair<int, int>, int> tiers;     // (set, half) -> tier
};
TujianLedger& tujianLedger(int session);

}  // namespace testserver::script
