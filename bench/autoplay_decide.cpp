/*
 * Measures how long AutoPlay takes to make one fight decision in a crowded view. The benchmark
 * puts a main role in the middle of an open map, scatters seeded random monsters, players and
 * items around it, and joins them to AutoPlay through a role stub and an Env that refer to the
 * same client objects. What the decision sends ends in a socket that only counts packets. Each
 * pass clears the previous target and cast time before deciding again.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/autoplay/AutoPlay.h"
#include "app/autoplay/ControlState.h"
#include "app/net/NetClient.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/EventRegistry.h"
#include "platform/Clock.h"

namespace {

class NullSocket final : public native::SocketManager {
public:
    // The one buffer is emptied and handed out again, so a packet must be complete and sent before
    // the next call.
    native::ByteArray& getSendByteArray() override {
        buffer.clear();
        return buffer;
    }
    void sendPacket() override { ++sent; }
    void startSocketAsync(const std::string&, int, ConnectCallback cb) override { cb(false); }
    void stopSocket() override {}
    void poll() override {}
    bool isConnected() const override { return true; }
    native::ByteArray buffer;
    size_t sent = 0;
};

// The main role's fields the automatic play reads, with the job's cool-downs.
struct BenchRole : autoplay::RoleState {
    native::CCGhostManager* ghosts = nullptr;

    native::PixesMainAvatar* mainAvatar() { return ghosts->getMainAvatar(); }
    // Copies the main ghost's current fields into the role; with no main ghost it returns null and
    // leaves the old values in place.
    native::PixesMainAvatar* refreshSnapshot() {
        native::NetGhost* g = ghosts->client().getMainGhost();
        if (!g) return nullptr;
        mID = g->id();
        mX = g->x();
        mY = g->y();
        mDir = g->dir();
        mJob = int(g->attr(native::net_job));
        return mainAvatar();
    }
    bool isSkillCDOk(int) { return true; }
    int getPublicCd() const { return 480; }
    std::pair<native::PixesAvatar*, uint32_t> getLockedTarget() { return {nullptr, 0}; }
};

// One automatic-fight decision with 300 actors in view (monsters, players and drops about the
// role, no boss): the target choice over the whole view, the reach check and the request.
void BM_DoAutoFight300(benchmark::State& state) {
    // Nothing here advances this clock, so checks that read it do not depend on how fast the
    // benchmark runs.
    platform::ScopedManualClock clock(1000000);
    native::EventRegistry events;
    native::NetCC cc(events);
    native::CCGhostManager ghosts(cc, events);
    NullSocket socket;
    ghosts.setSocket(&socket);
    cc.setMap(std::make_unique<native::LogicMap>("bench", 200, 200, 48, 32));
    native::NetGhost& me = cc.putGhost(1, native::GHOST_THIS);
    me.setNetValue(native::net_x, int64_t(100));
    me.setNetValue(native::net_y, int64_t(100));
    me.setNetValue(native::net_job, int64_t(100));
    ghosts.onGhostAdded(me);
    std::mt19937 rng(5);
    const int types[3] = {native::GHOST_MONSTER, native::GHOST_PLAYER, native::GHOST_ITEM};
    for (int i = 0; i < 300; ++i) {
        // Ids run from 100 to 399, clear of the role's id 1, and i % 3 gives 100 actors of each
        // type.
        native::NetGhost& g = cc.putGhost(uint32_t(100 + i), types[i % 3]);
        // rng() % 40 is 0 to 39, so x lies in 80 to 119, at most 20 tiles from the role at 100.
        g.setNetValue(native::net_x, int64_t(80 + rng() % 40));
        g.setNetValue(native::net_y, int64_t(80 + rng() % 40));
        g.setNetValue(native::net_hp, int64_t(100));
        ghosts.onGhostAdded(g);
    }
    NetClient net(socket);
    BenchRole role;
    role.ghosts = &ghosts;
    role._autoFight = true;
    struct Env : autoplay::Env {
        Env(NetClient& n, native::CCGhostManager& g) : n(n), g(g) {}
        NetClient* net() override { return &n; }
        native::CCGhostManager* ghosts() override { return &g; }
        NetClient& n;
        native::CCGhostManager& g;
    };
    autoplay::AutoPlay<BenchRole> play(role, std::make_shared<Env>(net, ghosts));
    for (auto _ : state) {
        // Without these two resets a pass would start from the target and cast time that the
        // previous pass left.
        role._aimGhostID = 0;
        net.state().mCastSkillTime = 0;
        play.doAutoFight();
        benchmark::DoNotOptimize(role._aimGhostID);
    }
    state.counters["sent"] = double(socket.sent);
}
BENCHMARK(BM_DoAutoFight300)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so no other file linked into this program may define one.
BENCHMARK_MAIN();
