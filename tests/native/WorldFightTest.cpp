/*
 * Plays fights and pick-ups between a real client and the test server's world over a loopback
 * connection. A test places actors in the server's world, lets the role enter, and sends requests
 * through the client's actor manager. It then waits until the answers show in the client's own
 * records, so both directions are covered.
 */
#include <gtest/gtest.h>

#include "LoopbackWorld.h"
#include "testserver/world/World.h"
#include "testserver/world/WorldAnswers.h"
#include "testserver/world/WorldFight.h"

namespace {

using namespace native;

constexpr uint16_t kReqUseSkill = 0x70C0, kReqPickUp = 0x7080;

struct Live : nativetest::LoopbackWorld {
    Live() {
        // The answers and the fight rules are installed before connecting, so they are in place
        // for the first request.
        testserver::installWorldAnswers(server, world);
        testserver::WorldFightRules rules;
        // With 100 hp, one hit leaves 40 and the second kills, so the tests can see both a wounded
        // and a dead monster.
        rules.damage = 60;
        rules.mapGraph = {{"novice", "field"}};
        testserver::installWorldFight(server, world, rules);
        connect();
    }
    // Writes the values in the given order after the id; the buffer must be complete before
    // send().
    void request(uint16_t id, std::initializer_list<int32_t> ints) {
        ByteArray& b = client.ghosts.request(id);
        for (int32_t v : ints) b.writeInt(v);
        client.ghosts.send();
    }
};

TEST(TestServerWorldFight, HitsKillDropsArePickedAndMonstersWander) {
    Live t;
    t.world.addActor({.id = 200001, .type = GHOST_MONSTER, .name = "鹿", .map = "novice", .x = 6, .y = 12});
    t.world.addActor({.id = 200002, .type = GHOST_MONSTER, .name = "羊", .map = "novice", .x = 10, .y = 12});
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 5, 12);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(200001) && t.client.cc.getGhostByID(200002); }));
    int wanderX = t.client.cc.getGhostByID(200002)->x();
    t.request(kReqUseSkill, {100, 6, 12, 200001, 0, 0});
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(200001)->attr(net_hp) == 40; }));
    EXPECT_FALSE(t.client.cc.getGhostByID(200001)->dead());
    // Sent after the 40 has been seen, so the two hits can be told apart.
    t.request(kReqUseSkill, {100, 6, 12, 200001, 0, 0});
    // The second hit kills; the monster leaves and gold lies on its tile.
    ASSERT_TRUE(t.until([&] { return !t.client.cc.getNearGhost(GHOST_ITEM, false).empty(); }));
    // The server chooses the drop's id, so it is taken from the client's list. No item was placed
    // beforehand, which makes the first entry the drop.
    uint32_t drop = t.client.cc.getNearGhost(GHOST_ITEM, false)[0];
    EXPECT_EQ(t.client.cc.getGhostByID(drop)->attr(net_itemtype), 19000);
    EXPECT_EQ(t.client.cc.getGhostByID(drop)->x(), 6);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(200001) == nullptr; }));
    // The other monster moved at each round.
    ASSERT_TRUE(t.until([&] {
        // Looked up again at each try, since the record may be gone. A change in either coordinate
        // counts as a move.
        const NetGhost* g = t.client.cc.getGhostByID(200002);
        return g && (g->x() != wanderX || g->y() != 12);
    }));
    // A pick-up from the neighbouring tile takes the drop out of view.
    t.request(kReqPickUp, {int32_t(drop), 0, 0});
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(drop) == nullptr; }));
}

TEST(TestServerWorldFight, OutOfReachMissesAndFarPickUpIsRefused) {
    Live t;
    // The role stands at x 5, so the monster is 11 tiles away and the item 4. Both are in view but
    // too far to hit or pick up.
    t.world.addActor({.id = 200001, .type = GHOST_MONSTER, .name = "鹿", .map = "novice", .x = 16, .y = 12});
    t.world.addActor({.id = 700, .type = GHOST_ITEM, .name = "金币", .map = "novice", .x = 9, .y = 12, .look = 19000});
    t.world.enterGame(*t.server.session(), 1, "我", "novice", 5, 12);
    ASSERT_TRUE(t.until([&] { return t.client.cc.getGhostByID(200001) && t.client.cc.getGhostByID(700); }));
    t.request(kReqPickUp, {700, 0, 0});
    t.request(kReqUseSkill, {100, 16, 12, 200001, 0, 0});
    // A round trip later nothing changed.
    t.request(0x7060, {2});
    // The condition never holds, so the wait runs to its limit. A refused request changes nothing
    // that could be waited for.
    t.server.pumpUntil([] { return false; }, 300);
    EXPECT_NE(t.client.cc.getGhostByID(700), nullptr);
    EXPECT_EQ(t.client.cc.getGhostByID(200001)->attr(net_hp), 100);
}

}  // namespace
