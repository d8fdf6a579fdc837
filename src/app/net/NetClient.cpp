#include "app/net/NetClient.h"

#include <exception>

#include "platform/Clock.h"
#include "platform/Log.h"

#define NET_AREA(name) void registerNetArea_##name(NetClient& net);
#include "app/net/NetAreas.def"
#undef NET_AREA

const std::array<uint16_t, 14> NetClient::kNativeListenList{
    NetProtocol::cNotifyMapEnter,      NetProtocol::cNotifyMapMiniNpc,   NetProtocol::cNotifyVipChange,
    NetProtocol::cNotifyMapConn,       NetProtocol::cNotifyHPMPChange,   NetProtocol::cNotifyMapOption,
    NetProtocol::cNotifyInjury,        NetProtocol::cNotifyGuildInfo,    NetProtocol::cNotifyForceMove,
    NetProtocol::cNotifyAvatarChange,  NetProtocol::cNotifyCharacterLoad, NetProtocol::cNotifyMapMeet,
    NetProtocol::cNotifyMapBye,        NetProtocol::cNotifyDie,
};

void NetClient::markNativeListenList(const std::function<void(uint16_t, bool)>& setNetMsgListen) {
    if (!setNetMsgListen) return;
    for (uint16_t id : kNativeListenList) setNetMsgListen(id, true);
}

NetClient::NetClient(native::SocketManager& socket, NetClientHooks h) : hooks(std::move(h)), socket_(socket) {
    setErrorHook([this](const std::string& name, const std::string& what) { reportError("listener of " + name, what); });
    init();
#define NET_AREA(name) registerNetArea_##name(*this);
#include "app/net/NetAreas.def"
#undef NET_AREA
}

NetClient::~NetClient() = default;

void NetClient::reportError(const std::string& where, const std::string& what) {
    if (hooks.onError) {
        hooks.onError(where, what);
        return;
    }
    platform::log("net: {} failed: {}", where, what);
}

bool NetClient::connectGuardActive() const {
    return guardStart_ && platform::nowMs() - *guardStart_ < kConnectGuardMs;
}

void NetClient::connect(const std::string& host, int port, int connectType) {
    if (connectGuardActive()) {
        // The caller still learns the outcome: without this event a login screen would wait forever.
        platform::log("net: connect to {}:{} dropped, the previous attempt started {} ms ago", host, port,
                      platform::nowMs() - *guardStart_);
        DispatchEvent(Notify::EVENT_CONNECT_FAILED, {{"dropped", true}});
        return;
    }
    if (_connected) disconnect();
    guardStart_ = platform::nowMs();
    const uint64_t attempt = ++attempt_;
    std::weak_ptr<void> alive = lifeToken();
    socket_.startSocketAsync(host, port, [this, alive, attempt, connectType](bool ok) {
        if (alive.expired()) return;
        if (attempt != attempt_) {
            // Tagged attempts: a result after disconnect, or of an earlier attempt, changes nothing.
            platform::log("net: result of an abandoned connect ignored");
            return;
        }
        onConnectResult(ok, connectType);
    });
}

void NetClient::onConnectResult(bool ok, int connectType) {
    const uint64_t attempt = attempt_;
    _connected = ok;
    if (!ok) {
        DispatchEvent(Notify::EVENT_CONNECT_FAILED);
        return;
    }
    if (hooks.setInitTime) hooks.setInitTime(native::SocketManager::getSystemTime());
    const std::weak_ptr<void> alive = lifeToken();
    DispatchEvent(Notify::EVENT_CONNECT_ON);
    // A listener may have ended the session, or the whole client.
    if (alive.expired() || attempt != attempt_ || !_connected) return;
    if (connectType == KUAFU) {
        if (hooks.kuafuAuth) hooks.kuafuAuth();
    } else if (connectType == BACK) {
        Authenticate(103, hooks.gameKey ? hooks.gameKey() : std::string(), 0, 0);
    }
}

void NetClient::disconnect(bool reinit) {
    guardStart_.reset();
    ++attempt_;
    socket_.stopSocket();
    if (!reinit && hooks.initClient) hooks.initClient();
    _connected = false;
}

native::ByteArray& NetClient::BuildBA(uint16_t msgid) {
    native::ByteArray& ba = socket_.getSendByteArray();
    ba.writeShort(msgid);
    return ba;
}

void NetClient::sendMsg() { socket_.sendPacket(); }

void NetClient::ParseMsg(native::ByteArray& msg) {
    const uint16_t id = msg.readUShort();
    if (msg.bad()) {
        platform::log("msg: message of {} bytes without an id dropped", msg.size());
        return;
    }
    const std::string_view name = NetProtocol::log(id);
    if (name.empty()) platform::log("msg type: 0x{:04X}", id);
    auto it = NetFunc.find(id);
    if (it == NetFunc.end()) return;
    const std::weak_ptr<void> alive = lifeToken();
    try {
        it->second(*this, msg);
    } catch (const std::exception& e) {
        if (!alive.expired()) reportError(fmt::format("handler of msg 0x{:04X} ({})", id, name), e.what());
        return;
    } catch (...) {
        if (!alive.expired()) reportError(fmt::format("handler of msg 0x{:04X} ({})", id, name), "unknown error");
        return;
    }
    if (msg.bad()) platform::log("msg 0x{:04X} ({}): short or malformed message dropped", id, name);
}

void NetClient::DispatchEvent(Event& event, bool checkMainRole) {
    if (checkMainRole && !(hooks.mainRoleExists && hooks.mainRoleExists())) return;
    dispatchEvent(event);
}

void NetClient::DispatchEvent(std::string_view name, platform::Json fields, bool checkMainRole) {
    if (checkMainRole && !(hooks.mainRoleExists && hooks.mainRoleExists())) return;
    dispatchEvent(name, std::move(fields));
}

void NetClient::init() {
    removeAllEventListeners();
    state() = GameState{};
}
