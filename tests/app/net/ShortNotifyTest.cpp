// A notify both the native layer and the game layer read, over a real socket: each layer judges
// the message by its own reads, and a short message makes one console line that names its id.
#include <gtest/gtest.h>

#include "app/net/NetClient.h"
#include "native/NativeWorld.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"

namespace {

using testserver::Writer;

struct Case {
    const char* what;
    Writer message;
    bool shortForNative;
    bool shortForGame;
};

TEST(ShortNotify, EachLayerJudgesWhatItReads) {
    const Case cases[] = {
        // The native layer reads the whole record; the game layer reads nothing of it.
        {"short for the native layer only", Writer(native::msg::cNotifyCharacterLoad).u(1).z("我"), true, false},
        {"short for both", Writer(native::msg::cNotifyVipChange).i(1), true, true},
        {"short for neither", Writer(native::msg::cNotifyVipChange).i(1).i(5), false, false},
        // A message only the game layer reads.
        {"short for the game layer only", Writer(NetProtocol::cNotifyGameMoneyChange).i(3), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nativetest::World w;
        testserver::GameServer server;
        native::AsioManager socket(w.events);
        socket.setVALID(true);
        w.cc.attach(socket);
        server.setPump([&] { socket.poll(); });
        NetClient net(socket);
        // The game layer's reader of each id: as many bytes as its real handler takes.
        std::vector<std::string> ran;
        auto reader = [&ran](size_t bytes) {
            return [&ran, bytes](NetClient&, native::ByteArray& m) {
                for (size_t i = 0; i < bytes; ++i) m.readByte();
                ran.push_back(m.bad() ? "short" : "whole");
            };
        };
        net.setHandler(native::msg::cNotifyCharacterLoad, reader(0));
        net.setHandler(native::msg::cNotifyVipChange, reader(8));
        net.setHandler(NetProtocol::cNotifyGameMoneyChange, reader(40));
        w.events.bindEvent(native::NativeEvent::ON_MESSAGE, "on_message");
        w.events.defineCallback("on_message", [&](native::NativeArgs a) {
            if (native::ByteArray* m = native::argByteArray(a, 1)) net.ParseMsg(*m);
        });
        bool connected = false;
        socket.startSocketAsync("127.0.0.1", server.port(), [&](bool ok) { connected = ok; });
        ASSERT_TRUE(server.waitForSession());
        ASSERT_TRUE(server.pumpUntil([&] { return connected; }));

        platform::LogCapture logs;
        server.send(c.message);
        ASSERT_TRUE(server.pumpUntil([&] { return !ran.empty(); }));
        EXPECT_EQ(ran, std::vector<std::string>{c.shortForGame ? "short" : "whole"}) << "the handler always runs";
        const uint16_t id = static_cast<uint16_t>((c.message.bytes()[0] << 8) | c.message.bytes()[1]);
        const std::string named = fmt::format("msg 0x{:04X}", id);
        size_t lines = 0;
        for (const auto& line : logs.lines()) {
            EXPECT_EQ(line.find("without an id"), std::string::npos) << line;
            if (line.find("short") != std::string::npos) {
                ++lines;
                EXPECT_NE(line.find(named), std::string::npos) << line;
                EXPECT_EQ(line.starts_with("netcc:"), c.shortForNative) << line;
            }
        }
        EXPECT_EQ(lines, c.shortForNative || c.shortForGame ? 1u : 0u);
        socket.stopSocket();
    }
}

}  // namespace
