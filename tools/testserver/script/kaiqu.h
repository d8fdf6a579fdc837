#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

// The answers of the server-opening event: the menu's page list and red dots, each page's record
// from a small state per connection, and claims that change the state and push the page again.
namespace testserver {
class LiveWorld;
}  // namespace testserver

namespace testserver::script {

struct KaiquDemo {
    std::array<int, 4> giftCon{0, 0, 0, 0};
    std::array<int, 7> raceAll{1, 1, 0, 0, 0, 0, 0};  // 1 claimable, 2 claimed
    int allcz = 150;
    std::array<int, 4> leijiCon{2, 0, 0, 0};
    std::array<int, 4> feedbackCon{0, 0, 0, 0};
    int cz = 300;
    std::array<int, 4> moneyCon{1, 0, 0, 0};
    int czleiji = 2;
    std::array<int, 3> lianxuCon{1, 0, 0};
    int zongcon = 0;
    int fund = 0;  // the bought fund, 0 none
    std::array<int, 4> payoutCon{0, 0, 0, 0};
    std::array<int, 3> sevenTaken{1, 0, 0};
    std::array<int, 4> zhekouCon{0, 1, 0, 0};  // the discount page's boxes, 1 bought
    std::vector<int> recharges;  // the single recharges of the event, in yuan
    int rebateTaken = 0;         // rebate yuanbao taken from the red packets
    std::array<int, 4> levelCon{0, 0, 0, 0};  // the level awards claimed
    std::array<int, 4> wingCon{0, 0, 0, 0};   // the wing awards claimed
    std::array<int, 3> raceCon{0, 0, 0};      // the tower-floor race's rank rewards claimed
    int raceAllCon = 0;                       // its all-players reward claimed
    // A page the server opened outside the menu: it takes the answers of its index until the menu
    // opens again (the menu's page of that index has the same one).
    std::string outer;
};

// The area's state in the router (`kept<KaiquServer>("kaiqu")`): the server day, each
// connection's demo, and a switch that leaves every request unanswered (tests that push their
// own records).
struct KaiquServer {
    int svrday = 3;
    SessionRecords<KaiquDemo> demos;
    bool quiet = false;
    // The moments of play open pages (set with the living world, installKaiquMoments).
    bool moments = false;
};

// The demo's page list (`lts`) and the pages whose rows carry red dots.
platform::Json kaiquList();
platform::Json kaiquRed(const KaiquDemo& s);
// The record of one page index ("resKaiquInfo" `result`); null for an index the demo has none for.
platform::Json kaiquRecord(int index, int svrday, const KaiquDemo& s);
// The rebate red packets' record: a packet per single recharge, of the highest row it reaches.
platform::Json kaiquRebateRecord(int svrday, const KaiquDemo& s);
// A recharge of the connection in yuan (the game master's test recharge): it counts for the
// event and opens the rebate red packets' page with its record.
void kaiquRecharge(Router& router, const Request& r, int yuan);
// The level awards' record: the rows' levels, places left and claims.
platform::Json kaiquLevelRecord(int svrday, const KaiquDemo& s);
// The wing awards' record: the rows' wing stages, places left and claims, `cb` the role's stage.
platform::Json kaiquWingRecord(int svrday, int stage, const KaiquDemo& s);
// The tower-floor race's record: the rank rows of the demo rivals and the role by their floors,
// the role's floor and rank.
platform::Json kaiquTowerRecord(int svrday, const std::string& role, int floor, const KaiquDemo& s);
// A tower floor passed by the role of a connection: the tower-floor race opens with its record
// (pushed through `push`, type and data).
void kaiquTowerPassed(Router& router, int session, const std::function<void(const char*, const platform::Json&)>& push);
// The moments of play that open the event's pages: a level-up across a level award's level opens
// the level awards (after the living world is installed).
void installKaiquMoments(Router& router, LiveWorld& live);
// The role's wing advanced from one stage to another: across a wing award's stage it opens the
// wing awards with their record (once the moments are installed).
void kaiquWingAdvanced(Router& router, const Request& r, int before, int after);

}  // namespace testserver::script
