#include "app/manager/FrameworkModule.h"

#include "app/panels/main/ExpBanners.h"
#include "app/panels/growth/Panel_fabao.h"
#include "app/panels/main/Layer_minimap.h"
#include "app/panels/social/Panel_chat.h"
#include "app/panels/social/Panel_trade.h"
#include "app/services/MainScreen.h"
#include "app/manager/LiveInstance.h"

#include "app/Session.h"
#include "platform/Log.h"

#include <map>
#include "app/MainRole.h"
#include "app/game/ItemRules.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "engine/display/SpriteFrameCache.h"
#include "native/GameDefs.h"
#include "native/ghost/PixesGhost.h"
#include "app/net/NetClient.h"

FrameworkModule::FrameworkModule(Session& s) {
    LiveInstances<FrameworkModule>::add(this);
    EventBus* bus = s.netClient();
    if (!bus) {
        ownBus_ = std::make_unique<EventBus>();
        bus = ownBus_.get();
    }
    SoundManager::Hooks soundHooks;
    NetClient* net = s.netClient();
    soundHooks.currentMapId = [net] { return net && net->mNetMap.mMapID ? *net->mNetMap.mMapID : std::string(); };
    sound_ = std::make_unique<SoundManager>(bus, soundHooks);
    FrameworkHooks hooks;
    Session* session = &s;
    hooks.takeFirstLogin = [session] {
        auto& v = session->gameVars();
        const bool first = v.mFirstLogin.value_or(false);
        if (first) v.mFirstLogin = false;
        return first;
    };
    // Sheet release reads the live main avatar's state and frees through the native image cache.
    hooks.avatarIdle = [session]() -> std::optional<bool> {
        auto* role = dynamic_cast<MainRole*>(session->mainRole());
        native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
        if (!me) return std::nullopt;
        return me->PAttr(native::avatar_state) == native::STATE_IDLE;
    };
    hooks.releaseUnusedPictures = [session] {
        if (services::Native* n = session->native())
            n->releaseUnused(false);
        else
            engine::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    };
    layers_ = std::make_unique<LayerManager>(*bus, hooks);
    layers_->setSoundManager(sound_.get());
    effects_ = std::make_unique<EffectManager>(bus, layers_.get());
    buffers_ = std::make_unique<BufferManager>(bus);
    PromptManager::Hooks ph;
    if (net) {
        ph.pushLuaTable = [net](const std::string& entry, const std::string& json) { net->PushLuaTable(entry, json); };
        ph.notice = [net](const std::string& text) { net->alert(1, 0, text); };
        ph.bagCount = [net](int typeId) {
            int n = 0;
            const int end = 80 + net->mBagSlotAdd;
            for (auto it = net->mItems.lower_bound(0); it != net->mItems.end() && it->first < end; ++it)
                if (it->second.mTypeID == typeId) n += it->second.mNumber;
            return n;
        };
        ph.itemName = [net](int typeId) -> std::optional<std::pair<std::string, int>> {
            auto it = net->mItemDesp.find(typeId);
            if (it == net->mItemDesp.end()) return std::nullopt;
            return std::make_pair(it->second.mName, int(it->second.mColor));
        };
        ph.useDef = [net](int typeId) -> std::optional<PromptManager::Hooks::UseDef> {
            auto it = net->mItemDesp.find(typeId);
            if (it == net->mItemDesp.end()) {
                net->getItemDefByID(typeId);  // asks the server; the next bag change checks again
                return std::nullopt;
            }
            const ItemDef& d = it->second;
            return PromptManager::Hooks::UseDef{d.mMAC, d.mACMax, d.mJob, d.mNeedParam, d.mNeedZsLevel,
                                                game::IsEquipment(typeId)};
        };
        ph.role = [net, session] {
            PromptManager::Hooks::Role r;
            r.level = net->mCharacter.mLevel.value_or(0);
            r.zsLevel = net->mCharacter.zsLv.value_or(0);
            for (auto& c : net->_netChars)
                if (c.mName == session->gameVars().chrName) r.job = c.mJob;
            return r;
        };
        ph.betterEquip = [net]() -> std::optional<PromptManager::Hooks::Offer> {
            // One candidate per worn place: the best bag piece rated above what is worn there.
            std::map<int, const NetItem*> best;
            const int end = 80 + net->mBagSlotAdd;
            for (auto it = net->mItems.lower_bound(0); it != net->mItems.end() && it->first < end; ++it) {
                const NetItem& item = it->second;
                if (!game::IsEquipment(item.mTypeID) || !game::isBetterThanBody(&item)) continue;
                auto place = game::getEquipPos(item.mTypeID);
                if (!place) continue;
                auto b = best.find(*place);
                if (b == best.end())
                    best[*place] = &item;
                else if (game::compareItem(&item, b->second) == 1)
                    b->second = &item;
            }
            if (best.empty()) return std::nullopt;
            const NetItem* pick = best.begin()->second;
            return PromptManager::Hooks::Offer{pick->position, pick->mTypeID};
        };
        ph.wear = [net](int pos, int typeId) { net->BagUseItem(pos, typeId, 1); };
        ph.vipLevel = [session] { return session->gameVars().viplevel; };
        ph.gameStartTime = [session] { return session->gameVars().gameStartTime; };
        ph.taskInfo = [net](int taskId) -> std::optional<platform::Json> {
            auto it = net->mTasks.find(taskId);
            if (it == net->mTasks.end()) return std::nullopt;
            return it->second.mInfo;
        };
        ph.bagTypes = [net] {
            std::vector<int> out;
            const int end = 80 + net->mBagSlotAdd;
            for (auto it = net->mItems.lower_bound(0); it != net->mItems.end() && it->first < end; ++it)
                out.push_back(it->second.mTypeID);
            return out;
        };
    }
    prompts_ = std::make_unique<PromptManager>(bus, layers_.get(), ph);
    EnterMapManager::Hooks mh;
    mh.currentMapId = [net] { return net ? net->mNetMap.mMapID : std::nullopt; };
    mh.lastMapId = [net] { return net ? net->mNetMap.mLastMapID : std::nullopt; };
    maps_ = std::make_unique<EnterMapManager>(bus, layers_.get(), mh);
    RedNodeManager::Hooks rh;
    rh.bagFull = [session] { return session->gameVars().bagFullFlag; };
    if (net) {
        rh.bagSlotAdd = [net] { return net->mBagSlotAdd; };
        rh.pushLuaTable = [net](const std::string& entry, const std::string& json) { net->PushLuaTable(entry, json); };
    }
    redDots_ = std::make_unique<RedNodeManager>(bus, layers_.get(), rh);
    cmds_ = std::make_unique<CmdManager>(session, net, layers_.get(), prompts_.get());
    // "更换" redraws the attributes of the open magic-weapon screen.
    cmds_->screens().fabaoSelectTab = [this](int index) { return Panel_fabao::selectTabOfOpen(*layers_, index); };
    // "发送聊天" of the tips: the chat window takes the item's mark into its input line.
    cmds_->screens().chatAddEquipToMsg = [](int pos) {
        if (Panel_chat* chat = Panel_chat::live()) chat->addEquipToMsg(pos);
        else platform::log("item action sendChat: the chat window is not open for position {}", pos);
    };
    // "添加" of the trade tips: the open trade window offers the item.
    cmds_->screens().tradeAddItems = [](int pos) {
        if (Panel_trade* trade = Panel_trade::live()) trade->addItems(pos);
        else platform::log("item action tradeItem: the trade window is not open for position {}", pos);
    };
    tips_ = std::make_unique<TipsManager>(net, layers_.get(), sound_.get());
    FunManager::Hooks fh;
    fh.roleLevels = [session]() -> std::optional<std::pair<int, int>> {
        auto* role = dynamic_cast<MainRole*>(session->mainRole());
        native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
        if (!me) return std::nullopt;
        return std::make_pair(me->PAttr(native::net_level), me->PAttr(native::net_zslevel));
    };
    if (net) fh.notice = [net](const std::string& text) { net->alert(1, 0, text); };
    fh.playClickSound = [this] { sound_->playClickSound(); };
    fh.isGuiding = [this] { return guides_ && guides_->isGuiding(); };
    fh.addGuide = [this](const std::string& name) {
        if (guides_) guides_->addGuide(name);
    };
    funs_ = std::make_unique<FunManager>(bus, layers_.get(), fh);
    GuideManager::Hooks gh;
    gh.isFunOpening = [this] { return funs_ && funs_->isFunOpening(); };
    if (net) gh.notice = [net](const std::string& text) { net->alert(1, 0, text); };
    // The bottom bar, when loaded, prepares for a guide's step.
    gh.hideBoxDuanzaoSocial = [] {
        if (services::BottomBar* bar = services::bottomBar()) bar->hideBoxDuanzaoSocial();
    };
    gh.setBoxVisibleByBtn = [](const std::string& btn, bool visible) {
        if (services::TopBar* top = services::topBar()) top->setBoxVisibleByBtn(btn, visible);
    };
    gh.checkGuideState = [](const platform::Json& node) {
        if (services::BottomBar* bar = services::bottomBar()) bar->checkGuideState(node.is_string() ? node.get<std::string>() : node.dump());
    };
    guides_ = std::make_unique<GuideManager>(bus, layers_.get(), gh);
    // Every panel open passes the gate first.
    layers_->hooks().funcOpen = [this](const std::string& pName) { return funs_->isOpen(pName, false); };
    ai_ = std::make_unique<AIManager>(bus, AIManager::sessionHooks(s));
}

FrameworkModule::~FrameworkModule() {
    layers_->hooks().funcOpen = nullptr;
    guides_.reset();
    funs_.reset();
    ai_.reset();
    tips_.reset();
    cmds_.reset();
    redDots_.reset();
    maps_.reset();
    prompts_.reset();
    buffers_.reset();
    effects_.reset();
    layers_.reset();
    sound_.reset();
    LiveInstances<FrameworkModule>::remove(this);
}

FrameworkModule* FrameworkModule::current() { return LiveInstances<FrameworkModule>::current(); }

void FrameworkModule::dispose() { layers_->dispose(); }
