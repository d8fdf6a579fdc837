// Decoding and dispatching item-change messages (16 fields) through the real reader: the socket's
// copy into the message buffer, ParseMsg, the handler table and getValues; then the same raising
// the handler's event to one listener (goal: at least 10 million messages a second).
#include <benchmark/benchmark.h>

#include "app/net/NetClient.h"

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

void installItemHandler(NetClient& net, native::ByteArray::Values& v) {
    net.setHandler(NetProtocol::cNotifyItemChange, [&v](NetClient& n, native::ByteArray& msg) {
        msg.getValues("iiiiiisisiiiizzz", v);
        if (msg.bad()) return;
        NetItem& item = n.mItems[v.integer(1) % 120];
        item.position = v.integer(1) % 120;
        item.mTypeID = v.integer(2);
        item.mDuraMax = v.integer(3);
        item.mDuration = v.integer(4);
        item.mItemFlags = v.integer(5);
        item.mNumber = v.integer(6);
        item.mLuck = v.integer(7);
        item.mProtect = v.integer(9);
        item.mSellPrice = v.integer(10);
        item.mCreateTime = v.integer(11);
        item.mZLevel = v.integer(12);
        item.mLock = v.integer(13);
        item.mFrom = v.text(14);
        item.mPlayer = v.text(15);
        item.mTag = v.text(16);
    });
}

void BM_DecodeItemChange(benchmark::State& state) {
    native::AsioManager socket;
    NetClient net(socket);
    native::ByteArray::Values values;
    installItemHandler(net, values);
    const auto stream = makeStream(1024);
    native::ByteArray incoming;
    for (auto _ : state) {
        for (int k = 0; k < kMessages; ++k) {
            const auto& m = stream[static_cast<size_t>(k) & 1023];
            incoming.assign(m.data(), m.size());
            net.ParseMsg(incoming);
        }
        benchmark::DoNotOptimize(net.mItems.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DecodeItemChange)->Unit(benchmark::kMillisecond);

// The same with the handler raising its event to one listener, as screens listen to item changes.
void BM_DecodeItemChangeWithEvent(benchmark::State& state) {
    native::AsioManager socket;
    NetClient net(socket);
    native::ByteArray::Values values;
    installItemHandler(net, values);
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
            incoming.assign(m.data(), m.size());
            net.ParseMsg(incoming);
        }
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["goal_per_second"] = 10e6;
}
BENCHMARK(BM_DecodeItemChangeWithEvent)->Unit(benchmark::kMillisecond);

}  // namespace
