#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testserver/GameServer.h"
#include "testserver/RoleView.h"
#include "testserver/SocialState.h"

// The team, ranking, mail, trade and marriage messages of the test server (docs/protocol.md),
// builders in wire order, and the answers local play gives to them.
namespace testserver::team {

struct ChartRow {
    std::string name;
    int32_t param = 0;
    std::string guild;
    int32_t job = 100, lv = 1, state = 1, zslv = 0;
};
Writer chartInfo(int32_t type, const std::vector<ChartRow>& rows, int32_t page = 0);
// The couple information: the map the spouse is on ("" while offline).
Writer marrySuc(const std::string& loverMap);

// What the answers need of the play world.
struct Players {
    // The role name of a session ("" when it has none yet).
    std::function<std::string(Session&)> nameOf;
    // The demo player who takes team and trade requests, and the item he offers.
    std::string demoName = "龙城少主";
    int32_t demoItem = 0;
    // The mailbox starts with two demo mails (else empty).
    bool demoMail = false;
    // The record of a session's role (team rows and boards show its level, job and power); none:
    // level 1 and no power.
    std::function<std::optional<RoleView>(Session&)> roleOf = {};
    // The demo player's team row and board numbers.
    social::Member demo = {.name = "龙城少主", .level = 45, .job = 100, .gender = 200, .power = 12800};
};

// Team requests answered with team states, the four boards, a mailbox per session that reads,
// claims and deletes, a trade with the demo player and the couple information.
void install(GameServer& server, Players players);

}  // namespace testserver::team
