/*
 * Puts the NetClient of one session behind the Network interface. The constructor builds the
 * client on the shared socket manager, attaches the session and routes listener errors to the
 * error hook. The other methods forward to the client or read its state, and lookups give an empty
 * optional when the entry is absent.
 */
#include "app/boot/NetClientModule.h"

#include "app/core/Const.h"
#include "app/core/ErrorHook.h"
#include "app/boot/MyApp.h"
#include "app/core/config.h"
#include "app/services/ActorViews.h"
#include "native/GameDefs.h"
#include "app/session/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "native/ghost/GhostManager.h"
#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "native/NetCC.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace services {

namespace {
// Both sides define these ids separately, so the build stops if one of them changes without the
// other.
static_assert(int(Const::net_china_lv) == int(native::net_china_lv) &&
                  int(Const::net_china_id) == int(native::net_china_id) &&
                  int(Const::net_china_online) == int(native::net_china_online),
              "attribute ids of the client and the native layer agree");
}  // namespace

NetClientModule::NetClientModule(Session& session) {
    // Set before the client is built, so that ids marked during its construction already reach the
    // native game client.
    NetClient::markNativeListenList([](uint16_t id, bool on) { native::NetCC::getInstance().setNetMsgListen(id, on); });
    net_ = std::make_unique<NetClient>(native::SocketManager::getInstance());
    net_->attachSession(session);
    net_->setErrorHook([](const std::string& event, const std::string& what) {
        errorHook("listener of " + event + ": " + what);
    });
}

// Defined here because the header only declares NetClient, and unique_ptr needs the complete type
// to delete it.
NetClientModule::~NetClientModule() = default;

void NetClientModule::disconnect() { net_->disconnect(); }

void NetClientModule::reset() { net_->init(); }

void NetClientModule::updateTicket() {
    // The order matters: sendMsg takes no argument, so it relies on the request built just before.
    net_->BuildBA(NetProtocol::cReqUpdateTicket);
    net_->sendMsg();
}

void NetClientModule::dispatch(std::string_view name, platform::Json fields) {
    net_->DispatchEvent(name, std::move(fields));
}

int64_t NetClientModule::fightPoint() const {
    // The attributes may be absent; the result is then 0, which a caller cannot tell from a real
    // value of 0.
    return net_->state().mCharacter.attrs ? net_->state().mCharacter.attrs->mFightPoint : 0;
}

std::optional<int> NetClientModule::itemTypeAt(int position) const {
    auto it = net_->state().mItems.find(position);
    if (it == net_->state().mItems.end()) return std::nullopt;
    return it->second.mTypeID;
}

std::optional<Network::ItemLook> NetClientModule::itemLook(int typeId) {
    const ItemDef* def = net_->getItemDefByID(typeId);
    if (!def) return std::nullopt;
    // The caller gets two fields of the definition and not a pointer into the client's data.
    return ItemLook{def->mResourceID, def->mNeedZsLevel};
}

std::optional<int> NetClientModule::taskState(int taskId) const {
    auto it = net_->state().mTasks.find(taskId);
    if (it == net_->state().mTasks.end()) return std::nullopt;
    return it->second.mState;
}

}  // namespace services
