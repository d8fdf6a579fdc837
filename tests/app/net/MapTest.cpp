/*
 * Plays map, actor and movement messages into a client and checks what it stores, which events it
 * raises and what it asks of the player's role and the scene. The fixture records these effects as
 * lists: scenes for scene switches, hooksCalled for hooks, role.calls for calls on the role.
 * Comparing a whole list also fixes the order of the calls. Tests that need a player already in
 * the game start with enterWorld; the first test leaves it out because it checks that very entry.
 */
#include "GameStateFixture.h"

namespace st = testserver::state;

// The first map message of a session brings up the game scene. A later one finds the scene already
// there, so it only releases textures and removes effects.
TEST(MapEnter, FirstEntrySwitchesToTheGameSceneOnceLaterOnesClearEffects) {
    gs::Fixture f;
    f.listen({Notify::EVENT_MAP_ENTER, Notify::EVENT_ADD_ALERT});
    f.cc.putGhost(1, 999);
    f.deliver(st::mapEnter("v002", 5, 5, "比奇城"));
    EXPECT_EQ(f.scenes, std::vector<std::string>{"MainScene"});
    EXPECT_EQ(f.hooksCalled, std::vector<std::string>{"report:enterGameView"});
    EXPECT_EQ(*f.net->state().mNetMap.mMapID, "v002");
    EXPECT_EQ(f.net->state().mNetMap.mName, "比奇城");
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_ADD_ALERT", "EVENT_MAP_ENTER"}));
    EXPECT_EQ(f.got[0].data["type"], "map");
    // PkEnable is false for a map that is not in PKMapIds and otherwise a number. That list holds
    // smzc and wwdz, and the entry to wwdz below reports 2, its place counted from one.
    EXPECT_EQ(f.got[1].data["PkEnable"], false);
    EXPECT_EQ(f.role.calls, (std::vector<std::string>{"updateAttr", "stopAutoFight"}));

    // The game scene has been entered; an actor with an effect stands on the map.
    f.inGame = true;
    f.deliver(st::mapMeet({.id = 50, .type = 502, .name = "鹿", .x = 6, .y = 6}));
    native::PixesGhost* view = f.ghosts.getPixesGhostByID(50);
    ASSERT_TRUE(view);
    // The effect must really be there before the map change, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(view->addEffect("glow", 900001, 1, engine::Vec2{0, 0}, 0, true));
    ASSERT_TRUE(view->getChildByName("glow"));
    f.hooksCalled.clear();
    // Leaving comes before entering, as in play; the id of the left map moves to mLastMapID.
    f.deliver(testserver::Writer(NetProtocol::cNotifyMapLeave));
    f.deliver(st::mapEnter("wwdz", 5, 5, "王者"));
    EXPECT_EQ(f.scenes.size(), 1u) << "no second switch";
    EXPECT_EQ(f.hooksCalled, std::vector<std::string>{"releaseTextures"});
    EXPECT_EQ(*f.net->state().mNetMap.mLastMapID, "v002");
    EXPECT_EQ(f.got.back().data["PkEnable"], 2);
    // The map change removed the view's effects (or the view itself with the old map's actors).
    native::PixesGhost* still = f.ghosts.getPixesGhostByID(50);
    // Both outcomes are accepted, and the view is looked up again because the old pointer may be
    // dangling after the map change.
    EXPECT_TRUE(!still || !still->getChildByName("glow"));
}

// No leave message is sent here, so the own figure's view stays and its pointer remains usable.
// That isolates the clearing done by the entry itself.
TEST(MapEnter, LaterEntryRemovesEffectsOfViewsThatStay) {
    gs::Fixture f;
    f.enterWorld("v002");
    native::PixesMainAvatar* me = f.ghosts.getMainAvatar();
    ASSERT_NE(me, nullptr) << "the fixture's world has the own figure";
    ASSERT_TRUE(me->addEffect("glow", 900001, 1, engine::Vec2{0, 0}, 0, true));
    f.deliver(st::mapEnter("v003", 5, 5, "新"));
    EXPECT_FALSE(me->getChildByName("glow"));
    EXPECT_TRUE(f.scenes.empty());
}

// Leaving empties mMapID but keeps the id as the last map. The login counts as ended only once the
// map options have arrived, not when the map is left.
TEST(MapEnter, LeaveAndOptions) {
    gs::Fixture f;
    f.enterWorld("v002");
    f.listen({Notify::EVENT_MAP_LEAVE, Notify::EVENT_MAP_OPTION});
    f.deliver(testserver::Writer(NetProtocol::cNotifyMapLeave));
    EXPECT_FALSE(f.net->state().mNetMap.mMapID);
    EXPECT_EQ(*f.net->state().mNetMap.mLastMapID, "v002");
    EXPECT_FALSE(f.net->state().loginEnded);
    f.deliver(st::mapOption("v002", 1, 1));
    EXPECT_TRUE(f.net->state().loginEnded);
    EXPECT_EQ(f.net->lasting()._mapHideFlag, 1);
    EXPECT_EQ(f.net->lasting()._mapnohero, 1);
    ASSERT_EQ(f.names(), (std::vector<std::string>{"EVENT_MAP_LEAVE", "EVENT_MAP_OPTION"}));
    // The event carries the map and the hide flag only; the second option is stored in _mapnohero
    // and not passed on.
    EXPECT_EQ(f.got[1].data, (platform::Json{{"mapId", "v002"}, {"mFlag", 1}}));
    EXPECT_EQ(f.role.calls.back(), "checkAutoMove");
}

// Records that name another map as their source are ignored, so a late message for v001 can't add
// exits or people to v002.
TEST(MapRecords, ExitsAndMinimapNpcsOfTheCurrentMapOnly) {
    gs::Fixture f;
    f.enterWorld("v002");
    f.deliver(st::mapConn("v001", "v003", 1, 1));  // the previous map's exit
    EXPECT_TRUE(f.net->state().mMapConn.empty());
    f.deliver(st::mapConn("v002", "v003", 2, 3));
    ASSERT_EQ(f.net->state().mMapConn.size(), 1u);
    EXPECT_EQ(f.net->state().mMapConn[0].mDesMapID, "v003");

    f.deliver(st::miniNpc("v002", "老兵", 4, 4));
    f.deliver(st::miniNpc("v002", "老兵", 9, 9));
    f.deliver(st::miniNpc("v001", "商人", 1, 1));
    // The second record for the same name replaces the first, so one entry remains, at 9,9.
    ASSERT_EQ(f.net->state().mMiniNpc.size(), 1u);
    EXPECT_EQ(f.net->state().mMiniNpc[0].mX, 9);

    // The 3 counts pairs of source and target. Targets are appended under their source in order of
    // arrival, and repeats are kept, which is why b appears twice.
    f.deliver(testserver::Writer(NetProtocol::cNotifyMiniMapConn).i(3).z("a").z("b").z("a").z("c").z("a").z("b"));
    EXPECT_EQ(f.net->state().mMiniMapConn["a"], (std::vector<std::string>{"b", "c", "b"}));
}

// The actor type decides the reaction: 501 is recorded as a nearby player, 500 can end a wait for
// an NPC, 502 a wait for a monster, and 503 is offered for picking up.
TEST(Actors, MeetAndByeReactions) {
    gs::Fixture f;
    f.enterWorld("v002");
    f.listen({Notify::EVENT_FRESH_NPC_FLAG});
    f.deliver(st::mapMeet({.id = 60, .type = 501, .name = "甲", .x = 6, .y = 6, .level = 40, .guild = "盟",
                           .spouse = "乙"}));
    ASSERT_EQ(f.net->lasting().nearPlayers.count(60), 1u);
    EXPECT_EQ(f.net->lasting().nearPlayers[60].plevel, 40);
    EXPECT_EQ(f.net->lasting().nearPlayers[60].pguild, "盟");

    // The role waits for an NPC of this name at 7,7. When it appears, the client talks to it by
    // its new id 61 and clears the wait, so meeting it again won't start a second talk.
    f.role.npcWait = services::MainRole::NpcWait{"老兵", 7, 7};
    f.deliver(st::mapMeet({.id = 61, .type = 500, .name = "老兵", .x = 7, .y = 7}));
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], gs::B().s(NetProtocol::cReqNPCTalk).i(61).z("100").b);
    EXPECT_FALSE(f.role.npcWait);
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data["srcid"], 61);

    f.role.monWait = "鹿";
    f.role.fighting = true;
    f.role.calls.clear();
    f.deliver(st::mapMeet({.id = 62, .type = 502, .name = "鹿", .x = 8, .y = 8}));
    f.deliver(st::mapMeet({.id = 63, .type = 503, .name = "金币", .x = 8, .y = 9}));
    EXPECT_EQ(f.role.calls, (std::vector<std::string>{"startAutoFight", "targetNPC:", "pick+63"}));

    // Actor 60 is now the one to fight back at and has stored attributes, so its departure has
    // several records to clear.
    f.role.fightBack = 60;
    f.net->lasting()._netAttrs[60].values[61] = 2;
    f.role.calls.clear();
    // Everything kept under the id has to go with the actor, or a later actor given the same id
    // would inherit it.
    f.deliver(st::mapBye(60));
    EXPECT_EQ(f.net->lasting().nearPlayers.count(60), 0u);
    EXPECT_EQ(f.role.fightBack, 0u);
    EXPECT_EQ(f.role.calls, std::vector<std::string>{"pick-60"});
    EXPECT_EQ(f.net->lasting()._netAttrs.count(60), 0u);
}

// Two forced moves give one event: id 9 was never brought onto the map by this test, so its move
// is not passed on.
TEST(Actors, ForcedMoveAndServerWalk) {
    gs::Fixture f;
    f.enterWorld("v002");
    f.listen({Notify::EVENT_FORCE_MOVE});
    f.deliver(testserver::Writer(NetProtocol::cNotifyForceMove).u(1).s(3).s(4).b(2));
    f.deliver(testserver::Writer(NetProtocol::cNotifyForceMove).u(9).s(3).s(4).b(2));
    EXPECT_EQ(f.got.size(), 1u);
    f.role.calls.clear();
    f.deliver(testserver::Writer(NetProtocol::cNotifyFindRoadGotoNotify).z("v003").i(10).i(12).z("老兵").i(9).i(0));
    // The NPC to talk to is set before the walk starts, so it is known on arrival. The walk gets
    // the map, the position and the first number after the name.
    EXPECT_EQ(f.role.calls, (std::vector<std::string>{"refreshAvatarIfMissing", "targetNPC:老兵", "stopAutoFight",
                                                      "autoMove:v003,10,12,9"}));
    nettest::MainTask task;
    // With the main task paused, the same message still refreshes a missing avatar but sets no
    // target and starts no walk.
    task.isPaused = true;
    f.live.provide<services::MainTask>(&task);
    f.role.calls.clear();
    f.deliver(testserver::Writer(NetProtocol::cNotifyFindRoadGotoNotify).z("v003").i(10).i(12).z("").i(1).i(0));
    EXPECT_EQ(f.role.calls, std::vector<std::string>{"refreshAvatarIfMissing"});
}
