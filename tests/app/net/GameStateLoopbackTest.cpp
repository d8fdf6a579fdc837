// The game-state requests and answers over a real socket with the test server's play answers.
#include <gtest/gtest.h>

#include "LoopbackClient.h"
#include "app/net/NetClient.h"
#include "native/net/EventRegistry.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"

namespace {

struct Wire : LoopbackClient {
    std::vector<std::string> heard;

    // The play answers are installed and the listeners added before connect, so EVENT_CONNECT_ON,
    // the first event awaited, can't slip by unrecorded.
    Wire() {
        testserver::state::install(server);
        for (auto name : {Notify::EVENT_NOTIFY_GETITEMDESP, Notify::EVENT_ATTACKMODE_CHANGE, Notify::EVENT_ITEM_CHANGE,
                          Notify::EVENT_CONNECT_ON})
            net.addEventListener(name, [this](Event& e) { heard.push_back(e.name); });
        net.connect("127.0.0.1", server.port());
    }
    // Runs server and client together until the name is in heard. Names stay in heard for good, so
    // a second wait for the same event would succeed at once without a new one; the test therefore
    // awaits each name once.
    bool heardEvent(std::string_view name) {
        return server.pumpUntil([&] { return std::find(heard.begin(), heard.end(), name) != heard.end(); });
    }
};

}  // namespace

TEST(GameStateLoopback, DefinitionAttackModeAndBagUseRoundTrips) {
    Wire w;
    ASSERT_TRUE(w.heardEvent("EVENT_CONNECT_ON"));
    // Two lookups before the answer: one request, one definition.
    EXPECT_FALSE(w.net.getItemDefByID(30001));
    EXPECT_FALSE(w.net.getItemDefByID(30001));
    ASSERT_TRUE(w.heardEvent("EVENT_NOTIFY_GETITEMDESP"));
    ASSERT_TRUE(w.net.getItemDefByID(30001));
    EXPECT_EQ(w.net.getItemDefByName("金创药")->mStackMax, 20);
    EXPECT_EQ(std::count(w.heard.begin(), w.heard.end(), "EVENT_NOTIFY_GETITEMDESP"), 1);

    w.net.ChangeAttackMode(103);
    ASSERT_TRUE(w.heardEvent("EVENT_ATTACKMODE_CHANGE"));
    EXPECT_EQ(w.net.state().mAttackMode, 103);

    // The item is written straight into the client's own state. The use request names position 4
    // and the same type id, and the server's answer is what empties the cell.
    w.net.state().mItems[4].mTypeID = 30001;
    w.net.BagUseItem(4, 30001);
    ASSERT_TRUE(w.heardEvent("EVENT_ITEM_CHANGE"));
    EXPECT_FALSE(w.net.getNetItem(4));
}
