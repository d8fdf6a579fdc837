#pragma once

#include <map>
#include <string>

#include "testserver/script/ScriptRouter.h"

// The answers of the activity-module hub and its ranking, recharge-ranking and tier pages, from a
// small demo state per connection: the list of running activities, one ranking after its event
// inside the claim window, a running recharge ranking and two tier pages.
namespace testserver::script {

// What one connection has claimed.
struct ActivityDemo {
    int rankClaimed = 0;    // lqInd of the ranking
    int joinClaimed = 0;    // lqInd2 of the ranking
    int tiersClaimed = 0;   // lqInd of the recharge tiers
    int spendClaimed = 0;   // lqInd of the spending tiers
    std::map<std::string, int> claimed;  // lqInd of the other tier pages, by page
};

// A running ranking's page data of the merged-server recharge ranking.
platform::Json mergedRechargeRanking();

// The demo's list of running activities (the hub's "resActList" `list`).
platform::Json activityRows();

}  // namespace testserver::script
