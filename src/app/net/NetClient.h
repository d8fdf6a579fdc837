#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "app/net/NetClientCore.h"
#include "app/net/state/GameState.h"
#include "app/net/state/LastingState.h"

// The client's one network client: the core (transport, handler table, event bus, senders,
// notices) holding the game state of one login (GameState, one struct per area under
// app/net/state, reset by init) and the state that outlives a login (LastingState). A new object
// replaces the old on every full reload. Code outside the network module reads an area through
// state() or lasting() (`net->state().mCharacter`, `net->lasting().mails`), or through
// stateOf<Area>; a message area's file sees only the core and its area's state (NetClientCore.h).
class NetClient : public NetClientCore {
public:
    explicit NetClient(native::SocketManager& socket = native::SocketManager::getInstance());
    ~NetClient() override;

    // Removes every bus listener and resets the game state of one login (LastingState stays).
    void init();
    GameState& state() { return state_; }
    const GameState& state() const { return state_; }
    LastingState& lasting() { return lasting_; }
    const LastingState& lasting() const { return lasting_; }

    using NetClientCore::setHandler;
    // A handler that takes the whole client (tests and tools that read any area's state).
    template <class Fn>
        requires(std::invocable<Fn&, NetClient&, native::ByteArray&> && !std::is_convertible_v<Fn, Handler>)
    void setHandler(uint16_t id, Fn handler) {
        NetClientCore::setHandler(id, [fn = std::move(handler)](NetClientCore& net, native::ByteArray& msg) mutable {
            fn(static_cast<NetClient&>(net), msg);
        });
    }

private:
    GameState state_;
    LastingState lasting_;
};
