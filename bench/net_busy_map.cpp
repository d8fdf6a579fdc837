// A recorded stream of a busy map replayed through ParseMsg and the game-state handlers: 300
// actors come into sight, walk, are injured and die and leave, with item changes and
// server-script pushes in between. Reported: messages a second. Goal: at least 1 million a second.
#include <benchmark/benchmark.h>

#include "app/session/Session.h"
#include "app/net/NetClient.h"
#include "app/services/Native.h"
#include "engine/Director.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameState.h"

namespace {

namespace st = testserver::state;
constexpr int kActors = 300;

// Keeps nothing: the bench measures the receiving side.
class NullSocket final : public native::SocketManager {
public:
    native::ByteArray& getSendByteArray() override {
        buffer.clear();
        return buffer;
    }
    void sendPacket() override {}
    void startSocketAsync(const std::string&, int, ConnectCallback cb) override { cb(false); }
    void stopSocket() override {}
    void poll() override {}
    bool isConnected() const override { return true; }
    native::ByteArray buffer;
};

// The bench's own game client and actor manager as the session's native layer.
class BenchNative final : public services::Native {
public:
    BenchNative(native::NetCC& cc, native::CCGhostManager& ghosts) : cc_(cc), ghosts_(ghosts) {}
    void remAllAnimate() override {}
    bool loadBiz(int, const std::string&) override { return true; }
    void releaseUnused(bool) override {}
    void initClient() override { cc_.initClient(); }
    native::NetCC* netCC() override { return &cc_; }
    native::CCGhostManager* ghosts() override { return &ghosts_; }

private:
    native::NetCC& cc_;
    native::CCGhostManager& ghosts_;
};

std::vector<std::vector<uint8_t>> recordBusyMap() {
    std::vector<std::vector<uint8_t>> out;
    auto add = [&](const testserver::Writer& w) { out.push_back(w.bytes()); };
    add(st::mapEnter("v001", 50, 50, "比奇城"));
    add(st::mapOption("v001", 0));
    for (int a = 0; a < kActors; ++a) {
        st::Meet m;
        m.id = 1000 + a;
        m.type = a % 3 == 0 ? 501 : 502;
        m.name = (a % 3 == 0 ? "玩家" : "怪物") + std::to_string(a);
        m.x = 30 + a % 40;
        m.y = 30 + a / 40;
        m.boss = a % 50 == 1;
        m.cloth = 3000 + a % 7;
        m.guild = "盟";
        add(st::mapMeet(m));
    }
    for (int round = 0; round < 8; ++round) {
        for (int a = 0; a < kActors; ++a) {
            const uint32_t id = uint32_t(1000 + a);
            add(st::walk(id, 30 + (a + round) % 40, 30 + a / 40, round % 8));
            add(st::injury(id, 100 - round * 10, -10, uint32_t(1000 + (a + 1) % kActors)));
            if (a % 10 == 0) add(st::itemChange({a % 80, 30001 + a % 3, 1 + round, 0, 1, "mondrop"}));
            if (a % 60 == 0)
                add(testserver::Writer(NetProtocol::cNotifyPushLuaTable)
                        .z("PanelBoss")
                        .z(R"({"cmd":"fresh","hp":)" + std::to_string(a) + R"(,"list":[1,2,3]})"));
        }
        add(st::hpmpChange(1, 90, 40, 100, 50, -1));
    }
    for (int a = 0; a < kActors; ++a) {
        add(st::die(uint32_t(1000 + a)));
        add(st::mapBye(1000 + a));
    }
    return out;
}

void replay(benchmark::State& state, bool withNative) {
    NullSocket socket;
    native::EventRegistry events;
    native::NetCC cc(events);
    native::CCGhostManager ghosts(cc, events);
    // A session without modules: the game scene runs, the native layer is the bench's own.
    Session::Options options;
    options.factories = {};
    options.native = nullptr;
    Session session(std::move(options));
    session.mainIsInGame = true;
    BenchNative benchNative(cc, ghosts);
    services::Provided::Token nativeToken;
    if (withNative) {
        NetClient::markNativeListenList([&](uint16_t id, bool on) { cc.setNetMsgListen(id, on); });
        nativeToken = session.provided().provide<services::Native>(&benchNative);
    }
    NetClient net(socket);
    int pushes = 0;
    net.addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [&](Event&) { ++pushes; });
    net.addEventListener(Notify::EVENT_ITEM_CHANGE, [&](Event&) {});
    const auto stream = recordBusyMap();
    native::ByteArray incoming;
    for (auto _ : state) {
        for (const auto& m : stream) {
            incoming.assign(m.data(), m.size());
            if (withNative) {
                cc.handleMessage(incoming);
                incoming.setPosition(0);
            }
            net.ParseMsg(incoming);
        }
        // The timers of the stream (bag check, foot effects) run out between replays.
        engine::director().scheduler().update(4.0);
    }
    benchmark::DoNotOptimize(pushes);
    state.SetItemsProcessed(state.iterations() * int64_t(stream.size()));
    state.counters["messages_per_replay"] = double(stream.size());
}

void BM_BusyMapHandlers(benchmark::State& state) { replay(state, false); }
void BM_BusyMapWithNativeClient(benchmark::State& state) { replay(state, true); }

}  // namespace

BENCHMARK(BM_BusyMapHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyMapWithNativeClient)->Unit(benchmark::kMillisecond);
