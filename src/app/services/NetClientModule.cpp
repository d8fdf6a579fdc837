#include "app/services/NetClientModule.h"

#include "app/ActionLink.h"
#include "app/Const.h"
#include "app/ErrorHook.h"
#include "app/MyApp.h"
#include "app/config.h"
#include "app/manager/VoiceManager.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/social/Panel_chat.h"
#include "app/services/ActorViews.h"
#include "native/GameDefs.h"
#include "app/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/ui/MyUtil.h"
#include "native/ghost/GhostManager.h"
#include "app/Session.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/ui/MyUtil.h"
#include "app/util/Text.h"
#include "native/NetCC.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace services {

namespace {
static_assert(int(Const::net_china_lv) == int(native::net_china_lv) &&
                  int(Const::net_china_id) == int(native::net_china_id) &&
                  int(Const::net_china_online) == int(native::net_china_online),
              "attribute ids of the client and the native layer agree");

// The request senders behind the shared helpers' hooks. They reach the client of the live
// session at call time, so they stay valid across reloads.
void installSenderHooks() {
    auto& links = actionLinkHooks();
    links.pushLuaTable = [](const std::string& entry, const std::string& payload) {
        Session* s = Session::current();
        if (NetClient* net = s ? s->netClient() : nullptr) net->PushLuaTable(entry, payload);
    };
    links.serverScript = [](const std::string& text) {
        Session* s = Session::current();
        if (NetClient* net = s ? s->netClient() : nullptr) net->ServerScript(text);
    };
    // These reach the live client at call time; a hook that a test or stand-in installed first
    // is left in place.
    auto live = []() -> NetClient* {
        Session* s = Session::current();
        return s ? s->netClient() : nullptr;
    };
    // A name link of the mini chat opens its player action menu.
    if (!links.openMiniChatOperate) links.openMiniChatOperate = [](const std::string& player) {
        if (Layer_minichat* chat = Layer_minichat::live()) chat->openOperate(player);
        else platform::log("mini chat: not loaded, no player menu for {}", player);
    };
    // A name link of the chat window opens its player action menu.
    if (!links.openChatOperate) links.openChatOperate = [](const std::string& player) {
        if (Panel_chat* chat = Panel_chat::live()) chat->openOperate(player);
        else platform::log("chat window: not open, no player menu for {}", player);
    };
    // A voice link plays its recording through the voice SDK (phones only).
    if (!links.playAudioRecord) links.playAudioRecord = [](const std::string& url) { VoiceManager::playAudioRecord(url); };
    if (!links.directFly) links.directFly = [live](int flyId) {
        if (NetClient* net = live()) net->DirectFly(flyId);
    };
    if (!links.joinGuild) links.joinGuild = [live](const std::string& guild, int flag) {
        if (NetClient* net = live()) net->JoinGuild(guild, flag);
    };
    if (!links.hasItemDef) links.hasItemDef = [live](const std::string& item) {
        NetClient* net = live();
        return net && net->getItemDef(platform::Json(item)) != nullptr;
    };
    if (!links.alert) links.alert = [live](const std::string& msg, int level, int flags) {
        if (NetClient* net = live()) net->alert(level, flags, msg);
    };
}
}  // namespace

NetClientModule::NetClientModule(Session&) {
    installSenderHooks();
    NetClient::markNativeListenList([](uint16_t id, bool on) { native::NetCC::getInstance().setNetMsgListen(id, on); });
    net_ = std::make_unique<NetClient>(native::SocketManager::getInstance());
    // The item rules read definitions through the lookup that asks the server on a miss.
    if (!game::itemRuleSources().itemDefById) game::itemRuleSources().itemDefById = [](int32_t typeId) -> const ItemDef* {
        Session* live = Session::current();
        NetClient* client = live ? live->netClient() : nullptr;
        return client ? client->getItemDefByID(typeId) : nullptr;
    };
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
    return net_->mCharacter.attrs ? net_->mCharacter.attrs->mFightPoint : 0;
}

std::optional<int> NetClientModule::itemTypeAt(int position) const {
    auto it = net_->mItems.find(position);
    if (it == net_->mItems.end()) return std::nullopt;
    return it->second.mTypeID;
}

std::optional<Network::ItemLook> NetClientModule::itemLook(int typeId) {
    const ItemDef* def = net_->getItemDefByID(typeId);
    if (!def) return std::nullopt;
    return ItemLook{def->mResourceID, def->mNeedZsLevel};
}

std::optional<int> NetClientModule::taskState(int taskId) const {
    auto it = net_->mTasks.find(taskId);
    if (it == net_->mTasks.end()) return std::nullopt;
    return it->second.mState;
}

}  // namespace services
