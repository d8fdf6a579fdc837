#pragma once

#include <cstdint>

#include "testserver/GameServer.h"

// The money of a connection, one record for every answer that pays or earns: the world's gold
// (pick-ups) and the ingots the script answers spend, so each money message carries both.
namespace testserver {

struct Purse {
    int64_t gold = 0;
    int32_t vcoin = 50000;
    int32_t vcoinBind = 0;
};

Purse& purseOf(int session);
// cNotifyGameMoneyChange with the purse's totals and the changes given.
Writer purseChange(const Purse& purse, double goldChange = 0, int32_t vcoinChange = 0, int32_t vcoinBindChange = 0);

}  // namespace testserver
