/*
 * Drives the game scene inside a live session and checks what it does to the role, the actors, the
 * server requests and the client's events. All tests but the frame-rate one enter the scene, then
 * step time, raise events or tap screen points. Results are read from the scene's state, the role,
 * the actor manager, the recorded socket and the recorded events. Listeners have to be added
 * before the step or event they should record. Time stands still until a test steps or advances
 * it, so delays can be checked just before and just after they end.
 */
#include "WorldFixture.h"

#include <climits>
#include <utility>

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "app/services/Exits.h"
#include "app/services/Scenes.h"
#include "app/ui/Com_prompt.h"
#include "engine/Scene.h"
#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "native/map/MapFormat.h"
#include "SourceDir.h"

namespace {

// Holds the entered view, so it outlives leave() until the next enter() replaces it.
struct SceneTest : worldtest::Fixture {
    std::shared_ptr<services::SceneView> view;
    engine::Node* game = nullptr;

    // Returns nothing because the ASSERT_ macros need a void function. A failed one ends enter()
    // and is recorded as a fatal failure; it does not return from the calling test.
    void enter() {
        view = enterGameScene();
        ASSERT_TRUE(view);
        game = view->getParent();
        ASSERT_TRUE(session->mainIsInGame);
    }
    // Running an empty scene in place of the game scene is what makes it leave.
    void leave() { engine::director().runWithScene(engine::Scene::create()); }
    // A screen point on the actor's figure.
    engine::Vec2 on(uint32_t id) {
        // The actor needs a view, which put() makes. The point lies 2 units above the view's
        // origin, turned into world coordinates as a tap would carry them.
        native::PixesGhost* v = ghosts().getPixesGhostByID(id);
        return v->convertToWorldSpace(engine::Vec2{0, 2});
    }
    // The scene's script commands (the skill wheel's own request at entry carries no `cmd`).
    std::vector<std::string> scriptCmds() {
        // Joins the entry and the payload's `cmd` with a blank, as in "player.onPanelData
        // afterEnterGame". Requests without a `cmd` are left out, so they do not disturb the exact
        // lists the tests compare.
        std::vector<std::string> out;
        for (auto& [entry, payload] : scriptRequests()) {
            const platform::Json body = platform::Json::parse(payload);
            if (body.contains("cmd")) out.push_back(entry + " " + body.value("cmd", ""));
        }
        return out;
    }
};

// The top bar asks the server for its buttons and count-down as soon as the main screen opens.
const std::vector<std::string> kTopBarAsks{"newgui.MinitopManager.onPanelData reqHideBtns",
                                           "newgui.MinitopManager.onPanelData reqTimedCount"};

TEST_F(SceneTest, EntrySequenceWithItsOneSecondAndOnePointTwoSecondSteps) {
    // Listening starts before the entry, so that none of its events is missed.
    listen({Notify::EVENT_POP_ALERT, Notify::EVENT_FRESH_NPC_FLAG});
    for (int i = 0; i < 3; ++i) {
        NetMail m;
        m.seed = i;
        net().lasting().mails.push_back(m);
    }
    // Two NPCs and a monster: the flag events at the end must name 40 and 41 and leave out 42.
    put(40, native::GHOST_NPC);
    put(41, native::GHOST_NPC);
    put(42, native::GHOST_MONSTER);
    enter();
    ASSERT_TRUE(world::liveLayers() && world::liveLayers()->started());
    EXPECT_EQ(world::liveLayers()->root()->getLocalZOrder(), 10);
    EXPECT_TRUE(scene().state().destlayer.lock());
    // The steps add up to 0.95, 1.05, 1.15 and 1.25 seconds, which puts a check on either side of
    // the delays of 1.0 and 1.2 seconds.
    step(0.95);
    EXPECT_EQ(scriptCmds(), kTopBarAsks) << "only the top bar's opening requests";
    EXPECT_TRUE(events.empty());
    step(0.1);
    std::vector<std::string> entered = kTopBarAsks;
    entered.push_back("player.onPanelData afterEnterGame");
    EXPECT_EQ(scriptCmds(), entered);
    ASSERT_EQ(eventNames(), std::vector<std::string>{"EVENT_POP_ALERT"}) << "one notice for three unread mails";
    EXPECT_EQ(events[0].second["params"]["mType"], "mail");
    step(0.1);
    EXPECT_EQ(events.size(), 1u);
    step(0.1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].second["srcid"], 40);
    EXPECT_EQ(events[2].second["srcid"], 41);
    // At 60 frames a second, 57 + 6 + 6 + 6 = 75 frames have run since the entry.
    EXPECT_GT(game::vars().ClockTick, 60u);
}

TEST_F(SceneTest, LeavingEarlyCancelsTheDelaysAndTearsDown) {
    listen({Notify::EVENT_POP_ALERT, Notify::EVENT_FRESH_NPC_FLAG});
    net().lasting().mails.push_back(NetMail{});
    put(40, native::GHOST_NPC);
    put(7, native::GHOST_THIS);
    enter();
    role()._aimGhostID = 40;
    // Leaves before the first delay of one second is over, so both delayed steps are still
    // waiting.
    step(0.5);
    leave();
    EXPECT_FALSE(session->mainIsInGame);
    // Leaving clears the aim, the actor records and their views, so nothing of the old scene is
    // found by the next one.
    EXPECT_EQ(role()._aimGhostID, 0u);
    EXPECT_EQ(cc().ghostCount(), 0u);
    EXPECT_EQ(ghosts().viewCount(), 0u);
    // Brings the time since the entry to 1.5 seconds, past both delays, so a step that had not
    // been cancelled would show here.
    step(1.0);
    EXPECT_EQ(scriptCmds(), kTopBarAsks) << "nothing after the top bar's opening requests";
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneTest, MailsAllReadAndTakenRaiseNoNotice) {
    listen({Notify::EVENT_POP_ALERT});
    NetMail m;
    // Both flags are set: the mail has been opened and its contents taken.
    m.isOpen = m.isReceive = true;
    net().lasting().mails.push_back(m);
    enter();
    step(1.05);
    // The request of the one-second step still goes out; only the mail notice is left out.
    EXPECT_EQ(scriptCmds().size(), kTopBarAsks.size() + 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneTest, AdaptiveFrameRateOverSixtyFrameWindows) {
    struct Case {
        int target;
        double measuredFps;
        // A window moves the target by one frame at most. 40.75 is 2.25 below 43 and lowers it to
        // 42, while 41 is 2 below and leaves it. 50 raises it to 44. The target does not fall
        // below 30 or rise above 60: 30 stays at a measured 20, and 60 stays at 90.
        int after;
    } cases[] = {{43, 30, 42}, {43, 40.75, 42}, {43, 43, 43}, {43, 41, 43}, {43, 50, 44}, {30, 20, 30}, {60, 90, 60}};
    // The director's measure, provided in the session.
    struct Measure : UISceneGame::FrameMeasure {
        std::optional<double> spf;
        std::optional<double> secondsPerFrame() override { return spf; }
    } measure;
    // The token is declared after the measure, so it is destroyed first and the session is not
    // left with a pointer to a dead object.
    auto token = session->provided().provide<UISceneGame::FrameMeasure>(&measure);
    for (const Case& c : cases) {
        // Set by hand because this test enters no scene, and onFrame() counts nothing while it is
        // false.
        session->mainIsInGame = true;
        scene().initVar();
        config::set_fps(c.target);
        measure.spf = 1.0 / c.measuredFps;
        // The 59 calls stay inside the window; the 60th closes it, adjusts the target and sets the
        // counter back to 0.
        for (int i = 0; i < 59; ++i) scene().onFrame();
        EXPECT_EQ(config::vars().CONFIG_FPS, c.target) << "no change inside a window";
        scene().onFrame();
        EXPECT_EQ(config::vars().CONFIG_FPS, c.after) << c.target << " at " << c.measuredFps;
        EXPECT_EQ(scene().state().ticknum, 0);
    }
    // Without the measuring call nothing is counted.
    const uint64_t ticks = game::vars().ClockTick;
    measure.spf.reset();
    scene().onFrame();
    EXPECT_EQ(game::vars().ClockTick, ticks);
    // Out of the game nothing is counted either.
    measure.spf = 0.01;
    session->mainIsInGame = false;
    scene().onFrame();
    EXPECT_EQ(game::vars().ClockTick, ticks);
}

TEST_F(SceneTest, SocketErrorInTheGameShowsTheAlertWhoseButtonsLeadToRelogin) {
    // Both buttons lead to the same relogin. The second round enters again, because the first one
    // ended by reloading the session.
    for (const bool ok : {true, false}) {
        enter();
        // Taken anew in each round, as the count goes on from the reload before.
        const int reloads = session->reloadCount();
        // Raised through the native event registry, so the path from the native layer to the alert
        // is covered without a real socket failing.
        registry().raise(native::NativeEvent::SOCKET_ERROR, {int64_t(10054)});
        EXPECT_EQ(session->reloadCount(), reloads) << "the player is told first";
        ASSERT_NE(Com_prompt::box(), nullptr);
        // A box without a parent would exist but not be on the screen.
        ASSERT_NE(Com_prompt::box()->getParent(), nullptr);
        ASSERT_NE(Com_prompt::message(), nullptr);
        EXPECT_NE(Com_prompt::message()->getString().find(UISceneGame::kConnectionLost), std::string::npos);
        auto* button = engine::ui::Widget::seekWidgetByName(Com_prompt::box(), ok ? "btn_ok" : "btn_cancel");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->doClickEventListener());
        EXPECT_EQ(session->reloadCount(), reloads + 1);
    }
}

TEST_F(SceneTest, PlatformLogoutLeadsToRelogin) {
    enter();
    // Stands in for the session's own way out: it counts the relogins, so no reload happens in
    // this test, and it fails on a return to the role choice.
    struct Exits : services::Exits {
        int relogins = 0;
        void exitToRelogin() override { ++relogins; }
        void exitToReSelect() override { ADD_FAILURE() << "not a role choice"; }
    } exits;
    auto token = session->provided().provide<services::Exits>(&exits);
    net().DispatchEvent(Notify::EVENT_PLATFORM_LOGOUT);
    EXPECT_EQ(exits.relogins, 1);
}

TEST_F(SceneTest, TapPreference) {
    enum Want { Npc, Item, Monster, Player, Other, Attack, None };
    struct Case {
        const char* what;
        std::vector<int> types;  // actors on the tapped tile, ids 50, 51, ...
        int aimIndex;            // -1: no aim
        Want want;
    } cases[] = {
        {"NPC over a monster", {native::GHOST_MONSTER, native::GHOST_NPC}, -1, Npc},
        {"item under a monster that is not the aim", {native::GHOST_MONSTER, native::GHOST_ITEM}, -1, Item},
        {"monster before player", {native::GHOST_PLAYER, native::GHOST_MONSTER}, -1, Monster},
        {"player alone", {native::GHOST_PLAYER}, -1, Player},
        {"any other actor", {native::GHOST_SLAVE}, -1, Other},
        {"second tap on the aimed monster", {native::GHOST_MONSTER, native::GHOST_ITEM}, 0, Attack},
        {"nothing", {}, -1, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the selection, then the views, then the records, so a case does not see the
        // actors of the one before. TearDown() clears views and records in the same order.
        ghosts().selectSomeOne(0);
        native::CCGhostManager::getInstance().remAllPixesGhost();
        cc().remAllNetGhost();
        enter();
        // The own actor stands on the tile next to the tapped one, (10, 11) beside (10, 10).
        put(7, native::GHOST_THIS, 10, 11);
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < c.types.size(); ++i) {
            ids.push_back(uint32_t(50 + i));
            put(ids.back(), c.types[i], 10, 10);
        }
        role().initVar();
        role().updateAttr();
        clock->advance(1000);  // past the public cool-down that starts with the network client
        // Setting the aim directly stands for a first tap, which makes the tap below the second
        // one.
        if (c.aimIndex >= 0) role()._aimGhostID = ids[size_t(c.aimIndex)];
        // The attack case checks for exactly one more queued action than before the tap.
        const size_t queued = ghosts().getMainAvatar()->queuedActions();
        // The tap lands on the first actor's figure, whichever one is wanted. In the first case
        // that is monster 50, yet NPC 51 on the same tile must be chosen, so the kind decides and
        // not the figure hit. Without actors the point is just an empty spot.
        const engine::Vec2 p = ids.empty() ? engine::Vec2{1, 1} : on(ids.front());
        const bool used = scene().handleGhostsTouched(p);
        // The result tells whether the tap was used up by an actor; it is false just for the case
        // with no actor.
        EXPECT_EQ(used, c.want != None);
        auto idOf = [&](int type) {
            for (size_t i = 0; i < c.types.size(); ++i)
                if (c.types[i] == type) return ids[i];
            // 0 stands for no actor, the same value the role uses for no aim.
            return 0u;
        };
        switch (c.want) {
            case Npc:
                EXPECT_EQ(ghosts().selectedId(), idOf(native::GHOST_NPC));
                EXPECT_EQ(role()._aimGhostID, 0u) << "nothing is attacked";
                break;
            case Item:
                EXPECT_TRUE(role()._move2Pick);
                // An empty target reads as 0 here, which no actor of the case has, so it fails the
                // comparison.
                EXPECT_EQ(role()._targetItemId.value_or(0), idOf(native::GHOST_ITEM));
                EXPECT_EQ(role()._aimGhostID, 0u) << "the monster is not selected";
                break;
            case Monster:
                EXPECT_EQ(role()._aimGhostID, idOf(native::GHOST_MONSTER));
                EXPECT_EQ(scene().state().ghostType, native::GHOST_MONSTER);
                break;
            case Player:
                EXPECT_EQ(role()._aimGhostID, idOf(native::GHOST_PLAYER));
                EXPECT_EQ(role()._lastAimID, idOf(native::GHOST_PLAYER));
                break;
            case Other: EXPECT_EQ(role()._aimGhostID, idOf(native::GHOST_SLAVE)); break;
            case Attack:
                EXPECT_EQ(ghosts().getMainAvatar()->queuedActions(), queued + 1) << "one attack on the aim";
                // The item under the aimed monster is not picked up: on a second tap the attack
                // comes before the item.
                EXPECT_FALSE(role()._move2Pick);
                break;
            case None: break;
        }
        // Each case ends its scene, so the next enter() starts with a new one.
        leave();
    }
}

TEST_F(SceneTest, RingsMoveBetweenSelectionsAndTheLockClearsOnAnotherPlayer) {
    enter();
    put(7, native::GHOST_THIS, 2, 2);
    put(60, native::GHOST_NPC, 8, 8);
    put(61, native::GHOST_NPC, 12, 8);
    put(62, native::GHOST_MONSTER, 8, 12);
    put(63, native::GHOST_PLAYER, 14, 14);
    // The ring's art may be missing in a test run; selectTab names who carries one.
    auto ring = [&](uint32_t id) { return scene().state().selectNpc == id || scene().state().selectOth == id; };
    ghosts().selectSomeOne(60);
    EXPECT_TRUE(ring(60));
    // Both actors are NPCs, so the ring has to leave 60 when 61 is chosen; the monster after them
    // also becomes the aim.
    ghosts().selectSomeOne(61);
    EXPECT_FALSE(ring(60));
    EXPECT_TRUE(ring(61));
    ghosts().selectSomeOne(62);
    EXPECT_TRUE(ring(62));
    EXPECT_EQ(role()._aimGhostID, 62u);
    // 99 is locked although no such actor is in view. Tapping player 63 must still clear the lock,
    // since 63 is not the locked one.
    role()._lockTargetID = 99;
    scene().handleGhostsTouched(on(63));
    EXPECT_EQ(role()._lockTargetID, 0u);
    EXPECT_FALSE(ring(62)) << "the other actor's ring moved to the player";
    EXPECT_TRUE(ring(63));
    EXPECT_EQ(scene().state().mCurObject, 63u);
    // Selecting the shown player again leaves the frame alone; after setCurObject(0) it opens again.
    scene().showUIPlayer(63);
    EXPECT_EQ(scene().state().mCurObject, 63u);
    // With the shown player set to 0, the next call counts as a new player, even for the same id.
    scene().setCurObject(0);
    scene().showUIPlayer(63);
    EXPECT_EQ(scene().state().mCurObject, 63u);
}

TEST_F(SceneTest, GroundTapsWalkAndKeepThreeClickMarks) {
    // Walking needs real ground, so the map is loaded from the source folder, and the client's map
    // id is set to match it.
    cc().setMap(native::mapfile::load(testenv::sourceDir() + "/res/map", "novice"));
    ASSERT_TRUE(cc().getMap());
    net().state().mNetMap.mMapID = "novice";
    enter();
    put(7, native::GHOST_THIS, 20, 12);
    ghosts().getMainAvatar()->placeAt({20, 12}, 4);
    role().updateAttr();
    // Four taps against a limit of three marks, at 100, 148, 196 and 244 units right of the
    // figure. The fourth must push out an older mark, so the size is checked after every tap.
    for (int i = 0; i < 4; ++i) {
        // A few tiles right of the own figure.
        const engine::Vec2 p = ghosts().getMainAvatar()->convertToWorldSpace(engine::Vec2{float(100 + 48 * i), 0});
        Event e(Notify::EVENT_MAP_TOUCHED, platform::Json{{"pos", {{"x", p.x}, {"y", p.y}}}});
        net().DispatchEvent(e);
        EXPECT_LE(scene().state().clickAnim.size(), 3u);
    }
    EXPECT_EQ(scene().state().clickAnim.size(), 3u);
    // The walk may be kept by the role or by the avatar, so either flag will do.
    EXPECT_TRUE(role()._autoMoving || ghosts().getMainAvatar()->autoMoving());
    // The marks remove themselves; 0.6 seconds after the last tap none is left.
    step(0.6);
    EXPECT_TRUE(scene().state().clickAnim.empty());
    // An event without a position does nothing.
    Event bad(Notify::EVENT_MAP_TOUCHED, platform::Json{{"pos", "x"}});
    // The position is a string where an object with x and y is expected; the handler has to ignore
    // it.
    net().DispatchEvent(bad);
    EXPECT_TRUE(scene().state().clickAnim.empty());
}

TEST_F(SceneTest, PanelPushesOfTheGameScene) {
    enter();
    // Listening starts after the entry, so that panels opened by the entry itself would not be
    // counted.
    listen({Notify::EVENT_OPEN_PANEL});
    // Data without a `panelName` opens nothing. With one, the push is passed on as an open event
    // that carries the name in `str`.
    net().DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, platform::Json{{"type", "PanelOne"}, {"data", platform::Json::object()}});
    EXPECT_TRUE(events.empty());
    net().DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, platform::Json{{"type", "PanelOne"}, {"data", {{"panelName", "Panel_bag"}}}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second["str"], "Panel_bag");
    // Set beforehand to show that the award push ends the download state as well as storing the
    // flag.
    game::vars().downLoading = true;
    net().DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, platform::Json{{"type", "LoadAward"}, {"data", "1"}});
    EXPECT_EQ(game::vars().isGetLoadAwarded, 1);
    EXPECT_FALSE(game::vars().downLoading);
    // Numbers and digits of any size clamp to the flag's range.
    const std::pair<platform::Json, int> flags[] = {
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {platform::Json(uint64_t{1} << 63), INT_MAX}, {4294967297LL, INT_MAX},
        {2.9, 2}, {"99999999999999999999", INT_MAX}, {"-4294967297", INT_MIN}, {" 12abc", 12},
    };
    // 4294967297 is 2^32 + 1, which would become 1 if it were simply cut to 32 bits; it has to
    // clamp to INT_MAX. 2.9 loses its fraction, and " 12abc" is read past the blank up to the
    // first letter, giving 12.
    for (const auto& [data, flag] : flags) {
        net().DispatchEvent(Notify::EVENT_PUSH_PANEL_DATA, platform::Json{{"type", "LoadAward"}, {"data", data}});
        EXPECT_EQ(game::vars().isGetLoadAwarded, flag) << data;
    }
}

}  // namespace

namespace {

TEST_F(SceneTest, SecondTapOnAFarMonsterWalksUpToItAndAttacks) {
    cc().setMap(native::mapfile::load(testenv::sourceDir() + "/res/map", "novice"));
    net().state().mNetMap.mMapID = "novice";
    enter();
    put(7, native::GHOST_THIS, 20, 12);
    ghosts().getMainAvatar()->placeAt({20, 12}, 2);
    put(80, native::GHOST_MONSTER, 24, 12);
    ghosts().getPixesGhostByID(80)->placeAt({24, 12}, 6);
    role().updateAttr();
    step(1.0);
    // Choosing the monster makes it the aim, so the tap that follows counts as the second one. At
    // four tiles away it starts a walk before the attack.
    ghosts().selectSomeOne(80);
    ASSERT_EQ(role()._aimGhostID, 80u);
    ASSERT_TRUE(scene().handleGhostsTouched(on(80)));
    EXPECT_EQ(role()._moveToNearAttack, 1);
    EXPECT_TRUE(ghosts().getMainAvatar()->autoMoving());
    // Counts recorded attack requests by the id in the first two bytes, high byte first. Messages
    // shorter than two bytes are skipped before they are read.
    auto attacks = [&] {
        size_t n = 0;
        for (const auto& b : socket->sent)
            if (b.size() >= 2 && uint16_t((b[0] << 8) | b[1]) == native::msg::cReqAttack) ++n;
        return n;
    };
    // Waits at most 600 frames, which is 10 seconds, and stops at the first attack. The count of
    // one then shows that this frame did not send two.
    for (int i = 0; i < 600 && attacks() == 0; ++i) step(1.0 / 60);
    EXPECT_EQ(attacks(), 1u) << "the walk ended next to the monster in one attack";
    // The flag is back to 0, so the finished walk does not lead to another attack.
    EXPECT_EQ(role()._moveToNearAttack, 0);
}

}  // namespace
