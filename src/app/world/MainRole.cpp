/*
 * Keeps the own character's cached view, attribute snapshot, statuses and cool-down rules, and
 * runs the approach to a target and the attack that ends it. Attribute reads pass through
 * mainAvatar, which searches again once its weak handle has died, so a missing avatar reads as
 * zero or empty text. Code that uses mX, mY, mDir or mJob depends on the last refreshSnapshot.
 * startAutoCastSkill strikes at once or starts a walk, and onAutoMoveEnd calls it again on
 * arrival. Cast times are kept in the network client's state, where the cool-down checks read
 * them.
 */
#include "app/world/MainRole.h"
#include "app/autoplay/AutoPlay.h"

#include <cstdlib>

#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/services/MainScreen.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {
MainRole*& currentRole() {
    static MainRole* r = nullptr;
    return r;
}
}  // namespace

// The core's view of the main avatar: reads through the weak handle, so a view that has left
// answers zero and empty texts.
class MainRole::AvatarView final : public services::Avatar {
public:
    explicit AvatarView(MainRole& role) : role_(role) {}
    double numAttr(int id) const override { return double(role_.getAttrInt(id)); }
    std::string textAttr(int id) const override { return role_.getAttrText(id); }

private:
    // The role owns this object, so the reference stays valid for as long as the view exists.
    MainRole& role_;
};

MainRole::MainRole(Session& session) : session_(session), avatarView_(std::make_unique<AvatarView>(*this)) {
    currentRole() = this;
    // Keyed by job, in the unit of game::getTime. initVar sets the same three values, so a change
    // here belongs there too.
    _publicCds = {{100, 480}, {101, 600}, {102, 600}};
}

MainRole::~MainRole() {
    // The timer's callback holds this object's pointer and must not fire after its end.
    if (reviveTimer_) engine::director().scheduler().cancel(reviveTimer_);
    // A newer role may already have taken the slot, so only the own entry is cleared.
    if (currentRole() == this) currentRole() = nullptr;
}

MainRole* MainRole::current() { return currentRole(); }

NetClient* MainRole::netClient() const { return session_.netClient(); }

std::optional<std::string> MainRole::currentMapId() {
    NetClient* net = netClient();
    return net ? net->state().mNetMap.mMapID : std::nullopt;
}

native::CCGhostManager* MainRole::ghosts() const {
    if (NetClient* net = netClient(); net && net->ghosts()) return net->ghosts();
    return &native::CCGhostManager::getInstance();
}

int64_t MainRole::now() const { return game::getTime(); }

void MainRole::initVar() {
    if (autoPlay_) autoPlay_->clearPickLists();
    // The cast limits the reset to the ControlState base; members outside it are not touched by
    // this assignment.
    static_cast<autoplay::ControlState&>(*this) = autoplay::ControlState{};
    _items.clear();
    _euqips.clear();
    _materials.clear();
    _medicines.clear();
    _golds.clear();
    _statusList.clear();
    _mainAvatar = {};
    _publicCds = {{100, 480}, {101, 600}, {102, 600}};
}

native::PixesMainAvatar* MainRole::mainAvatar() {
    // The cast is sound because only a PixesMainAvatar is ever stored in this handle.
    if (auto n = _mainAvatar.lock()) return static_cast<native::PixesMainAvatar*>(n.get());
    native::CCGhostManager* gm = ghosts();
    native::PixesMainAvatar* me = gm ? gm->getMainAvatar() : nullptr;
    if (me) _mainAvatar = engine::NodeRef(me);
    return me;
}

services::Avatar* MainRole::getMainRole() { return mainAvatar() ? avatarView_.get() : nullptr; }

std::optional<bool> MainRole::avatarIdle() {
    native::PixesMainAvatar* me = mainAvatar();
    if (!me) return std::nullopt;
    return me->PAttr(native::avatar_state) == native::STATE_IDLE;
}

std::optional<std::pair<int, int>> MainRole::avatarLevels() {
    if (!mainAvatar()) return std::nullopt;
    return std::make_pair(int(getAttrInt(native::net_level)), int(getAttrInt(native::net_zslevel)));
}

std::optional<services::MainRole::Vitals> MainRole::vitals() {
    if (!getMainRole()) return std::nullopt;
    Vitals v;
    v.dead = isDead();
    v.hpPercent = hpPercent();
    v.mpPercent = mpPercent();
    v.level = int(getAttrInt(native::net_level));
    v.zsLevel = int(getAttrInt(native::net_zslevel));
    return v;
}

void MainRole::refreshMainAvatar(bool onlyWhenMissing) {
    // Dropping the handle forces a new search; otherwise a handle that still locks is kept.
    if (!onlyWhenMissing) _mainAvatar = {};
    mainAvatar();
}

native::NetValue MainRole::getAttr(int conIndx) {
    native::PixesMainAvatar* me = mainAvatar();
    // The default has the type of the attribute asked for, so a text attribute never answers with
    // a number.
    if (!me) return native::isTextAttr(conIndx) ? native::NetValue(std::string()) : native::NetValue(int64_t(0));
    return me->NetAttr(conIndx);
}

// A missing avatar also answers false. Code that must tell alive from absent checks for the avatar
// first, as vitals does.
bool MainRole::isDead() { return mainAvatar() && getAttrInt(native::net_dead) != 0; }

namespace {
// Divides as double, so fractions are kept: 1 of 8 gives 12.5.
double percentOf(int64_t value, int64_t max) { return max > 0 ? double(value) * 100 / double(max) : 100; }
}  // namespace

double MainRole::hpPercent() { return percentOf(getAttrInt(native::net_hp), getAttrInt(native::net_maxhp)); }
double MainRole::mpPercent() { return percentOf(getAttrInt(native::net_mp), getAttrInt(native::net_maxmp)); }

native::PixesMainAvatar* MainRole::refreshSnapshot() {
    native::PixesMainAvatar* me = mainAvatar();
    // Without an avatar the snapshot keeps its former values, so callers test the result before
    // using them.
    if (!me) return nullptr;
    mID = uint32_t(getAttrInt(native::net_id));
    mX = int(getAttrInt(native::net_x));
    mY = int(getAttrInt(native::net_y));
    mDir = int(getAttrInt(native::net_dir));
    mJob = int(getAttrInt(native::net_job));
    return me;
}

int MainRole::getPublicCd() const {
    // Uses the job of the last snapshot: 101 gives 600, and a job without an entry gives 480.
    auto it = _publicCds.find(mJob);
    return it == _publicCds.end() ? 480 : it->second;
}

int MainRole::getSkillCD(int skillid) {
    switch (skillid) {
        case 100: case 101: case 102: case 103: return 650;
        case 104: return 8000;
        case 105: case 106: return 10000;
        case 201: case 203: case 204: case 205: case 206: case 207: return 650;
        case 202: return 1000;
        case 301: case 302: case 303: case 304: case 305: case 306: case 307: return 650;
        default: return 960;
    }
}

int64_t MainRole::getSkillLastTime(int skillid) const {
    NetClient* net = netClient();
    if (!net) return 0;
    auto it = net->state().m_skillCD.find(skillid);
    // A skill with no recorded cast answers 0, as if cast when the clock stood at zero.
    return it == net->state().m_skillCD.end() ? 0 : it->second;
}

bool MainRole::isSkillCDOk(int skillid) {
    native::PixesMainAvatar* me = mainAvatar();
    if (!me) return false;
    const int state = me->PAttr(native::avatar_state);
    // A running attack or spell blocks the next one, however long ago the skill was used.
    if (state == native::STATE_ATTACK || state == native::STATE_MAGIC) return false;
    // The prepare guard (net_canstopprepare) is not provided by our native layer, which never
    // writes that attribute; a native layer without it is passed.
    return now() - getSkillLastTime(skillid) >= getSkillCD(skillid);
}

bool MainRole::isPublicCDOk(int64_t lastCastTime) const { return now() - lastCastTime >= getPublicCd(); }

std::pair<native::PixesAvatar*, uint32_t> MainRole::getLockedTarget() {
    native::CCGhostManager* gm = ghosts();
    native::PixesAvatar* v = (_lockTargetID && gm) ? gm->getPixesAvatarByID(_lockTargetID) : nullptr;
    // A locked player out of view gives null with its id, which differs from no lock, null with 0.
    return {v, _lockTargetID};
}

void MainRole::clearAimGhost() {
    // The mark is removed before the id is cleared, since the id is what finds the view.
    if (native::CCGhostManager* gm = ghosts(); gm && _aimGhostID)
        if (native::PixesAvatar* v = gm->getPixesAvatarByID(_aimGhostID)) v->remEffect("selected");
    _aimGhostID = 0;
}

void MainRole::setStatus(int statusid, int dura, int param) {
    if (dura > 0) {
        _statusList[statusid] = RoleStatus{statusid, dura, param, platform::nowMs() / 1000};
    } else {
        _statusList.erase(statusid);
    }
    // Only a status 55 that is starting or being renewed goes on to the timer.
    if (statusid != 55 || dura <= 0) return;
    auto& sched = engine::director().scheduler();
    // A renewed status replaces the waiting timer, so one runs at a time and it carries the newest
    // duration.
    if (reviveTimer_) sched.cancel(reviveTimer_);
    // Tries once a second until the skill wheel exists, opens the ring once and then cancels
    // itself.
    reviveTimer_ = sched.scheduleRepeat(
        [this, dura](double) {
            services::SkillWheel* wheel = services::skillWheel();
            if (!wheel) return;  // the wheel is not loaded yet
            wheel->openTejieBuff(dura);
            engine::director().scheduler().cancel(reviveTimer_);
            reviveTimer_ = 0;
        },
        1.0);
}

bool MainRole::reviveRingTimerRunning() const {
    return reviveTimer_ && engine::director().scheduler().isScheduled(reviveTimer_);
}

bool MainRole::isAimGhostCanCollect(uint32_t id, bool alive) {
    NetClient* net = netClient();
    native::NetCC* cc = net && net->netCC() ? net->netCC() : &native::NetCC::getInstance();
    native::NetGhost* g = id ? cc->getGhostByID(id) : nullptr;
    if (!g || g->type() != native::GHOST_MONSTER || g->attr(native::net_collecttime) <= 0) return false;
    // Dead monsters pass unless the caller asks for living ones.
    return !alive || !g->dead();
}

bool MainRole::checkCollect(uint32_t id) {
    NetClient* net = netClient();
    // A collection under way answers true for any id and sends no second request.
    if (net && net->state().m_bCollecting) return true;
    native::NetCC* cc = net && net->netCC() ? net->netCC() : &native::NetCC::getInstance();
    native::NetGhost* g = cc->getGhostByID(id);
    if (!g || !refreshSnapshot()) return false;
    // The larger of the two distances counts, so diagonal neighbours are in reach: offsets 1 and 1
    // pass, 2 and 0 do not.
    if (std::max(std::abs(g->x() - mX), std::abs(g->y() - mY)) > 1) return false;
    if (net) net->StartCollect(id);
    return true;
}

bool MainRole::startAutoMoveToMap(const std::string& mapId, int x, int y, int kind) {
    return startAutoMoveToMap(mapId, x, y, std::optional<int>(kind), false);
}

void MainRole::stopSkillAutoMove() {
    _moveToNearAttack = 0;
    _followTarget = 0;
    _autoMoveFlag.reset();
}

void MainRole::stopMoveAndFight() { autoPlay().stopMoveAndFight(); }

bool MainRole::startAutoCastSkill(uint32_t targetId) {
    // The snapshot is refreshed first because the distance below is measured from mX and mY.
    native::PixesMainAvatar* me = refreshSnapshot();
    native::CCGhostManager* gm = ghosts();
    if (!me || !gm || !targetId) return false;
    native::NetGhost* target = gm->client().getGhostByID(targetId);
    if (!target || target->dead()) return false;
    const int dx = target->x() - mX, dy = target->y() - mY;
    if (std::max(std::abs(dx), std::abs(dy)) <= 1) {
        // In reach, both the skill's own wait and the job's public wait must be over; if not,
        // nothing is started.
        if (!isSkillCDOk(100)) return false;
        NetClient* net = netClient();
        if (net && !isPublicCDOk(net->state().mCastSkillTime)) return false;
        // A negative result is no direction, and the role then keeps the way it faces.
        const int dir = native::dirOf(dx > 0 ? 1 : dx < 0 ? -1 : 0, dy > 0 ? 1 : dy < 0 ? -1 : 0);
        me->attack(dir < 0 ? mDir : dir, targetId);
        if (net) {
            // Both times are noted so that the next isSkillCDOk and isPublicCDOk count from this
            // attack.
            net->state().m_skillCD[100] = now();
            net->state().mCastSkillTime = now();
        }
        return true;
    }
    std::optional<native::TilePos> spot = me->findAttackPosition(targetId, 1);
    if (!spot) return false;
    // The approach is recorded before the walk starts, because onAutoMoveEnd needs both values to
    // know that an attack is due.
    _moveToNearAttack = 1;
    _followTarget = targetId;
    return startAutoMoveToMap("", spot->x, spot->y, native::move_to_fight);
}

void MainRole::onAutoMoveEnd() {
    _autoMoving = false;
    // A pick-up by hand comes first and returns, so this arrival does not also start an attack.
    if (_move2Pick && _targetItemId) {
        // A ground item tapped by hand is picked up on arrival.
        _move2Pick = false;
        if (NetClient* net = netClient()) net->PickUp(int(*_targetItemId));
        _targetItemId.reset();
        return;
    }
    // The attack follows only if the target is still the aim. clearAimGhost and ghost_map_bye set
    // the aim to 0, which breaks the match.
    if (_moveToNearAttack > 0 && _followTarget && _followTarget == _aimGhostID) {
        // The id is copied because stopSkillAutoMove clears _followTarget. The clearing comes
        // before the new attempt, which may set these fields again if the target has moved away
        // and another walk is needed.
        const uint32_t target = _followTarget;
        stopSkillAutoMove();
        startAutoCastSkill(target);
    }
}
