#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class GameServer;
class Session;
class World;

// The sign-in road of the test server: authentication with a ticket (or a reconnection's session
// key), the account's role list, creating and deleting roles, entering the game and the first map
// entry. Handlers keep the road's state alive, so the object may go before the server.
class SignIn {
public:
    struct Role {
        std::string name;
        std::string seedName;  // role key
        std::string seedId;    // role id
        int job = 100;
        int gender = 200;
        int level = 1;
        int createTime = 0;
        int lvChangeTime = 0;
        int vip = 0;
        uint32_t actorId = 0;
    };
    static constexpr int kRoleLimit = 6;

    explicit SignIn(GameServer& server);
    ~SignIn();

    // Answers cReqAuthenticate, cReqListCharacter, cReqCreateCharacter, cReqDeleteCharacter and
    // cReqEnterGame.
    void install();

    // A login ticket and the account it signs in; type 101 with any other ticket is refused (1).
    void addTicket(const std::string& ticket, const std::string& account);
    // Any ticket signs in the account of that name (local play).
    void acceptAnyTicket(bool on);
    // Tickets issued elsewhere (the web stand-in): asked for a ticket not added here, it answers
    // the account the ticket signs in, or nothing. Called on the server's thread.
    void setTicketSource(std::function<std::optional<std::string>(const std::string& ticket)> source);
    // A reconnection's session key (type 103) for an account.
    void addSessionKey(const std::string& key, const std::string& account);
    // Adds a role as it is, beyond the limit too (tests of the client's limit).
    Role& addRole(const std::string& account, Role role);
    const std::vector<Role>& roles(const std::string& account) const;

    // Where entering roles appear. With a world, the world puts the role on the map (character
    // record, map entry, options, exits, meets); without one, the map entry alone is sent.
    void setWorld(World* world);
    void setStartMap(std::string map, int x, int y);

    // The account signed in on a session ("" when none).
    std::string accountOf(const Session& session) const;
    std::string accountOf(int sessionNumber) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Sends one server-script push: its type and its data text (normally a JSON object).
void sendScriptPush(Session& session, std::string_view type, std::string_view data);

}  // namespace testserver
