#pragma once

#include <cstdint>
#include <vector>

#include "testserver/GameServer.h"

// The yuanbao shop of the native shop messages: three demo lists (shop 0 for yuanbao, 1 for bound
// yuanbao, 2 the skill shop with a slice for each job), the list request answered by
// cResVcoinShopList and cResNPCShop, and purchases answered by the item and the money change.
namespace testserver::shop {

struct Good {
    int32_t pos, goodId, typeId, priceType, price, limit;
};

inline constexpr int kShops = 3;
// The bound yuanbao a connection is given at its first shop list.
inline constexpr int32_t kStartBound = 20000;

// The goods of shop 0 to 2, numbered from 0 in the order sent; empty for another number.
const std::vector<Good>& demoList(int shop);
// The shop NPC that sells list `shop`.
inline int32_t npcOf(int shop) { return 7600 + shop; }
// cResVcoinShopList of that shop.
Writer listReply(int shop);
// cResNPCShop of that shop with the counts bought today (by place; missing places 0).
Writer goods(int shop, const std::vector<int32_t>& bought = {});

// What a connection of the server installed last bought today of the good at that place of a list.
int32_t boughtToday(int session, int shop, int pos);

void install(GameServer& server);

}  // namespace testserver::shop
