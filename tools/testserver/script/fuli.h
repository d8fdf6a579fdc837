#pragma once

#include <array>
#include <map>

#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

// The answers of the welfare centre and its pages: the demo tab list, each page's record from a
// small state per connection, and claims that change the state and push the page again.
namespace testserver::script {

struct FuliDemo {
    bool signedToday = false;
    int signIns = 3;
    std::array<int, 4> tierCon{1, 0, 0, 0};
    std::array<int, 15> dayCon{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<int, 6> onlineCon{1, 0, 0, 0, 0, 0};
    int offlineExp = 123456;
    std::array<int, 3> bossCon{0, 0, 0};
    std::array<int, 2> prayersLeft{3, 2};
    int guildGot = 0;
    std::array<int, 7> dayGot{1, 0, 0, 0, 0, 0, 0};
    bool handedIn = false;
};

// The area's state in the router (`kept<FuliServer>("fuli")`): each connection's demo, and a
// switch that leaves every welfare request unanswered (tests that push their own records).
struct FuliServer {
    SessionRecords<FuliDemo> demos;
    bool quiet = false;
};

// The demo's tab list (`lts` of "resFuliListInfo").
platform::Json fuliTabs();
// The record of one page ("resFuliInfo" `result`); null for a page the demo has none for.
platform::Json fuliRecord(const std::string& page, const FuliDemo& s);
// The demo's gift codes that the game server redeems itself.
inline constexpr const char* kServerGiftCode = "FULI2026";

}  // namespace testserver::script
