#include "app/services/NetClientModule.h"

#include "app/ErrorHook.h"
#include "app/Session.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/util/Text.h"
#include "native/NetCC.h"
#include "platform/KeyValueStore.h"

namespace services {

NetClientModule::NetClientModule(Session& session) {
    NetClientHooks hooks;
    Session* s = &session;
    hooks.initClient = [s] {
        if (auto* native = s->native()) native->initClient();
    };
    hooks.setInitTime = [s](int64_t ms) { s->gameVars().initTime = ms; };
    hooks.gameKey = [s] { return s->gameVars().gameKey; };
    hooks.checkInvalidChar = [](std::string_view text) { return util::checkInvalidChar(text); };
    hooks.mainRoleExists = [s] {
        auto* role = s->mainRole();
        return role && role->getMainRole() != nullptr;
    };
    hooks.storeAndFlush = [](const std::string& key, const std::string& value) {
        auto& store = platform::userDefault();
        store.setString(key, value);
        store.flush();
    };
    hooks.onError = [](const std::string& where, const std::string& what) {
        errorHook(where + ": " + what);
    };
    auto listen = [](uint16_t id, bool on) { native::NetCC::getInstance().setNetMsgListen(id, on); };
    NetClient::markNativeListenList(listen);
    hooks.setNetMsgListen = listen;
    net_ = std::make_unique<NetClient>(native::SocketManager::getInstance(), std::move(hooks));
    net_->setErrorHook([](const std::string& event, const std::string& what) {
        errorHook("listener of " + event + ": " + what);
    });
}

NetClientModule::~NetClientModule() = default;

void NetClientModule::disconnect() { net_->disconnect(); }

void NetClientModule::reset() { net_->init(); }

void NetClientModule::updateTicket() {
    net_->BuildBA(NetProtocol::cReqUpdateTicket);
    net_->sendMsg();
}

void NetClientModule::dispatch(std::string_view name, platform::Json fields) {
    net_->DispatchEvent(name, std::move(fields));
}

int64_t NetClientModule::fightPoint() const {
    // The character record does not carry the fighting power yet.
    return 0;
}

std::optional<int> NetClientModule::itemTypeAt(int position) const {
    auto it = net_->mItems.find(position);
    if (it == net_->mItems.end()) return std::nullopt;
    return it->second.mTypeID;
}

std::optional<Network::ItemLook> NetClientModule::itemLook(int typeId) {
    // A miss should ask the server for the definition; the network client has no sender for
    // that request yet, so the look functions keep their fallbacks until it arrives.
    auto it = net_->mItemDesp.find(typeId);
    if (it == net_->mItemDesp.end()) return std::nullopt;
    return ItemLook{it->second.mResourceID, it->second.mNeedZsLevel};
}

std::optional<int> NetClientModule::taskState(int taskId) const {
    auto it = net_->mTasks.find(taskId);
    if (it == net_->mTasks.end()) return std::nullopt;
    return it->second.mState;
}

}  // namespace services
