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

struct Harness {
    NullSocket socket;
    NetClient net{socket};
    std::vector<uint16_t> ids;
    Harness() {
        for (const auto& [id, handler] : net.NetFunc) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    platform::LogCapture quiet;

    native::FrameReader reader;
    reader.feed(data, size);
    const uint8_t* body;
    size_t bodySize;
    while (reader.next(body, bodySize)) {
        native::ByteArray msg(body, bodySize);
        h.net.ParseMsg(msg);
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
        if (selector != 0xFF && !h.ids.empty()) {
            const uint16_t id = h.ids[selector % h.ids.size()];
            bytes.push_back(static_cast<uint8_t>(id >> 8));
            bytes.push_back(static_cast<uint8_t>(id));
        }
        bytes.insert(bytes.end(), p, p + len);
        msg.assign(bytes.data(), bytes.size());
        h.net.ParseMsg(msg);
    }
    // Keep one login's state from growing across inputs.
    h.net.init();
    return 0;
}
