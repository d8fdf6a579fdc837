// The living world of local play against a raw client on loopback, under the stepped clock.
#include "testserver/world/LiveWorld.h"

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator keeps the count (glibc's figures do not see its heap).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/net/NetProtocol.h"
#include "native/ActorTail.h"
#include "native/GameDefs.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "testserver/Bag.h"
#include "testserver/Purse.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/overlays.h"
#include "testserver/script/tower.h"
#include "testserver/script/escort.h"
#include "testserver/SocialState.h"
#include "testserver/world/PlayerTalk.h"
#include "testserver/world/World.h"
#include "LiveFixture.h"
#include "SourceDir.h"

namespace {

namespace np = NetProtocol;
using testserver::LiveWorldData;
using namespace livetest;

// Parsing stops with one message that names the section, the entry and the field. Entries are
// counted from 1, so the first monster is "monster 1". The exact texts are compared because they
// are what someone writing a world file has to go by.
TEST(LiveWorldData, MalformedWorldsNameWhatIsWrong) {
    // A text that leaves a section out still gets as far as its own fault, so the cases can be
    // this short. The last raid case has no tiles and no monster kinds and is told about the
    // tiles, so these are checked before the kind is looked up.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"[1]", "the world is not a JSON object"},
        {R"({"start": {"map": "novice", "x": 1}})", "start: \"y\" is missing"},
        {R"({"player": {"hp": 0}})", "player: \"hp\" is below 1"},
        {R"({"player": {"hit": [9, 3]}})", "player: \"hit\" is not [low, high]"},
        {R"({"player": {"levelExp": [10, 0]}})", "player: \"levelExp\" holds a value below 1"},
        {R"({"npcs": [{"name": "甲", "map": "novice", "x": 1, "y": 1}]})", "npc 1: \"talk\" is missing"},
        {worldText(R"({"name": "狼", "map": "novice", "hp": "many", "at": [[1, 1]]})"), "monster 1: \"hp\" is not a whole number"},
        {worldText(R"({"name": "狼", "map": "novice", "hp": 5, "at": []})"), "monster 1: \"at\" lists no tile"},
        {worldText(R"({"name": "狼", "map": "novice", "hp": 5, "moveMs": 0, "at": [[1, 1]]})"), "monster 1: a time is below 1 ms"},
        {worldText(R"({"name": "狼", "map": "novice", "hp": 5, "drop": {"type": 1}, "at": [[1, 1]]})"),
         "monster 1 drop: \"name\" is missing"},
        {R"({"statuses": [{"id": 42, "seconds": 0, "param": 1}]})", "status 1: \"seconds\" is below 1"},
        {R"({"statuses": [{"id": 42, "seconds": 10}]})", "status 1: \"param\" is missing"},
        {R"({"players": [{"name": "甲", "map": "novice", "x": 1, "y": 1, "chat": ["你好", 3]}]})",
         "player 1: \"chat\" is neither a text nor a list of texts"},
        {R"({"raid": {"monster": "虎", "map": "novice", "alert": "来了", "at": [[1, 1]]}})", "raid: no monster kind \"虎\""},
        {R"({"monsters": [{"name": "狼", "map": "novice", "hp": 5, "at": [[1, 1]]}],
             "raid": {"monster": "狼", "map": "novice", "alert": "来了", "countdownS": 0, "at": [[1, 1]]}})",
         "raid: \"countdownS\" is below 1"},
        {R"({"raid": {"monster": "狼", "map": "novice", "alert": "来了"}})", "raid: \"at\" lists no tile"},
        {R"({"player": {"heavyTimes": 0}})", "player: \"heavyTimes\" is below 1"},
        {R"({"monsters": [{"name": "鹿", "map": "field", "hp": 80, "ac": -1, "at": [[1, 1]]}]})", "monster 1: \"ac\" is below 0"},
        {R"({"accounts": [6]})", "world: \"accounts\" is not an object"},
        {R"({"accounts": {"looker": 6}})", "account looker: not an object"},
        {R"({"accounts": {"looker": {"rebirth": 1}}})", "account looker: \"level\" is missing"},
        {R"({"accounts": {"looker": {"level": 0}}})", "account looker: \"level\" is not from 1 to 1000"},
        {R"({"accounts": {"looker": {"level": 80, "rebirth": -1}}})", "account looker: \"rebirth\" is not from 0 to 20"},
        {R"({"accounts": {"looker": {"level": 80, "note": 3}}})", "account looker: \"note\" is not a text"},
        {R"({"accounts": {"looker": {"level": 80, "vip": 16}}})", "account looker: \"vip\" is not from 0 to 15"},
        {R"({"accounts": {"looker": {"level": 80, "gm": 1}}})", "account looker: \"gm\" is not true or false"},
        {R"({"accounts": {"looker": {"level": 80, "companion": -1}}})", "account looker: \"companion\" is not from 0 to 100"},
        {R"({"accounts": {"looker": {"level": 80, "companion": "3"}}})", "account looker: \"companion\" is not a whole number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LiveWorldData::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    // For text that is not JSON at all the wording is left open; the test asks just that there is
    // some message.
    EXPECT_FALSE(LiveWorldData::parse("{not json", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(LiveWorldData::load("/nonexistent/world.json", error));
    // A load failure starts with the path, unlike the parse errors above, which know no file.
    EXPECT_EQ(error, "/nonexistent/world.json: cannot be read");
    // The shipped world parses.
    auto shipped = LiveWorldData::load(testenv::sourceDir() + "/tools/testserver/world/play.json", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_FALSE(shipped->monsters.empty());
    EXPECT_FALSE(shipped->npcs.empty());
}

// Runs one whole life: idle monster, provoked monster, death, wait and revival. The player's 100
// HP, reach 2, 3000 ms revival time and start tile (20, 12) come from the fixture's base world.
TEST(LiveWorld, AHitMonsterFightsBackUntilTheRoleDiesAndRevivesAtTheStart) {
    Live t(R"({"name": "狼", "map": "novice", "hp": 1000, "hit": [30, 30], "attackMs": 500, "moveMs": 400,
              "sight": 0, "leash": 2, "at": [[6, 12]]})");
    t.enter(5, 12);
    const uint32_t wolf = t.monster();
    ASSERT_NE(wolf, 0u);
    // Left alone it does not attack.
    t.run(3000);
    // Sight 0 keeps the wolf from starting on the role by itself, although it stands on the next
    // tile.
    EXPECT_TRUE(t.roleInjuries().empty());
    // Hit once, it closes in and strikes every half second; the HP never comes back up.
    t.world.findActor(wolf)->x = 6;
    // During the three idle seconds the wolf may have wandered within its leash. Putting it back
    // on (6, 12) makes sure it is within the role's reach when the attack is sent.
    t.world.findActor(wolf)->y = 12;
    t.attack(wolf);
    ASSERT_TRUE(t.until([&] { return t.roleInjuries().size() == 4; }));
    // The injuries carry the HP left. Blows of 30 take 100 to 70, 40 and 10, and the fourth stops
    // at 0 instead of going to -20.
    EXPECT_EQ(t.roleInjuries(), (std::vector<int>{70, 40, 10, 0}));
    EXPECT_EQ(t.live->progress(1)->hp, 0);
    // The role's death is announced, and nothing revives it before its time.
    auto deaths = t.client.of(np::cNotifyDie);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].readUInt(), 1u);
    // A revival is told as a new map entry, so counting the entries is how the test sees that it
    // has not come yet and then that it has.
    const size_t entries = t.client.of(np::cNotifyMapEnter).size();
    // 2500 ms lie inside the 3000 ms the role stays dead. The injuries must also stay at four, as
    // the wolf has no business striking a dead role.
    t.run(2500);
    EXPECT_EQ(t.client.of(np::cNotifyMapEnter).size(), entries);
    EXPECT_EQ(t.roleInjuries().size(), 4u);
    // Then it stands again at the start tile with full HP.
    ASSERT_TRUE(t.until([&] { return t.client.of(np::cNotifyMapEnter).size() > entries; }, 1000));
    // Several HP messages came during the fight, so the last one is taken as that of the revival.
    auto hpmp = t.client.of(np::cNotifyHPMPChange);
    ASSERT_FALSE(hpmp.empty());
    auto last = hpmp.back();
    EXPECT_EQ(last.readUInt(), 1u);
    EXPECT_EQ(last.readInt(), 100);
    const auto* me = t.world.actor(1);
    EXPECT_EQ(std::make_pair(me->x, me->y), std::make_pair(20, 12));
    EXPECT_FALSE(t.live->progress(1)->dead);
}

// The script pushes of that type got so far, decoded.
TEST(LiveWorld, ADeathOpensTheReviveDialogAndItsAnswersReviveAtHomeOrInPlace) {
    // One blow of 200 kills the role with its 100 HP. The wolf's huge HP keeps it alive for the
    // second death, and its long move time keeps it from walking off in between.
    Live t(R"({"name": "狼王", "map": "novice", "hp": 100000, "hit": [200, 200], "attackMs": 300, "moveMs": 100000,
              "sight": 0, "leash": 2, "at": [[6, 12]]})");
    t.enter(5, 12);
    const int session = t.server.session()->number();
    EXPECT_FALSE(t.live->reviveOnRequest(session, false)) << "alive: nothing to revive";
    const uint32_t wolf = t.monster();
    t.attack(wolf);
    // The death and the dialog are separate messages, so each is waited for before the pushes are
    // read.
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyDie).empty(); }));
    ASSERT_TRUE(t.until([&] { return !pushesOf(t.client, "Panel_relive").empty(); }));
    auto opens = pushesOf(t.client, "openPanel");
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back().value("name", ""), "Panel_relive");
    const platform::Json open = pushesOf(t.client, "Panel_relive").back();
    EXPECT_EQ(open.value("cmd", ""), "reliveopen");
    EXPECT_EQ(open["extend"].value("freeTimes", -1), 3);
    EXPECT_EQ(open["extend"].value("enemy", ""), "狼王");
    // In place: where it fell, one free revival fewer, and the dialog closed.
    ASSERT_TRUE(t.live->reviveOnRequest(session, true));
    EXPECT_FALSE(t.live->progress(1)->dead);
    EXPECT_EQ(t.live->progress(1)->freeRevives, 2);
    EXPECT_EQ(std::make_pair(t.world.actor(1)->x, t.world.actor(1)->y), std::make_pair(5, 12));
    ASSERT_TRUE(t.until([&] { return !pushesOf(t.client, "closePanel").empty(); }));
    // Killed again; at home this time.
    t.attack(wolf);
    // This wait reads the server's own record instead of the messages, because the client already
    // holds a death message from the first time.
    ASSERT_TRUE(t.until([&] { return t.live->progress(1)->dead; }));
    ASSERT_TRUE(t.live->reviveOnRequest(session, false));
    EXPECT_EQ(std::make_pair(t.world.actor(1)->x, t.world.actor(1)->y), std::make_pair(20, 12));
    // Reviving at home costs none of the free revivals, so the count stays at the 2 left by the
    // revival in place.
    EXPECT_EQ(t.live->progress(1)->freeRevives, 2);
}

TEST(LiveWorld, ANewRoleOfAListedAccountStartsAtItsLevel) {
    // HP grows by 20 for each level above the first: level 6 gives 100 + 5 * 20 = 200, and level
    // 80 gives 1680. An account that is not listed starts at level 1 without rebirth or VIP.
    const struct {
        const char* account;
        int level, rebirth, maxHp, vip;
        bool gm;
    } cases[] = {{"looker", 6, 0, 100 + 5 * 20, 0, false}, {"master", 80, 2, 100 + 79 * 20, 3, false}, {"gm", 10, 0, 100 + 9 * 20, 0, true},
                 {"other", 1, 0, 100, 0, false}, {"", 1, 0, 100, 0, false}};
    for (const auto& c : cases) {
        Live t(R"({"name": "鸡", "map": "novice", "hp": 15, "moveMs": 100000, "at": [[30, 12]]})", {},
               R"("accounts": {"looker": {"level": 6}, "master": {"level": 80, "rebirth": 2, "vip": 3, "note": "all open"},
                   "gm": {"level": 10, "gm": true}})");
        // The lookup has to be set before the role enters, since the entry is when its level,
        // rebirth and VIP are settled.
        t.live->accountOf = [&](const testserver::World::Actor&) { return std::string(c.account); };
        t.enter(5, 12);
        ASSERT_NE(t.live->progress(1), nullptr) << c.account;
        EXPECT_EQ(t.live->progress(1)->level, c.level) << c.account;
        EXPECT_EQ(t.live->progress(1)->rebirth, c.rebirth) << c.account;
        EXPECT_EQ(t.live->progress(1)->maxHp, c.maxHp) << c.account;
        ASSERT_NE(t.world.actor(1), nullptr);
        EXPECT_EQ(t.world.actor(1)->level, c.level) << "the role's record carries it";
        EXPECT_EQ(t.live->progress(1)->vip, c.vip) << c.account;
        // The role's own record tells the client its VIP level (the last number before the guild).
        ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyCharacterLoad).empty(); })) << c.account;
        auto load = t.client.of(np::cNotifyCharacterLoad).front();
        load.readUInt();
        load.readString();
        // Twelve numbers stand between the name and the VIP level. A field added among them would
        // shift this read.
        for (int k = 0; k < 12; ++k) load.readInt();
        EXPECT_EQ(load.readInt(), c.vip) << c.account;
        // The level message tells both; the gate's sync opens the rebirth row only past its rebirth.
        ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyLevelChange).empty(); })) << c.account;
        auto lv = t.client.of(np::cNotifyLevelChange).front();
        EXPECT_EQ(lv.readInt(), c.level) << c.account;
        EXPECT_EQ(lv.readInt(), c.rebirth) << c.account;
        const auto sync = pushesOf(t.client, "FunManager");
        ASSERT_FALSE(sync.empty()) << c.account;
        // The two gates depend on different things: the rebirth row on a rebirth of at least 1,
        // the guild row on level 8. So level 6 leaves the guild closed and level 10 opens it.
        EXPECT_EQ(sync.front()["data"]["Panel_reborn"]["op"], c.rebirth >= 1 ? 1 : 0) << c.account;
        EXPECT_EQ(sync.front()["data"]["Panel_guild"]["op"], c.level >= 8 ? 1 : 0) << c.account;
        // A game master's screen is opened by the server as the role enters; no other account's.
        bool gmOpened = false;
        // The pushes are searched for the screen's name because other panels may be opened at
        // entry as well.
        for (const auto& p : pushesOf(t.client, "openPanel")) gmOpened = gmOpened || p.value("name", std::string()) == "Panel_GM";
        EXPECT_EQ(gmOpened, c.gm) << c.account;
    }
}

TEST(LiveWorld, KillsGiveExperienceLevelsAndDropsToPickUpThenTheMonsterComesBack) {
    // With 15 HP the hen falls to the role's first blow of 20. The fixed 7 gold and the drop
    // chance of 100 leave nothing to luck, and the long move time keeps the hen on its tile.
    Live t(R"({"name": "鸡", "map": "novice", "hp": 15, "exp": 25, "gold": [7, 7], "respawnMs": 1000, "moveMs": 100000,
              "drop": {"type": 30001, "name": "金创药", "chance": 100}, "at": [[6, 12]]})");
    t.enter(5, 12);
    // The bag already holds a stack at its first position.
    auto bags = testserver::bag::install(t.server);
    testserver::Session& session = *t.server.session();
    // Taking position 0 beforehand makes the position of the potion meaningful: a potion laid at 0
    // would have overwritten the stack.
    bags->give(session, {{.pos = 0, .type = 10101, .number = 2}});
    // The money message carries the ingots next to the gold, so a value that is not zero shows
    // whether a gold gain leaves them alone.
    testserver::purseOf(session.number()).vcoin = 640;
    const uint32_t hen = t.monster();
    t.attack(hen);
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyDie).empty(); }));
    // 25 experience: levels 1 to 2 (10) and 2 to 3 (10), 5 over toward level 4 (50).
    auto exp = t.client.of(np::cNotifyExpChange);
    ASSERT_FALSE(exp.empty());
    auto e = exp.back();
    // The experience told is what remains after the levels are paid: 25 - 10 - 10 = 5, then the 50
    // the next level needs, then the whole gain of 25.
    EXPECT_EQ(e.readDouble(), 5.0);
    EXPECT_EQ(e.readDouble(), 50.0);
    EXPECT_EQ(e.readInt(), 25);
    auto levels = t.client.of(np::cNotifyLevelChange);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back().readInt(), 3);
    EXPECT_EQ(t.live->progress(1)->level, 3);
    // Gold and the potion lie by the corpse.
    uint32_t gold = 0, potion = 0;
    // Two items lie on the ground. The look 19000 marks the gold, and the other one must be the
    // potion, so the condition picks which variable takes the id.
    for (const auto& [id, a] : t.world.actors())
        if (a.type == native::GHOST_ITEM) (a.look == 19000 ? gold : potion) = id;
    ASSERT_NE(gold, 0u);
    ASSERT_NE(potion, 0u);
    t.pickUp(gold);
    t.pickUp(potion);
    // Two item changes are expected because the stack given at the start sent one as well; the
    // potion's is the last.
    ASSERT_TRUE(t.until([&] { return t.client.of(np::cNotifyItemChange).size() >= 2; }));
    auto money = t.client.of(np::cNotifyGameMoneyChange);
    ASSERT_FALSE(money.empty());
    auto gained = money.back();
    EXPECT_EQ(gained.readDouble(), 7.0);
    gained.readDouble();
    EXPECT_EQ(gained.readInt(), 640);  // the ingots stay as they were
    auto item = t.client.of(np::cNotifyItemChange).back();
    EXPECT_EQ(item.readInt(), 1);      // the first free bag position
    EXPECT_EQ(item.readInt(), 30001);  // the potion
    ASSERT_NE(bags->itemAt(session, 0), nullptr);
    EXPECT_EQ(bags->itemAt(session, 0)->type, 10101);
    EXPECT_EQ(t.world.actor(gold), nullptr);
    // Picking what is gone again changes nothing.
    t.pickUp(gold);
    t.run(300);
    EXPECT_EQ(t.client.of(np::cNotifyGameMoneyChange).size(), money.size());
    // A new hen stands at the spawn tile a second later.
    EXPECT_EQ(t.monster(), 0u);
    ASSERT_TRUE(t.until([&] { return t.monster() != 0; }, 1500));
    // The hen that comes back is a new actor with a new id. An id kept from before the death does
    // not find it.
    EXPECT_NE(t.monster(), hen);
}

TEST(LiveWorld, AggressiveMonstersCloseInAndIdleOnesWanderNearTheirSpawn) {
    // The wolf stands 5 tiles from where the role enters and sees 6, so it attacks unprovoked. The
    // deer with sight 0 is far off and just wanders.
    Live t(R"({"name": "狼", "map": "novice", "hp": 100, "hit": [1, 1], "sight": 6, "moveMs": 300, "attackMs": 400,
              "at": [[11, 12]]},
             {"name": "鹿", "map": "novice", "hp": 100, "sight": 0, "moveMs": 200, "leash": 3, "at": [[30, 20]]})");
    t.enter(6, 12);
    uint32_t wolf = 0, deer = 0;
    for (const auto& [id, a] : t.world.actors()) {
        if (a.name == "狼") wolf = id;
        if (a.name == "鹿") deer = id;
    }
    ASSERT_TRUE(t.until([&] { return !t.roleInjuries().empty(); }));
    const auto* w = t.world.actor(wolf);
    // Distance counts diagonals as one step, the larger of the two differences. When the first
    // injury is told, the wolf must stand on a tile next to the role.
    EXPECT_LE(std::max(std::abs(w->x - 6), std::abs(w->y - 12)), 1);
    std::set<std::pair<int, int>> tiles;
    // 60 rounds of 200 ms give the deer 12 seconds, with a step possible every 200 ms. The bound
    // of 4 allows one tile beyond its leash of 3.
    for (int k = 0; k < 60; ++k) {
        t.run(200);
        const auto* d = t.world.actor(deer);
        tiles.insert({d->x, d->y});
        EXPECT_LE(std::max(std::abs(d->x - 30), std::abs(d->y - 20)), 4) << d->x << "," << d->y;
    }
    // Without this a deer that never moves would pass the distance check as well.
    EXPECT_GT(tiles.size(), 2u);
}

TEST(LiveWorld, NpcsAnswerTalkWithTheirLinesAndMapsAreAnnounced) {
    // An empty text leaves the monster list empty, so the world holds just the village head of the
    // base world.
    Live t("");
    t.enter(9, 14);
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyAlert).empty(); }));
    auto notices = t.client.of(np::cNotifyAlert);
    // Two numbers come before the text of a notice and have to be read past.
    notices[0].readInt();
    notices[0].readInt();
    EXPECT_EQ(notices[0].readString(), "进入新手村");
    for (const char* choice : {"100", "2"}) {
        auto& b = t.client.request(np::cReqNPCTalk);
        // 100001 is the id of the first NPC in the world's list. Choice "100" opens the talk and
        // gets the greeting; "2" gets the farewell.
        b.writeUInt(100001);
        b.writeString(choice);
        t.client.send();
    }
    // Both requests go out before an answer is awaited, so the order of the lines also shows that
    // they are answered in the order sent.
    ASSERT_TRUE(t.until([&] { return t.client.of(np::cResNPCTalk).size() == 2; }));
    std::vector<std::string> lines;
    for (auto b : t.client.of(np::cResNPCTalk)) {
        b.readUInt();
        b.readInt();
        b.readInt();
        b.readString();
        lines.push_back(b.readString());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"村长：欢迎。", "村长：再会。"}));
}

// This task names no monster to kill, so it can be handed in as soon as it is accepted. The same
// choice "100" therefore gives the offer, then the hand-in, then the plain greeting.
TEST(LiveWorld, ATaskNpcOffersThenTakesBackItsTask) {
    Live t("", R"({"name": "村长", "map": "novice", "x": 8, "y": 14, "talk": "欢迎。", "bye": "再会。",
                  "task": "清理鸡舍", "taskDesc": "去收拾几只鸡。", "taskDoneDesc": "辛苦了。", "taskAward": "金创药"})");
    t.enter(9, 14);
    auto say = [&](const char* choice) { return t.say(100001, choice); };
    // An NPC with something to offer answers with JSON in the place of its line. A plain line does
    // not decode and would become null, which the next assertion catches.
    auto offer = platform::decodeJson(say("100")).value_or(nullptr);
    ASSERT_TRUE(offer.is_object());
    EXPECT_EQ(offer.value("event", ""), "task_accept");
    EXPECT_FALSE(offer.value("is_done", true));
    EXPECT_EQ(offer["award"][0].value("name", ""), "金创药");
    // Accepting answers with the NPC's farewell line, not with a new dialog.
    EXPECT_EQ(say("task_accept"), "村长：再会。");
    auto handIn = platform::decodeJson(say("100")).value_or(nullptr);
    EXPECT_EQ(handIn.value("event", ""), "task_done");
    EXPECT_TRUE(handIn.value("is_done", false));
    EXPECT_EQ(handIn.value("desc", ""), "辛苦了。");
    say("task_done");
    EXPECT_EQ(say("100"), "村长：欢迎。");
}

TEST(LiveWorld, AnAcceptedTaskIsTrackedCountsItsKillsAndLeavesTheTrackerWhenHandedIn) {
    // The short respawn of 100 ms provides the second and third hen quickly, and 15 HP means one
    // blow per kill.
    Live t(R"({"name": "鸡", "map": "novice", "hp": 15, "exp": 1, "gold": [7, 7], "respawnMs": 100, "moveMs": 100000,
              "at": [[10, 14]]})",
           R"({"name": "老农", "map": "novice", "x": 8, "y": 14, "talk": "欢迎。", "bye": "再会。",
                "task": "清理鸡舍", "taskDesc": "去收拾几只鸡。", "taskDoneDesc": "辛苦了。", "taskMon": "鸡", "taskNum": 2})");
    t.enter(9, 14);
    auto say = [&](const char* choice) { return t.say(100001, choice); };
    // The tracker pushes ("minitask") and notices told so far.
    auto tracker = [&] {
        std::vector<platform::Json> out;
        // The first string is the push's type and the second its data. The second is read only for
        // a matching type, which is enough because every message is a copy of its own.
        for (auto m : t.client.of(np::cNotifyPushLuaTable))
            if (m.readString() == "minitask") out.push_back(platform::decodeJson(m.readString()).value_or(nullptr));
        return out;
    };
    // Reads the newest push and its first task. It needs at least one push, so callers wait for
    // the tracker to fill first.
    auto lastTask = [&] { return tracker().back()["tasks"][0]; };
    say("100");
    EXPECT_TRUE(tracker().empty()) << "offered, not yet taken";
    say("task_accept");
    ASSERT_TRUE(t.until([&] { return !tracker().empty(); }));
    EXPECT_EQ(lastTask()["mTaskID"], 1000);
    EXPECT_EQ(lastTask()["mState"], 3) << "accepted";
    EXPECT_EQ(lastTask()["mParam_1"], 0);
    EXPECT_EQ(lastTask()["mInfo"]["task_name"], "清理鸡舍");
    EXPECT_EQ(lastTask()["mInfo"]["target_type"], "mon");
    EXPECT_EQ(lastTask()["mInfo"]["target_name"], "鸡");
    EXPECT_EQ(lastTask()["mInfo"]["target_num"], 2);
    // Before its kills the NPC only greets.
    EXPECT_EQ(say("100"), "老农：欢迎。");
    // Each round takes the id of the hen now alive, since a respawned one has a new id, and waits
    // for one more push than before the blow. The count goes from 0 to 2, and the state turns from
    // 3 to 4 at the second kill.
    for (int kill = 1; kill <= 2; ++kill) {
        SCOPED_TRACE(kill);
        ASSERT_TRUE(t.until([&] { return t.monster() != 0; }, 2000));
        const size_t before = tracker().size();
        const uint32_t hen = t.monster();
        t.attack(hen);
        ASSERT_TRUE(t.until([&] { return tracker().size() > before; }));
        EXPECT_EQ(lastTask()["mParam_1"], kill);
        EXPECT_EQ(lastTask()["mState"], kill < 2 ? 3 : 4) << "to hand in once the kills are made";
    }
    auto handIn = platform::decodeJson(say("100")).value_or(nullptr);
    EXPECT_EQ(handIn.value("event", ""), "task_done");
    EXPECT_TRUE(handIn.value("is_done", false));
    // The accepted task may have caused notices already. Counting them first shows that the notice
    // read below came with the hand-in.
    const size_t alerts = t.client.of(np::cNotifyAlert).size();
    say("task_done");
    // Removal names the task by its id alone, the same 1000 under which the tracker got it.
    EXPECT_EQ(tracker().back(), (platform::Json{{"cmd", "removeTasks"}, {"tasks", {1000}}}));
    ASSERT_GT(t.client.of(np::cNotifyAlert).size(), alerts);
    auto notice = t.client.of(np::cNotifyAlert).back();
    notice.readInt();
    notice.readInt();
    EXPECT_EQ(notice.readString(), "完成任务：清理鸡舍");
    // A kill after the hand-in counts for nothing.
    const size_t after = tracker().size();
    ASSERT_TRUE(t.until([&] { return t.monster() != 0; }, 2000));
    t.attack(t.monster());
    // No message can be waited for when nothing is expected, so the clock runs half a second and
    // the number of pushes is compared.
    t.run(500);
    EXPECT_EQ(tracker().size(), after);
}

TEST(LiveWorld, DecoratedPlayersTeleportersDirectFliesAndSpeech) {
    // The wolf sees 3 tiles and the role enters exactly 3 away, so it starts at once and its shout
    // comes without a blow from the role.
    Live t(R"({"name": "狼", "map": "novice", "look": 3003, "hp": 500, "hit": [1, 1], "sight": 3, "moveMs": 400,
               "attackMs": 500, "respawnMs": 1000, "leash": 4, "chat": "嗷呜！", "at": [[12, 12]]})",
           R"({"name": "传送员", "map": "novice", "x": 8, "y": 14, "talk": "去哪？", "flyId": 1201,
               "echo": "要传送的来找我。", "echoMs": 1000,
               "teleport": {"maps": [{"map": "荒野", "desp": "安全点", "to": "field", "x": 4, "y": 18}],
                            "mapd": [{"map": "深处", "to": "field", "x": 30, "y": 20}]}})",
           R"("minimaps": {"novice": 1, "field": 2},
  "players": [{"name": "龙城少主", "map": "novice", "x": 10, "y": 13, "job": 101, "gender": 201, "vip": 3,
               "spouse": "紫霞", "guild": "龙门", "team": 2, "aura": 3, "shield": 2}])");
    t.enter(9, 14);
    // The map entry carries the minimap number; the world map hears of the NPC and its fly id.
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyMapMiniNpc).empty(); }));
    auto enter = t.client.of(np::cNotifyMapEnter).front();
    EXPECT_EQ(enter.readString(), "novice");
    // Three numbers lie between the map's name and its minimap number.
    enter.readInt(), enter.readInt(), enter.readInt();
    EXPECT_EQ(enter.readInt(), 1);
    auto mini = t.client.of(np::cNotifyMapMiniNpc).front();
    EXPECT_EQ(mini.readString(), "novice");
    EXPECT_EQ(mini.readString(), "传送员");
    mini.readString(), mini.readInt(), mini.readInt();
    EXPECT_EQ(mini.readInt(), 1201);
    // The demo player's meet: spouse, guild, job, VIP, team and gender, then its ornaments.
    bool met = false;
    // Other actors are met too. The name is the third field, so a message is dropped right after
    // it unless it is the demo player's.
    for (auto m : t.client.of(np::cNotifyMapMeet)) {
        const int32_t id = m.readInt();
        m.readShort();
        if (m.readString() != "龙城少主") continue;
        met = true;
        EXPECT_EQ(m.readString(), "紫霞");
        EXPECT_EQ(m.readString(), "龙门");
        m.readInt();
        EXPECT_EQ(m.readInt(), 101);
        // The remaining reads follow the fixed layout of the meet message; fields that are not
        // checked are read to keep the position right. A changed width of one field would spoil
        // every check behind it.
        for (int k = 0; k < 5; ++k) m.readInt();
        m.readShort(), m.readShort(), m.readByte(), m.readInt(), m.readInt();
        EXPECT_EQ(m.readByte(), 3);
        m.readByte(), m.readInt(), m.readInt(), m.readByte(), m.readInt();
        EXPECT_EQ(m.readInt(), 2);
        m.readInt(), m.readInt(), m.readInt();
        EXPECT_EQ(m.readInt(), 201);
        auto orn = t.client.of(np::cNotifyOrnamentChange);
        ASSERT_FALSE(orn.empty());
        // The ornaments come in a message of their own, tied to the player by the id from the
        // meet. Its two values are the aura 3 and the shield 2 of the world text.
        EXPECT_EQ(orn[0].readUInt(), uint32_t(id));
        EXPECT_EQ(orn[0].readUInt(), 3u);
        EXPECT_EQ(orn[0].readUInt(), 2u);
    }
    EXPECT_TRUE(met);
    // The NPC speaks now and then; the wolf shouts once as it starts on the role.
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyMonsterChat).empty(); }, 15000));
    auto shout = t.client.of(np::cNotifyMonsterChat).front();
    shout.readInt();
    EXPECT_EQ(shout.readString(), "嗷呜！");
    // The fight goes on for another 1.5 seconds, about three of the wolf's attack times, so a
    // shout at each blow would show here.
    t.run(1500);
    EXPECT_EQ(t.client.of(np::cNotifyMonsterChat).size(), 1u);
    bool echoed = false;
    for (auto m : t.client.of(np::cNotifyPushLuaTable))
        if (m.readString() == "npc_echo") echoed = m.readString().find("要传送的来找我。") != std::string::npos;
    EXPECT_TRUE(echoed);
    // The teleporter's talk opens its screen with the lists (labels and notes only).
    auto& talk = t.client.request(np::cReqNPCTalk);
    talk.writeUInt(100001);
    talk.writeString("100");
    t.client.send();
    platform::Json opened;
    // Other screens may have been opened since the entry, so the push is chosen by name. The
    // variable starts as null and becomes an object once the screen is found, which is what ends
    // the wait.
    ASSERT_TRUE(t.until([&] {
        for (auto m : t.client.of(np::cNotifyPushLuaTable))
            if (m.readString() == "openPanel") {
                auto j = platform::decodeJson(m.readString()).value_or(nullptr);
                if (j.is_object() && j.value("name", "") == "Panel_chuan") opened = j;
            }
        return opened.is_object();
    }));
    EXPECT_EQ(opened.value("name", ""), "Panel_chuan");
    // The target map and tile of a place stay on the server. The client gets a label and a note
    // and later names the place by its numbers.
    EXPECT_EQ(opened["event"]["result"]["maps"], (platform::Json::array({{{"map", "荒野"}, {"desp", "安全点"}}})));
    EXPECT_EQ(opened["event"]["result"]["mapd"][0].value("map", ""), "深处");
    EXPECT_TRUE(opened["event"]["result"]["mapp"].empty());
    // A place out of its list is refused; the second dungeon list's first entry moves the role.
    const int session = t.server.session()->number();
    // Lists count from 0 and entries from 1. So (1, 2) is past the single entry of the second
    // list, (2, 1) points into the empty third list, and (1, 1) is the dungeon place that exists.
    EXPECT_FALSE(t.live->teleportOnRequest(session, 1, 2));
    EXPECT_FALSE(t.live->teleportOnRequest(session, 2, 1));
    ASSERT_TRUE(t.live->teleportOnRequest(session, 1, 1));
    // The role is looked up by its session, and the pointer is kept over the flight below, where
    // the wait watches its map change.
    const testserver::World::Actor* me = nullptr;
    for (const auto& [id, a] : t.world.actors())
        if (a.session == session) me = &a;
    ASSERT_TRUE(me);
    EXPECT_EQ(me->map, "field");
    // The direct fly goes back beside the teleporter.
    auto& fly = t.client.request(np::cReqDirectFly);
    fly.writeInt(1201);
    t.client.send();
    ASSERT_TRUE(t.until([&] { return me->map == "novice"; }));
    // The teleporter stands at (8, 14). The landing tile may vary, so the sum of both distances
    // from the tile below him is bounded instead of an exact tile.
    EXPECT_LE(std::abs(me->x - 8) + std::abs(me->y - 15), 3);
}

TEST(LiveWorld, DemoPlayersTellTitleRankAndMagicWeaponAndTheRoleGetsItsStatuses) {
    Live t(R"({"name": "鸡", "map": "field", "hp": 5, "at": [[1, 1]]})", {},
           R"("statuses": [{"id": 42, "seconds": 3600, "param": 3}, {"id": 71, "seconds": 60, "param": 1}],
  "players": [{"name": "龙城少主", "map": "novice", "x": 10, "y": 13, "guild": "龙门",
               "title": "1|title/img_ch2.png", "guildRank": 1000, "fabao": 3},
              {"name": "路人", "map": "novice", "x": 11, "y": 13}])");
    t.enter(9, 14);
    ASSERT_TRUE(t.until([&] { return t.client.of(np::cNotifyAvatarChange).size() >= 2; }));
    // Two changes are expected, one for the titled player and one for the role. The extra 300 ms
    // give a third one time to arrive, so that the checks for duplicates and for the plain player
    // mean something.
    t.run(300);
    std::map<uint32_t, std::vector<native::ActorTailEntry>> tails;
    for (auto m : t.client.of(np::cNotifyAvatarChange)) {
        const uint32_t id = m.readUInt();
        // Five numbers come before the tail, which is a list of entries read up to its own end.
        m.getValues("iiiii");
        std::string error;
        auto tail = native::readActorTail(m, error);
        ASSERT_TRUE(tail) << error;
        EXPECT_EQ(tails.count(id), 0u) << "one change per actor";
        tails[id] = *tail;
    }
    using E = native::ActorTailEntry;
    uint32_t lord = 0;
    for (const auto& [id, a] : t.world.actors())
        if (a.name == "龙城少主") lord = id;
    // The entries are compared with their order: title, guild rank, then magic weapon.
    EXPECT_EQ(tails[lord], (std::vector<E>{E::textAttr(native::net_name_pre, "1|title/img_ch2.png"),
                                           E::number(native::net_guild_title, 1000), E::number(native::net_fabao, 3)}));
    // The role has id 1 from the fixture. Its statuses carry their id, the seconds left and a
    // parameter, as the world text gives them.
    EXPECT_EQ(tails[1], (std::vector<E>{E::status(42, 3600, 3), E::status(71, 60, 1)}));
    EXPECT_EQ(tails.size(), 2u) << "the plain player gets no avatar change";
}

TEST(LiveWorld, EveryThirdBlowIsHeavyAndItsInjuryTellsTheWholeBlowWhileTheCorpseLies) {
    // 75 HP last for two blows of 20 and leave 35. The third blow of 3 * 20 = 60 is more than
    // that, so being told -60 and not -35 shows that the injury is not cut to the HP left.
    Live t(R"({"name": "鸡", "map": "novice", "look": 3002, "hp": 75, "hit": [1, 1], "moveMs": 100000,
               "attackMs": 100000, "respawnMs": 100000, "leash": 1, "at": [[21, 12]]})",
           {}, R"("corpseMs": 1000)", R"("heavyEvery": 3, "heavyTimes": 3, )");
    t.enter(20, 12);
    const uint32_t hen = t.monster();
    ASSERT_TRUE(hen);
    std::vector<int> changes;
    // Builds the list anew from the messages at every call and returns its length, so it serves
    // both as the condition of a wait and as the source of the values.
    auto injuries = [&] {
        changes.clear();
        for (auto b : t.client.of(np::cNotifyInjury))
            if (b.readUInt() == hen) {
                b.readInt();
                changes.push_back(b.readInt());
            }
        return changes.size();
    };
    for (size_t k = 1; k <= 3; ++k) {
        t.attack(hen);
        // Each blow is confirmed before the next is sent, which keeps the count of every third
        // blow in step with the requests.
        ASSERT_TRUE(t.until([&] { return injuries() == k; }));
    }
    EXPECT_EQ(changes, (std::vector<int>{-20, -20, -60})) << "the third blow is three times as strong and told whole";
    // The hen died of it and lies a moment before it leaves sight.
    ASSERT_FALSE(t.client.of(np::cNotifyDie).empty());
    // The death is told at once, but the hen stays an actor and no leave message goes out until
    // the 1000 ms of the corpse are over. The 1200 ms below pass that limit.
    EXPECT_TRUE(t.client.of(np::cNotifyMapBye).empty());
    EXPECT_TRUE(t.world.actor(hen));
    t.run(1200);
    EXPECT_FALSE(t.client.of(np::cNotifyMapBye).empty());
    EXPECT_FALSE(t.world.actor(hen));
}

// The script pushes of a type got so far, their data decoded.
std::vector<platform::Json> pushes(const Client& c, const std::string& type) {
    std::vector<platform::Json> out;
    for (auto b : c.of(np::cNotifyPushLuaTable))
        if (b.readString() == type) out.push_back(platform::decodeJson(b.readString()).value_or(nullptr));
    return out;
}

// The "openPanel" pushes of one screen.
std::vector<platform::Json> opens(const Client& c, const std::string& name) {
    std::vector<platform::Json> out;
    for (const auto& d : pushes(c, "openPanel"))
        if (d.is_object() && d.value("name", "") == name) out.push_back(d);
    return out;
}

TEST(LiveWorld, TheDemoDungeonOpensItsBoardCountsItsKillsRewardsAndLetsTheRoleOut) {
    // Three demons and their leader stand within reach 2 of the tile (3, 11) where the role
    // arrives, and 20 HP fall to one blow. So the role can clear the dungeon without walking.
    Live w(R"({"name": "恶魔", "map": "fuben", "hp": 20, "hit": [1, 1], "exp": 5, "gold": [0, 0], "respawnMs": 600000,
               "at": [[4, 11], [5, 12], [4, 10]]},
              {"name": "恶魔首领", "map": "fuben", "boss": true, "hp": 20, "hit": [1, 1], "exp": 150000, "gold": [0, 0],
               "respawnMs": 600000, "at": [[5, 10]]})");
    auto router = std::make_shared<testserver::script::Router>();
    // The overlays are tied to both the world and the living world, and the router then serves
    // this server's script requests. Both steps come before the role enters, so that the map
    // change is seen.
    testserver::script::installOverlays(*router, w.world, *w.live);
    testserver::script::serve(w.server, router);
    w.enter(20, 12);
    ASSERT_TRUE(w.until([&] { return !w.client.of(np::cNotifyMapEnter).empty(); }));
    w.world.changeMap(*w.server.session(), "fuben", 3, 11);
    ASSERT_TRUE(w.until([&] { return !opens(w.client, "Miniboard_fuben").empty(); }));
    const platform::Json open = opens(w.client, "Miniboard_fuben").front();
    EXPECT_EQ(open.value("name", ""), "Miniboard_fuben");
    EXPECT_EQ(open["event"]["nums"], testserver::script::dungeonCounters(0, 0));
    EXPECT_EQ(open["event"].value("needexit", 0), 1);
    // Kill everything in reach; each death updates the counters.
    std::vector<uint32_t> mobs;
    // The ore is also of the monster type, so it is left out by its name. What remains must be the
    // four that count as kills.
    for (const auto& [id, a] : w.world.actors())
        if (a.type == native::GHOST_MONSTER && a.map == "fuben" && a.name != testserver::script::kOre) mobs.push_back(id);
    ASSERT_EQ(mobs.size(), 4u);
    for (uint32_t id : mobs) {
        w.attack(id);
        // Waiting until the actor is gone, not just until it dies, keeps the kills one after the
        // other.
        ASSERT_TRUE(w.until([&] { return !w.world.actor(id); })) << id;
    }
    ASSERT_TRUE(w.until([&] { return pushes(w.client, "Miniboard_fuben").size() >= 5; }));
    const auto board = pushes(w.client, "Miniboard_fuben");
    // Four kills give four pushes, and the fourth stands at three demons and one leader. The award
    // follows as the fifth push of the same board.
    EXPECT_EQ(board[3]["nums"], testserver::script::dungeonCounters(3, 1));
    EXPECT_EQ(board[4].value("cmd", ""), "showAward");
    const auto opened = opens(w.client, "Panel_levelup");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["event"].value("exp", 0), testserver::script::kClearExp);
    EXPECT_GT(opened[0]["event"].value("dlv", 0), 1);
    // The boss's large gain, then the reward's change of the level-up flag.
    std::vector<std::pair<int32_t, int32_t>> gains;
    for (auto b : w.client.of(np::cNotifyExpChange)) {
        b.readDouble();
        b.readDouble();
        const int32_t change = b.readInt();
        gains.emplace_back(change, b.readInt());
    }
    ASSERT_GE(gains.size(), 2u);
    // The leader's own experience comes just before the reward, which holds because the leader is
    // the last one killed. Its flag is 0; the reward's gain carries the flag that sets it apart.
    EXPECT_EQ(gains[gains.size() - 2], std::make_pair(int32_t(150000), int32_t(0)));
    EXPECT_EQ(gains.back(), std::make_pair(int32_t(testserver::script::kClearExp), int32_t(testserver::script::kClearFlag)));
    // The ore in the corner answers an attack with the gathering bar.
    uint32_t ore = 0;
    for (const auto& [id, a] : w.world.actors())
        if (a.name == testserver::script::kOre) ore = id;
    ASSERT_NE(ore, 0u);
    // The role is set one tile beside the ore, because an attack needs its target within reach.
    w.world.changeMap(*w.server.session(), "fuben", testserver::script::kOreX - 1, testserver::script::kOreY);
    w.attack(ore);
    ASSERT_TRUE(w.until([&] { return !w.client.of(np::cNotifyShowProgressBar).empty(); }));
    auto bar = w.client.of(np::cNotifyShowProgressBar).front();
    EXPECT_EQ(bar.readInt(), testserver::script::kOreSeconds);
    EXPECT_EQ(bar.readString(), "正在采集矿石...");
    EXPECT_TRUE(w.world.actor(ore)) << "gathered, not fought";
    // The exit button leads back to the village and the board closes.
    auto& req = w.client.request(np::cReqPushLuaTable);
    // A script request is the name of an entry followed by its JSON, the same form the client's
    // panels send.
    req.writeString("newgui.MiniBoardFuben.onPanelData");
    req.writeString(R"({"actionid":"exit"})");
    w.client.send();
    ASSERT_TRUE(w.until([&] { return w.world.role(*w.server.session())->map == "novice"; }));
    bool closed = false;
    for (const auto& d : pushes(w.client, "closePanel")) closed = closed || d.value("name", "") == "Miniboard_fuben";
    EXPECT_TRUE(closed);
}

// The challenge arrives as a script request, as from the tower's panel. It must move the role,
// open the board there and close the panel it came from.
TEST(LiveWorld, TheTowersChallengeLeadsOntoItsMapWithTheInspireBoard) {
    Live w(R"({"name": "鸡", "map": "novice", "hp": 20, "hit": [1, 1], "exp": 5, "gold": [0, 0], "at": [[2, 2]]})");
    auto router = std::make_shared<testserver::script::Router>();
    testserver::script::installTower(*router, w.world);
    testserver::script::serve(w.server, router);
    w.enter(20, 12);
    ASSERT_TRUE(w.until([&] { return !w.client.of(np::cNotifyMapEnter).empty(); }));
    auto& req = w.client.request(np::cReqPushLuaTable);
    req.writeString(testserver::script::kTowerEntry);
    req.writeString(R"({"cmd":"chuangta"})");
    w.client.send();
    ASSERT_TRUE(w.until([&] { return w.world.role(*w.server.session())->map == testserver::script::kTowerMap; }));
    ASSERT_TRUE(w.until([&] { return !opens(w.client, "Panel_guwu").empty(); }));
    const platform::Json board = opens(w.client, "Panel_guwu").front()["event"];
    // The board is compared with the data of a fresh ledger, so nothing from elsewhere may have
    // counted as inspiration yet.
    EXPECT_EQ(board, testserver::script::inspireData(testserver::script::TowerLedger{}));
    bool closed = false;
    for (const auto& d : pushes(w.client, "closePanel")) closed = closed || d.value("name", "") == "Panel_zhenyuanta";
    EXPECT_TRUE(closed);
    // At the top of the tower there is nothing left to challenge: the role stays.
    testserver::script::towerLedger(*router, w.server.session()->number()).curCeng = 5;
    // The role goes back to the village first. Staying there is then a visible result, which it
    // would not be on the tower's map.
    w.world.changeMap(*w.server.session(), "novice", 20, 12);
    auto& again = w.client.request(np::cReqPushLuaTable);
    again.writeString(testserver::script::kTowerEntry);
    again.writeString(R"({"cmd":"chuangta"})");
    w.client.send();
    w.run(1000);
    EXPECT_EQ(w.world.role(*w.server.session())->map, "novice");
}

// An escort started puts a cart of the grade drawn beside the role, seen by its client; a claim
// takes it away and starts the next escort at the lowest grade.
TEST(LiveWorld, AnEscortPutsACartOfTheDrawnGradeBesideTheRole) {
    namespace ts = testserver::script;
    // The hen is far from the role and just fills the world; the cart is the one actor of its
    // type.
    Live w(R"({"name": "鸡", "map": "novice", "hp": 20, "hit": [1, 1], "exp": 5, "gold": [0, 0], "at": [[2, 2]]})");
    auto router = std::make_shared<ts::Router>();
    ts::addScriptAreas(*router);
    ts::installEscort(*router, w.world);
    ts::serve(w.server, router);
    w.enter(20, 12);
    ASSERT_TRUE(w.until([&] { return !w.client.of(np::cNotifyMapEnter).empty(); }));
    const int session = w.server.session()->number();
    // The grade is set in the ledger beforehand, so the cart's level and look can be compared with
    // a known value instead of a drawn one.
    ts::escortLedger(*router, session).level = 3;
    auto send = [&](const char* cmd) {
        auto& req = w.client.request(np::cReqPushLuaTable);
        req.writeString(ts::kEscortEntry);
        req.writeString(std::string(R"({"cmd":")") + cmd + R"("})");
        w.client.send();
    };
    // Searches anew at every call and gives null when there is no cart. The pointer is not kept,
    // since the claim removes the actor it points to.
    auto cart = [&]() -> const testserver::World::Actor* {
        for (const auto& [id, a] : w.world.actors())
            if (a.type == native::GHOST_DART) return &a;
        return nullptr;
    };
    send("startEscort");
    ASSERT_TRUE(w.until([&] { return cart() != nullptr; }));
    EXPECT_EQ(cart()->level, 3);
    EXPECT_EQ(cart()->look, ts::cartLook(3));
    EXPECT_EQ(cart()->name, "我的镖车");
    EXPECT_EQ(cart()->map, "novice");
    // The role stands at x 20 and the cart is looked for around 22, so any column from 20 to 24
    // passes.
    EXPECT_LE(std::abs(cart()->x - 22), 2);
    const uint32_t cartId = cart()->id;
    // The actor in the world is one thing and the client hearing of it another. The meet must
    // carry the cart's id and its type.
    ASSERT_TRUE(w.until([&] {
        for (auto m : w.client.of(np::cNotifyMapMeet))
            if (uint32_t(m.readInt()) == cartId && m.readShort() == native::GHOST_DART) return true;
        return false;
    }));
    EXPECT_EQ(ts::escortLedger(*router, session).status, 1);
    // The escort counts as done when it starts, not when its reward is claimed.
    EXPECT_EQ(ts::escortLedger(*router, session).done, 1);
    // Continuing keeps the one cart; the claim removes it.
    send("continueEscort");
    w.run(500);
    int carts = 0;
    for (const auto& [id, a] : w.world.actors()) carts += a.type == native::GHOST_DART;
    // A second cart would mean that continuing had started the escort over.
    EXPECT_EQ(carts, 1);
    send("reqNextLingqu");
    ASSERT_TRUE(w.until([&] { return cart() == nullptr; }));
    // The claim ends the escort and sets the grade back to 1, so the 3 set above does not carry
    // over.
    EXPECT_EQ(ts::escortLedger(*router, session).status, 0);
    EXPECT_EQ(ts::escortLedger(*router, session).level, 1);
    ASSERT_TRUE(w.until([&] {
        for (auto m : w.client.of(np::cNotifyMapBye))
            if (uint32_t(m.readInt()) == cartId) return true;
        return false;
    }));
}

// Bytes the program has allocated and not freed. The two branches measure differently, so figures
// are compared within one run and not between builds.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// One short session of a returning account: sign in, list, create the role the first time, enter,
// send that many server-script requests, leave.
void shortSession(testserver::GameServer& server, const std::string& account, bool create, int scripts = 0) {
    Client c;
    // The pump refers to the client of this call. Every session sets its own before it connects,
    // so the server does not poll the client of an earlier one.
    server.setPump([&] { c.socket.poll(); });
    // A failed ASSERT leaves this function but not the test that called it. The measuring loops
    // therefore check for a fatal failure after every session.
    ASSERT_TRUE(c.connect(server));
    auto& auth = c.request(np::cReqAuthenticate);
    auth.writeInt(101);
    auth.writeString(account);
    auth.writeInt(0);
    auth.writeInt(11);
    c.send();
    if (create) {
        auto& r = c.request(np::cReqCreateCharacter);
        r.writeString("R" + account);
        r.writeInt(100);
        r.writeInt(200);
        r.writeString("");
        c.send();
        // The role must exist before the list is asked for, because exactly one role is expected
        // in it.
        ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cResCreateCharacter).empty(); }));
    }
    c.request(np::cReqListCharacter);
    c.send();
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cResListCharacter).empty(); }));
    auto roles = c.of(np::cResListCharacter)[0];
    roles.readInt();  // the limit
    ASSERT_EQ(roles.readInt(), 1);
    roles.getValues("iiii");
    // The seed comes with the list and has to be sent back with the name to enter, so the list
    // cannot be skipped even for a known role.
    const std::string name = roles.readString(), seed = roles.readString();
    auto& enter = c.request(np::cReqEnterGame);
    enter.writeString(name);
    enter.writeString(seed);
    c.send();
    ASSERT_TRUE(server.pumpUntil([&] { return !c.of(np::cNotifyMapEnter).empty(); }));
    // The requests so far are counted first, and the wait below adds the number of scripts to
    // that. With none to send it is fulfilled at once.
    const size_t asked = server.session()->requestsReceived();
    for (int k = 0; k < scripts; ++k) {
        auto& r = c.request(np::cReqPushLuaTable);
        r.writeString("newgui.PanelBag.onPanelData");
        // Each request carries 200 characters of padding. Kept on the server, 20 requests in each
        // of 100 sessions would come to about 400000 bytes, far over the 100 KB the test allows.
        r.writeString(R"({"cmd":"sort","note":")" + std::string(200, 'x') + "\"}");
        c.send();
    }
    ASSERT_TRUE(server.pumpUntil([&] { return server.session()->requestsReceived() >= asked + size_t(scripts); }));
    c.socket.stopSocket();
    // The server must have noticed the end of the session before the next one starts or the memory
    // is measured.
    ASSERT_TRUE(server.waitForClose());
}

TEST(PlaySessions, TwoHundredShortSessionsLeaveTheServersMemoryWhereItWas) {
    platform::ScopedManualClock clock{1000};
    testserver::GameServer server;
    server.setResDir(testenv::sourceDir() + "/res");
    testserver::installPlayScript(server);
    // Warm up: every account has its role and every map is loaded.
    for (int k = 0; k < 5; ++k) shortSession(server, "acc" + std::to_string(k), true);
    // After the five that create roles, twenty returning sessions let buffers and tables reach
    // their usual size. Growth from first use then lies before the first measurement.
    for (int k = 0; k < 20; ++k) shortSession(server, "acc" + std::to_string(k % 5), false);
    const size_t before = heapInUse();
    for (int k = 0; k < 200; ++k) {
        shortSession(server, "acc" + std::to_string(k % 5), false);
        if (::testing::Test::HasFatalFailure()) return;
    }
    const size_t after = heapInUse();
    // A closed session keeps only its small record (number and counters), well under 1 KB.
    EXPECT_LT(after, before + 200 * 1024) << "before " << before << ", after " << after;
    // 5 + 20 + 200 sessions: the count covers closed ones too.
    EXPECT_EQ(server.sessionCount(), 225u);
}

// Sessions that also ask the server scripts things leave nothing of it behind either.
TEST(PlaySessions, SessionsWithScriptRequestsLeaveTheServersMemoryWhereItWas) {
    platform::ScopedManualClock clock{1000};
    testserver::GameServer server;
    server.setResDir(testenv::sourceDir() + "/res");
    testserver::installPlayScript(server);
    // The warm-up sends scripts as well, so that what the script areas set up at first use is
    // already there when the first measurement is taken.
    for (int k = 0; k < 5; ++k) shortSession(server, "acc" + std::to_string(k), true, 20);
    for (int k = 0; k < 20; ++k) shortSession(server, "acc" + std::to_string(k % 5), false, 20);
    const size_t before = heapInUse();
    for (int k = 0; k < 100; ++k) {
        shortSession(server, "acc" + std::to_string(k % 5), false, 20);
        if (::testing::Test::HasFatalFailure()) return;
    }
    const size_t after = heapInUse();
    // Again 1 KB per session, now with 20 requests in each.
    EXPECT_LT(after, before + 100 * 1024) << "before " << before << ", after " << after;
}

}  // namespace

namespace {

TEST(LiveWorld, DemoPlayersTalkAnswerWhispersAndShowTheirEquipment) {
    Live t(R"({"name": "鸡", "map": "novice", "look": 3002, "hp": 5, "hit": [1, 1], "at": [[30, 30]]})", {},
           R"("players": [{"name": "龙城少主", "map": "novice", "x": 10, "y": 13, "job": 101, "gender": 201, "vip": 3,
               "guild": "龙门", "chat": "一起打魔龙？", "chatMs": 2000, "reply": "马上到", "level": 45,
               "power": 12800, "wing": 3, "worn": [[-4, 10001], [-6, 30031]]}])");
    // The social state is installed first because the player talk is given a reference to it.
    auto talk = testserver::social::install(t.server);
    testserver::installPlayerTalk(t.server, t.world, t.live->data(), *talk);
    t.enter(9, 14);
    // A line on the world channel now and then, with the chat prefix of his VIP level.
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyWorldChat).empty(); }, 5000));
    auto line = t.client.of(np::cNotifyWorldChat).front();
    line.readUInt();
    EXPECT_EQ(line.readString(), "龙城少主");
    // The prefix is 100 plus the VIP level, 103 for VIP 3; the role's own whisper below goes out
    // with 100.
    EXPECT_EQ(line.readString(), "103||一起打魔龙？");
    // A whisper: the own echo, then his answer.
    auto& whisper = t.client.request(np::cReqPrivateChat);
    whisper.writeString("龙城少主");
    whisper.writeString("100||在吗");
    whisper.writeString("");
    whisper.writeShort(0);
    t.client.send();
    ASSERT_TRUE(t.until([&] { return !t.client.of(np::cNotifyPrivateChat).empty(); }));
    // The echo to the sender and the answer are different messages. The answer is waited for, and
    // by then exactly one echo must have come.
    EXPECT_EQ(t.client.of(np::cResPrivateChat).size(), 1u);
    auto answer = t.client.of(np::cNotifyPrivateChat).front();
    answer.readUInt();
    EXPECT_EQ(answer.readString(), "龙城少主");
    EXPECT_EQ(answer.readString(), "103||马上到");
    // His summary and worn items; a name that is nobody gets no answer.
    for (const char* who : {"无名", "龙城少主"}) {
        t.client.request(np::cReqInfoPlayer).writeString(who);
        t.client.send();
    }
    // He wears two pieces, each told in its own message. The unknown name was asked first, so an
    // answer to it would have come by now, and the single summary below shows that there was none.
    ASSERT_TRUE(t.until([&] { return t.client.of(np::cNotifyInfoItemChange).size() == 2; }));
    ASSERT_EQ(t.client.of(np::cResInfoPlayer).size(), 1u);
    auto info = t.client.of(np::cResInfoPlayer).front();
    info.readInt();
    EXPECT_EQ(info.readString(), "龙城少主");
    info.readString();
    EXPECT_EQ(info.readString(), "龙门");
    info.readString();
    // From here the numbers follow the world text: gender, power, level 45 and VIP 3, one field
    // read past, then the wing stage and the job.
    EXPECT_EQ(info.readInt(), 201);
    EXPECT_EQ(info.readInt(), 12800);
    EXPECT_EQ(info.readInt(), 45);
    EXPECT_EQ(info.readInt(), 3);
    info.readInt();
    EXPECT_EQ(info.readInt(), 3) << "wing stage";
    EXPECT_EQ(info.readInt(), 101);
    std::vector<std::pair<int, int>> worn;
    for (auto m : t.client.of(np::cNotifyInfoItemChange)) {
        m.readUInt();
        // The position is read before the call so that it cannot change places with the type. Worn
        // items use negative positions, here -4 and -6.
        const int pos = m.readInt();
        worn.emplace_back(pos, m.readInt());
    }
    EXPECT_EQ(worn, (std::vector<std::pair<int, int>>{{-4, 10001}, {-6, 30031}}));
}

}  // namespace

