#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

// The answers of the event and points shops, the quick-buy dialog and the mini shop, from a small
// demo state per connection: each shop's goods with their limits and the points it pays in;
// purchases check the limit and the balance, change both and push the shop again.
namespace testserver::script {

struct ShopsDemo {
    int moduleJifen = 250;
    std::vector<int> moduleUsed = std::vector<int>(7, 0);
    int xiaofeiJifen = 120;
    std::vector<int> xiaofeiBought = std::vector<int>(4, 0);
    std::vector<int> zkUsed = std::vector<int>(5, 0);
    int lastFresh = -1;            // seconds before now of the discount list's last refresh (-1: 1800)
    std::map<int, int> zhekouBought;  // by row
    int baseJifen = 5000, warJifen = 300;
    std::vector<int> baseUsed = std::vector<int>(8, 0), warUsed = std::vector<int>(4, 0);
    int qixiJifen = 30;
    std::vector<int> qixiUsed = std::vector<int>(4, 0);
    std::array<int, 3> halloweenHeld{12, 7, 0};
    std::vector<int> halloweenUsed = std::vector<int>(4, 0);
    std::vector<int> fmBought = std::vector<int>(3, 0);
};

// The area's state in the router (`kept<ShopsServer>("shops")`): the gender of the roles the
// Halloween shop reads purchases for (the goods it filters), each connection's demo and a switch.
struct ShopsServer {
    int gender = 200;
    SessionRecords<ShopsDemo> demos;
    bool quiet = false;  // leaves every request unanswered (tests that push their own records)
};

// The server-opening discount page's record (`result` of "resKaiquInfo" index 6).
platform::Json kaiquZhekouRecord(int svrday, const std::array<int, 4>& con);
// The opening records of the shops the server opens by name (local play's `--open`); null for
// another screen.
platform::Json shopDemoEvent(const std::string& panel);
// The quick-buy shop type (0 to 4) of the first shop that sells the item, or none.
std::optional<int> quickShopOf(const std::string& item);
// The demon-sealing shop's opening record of a connection's counts.
platform::Json fmShopGoods(const std::vector<int>& bought);

}  // namespace testserver::script
