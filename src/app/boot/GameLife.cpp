/*
 * Takes the player out of the game world and answers questions about the own role. Both exits save
 * the settings, drop the connection, clear the session's parts and the shared variables, and only
 * then enter the next scene. The getters read the live main role or network client at each call
 * and fall back to fixed values when there is none.
 */
#include "app/core/Const.h"
#include "app/session/Live.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/PlatformManager.h"
#include "app/services/Scenes.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "platform/Log.h"

namespace game {

void initVar() {
    Vars& v = vars();
    v.chrName.clear();
    v.seedName.clear();
    v.seedId.clear();
    v.roleLevel = 1;
    v.roleCreateTime = 0;
    v.roleLevelUpTime = 0;
    v.viplevel = 0;
    v.bagFullFlag = false;
    v.panelTradeOpen = false;
    v.wifiOK = false;
    v.downLoading = false;
    v.downloadAll = false;
    v.needLoadNum = 0;
    v.isGetLoadAwarded = 0;
    v.giftUrl.reset();
    v.renameUrl.reset();
    v.applePaying = false;
    // The account and server texts keep their values (they always hold a text here).
}

void cleanGame(Session& s) {
    // The treasure hunt's free-draw red-dot timer outlives its screen, never a login.
    if (uint64_t& timer = s.gameVars().scheduler_checkRed_lottery) {
        engine::director().scheduler().cancel(timer);
        // Zero stands for no timer, so a second clean-up does not cancel the old id again.
        timer = 0;
    }
    if (auto* native = s.native()) {
        native->remAllAnimate();
        native->releaseUnused(false);
    }
    if (auto* panels = s.layerManager()) panels->dispose();
    if (auto* net = s.network()) net->reset();
    if (auto* role = s.mainRole()) role->initVar();
}

namespace {
// Saves the role's settings under the role's key while the role is still the current one:
// after the disconnect the store falls back to the device record.
void saveRoleSettings(Session& s) {
    if (auto* settings = s.userConfig()) settings->save();
}

void leaveWorld(Session& s) {
    cleanGame(s);
    initVar();
    s.requireAll();
}

void enter(std::string_view scene, const std::function<void(services::SceneView&)>& prepare = {}) {
    services::enterScene(std::string(scene), prepare);
}
}  // namespace

void ExitToRelogin(Session& s) {
    saveRoleSettings(s);
    if (auto* net = s.network()) net->disconnect();
    leaveWorld(s);
    if (auto* pm = s.platformManager()) {
        // Above 0 the server list opens and no SDK login is started.
        if (config::vars().IS_DEBUG_PLATFORM > 0) {
            enter("SceneSelectServer");
        } else {
            enter("SceneWaiting");
            // The login starts only after the waiting scene has been entered.
            pm->doSdkLogin();
        }
    } else {
        enter("SceneLogin");
    }
}

void ExitToReSelect(Session& s) {
    saveRoleSettings(s);
    if (auto* net = s.network()) {
        // The ticket is updated before the connection is dropped.
        net->updateTicket();
        net->disconnect();
    }
    leaveWorld(s);
    enter("SceneSelectRole", [](services::SceneView& view) {
        // A view of another type is left as it is.
        if (auto* select = dynamic_cast<services::SelectRoleView*>(&view)) select->setRelogin(true);
    });
}

// ---- Main role ----

services::Avatar* GetMainRole() { return util::live::mainAvatar(); }

namespace {
// Without a main role every number reads as 0, so level, HP and MP are 0 then.
double numOf(int id) {
    auto* a = GetMainRole();
    return a ? a->numAttr(id) : 0;
}
std::string textOf(int id) {
    auto* a = GetMainRole();
    return a ? a->textAttr(id) : std::string();
}
services::Network* net() { return util::live::network(); }
bool isMale() { return static_cast<int>(numOf(Const::net_gender)) == Const::SEX_MALE; }

// The resource id of the definition of the item worn at a position.
enum class Worn { None, Uncached, Found };
// None covers both a missing network client and an empty position; Uncached means an item is worn
// but its definition is not held. The out value is written only for Found.
Worn wornLook(int position, services::Network::ItemLook& out) {
    auto* n = net();
    if (!n) return Worn::None;
    auto type = n->itemTypeAt(position);
    if (!type) return Worn::None;
    auto look = n->itemLook(*type);
    if (!look) return Worn::Uncached;
    out = *look;
    return Worn::Found;
}

// An empty position gives the default body, 1000 for a male role and 1001 otherwise. A worn item
// without its definition gives -1, so callers can tell "not known yet" from "nothing worn".
int clothLook(int position) {
    services::Network::ItemLook look;
    switch (wornLook(position, look)) {
        case Worn::Found: return look.resourceId;
        case Worn::Uncached: return -1;
        default: return isMale() ? 1000 : 1001;
    }
}
}  // namespace

int GetRoleLevel() { return static_cast<int>(numOf(Const::net_level)); }
std::string GetRoleName() { return textOf(Const::net_name); }
int GetWeapon() { return static_cast<int>(numOf(Const::net_weapon)); }
std::string GetGuildName() { return textOf(Const::net_guild_name); }
int GetHP() { return static_cast<int>(numOf(Const::net_hp)); }
int GetMaxHP() { return static_cast<int>(numOf(Const::net_maxhp)); }
int GetMP() { return static_cast<int>(numOf(Const::net_mp)); }
int GetMaxMP() { return static_cast<int>(numOf(Const::net_maxmp)); }

int64_t GetFightPoint() {
    auto* n = net();
    return n ? n->fightPoint() : 0;
}

// The bound is inclusive: a role of level 50 passes for 50 and fails for 51.
bool MainRoleLevelHigherThen(int level) { return GetRoleLevel() >= level; }

int GetClothSrcID() { return clothLook(Const::ITEM_CLOTH_POSITION); }
int GetFashionClothSrcID() { return clothLook(Const::ITEM_FASHION_CLOTH_POSITION); }

// Gives the resource id and needZsLevel of the worn weapon. Unlike the clothes, a missing
// definition is not told apart from an empty position: both give 1000 and 0.
std::pair<int, int> GetWeaponSrcID() {
    services::Network::ItemLook look;
    if (wornLook(Const::ITEM_WEAPON_POSITION, look) != Worn::Found) return {1000, 0};
    return {look.resourceId, look.needZsLevel};
}

int GetFashionWeaponSrcID() {
    services::Network::ItemLook look;
    if (wornLook(Const::ITEM_FASHION_WEAPON_POSITION, look) != Worn::Found) return 1000;
    return look.resourceId;
}

bool checkMainTaskUsable() {
    auto* n = net();
    if (!n) return false;
    auto state = n->taskState(1000);
    // No state held for 1000 counts as not usable; otherwise the converted state must be at least
    // 2, so 1 still fails.
    return state && Const::taskState(*state) > 1;
}

}  // namespace game
