/*
 * Writes the requests that take a player from authentication through the role list to entering the
 * game. Each method fills the shared buffer in wire order and sends it; flags on the client alter
 * some values or trigger a local save first.
 */
#include "app/util/Text.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/LastingState.h"

// The sign-in requests: authenticate, role list, create, delete and enter.

void NetClientCore::Authenticate(int type, std::string_view session, int seed, int authId) {
    auto& ba = BuildBA(NetProtocol::cReqAuthenticate);
    ba.writeInt(type);
    ba.writeString(session);
    // In platform test mode the caller's seed is ignored and 12 is sent instead.
    ba.writeInt(flags.PLATFORM_TEST ? 12 : seed);
    ba.writeInt(authId);
    sendMsg();
}

void NetClientCore::ListCharacter() {
    auto& lasting = stateOf<LastingState>(*this);
    // Set before sending, so it already holds when the list arrives.
    lasting._reqChar = true;
    auto& ba = BuildBA(NetProtocol::cReqListCharacter);
    ba.writeInt(0);
    sendMsg();
}

void NetClientCore::DeleteCharacter(std::string_view name) {
    auto& ba = BuildBA(NetProtocol::cReqDeleteCharacter);
    ba.writeString(name);
    sendMsg();
}

// A bad name is returned as text for the caller to show. Success only means that the request was
// sent.
NetClientCore::Result NetClientCore::CreateCharacter(std::string_view name, int job, int gender, std::string_view youke) {
    if (util::checkInvalidChar(name)) return {false, "名称中包含非法字符"};
    auto& ba = BuildBA(NetProtocol::cReqCreateCharacter);
    ba.writeString(name);
    ba.writeInt(job);
    ba.writeInt(gender);
    ba.writeString(youke);
    sendMsg();
    return {true, {}};
}

void NetClientCore::EnterGame(std::string_view name, std::string_view sessionId) {
    // An empty id is not stored, so it cannot replace the last saved one.
    if (flags.PLATFORM_APPLE_QWRN && !sessionId.empty()) storeAndFlush("last_sid", std::string(sessionId));
    auto& ba = BuildBA(NetProtocol::cReqEnterGame);
    ba.writeString(name);
    ba.writeString(sessionId);
    sendMsg();
}
