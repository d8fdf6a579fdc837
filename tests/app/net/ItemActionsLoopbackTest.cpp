// Item actions over a real socket: the test server's bag answers splits, drops and moves, and the
// client's bag follows what it answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LoopbackClient.h"
#include "app/manager/CmdManager.h"
#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/script/items.h"

namespace {

struct Wire : LoopbackClient {
    std::shared_ptr<testserver::bag::Bags> bags;
    std::vector<std::string> alerts;

    Wire() {
        testserver::state::install(server);
        bags = testserver::bag::install(server);
        net.addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            alerts.push_back(e.data.value("params", platform::Json::object()).value("msg", std::string()));
        });
        net.connect("127.0.0.1", server.port());
    }
    int count(int pos) const {
        const NetItem* it = net.getNetItem(pos);
        return it ? it->mNumber : 0;
    }
    bool until(const std::function<bool()>& done) { return server.pumpUntil(done); }
};

TEST(ItemActionsLoopback, SplitDropAndDepotMovesChangeTheBagAsAnswered) {
    Wire w;
    ASSERT_TRUE(w.server.waitForSession());
    testserver::Session& s = *w.server.session();
    w.bags->give(s, {{.pos = 0, .type = 10101, .number = 20}, {.pos = 1, .type = 30001, .number = 3},
                     {.pos = 1000, .type = 10102, .number = 2}});
    ASSERT_TRUE(w.until([&] { return w.count(1000) == 2; }));

    // A split leaves the rest and puts the part at the first free bag slot.
    w.net.SplitItem(0, 10101, 5);
    ASSERT_TRUE(w.until([&] { return w.count(2) == 5; }));
    EXPECT_EQ(w.count(0), 15);
    EXPECT_EQ(w.bags->itemAt(s, 2)->number, 5);

    // A split that takes the whole stack is refused and changes nothing.
    w.net.SplitItem(1, 30001, 3);
    ASSERT_TRUE(w.until([&] { return !w.alerts.empty(); }));
    EXPECT_EQ(w.count(1), 3);

    // Dropping the whole stack empties the cell.
    w.net.DropItem(1, 30001, 3);
    ASSERT_TRUE(w.until([&] { return w.net.getNetItem(1) == nullptr; }));
    EXPECT_EQ(w.bags->itemAt(s, 1), nullptr);

    // The depot actions find the first free slot and move through the exchange request.
    CmdManager cmds(nullptr, &w.net, nullptr, nullptr);
    cmds.execute("putToDepot", {{"position", 2}, {"mTypeID", 10101}, {"mNumber", 5}});
    ASSERT_TRUE(w.until([&] { return w.count(1001) == 5; }));
    EXPECT_EQ(w.net.getNetItem(2), nullptr);
    cmds.execute("getFromDepot", {{"position", 1000}, {"mTypeID", 10102}, {"mNumber", 2}});
    ASSERT_TRUE(w.until([&] { return w.count(1) == 2; }));
    EXPECT_EQ(w.net.getNetItem(1000), nullptr);
    EXPECT_EQ(w.bags->itemAt(s, 1)->type, 10102);
}

TEST(ItemActionsLoopback, GainsFillTheOpenPositionsThenTheBoughtSlots) {
    Wire w;
    ASSERT_TRUE(w.server.waitForSession());
    testserver::Session& s = *w.server.session();
    testserver::script::itemsLedger(s.number()) = {};
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(w.bags->gain(s, 10101, 1)) << i;
    EXPECT_FALSE(w.bags->gain(s, 10101, 1));
    // Five bought slots follow the open ones.
    testserver::script::itemsLedger(s.number()).bagAdd = 5;
    ASSERT_EQ(w.bags->freeBagSlot(s), 80);
    EXPECT_TRUE(w.bags->gain(s, 30001, 2));
    ASSERT_TRUE(w.until([&] { return w.count(80) == 2; }));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.bags->gain(s, 10101, 1));
    EXPECT_FALSE(w.bags->gain(s, 10101, 1));
    testserver::script::itemsLedger(s.number()) = {};
}

}  // namespace

namespace {

TEST(ItemActionsLoopback, SortPacksEachStoreByTypeAndTakingOutFillsTheBag) {
    Wire w;
    ASSERT_TRUE(w.server.waitForSession());
    testserver::Session& s = *w.server.session();
    w.bags->give(s, {{.pos = 3, .type = 30001, .number = 2}, {.pos = 7, .type = 10101, .number = 4},
                     {.pos = 1004, .type = 10102, .number = 1}, {.pos = 1002, .type = 10101, .number = 6}});
    ASSERT_TRUE(w.until([&] { return w.count(1002) == 6; }));

    w.net.SortItem(0);
    ASSERT_TRUE(w.until([&] { return w.count(1) == 2; }));
    EXPECT_EQ(w.net.getNetItem(0)->mTypeID, 10101);
    EXPECT_EQ(w.net.getNetItem(1)->mTypeID, 30001);
    EXPECT_EQ(w.net.getNetItem(3), nullptr);
    EXPECT_EQ(w.net.getNetItem(7), nullptr);
    EXPECT_EQ(w.count(1002), 6) << "the warehouse is left as it was";

    w.net.SortItem(1);
    ASSERT_TRUE(w.until([&] { return w.count(1001) == 1; }));
    EXPECT_EQ(w.net.getNetItem(1000)->mTypeID, 10101);
    EXPECT_EQ(w.net.getNetItem(1002), nullptr);
    EXPECT_EQ(w.net.getNetItem(1004), nullptr);

    // Taking out moves a warehouse item to the first free bag slot.
    w.net.UndressItem(1001);
    ASSERT_TRUE(w.until([&] { return w.count(2) == 1; }));
    EXPECT_EQ(w.net.getNetItem(1001), nullptr);
}

}  // namespace

TEST(ItemActionsLoopback, UsingAPieceWearsItAndUsingAStackTakesTheCountUsed) {
    Wire w;
    ASSERT_TRUE(w.server.waitForSession());
    testserver::Session& s = *w.server.session();
    constexpr int kHat = -8;
    w.bags->give(s, {{.pos = 0, .type = 40011}, {.pos = 1, .type = 10002, .number = 12}, {.pos = kHat, .type = 40012}});
    ASSERT_TRUE(w.until([&] { return w.count(kHat) == 1 && w.count(1) == 12; }));

    // The helmet goes on; the one worn before takes its bag position.
    w.net.BagUseItem(0, 40011);
    ASSERT_TRUE(w.until([&] { return w.net.getNetItem(kHat) && w.net.getNetItem(kHat)->mTypeID == 40011; }));
    ASSERT_TRUE(w.until([&] { return w.net.getNetItem(0) && w.net.getNetItem(0)->mTypeID == 40012; }));
    EXPECT_EQ(w.bags->itemAt(s, kHat)->type, 40011);

    // Potions: the count asked for, then the rest; the position empties with the last.
    w.net.BagUseItem(1, 10002, 5);
    ASSERT_TRUE(w.until([&] { return w.count(1) == 7; }));
    w.net.BagUseItem(1, 10002, 50);
    ASSERT_TRUE(w.until([&] { return w.net.getNetItem(1) == nullptr; }));
    EXPECT_EQ(w.bags->itemAt(s, 1), nullptr);

    // Not the item at that position: refused, nothing changes.
    w.net.BagUseItem(0, 40011);
    ASSERT_TRUE(w.until([&] { return !w.alerts.empty(); }));
    EXPECT_EQ(w.bags->itemAt(s, 0)->type, 40012);
}
