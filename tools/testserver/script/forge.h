#pragma once

#include <array>
#include <map>

#include "testserver/script/ScriptRouter.h"

// The answers of the synthesis, enhancement and gem inlay screens: the synthesis lists and
// merges, rising worn-slot levels with automatic echoes until a stop, promotion, and the gem
// slots of the worn slots filled from the gem store.
namespace testserver::script {

// What the forge area keeps of one connection.
// A fresh state holds the demo gem store, two open and two locked gem slots on every worn slot,
// and pieces to merge.
struct ForgeState {
    ForgeState();
    bool seeded = false;                 // the gem store has been sent
    std::array<int, 14> levels{};        // enhancement level of each strip cell
    int current = 1;                     // the cell the next enhancement raises
    int promotion = 0;
    int stones = 30;                     // enhancement stones owned
    std::map<int, std::pair<int, int>> gems;            // gem store position -> (type id, count)
    std::array<std::array<int, 4>, 14> slots{};         // gem slots of each strip cell (1 locked)
    std::map<int, int> pieces;                          // have-counts of armour, zodiac and outfit pieces
};
ForgeState& forgeState(int session);
// The enhancement reply's eight elements for the connection's state.
platform::Json forgeUpAttr(const ForgeState& s);

}  // namespace testserver::script
