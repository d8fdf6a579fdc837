// The test server's team, board, mail, trade and couple answers over a real loopback socket, as
// the network client keeps them: a trade with the demo player played to the end stores its record.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../net/LoopbackClient.h"
#include "../net/NetServices.h"
#include "app/game/game.h"
#include "platform/Crypto.h"
#include "testserver/TeamState.h"

namespace {

namespace team = testserver::team;

// Connects in the constructor and waits for the server's session, so a test can send its first
// request at once. The installed answers call the player "我" and use "龙城少主" as the demo player,
// who offers item 501 in a trade.
struct TeamLoopback : LoopbackClient {
    TeamLoopback() {
        team::install(server, {[](testserver::Session&) { return std::string("我"); }, "龙城少主", 501, true});
        net.connect("127.0.0.1", server.port());
        EXPECT_TRUE(server.waitForSession());
    }
    // Pumps both ends until the condition holds or the time in milliseconds is up. A false result
    // means that the state never came.
    bool until(const std::function<bool()>& done, int ms = 3000) { return server.pumpUntil(done, ms); }
};

TEST(TeamAnswers, TeamsBoardsAndTheCouple) {
    // The character name is global, so the old value is kept and put back at the end of the test.
    const std::string saved = std::exchange(game::vars().chrName, "我");
    TeamLoopback s;
    s.net.CreateGroup(0);
    ASSERT_TRUE(s.until([&] { return s.net.state().mGroupMembers.size() == 1; }));
    EXPECT_EQ(s.net.state().mCharacter.mGroupLeader, "我");
    s.net.InviteGroup("龙城少主");
    ASSERT_TRUE(s.until([&] { return s.net.state().mGroupMembers.size() == 2; })) << "the demo player accepts";
    s.net.LeaveGroup();
    ASSERT_TRUE(s.until([&] { return s.net.state().mGroupMembers.empty(); }));
    // The team was left empty just before, so the two members counted here can only come from the
    // application.
    s.net.JoinGroup(5);
    ASSERT_TRUE(s.until([&] { return s.net.state().mGroupMembers.size() == 2; }));
    EXPECT_EQ(s.net.state().mCharacter.mGroupLeader, "龙城少主") << "applying joins his team";

    for (int type : {100, 106, 107, 108}) {
        SCOPED_TRACE(type);
        s.net.GetChartInfo(type, 0);
        ASSERT_TRUE(s.until([&] { return s.net.state().mChartData.count(type) == 1; }));
        EXPECT_FALSE(s.net.state().mChartData[type].rows.empty());
    }
    // Without a role record the player stands at level 1: last on the level board.
    EXPECT_EQ(s.net.state().mChartData[100].chartRank, std::optional<int>(int(s.net.state().mChartData[100].rows.size())));
    EXPECT_EQ(s.net.state().mChartData[106].chartRank, std::optional<int>());

    bool couple = false;
    ListenerGroup l(s.net);
    l.addEventListener(Notify::EVENT_COUPLE_INFO, [&](Event&) { couple = true; });
    s.net.coupleInfo();
    ASSERT_TRUE(s.until([&] { return couple; }));
    EXPECT_EQ(s.net.state().mLoverMapName, "新手村");
    game::vars().chrName = saved;
}

TEST(TeamAnswers, TheMailboxReadsClaimsAndDeletes) {
    TeamLoopback s;
    s.net.getMails();
    ASSERT_TRUE(s.until([&] { return s.net.lasting().mails.size() == 2; }));
    // Looks the mail up afresh on each call, since a new mail list may replace the entries. A
    // returned pointer should therefore not be kept across a wait.
    auto find = [&](const std::string& seed) -> const NetMail* {
        for (const NetMail& m : s.net.lasting().mails)
            if (m.seed == seed) return &m;
        return nullptr;
    };
    ASSERT_TRUE(find("mail2"));
    EXPECT_EQ(find("mail2")->isReceive, 0);
    s.net.readMail("mail1");
    s.net.getMailAward("mail2");
    // The list is fetched again after the claim, so the lookup is repeated inside the condition
    // and tested for null before it is read.
    ASSERT_TRUE(s.until([&] { return find("mail2") && find("mail2")->isReceive == 1; })) << "claimed, then asked again";
    EXPECT_EQ(find("mail1")->isOpen, 1);
    s.net.deleteMail("mail1");
    ASSERT_TRUE(s.until([&] { return s.net.lasting().mails.size() == 1; }));
    EXPECT_FALSE(find("mail1"));
}

TEST(TeamAnswers, ATradeWithTheDemoPlayerPlayedToTheEndWritesItsRecord) {
    nettest::Services live;
    nettest::ScratchStore store;
    apptest::FakeMainRole role(std::make_shared<std::vector<std::string>>());
    role.avatar = std::make_shared<apptest::FakeAvatar>();
    live.provide<services::MainRole>(&role);
    // The record is stored under "tradeRecord" plus this name.
    live.session.gameVars().seedName = "seedL";
    TeamLoopback s;
    s.net.attachSession(live.session);
    // The id matches the demo player's item. An item without a definition would be left out of the
    // record, and the search for "木剑" below would fail.
    s.net.state().mItemDesp[501].mName = "木剑";
    s.net.TradeInvite("龙城少主");
    // His 50 marks the point where his offer has arrived. Submitting before that could close the
    // trade without his side in it.
    ASSERT_TRUE(s.until([&] { return s.net.state().mTradeInfo.mTradeDesVcoin == 50; }));
    EXPECT_EQ(s.net.state().mTradeInfo.mTradeTarget, "龙城少主");
    EXPECT_EQ(s.net.state().mDesTradeItems.size(), 1u) << "he offers his item";
    s.net.TradeAddVcoin(7);
    s.net.TradeSubmit();
    // Result 1 is the completed trade, and the record is written when it arrives.
    ASSERT_TRUE(s.until([&] { return s.net.state().mTradeInfo.mTradeResult == 1; }));
    ASSERT_EQ(s.net.state().mTradeLocalRecord.size(), 1u);
    const std::string record = s.net.state().mTradeLocalRecord[0].get<std::string>();
    EXPECT_NE(record.find("获得:木剑*1"), std::string::npos) << record;
    s.net.storeTradeRecord();
    ASSERT_FALSE(store.get("tradeRecordseedL").empty());
    EXPECT_TRUE(platform::base64Decode(store.get("tradeRecordseedL")));
}

TEST(TeamAnswers, ATradeCancelledEndsWithAStateWithoutPartner) {
    TeamLoopback s;
    s.net.TradeInvite("龙城少主");
    ASSERT_TRUE(s.until([&] { return !s.net.state().mTradeInfo.mTradeTarget.empty(); }));
    bool closed = false;
    ListenerGroup l(s.net);
    // The flag is set from the partner's name at each money event, so it turns true only for a
    // state that has none. Waiting for just the event would also accept a state that still names
    // him.
    l.addEventListener(Notify::EVENT_TRADE_MONEYCHANGE, [&](Event&) { closed = s.net.state().mTradeInfo.mTradeTarget.empty(); });
    s.net.CloseTrade();
    ASSERT_TRUE(s.until([&] { return closed; }));
    s.net.TradeInvite("路人");
    s.net.TradeSubmit();
    // Proving that nothing comes means waiting the whole time, so the limit is cut to 300 ms here.
    EXPECT_FALSE(s.until([&] { return !s.net.state().mTradeInfo.mTradeTarget.empty(); }, 300)) << "only the demo player trades";
}

}  // namespace
