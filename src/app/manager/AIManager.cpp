/*
 * Drinks potions for the own role, uses its fly item when HP runs low, and opens or closes the
 * danger panel. Damage, a medicine change or a settings change calls checkAutoUseDrug, which
 * starts a one-second timer; potionTick then drinks and stops that timer once there is nothing
 * left to do. Damage also runs the fly and danger checks directly. The timer id and the times of
 * last use are the state these paths share.
 */
#include "app/manager/AIManager.h"

#include <iterator>

#include "app/core/GlobalDef.h"
#include "app/session/UserConfig.h"
#include "app/game/ItemRules.h"
#include "app/game/game.h"
#include "app/manager/LiveInstance.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/services/Bag.h"
#include "app/services/MainScreen.h"
#include "app/services/PanelFramework.h"
#include "app/session/Live.h"
#include "app/services/Events.h"
#include "engine/Director.h"

namespace {
// Preferred first.
constexpr int kMpPotions[] = {10202, 10201, 10200};
constexpr int kHpPotions[] = {10245, 10209, 10004, 10003, 10002};

bool teleportForbidden(const std::string& mapId) {
    // An unknown map gives an empty id, which is not forbidden.
    return mapId == "smzc" || mapId.find("boss") != std::string::npos;
}

std::string currentMapId() {
    NetClient* net = util::live::netClient();
    return net && net->state().mNetMap.mMapID ? *net->state().mNetMap.mMapID : std::string();
}
}  // namespace

AIManager::AIManager(EventBus* bus) : bus_(bus) {
    LiveInstances<AIManager>::add(this);
    if (bus_) {
        listeners_ = std::make_unique<ListenerGroup>(*bus_);
        listeners_->addEventListener(Notify::EVENT_SELF_INJURE, [this](Event&) { onSelfInjure(); });
        listeners_->addEventListener(Notify::EVENT_ITEM_CHANGE, [this](Event& e) {
            // The type tests come first because get on JSON of another type would throw.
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

// The listeners and the timer callback capture this, so both must go before the object does. A
// second call finds nothing left to release.
void AIManager::dispose() {
    listeners_.reset();
    stopTimer();
}

int64_t AIManager::now() { return game::getTime(); }

platform::Json AIManager::setting(std::string_view key) {
    // No configuration and an unset key both end as null JSON, which makes settingInt return its
    // fallback.
    UserConfig* c = UserConfig::current();
    auto v = c ? c->getConf(key) : std::nullopt;
    return v ? *v : platform::Json();
}

int AIManager::settingInt(std::string_view key, int fallback) {
    const platform::Json v = setting(key);
    return platform::jsonInt<int>(v).value_or(fallback);
}

std::optional<AIManager::Role> AIManager::role() {
    services::MainRole* r = services::mainRole();
    return r ? r->vitals() : std::nullopt;
}

void AIManager::showDanger(bool open) {
    services::PanelFramework* p = util::live::panels();
    if (!p) return;
    if (open)
        p->open("Panel_danger", platform::Json::object());
    else
        p->close("Panel_danger", true);
}

void AIManager::stopTimer() {
    if (timer_) engine::director().scheduler().cancel(timer_);
    timer_ = 0;
}

void AIManager::checkAutoUseDrug() {
    if (settingInt("IsAutoDrugHp", 1) == 1) {
        // Starting only without a timer keeps repeated damage events from stacking several ticks.
        if (!timer_) timer_ = engine::director().scheduler().scheduleRepeat([this](double) { potionTick(); }, 1.0);
    } else {
        stopTimer();
    }
}

// Returns whether a drinkable potion is held, not whether one was drunk. While the gap is still
// running it returns true, which keeps the timer alive until the next drink is due.
bool AIManager::drink(const int* types, size_t count, int64_t& last, int gapMs, const Role& role) {
    bool counted = false;
    for (size_t i = 0; i < count; ++i) {
        const int type = types[i];
        services::Bag* bag = services::bag();
        const int pos = bag ? bag->itemPos(platform::Json(type)) : -1;
        // Also covers a missing bag, so bag can be dereferenced below.
        if (pos < 0) continue;
        // A definition not held yet is asked of the server; the next tick checks again.
        const ItemDef* def = bag->itemDef(type, true);
        if (!def || def->mNeedParam > role.level || def->mNeedZsLevel > role.zsLevel) continue;
        counted = true;
        const int64_t t = now();
        // Setting last makes the weaker types later in the list fail this test in the same pass,
        // as long as gapMs is positive.
        if (t - last >= gapMs) {
            bag->useItem(pos, type);
            last = t;
        }
    }
    return counted;
}

void AIManager::potionTick() {
    const auto role = AIManager::role();
    if (!role || role->dead) {
        stopTimer();
        return;
    }
    // One percentage serves both MP and HP.
    const int threshold = settingInt("AutoDrugHp", 60);
    bool needed = false;
    if (role->mpPercent < threshold)
        needed = drink(kMpPotions, std::size(kMpPotions), lastMp_, kMpGapMs, *role) || needed;
    // drink stands left of the || so that it runs even when the MP pass has already set needed;
    // swapped, HP potions would be skipped.
    if (role->hpPercent < threshold)
        needed = drink(kHpPotions, std::size(kHpPotions), lastHp_, kHpGapMs, *role) || needed;
    // Nothing below the threshold or nothing drinkable: the next damage, medicine change or
    // settings change starts the timer again.
    if (!needed) stopTimer();
}

void AIManager::onSelfInjure() {
    checkAutoUseDrug();
    const auto role = AIManager::role();
    // The comparison is strict: with the default of 30, a role at 29 percent flies and one at 30
    // does not.
    if (role && settingInt("IsAutoFlyHp", 1) == 1 && role->hpPercent < settingInt("AutoFlyHp", 30)) {
        const platform::Json item = setting("FlyItem");
        if (!item.is_null()) useFlyItem(item, true);  // silent: the next damage tries again
    }
    showDangerHp();
}

std::optional<int> AIManager::useFlyItem(const platform::Json& item, bool checkMaps) {
    const auto role = AIManager::role();
    if (!role || role->dead) return std::nullopt;
    if (checkMaps && teleportForbidden(currentMapId())) return kFlyMapForbids;
    const int64_t t = now();
    // A use exactly kFlyGapMs after the last is still too soon.
    if (t - lastFly_ <= kFlyGapMs) return kFlyTooSoon;
    services::Bag* bag = services::bag();
    const int pos = bag ? bag->itemPos(item) : -1;
    if (pos < 0) return kFlyNoItem;
    // Set only once the item is found, so a refused attempt does not start the gap.
    lastFly_ = t;
    if (services::MainRole* r = services::mainRole()) r->stopMoveAndFight();
    int type = 0;
    // An item given in another form than an integer leaves type at 0; the position found above
    // still identifies it.
    if (item.is_number_integer()) type = item.get<int>();
    bag->useItem(pos, type);
    return kFlyUsed;
}

void AIManager::showDangerHp() {
    services::MiniMap* map = services::miniMap();
    if (map && map->isInSafe()) {
        showDanger(false);
        return;
    }
    const auto role = AIManager::role();
    // The limit itself counts as danger, while 0 percent does not. HP above the limit leaves an
    // open panel open; here only the safe area closes it.
    if (role && role->hpPercent > 0 && role->hpPercent <= G().num(GKey::G_DANGER_HP)) showDanger(true);
}

