#pragma once

#include <map>
#include <string>
#include <vector>

#include "testserver/script/ScriptRouter.h"

// The answers of the growth lines from a small state per connection: the protective aura and the
// HP and defence lines (stars rise with the items or progress spent), the wing (feathers are used
// up, a full bar adds a star) and its blessing, the kill record and body refining, merit rank,
// the experience bottles (they fill at every look and empty when drunk) and refining.
namespace testserver::script {

struct LinesLedger {
    struct Level {
        int jie = 0, star = 0, exp = 0;
    };
    Level huti;
    int hutiStones = 3;  // aura stones owned
    Level blood{1, 9, 80}, dun;
    Level wing;
    int feathers = 4;  // without kept bags (local play keeps them in the bag: "羽毛" 10310)
    std::map<int, int> blessing{{1, 1}, {2, 0}, {3, 0}, {4, 0}};
    struct Kind {
        std::string name;
        int level = 0, now = 0;
    };
    std::vector<Kind> kinds{{"稻草人", 1, 12}, {"鹿", 0, 30}, {"狼", 7, 80}, {"骷髅", 2, 3}};
    bool refiningOpen = true;
    int refineLv = 1, refinePoints = 120;
    int meritLv = 4, meritExp = 30;
    struct Bottle {
        int have = 0;
        double now = 0, capacity = 0;
        int price = 0;
    };
    std::vector<Bottle> bottles{{1, 0, 5000000, 20}, {0, 0, 20000000, 50}, {2, 0, 100000000, 200},
                                {0, 0, 300000000, 500}, {0, 0, 1000000000, 1000}};
    int drinks = 0;
    int vcoin = 100;
    int refinesLeft = 5;
};
LinesLedger& linesLedger(Router& router, int session);

// The costs and steps the area answers with.
inline constexpr int kLineNeedExp = 100, kLineStep = 50, kWingBar = 30, kWingStep = 10;

}  // namespace testserver::script
