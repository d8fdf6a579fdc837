#pragma once

// A main role stand-in carrying the control state by its game names, composed with the automatic
// play over a network client with its own native game client and actor manager. The native
// action cycle runs under the stepped clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../net/GameStateFixture.h"
#include "app/core/GlobalDef.h"
#include "app/autoplay/AutoPlay.h"
#include "app/autoplay/ControlState.h"
#include "app/world/MainRole.h"

namespace aptest {

// The fields and accessors the automatic play reads of the main role, with the main role's
// cool-down rules (public cool-down per job, per-skill table).
class Role final : public services::MainRole, public autoplay::RoleState {
public:
    explicit Role(native::CCGhostManager& g) : ghosts(g) {}

    // services::MainRole: what the network client's senders ask.
    void initVar() override {}
    services::Avatar* getMainRole() override { return mainAvatar() ? &avatar_ : nullptr; }
    uint32_t id() override { return mID; }
    void setDir(int d) override { mDir = d; }
    bool isSkillCDOk(int skill) override;
    bool isAimGhostCanCollect(uint32_t id, bool alive) override { return play && play->isAimGhostCanCollect(id, alive); }
    bool checkCollect(uint32_t) override { return play && play->checkCollect(); }
    void setMoveToNearAttack(int v) override { _moveToNearAttack = v; }
    bool isSpecialSkill(int s) override { return autoplay::AutoPlay<Role>::isSpecialSkill(s); }
    void checkMonKilled(uint32_t id) override {
        if (play) play->checkMonKilled(id);
    }
    void updateAttr() override { refreshSnapshot(); }
    bool autoFight() override { return _autoFight; }
    void startAutoFight() override {
        if (play) play->startAutoFight();
    }
    void stopAutoFight() override {
        if (play) play->stopAutoFight();
    }
    void setTargetNPCName(const std::string& n) override { _targetNPCName = n; }
    std::optional<services::MainRole::NpcWait> targetNpcDelayed() override { return _TargetNpcDelayed; }
    void clearTargetNpcDelayed() override { _TargetNpcDelayed.reset(); }
    std::optional<std::string> targetMonDelayed() override { return _TargetMonDelayed; }
    void clearTargetMonDelayed() override { _TargetMonDelayed.reset(); }
    void addNeedPickItem(uint32_t id) override {
        if (play) play->addNeedPickItem(id);
    }
    void remNeedPickItemById(uint32_t id) override {
        if (play) play->remNeedPickItemById(id);
    }
    uint32_t autoFightBack() override { return _autoFightBack.value_or(0); }
    void clearAutoFightBack() override { _autoFightBack.reset(); }
    uint32_t aimGhostID() override { return _aimGhostID; }
    void checkAutoMove() override {
        if (play) play->checkAutoMove();
    }
    void handleAttacked(uint32_t id) override {
        if (play) play->handleAttacked(id);
    }

    native::PixesMainAvatar* mainAvatar() { return ghosts.getMainAvatar(); }
    native::PixesMainAvatar* refreshSnapshot() {
        native::PixesMainAvatar* me = mainAvatar();
        native::NetGhost* g = ghosts.client().getMainGhost();
        if (!me || !g) return nullptr;
        mID = g->id();
        mX = g->x();
        mY = g->y();
        mDir = g->dir();
        mJob = int(g->attr(native::net_job));
        return me;
    }
    int getPublicCd() const { return mJob == 101 || mJob == 102 ? 600 : 480; }
    std::pair<native::PixesAvatar*, uint32_t> getLockedTarget() {
        return {_lockTargetID ? ghosts.getPixesAvatarByID(_lockTargetID) : nullptr, _lockTargetID};
    }

    native::CCGhostManager& ghosts;
    NetClient* net = nullptr;
    autoplay::AutoPlay<Role>* play = nullptr;

private:
    gs::Avatar avatar_;
};

// The client's own cool-down table.
inline int skillCd(int s) { return MainRole::getSkillCD(s); }

inline bool Role::isSkillCDOk(int skill) {
    native::PixesMainAvatar* me = mainAvatar();
    if (!me || !net) return false;
    int s = me->PAttr(native::avatar_state);
    if (s == native::STATE_ATTACK || s == native::STATE_MAGIC) return false;
    // As the main role: our native layer never writes the prepare guard, so it is not consulted.
    auto it = net->state().m_skillCD.find(skill);
    int64_t last = it == net->state().m_skillCD.end() ? 0 : it->second;
    return game::getTime() - last >= skillCd(skill);
}

// Network client, native layer, role and automatic play, with the callbacks bound.
struct Play : gs::Fixture {
    // The fixture's client and views, the task tracker as `trackerVisible` says, prompts recorded.
    struct Env : autoplay::Env {
        explicit Env(Play& p) : p(p) {}
        NetClient* net() override { return p.net.get(); }
        native::CCGhostManager* ghosts() override { return &p.ghosts; }
        bool isPanelVisible(const std::string& n) override { return n == "minitask" && p.trackerVisible; }
        bool showPrompt(const std::string& t, std::function<void()>) override {
            p.prompts.push_back(t);
            return true;
        }
        Play& p;
    };
    Role mr{ghosts};
    std::unique_ptr<autoplay::AutoPlay<Role>> ap;
    std::vector<std::string> prompts;
    bool trackerVisible = true;

    Play() {
        G().loadDefaults();
        live.provide<services::MainRole>(&mr);  // answers before the fixture's role
        mr.net = net.get();
        ghosts.setSocket(&socket);
        ap = std::make_unique<autoplay::AutoPlay<Role>>(mr, std::make_shared<Env>(*this));
        mr.play = ap.get();
        ap->bindCallbacks(events);
    }
    ~Play() { G().loadDefaults(); }

    // Puts an actor in view directly (monsters, players, drops, NPCs) at a tile.
    native::NetGhost& put(uint32_t id, int type, int x, int y, const std::string& name = "") {
        native::NetGhost& g = cc.putGhost(id, type);
        g.setNetValue(native::net_x, int64_t(x));
        g.setNetValue(native::net_y, int64_t(y));
        g.setNetValue(native::net_hp, int64_t(10));
        if (!name.empty()) g.setNetValue(native::net_name, name);
        ghosts.onGhostAdded(g);
        return g;
    }
    native::NetGhost& me() { return *cc.getMainGhost(); }
    void placeMe(int x, int y) {
        me().setNetValue(native::net_x, int64_t(x));
        me().setNetValue(native::net_y, int64_t(y));
        mr.mainAvatar()->placeAt({x, y}, 4);
    }
    void setJob(int job) { me().setNetValue(native::net_job, int64_t(job)); }
    // Drives the native layer and its action cycle.
    void run(double seconds, double dt = 0.05) {
        const int n = int(seconds / dt + 0.5);
        for (int k = 0; k < n; ++k) {
            clock->advance(int64_t(dt * 1000 + 0.5));
            engine::director().scheduler().update(dt);
            ghosts.update(dt);
        }
    }
    // Requests of that id, in order, with their payload read as ints after the id.
    std::vector<std::vector<int64_t>> sent(uint16_t id, int ints) {
        std::vector<std::vector<int64_t>> out;
        for (const auto& b : socket.sent) {
            if (b.size() < 2 || uint16_t((b[0] << 8) | b[1]) != id) continue;
            std::vector<int64_t> v;
            for (int k = 0; k < ints && size_t(2 + 4 * k + 4) <= b.size(); ++k) {
                size_t o = size_t(2 + 4 * k);
                v.push_back(int32_t(uint32_t(b[o]) << 24 | uint32_t(b[o + 1]) << 16 | uint32_t(b[o + 2]) << 8 | b[o + 3]));
            }
            out.push_back(v);
        }
        return out;
    }
};

}  // namespace aptest
