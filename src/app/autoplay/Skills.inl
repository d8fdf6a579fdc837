#pragma once
// Skills and casting of the main role (part of AutoPlay.h).
#include <cmath>
#include <cstdlib>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"

namespace autoplay {

template <class R>
int64_t AutoPlay<R>::now() const {
    return env_->clock().value_or(game::getTime());
}

template <class R>
int AutoPlay<R>::viewState() {
    native::PixesMainAvatar* me = r.mainAvatar();
    return me ? me->PAttr(native::avatar_state) : native::STATE_IDLE;
}

template <class R>
bool AutoPlay<R>::learned(int skill) const {
    NetClient* n = net();
    return n && n->state().m_netSkill.count(skill) > 0;
}

template <class R>
bool AutoPlay<R>::statusAbsent(uint32_t id, int status) const {
    native::NetCC* c = cc();
    if (!c) return true;
    std::optional<native::StatusInfo> s = c->getStatusInfo(id, status);
    return !s || s->dura <= 0;
}

template <class R>
int AutoPlay<R>::countMonstersAround(int x, int y) const {
    native::NetCC* c = cc();
    return c ? int(c->getGhostsAroundPos(x, y, native::GHOST_MONSTER, 2).size()) : 0;
}

template <class R>
bool AutoPlay<R>::publicCdRunning() const {
    NetClient* n = net();
    return n && now() - n->state().mCastSkillTime < r.getPublicCd();
}

template <class R>
void AutoPlay<R>::turnToward(int x, int y) {
    if (x == r.mX && y == r.mY) return;
    int d = game::getLogicDirection(engine::Vec2(float(r.mX), float(r.mY)), engine::Vec2(float(x), float(y)));
    if (d != r.mDir)
        if (NetClient* n = net()) n->Turn(d);
}

template <class R>
void AutoPlay<R>::request(int skill, int x, int y, uint32_t target) {
    if (NetClient* n = net()) n->UseSkill(skill, x, y, target);
}

template <class R>
bool AutoPlay<R>::isSpecialSkill(int s) {
    return s == Const::SKILL_TYPE_LieYanZhan || s == Const::SKILL_TYPE_ZhuRiJianFa ||
           s == Const::SKILL_TYPE_QuanYueDaoFa;
}

template <class R>
bool AutoPlay<R>::isAuxiliarySkill(int s) {
    return s == Const::SKILL_TYPE_QunTiZhiLiaoShu || s == Const::SKILL_TYPE_QunYinShu ||
           s == Const::SKILL_TYPE_YouLingZhanJiaShu || s == Const::SKILL_TYPE_FaShenDun;
}

template <class R>
bool AutoPlay<R>::checkZSAttackPos(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    return dx < 3 && dy < 3 && dx + dy != 3;
}

template <class R>
int AutoPlay<R>::getSkillDistance(int skillId) {
    if (skillId == Const::SKILL_TYPE_PuTongGongJi) return 1;
    if (skillId == Const::SKILL_TYPE_DiYuLeiGuang) return 2;
    if (skillId == Const::SKILL_TYPE_ZhanShenChongZhuang) return 3;
    if (NetClient* n = net())
        for (const SkillDesp& d : n->state().m_skillsDesp)
            if (d.skill_id == skillId) return d.mUseRange;
    return 1;
}

template <class R>
void AutoPlay<R>::stopSkillAutoMove() {
    r._moveToNearAttack = 0;
    r._followTarget = 0;
    r._autoMoveFlag = 0;
}

template <class R>
void AutoPlay<R>::checkMonKilled(uint32_t paramID) {
    if (paramID == 0) return;
    native::NetCC* c = cc();
    NetClient* n = net();
    native::NetGhost* g = c ? c->getGhostByID(paramID) : nullptr;
    if (!g || !n) return;
    auto it = n->state().mTasks.find(1000);
    if (it == n->state().mTasks.end() || !it->second.mInfo.is_object()) return;
    const platform::Json& info = it->second.mInfo;
    auto t = info.find("target_name");
    if (t == info.end() || !t->is_string() || t->template get<std::string>() != g->name()) return;
    native::NetGhost* me = c->getMainGhost();
    if (!me || me->attr(native::net_bemonster) != 1) return;
    n->PushLuaTable("task.task1000.onClientData", platform::Json{{"cmd", "becomeMonster"}}.dump());
}

template <class R>
void AutoPlay<R>::useSkill(int skillid) {
    NetClient* n = net();
    if (!n || publicCdRunning()) return;
    if (!r.refreshSnapshot()) return;
    if (!r.isSkillCDOk(skillid)) return;
    r.lastClickSkill = 0;
    std::optional<AimGhost> aim = getAimGhost(r._aimGhostID);
    if (aim) {
        bool zsReach = checkZSAttackPos(r.mX, r.mY, aim->mX, aim->mY);
        if (skillid == Const::SKILL_TYPE_WAKUANG) {
            if (!zsReach) {
                r._followTarget = aim->mID;
                return;
            }
            turnToward(aim->mX, aim->mY);
            request(skillid, aim->mX, aim->mY, aim->mID);
            r._followTarget = 0;
            return;
        }
        if (r.mJob == Const::JOB_ZS && zsReach) {
            turnToward(aim->mX, aim->mY);
            request(skillid, aim->mX, aim->mY, aim->mID);
            r._followTarget = 0;
            return;
        }
        if (r.mJob == Const::JOB_ZS && skillid == Const::SKILL_TYPE_PuTongGongJi && !r._rockCliecked) {
            r._followTarget = aim->mID;
            return;
        }
        request(skillid, aim->mX, aim->mY, aim->mID);
        r._followTarget = 0;
        return;
    }
    auto [x, y] = game::getDirectionPoint(r.mDir, 4, r.mX, r.mY);
    request(skillid, x, y, 0);
    r._followTarget = 0;
}

template <class R>
int AutoPlay<R>::getAutoFightSkill_ZS() {
    // These two settings count as on whenever they exist, whatever their value.
    if (learned(Const::SKILL_TYPE_LieYanZhan) && r.isSkillCDOk(Const::SKILL_TYPE_LieYanZhan))
        return Const::SKILL_TYPE_LieYanZhan;
    if (learned(Const::SKILL_TYPE_ZhuRiJianFa) && r.isSkillCDOk(Const::SKILL_TYPE_ZhuRiJianFa))
        return Const::SKILL_TYPE_ZhuRiJianFa;
    return Const::SKILL_TYPE_PuTongGongJi;
}

template <class R>
int AutoPlay<R>::getAutoFightSkill_FS() {
    if (learned(Const::SKILL_TYPE_FaShenDun) && statusAbsent(r.mID, 0)) return Const::SKILL_TYPE_FaShenDun;
    native::NetCC* c = cc();
    native::NetGhost* ref = nullptr;
    if (c) {
        ref = r._aimGhostID ? c->getGhostByID(r._aimGhostID) : nullptr;
        if (!ref) ref = c->getNearestGhost(native::GHOST_MONSTER);
    }
    if (ref) {
        int count = countMonstersAround(ref->x(), ref->y());
        double dist = std::hypot(double(ref->x() - r.mX), double(ref->y() - r.mY));
        if (count > 1) {
            if (learned(Const::SKILL_TYPE_LiuXingHuoYu) && r.isSkillCDOk(Const::SKILL_TYPE_LiuXingHuoYu))
                return Const::SKILL_TYPE_LiuXingHuoYu;
            if (learned(Const::SKILL_TYPE_BingXuePaoXiao) && r.isSkillCDOk(Const::SKILL_TYPE_BingXuePaoXiao))
                return Const::SKILL_TYPE_BingXuePaoXiao;
            if (learned(Const::SKILL_TYPE_DiYuLeiGuang) && dist <= 2 && r.isSkillCDOk(Const::SKILL_TYPE_DiYuLeiGuang))
                return Const::SKILL_TYPE_DiYuLeiGuang;
        }
    }
    return learned(Const::SKILL_TYPE_TianLeiShu) ? Const::SKILL_TYPE_TianLeiShu : Const::SKILL_TYPE_PuTongGongJi;
}

template <class R>
int AutoPlay<R>::getAutoFightSkill_DS() {
    NetClient* n = net();
    native::NetCC* c = cc();
    native::NetGhost* aim = (c && r._aimGhostID) ? c->getGhostByID(r._aimGhostID) : nullptr;
    if (learned(Const::SKILL_TYPE_YouLingZhanJiaShu) && statusAbsent(r.mID, 3) &&
        r.isSkillCDOk(Const::SKILL_TYPE_YouLingZhanJiaShu))
        return Const::SKILL_TYPE_YouLingZhanJiaShu;
    if (learned(Const::SKILL_TYPE_WuJiZhaoHuan) && G().num(GKey::G_AutoCall) == 1 && n && n->state().mSlaveState == 0 &&
        r.isSkillCDOk(Const::SKILL_TYPE_WuJiZhaoHuan))
        return Const::SKILL_TYPE_WuJiZhaoHuan;
    if (learned(Const::SKILL_TYPE_QunFuShu) && r.isSkillCDOk(Const::SKILL_TYPE_QunFuShu) && aim &&
        aim->type() != native::GHOST_DART && statusAbsent(aim->id(), 4))
        return Const::SKILL_TYPE_QunFuShu;
    if (learned(Const::SKILL_TYPE_KuangFengZhou) && aim && countMonstersAround(aim->x(), aim->y()) > 1)
        return Const::SKILL_TYPE_KuangFengZhou;
    return learned(Const::SKILL_TYPE_TianHunLingFu) ? Const::SKILL_TYPE_TianHunLingFu : Const::SKILL_TYPE_PuTongGongJi;
}

template <class R>
void AutoPlay<R>::startAutoCastSkill() {
    if (publicCdRunning()) return;
    int skill = Const::SKILL_TYPE_PuTongGongJi;
    if (r.mJob == Const::JOB_ZS) skill = getAutoFightSkill_ZS();
    else if (r.mJob == Const::JOB_FS) skill = getAutoFightSkill_FS();
    else if (r.mJob == Const::JOB_DS) skill = getAutoFightSkill_DS();
    if (!r.refreshSnapshot()) return;
    if (isSpecialSkill(skill)) {
        if (!checkCollect()) request(skill, r.mX, r.mY, 0);
        if (!r._autoFight) return;
    } else if (isAuxiliarySkill(skill)) {
        if (!checkCollect()) request(skill, r.mX, r.mY, 0);
        return;
    }
    if (!r.isSkillCDOk(skill) && r.mJob == Const::JOB_ZS) skill = Const::SKILL_TYPE_PuTongGongJi;
    if (r.lastClickSkill) skill = r.lastClickSkill;
    if (!r.isSkillCDOk(skill)) return;
    r.lastClickSkill = 0;
    const int reach = getSkillDistance(skill);
    std::optional<AimGhost> aim = getAimGhost(r._aimGhostID);
    if (!aim) {
        native::NetGhost* g = getNearBossOrNormal();
        if (g) aim = getAimGhost(g->id());
    }
    if (!aim) return;
    r._aimGhostID = aim->mID;
    if (native::CCGhostManager* gm = ghosts()) gm->selectSomeOne(aim->mID);
    turnToward(aim->mX, aim->mY);
    const int tx = std::abs(aim->mX - r.mX), ty = std::abs(aim->mY - r.mY);
    const bool onTile = tx == 0 && ty == 0;
    // Within reach only when both axes are: one close axis does not bring a far target in reach.
    if (tx <= reach && ty <= reach && !onTile) {
        bool inRange = true;
        if (reach == 1) inRange = tx <= 1 && ty <= 1;
        else if (r.mJob == Const::JOB_ZS) inRange = checkZSAttackPos(r.mX, r.mY, aim->mX, aim->mY);
        if (inRange) {
            r._moveToNearAttack = 0;
            if (!checkCollect()) request(skill, aim->mX, aim->mY, aim->mID);
        } else {
            r._moveToNearAttack = reach;
        }
    } else {
        r._moveToNearAttack = onTile ? 1 : reach;
    }
}

}  // namespace autoplay
