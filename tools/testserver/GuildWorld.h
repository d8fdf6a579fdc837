#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testserver/GameServer.h"
#include "testserver/RoleView.h"
#include "testserver/SessionRecords.h"

// The guild world of the test server: a few guilds with members, applicants, a notice, a depot,
// a log and red packets, answering the client's native guild requests. An application is accepted
// after a short wait; the player founds, joins and leaves guilds.
namespace testserver::guild {

struct Member {
    std::string name;
    int32_t title = 102, online = 1, gender = 200, job = 100, level = 60, fight = 1000, guildpt = 0;
    int32_t entertime = 0, dailyspt = 0;
};

struct Guild {
    std::string name, leader, notice;
    int32_t level = 1, maxMembers = 50, exp = 0, needExp = 1000, pt = 0;
    std::vector<Member> members, applicants;
    std::vector<std::string> log, gifts;   // event texts ("#" fields) and red-packet records
    std::vector<std::pair<int32_t, int32_t>> depot;  // {pos, type id}
};

// --- messages, in the client's wire order ---
Writer listBegin();
Writer listItem(const Guild& g, int32_t entering);
Writer listEnd();
Writer guildInfo(const Guild& g);
Writer memberList(const Guild& g, int32_t type);  // 101 members, 100 applicants
Writer notices(int32_t type, const std::vector<std::string>& texts);
Writer notice(int32_t type, const std::string& text);
Writer depotList(const std::vector<std::pair<int32_t, int32_t>>& items);
// The own role's guild and title (cNotifyGuildInfo).
Writer ownGuild(const std::string& name, int32_t title);

// The names of the connections' roles, shared by the guild world and the guild scripts (the play
// script fills it; kept by the script router under "guild.names").
struct RoleNames {
    std::function<std::string(int session)> nameOf;
    std::string of(int session) const { return nameOf ? nameOf(session) : std::string("我"); }
};

class World {
public:
    // The demo guilds; the player belongs to none.
    World();
    std::vector<Guild>& guilds() { return guilds_; }
    Guild* find(const std::string& name);
    // The name of a connection's role ("我" unless the play script tells).
    std::function<std::string(int session)> nameOf;
    // The record of the connection's role, when the server keeps one: its member row's job, level,
    // gender and power (else a warrior of level 60).
    std::function<std::optional<RoleView>(int session)> roleOf;
    // The own role's member row of that title.
    Member own(int session, int32_t title) const;
    // Seconds an application waits before it is accepted.
    double acceptAfter = 1.5;

    // The player's guild and title on a connection.
    struct Place {
        std::string guild;
        int32_t title = 0;
        std::map<std::string, double> applied;  // guild name -> time it was asked (s)
        Session* session = nullptr;             // where the acceptance goes
    };
    Place& placeOf(int session) { return places_[session]; }
    // Accepts the applications that have waited long enough.
    void tick();

private:
    std::vector<Guild> guilds_;
    SessionRecords<Place> places_;
};

// Answers cReqListGuild, cReqGetGuildInfo, cReqCreateGuild, cReqJoinGuild, cReqLeaveGuild,
// cReqListGuildMember, cReqChangeGuildMemberTitle, cReqSetGuildInfo, cReqGuildNotices,
// cReqListGuildItem and cReqGuildGift. The server's handlers keep the world.
std::shared_ptr<World> install(GameServer& server);

}  // namespace testserver::guild
