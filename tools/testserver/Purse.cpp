/*
 * Keeps one purse per session number for the whole process and builds the packet that reports a
 * change.
 */
#include "testserver/Purse.h"

#include <map>

#include "testserver/GameState.h"
#include "testserver/SessionRecords.h"

namespace testserver {

Purse& purseOf(int session) {
    static SessionRecords<Purse> purses;
    return purses[session];
}

// Only reads the purse: its totals should already include the changes passed in.
Writer purseChange(const Purse& purse, double goldChange, int32_t vcoinChange, int32_t vcoinBindChange) {
    return state::moneyChange(double(purse.gold), 0, purse.vcoin, purse.vcoinBind, goldChange, vcoinChange, 0,
                              vcoinBindChange);
}

}  // namespace testserver
