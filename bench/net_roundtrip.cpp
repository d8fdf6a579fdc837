// Loopback round trips against the test server: the client sends small requests through the
// shared send buffer (up to a window in flight), the server answers each, and the answers come
// back through the socket poll, event 4 and ParseMsg. Goal: at least 200,000 messages a second.
#include <benchmark/benchmark.h>

#include <thread>

#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"

namespace {

void BM_LoopbackRoundTrip(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    constexpr int kPerIteration = 100'000;

    testserver::GameServer server;
    server.on(NetProtocol::cReqMapChat, [](testserver::Session& s, testserver::Message& req) {
        const int32_t seq = req.body.readInt();
        s.send(testserver::Writer(NetProtocol::cResMapChat).i(seq).z("ok"));
    });
    std::thread serverThread([&] { server.run(); });

    native::EventRegistry events;
    native::AsioManager socket(events);
    socket.setVALID(true);
    NetClient net(socket);
    events.bindEvent(native::NativeEvent::ON_MESSAGE, "on_message");
    events.defineCallback("on_message", [&](native::NativeArgs a) { net.ParseMsg(*native::argByteArray(a, 1)); });
    int64_t answered = 0;
    net.setHandler(NetProtocol::cResMapChat, [&](NetClient&, native::ByteArray& msg) {
        auto v = msg.getValues("iz");
        if (!msg.bad()) ++answered;
        benchmark::DoNotOptimize(v);
    });
    bool up = false;
    net.addEventListener(Notify::EVENT_CONNECT_ON, [&](Event&) { up = true; });
    net.connect("127.0.0.1", server.port());
    while (!up) socket.poll();

    int64_t sent = 0;
    for (auto _ : state) {
        const int64_t target = answered + kPerIteration;
        while (answered < target) {
            while (sent - answered < window && sent < target) {
                auto& ba = net.BuildBA(NetProtocol::cReqMapChat);
                ba.writeInt(static_cast<int32_t>(sent++));
                net.sendMsg();
            }
            socket.poll();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPerIteration);
    net.disconnect();
    server.stop();
    serverThread.join();
}
BENCHMARK(BM_LoopbackRoundTrip)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
