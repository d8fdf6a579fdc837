#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/RebirthPage.h"
#include "testserver/RoleView.h"
#include "testserver/SessionRecords.h"

// The server-script requests (cReqPushLuaTable: an entry and a payload) routed to the answers of
// the screen areas (ScriptAreas.def). An answer is keyed by the entry and the request's action:
// its `cmd`, else its `actionid`; an answer with an empty action takes every action of its entry
// that has no answer of its own.
namespace testserver::script {

// One request as an answer sees it.
struct Request {
    int session = 0;           // the connection's number (0 when not on a server)
    std::string entry;         // "player.onPanelData", "RedNodeManager", ...
    std::string payload;       // the text as sent
    platform::Json data;       // the payload decoded; null when it is not a JSON text
    std::string action;        // `cmd` of the data, else `actionid` as text, else empty
    // Sends a message to the client that made the request.
    std::function<void(const Writer&)> reply;
    // Sends a server-script push (cNotifyPushLuaTable) of that type to that client.
    void push(std::string_view type, const platform::Json& pushData) const;
    // A request with its payload decoded and its action found (no reply yet).
    static Request of(int session, std::string entry, std::string payload);
};

// The action of a decoded payload: `cmd` when it is a text, else `actionid` as text, else empty.
std::string actionOf(const platform::Json& data);

class Router {
public:
    using Answer = std::function<void(const Request&)>;

    // Adds the answer of an entry and action. A key has one answer: a second one is refused with a
    // console line and false.
    bool add(std::string entry, std::string action, Answer answer);
    bool has(std::string_view entry, std::string_view action) const;
    // Every entry and action that has an answer, in key order.
    std::vector<std::pair<std::string, std::string>> keys() const;
    // Records the request and runs its answer: false when no answer takes it.
    bool route(Request request);
    // Every request routed so far, answered or not, in order (without their reply); a session's
    // requests are forgotten when it ends on a server the router serves.
    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    void forgetSession(int session);

    // What an area keeps for the router's life: one object of the area's own type per name, made on
    // first use (so each router, and each screen test, starts from a fresh state).
    template <class T>
    T& kept(const std::string& area) {
        std::shared_ptr<void>& slot = kept_[area];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    // What an area keeps per connection: the record of that session, dropped when it ends.
    template <class T>
    T& keptFor(const std::string& area, int session) {
        return kept<SessionRecords<T>>(area)[session];
    }

    // The role of a connection as the play world keeps it (the play script sets it): every answer
    // that shows the own role reads it; without it, or before the role entered, an answer shows
    // its demo numbers.
    std::function<std::optional<RoleView>(int session)> role;
    // That record, or nothing without a world or before the role entered.
    std::optional<RoleView> roleOf(int session) const { return role ? role(session) : std::nullopt; }
    // Sets that role's level and rebirth and tells its client (false without such a role).
    std::function<bool(int session, int level, int rebirth)> setRoleGrowth;
    // The rebirth page's state in that role's record (null without a world or before the role
    // entered): it lasts as long as the role, whichever connection plays it.
    std::function<RebirthPage*(int session)> rebirthPage;
    // The job of the role of a connection, when the server keeps a world (the play script sets
    // it); answers that follow the job take the warrior's (100) without it.
    std::function<int(int session)> roleJob;
    // The level of the role of a connection, likewise (1 without it).
    std::function<int(int session)> roleLevel;
    // Changes the job of the role of a connection and tells the client, when the server keeps a
    // world (the play script sets it).
    std::function<void(int session, int job)> changeRoleJob;
    // The items of a connection's bag by position, when the server keeps bags (the play script
    // sets it); answers that take or give items change them and tell the client themselves.
    std::function<std::map<int32_t, state::Item>*(int session)> keptItems;
    // The seconds until the world's monster raid reaches the role of a connection (0: it has
    // come), when the world keeps one; the tracker's count-down starts from it.
    std::function<int(int session)> raidCountdown;

private:
    std::map<std::pair<std::string, std::string>, Answer, std::less<>> answers_;
    std::vector<Request> requests_;
    std::map<std::string, std::shared_ptr<void>, std::less<>> kept_;
};

// Lets the router take cReqPushLuaTable on the server (the server's handler keeps it alive): an
// answered request ends there, any other is handed on as if no handler had taken it (to the
// server's waits or its unhandled handler).
void serve(GameServer& server, std::shared_ptr<Router> router);
// A router with the answers of every screen area, taking the server's script requests; the
// server's handler keeps it alive.
std::shared_ptr<Router> installScriptAreas(GameServer& server);
// Adds the answers of every screen area to a router.
void addScriptAreas(Router& router);

}  // namespace testserver::script
