// Random frames through the frame reader, ByteArray and ParseMsg with every registered handler.
//
// Input layout: the whole input is first fed to the frame reader as a raw stream. Then it is cut
// into messages of [selector byte][length byte][length bytes]: the selector picks one of the ids
// that have a handler (or, for 0xFF, the first two bytes of the message are the id), so the
// handlers see well-aimed garbage rather than ids that nothing handles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/net/NetClient.h"
#include "native/net/Frame.h"
#include "platform/Log.h"

namespace {

// A socket layer that takes sends and drops them; the fuzzer has no server.
class NullSocket final : public native::SocketManager {
public:
    native::ByteArray& getSendByteArray() override {
        buf_.clear();
        return buf_;
    }
    void sendPacket() override { buf_.clear(); }
    void startSocketAsync(const std::string&, int, ConnectCallback) override {}
    void stopSocket() override {}
    void poll() override {}
    bool isConnected() const override { return false; }

private:
    native::ByteArray buf_;
};

// The ids that have a handler, read once from a client's table.
const std::vector<uint16_t>& handledIds(NetClient& net) {
    static const std::vector<uint16_t> ids = [&net] {
        std::vector<uint16_t> v;
        for (const auto& [id, handler] : net.NetFunc) v.push_back(id);
        std::sort(v.begin(), v.end());
        return v;
    }();
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh client per input, as every login gets one: state never carries over between inputs.
    static NullSocket socket;
    NetClient net{socket};
    const std::vector<uint16_t>& ids = handledIds(net);
    platform::LogCapture quiet;

    native::FrameReader reader;
    reader.feed(data, size);
    const uint8_t* body;
    size_t bodySize;
    while (reader.next(body, bodySize)) {
        native::ByteArray msg(body, bodySize);
        net.ParseMsg(msg);
    }

    size_t at = 0;
    native::ByteArray msg;
    std::vector<uint8_t> bytes;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t len = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* p = data + at + 2;
        at += 2 + len;
        bytes.clear();
        if (selector != 0xFF && !ids.empty()) {
            const uint16_t id = ids[selector % ids.size()];
            bytes.push_back(static_cast<uint8_t>(id >> 8));
            bytes.push_back(static_cast<uint8_t>(id));
        }
        bytes.insert(bytes.end(), p, p + len);
        msg.assign(bytes.data(), bytes.size());
        net.ParseMsg(msg);
    }
    return 0;
}
