// The avatar change as the network client receives it behind the native game client: a good
// actor tail reaches the handler (the plates and adornments redraw), a malformed one nothing.
#include "GameStateFixture.h"

#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "native/ActorTail.h"
#include "native/GameDefs.h"
#include "testserver/world/ActorLooks.h"

namespace {

using testserver::Writer;

Writer change(uint32_t id, const std::vector<native::ActorTailEntry>& tail) {
    Writer w(NetProtocol::cNotifyAvatarChange);
    w.u(id).i(2000).i(1000).i(0).i(0).i(0);
    if (!tail.empty()) testserver::writeActorTail(w, tail);
    return w;
}

TEST(AvatarTail, TheHandlerSeesGoodChangesAndNeverADroppedOne) {
    gs::Fixture f;
    f.enterWorld();
    f.deliver(Writer(NetProtocol::cNotifyMapMeet)
                  .i(7).s(native::GHOST_PLAYER).z("龙城少主").z("").z("龙门").i(45).i(100).i(2000).i(0).i(1000).i(0).i(0)
                  .s(6).s(6).b(4).i(100).i(100).b(3).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""));
    f.listen({Notify::EVENT_AVATAR_CHANGE});
    platform::LogCapture log;
    using E = native::ActorTailEntry;
    const E rank = E::number(native::net_guild_title, 1000);
    const E weapon = E::number(native::net_fabao, 3);

    f.deliver(change(7, {rank, weapon}));
    ASSERT_EQ(f.names(), std::vector<std::string>{"EVENT_AVATAR_CHANGE"});
    EXPECT_EQ(f.got[0].data.value("srcid", 0u), 7u);
    EXPECT_EQ(f.cc.getGhostByID(7)->attr(native::net_fabao), 3);
    f.deliver(change(7, {}));
    EXPECT_EQ(f.got.size(), 2u) << "a message without a tail is still good";
    EXPECT_TRUE(log.lines().empty());

    const E twice = E::number(native::net_fabao, 5);
    f.deliver(change(7, {weapon, twice}));
    EXPECT_EQ(f.got.size(), 2u) << "the handler never saw it";
    EXPECT_EQ(f.cc.getGhostByID(7)->attr(native::net_fabao), 3);
    ASSERT_EQ(log.lines().size(), 1u) << "one console line for the message";
    EXPECT_NE(log.lines()[0].find("twice"), std::string::npos) << log.lines()[0];

    // Without the native game client reading it, the handler still drops it, with its own line.
    f.cc.setNetMsgListen(NetProtocol::cNotifyAvatarChange, false);
    log.clear();
    Writer cut = change(7, {rank});
    cut.b(0);
    native::ByteArray b(cut.bytes());
    f.net->ParseMsg(b);
    EXPECT_EQ(f.got.size(), 2u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("after the last entry"), std::string::npos) << log.lines()[0];
    // A cut head is dropped as well.
    native::ByteArray head(Writer(NetProtocol::cNotifyAvatarChange).u(7).i(1).bytes());
    f.net->ParseMsg(head);
    EXPECT_EQ(f.got.size(), 2u);
}

}  // namespace
