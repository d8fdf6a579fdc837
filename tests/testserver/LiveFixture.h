#pragma once

// The living world of local play against a raw client on loopback, under the stepped clock: the
// fixture the world's tests share.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "testserver/GameServer.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/World.h"
#include "SourceDir.h"

namespace livetest {

namespace np = NetProtocol;
using testserver::LiveWorldData;

// A raw client keeping every message it got, id first.
struct Client {
    native::EventRegistry events;
    native::AsioManager socket{events};
    std::vector<native::ByteArray> got;
    bool up = false;

    Client() {
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "m");
        events.defineCallback("m", [this](native::NativeArgs a) {
            native::ByteArray b;
            const auto& bytes = native::argByteArray(a, 1)->bytes();
            b.assign(bytes.data(), bytes.size());
            got.push_back(std::move(b));
        });
    }
    ~Client() { socket.stopSocket(); }
    bool connect(testserver::GameServer& server) {
        socket.startSocketAsync("127.0.0.1", server.port(), [this](bool ok) { up = ok; });
        return server.waitForSession() && server.pumpUntil([this] { return up; });
    }
    native::ByteArray& request(uint16_t id) {
        auto& b = socket.getSendByteArray();
        b.writeShort(id);
        return b;
    }
    void send() { socket.sendPacket(); }
    // The messages of that id got so far, each positioned after its id.
    std::vector<native::ByteArray> of(uint16_t id) const {
        std::vector<native::ByteArray> out;
        for (const auto& m : got) {
            native::ByteArray b = m;
            if (b.readUShort() == id) out.push_back(std::move(b));
        }
        return out;
    }
};

constexpr const char* kBase = R"({
  "start": {"map": "novice", "x": 20, "y": 12},
  "player": {"hp": 100, "hit": [20, 20], "hitPerLevel": 0, "reach": 2, "reviveMs": 3000, "levelExp": [10, 10, 50]},
  "groundMs": 60000,
  "npcs": [{"name": "村长", "map": "novice", "x": 8, "y": 14, "talk": "欢迎。", "bye": "再会。"}],
  "monsters": [MONSTERS]
})";

inline std::string worldText(const std::string& monsters) {
    std::string text = kBase;
    text.replace(text.find("MONSTERS"), 8, monsters);
    return text;
}

struct Live {
    platform::ScopedManualClock clock{50000};
    testserver::GameServer server;
    testserver::World world{server, testenv::sourceDir() + "/res/map"};
    std::unique_ptr<testserver::LiveWorld> live;
    Client client;

    explicit Live(const std::string& monsters, const std::string& npcs = {}, const std::string& extra = {},
                  const std::string& playerExtra = {}) {
        std::string error;
        std::string text = worldText(monsters);
        if (!playerExtra.empty()) text.replace(text.find("\"reviveMs\""), 0, playerExtra);
        if (!extra.empty()) text.replace(text.find("\"groundMs\""), 0, extra + ",\n  ");
        if (!npcs.empty()) {
            const auto at = text.find("\"npcs\": ["), end = text.find("],", at);
            text.replace(at, end + 1 - at, "\"npcs\": [" + npcs + "]");
        }
        auto data = LiveWorldData::parse(text, error);
        EXPECT_TRUE(data) << error;
        world.install();
        live = std::make_unique<testserver::LiveWorld>(server, world, std::move(*data), 7);
        live->install();
        server.setPump([this] { client.socket.poll(); });
        EXPECT_TRUE(client.connect(server));
    }
    void enter(int x, int y) { world.enterGame(*server.session(), 1, "我", "novice", x, y); }
    // Steps the clock in 100 ms ticks, serving the network at each.
    void run(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 100) {
            clock->advance(100);
            server.pumpUntil([] { return false; }, 1);
        }
    }
    bool until(const std::function<bool()>& done, int64_t ms = 10000) {
        for (int64_t t = 0; t < ms && !done(); t += 100) {
            clock->advance(100);
            server.pumpUntil(done, 1);
        }
        // On a loaded machine what the last steps sent may still be on its way: it is served with
        // the clock held, real time bounding the wait against a hang only.
        if (!done()) server.pumpUntil(done, 5000);
        return done();
    }
    uint32_t monster() const {
        for (const auto& [id, a] : world.actors())
            if (a.type == native::GHOST_MONSTER) return id;
        return 0;
    }
    void attack(uint32_t target) {
        auto& b = client.request(np::cReqAttack);
        b.writeInt(2);
        b.writeUInt(target);
        client.send();
    }
    void pickUp(uint32_t item) {
        client.request(np::cReqPickUp).writeInt(int32_t(item));
        client.send();
    }
    // HPs of the role in the injuries it was told of, in order.
    std::vector<int> roleInjuries() const {
        std::vector<int> hp;
        for (auto b : client.of(np::cNotifyInjury))
            if (b.readUInt() == 1) hp.push_back(b.readInt());
        return hp;
    }
    // A talk to an NPC with a choice, and the text of its answer.
    std::string say(uint32_t npc, const char* choice) {
        const size_t before = client.of(np::cResNPCTalk).size();
        auto& b = client.request(np::cReqNPCTalk);
        b.writeUInt(npc);
        b.writeString(choice);
        client.send();
        EXPECT_TRUE(until([&] { return client.of(np::cResNPCTalk).size() > before; }));
        auto m = client.of(np::cResNPCTalk).back();
        m.readUInt();
        m.readInt();
        m.readInt();
        m.readString();
        return m.readString();
    }
};

inline std::vector<platform::Json> pushesOf(const Client& c, std::string_view type) {
    std::vector<platform::Json> out;
    for (auto m : c.of(np::cNotifyPushLuaTable)) {
        if (m.readString() != type) continue;
        out.push_back(platform::decodeJson(m.readString()).value_or(nullptr));
    }
    return out;
}

}  // namespace livetest
