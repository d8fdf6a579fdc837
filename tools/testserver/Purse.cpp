#include "testserver/Purse.h"

#include <map>

#include "testserver/GameState.h"

namespace testserver {

Purse& purseOf(int session) {
    static std::map<int, Purse> purses;
    return purses[session];
}

Writer purseChange(const Purse& purse, double goldChange, int32_t vcoinChange) {
    return state::moneyChange(double(purse.gold), 0, purse.vcoin, 0, goldChange, vcoinChange, 0, 0);
}

}  // namespace testserver
