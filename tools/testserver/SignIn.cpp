/*
 * Takes a connection from authentication to its place on the map. A successful sign-in binds the
 * session number to an account, and the list, create, delete and enter handlers look that binding
 * up before they touch any roles. Entering records the connection as the account's one in the
 * world, then hands the role to the world or, without one, sends the map entry itself. SignIn's
 * setters and the handlers work on one shared State, so tickets, roles or a start map set after
 * install still count. Closing a session removes its binding.
 */
#include "testserver/SignIn.h"

#include <algorithm>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/world/World.h"

namespace testserver {

struct SignIn::State {
    GameServer* server = nullptr;
    World* world = nullptr;
    std::map<std::string, std::string> tickets;      // ticket -> account
    std::map<std::string, std::string> sessionKeys;  // key -> account
    bool anyTicket = false;
    std::function<std::optional<std::string>(const std::string&)> ticketSource;
    std::map<std::string, std::vector<Role>> roles;  // account -> roles in creation order
    std::map<int, std::string> accountOfSession;     // session number -> account
    std::map<std::string, Session*> inGame;          // account -> its connection in the world
    std::string startMap = "novice";
    int startX = 20, startY = 20;
    // Numbers the roles of addRole and cReqCreateCharacter alike and does not go down on deletion,
    // so a deleted role's generated key, id and actor id are not handed out again.
    int created = 0;

    // An unknown account gets an empty list here, so even the const roles() can add an entry to
    // the map.
    std::vector<Role>& rolesOf(const std::string& account) { return roles[account]; }
    // The pointer leads into the account's vector: adding or deleting a role of that account can
    // make it invalid.
    Role* findRole(const std::string& account, const std::string& name) {
        auto& list = rolesOf(account);
        auto it = std::find_if(list.begin(), list.end(), [&](const Role& r) { return r.name == name; });
        return it == list.end() ? nullptr : &*it;
    }
    // Looks through the roles of all accounts, comparing bytes exactly. Only creation by message
    // asks it; addRole takes a name already in use.
    bool nameTaken(const std::string& name) const {
        for (const auto& [account, list] : roles)
            for (const auto& r : list)
                if (r.name == name) return true;
        return false;
    }
};

namespace {

// Names the server refuses: empty, longer than 21 bytes, or holding space, control or markup
// characters.
bool badName(const std::string& name) {
    // The limit counts bytes, not characters: seven Chinese characters of three UTF-8 bytes each
    // just fit.
    if (name.empty() || name.size() > 21) return true;
    return std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass for
        // control characters; as unsigned they are 0x80 or more and are accepted.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == '|' || c == '_' || c == '"' || c == '\\';
    });
}

}  // namespace

SignIn::SignIn(GameServer& server) : state_(std::make_shared<State>()) { state_->server = &server; }
SignIn::~SignIn() = default;

void SignIn::addTicket(const std::string& ticket, const std::string& account) { state_->tickets[ticket] = account; }
void SignIn::acceptAnyTicket(bool on) { state_->anyTicket = on; }
void SignIn::setTicketSource(std::function<std::optional<std::string>(const std::string&)> source) {
    state_->ticketSource = std::move(source);
}
void SignIn::addSessionKey(const std::string& key, const std::string& account) { state_->sessionKeys[key] = account; }

// Fills in only what the caller left empty or zero; the first role made on a server gets "seed1",
// "id1" and 0x10001. The counter moves even when all three are given. The returned reference holds
// until the account's list next changes.
SignIn::Role& SignIn::addRole(const std::string& account, Role role) {
    auto& st = *state_;
    ++st.created;
    if (role.seedName.empty()) role.seedName = "seed" + std::to_string(st.created);
    if (role.seedId.empty()) role.seedId = "id" + std::to_string(st.created);
    if (role.actorId == 0) role.actorId = 0x10000 + static_cast<uint32_t>(st.created);
    auto& list = st.rolesOf(account);
    list.push_back(std::move(role));
    return list.back();
}

const std::vector<SignIn::Role>& SignIn::roles(const std::string& account) const { return state_->rolesOf(account); }

// The pointer is borrowed and read at each entry, so the world has to live as long as roles can
// enter.
void SignIn::setWorld(World* world) { state_->world = world; }

void SignIn::setStartMap(std::string map, int x, int y) {
    state_->startMap = std::move(map);
    state_->startX = x;
    state_->startY = y;
}

std::string SignIn::accountOf(const Session& session) const { return accountOf(session.number()); }

std::string SignIn::accountOf(int sessionNumber) const {
    auto it = state_->accountOfSession.find(sessionNumber);
    return it == state_->accountOfSession.end() ? std::string() : it->second;
}

void SignIn::install() {
    std::shared_ptr<State> st = state_;
    GameServer& server = *st->server;

    // A closed session forgets its sign-in.
    server.onClosed([st](Session& s) {
        auto it = st->accountOfSession.find(s.number());
        if (it == st->accountOfSession.end()) return;
        // The entry is dropped only if it still names this session. When the account has since
        // entered on a newer connection, the late close of the old one must not take that entry
        // away.
        if (auto in = st->inGame.find(it->second); in != st->inGame.end() && in->second == &s) st->inGame.erase(in);
        st->accountOfSession.erase(it);
    });

    server.on(NetProtocol::cReqAuthenticate, [st](Session& s, Message& m) {
        // Values are counted from 1: the first is the kind of sign-in, the second the ticket or
        // key. The last two are read but not used.
        auto v = m.body.getValues("izii");
        int result = 100;
        std::string account;
        if (m.body.bad()) {
            result = 103;
        } else if (v.integer(1) == 101) {
            // Added tickets come first, then the source, then the any-ticket rule, so a ticket the
            // source does not know can still sign in by its own text. An empty ticket cannot use
            // that last rule. Tickets are not used up: the same one signs in again.
            auto it = st->tickets.find(v.text(2));
            std::optional<std::string> issued;
            if (it == st->tickets.end() && st->ticketSource) issued = st->ticketSource(v.text(2));
            if (it != st->tickets.end())
                account = it->second;
            else if (issued)
                account = *issued;
            else if (st->anyTicket && !v.text(2).empty())
                account = v.text(2);
            else
                result = 1;
        } else if (v.integer(1) == 103) {
            auto it = st->sessionKeys.find(v.text(2));
            if (it != st->sessionKeys.end())
                account = it->second;
            else
                result = 102;
        } else {
            result = 104;
        }
        // A refused attempt leaves an earlier sign-in of the session in place; a successful one
        // replaces it.
        if (result == 100) {
            st->accountOfSession[s.number()] = account;
            platform::log("testserver: session {}: signed in as {}", s.number(), account);
        }
        s.send(Writer(NetProtocol::cResAuthenticate).i(result));
    });

    server.on(NetProtocol::cReqListCharacter, [st](Session& s, Message&) {
        auto it = st->accountOfSession.find(s.number());
        Writer w(NetProtocol::cResListCharacter);
        w.i(kRoleLimit);
        // Without a sign-in the reply is an ordinary list of zero roles, not an error.
        if (it == st->accountOfSession.end()) {
            w.i(0);
        } else {
            const auto& list = st->rolesOf(it->second);
            w.i(static_cast<int>(list.size()));
            for (const auto& r : list)
                w.i(r.level).i(r.job).i(r.gender).i(0).z(r.name).z(r.seedName).i(0).i(0).i(0).i(0).i(0)
                    .i(r.createTime).i(r.lvChangeTime).i(r.vip).i(0).z(r.seedId);
        }
        s.send(w);
    });

    server.on(NetProtocol::cReqCreateCharacter, [st](Session& s, Message& m) {
        auto v = m.body.getValues("ziiz");
        auto it = st->accountOfSession.find(s.number());
        int result = 100;
        const std::string name = v.text(1);
        // The first reason that applies is answered, and the sign-in test has to come first
        // because the next one reads the account through the iterator. An account with six roles
        // gets 102 even for a bad name.
        if (m.body.bad() || it == st->accountOfSession.end())
            result = 101;
        else if (st->rolesOf(it->second).size() >= static_cast<size_t>(kRoleLimit))
            result = 102;
        else if (badName(name))
            result = 104;
        else if (st->nameTaken(name))
            result = 103;
        if (result != 100) {
            // A refusal carries the same fields as a success, left empty, so the message keeps one
            // layout.
            s.send(Writer(NetProtocol::cResCreateCharacter).i(result).z("").i(0).i(0).z(""));
            return;
        }
        // One number makes all the role's marks: the third role gets "seed3", "id3", actor id
        // 0x10003 and creation time 1700000003.
        ++st->created;
        Role r;
        r.name = name;
        r.job = v.integer(2);
        r.gender = v.integer(3);
        r.seedName = "seed" + std::to_string(st->created);
        r.seedId = "id" + std::to_string(st->created);
        r.actorId = 0x10000 + static_cast<uint32_t>(st->created);
        r.createTime = 1700000000 + st->created;
        st->rolesOf(it->second).push_back(r);
        platform::log("testserver: session {}: role {} created", s.number(), r.name);
        s.send(Writer(NetProtocol::cResCreateCharacter).i(100).z(r.seedName).i(r.createTime).i(0).z(r.seedId));
    });

    server.on(NetProtocol::cReqDeleteCharacter, [st](Session& s, Message& m) {
        const std::string name = m.body.readString();
        auto it = st->accountOfSession.find(s.number());
        int result = 101;
        if (!m.body.bad() && it != st->accountOfSession.end()) {
            auto& list = st->rolesOf(it->second);
            auto role = std::find_if(list.begin(), list.end(), [&](const Role& r) { return r.name == name; });
            if (role != list.end()) {
                // Frees both the place under the role limit and the name for a new role; the later
                // roles keep their order.
                list.erase(role);
                result = 100;
            }
        }
        s.send(Writer(NetProtocol::cResDeleteCharacter).i(result));
    });

    server.on(NetProtocol::cReqEnterGame, [st](Session& s, Message& m) {
        auto v = m.body.getValues("zz");
        auto it = st->accountOfSession.find(s.number());
        Role* role = nullptr;
        int result = 101;
        if (!m.body.bad() && it != st->accountOfSession.end()) {
            role = st->findRole(it->second, v.text(1));
            // The name alone is not enough: the role key sent in the list or creation reply must
            // match too, otherwise the answer is 101 as for an unknown role.
            if (!role || role->seedName != v.text(2)) {
                role = nullptr;
            } else if (auto in = st->inGame.find(it->second);
                       in != st->inGame.end() && in->second != &s && in->second->open()) {
                // The account is in the world on another connection that is still open.
                result = 103;
                role = nullptr;
            } else {
                result = 100;
            }
        }
        // The result goes out before any map message, and a refused entry ends here with the
        // account's entry untouched. An entry whose connection is no longer open is simply
        // overwritten below.
        s.send(Writer(NetProtocol::cResEnterGame).i(result));
        if (!role) return;
        st->inGame[it->second] = &s;
        if (st->world) {
            st->world->enterGame(s, role->actorId, role->name, st->startMap, st->startX, st->startY, role->job,
                                 role->gender);
            return;
        }
        s.send(Writer(NetProtocol::cNotifyMapEnter)
                   .z(st->startMap).i(st->startX).i(st->startY).i(4).i(0).z(st->startMap).z("").z(st->startMap)
                   .i(0).i(0).i(0));
    });
}

void sendScriptPush(Session& session, std::string_view type, std::string_view data) {
    session.send(Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data));
}

}  // namespace testserver
