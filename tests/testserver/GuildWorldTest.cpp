// The test server's guild world over a loopback connection: the list, applying (accepted after
// the wait), the member list, leaving, founding and the refusals.
#include "testserver/GuildWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/net/NetProtocol.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"

namespace np = NetProtocol;
using testserver::GameServer;

namespace {

// A loopback client that keeps every message the server sends.
struct GuildClient {
    native::EventRegistry events;
    native::AsioManager socket{events};
    std::vector<std::vector<uint8_t>> got;
    bool up = false;

    // The callback captures this, so the client must not move while its socket is polled.
    GuildClient() {
        socket.setVALID(true);
        events.bindEvent(native::NativeEvent::ON_MESSAGE, "m");
        events.defineCallback("m", [this](native::NativeArgs a) { got.push_back(native::argByteArray(a, 1)->bytes()); });
    }
    // The pump comes first because the two waits rely on it to poll this client; up turns true in
    // the connection's callback.
    void connect(GameServer& server) {
        server.setPump([this] { socket.poll(); });
        socket.startSocketAsync("127.0.0.1", server.port(), [this](bool ok) { up = ok; });
        ASSERT_TRUE(server.waitForSession());
        ASSERT_TRUE(server.pumpUntil([this] { return up; }));
    }
    // fields writes the body into the send buffer between the id and sendPacket, so it has to
    // write the values in the order the server reads them.
    void send(uint16_t id, const std::function<void(native::ByteArray&)>& fields) {
        auto& b = socket.getSendByteArray();
        b.writeShort(id);
        fields(b);
        socket.sendPacket();
    }
    // The messages of that id received so far, each positioned after its id.
    std::vector<native::ByteArray> of(uint16_t id) const {
        std::vector<native::ByteArray> out;
        for (const auto& m : got) {
            native::ByteArray b(m);
            if (b.readUShort() == id) out.push_back(std::move(b));
        }
        return out;
    }
};

// Reads the guild rows in the order they arrived. A row holds a name, an int, a string, an int and
// then the value collected in entering, so the three in between must be read to reach it. entering
// is appended to, not cleared.
std::vector<std::string> listedNames(const GuildClient& c, std::vector<int>* entering = nullptr) {
    std::vector<std::string> names;
    for (auto b : c.of(np::cNotifyListGuildItem)) {
        names.push_back(b.readString());
        b.readInt();
        b.readString();
        b.readInt();
        if (entering) entering->push_back(b.readInt());
    }
    return names;
}

}  // namespace

TEST(GuildWorld, ApplyIsAcceptedAfterTheWaitThenLeaveAndFound) {
    GameServer server;
    auto world = testserver::guild::install(server);
    // Set before the client connects and kept small, so that the acceptance arrives within the
    // wait further down, yet after the list that shows the application pending.
    world->acceptAfter = 0.05;
    GuildClient c;
    c.connect(server);

    c.send(np::cReqListGuild, [](auto& b) { b.writeInt(0); });
    ASSERT_TRUE(server.pumpUntil([&] { return c.of(np::cNotifyListGuildEnd).size() == 1; }));
    EXPECT_EQ(c.of(np::cNotifyListGuildBegin).size(), 1u);
    EXPECT_EQ(listedNames(c), (std::vector<std::string>{"龙腾四海", "逍遥阁", "散人联盟"}));

    // Without clearing, the end message of the first list would satisfy the next wait at once,
    // before the new list had come.
    c.got.clear();
    c.send(np::cReqJoinGuild, [](auto& b) {
        b.writeString("逍遥阁");
        b.writeInt(0);
    });
    // The join request is answered with a fresh list. Its rows keep the order of the first, so {0,
    // 1, 0} marks the second guild, the one applied to.
    ASSERT_TRUE(server.pumpUntil([&] { return c.of(np::cNotifyListGuildEnd).size() == 1; }));
    std::vector<int> entering;
    listedNames(c, &entering);
    EXPECT_EQ(entering, (std::vector<int>{0, 1, 0})) << "the application is pending";
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cNotifyGuildInfo).empty(); })) << "accepted after the wait";
    auto own = c.of(np::cNotifyGuildInfo).front();
    EXPECT_EQ(own.readString(), "逍遥阁");
    EXPECT_EQ(own.readInt(), 102);

    c.got.clear();
    c.send(np::cReqListGuildMember, [](auto& b) {
        b.writeString("逍遥阁");
        b.writeInt(101);
    });
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cResListGuildMember).empty(); }));
    auto members = c.of(np::cResListGuildMember).front();
    EXPECT_EQ(members.readString(), "逍遥阁");
    // The reply repeats the name and the 101 of the request, and then gives the number of members:
    // 2 + 1 = 3.
    EXPECT_EQ(members.readInt(), 101);
    EXPECT_EQ(members.readInt(), 3) << "the two demo members and the role";

    c.got.clear();
    c.send(np::cReqLeaveGuild, [](auto& b) { b.writeString("逍遥阁"); });
    // Leaving is told through the same message as joining, now with an empty name and a 0.
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cNotifyGuildInfo).empty(); }));
    auto left = c.of(np::cNotifyGuildInfo).front();
    EXPECT_EQ(left.readString(), "");
    EXPECT_EQ(left.readInt(), 0);

    c.got.clear();
    c.send(np::cReqCreateGuild, [](auto& b) {
        b.writeString("新公会");
        b.writeInt(0);
    });
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cNotifyGuildInfo).empty(); }));
    auto founded = c.of(np::cNotifyGuildInfo).front();
    EXPECT_EQ(founded.readString(), "新公会");
    EXPECT_EQ(founded.readInt(), 1000);
    // Stops the test here if the guild is missing, since the next line dereferences the result.
    ASSERT_NE(world->find("新公会"), nullptr);
    EXPECT_EQ(world->find("新公会")->leader, "我");

    // A leader cannot found a second guild.
    c.got.clear();
    c.send(np::cReqCreateGuild, [](auto& b) {
        b.writeString("再一个");
        b.writeInt(0);
    });
    // The refusal comes as an alert. Waiting for it first means the request has been handled when
    // the guild is looked up, so finding none is a real result.
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cNotifyAlert).empty(); }));
    EXPECT_EQ(world->find("再一个"), nullptr);
}

// The own member row of a guild founded shows the role's record where the server keeps one.
TEST(GuildWorld, TheFoundersRowShowsTheRolesRecord) {
    testserver::RoleView role;
    role.job = 101, role.gender = 201, role.level = 9, role.power = 345;
    // Without a record the row gets 100, 200 and level 60, with a fight value of 60 * 300 = 18000;
    // with one, all four values come from role.
    const struct {
        const char* what;
        bool record;
        int32_t job, gender, level, fight;
    } cases[] = {{"no record", false, 100, 200, 60, 60 * 300}, {"a level-9 mage", true, 101, 201, 9, 345}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GameServer server;
        auto world = testserver::guild::install(server);
        // The lambda refers to role, which is declared outside the loop and so outlives each
        // world. It is set before the client connects, so it is in place when the guild is
        // founded.
        if (k.record) world->roleOf = [&](int) { return std::optional<testserver::RoleView>(role); };
        GuildClient c;
        c.connect(server);
        c.send(np::cReqCreateGuild, [](auto& b) {
            b.writeString("新公会");
            b.writeInt(0);
        });
        // Waits on the world's own state and not on a message, as the member row is read directly
        // from it.
        ASSERT_TRUE(server.pumpUntil([&] { return world->find("新公会") != nullptr; }));
        // A guild just founded has its founder as the first member.
        const auto& leader = world->find("新公会")->members.front();
        EXPECT_EQ(leader.job, k.job);
        EXPECT_EQ(leader.gender, k.gender);
        EXPECT_EQ(leader.level, k.level);
        EXPECT_EQ(leader.fight, k.fight);
    }
}
