#include "app/manager/AIManager.h"

#include <iterator>

#include "app/GlobalDef.h"
#include "app/MainRole.h"
#include "app/Session.h"
#include "app/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LiveInstance.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/main/Layer_minimap.h"
#include "app/services/Events.h"
#include "engine/Director.h"

namespace {
// Preferred first.
constexpr int kMpPotions[] = {10202, 10201, 10200};
constexpr int kHpPotions[] = {10245, 10209, 10004, 10003, 10002};

bool teleportForbidden(const std::string& mapId) {
    return mapId == "smzc" || mapId.find("boss") != std::string::npos;
}
}  // namespace

AIManager::AIManager(EventBus* bus, Hooks hooks) : bus_(bus), hooks_(std::move(hooks)) {
    LiveInstances<AIManager>::add(this);
    if (bus_) {
        listeners_ = std::make_unique<ListenerGroup>(*bus_);
        listeners_->addEventListener(Notify::EVENT_SELF_INJURE, [this](Event&) { onSelfInjure(); });
        listeners_->addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) {
            if (e.data.is_object() && e.data.contains("newType") && e.data["newType"].is_number_integer() &&
                game::isMedicine(e.data["newType"].get<int64_t>()))
                checkAutoUseDrug();
        });
        listeners_->addEventListener("EVENT_PUSH_PANEL_DATA", [](Event&) {});  // "AIManager" pushes change nothing
        // The settings screen restarts the timer after a change of the potion settings.
        listeners_->addEventListener(std::string(services::events::EVENT_POTION_SETTINGS), [this](Event&) { checkAutoUseDrug(); });
    }
    checkAutoUseDrug();
}

AIManager::~AIManager() {
    dispose();
    LiveInstances<AIManager>::remove(this);
}

AIManager* AIManager::current() { return LiveInstances<AIManager>::current(); }

void AIManager::dispose() {
    listeners_.reset();
    stopTimer();
}

int64_t AIManager::now() const { return hooks_.clock ? hooks_.clock() : game::getTime(); }

int AIManager::settingInt(std::string_view key, int fallback) const {
    if (!hooks_.setting) return fallback;
    const platform::Json v = hooks_.setting(key);
    if (v.is_number()) return v.get<int>();
    return fallback;
}

void AIManager::stopTimer() {
    if (timer_) engine::director().scheduler().cancel(timer_);
    timer_ = 0;
}

void AIManager::checkAutoUseDrug() {
    if (settingInt("IsAutoDrugHp", 1) == 1) {
        if (!timer_) timer_ = engine::director().scheduler().scheduleRepeat([this](double) { potionTick(); }, 1.0);
    } else {
        stopTimer();
    }
}

bool AIManager::drink(const int* types, size_t count, int64_t& last, int gapMs, const Role& role) {
    bool counted = false;
    for (size_t i = 0; i < count; ++i) {
        const int type = types[i];
        const int pos = hooks_.itemPos ? hooks_.itemPos(platform::Json(type)) : -1;
        if (pos < 0) continue;
        const auto levels = hooks_.itemLevels ? hooks_.itemLevels(type) : std::nullopt;
        if (!levels || levels->first > role.level || levels->second > role.zsLevel) continue;
        counted = true;
        const int64_t t = now();
        if (t - last >= gapMs) {
            if (hooks_.useItem) hooks_.useItem(pos, type);
            last = t;
        }
    }
    return counted;
}

void AIManager::potionTick() {
    const auto role = hooks_.role ? hooks_.role() : std::nullopt;
    if (!role || role->dead) {
        stopTimer();
        return;
    }
    const int threshold = settingInt("AutoDrugHp", 60);
    bool needed = false;
    if (role->mpPercent < threshold)
        needed = drink(kMpPotions, std::size(kMpPotions), lastMp_, kMpGapMs, *role) || needed;
    if (role->hpPercent < threshold)
        needed = drink(kHpPotions, std::size(kHpPotions), lastHp_, kHpGapMs, *role) || needed;
    // Nothing below the threshold or nothing drinkable: the next damage, medicine change or
    // settings change starts the timer again.
    if (!needed) stopTimer();
}

void AIManager::onSelfInjure() {
    checkAutoUseDrug();
    const auto role = hooks_.role ? hooks_.role() : std::nullopt;
    if (role && settingInt("IsAutoFlyHp", 1) == 1 && role->hpPercent < settingInt("AutoFlyHp", 30)) {
        const platform::Json item = hooks_.setting ? hooks_.setting("FlyItem") : platform::Json();
        if (!item.is_null()) useFlyItem(item, true);  // silent: the next damage tries again
    }
    showDangerHp();
}

std::optional<int> AIManager::useFlyItem(const platform::Json& item, bool checkMaps) {
    const auto role = hooks_.role ? hooks_.role() : std::nullopt;
    if (!role || role->dead) return std::nullopt;
    if (checkMaps && hooks_.mapId && teleportForbidden(hooks_.mapId())) return kFlyMapForbids;
    const int64_t t = now();
    if (t - lastFly_ <= kFlyGapMs) return kFlyTooSoon;
    const int pos = hooks_.itemPos ? hooks_.itemPos(item) : -1;
    if (pos < 0) return kFlyNoItem;
    lastFly_ = t;
    if (hooks_.stopMoveAndFight) hooks_.stopMoveAndFight();
    int type = 0;
    if (item.is_number_integer()) type = item.get<int>();
    if (hooks_.useItem) hooks_.useItem(pos, type);
    return kFlyUsed;
}

void AIManager::showDangerHp() {
    if (!hooks_.showDanger) return;
    const auto safe = hooks_.inSafeZone ? hooks_.inSafeZone() : std::nullopt;
    if (safe && *safe) {
        hooks_.showDanger(false);
        return;
    }
    const auto role = hooks_.role ? hooks_.role() : std::nullopt;
    if (role && role->hpPercent > 0 && role->hpPercent <= G().num(GKey::G_DANGER_HP)) hooks_.showDanger(true);
}

AIManager::Hooks AIManager::sessionHooks(Session& s) {
    Hooks h;
    Session* session = &s;
    h.role = [session]() -> std::optional<Role> {
        auto* mr = dynamic_cast<MainRole*>(session->mainRole());
        if (!mr || !mr->getMainRole()) return std::nullopt;
        Role r;
        r.dead = mr->isDead();
        r.hpPercent = mr->hpPercent();
        r.mpPercent = mr->mpPercent();
        r.level = int(mr->getAttrInt(native::net_level));
        r.zsLevel = int(mr->getAttrInt(native::net_zslevel));
        return r;
    };
    h.itemPos = [session](const platform::Json& item) {
        NetClient* net = session->netClient();
        return net ? net->getItemPosByType(item) : -1;
    };
    h.itemLevels = [session](int typeId) -> std::optional<std::pair<int, int>> {
        NetClient* net = session->netClient();
        const ItemDef* def = net ? net->getItemDefByID(platform::Json(typeId)) : nullptr;
        if (!def) return std::nullopt;
        return std::make_pair(int(def->mNeedParam), int(def->mNeedZsLevel));
    };
    h.useItem = [session](int pos, int typeId) {
        NetClient* net = session->netClient();
        if (!net) return;
        // A name lookup leaves the type to the bag's record.
        if (typeId == 0)
            if (const NetItem* it = net->getNetItem(pos)) typeId = it->mTypeID;
        net->BagUseItem(pos, typeId, 1);
    };
    h.stopMoveAndFight = [session] {
        if (auto* mr = dynamic_cast<MainRole*>(session->mainRole())) mr->stopMoveAndFight();
    };
    h.mapId = [session] {
        NetClient* net = session->netClient();
        return net && net->mNetMap.mMapID ? *net->mNetMap.mMapID : std::string();
    };
    h.setting = [](std::string_view key) -> platform::Json {
        UserConfig* c = UserConfig::current();
        auto v = c ? c->getConf(key) : std::nullopt;
        return v ? *v : platform::Json();
    };
    h.inSafeZone = []() -> std::optional<bool> {
        Layer_minimap* map = Layer_minimap::live();
        if (!map) return std::nullopt;
        return map->isInSafe();
    };
    h.showDanger = [session](bool open) {
        services::PanelFramework* p = session->layerManager();
        if (!p) return;
        if (open)
            p->open("Panel_danger", platform::Json::object());
        else
            p->close("Panel_danger", true);
    };
    return h;
}
