#include <gtest/gtest.h>

#include "app/net/NetProtocol.h"
#include "native/LoopbackWorld.h"
#include "testserver/world/World.h"
#include "testserver/world/WorldAnswers.h"

namespace {

using namespace native;

// The native layer against the test server's world and its answers, over loopback.
struct Live : nativetest::LoopbackWorld {
    std::vector<uint16_t> received;  // messages handed on to the game client (event 4)

    Live() {
        waitMs = 60000;  // a hang guard; the pumps are stepped frames
        testserver::installWorldAnswers(server, world);
        client.events.bindEvent(4, "msg");
        client.events.defineCallback("msg", [this](NativeArgs a) {
            if (ByteArray* m = argByteArray(a, 1)) {
                const size_t at = m->position();
                received.push_back(m->readUShort());
                m->setPosition(at);
            }
        });
        connect();
    }
    bool got(uint16_t id) const { return std::find(received.begin(), received.end(), id) != received.end(); }
};

TEST(WorldAnswers, AnAttackedMonsterIsInjuredDiesAndDropsAnItemThatCanBePicked) {
    Live t;
    t.world.addActor({.id = 501, .type = GHOST_MONSTER, .name = "鹿", .map = "novice", .x = 21, .y = 12});
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 20, 12);
    ASSERT_TRUE(t.until([&] { return t.client.ghosts.getMainAvatar() && t.client.cc.getGhostByID(501); }));
    PixesMainAvatar* me = t.client.ghosts.getMainAvatar();
    me->attack(2, 501);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(501)->attr(net_hp) < 100; }));
    EXPECT_GT(t.world.actor(501)->hp, 0);
    // Blow after blow until it dies.
    ASSERT_TRUE(t.until([&] {
        NetGhost* deer = t.client.cc.getGhostByID(501);
        if (!deer) return true;
        if (me->PAttr(avatar_state) == STATE_IDLE && me->queuedActions() == 0) me->attack(2, 501);
        return false;
    }));
    EXPECT_TRUE(t.got(msg::cNotifyDie));
    EXPECT_EQ(t.world.actor(501), nullptr);
    // The gold lies on its tile; a new deer stands at the spawn tile.
    uint32_t gold = 0;
    ASSERT_TRUE(t.until([&] {
        auto items = t.client.cc.getGhostAtPos(21, 12, GHOST_ITEM);
        if (!items.empty()) gold = items.front();
        return gold != 0 && !t.client.cc.getNearGhost(GHOST_MONSTER).empty();
    }));
    // Picked up from the next tile: taken, with a notice, and gone from the client's view.
    auto pick = [&] {
        ByteArray& r = t.client.ghosts.request(NetProtocol::cReqPickUp);
        r.writeInt(int32_t(gold));
        r.writeInt(0);
        r.writeInt(0);
        t.client.ghosts.send();
    };
    pick();
    ASSERT_TRUE(t.until([&] { return t.got(NetProtocol::cNotifyAlert) && !t.client.cc.getGhostByID(gold); }));
    EXPECT_EQ(t.world.actor(gold), nullptr);
}

TEST(WorldAnswers, ATalkToAnNpcInSightIsAnswered) {
    Live t;
    t.world.addActor({.id = 500, .type = GHOST_NPC, .name = "村长", .map = "novice", .x = 18, .y = 12});
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 20, 12);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(500) != nullptr; }));
    for (uint32_t id : {999u, 500u}) {
        ByteArray& r = t.client.ghosts.request(NetProtocol::cReqNPCTalk);
        r.writeUInt(id);
        r.writeString("100");
        t.client.ghosts.send();
    }
    ASSERT_TRUE(t.until([&] { return t.got(NetProtocol::cResNPCTalk); }));
    EXPECT_EQ(std::count(t.received.begin(), t.received.end(), NetProtocol::cResNPCTalk), 1);
}

}  // namespace
