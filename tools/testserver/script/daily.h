#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/Json.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

// The answers of the daily screens: the daily tasks and chests, merit, timed tasks, the
// demon-slaying stars, the bounty dialog, the equipment bounty and the activity calendar, from a
// small state per connection; claims change it and push the screen again.
namespace testserver::script {

struct DailyDemo {
    std::map<std::string, int> claimedTasks;  // task key: 1 once claimed
    std::array<int, 5> chestClaimed{0, 0, 0, 0, 0};
    int hyToday = 95;
    int hyAll = 640;
    int meritLevel = 3;
    int stars = 4;
    std::map<int, std::string> takenBounties;  // type id: the claimer
};

// The area's state in the router (`kept<DailyServer>("daily")`); `quiet` leaves every request of
// these screens unanswered (tests that push their own records).
struct DailyServer {
    SessionRecords<DailyDemo> demos;
    bool quiet = false;
};

inline constexpr int kDailyMeritMax = 10;

// The demo records the screens are pushed.
platform::Json dailyTasks(const DailyDemo& s);
platform::Json dailyChests(const DailyDemo& s);
platform::Json dailyMerit(const DailyDemo& s);
platform::Json calendar();

}  // namespace testserver::script
