#pragma once
// The native action callbacks of the main role (part of AutoPlay.h).

namespace autoplay {

template <class R>
void AutoPlay<R>::bindCallbacks(native::EventRegistry& events, std::function<AutoPlay*()> live) {
    using native::NativeArgs;
    if (!live) live = [this] { return this; };
    events.bindEvent(native::Callback::AUTOMOVE_END, "auto_move_end");
    events.bindEvent(native::Callback::MAINROLE_ACTIONSTART, "mainrole_action_start");
    events.bindEvent(native::Callback::MAINROLE_ACTIONEND, "mainrole_action_end");
    events.bindEvent(native::Callback::GHOST_DIE, "handle_ghost_die");
    events.bindEvent(native::Callback::PRECHECK_USESKILL, "mainrole_precheck_useskill");
    events.defineCallback("auto_move_end", [live](NativeArgs a) {
        if (AutoPlay* p = live())
            p->auto_move_end(int(native::argInt(a, 0)), int(native::argInt(a, 1)), int(native::argInt(a, 2)));
    });
    events.defineCallback("mainrole_action_start", [live](NativeArgs) {
        if (AutoPlay* p = live()) p->mainrole_action_start();
    });
    events.defineCallback("mainrole_action_end", [live](NativeArgs) {
        if (AutoPlay* p = live()) p->mainrole_action_end();
    });
    events.defineCallback("handle_ghost_die", [live](NativeArgs a) {
        if (AutoPlay* p = live())
            p->handle_ghost_die(uint32_t(native::argInt(a, 0)), dynamic_cast<native::PixesGhost*>(native::argNode(a, 1)));
    });
    events.defineCallback("mainrole_precheck_useskill", [live](NativeArgs) {
        if (AutoPlay* p = live()) p->mainrole_precheck_useskill();
    });
}

template <class R>
void AutoPlay<R>::mainrole_precheck_useskill() {
    // A native walk under way (a walk up to the target included) is left to finish first.
    native::PixesMainAvatar* walking = r.mainAvatar();
    if ((r._followTarget > 0 || r._moveToNearAttack > 0) && !(walking && walking->autoMoving())) {
        std::optional<AimGhost> aim = getAimGhost(r._aimGhostID);
        r.refreshSnapshot();
        if (aim) {
            if (r._followTarget > 0 && checkZSAttackPos(r.mX, r.mY, aim->mX, aim->mY)) {
                r._followTarget = 0;
                useSkill(aim->mType == native::GHOST_MINERAL ? Const::SKILL_TYPE_WAKUANG : Const::SKILL_TYPE_PuTongGongJi);
                return;
            }
            if (std::optional<native::TilePos> t = findAttackPos(aim->mID))
                if (native::PixesMainAvatar* me = r.mainAvatar()) me->autoMoveOneStep(*t);
        }
    }
    if (r._autoPickItem) {
        if (autoPickUpItem()) return;
        if (r._pickItemAndStop) {
            r._pickItemAndStop = false;
            stopAutoFight();
        }
    } else {
        r._pickItemAndStop = false;
    }
    if (r._autoFight) {
        r._autoPickItem = true;
        doAutoFight();
    }
}

template <class R>
void AutoPlay<R>::mainrole_action_start() {
    checkCollect();
}

template <class R>
void AutoPlay<R>::mainrole_action_end() {
    const int s = viewState();
    if (s == native::STATE_IDLE || s == native::STATE_WALK || s == native::STATE_RUN) mainrole_precheck_useskill();
    if (r._autoMoving) doAutoMove(r._autoMoveMapName, r._autoMoveX, r._autoMoveY, r._autoMoveFlag, r._autoMoveFly);
}

template <class R>
void AutoPlay<R>::handle_ghost_die(uint32_t id, native::PixesGhost* view) {
    if (view && view->ghostType() != native::GHOST_PLAYER) view->remEffect("selected");
    if (id != 0 && id == r._aimGhostID) {
        r._aimGhostID = 0;
        if (r._autoFight) doAutoFight();
    }
}

template <class R>
void AutoPlay<R>::quickDoNextAction() {
    native::PixesMainAvatar* me = r.mainAvatar();
    if (!me) return;
    const int s = me->PAttr(native::avatar_state);
    if (s != native::STATE_IDLE && s != native::STATE_PREPARE) return;
    me->remAllAction();
    me->stopAllActions();
    me->nextAction();
}

}  // namespace autoplay
