#include "app/services/NetClientModule.h"

#include "app/Const.h"
#include "app/ErrorHook.h"
#include "app/MyApp.h"
#include "app/config.h"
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
}  // namespace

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
    // Only the client of this login may lead back to login: a retired client's late timer
    // does nothing.
    hooks.exitToRelogin = [s, this] {
        if (s->netClient() == net_.get()) game::ExitToRelogin();
    };
    hooks.backgroundTimes = [s] {
        const auto& v = s->gameVars();
        return std::pair{v.timer_enter_bg, v.timer_enter_fg};
    };
    hooks.currentRole = [s] {
        const auto& v = s->gameVars();
        return std::pair{v.chrName, v.seedName};
    };
    hooks.setGameStartTime = [s](int64_t ms) { s->gameVars().gameStartTime = ms; };
    hooks.setMainGhostAttr = [](int id, int64_t value) {
        native::NetGhost* ghost = native::NetCC::getInstance().getMainGhost();
        if (!ghost) return false;
        ghost->setNetValue(id, value);
        return true;
    };
    hooks.mainIsInGame = [s] { return s->mainIsInGame; };
    hooks.checkShenMiRen = [] { MyUtil::checkShenMiRen(); };
    auto roleReport = [](int kind) {
        if (!shouldReportRoleData()) return;
        Session::current()->platformManager()->doQXSDKSubmitExtendDataExtend(kind);
    };
    hooks.reportEnterGameView = [roleReport] { roleReport(Const::SDK_SUBMIT_QX_ENTER_GAMEVIEW); };
    hooks.reportRoleLevel = [roleReport] { roleReport(Const::SDK_SUBMIT_QX_POST_ROLELEVEL); };
    hooks.enterScene = [](const std::string& scene) {
        if (MyApp* app = MyApp::instance())
            app->enterScene(scene);
        else
            platform::log("net: no application object to enter {}", scene);
    };
    hooks.panels = [s] { return s->layerManager(); };
    hooks.actorViews = [] { return services::actorViews(); };
    auto listen = [](uint16_t id, bool on) { native::NetCC::getInstance().setNetMsgListen(id, on); };
    NetClient::markNativeListenList(listen);
    hooks.setNetMsgListen = listen;
    hooks.mainRole = [s] { return s->mainRole(); };
    hooks.netCC = [s]() -> native::NetCC* { return s->native() ? &native::NetCC::getInstance() : nullptr; };
    hooks.ghosts = [s]() -> native::CCGhostManager* {
        return s->native() ? &native::CCGhostManager::getInstance() : nullptr;
    };
    hooks.releaseUnusedTextures = [s] {
        if (auto* native = s->native()) native->releaseUnused(false);
    };
    // Notices colour the names of items whose definitions are held.
    hooks.colorItemNames = [](const std::string& msg) { return MyUtil::checkItemColorInMsg(msg); };
    hooks.checkMainTaskPaused = [] { return game::checkMainTaskPaused(); };
    hooks.setting = [](const std::string& key) {
        auto* conf = UserConfig::current();
        auto v = conf ? conf->getConf(key) : std::nullopt;
        return v && v->is_number() ? v->get<int>() : 0;
    };
    NetClient** self = &raw_;
    hooks.kuafuAuth = [self] {
        if (*self && (*self)->kuaFuInfo) (*self)->KuafuAuth(*(*self)->kuaFuInfo);
    };
    net_ = std::make_unique<NetClient>(native::SocketManager::getInstance(), std::move(hooks));
    raw_ = net_.get();
    net_->setErrorHook([](const std::string& event, const std::string& what) {
        errorHook("listener of " + event + ": " + what);
    });
}

NetClientModule::~NetClientModule() { raw_ = nullptr; }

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
