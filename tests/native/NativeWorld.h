/*
 * Wires the real event registry, game client and actor manager together without a network, so a
 * test can feed in messages and look at the results. Incoming messages are built with
 * testserver::Writer and go through apply() straight to the client's handler. Events raised on the
 * way are written to trace as text, and outgoing requests end up in the recording socket. take()
 * empties the trace, so a test sees just what happened since the last call.
 */
#pragma once

// A native layer of its own for each test: event registry, game client, actor manager, a
// recording socket layer, and builders for the messages of the world.
#include <string>
#include <vector>

#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/NetIds.h"
#include "native/ghost/GhostManager.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "testserver/GameServer.h"
#include "SourceDir.h"

namespace nativetest {

// Keeps every request instead of sending it.
class RecordingSocket : public native::SocketManager {
public:
    // One buffer serves all requests and is cleared here, so a request must be filled and sent
    // before the next one is begun. sendPacket() puts the bytes in sent, where later requests
    // can't change them.
    native::ByteArray& getSendByteArray() override {
        buffer.clear();
        return buffer;
    }
    void sendPacket() override { sent.push_back(buffer.bytes()); }
    void startSocketAsync(const std::string&, int, ConnectCallback cb) override { cb(false); }
    void stopSocket() override {}
    void poll() override {}
    bool isConnected() const override { return true; }

    // Ids of the requests sent, in order.
    std::vector<uint16_t> ids() const {
        std::vector<uint16_t> out;
        // The id is the first two bytes, high byte first: 0x70, 0xC0 gives 0x70C0. Each packet
        // must hold at least these two.
        for (const auto& b : sent) out.push_back(uint16_t((b[0] << 8) | b[1]));
        return out;
    }
    native::ByteArray buffer;
    std::vector<std::vector<uint8_t>> sent;
};

// The walk notify is not in the list, yet the tests expect it to take effect in a listening world.
inline const std::vector<uint16_t>& listenList() {
    using namespace native::msg;
    static const std::vector<uint16_t> ids = {cNotifyMapEnter, cNotifyMapMiniNpc, cNotifyVipChange, cNotifyMapConn,
                                              cNotifyHPMPChange, cNotifyMapOption, cNotifyInjury, cNotifyGuildInfo,
                                              cNotifyForceMove, cNotifyAvatarChange, cNotifyCharacterLoad,
                                              cNotifyMapMeet, cNotifyMapBye, cNotifyDie};
    return ids;
}

struct World {
    // The order of these members matters: cc is built on events, and ghosts on both, so they must
    // be declared after what they use.
    native::EventRegistry events;
    native::NetCC cc{events};
    native::CCGhostManager ghosts{cc, events};
    RecordingSocket socket;
    // Callback trace: "43", "27", "22:5,3,0", ...
    std::vector<std::string> trace;

    // The callbacks capture this, so a World must stay where it was built. With listen false the
    // notifies are left unapplied.
    explicit World(bool listen = true) {
        ghosts.setSocket(&socket);
        cc.setMapDir(testenv::sourceDir() + "/res/map");
        if (listen)
            for (uint16_t id : listenList()) cc.setNetMsgListen(id, true);
        for (int id : {5, 6, 15, 16, 22, 27, 28, 29, 30, 31, 39, 40, 43}) {
            std::string name = "cb" + std::to_string(id);
            events.bindEvent(id, name);
            events.defineCallback(name, [this, id](native::NativeArgs a) {
                std::string line = std::to_string(id);
                if (id == 22 || id == 39)
                    line += ":" + std::to_string(native::argInt(a, 0)) + "," + std::to_string(native::argInt(a, 1)) + "," +
                            std::to_string(native::argInt(a, 2));
                if (id == 6 || id == 15 || id == 29 || id == 30 || id == 31) line += ":" + std::to_string(native::argInt(a, 0));
                trace.push_back(line);
            });
        }
    }

    void apply(const testserver::Writer& w) {
        native::ByteArray b(w.bytes());
        cc.handleMessage(b);
    }
    void characterLoad(uint32_t id, const std::string& name) {
        apply(testserver::Writer(native::msg::cNotifyCharacterLoad)
                  .u(id).z(name).i(100).i(200).i(10).i(0).i(1001).i(2001).i(0).i(0).i(100).i(100).i(50).i(50).i(0).z("").i(0));
    }
    void mapEnter(const std::string& map, int x, int y, int dir = 4) {
        apply(testserver::Writer(native::msg::cNotifyMapEnter)
                  .z(map).i(x).i(y).i(dir).i(1).z(map).z("0").z("地图").i(0).i(0).i(0));
    }
    void meet(int32_t id, int type, const std::string& name, int x, int y, int hp = 100) {
        apply(testserver::Writer(native::msg::cNotifyMapMeet)
                  .i(id).s(type).z(name).z("").z("").i(1).i(100).i(3001).i(0).i(0).i(0).i(0)
                  .s(x).s(y).b(4).i(hp).i(100).b(0).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""));
    }
    void bye(int32_t id) { apply(testserver::Writer(native::msg::cNotifyMapBye).i(id)); }
    // The map message carries no actor id, so the own role, id 1, is loaded first.
    void enterWorld(const std::string& map = "tiny", int x = 2, int y = 2) {
        characterLoad(1, "我");
        mapEnter(map, x, y);
    }
    // Steps the actor manager in 1/60 s frames.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) ghosts.update(1.0 / 60);
    }
    std::vector<std::string> take() { return std::exchange(trace, {}); }
};

}  // namespace nativetest
