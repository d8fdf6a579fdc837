// Touches on the world, selection rings, the target head frame and map taps of the game scene.
#include <algorithm>
#include <cstdlib>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/session/Session.h"
#include "app/core/config.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/scenes/UISceneGame.h"
#include "app/manager/AssetsManager.h"
#include "app/services/Exits.h"
#include "app/world/NativeHandlers.h"
#include "engine/Actions.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/map/LogicMap.h"
#include "platform/Checked.h"
#include "platform/Log.h"

namespace {
// Picks the effect number of the selection ring. Both NPC types share one ring, and types not
// listed, monsters among them, get the default.
int ringOf(int type) {
    switch (type) {
        case native::GHOST_NPC:
        case native::GHOST_MONNPC: return 904111;
        case native::GHOST_PLAYER: return 903111;
        case native::GHOST_ITEM: return 905111;
        default: return 902111;
    }
}
constexpr engine::Vec2 kRingOffset{32, -21};
constexpr int kRingZ = -10;
}  // namespace

// Decides what a tap at p hits and returns true if it hit a ghost. The order is the rule: an NPC
// first, then the monster or player already aimed at, then items, then a new monster or player,
// then whatever else is there. With monster 7 and item 9 under the finger, the tap goes to 9,
// unless 7 is already the aim, in which case it acts on 7.
bool UISceneGame::handleGhostsTouched(engine::Vec2 p) {
    native::CCGhostManager& gm = ghosts();
    MainRole* role = MainRole::current();
    if (uint32_t npc = gm.isTouchGhost(p, native::GHOST_NPC)) {
        gm.selectSomeOne(npc);
        return true;
    }
    const uint32_t monster = gm.isTouchGhost(p, native::GHOST_MONSTER);
    const uint32_t player = gm.isTouchGhost(p, native::GHOST_PLAYER);
    const std::vector<uint32_t> items = gm.isTouchGhosts(p, native::GHOST_ITEM);
    // A new tap drops the item chosen earlier; the item branch below sets it again. A tap on an
    // NPC returns before this and leaves it alone.
    if (role) role->_targetItemId.reset();
    if (monster || player || !items.empty()) {
        // Touching another player releases the lock on the former one; touching a monster or an
        // item alone keeps it.
        if (role && player && player != role->_lockTargetID) role->_lockTargetID = 0;
        const uint32_t aim = role ? role->_aimGhostID : 0;
        // A second tap on the aimed ghost acts instead of selecting: it collects if the ghost
        // allows that, otherwise it starts casting. Without an avatar nothing is done, but the tap
        // still counts as handled.
        if (aim && (monster == aim || player == aim)) {
            if (role->mainAvatar()) {
                if (role->isAimGhostCanCollect(aim)) {
                    if (role->isAimGhostCanCollect(aim, true) && !role->checkCollect(aim)) role->_moveToNearAttack = 1;
                } else {
                    role->startAutoCastSkill(aim);
                }
            }
            return true;
        }
        if (!items.empty()) {
            if (role) role->stopMoveAndFight();
            startAutoMoveToPos(p);
            if (role) {
                role->_move2Pick = true;
                role->_targetItemId = items.front();
            }
            gm.selectSomeOne(items.front());
            return true;
        }
        // One of the two is not 0 here, since the items were dealt with above; a monster is
        // preferred to a player.
        gm.selectSomeOne(monster ? monster : player);
        return true;
    }
    const std::vector<uint32_t> any = gm.isTouchGhosts(p);
    if (!any.empty()) {
        gm.selectSomeOne(any.front());
        return true;
    }
    return false;
}

// Takes a screen point, turns it into a point on the map layer and then into a tile, and walks
// there on the current map. Callers must not convert the point themselves, or it would be
// converted twice.
void UISceneGame::startAutoMoveToPos(engine::Vec2 screenPoint) {
    engine::Node* dest = destLayer();
    if (!dest) return;
    const engine::Vec2 mp = dest->convertToNodeSpace(screenPoint);
    const native::TilePos tile = cc().pixesPosToLogicPos(mp.x, mp.y);
    MainRole* role = MainRole::current();
    if (role && role->mainAvatar()) {
        role->_moveToNearAttack = 0;
        NetClient* n = net();
        // An unknown map id is passed on as an empty string.
        const std::string map = n && n->state().mNetMap.mMapID ? *n->state().mNetMap.mMapID : std::string();
        role->_autoMoveFly = true;  // noFeiXie: no fly shoe for a tap
        role->startAutoMoveToMap(map, tile.x, tile.y, native::move_to_pos);
    }
    if (role) {
        // Delayed targets belong to an earlier order; a new destination cancels them, even when
        // there is no avatar to move.
        role->_TargetNpcDelayed.reset();
        role->_TargetMonDelayed.reset();
    }
}

// Event data is checked before use: without pos the event is ignored silently, and a pos that
// lacks numbers is logged and dropped.
void UISceneGame::handleMapTouched(Event& e) {
    if (!e.data.contains("pos")) return;
    const platform::Json& pos = e.data["pos"];
    if (!pos.is_object() || !pos.contains("x") || !pos.contains("y") || !pos["x"].is_number() || !pos["y"].is_number()) {
        platform::log("EVENT_MAP_TOUCHED: pos without numbers x and y dropped");
        return;
    }
    const engine::Vec2 p{pos["x"].get<float>(), pos["y"].get<float>()};
    MainRole* role = MainRole::current();
    if (role) {
        if (native::PixesMainAvatar* me = role->mainAvatar()) me->setIdleCheck(1);
        role->_targetItemId.reset();
    }
    startAutoMoveToPos(p);
    // The walk takes the screen point, but the mark needs a point on the map layer, because it is
    // added there as a child.
    if (engine::Node* dest = destLayer()) addClickAnim(dest->convertToNodeSpace(p));
}

// Places a short-lived mark at a point given in map layer coordinates. state_.clickAnim lists the
// marks from oldest to newest and holds only weak references, so it does not keep a mark alive.
void UISceneGame::addClickAnim(engine::Vec2 mapPoint) {
    engine::Node* dest = destLayer();
    if (!dest) return;
    // At the limit the oldest mark makes room for the new one; lock() gives null if it is already
    // gone.
    if (state_.clickAnim.size() >= size_t(kClickMarks)) {
        if (auto old = state_.clickAnim.front().lock()) old->removeFromParent();
        state_.clickAnim.pop_front();
    }
    auto mark = engine::Sprite::create();
    mark->setBlendFunc(engine::BlendFunc::ADDITIVE);
    mark->setPosition(mapPoint);
    std::vector<engine::SpriteFramePtr> frames;
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "click_%02d.png", i);
        // A missing frame is left out, and with no frames at all the mark gets no animation but is
        // still removed on time.
        if (auto f = engine::SpriteFrameCache::instance().getSpriteFrameByName(name)) frames.push_back(f);
    }
    if (!frames.empty()) mark->runAction(engine::RepeatForever::create(engine::Animate::create(engine::Animation::create(frames, 1.0 / 12))));
    dest->addChild(mark, 1000);
    state_.clickAnim.emplace_back(mark.get());
    // Weak, because the mark holds the callback: a strong reference in it would make the mark keep
    // itself alive. The callback looks the scene up again instead of capturing this. All marks
    // live equally long, so the one that runs out is normally at the front of the list.
    engine::NodeRef self(mark.get());
    mark->scheduleOnce(
        [self] {
            if (UISceneGame* g = UISceneGame::current(); g && !g->state().clickAnim.empty()) g->state().clickAnim.pop_front();
            if (auto n = self.lock()) n->removeFromParent();
        },
        kClickMarkSeconds);
}

// Steers the role while the finger moves. Automatic movement and fighting are stopped before the
// avatar gets the new point, so that they do not compete with the finger.
void UISceneGame::findingTouchMove(engine::Vec2 screenPoint) {
    MainRole* role = MainRole::current();
    engine::Node* dest = destLayer();
    native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
    if (!me || !dest) return;
    role->stopSkillAutoMove();
    role->stopMoveAndFight();
    me->findingTouchMove(dest->convertToNodeSpace(screenPoint));
}

void UISceneGame::findingTouchEnd(engine::Vec2 screenPoint) {
    MainRole* role = MainRole::current();
    engine::Node* dest = destLayer();
    native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
    if (!me || !dest) return;
    // Cancels a pending approach to a target, so that the role does not set off again once the
    // finger is lifted.
    role->_moveToNearAttack = 0;
    if (role->_autoFight) role->stopAutoFight();
    me->findingTouchEnd(dest->convertToNodeSpace(screenPoint));
}

// World position of the avatar's own origin. Empty when there is no avatar or no map layer, so
// callers must test the result.
std::optional<engine::Vec2> UISceneGame::get_mainrole_pixespos() {
    MainRole* role = MainRole::current();
    native::PixesMainAvatar* me = role ? role->mainAvatar() : nullptr;
    if (!me || !destLayer()) return std::nullopt;
    return me->convertToWorldSpace(engine::Vec2{0, 0});
}

// Opens the head frame for a player or a boss. It goes by state_.ghostType, not by the actor's own
// type, so selectSomeOne() sets that field before calling. Monsters that are not bosses open
// nothing.
void UISceneGame::showUIPlayer(uint32_t actorId) {
    // No head frame on a map whose fight-state switch is on (read as a number, 1 = on).
    if (const native::LogicMap* map = cc().getMap(); map && map->getSwitch(native::map_fightstate) == 1) return;
    native::PixesGhost* view = ghosts().getPixesGhostByID(actorId);
    if (!view) return;
    state_.showTargetID = actorId;
    LayerManager* lm = world::liveLayers();
    if (state_.ghostType == native::GHOST_PLAYER) {
        // mCurObject is the id handled last; selecting the same one again does not open the panel
        // a second time. For a player it is recorded even when G_AttackWwdz keeps the panel
        // closed.
        if (state_.mCurObject == actorId) return;
        state_.mCurObject = actorId;
        if (G().num(GKey::G_AttackWwdz) == 0 && lm)
            lm->open("Panel_ghosthead", PanelEvent(platform::Json{{"type", "player"}, {"avatarId", actorId}}));
    } else if (state_.ghostType == native::GHOST_MONSTER) {
        if (native::asInt(view->NetAttr(native::net_isboss)) != 1 || state_.mCurObject == actorId) return;
        state_.mCurObject = actorId;
        if (lm) lm->open("Panel_ghosthead", PanelEvent(platform::Json{{"type", "boss"}, {"avatarId", actorId}}));
    }
}

// Applies a selection (selected not 0) or its removal (0) to the ghost behind node: ring, aim,
// head frame and NPC talk. A node that is no ghost, or whose id the manager no longer knows, is
// ignored.
void UISceneGame::selectSomeOne(int selected, engine::Node* node) {
    auto* any = dynamic_cast<native::PixesGhost*>(node);
    if (!any) return;
    const uint32_t id = any->id();
    native::CCGhostManager& gm = ghosts();
    native::PixesAvatar* avatar = gm.getPixesAvatarByID(id);
    native::PixesGhost* ghost = gm.getPixesGhostByID(id);
    if (!avatar && !ghost) return;
    const int type = int(native::asInt((ghost ? static_cast<native::PixesGhost*>(ghost) : avatar)->NetAttr(native::net_type)));
    MainRole* role = MainRole::current();
    if (selected == 0) {
        if (avatar) avatar->remEffect("selected");
        if (ghost && type == native::GHOST_ITEM) ghost->remEffect("selected");
        // Cleared only if this ghost is still the aim: removing the selection of 7 while 8 is
        // aimed at leaves 8.
        if (role && role->_aimGhostID == id) role->_aimGhostID = 0;
        return;
    }
    if (role) role->_moveToNearAttack = 0;
    const bool npc = type == native::GHOST_NPC || type == native::GHOST_MONNPC;
    // Selecting an NPC starts a talk, and selecting an item does neither this nor the branch
    // below. In both cases the aim and ghostType stay as they were.
    if (npc) {
        if (NetClient* n = net()) n->NpcTalk(id, "100");
    } else if (type != native::GHOST_ITEM) {
        // Must be set before showUIPlayer(), which reads it.
        state_.ghostType = type;
        if (type == native::GHOST_PLAYER) {
            if (role) role->_lastAimID = id;
            showUIPlayer(id);
        } else if (type == native::GHOST_MONSTER) {
            showUIPlayer(id);
        } else if (LayerManager* lm = world::liveLayers()) {
            lm->close("Panel_ghosthead");
        }
        if (role) role->_aimGhostID = id;
    }
    // A reference, so the assignments below write to the state directly. NPCs have a slot of their
    // own, so an NPC and another ghost can wear a ring at once; GHOST_MONNPC shares the slot of
    // the others, although it talks like an NPC.
    uint32_t& slot = type == native::GHOST_NPC ? state_.selectNpc : state_.selectOth;
    // Takes the ring off the former holder, if it still exists, before the slot passes to the new
    // one.
    if (slot && slot != id)
        if (native::PixesGhost* old = gm.getPixesGhostByID(slot)) old->remEffect("selected");
    slot = 0;
    if (avatar) {
        slot = id;
        avatar->addEffect("selected", ringOf(type), kRingZ, kRingOffset, 0, true);
    } else if (ghost) {
        slot = id;
        ghost->addEffect("selected", ringOf(type), kRingZ, kRingOffset, 0, true);
    }
}

// Handles panel messages by their type text; unknown types are ignored. Sounds are skipped when
// there is no framework.
void UISceneGame::handlePanelData(Event& e) {
    const std::string type = e.data.value("type", std::string());
    const platform::Json& data = e.data.contains("data") ? e.data["data"] : platform::Json();
    SoundManager* sound = world::liveFramework() ? &world::liveFramework()->sound() : nullptr;
    if (type == "PanelOne") {
        if (data.is_object() && data.contains("panelName") && data["panelName"].is_string())
            if (NetClient* n = net()) n->DispatchEvent(Notify::EVENT_OPEN_PANEL, platform::Json{{"str", data["panelName"]}});
    } else if (type == "Transfer") {
        if (sound) sound->play("transfer");
    } else if (type == "Medicine") {
        if (sound) sound->play("heyao");
    } else if (type == "LoadAward") {
        // The text 12abc gives 12, one without leading digits gives 0, and a value too large for
        // int is clamped. Data of any other kind returns early and leaves the award and download
        // state unchanged.
        int v = 0;
        if (data.is_number()) v = platform::jsonInt<int>(data).value_or(0);
        // The leading digits of a text, as many as there are.
        else if (data.is_string()) v = platform::clampedInt<int>(std::strtoll(data.get<std::string>().c_str(), nullptr, 10));
        else {
            platform::log("LoadAward: data is neither a number nor its digits; dropped");
            return;
        }
        game::vars().isGetLoadAwarded = v;
        game::vars().downLoading = false;
        AssetsManager::instance().setAllowDown(false);
    }
}

void UISceneGame::onKeyboard(Event& e) {
    if (e.data.value("key", std::string()) != "back") return;
    Session* s = session();
    // With a platform manager and IS_DEBUG_PLATFORM at 0 or below, the exit belongs to the channel
    // SDK. The return holds even when the SDK cannot be reached, so the game's own relogin prompt
    // never appears in that case.
    if (s && s->platformManager() && config::vars().IS_DEBUG_PLATFORM <= 0) {
        if (services::ChannelExit* c = services::live<services::ChannelExit>()) c->sdkExit();
        else platform::log("back key: the channel SDK's exit dialog is not reachable");
        return;
    }
    auto ok = [this] { exitToRelogin(); };
    if (services::Prompts* p = services::prompts()) p->ask("确定需要重新登录游戏吗？", ok);
    else platform::log("back key: no prompt to ask for the relogin");
}
