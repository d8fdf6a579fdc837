#pragma once
// Automatic fighting and target choice (part of AutoPlay.h).

namespace autoplay {

template <class R>
void AutoPlay<R>::raiseGuaji(std::string_view mType, platform::Json extra, std::optional<bool> noFeiXie) {
    NetClient* n = net();
    if (!n) return;
    platform::Json params = platform::Json::object();
    params["mType"] = mType;
    for (auto it = extra.begin(); it != extra.end(); ++it) params[it.key()] = it.value();
    platform::Json fields{{"params", params}};
    if (noFeiXie) fields["noFeiXie"] = *noFeiXie;
    n->DispatchEvent(Notify::EVENT_GUAJI_XUNLU, std::move(fields));
}

template <class R>
std::optional<AimGhost> AutoPlay<R>::getAimGhost(uint32_t ghostID) {
    native::CCGhostManager* gm = ghosts();
    uint32_t id = ghostID ? ghostID : r._aimGhostID;
    if (!gm || !id) return std::nullopt;
    native::PixesGhost* v = gm->getPixesGhostByID(id);
    native::NetGhost* g = gm->client().getGhostByID(id);
    if (!v || !g) return std::nullopt;
    AimGhost a;
    a.view = v;
    a.mX = g->x();
    a.mY = g->y();
    a.mType = g->type();
    a.mID = uint32_t(g->attr(native::net_id));
    if (a.mID == 0) a.mID = id;
    a.mCollectTime = int(g->attr(native::net_collecttime));
    a.mHp = g->attr(native::net_hp);
    return a;
}

template <class R>
bool AutoPlay<R>::isAimGhostMineral() {
    std::optional<AimGhost> a = getAimGhost(r._aimGhostID);
    return a && a->mType == native::GHOST_MINERAL;
}

template <class R>
native::NetGhost* AutoPlay<R>::getNearBossOrNormal() {
    native::NetCC* c = cc();
    if (!c) return nullptr;
    if (r._taskTarget && !r._taskTarget->empty()) {
        native::NetGhost* g = c->findGhostByName(*r._taskTarget);
        if (g && g->type() == native::GHOST_MONSTER) return g;
    }
    for (uint32_t id : c->getNearGhost(native::GHOST_MONSTER, true)) {
        native::NetGhost* g = c->getGhostByID(id);
        if (g && g->attr(native::net_isboss) > 0) return g;
    }
    if (native::NetGhost* g = c->getNearestGhost(native::GHOST_DART, true)) return g;
    if (native::NetGhost* g = c->getNearestGhost(native::GHOST_MINERAL, true)) return g;
    return c->getNearestGhost(native::GHOST_MONSTER, true);
}

template <class R>
std::optional<native::TilePos> AutoPlay<R>::findAttackPos(uint32_t ghostID) {
    static constexpr int kStep[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    std::optional<AimGhost> a = getAimGhost(ghostID);
    if (!a) return std::nullopt;
    int d = game::getLogicDirection(engine::Vec2(float(r.mX), float(r.mY)), engine::Vec2(float(a->mX), float(a->mY)));
    d &= 7;
    native::TilePos t{a->mX + kStep[d][0], a->mY + kStep[d][1]};
    native::NetCC* c = cc();
    native::LogicMap* map = c ? c->getMap() : nullptr;
    if (map && map->getLogicBlock(t.x, t.y) && r._aimGhostID > 0) {
        native::PixesMainAvatar* me = r.mainAvatar();
        std::optional<native::TilePos> p = me ? me->findAttackPosition(a->mID, 1) : std::nullopt;
        if (p) return p;
    }
    return t;
}

template <class R>
void AutoPlay<R>::startAutoFight() {
    r.refreshSnapshot();
    r._pickItemAndStop = false;
    r._autoFight = true;
    _moving2pick = false;
    raiseGuaji("autoFight");
    if (native::NetCC* c = cc())
        if (native::NetGhost* me = c->getMainGhost();
            me && std::holds_alternative<int64_t>(me->NetAttr(native::net_canstopprepare))) {
            doAutoFight();
            quickDoNextAction();
        }
}

template <class R>
void AutoPlay<R>::stopAutoFight() {
    cleanNeedPickItems();
    native::PixesMainAvatar* me = r.mainAvatar();
    if (!me) return;
    r._autoFight = false;
    r._moveToNearAttack = 0;
    _moving2pick = false;
    r._followTarget = 0;
    r._autoFightBack.reset();
    me->clearAutoMove();
    raiseGuaji("stopAutoFight");
}

template <class R>
void AutoPlay<R>::stopMoveAndFight() {
    stopAutoMove();
    stopAutoFight();
}

template <class R>
void AutoPlay<R>::doAutoFight() {
    if (r._targetItemId || haveNeedPickItem()) {
        r._moveToNearAttack = 0;
        return;
    }
    if (!r._autoFight) return;
    std::optional<AimGhost> aim = getAimGhost(r._aimGhostID);
    if (!aim || aim->mType == native::GHOST_NPC || aim->mType == native::GHOST_SLAVE) {
        r._aimGhostID = 0;
        aim.reset();
    }
    if (aim && isAimGhostCanCollect(aim->mID)) {
        if (!checkCollect()) {
            std::optional<native::TilePos> t = findAttackPos(aim->mID);
            native::PixesMainAvatar* me = r.mainAvatar();
            if (t && me && me->PAttr(native::avatar_state) == native::STATE_IDLE) me->autoMoveOneStep(*t);
        }
    } else if (aim && aim->mType == native::GHOST_MINERAL) {
        useSkill(Const::SKILL_TYPE_WAKUANG);
    } else {
        startAutoCastSkill();
    }
}

template <class R>
void AutoPlay<R>::handleAttacked(uint32_t attacker) {
    native::NetCC* c = cc();
    NetClient* n = net();
    native::NetGhost* g = c ? c->getGhostByID(attacker) : nullptr;
    if (!g || !n || !r._autoFight || G().num(GKey::G_AutoFightBack) != 1) return;
    if (g->type() != native::GHOST_PLAYER || n->state().mAttackMode == 101) return;
    auto [locked, lockedId] = r.getLockedTarget();
    if (locked && lockedId != attacker) return;
    r._aimGhostID = attacker;
    r._autoFightBack = attacker;
    if (native::CCGhostManager* gm = ghosts()) gm->selectSomeOne(attacker);
}

}  // namespace autoplay
