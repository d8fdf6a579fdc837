/*
 * Delivers team messages to a client without a real connection and checks the members it keeps,
 * the notices it shows and the requests it sends. Notices come from comparing each new member list
 * with the previous one, so the order of messages is part of what is tested. Further cases cover
 * live member values, invitations under different settings and the table of nearby teams.
 */
#include "../net/GameStateFixture.h"

#include "testserver/SocialState.h"

namespace np = NetProtocol;
namespace so = testserver::social;

namespace {

// Picks only the notice texts from the recorded events, in order, so that list-change events do
// not disturb the comparison.
std::vector<std::string> notices(const gs::Fixture& f) {
    std::vector<std::string> out;
    for (const auto& r : f.got)
        if (r.name == Notify::EVENT_NOTIFY_ALERT) out.push_back(r.data["params"]["msg"].get<std::string>());
    return out;
}

// A sent message begins with its id, high byte first. Anything shorter than two bytes is not
// counted.
size_t sentOf(const std::vector<gs::Bytes>& sent, uint16_t id) {
    size_t n = 0;
    for (const auto& b : sent)
        if (b.size() >= 2 && ((b[0] << 8) | b[1]) == id) ++n;
    return n;
}

}  // namespace

TEST(Team, SessionScriptYieldsTheExactNotices) {
    gs::Fixture f;
    game::vars().chrName = "我";
    f.enterWorld();
    f.listen({Notify::EVENT_NOTIFY_ALERT, Notify::EVENT_GROUP_LIST_CHANGED});
    struct Step {
        const char* what;
        std::string leader;
        std::vector<std::string> members;
        std::vector<std::string> expected;
    };
    // The steps run on one client, so each is compared with the step before it. From 甲, 我, 乙 to 甲,
    // 我, 丙 the count stays 3, yet both a join and a departure must be told, the join first.
    const Step steps[] = {
        {"first message is quiet", "乙", {"乙", "我", "丙"}, {}},
        {"the team left", "", {}, {"您已离开队伍"}},
        {"a join", "甲", {"甲", "我"}, {"您成功加入[甲]的队伍"}},
        {"a member joining", "甲", {"甲", "我", "乙"}, {"乙加入了队伍"}},
        {"a member replaced at equal count", "甲", {"甲", "我", "丙"}, {"丙加入了队伍", "乙离开了队伍"}},
        {"a member leaving", "甲", {"甲", "我"}, {"丙离开了队伍"}},
        {"the team left", "", {}, {"您已离开队伍"}},
    };
    for (const auto& s : steps) {
        f.got.clear();
        std::vector<so::Member> ms;
        for (const auto& m : s.members) ms.push_back({m, 10, 1, 1, 100});
        f.deliver(so::groupInfoChange(s.members.empty() ? 0 : 7, "队", s.leader, ms));
        EXPECT_EQ(notices(f), s.expected) << s.what;
        // The list change has to be the last event of a step, after its notices, and it comes even
        // when there are none.
        ASSERT_FALSE(f.got.empty());
        EXPECT_EQ(f.got.back().name, "EVENT_GROUP_LIST_CHANGED");
        EXPECT_EQ(f.got.back().data["type"], np::cNotifyGroupInfoChange);
        EXPECT_EQ(f.net->state().mGroupMembers.size(), s.members.size()) << s.what;
    }
    // The sent messages are collected once, after all seven steps, so this request went out a
    // single time in the whole session.
    EXPECT_EQ(sentOf(f.takeSent(), np::cReqPushLuaTable), 1u);
    EXPECT_EQ(f.net->lasting().isFirstGetGroupInfoChange, false);
    game::vars().chrName.clear();
}

TEST(Team, KnownMembersKeepTheirLiveValuesUntilTheNextState) {
    gs::Fixture f;
    game::vars().chrName = "我";
    f.enterWorld();
    f.deliver(so::groupInfoChange(7, "队", "我", {{"我", 10, 1, 1, 0}, {"乙", 20, 1, 1, 0}}));
    // The message speaks of three members while the client knows two. Blocks are matched by
    // position: the second gives "乙" level 21 and 70 hp, and the third has no member and must not
    // create one.
    f.deliver(testserver::Writer(np::cNotifyGroupState)
                  .i(7).i(3)
                  .i(1).i(50).i(60).i(2).i(11).i(900).z("v001").i(0)
                  .i(1).i(70).i(80).i(3).i(21).i(901).z("v002").i(1)
                  .i(1).i(1).i(1).i(1).i(1).i(1).z("x").i(1));
    ASSERT_EQ(f.net->state().mGroupMembers.size(), 2u);
    EXPECT_EQ(f.net->state().mGroupMembers[1].level, 21);
    EXPECT_EQ(f.net->state().mGroupMembers[1].locateMap, "v002");
    // This list says level 25 for "乙", but the 21 from the state message stays, as the member was
    // already known. Only the next state message may change it.
    f.deliver(so::groupInfoChange(7, "队", "我", {{"我", 10, 1, 1, 0}, {"乙", 25, 1, 1, 0}}));
    EXPECT_EQ(f.net->state().mGroupMembers[1].level, 21);
    EXPECT_EQ(f.net->state().mGroupMembers[1].hp, 70);
    EXPECT_EQ(f.net->state().mCharacter.mGroupLeader, "我");
    game::vars().chrName.clear();
}

TEST(Team, InvitationsFollowTheSettings) {
    struct Case {
        int refuse, autoAgree;
        size_t alerts, accepts;
    };
    // Refusing wins over agreeing automatically, so the first row sends nothing. The second
    // accepts without asking, and the third does neither.
    const Case cases[] = {{1, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}};  // the leader is out of sight
    for (const auto& c : cases) {
        gs::Fixture f;
        f.enterWorld();
        nettest::Settings settings;
        settings.values = {{"refuseGroup", c.refuse}, {"autoAgreeGroup", c.autoAgree}};
        f.live.provide<services::Settings>(&settings);
        f.listen({Notify::EVENT_POP_ALERT});
        f.deliver(testserver::Writer(np::cNotifyInviteGroupToMember).z("远方").i(9));
        EXPECT_EQ(f.got.size(), c.alerts);
        EXPECT_EQ(sentOf(f.takeSent(), np::cReqAgreeInviteGroup), c.accepts);
    }
}

TEST(Team, NearbyTeamsSetAndRemoved) {
    gs::Fixture f;
    f.deliver(testserver::Writer(np::cNotifyGroupInfo).i(5).i(3).z("队").z("甲").i(10).i(1).i(0).i(999));
    ASSERT_EQ(f.net->lasting().nearByGroupInfo.count(5), 1u);
    EXPECT_EQ(f.net->lasting().nearByGroupInfo[5].group_fight, 999);
    // The same team id with 0 members removes the entry. The first message had 3 members and
    // stored one.
    f.deliver(testserver::Writer(np::cNotifyGroupInfo).i(5).i(0).z("").z("").i(0).i(0).i(0).i(0));
    EXPECT_EQ(f.net->lasting().nearByGroupInfo.count(5), 0u);
}
