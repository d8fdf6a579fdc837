/*
 * Carries the client's traffic in both directions: it opens and closes the socket, writes outgoing
 * messages into the socket's buffer, and hands each incoming one to the handler registered for its
 * id. Handlers and connect results reach the rest of the program as bus events. A connect passes a
 * back-off wait, then a guard against quick repeats, and carries an attempt number that makes late
 * results harmless. Listeners and handlers may destroy the client while it is calling them, so
 * code that runs afterwards checks that it still exists before touching a member.
 */
#include "app/net/NetClient.h"

#include <array>
#include <exception>
#include <type_traits>

#include "app/core/ErrorHook.h"
#include "app/session/Session.h"
#include "app/services/Native.h"
#include "platform/Clock.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

// The area list is expanded twice, here into declarations and in the NetClient constructor into
// calls, so an area added to the list is both declared and registered.
#define NET_AREA(name) void registerNetArea_##name(NetClientCore& net);
#include "app/net/NetAreas.def"
#undef NET_AREA

// The size must match the list: with fewer entries than 14 the rest would be zero, and id 0 would
// be marked as well.
const std::array<uint16_t, 14> NetClientCore::kNativeListenList{
    NetProtocol::cNotifyMapEnter,      NetProtocol::cNotifyMapMiniNpc,   NetProtocol::cNotifyVipChange,
    NetProtocol::cNotifyMapConn,       NetProtocol::cNotifyHPMPChange,   NetProtocol::cNotifyMapOption,
    NetProtocol::cNotifyInjury,        NetProtocol::cNotifyGuildInfo,    NetProtocol::cNotifyForceMove,
    NetProtocol::cNotifyAvatarChange,  NetProtocol::cNotifyCharacterLoad, NetProtocol::cNotifyMapMeet,
    NetProtocol::cNotifyMapBye,        NetProtocol::cNotifyDie,
};

void NetClientCore::markNativeListenList(const std::function<void(uint16_t, bool)>& setNetMsgListen) {
    if (!setNetMsgListen) return;
    for (uint16_t id : kNativeListenList) setNetMsgListen(id, true);
}

NetClientCore::NetClientCore(native::SocketManager& socket) : socket_(socket) {
    // The hook may hold a bare `this` because the bus is a base of this object and cannot be
    // copied away from it.
    setErrorHook([this](const std::string& name, const std::string& what) { reportError("listener of " + name, what); });
}

NetClientCore::~NetClientCore() = default;

NetClient::NetClient(native::SocketManager& socket) : NetClientCore(socket) {
    // Must come before the areas register: init removes every bus listener, so one subscribed by a
    // registration would be lost if the order were swapped.
    init();
#define NET_AREA(name) registerNetArea_##name(*this);
#include "app/net/NetAreas.def"
#undef NET_AREA
}

NetClient::~NetClient() = default;

// Every core is the base of a NetClient (its constructor is protected and NetClient its only
// subclass), so an area's state is the part of that type of the client's game state, or its
// lasting state.
namespace {
// The choice is made at compile time, LastingState being held apart from GameState. For the other
// areas the whole GameState is returned, and stateOf narrows it to the area by reference, without
// a copy.
template <class Area, class Client>
auto& areaOf(Client& client) {
    if constexpr (std::is_same_v<Area, LastingState>)
        return client.lasting();
    else
        return client.state();
}
}  // namespace

template <class Area>
Area& stateOf(NetClientCore& net) {
    return areaOf<Area>(static_cast<NetClient&>(net));
}
template <class Area>
const Area& stateOf(const NetClientCore& net) {
    return areaOf<Area>(static_cast<const NetClient&>(net));
}
// The bodies of stateOf are in this source file, so other files can link only against the areas
// instantiated here. A new area needs its own NET_STATE line.
#define NET_STATE(Area)                                             \
    template Area& stateOf<Area>(NetClientCore & net);              \
    template const Area& stateOf<Area>(const NetClientCore & net);
NET_STATE(LoginState)
NET_STATE(ScriptState)
NET_STATE(ItemsState)
NET_STATE(CharacterState)
NET_STATE(MapState)
NET_STATE(CombatState)
NET_STATE(FriendsState)
NET_STATE(ChatState)
NET_STATE(TeamState)
NET_STATE(GuildState)
NET_STATE(TradeState)
NET_STATE(MailState)
NET_STATE(NoticeState)
NET_STATE(LastingState)
#undef NET_STATE

services::MainRole* NetClientCore::mainRole() const {
    // The live service wins; the session's role is the fallback, and null comes back when there is
    // neither.
    if (auto* role = services::live<services::MainRole>()) return role;
    return session_ ? session_->mainRole() : nullptr;
}

services::PanelFramework* NetClientCore::panels() const {
    if (auto* fw = services::live<services::PanelFramework>()) return fw;
    return session_ ? session_->layerManager() : nullptr;
}

native::NetCC* NetClientCore::netCC() const {
    services::Native* n = services::liveNative();
    return n ? n->netCC() : nullptr;
}

native::CCGhostManager* NetClientCore::ghosts() const {
    services::Native* n = services::liveNative();
    return n ? n->ghosts() : nullptr;
}

bool NetClientCore::mainRoleExists() const {
    services::MainRole* role = mainRole();
    return role && role->getMainRole() != nullptr;
}

// Also true while the session has no client yet, so a client still being set up counts as the
// session's own. Without a session it is false.
bool NetClientCore::isSessionClient() const {
    return session_ && (!session_->netClient() || static_cast<const NetClientCore*>(session_->netClient()) == this);
}

void NetClientCore::reportError(const std::string& where, const std::string& what) {
    if (session_) {
        errorHook(where + ": " + what);
        return;
    }
    platform::log("net: {} failed: {}", where, what);
}

// Writes nothing and returns false without a session. True means the value was set and a flush
// requested, not that the flush is known to have succeeded.
bool NetClientCore::storeAndFlush(const std::string& key, const std::string& value) {
    if (!session_) return false;
    auto& store = platform::userDefault();
    store.setString(key, value);
    store.flush();
    return true;
}

// The guard runs from the start of an attempt, whatever its outcome: disconnect clears it, a
// connect result does not.
bool NetClientCore::connectGuardActive() const {
    return guardStart_ && platform::nowMs() - *guardStart_ < kConnectGuardMs;
}

NetClientCore::ReconnectBackoff& NetClientCore::reconnectBackoff() {
    // Static, so the count and the wait survive the replacement of the client object on a reload.
    static ReconnectBackoff backoff;
    return backoff;
}

void NetClientCore::onSocketError(int code) {
    if (code != native::SocketError::FRAME_TOO_LARGE) return;
    ReconnectBackoff& b = reconnectBackoff();
    const int64_t now = platform::nowMs();
    // A session that lasted at least kBackoffResetMs starts the count afresh; connectedAtMs of 0
    // means no connect has succeeded yet.
    if (b.connectedAtMs && now - b.connectedAtMs >= kBackoffResetMs) b.closes = 0;
    ++b.closes;
    // The wait doubles with each close: the first gives 1 << 0 = 1 s, the third 1 << 2 = 4 s. The
    // shift stops at 5 (32 s), which also keeps it from overflowing however many closes there are,
    // and kMaxBackoffSeconds caps the result.
    const int seconds = std::min(kMaxBackoffSeconds, 1 << std::min(b.closes - 1, 5));
    b.notBeforeMs = now + int64_t{seconds} * 1000;
    platform::log("net: the server closed the session for an oversize frame; next sign-in in {} s", seconds);
}

void NetClientCore::connect(const std::string& host, int port, int connectType) {
    // With notBeforeMs at 10000 and the clock at 7500 the wait is 2500 ms, so the timer is started
    // with 2.5 s. A zero or negative wait connects at once.
    const int64_t wait = reconnectBackoff().notBeforeMs - platform::nowMs();
    if (wait > 0) {
        platform::log("net: connect to {}:{} waits {} ms (back-off)", host, port, wait);
        backoffTimer_.start(static_cast<double>(wait) / 1000.0,
                            [this, host, port, connectType] { connectNow(host, port, connectType); });
        return;
    }
    connectNow(host, port, connectType);
}

void NetClientCore::connectNow(const std::string& host, int port, int connectType) {
    backoffTimer_.cancel();
    if (connectGuardActive()) {
        // The caller still learns the outcome: without this event a login screen would wait forever.
        platform::log("net: connect to {}:{} dropped, the previous attempt started {} ms ago", host, port,
                      platform::nowMs() - *guardStart_);
        DispatchEvent(Notify::EVENT_CONNECT_FAILED, {{"dropped", true}});
        return;
    }
    if (_connected) disconnect();
    // Set after the disconnect above, which would clear it again.
    guardStart_ = platform::nowMs();
    const uint64_t attempt = ++attempt_;
    std::weak_ptr<void> alive = lifeToken();
    socket_.startSocketAsync(host, port, [this, alive, attempt, connectType](bool ok) {
        // Tested first, since attempt_ is itself a member of the client that may be gone.
        if (alive.expired()) return;
        if (attempt != attempt_) {
            // Tagged attempts: a result after disconnect, or of an earlier attempt, changes nothing.
            platform::log("net: result of an abandoned connect ignored");
            return;
        }
        onConnectResult(ok, connectType);
    });
}

void NetClientCore::onConnectResult(bool ok, int connectType) {
    const uint64_t attempt = attempt_;
    // Set before any event goes out, so listeners already see the new state.
    _connected = ok;
    if (ok) reconnectBackoff().connectedAtMs = platform::nowMs();
    if (!ok) {
        DispatchEvent(Notify::EVENT_CONNECT_FAILED);
        return;
    }
    if (session_) session_->gameVars().initTime = native::SocketManager::getSystemTime();
    const std::weak_ptr<void> alive = lifeToken();
    DispatchEvent(Notify::EVENT_CONNECT_ON);
    // A listener may have ended the session, or the whole client.
    if (alive.expired() || attempt != attempt_ || !_connected) return;
    if (connectType == KUAFU) {
        // An empty kuaFuInfo sends nothing; the connection then simply stays open.
        const auto& kuafu = stateOf<LastingState>(*this).kuaFuInfo;
        if (kuafu) KuafuAuth(*kuafu);
    } else if (connectType == BACK) {
        Authenticate(103, session_ ? session_->gameVars().gameKey : std::string(), 0, 0);
    }
}

void NetClientCore::disconnect(bool reinit) {
    backoffTimer_.cancel();
    guardStart_.reset();
    // Turns the result of a connect still under way into an abandoned one.
    ++attempt_;
    socket_.stopSocket();
    if (!reinit)
        if (services::Native* n = services::liveNative()) n->initClient();
    _connected = false;
}

// The id goes in first and the caller appends its fields behind it. The buffer belongs to the
// socket, which is why sendMsg takes no argument.
native::ByteArray& NetClientCore::BuildBA(uint16_t msgid) {
    native::ByteArray& ba = socket_.getSendByteArray();
    ba.writeShort(msgid);
    return ba;
}

void NetClientCore::sendMsg() { socket_.sendPacket(); }

namespace {
// The ids the protocol names, one bit each: a message's id is checked without a search, and its
// name is looked up only for a console line.
constexpr auto kNamedIds = [] {
    std::array<uint64_t, 65536 / 64> bits{};
    // The high bits of the id pick the word and the low six the bit: 327 is word 5, bit 7 (5 * 64
    // + 7).
    for (const auto& e : NetProtocol::all) bits[e.id >> 6] |= uint64_t{1} << (e.id & 63);
    return bits;
}();
}  // namespace

void NetClientCore::ParseMsg(native::ByteArray& msg) {
    const uint16_t id = msg.readUShort();
    if (msg.bad()) {
        platform::log("msg: message of {} bytes without an id dropped", msg.size());
        return;
    }
    // An unnamed id is only logged and may still have a handler; a named id without one is dropped
    // silently.
    if (!((kNamedIds[id >> 6] >> (id & 63)) & 1)) platform::log("msg type: 0x{:04X}", id);
    auto it = NetFunc.find(id);
    if (it == NetFunc.end()) return;
    LifeWatch watch(*this);
    try {
        it->second(*this, msg);
    } catch (const std::exception& e) {
        // Reporting reads the client's session, so an error thrown after the handler destroyed the
        // client goes unreported.
        if (!watch.busGone())
            reportError(fmt::format("handler of msg 0x{:04X} ({})", id, NetProtocol::log(id)), e.what());
        return;
    } catch (...) {
        if (!watch.busGone())
            reportError(fmt::format("handler of msg 0x{:04X} ({})", id, NetProtocol::log(id)), "unknown error");
        return;
    }
    // One line a message: the native layer may have reported it already.
    if (msg.bad() && !msg.reported()) {
        platform::log("msg 0x{:04X} ({}): short or malformed message dropped", id, NetProtocol::log(id));
        msg.markReported();
    }
}

void NetClientCore::DispatchEvent(Event& event, bool checkMainRole) {
    // With the check on, an event raised before the main role exists is dropped, not queued.
    if (checkMainRole && !mainRoleExists()) return;
    dispatchEvent(event);
}

void NetClientCore::DispatchEvent(std::string_view name) { dispatchEvent(name); }

void NetClientCore::DispatchEvent(std::string_view name, platform::Json fields, bool checkMainRole) {
    if (checkMainRole && !mainRoleExists()) return;
    dispatchEvent(name, std::move(fields));
}

void NetClient::init() {
    removeAllEventListeners();
    // Assigned in place: references to an area's struct stay valid and read the reset values. The
    // handler table is left as it was.
    state() = GameState{};
}
