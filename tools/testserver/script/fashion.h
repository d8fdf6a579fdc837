#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testserver/script/ScriptRouter.h"

// The answers of the rebirth page, the recycling NPC's sale and the job-change NPC: a small
// rebirth state per connection, goods bought for gold, and job changes with their exchange
// points; the exchanges are answered as item changes. Money comes from and goes to the
// connection's purse.
namespace testserver::script {

struct SaleGoods {
    std::string item;
    int num = 0;
    int gold = 0;  // paid for one piece
};

// What the area keeps of one connection.
struct FashionLedger {
    // rebirth
    int lvzs = 0, lvmax = 5;
    int64_t exp = 25000;  // rebirth experience held
    int level = 66;       // the role level the level exchange trades
    int dhDone = 0, dhMax = 5;
    int64_t xiuwei = 0;
    std::vector<std::pair<std::string, int>> held;  // rebirth shop goods held
    // job change (job 0: the role's job as the router knows it)
    int job = 0, perjob = 0, jifen = 0;
    // the goods the recycling NPC buys
    std::vector<SaleGoods> goods{{"金创药", 10, 3000}, {"魔法药", 5, 1500}, {"强化石", 20, 25000}};
};
FashionLedger& fashionLedger(int session);

// The rebirth experience and role level the next rebirth level needs.
int64_t rebirthNeedExp(int lvzs);
int rebirthNeedLevel(int lvzs);

}  // namespace testserver::script
