/*
 * Checks how the game client turns server messages into actor records, map data and views. Most of
 * the work goes through World::apply(), after which a test reads the records from cc, the views
 * from ghosts and the raised events from the trace. One test sends the same kinds of message over
 * a real connection, to check the order of applying and notifying. The last one cuts messages at
 * each length and expects the whole state to stay as it was.
 */
#include <gtest/gtest.h>

#include "NativeWorld.h"
#include "app/net/NetProtocol.h"
#include "platform/Log.h"

namespace {

using namespace native;
using nativetest::World;

// The native layer keeps its own copy of the ids it reads; they must be the protocol's.
TEST(NetCC, MessageIdsAreTheProtocols) {
    struct Case {
        const char* name;
        uint16_t id;
    };
    // The protocol is asked by name and the native constant by value, so a constant that differs
    // fails with its name in the output.
    const Case cases[] = {
        {"cNotifyCharacterLoad", msg::cNotifyCharacterLoad}, {"cReqWalk", msg::cReqWalk}, {"cResWalk", msg::cResWalk},
        {"cNotifyWalk", msg::cNotifyWalk}, {"cReqRun", msg::cReqRun}, {"cResRun", msg::cResRun},
        {"cNotifyRun", msg::cNotifyRun}, {"cReqTurn", msg::cReqTurn}, {"cNotifyTurn", msg::cNotifyTurn},
        {"cReqAttack", msg::cReqAttack}, {"cResAttack", msg::cResAttack}, {"cNotifyAttack", msg::cNotifyAttack},
        {"cNotifyForceMove", msg::cNotifyForceMove}, {"cNotifyAvatarChange", msg::cNotifyAvatarChange},
        {"cNotifyDie", msg::cNotifyDie}, {"cNotifyGuildInfo", msg::cNotifyGuildInfo},
        {"cNotifyHPMPChange", msg::cNotifyHPMPChange}, {"cNotifyInjury", msg::cNotifyInjury},
        {"cNotifyMapBye", msg::cNotifyMapBye}, {"cNotifyMapConn", msg::cNotifyMapConn},
        {"cNotifyMapEnter", msg::cNotifyMapEnter}, {"cNotifyMapMeet", msg::cNotifyMapMeet},
        {"cNotifyMapMiniNpc", msg::cNotifyMapMiniNpc}, {"cNotifyMapOption", msg::cNotifyMapOption},
        {"cNotifyVipChange", msg::cNotifyVipChange}, {"cNotifyUseSkill", msg::cNotifyUseSkill},
    };
    for (const auto& c : cases) EXPECT_EQ(NetProtocol::idOf(c.name), c.id) << c.name;
}

// Over a real socket: the game client's message handler (event 4) already finds what the
// listened notify created or changed.
TEST(NetCC, ListenedNotifyIsAppliedBeforeItsHandler) {
    // Declared before the server and the socket so that it outlives them: the socket is built on
    // its event registry.
    World w;
    testserver::GameServer server;
    AsioManager socket(w.events);
    socket.setVALID(true);
    // Attached before any traffic, since nothing in this test passes messages to the client by
    // hand.
    w.cc.attach(socket);
    // The test has no main loop, so the client's socket is polled while the server side waits.
    server.setPump([&] { socket.poll(); });
    std::vector<std::string> seen;
    w.events.bindEvent(NativeEvent::ON_MESSAGE, "on_message");
    w.events.defineCallback("on_message", [&](NativeArgs a) {
        ByteArray* m = argByteArray(a, 1);
        // A fatal assertion leaves just this callback, not the test; the wait for five entries
        // below would then fail.
        ASSERT_NE(m, nullptr);
        // The id is still the first thing to read here, although the client has already applied
        // the message: its own reading must not use up the handler's copy of the position.
        uint16_t id = m->readUShort();
        if (id == msg::cNotifyMapMeet) {
            // Record and view are checked apart, because the record belongs to the client and the
            // view to the actor manager. Both must exist by now.
            NetGhost* g = w.cc.getGhostByID(7);
            seen.push_back(g ? "meet:" + g->name() : "meet:none");
            seen.push_back(w.ghosts.getPixesGhostByID(7) ? "view" : "no view");
        } else if (id == msg::cNotifyMapOption) {
            seen.push_back("pkallow:" + std::to_string(w.cc.getMap()->getSwitch(map_pkallow)));
        } else if (id == msg::cNotifyMapBye) {
            seen.push_back(w.cc.getGhostByID(7) ? "bye:still" : "bye:gone");
        } else if (id == msg::cNotifyCharacterLoad) {
            seen.push_back(w.ghosts.getMainAvatar() ? "main" : "no main");
        }
    });
    bool connected = false;
    socket.startSocketAsync("127.0.0.1", server.port(), [&](bool ok) { connected = ok; });
    // Both ends must be ready before anything is sent: the server needs its session, and the
    // client's callback must have reported success.
    ASSERT_TRUE(server.waitForSession());
    ASSERT_TRUE(server.pumpUntil([&] { return connected; }));
    server.send(testserver::Writer(msg::cNotifyCharacterLoad)
                    .u(1).z("我").i(100).i(200).i(1).i(0).i(0).i(0).i(0).i(0).i(10).i(10).i(1).i(1).i(0).z("").i(0));
    server.send(testserver::Writer(msg::cNotifyMapEnter).z("tiny").i(2).i(2).i(4).i(0).z("tiny").z("").z("小屋").i(0).i(0).i(0));
    // Of the eleven flags just the second is set, so the expected pkallow:1 also checks that the
    // flags are read in the right order.
    server.send(testserver::Writer(msg::cNotifyMapOption).z("tiny").b(0).b(1).b(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0));
    server.send(testserver::Writer(msg::cNotifyMapMeet)
                    .i(7).s(GHOST_MONSTER).z("鹿").z("").z("").i(1).i(0).i(3001).i(0).i(0).i(0).i(0)
                    .s(3).s(3).b(2).i(10).i(10).b(0).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""));
    server.send(testserver::Writer(msg::cNotifyMapBye).i(7));
    // Four messages give the five entries: the meet adds two, the others one each, and the map
    // enter has no branch in the handler.
    ASSERT_TRUE(server.pumpUntil([&] { return seen.size() >= 5; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"main", "pkallow:1", "meet:鹿", "view", "bye:gone"}));
    socket.stopSocket();
}

TEST(NetCC, UnlistenedNotifyIsLeftToTheClient) {
    // With no id listened to, even the own role and the map are not set up, so getMap() is null
    // afterwards.
    World w(false);
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    EXPECT_EQ(w.cc.getGhostByID(7), nullptr);
    EXPECT_EQ(w.cc.getMap(), nullptr);
}

TEST(NetCC, LookupsOfAnActorThatLeftAnswerNothing) {
    World w;
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    w.meet(8, GHOST_PLAYER, "路人", 4, 3);
    ASSERT_NE(w.cc.getGhostByID(7), nullptr);
    // Type 0 matches actors of different types, here a monster and a player.
    EXPECT_EQ(w.cc.getNearGhost(0), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(w.cc.getNearestGhost(GHOST_MONSTER)->id(), 7u);
    // Selected first so that the departure also has a selection to clear. The take() after it
    // discards the events of entering, meeting and selecting, which leaves the departure's own
    // event for the check below.
    w.ghosts.selectSomeOne(7);
    w.take();
    w.bye(7);
    EXPECT_EQ(w.cc.getGhostByID(7), nullptr);
    EXPECT_EQ(w.cc.findGhostByName("鹿"), nullptr);
    EXPECT_EQ(w.cc.getNearGhost(GHOST_MONSTER), std::vector<uint32_t>{});
    EXPECT_EQ(w.cc.getNearestGhost(GHOST_MONSTER), nullptr);
    EXPECT_EQ(w.cc.getGhostAtPos(3, 3, 0), std::vector<uint32_t>{});
    EXPECT_EQ(w.cc.getGhostsAroundPos(3, 3, GHOST_MONSTER, 2), std::vector<uint32_t>{});
    EXPECT_FALSE(w.cc.getStatusInfo(7, 1).has_value());
    EXPECT_EQ(w.ghosts.getPixesGhostByID(7), nullptr);
    EXPECT_EQ(w.ghosts.getPixesAvatarByID(7), nullptr);
    // An id of 0 means that nobody is selected.
    EXPECT_EQ(w.ghosts.selectedId(), 0u);
    EXPECT_EQ(w.take(), std::vector<std::string>{"30:7"});
    // The other actor is untouched; the own role is never in the near lists.
    EXPECT_EQ(w.cc.getNearGhost(0), std::vector<uint32_t>{8});
    EXPECT_NE(w.ghosts.getPixesAvatarByID(8), nullptr);
    EXPECT_EQ(w.ghosts.getPixesAvatarByID(0), nullptr);
    // A new map replaces every other actor.
    w.mapEnter("field", 5, 20);
    EXPECT_EQ(w.cc.getGhostByID(8), nullptr);
    EXPECT_EQ(w.ghosts.getPixesGhostByID(8), nullptr);
    // The map change keeps the own role and moves it, record and view alike, to the entry tile.
    ASSERT_NE(w.cc.getMainGhost(), nullptr);
    EXPECT_EQ(w.cc.getMainGhost()->x(), 5);
    EXPECT_EQ(w.ghosts.getMainAvatar()->tile(), (TilePos{5, 20}));
    // Unlike a map change, this removes the own role too, and its view goes with it.
    w.cc.remAllNetGhost();
    EXPECT_EQ(w.cc.getMainGhost(), nullptr);
    EXPECT_EQ(w.ghosts.getMainAvatar(), nullptr);
}

TEST(NetCC, RecordsFollowTheNotifies) {
    World w;
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    // The pointer is kept across the messages below, so they must change this record in place. It
    // is read even after the death, as a dead actor's record stays.
    NetGhost* g = w.cc.getGhostByID(7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(asText(g->NetAttr(net_name)), "鹿");
    EXPECT_EQ(g->attr(net_cloth), 3001);
    EXPECT_EQ(g->attr(net_gender), 200);
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(4).s(3).b(2));
    // The record takes the target tile at once, while the view is still on its way because no
    // frame has been run.
    EXPECT_EQ(g->x(), 4);
    EXPECT_TRUE(w.ghosts.getPixesGhostByID(7)->moving());
    // The message gives an hp of -5, which is 100 less the change of 105; the record must not go
    // below 0.
    w.apply(testserver::Writer(msg::cNotifyHPMPChange).u(7).i(-5).i(0).i(100).i(0).i(-105).i(0).i(0));
    EXPECT_EQ(g->attr(net_hp), 0);  // clamped
    // The 40 is the new hp and replaces the 0 from before. The -60 is not added to anything.
    w.apply(testserver::Writer(msg::cNotifyInjury).u(7).i(40).i(-60).i(0).u(1).i(0).i(0).i(0));
    EXPECT_EQ(g->attr(net_hp), 40);
    w.apply(testserver::Writer(msg::cNotifyDie).u(7).i(0));
    EXPECT_TRUE(g->dead());
    // Nothing was taken earlier, so this is the whole trace since the world was built. The 39
    // lines carry id, hp and maximum: first the clamped 0, then the 40 of the injury.
    EXPECT_EQ(w.take(), (std::vector<std::string>{"29:7", "39:7,0,100", "40", "39:7,40,100", "31:7", "30:7"}));
    // A dead actor is no longer "near" for the living-only lookups, but it is still kept.
    EXPECT_EQ(w.cc.getNearGhost(GHOST_MONSTER), std::vector<uint32_t>{});
    EXPECT_EQ(w.cc.getNearGhost(GHOST_MONSTER, false), std::vector<uint32_t>{7});
    // This notify names no actor, so it applies to the own role.
    w.apply(testserver::Writer(msg::cNotifyGuildInfo).z("沙城").i(1000));
    EXPECT_EQ(w.cc.getMainGhost()->text(net_guild_name), "沙城");
    w.apply(testserver::Writer(msg::cNotifyVipChange).i(1).i(5));
    EXPECT_EQ(w.cc.getMainGhost()->attr(net_vip), 5);
    w.apply(testserver::Writer(msg::cNotifyMapConn).z("tiny").z("field").z("荒野").i(1).i(6).i(3).i(20).i(0));
    ASSERT_NE(w.cc.getMap()->gateAt(1, 6), nullptr);
    EXPECT_EQ(w.cc.getMap()->gateAt(1, 6)->targetMap, "field");
    w.apply(testserver::Writer(msg::cNotifyMapConn).z("other").z("field").z("荒野").i(2).i(6).i(3).i(20).i(0));
    EXPECT_EQ(w.cc.getMap()->gateAt(2, 6), nullptr);  // an exit of another map
    w.apply(testserver::Writer(msg::cNotifyForceMove).u(1).s(4).s(4).b(0));
    // A forced move puts the view on the tile at once; no frame is run here, in contrast to a
    // walk.
    EXPECT_EQ(w.ghosts.getMainAvatar()->tile(), (TilePos{4, 4}));
    // The centre of a tile in pixels must lead back to the same tile.
    EXPECT_EQ(w.cc.pixesPosToLogicPos(w.cc.getMap()->tileCenterX(4), w.cc.getMap()->tileCenterY(4)), (TilePos{4, 4}));
}

TEST(NetCC, BrokenMessagesAreDroppedWithALine) {
    World w;
    platform::LogCapture log;
    w.enterWorld();
    // The message ends after the first name, so the fields behind it are missing.
    w.apply(testserver::Writer(msg::cNotifyMapMeet).i(9).s(GHOST_MONSTER).z("半"));
    EXPECT_EQ(w.cc.getGhostByID(9), nullptr);
    EXPECT_TRUE(log.contains("0x7942"));
    // A map id that would leave the map folder is not used as a file name.
    w.apply(testserver::Writer(msg::cNotifyMapEnter).z("../../etc").i(1).i(1).i(0).i(0).z("").z("").z("").i(20).i(10).i(0));
    ASSERT_NE(w.cc.getMap(), nullptr);
    // The width comes from the 20 near the end of the message, and the free tile shows that the
    // ground was made without a map file.
    EXPECT_EQ(w.cc.getMap()->LogicWidth(), 20);
    EXPECT_FALSE(w.cc.getMap()->getLogicBlock(5, 5));
    // An unknown map is open ground of the size the server gave.
    w.mapEnter("nosuchmap", 3, 3);
    EXPECT_TRUE(log.contains("no logic map"));
    EXPECT_EQ(w.cc.getMap()->mapId(), "nosuchmap");
}

}  // namespace

namespace {

// Every cut of a valid message is dropped whole: no record, map or view changes half-way.
TEST(NetCC, CutMessagesChangeNothing) {
    using W = testserver::Writer;
    // The values differ from the starting state, so a field applied too early shows up below:
    // actor 9, role 2, map "field", a gate at 1,6, flags of 1 and vip 5 are all absent at the
    // start.
    const std::vector<W> messages = {
        W(msg::cNotifyMapMeet).i(9).s(GHOST_MONSTER).z("狼").z("").z("").i(1).i(0).i(3001).i(0).i(0).i(0).i(0)
            .s(5).s(5).b(2).i(10).i(10).b(0).b(0).i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(0).i(200).z(""),
        W(msg::cNotifyMapEnter).z("field").i(3).i(3).i(0).i(0).z("field").z("").z("荒野").i(0).i(0).i(0),
        W(msg::cNotifyCharacterLoad).u(2).z("别人").i(100).i(200).i(1).i(0).i(0).i(0).i(0).i(0).i(10).i(10).i(1).i(1).i(0).z("").i(0),
        W(msg::cNotifyMapOption).z("tiny").b(1).b(1).b(1).b(1).b(1).b(1).b(1).b(1).b(1).b(1).b(1),
        W(msg::cNotifyMapConn).z("tiny").z("field").z("荒野").i(1).i(6).i(3).i(20).i(0),
        W(msg::cNotifyWalk).u(7).s(4).s(3).b(2),
        W(msg::cNotifyForceMove).u(7).s(4).s(4).b(2),
        W(msg::cNotifyInjury).u(7).i(40).i(-60).i(0).u(1).i(0).i(0).i(0),
        W(msg::cNotifyHPMPChange).u(7).i(5).i(0).i(100).i(0).i(-95).i(0).i(0),
        W(msg::cNotifyDie).u(7).i(0),
        W(msg::cNotifyAvatarChange).u(7).i(9).i(9).i(9).i(9).i(9),
        W(msg::cNotifyGuildInfo).z("沙城").i(1000),
        W(msg::cNotifyVipChange).i(1).i(5),
        W(msg::cNotifyUseSkill).u(7).i(201).u(1).s(0).s(0).i(0).i(0),
        W(msg::cResWalk).i(0).s(9).s(9),
    };
    platform::LogCapture log;
    for (const auto& full : messages) {
        const auto& bytes = full.bytes();
        // The cut starts at 2 so that the id is complete and the message is recognised, and it
        // stops one byte short of the full length. A message of 10 bytes is tried with 2 to 9.
        for (size_t cut = 2; cut < bytes.size(); ++cut) {
            // A new world for each cut keeps one failure from affecting the next. The trace is
            // emptied after the setup, so the last check covers this message alone.
            World w;
            w.enterWorld();
            w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
            w.take();
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            ByteArray b(part);
            w.cc.handleMessage(b);
            // A dropped message is left at its start, so another reader can still read it from the
            // id.
            EXPECT_EQ(b.position(), 0u);
            NetGhost* deer = w.cc.getGhostByID(7);
            ASSERT_NE(deer, nullptr) << std::hex << int(bytes[0]) << int(bytes[1]) << " cut " << std::dec << cut;
            EXPECT_EQ(deer->x(), 3);
            EXPECT_EQ(deer->attr(net_hp), 100);
            EXPECT_FALSE(deer->dead());
            EXPECT_EQ(deer->attr(net_cloth), 3001);
            EXPECT_EQ(w.cc.getGhostByID(9), nullptr);
            EXPECT_EQ(w.cc.mainId(), 1u);
            EXPECT_EQ(w.cc.getMap()->mapId(), "tiny");
            EXPECT_EQ(w.cc.getMap()->getSwitch(map_pkallow), 0);
            EXPECT_EQ(w.cc.getMap()->gateAt(1, 6), nullptr);
            EXPECT_EQ(w.cc.getMainGhost()->attr(net_vip), 0);
            EXPECT_EQ(w.ghosts.getMainAvatar()->tile(), (TilePos{2, 2}));
            // No event may be raised either, or a listener would react to a change that did not
            // happen.
            EXPECT_TRUE(w.take().empty());
        }
    }
}

}  // namespace
