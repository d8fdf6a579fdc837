#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testserver/RebirthPage.h"
#include "testserver/script/ScriptRouter.h"

// The answers of the rebirth page, the recycling NPC's sale and the job-change NPC: the rebirth
// page's state in the role's record (a connection's demo state without a world), goods bought for
// gold, and job changes with their exchange points; the exchanges are answered as item changes.
// Money comes from and goes to the connection's purse.
namespace testserver::script {

struct SaleGoods {
    std::string item;
    int num = 0;
    int gold = 0;  // paid for one piece
};

// What the area keeps of one connection; its rebirth page serves only where the server keeps no
// role record.
struct FashionLedger : RebirthPage {
    // the demo role's rebirth and the level the level exchange trades
    int lvzs = 0;
    int level = 66;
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
