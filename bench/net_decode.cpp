// Decoding and dispatching item-change messages (16 fields) through the real reader: the message
// buffer over the frame's bytes as the socket hands them out (borrowed, without a copy),
// ParseMsg, the handler table and the field reads into the item record; then the same raising
// the handler's event to one listener (goal: at least 10 million messages a second).
#include <benchmark/benchmark.h>

#include "app/net/NetClient.h"
#include "app/core/records/NetItemWire.h"

namespace {

constexpr int kMessages = 1'000'000;

std::vector<std::vector<uint8_t>> makeStream(size_t distinct) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t k = 0; k < distinct; ++k) {
        native::ByteArray b;
        b.writeShort(NetProtocol::cNotifyItemChange);
        const std::string_view format = "iiiiiisisiiiizzz";
        for (size_t f = 0; f < format.size(); ++f) {
            if (format[f] == 'i') b.writeInt(static_cast<int32_t>(k * 31 + f));
            if (format[f] == 's') b.writeShort(static_cast<int>(f));
            if (format[f] == 'z') b.writeString(f == 13 ? "shop" : f == 14 ? "player" : "mondrop");
        }
        out.push_back(b.bytes());
    }
    return out;
}

// Reads the record with the item handler's reader and keeps it in the item map (120 positions,
// so the map stays warm and every change replaces a held record).
void installItemHandler(NetClient& net) {
    net.setHandler(NetProtocol::cNotifyItemChange, [](NetClient& n, native::ByteArray& msg) {
        int32_t showFlag = 0;
        NetItem read = readNetItem(msg, showFlag);
        if (msg.bad()) return;
        read.position %= 120;
        n.state().mItems[read.position] = std::move(read);
    });
}

void BM_DecodeItemChange(benchmark::State& state) {
    native::AsioManager socket;
    NetClient net(socket);
    installItemHandler(net);
    const auto stream = makeStream(1024);
    native::ByteArray incoming;
    for (auto _ : state) {
        for (int k = 0; k < kMessages; ++k) {
            const auto& m = stream[static_cast<size_t>(k) & 1023];
            incoming.borrow(m.data(), m.size());
            net.ParseMsg(incoming);
        }
        benchmark::DoNotOptimize(net.state().mItems.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DecodeItemChange)->Unit(benchmark::kMillisecond);

// The same with the handler raising its event to one listener, as screens listen to item changes.
void BM_DecodeItemChangeWithEvent(benchmark::State& state) {
    native::AsioManager socket;
    NetClient net(socket);
    installItemHandler(net);
    auto decode = net.NetFunc[NetProtocol::cNotifyItemChange];
    net.setHandler(NetProtocol::cNotifyItemChange, [decode](NetClient& n, native::ByteArray& msg) {
        decode(n, msg);
        Event e(Notify::EVENT_ITEM_CHANGE);
        n.dispatchEvent(e);
    });
    int64_t heard = 0;
    net.addEventListener(Notify::EVENT_ITEM_CHANGE, [&](Event&) { ++heard; });
    const auto stream = makeStream(1024);
    native::ByteArray incoming;
    for (auto _ : state) {
        for (int k = 0; k < kMessages; ++k) {
            const auto& m = stream[static_cast<size_t>(k) & 1023];
            incoming.borrow(m.data(), m.size());
            net.ParseMsg(incoming);
        }
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["goal_per_second"] = 10e6;
}
BENCHMARK(BM_DecodeItemChangeWithEvent)->Unit(benchmark::kMillisecond);

}  // namespace
