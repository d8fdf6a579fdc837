#pragma once
// Automatic movement across maps and the collecting rule (part of AutoPlay.h).
#include "app/core/CString.h"
#include "platform/Log.h"

namespace autoplay {

template <class R>
std::string AutoPlay<R>::currentMap() const {
    NetClient* n = net();
    return n && n->state().mNetMap.mMapID ? *n->state().mNetMap.mMapID : std::string();
}

template <class R>
void AutoPlay<R>::startNativeWalk(int x, int y, int kind) {
    native::PixesMainAvatar* me = r.mainAvatar();
    if (!me) return;
    start_point = me->tile();
    me->startAutoMoveToPos(x, y, kind);
    step_list.clear();
    if (native::NetCC* c = cc())
        if (native::LogicMap* map = c->getMap()) {
            const auto& steps = map->pathFinder().steps();
            step_list.assign(steps.begin(), steps.end());
        }
}

template <class R>
void AutoPlay<R>::startAutoMoveToMap(const std::string& mapname, int tx, int ty, std::optional<int> flag,
                                     bool noFeiXie) {
    native::PixesMainAvatar* me = r.refreshSnapshot();
    if (!me) return;
    me->clearAutoMove();
    r._autoMoving = true;
    r._autoMoveMapName = mapname;
    r._autoMoveX = tx;
    r._autoMoveY = ty;
    if (flag) r._autoMoveFlag = *flag;
    if (!r._autoMoveFlag) r._autoMoveFlag = 0;
    r._autoMoveFly = noFeiXie;
    r._TargetNpcDelayed.reset();
    r._TargetMonDelayed.reset();
    raiseGuaji("autoMove", {{"mapId", mapname}, {"x", tx}, {"y", ty}}, noFeiXie);
    if (me->PAttr(native::avatar_state) == native::STATE_IDLE)
        doAutoMove(r._autoMoveMapName, r._autoMoveX, r._autoMoveY, r._autoMoveFlag, r._autoMoveFly);
}

template <class R>
void AutoPlay<R>::stopAutoMove() {
    native::PixesMainAvatar* me = r.mainAvatar();
    if (!me) return;
    r._TargetNpcDelayed.reset();
    r._TargetMonDelayed.reset();
    r._followTarget = 0;
    alertIfNoPath = true;
    me->clearAutoMove();
    r._autoMoving = false;
    raiseGuaji("autoMoveEnd");
}

template <class R>
bool AutoPlay<R>::walkToGateToward(const std::string& nextMap, int kind) {
    NetClient* n = net();
    if (!n) return false;
    for (const MapConn& gate : n->state().mMapConn) {
        if (gate.mDesMapID != nextMap) continue;
        if (kind == native::move_to_npc) kind = native::move_to_pos;
        else if (kind == native::walk_to_npc) kind = native::walk_to_pos;
        startNativeWalk(gate.mFromX, gate.mFromY, kind);
        return true;
    }
    return false;
}

template <class R>
void AutoPlay<R>::doAutoMove(const std::string& mapname, int tx, int ty, std::optional<int> flag, bool) {
    if (!r._autoMoving) return;
    NetClient* n = net();
    native::PixesMainAvatar* me = r.mainAvatar();
    if (!n || !me) return;
    MapState& map = n->state();
    start_point = me->tile();
    map.m_targetMap = mapname;
    const int kind = flag.value_or(native::move_to_pos);
    if (currentMap() == mapname) {
        r._autoMoving = false;
        startNativeWalk(tx, ty, kind);
        return;
    }
    map.mTargetMapX = tx;
    map.mTargetMapY = ty;
    if (searchCrossMapPath()) {
        map.mCrossAutoMove = true;
        if (!map.mCrossMapPath.empty()) {
            std::string next = map.mCrossMapPath.back();
            if (walkToGateToward(next, kind)) map.mCrossMapPath.pop_back();
        }
        return;
    }
    // No route: the prompt once per walk (while the task tracker shows), then the walk ends;
    // a walk left under way without a route would stand still until something stopped it.
    if (alertIfNoPath && env_->isPanelVisible("minitask")) {
        std::string item(CString::HuiChengShi);
        std::string text = "当前暂无路径,是否使用<font color='#FEE718'>" + item + "</font>再前往？";
        std::shared_ptr<Env> env = env_;
        const bool shown = env_->showPrompt(text, [env, item] {
                const std::optional<int> used = env->useFlyItem(item);
                if (!used) {
                    platform::log("AutoPlay: no fly-item rule to use {}", item);
                    return;
                }
                const int res = *used;
                NetClient* nc = env->net();
                if (!nc) return;
                if (res == 0) {
                    nc->alert(1, 0, item + "已用完");
                    nc->PushLuaTable("newgui.PanelMiniShop.onPanelData",
                                     platform::Json{{"cmd", "reqShopGoods"}, {"belong", "bag"}}.dump());
                } else if (res == -1) {
                    nc->alert(1, 0, std::string("再次使用需间隔1秒"));
                }
            });
        if (!shown) platform::log("AutoPlay: no route to map {} and no prompt to offer", mapname);
    }
    alertIfNoPath = false;
    map.mCrossAutoMove = false;
    stopAutoMove();
}

template <class R>
bool AutoPlay<R>::searchCrossMapPath() {
    NetClient* n = net();
    if (!n) return false;
    MapState& map = n->state();
    map.mCrossMapPath.clear();
    struct Entry {
        std::string map;
        int parent;
    };
    std::vector<Entry> pending{{currentMap(), -1}};
    std::vector<Entry> closed;
    std::vector<std::string> seen;
    auto isSeen = [&](const std::string& m) {
        for (const auto& s : seen)
            if (s == m) return true;
        return false;
    };
    while (!pending.empty()) {
        Entry e = std::move(pending.back());
        pending.pop_back();
        closed.push_back(e);
        const int self = int(closed.size()) - 1;
        if (e.map == map.m_targetMap) {
            for (int i = self; i >= 0 && closed[size_t(i)].parent >= 0; i = closed[size_t(i)].parent)
                map.mCrossMapPath.push_back(closed[size_t(i)].map);
            return true;
        }
        auto it = map.mMiniMapConn.find(e.map);
        if (it == map.mMiniMapConn.end()) continue;
        for (const std::string& next : it->second) {
            if (isSeen(next)) continue;
            seen.push_back(next);
            pending.push_back({next, self});
        }
    }
    return false;
}

template <class R>
void AutoPlay<R>::checkAutoMove() {
    NetClient* n = net();
    if (!n || !r._autoMoving) return;
    MapState& map = n->state();
    if (!map.mCrossAutoMove) return;
    const int kind = r._autoMoveFlag.value_or(native::move_to_pos);
    if (currentMap() != map.m_targetMap) {
        if (!map.mCrossMapPath.empty()) {
            walkToGateToward(map.mCrossMapPath.back(), kind);
            map.mCrossMapPath.pop_back();
        } else {
            map.mCrossAutoMove = false;
        }
        return;
    }
    map.mCrossAutoMove = false;
    startNativeWalk(map.mTargetMapX, map.mTargetMapY, kind);
}

template <class R>
void AutoPlay<R>::auto_move_end(int targetX, int targetY, int) {
    r._TargetNpcDelayed.reset();
    r._TargetMonDelayed.reset();
    stopAutoMove();
    NetClient* n = net();
    native::NetCC* c = cc();
    native::CCGhostManager* gm = ghosts();
    if (c) {
        std::vector<uint32_t> npcs = c->getGhostAtPos(targetX, targetY, native::GHOST_NPC);
        native::PixesGhost* v = (!npcs.empty() && gm) ? gm->getPixesGhostByID(npcs.front()) : nullptr;
        if (!npcs.empty()) {
            if (v && v->ghostType() == native::GHOST_NPC && n) n->NpcTalk(npcs.front(), "100");
        } else {
            r._TargetNpcDelayed = typename std::decay_t<decltype(r._TargetNpcDelayed)>::value_type{
                r._targetNPCName, targetX, targetY};
        }
    }
    if (!r._targetNPCName.empty()) {
        if (r._targetNPCName == "autofightstart") {
            r._targetNPCName.clear();
            startAutoFight();
        } else if (r._targetNPCName.size() < 50) {
            native::NetGhost* g = c ? c->findGhostByName(r._targetNPCName) : nullptr;
            if (g && g->type() == native::GHOST_MONSTER) {
                r._targetNPCName.clear();
                startAutoFight();
            } else {
                r._TargetMonDelayed = r._targetNPCName;
            }
        }
    }
    if (r._targetItemId && r._move2Pick) {
        uint32_t id = *r._targetItemId;
        sendPickUp(id);
        remNeedPickItemById(id);
        r._targetItemId.reset();
        r._move2Pick = false;
        return;
    }
    if (r._autoFight) doAutoFight();
}

template <class R>
bool AutoPlay<R>::isAimGhostCanCollect(uint32_t ghostID, bool needAlive) {
    native::NetCC* c = cc();
    if (!r.mainAvatar() || !c) return false;
    native::NetGhost* g = c->getGhostByID(ghostID ? ghostID : r._aimGhostID);
    if (!g || g->type() != native::GHOST_MONSTER || g->attr(native::net_collecttime) <= 0) return false;
    return !needAlive || !g->dead();
}

template <class R>
bool AutoPlay<R>::checkCollect() {
    NetClient* n = net();
    if (n && n->state().m_bCollecting) return true;
    native::NetCC* c = cc();
    if (!c || !r.refreshSnapshot() || !isAimGhostCanCollect(r._aimGhostID)) return false;
    native::NetGhost* g = c->getGhostByID(r._aimGhostID);
    if (!g || std::abs(g->x() - r.mX) > 1 || std::abs(g->y() - r.mY) > 1) return false;
    if (n) n->StartCollect(int(r._aimGhostID));
    env_->setCurObject(0);
    env_->closePanel("Panel_ghosthead");
    return true;
}

}  // namespace autoplay
