// The skill wheel's gestures on a small wheel of their own: swipes turn pages, drags switch the
// target, the nearby-players list chooses one; the game is a recorder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/SkillWheelGestures.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

namespace {

using engine::Vec2;
using engine::ui::Layout;
using engine::ui::Widget;
using namespace wheel;

// Twelve ring positions hold the slots, and positions 1 to 4 carry the current page. Each page
// moves a slot back by four, wrapping below 1: slot 5 on page 2 gets 5 - 4 = 1, slot 1 gets 1 - 4
// + 12 = 9.
TEST(WheelPages, RingPositionsPerPage) {
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(ringPosition(i, 1), i);
    EXPECT_EQ(ringPosition(5, 2), 1);
    EXPECT_EQ(ringPosition(8, 2), 4);
    EXPECT_EQ(ringPosition(1, 2), 9);
    EXPECT_EQ(ringPosition(12, 3), 4);
    EXPECT_EQ(ringPosition(1, 3), 5);
    // A turn passes through four neighbouring positions instead of jumping, and the path includes
    // its starting point. Forward runs downwards and wraps from 1 to 12; backward runs upwards and
    // wraps from 12 to 1.
    EXPECT_EQ(turnPath(1, true), (std::vector<int>{1, 12, 11, 10, 9}));
    EXPECT_EQ(turnPath(9, false), (std::vector<int>{9, 10, 11, 12, 1}));
}

TEST(WheelPages, SwipeBoundsAndLimits) {
    struct Case {
        Vec2 d;
        int page;
        std::optional<int> to;
    };
    // A swipe must exceed 40 points on an axis. Left or down asks for the next page and is tested
    // first; right or up asks for the previous one. Pages end at 1 and 3.
    const Case cases[] = {
        {{-40, 0}, 1, std::nullopt}, {{40, 0}, 2, std::nullopt},  {{0, -40}, 1, std::nullopt}, {{0, 40}, 2, std::nullopt},
        {{-41, 0}, 1, 2},            {{0, -41}, 2, 3},            {{41, 0}, 2, 1},             {{0, 41}, 3, 2},
        {{-41, 0}, 3, std::nullopt}, {{41, 0}, 1, std::nullopt},
        {{-50, 50}, 1, 2},           // left and up: the first test wins
        {{50, -50}, 1, 2},           // down and right: next page
        {{-50, 50}, 3, std::nullopt},  // the first test matched on page 3: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.d.x) + "," + std::to_string(c.d.y) + " page " + std::to_string(c.page));
        // A negative x is a swipe to the left and a negative y one downwards, since y grows
        // upwards here.
        EXPECT_EQ(swipeTo({100, 100}, {100 + c.d.x, 100 + c.d.y}, c.page), c.to);
    }
}

TEST(WheelHostiles, PerAttackMode) {
    // Id 4 appears in none of the maps below, so it shows how each mode treats a player about whom
    // nothing is known.
    const std::vector<uint32_t> all{1, 2, 3, 4};
    HostileFacts f;
    f.groupOf = {{1, 7}, {2, 8}};
    f.guildOf = {{1, "龙门"}, {2, "虎堂"}, {3, ""}};
    f.campOf = {{1, 1}, {2, 2}, {3, 0}};
    f.ownCamp = 1;
    using V = std::vector<uint32_t>;
    f.attackMode = Const::ATTACK_MODE_TYPE_ALL;
    // All and peace mode filter nobody out.
    EXPECT_EQ(hostileCandidates(all, f), all);
    f.attackMode = Const::ATTACK_MODE_TYPE_PEACE;
    EXPECT_EQ(hostileCandidates(all, f), all);
    f.attackMode = Const::ATTACK_MODE_TYPE_GROUP;
    for (int own : {0, 1}) {
        f.ownGroupId = own;
        // No value means that the mode cannot choose at all, which is different from an empty
        // list. The upper switch stays silent on the first and prompts on the second.
        EXPECT_EQ(hostileCandidates(all, f), std::nullopt);
    }
    f.ownGroupId = 7;
    // Only id 1 shares group 7. Players without a known group count as hostile.
    EXPECT_EQ(hostileCandidates(all, f), (V{2, 3, 4}));
    f.attackMode = Const::ATTACK_MODE_TYPE_GUILD;
    EXPECT_EQ(hostileCandidates(all, f), std::nullopt) << "own guild not received";
    f.ownGuild = "龙门";
    // As with groups, only the member of the own guild drops out; ids 3 and 4 stay.
    EXPECT_EQ(hostileCandidates(all, f), (V{2, 3, 4}));
    f.attackMode = Const::ATTACK_MODE_TYPE_TEAM;
    f.mapId = "v001";
    // Team mode depends on the map: on this one it gives no candidates whatever the camps are.
    EXPECT_EQ(hostileCandidates(all, f), std::nullopt);
    f.mapId = "smzc";
    // Camps work the other way round from groups and guilds: only a known, different camp is
    // hostile. Id 3 with camp 0 and id 4 without an entry are both left out.
    EXPECT_EQ(hostileCandidates(all, f), (V{2}));
    f.attackMode = 999;
    // A mode the function does not know gives no value instead of everybody.
    EXPECT_EQ(hostileCandidates(all, f), std::nullopt);
}

// A small wheel: the target areas and buttons as boxes at known screen places.
class WheelTest : public screentest::ScreenTest {
protected:
    // Builds the widgets by the names the gestures look up, and only then creates the gestures on
    // them. The attack mode is set to all, so nobody is filtered out unless a test changes it.
    void SetUp() override {
        ScreenTest::SetUp();
        root = Layout::create();
        root->setContentSize({400, 400});
        root->setPosition({0, 0});
        auto box = [&](const char* name, float x, float y, float w, float h) {
            auto b = Layout::create();
            b->setName(name);
            b->setPosition({x, y});
            b->setContentSize({w, h});
            root->addChild(b);
            return b;
        };
        // Covers the whole wheel, so a point in none of the smaller boxes still belongs to it and
        // can begin a swipe.
        box("box_skills", 0, 0, 400, 400);
        box("btn_shiqu", 350, 0, 50, 50);
        box("box_ptgj", 300, 0, 50, 50);
        box("box_down", 200, 0, 50, 50);
        box("box_up", 300, 150, 50, 50);
        // Both markers begin hidden, so a visible one must have been shown by a drag.
        box("img_xia", 0, 0, 5, 5)->setVisible(false);
        box("img_shang", 0, 0, 5, 5)->setVisible(false);
        box("btn_near", 0, 350, 5, 5);
        auto ring = box("mini_skill", 0, 0, 400, 400);
        // The slots get no position here; the swipe test hands in its own ring points with
        // setRing().
        for (int i = 1; i <= kSlots; ++i) {
            auto s = Layout::create();
            s->setName("image" + std::to_string(i));
            s->setContentSize({80, 80});
            ring->addChild(s);
        }
        auto list = engine::ui::ListView::create();
        list->setName("list_near");
        list->setContentSize({200, 200});
        auto row = Layout::create();
        row->setContentSize({200, 30});
        // Player names, and the message for an empty list, are written into this label, found by
        // its name in the row.
        auto label = engine::ui::Text::create();
        label->setName("txt_name");
        row->addChild(label);
        list->pushBackCustomItem(row);
        root->addChild(list);
        scene->addChild(root, 50);

        g = Gestures::create(root.get(), std::make_shared<TestWorld>(*this));
        g->initLayerBlock();
        facts.attackMode = Const::ATTACK_MODE_TYPE_ALL;
    }
    void TearDown() override {
        // The gestures were created on the bare root pointer, so they go before the widgets do.
        g.reset();
        root->removeFromParent();
        ScreenTest::TearDown();
    }
    // Begins at the first point, moves through the others and ends at the last one, which is
    // therefore both a move and the end. Nothing advances the clock in between.
    void drag(std::vector<Vec2> path) {
        ASSERT_FALSE(path.empty());
        g->touchBegan(path.front());
        for (size_t i = 1; i < path.size(); ++i) g->touchMoved(path[i]);
        g->touchEnded(path.back());
    }
    // Returns the log and empties it, so each check sees only what happened since the one before.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    // The test's targets, actors and dice; what the gestures do is logged.
    struct TestWorld : World {
        explicit TestWorld(WheelTest& t) : t(t) {}
        uint32_t aimId() override { return t.aim; }
        // The aim is stored as well as logged, so it carries over from one drag to the next;
        // several expectations below depend on that.
        void setAim(uint32_t id) override {
            t.aim = id;
            t.log.push_back("aim " + std::to_string(id));
        }
        uint32_t lockId() override { return t.lock; }
        // Changes of the lock are not logged, so tests read the member itself.
        void setLock(uint32_t id) override { t.lock = id; }
        // A lock on somebody out of view counts as none.
        uint32_t lockedInView() override { return t.lockInView ? t.lock : 0u; }
        uint32_t nearBossOrNormal() override { return t.monster; }
        void stopAutoFight() override { t.log.push_back("stop"); }
        void select(uint32_t id) override { t.log.push_back("select " + std::to_string(id)); }
        void clearFrameObject() override { t.log.push_back("clear"); }
        std::optional<int> viewType(uint32_t id) override {
            auto it = t.types.find(id);
            // An id without an entry is not in view.
            return it == t.types.end() ? std::nullopt : std::optional<int>(it->second);
        }
        bool onMap(uint32_t id) override { return t.onMap.count(id) > 0; }
        std::vector<std::pair<uint32_t, std::string>> nearPlayers() override { return t.players; }
        HostileFacts facts() override { return t.facts; }
        void prompt(const std::string& text) override { t.log.push_back("prompt " + text); }
        // A fixed value makes the choice among candidates predictable: 0 takes the first, 0.99 the
        // last.
        double random() override { return t.dice; }
        WheelTest& t;
    };

    std::shared_ptr<Layout> root;
    std::shared_ptr<Gestures> g;
    uint32_t aim = 0, lock = 0, monster = 0;
    bool lockInView = false;
    std::map<uint32_t, int> types;
    std::set<uint32_t> onMap;
    std::vector<std::pair<uint32_t, std::string>> players;
    HostileFacts facts;
    double dice = 0;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;
// One point each in the attack button, the lower area and the upper area. The fourth lies on the
// wheel but in none of them.
const Vec2 kAttack{320, 20}, kDown{220, 20}, kUp{320, 170}, kElse{100, 300};

TEST_F(WheelTest, WatchedTouchesOnly) {
    EXPECT_FALSE(g->touchBegan({370, 20})) << "the pick-up button";
    EXPECT_FALSE(g->touchBegan({500, 500})) << "outside the wheel";
    // Only a touch that begins on the attack button can switch the target; the one at kElse
    // further down is watched as a possible swipe.
    EXPECT_TRUE(g->touchBegan(kAttack));
    EXPECT_TRUE(g->switchTarget());
    g->touchEnded(kAttack);
    EXPECT_TRUE(g->touchBegan(kElse));
    EXPECT_FALSE(g->switchTarget());
}

TEST_F(WheelTest, LowerSwitchToTheNearestMonster) {
    monster = 77;
    drag({kAttack, kDown, kElse});  // into the lower area and back out: the last area counts
    // Auto-fight stops first because the target changes, then the old selection is cleared before
    // the new aim is set and selected.
    EXPECT_EQ(take(), (Lines{"stop", "clear", "aim 77", "select 77"}));
    EXPECT_TRUE(shown("img_xia"));
    // The marker shown by the drag hides by itself within this quarter of a second.
    step(0.25);
    EXPECT_FALSE(shown("img_xia"));
    // Onto the actor already aimed: auto-fight keeps running.
    drag({kAttack, kDown});
    // The aim is still 77 from the first drag, so there is no stop in front.
    EXPECT_EQ(take(), (Lines{"clear", "aim 77", "select 77"}));
    monster = 0;
    drag({kAttack, kDown});
    // Without a monster auto-fight still stops, but no new aim is set.
    EXPECT_EQ(take(), (Lines{"stop", "prompt 找不到可攻击目标"}));
    // Neither area: only the markers hide.
    drag({kAttack, kElse});
    EXPECT_EQ(take(), Lines{});
    // Once the touch has ended, nothing of the gesture may be left over for the next one.
    EXPECT_FALSE(g->choseDown() || g->choseUp() || g->switchTarget());
}

TEST_F(WheelTest, UpperSwitchPicksAHostilePlayer) {
    players = {{11, "a"}, {12, "b"}, {13, "c"}};
    onMap = {11, 12};  // 13 is listed but not on the map
    // Two candidates remain, 11 and 12, and 0.99 picks the last of them.
    dice = 0.99;
    drag({kAttack, kUp});
    EXPECT_EQ(take(), (Lines{"stop", "clear", "aim 12", "select 12"}));
    // The current target is left out: only 11 remains.
    drag({kAttack, kUp});
    EXPECT_EQ(take(), (Lines{"stop", "clear", "aim 11", "select 11"}));
    // A locked player in view always wins.
    aim = 0;
    lock = 12;
    lockInView = true;
    // A roll of 0 would pick 11, so getting 12 proves that the lock decided. The aim was reset
    // above, so 12 is not left out as the current target.
    dice = 0;
    drag({kAttack, kUp});
    EXPECT_EQ(take(), (Lines{"stop", "clear", "aim 12", "select 12"}));
}

TEST_F(WheelTest, UpperSwitchFiltersAndNoEnemy) {
    players = {{11, "a"}};
    onMap = {11};
    facts.attackMode = Const::ATTACK_MODE_TYPE_GROUP;
    facts.ownGroupId = 1;
    drag({kAttack, kUp});
    EXPECT_EQ(take(), Lines{"stop"}) << "team id 0 or 1: nothing at all";
    facts.ownGroupId = 5;
    // The only player is now in the own group: the list exists but is empty, and this time the
    // prompt appears.
    facts.groupOf = {{11, 5}};
    drag({kAttack, kUp});
    EXPECT_EQ(take(), (Lines{"stop", "prompt 找不到敌对玩家"}));
    facts.groupOf = {{11, 6}};
    drag({kAttack, kUp});
    // Group mode logs one stop even when no target is taken, as in the drags above; the second one
    // belongs to the change of target.
    EXPECT_EQ(take(), (Lines{"stop", "stop", "clear", "aim 11", "select 11"}));
    // With no candidate, a player in view as the target prompts nothing.
    types[11] = Const::GHOST_PLAYER;
    // Player 11 is the aim since the last drag and so is left out, which leaves no candidate.
    // Being a player in view, it suppresses the prompt.
    drag({kAttack, kUp});
    EXPECT_EQ(take(), Lines{"stop"});
}

TEST_F(WheelTest, SwipesTurnTheRingOnePageAtATime) {
    // Ring position n stands at x = 10 × (n - 1), so a slot's x coordinate tells its position.
    g->setRing({Vec2{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}, {100, 0}, {110, 0}});
    drag({{200, 300}, {150, 300}});
    EXPECT_EQ(g->curPage(), 2);
    // The page number changes with the swipe itself, but the slots need this time to travel to
    // their places.
    step(0.55);
    // Slot 5 stands at ring position 1 on page 2.
    Widget* slot5 = engine::ui::Widget::seekWidgetByName(root.get(), "image5");
    EXPECT_NEAR(slot5->getPositionX(), 0, 0.5);
    drag({{200, 300}, {150, 300}});
    drag({{200, 300}, {150, 300}});
    // The first of the two swipes reaches page 3, the last one, and the second has nowhere to go.
    EXPECT_EQ(g->curPage(), 3);
    drag({{200, 300}, {260, 300}});
    // Swiping back works without a pause, so a turn still in motion does not block the next one.
    EXPECT_EQ(g->curPage(), 2);
    drag({{200, 300}, {240, 300}});
    EXPECT_EQ(g->curPage(), 2) << "40 points turn nothing";
}

TEST_F(WheelTest, NearbyPlayersList) {
    auto* list = dynamic_cast<engine::ui::ListView*>(find("list_near"));
    g->freshNearPlayers();
    // An empty neighbourhood still gives one row, which carries the message.
    ASSERT_EQ(list->getItemCount(), 1u);
    auto* label = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(list->getItem(0), "txt_name"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "附近无其他玩家");
    // Id 0 stands for no player: the list closes, and neither aim nor selection is touched.
    g->chooseNear(0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(take(), Lines{});
    players = {{11, "a"}, {12, "b"}, {13, "c"}};
    onMap = {11, 13};
    g->freshNearPlayers();
    // Player 12 is not on the map and gets no row.
    ASSERT_EQ(list->getItemCount(), 2u);
    lock = 11;
    g->chooseNear(13);
    EXPECT_EQ(lock, 0u) << "the lock is cleared for another player";
    // Choosing from the list does not stop auto-fight, unlike a switch by dragging.
    EXPECT_EQ(take(), (Lines{"clear", "aim 13", "select 13"}));
    g->freshNearPlayers();
    lock = 11;
    g->chooseNear(11);
    // Choosing the locked player keeps the lock.
    EXPECT_EQ(lock, 11u);
    g->freshNearPlayers();
    // The call toggles the list: chooseNear() left it hidden, so the first call shows it and the
    // second hides it.
    g->freshNearPlayers();
    EXPECT_FALSE(list->isVisible()) << "a second tap hides the list";
}

// The wheel on its own layout: the nearby-players list fills from the layout's row model.
class WheelOnItsLayoutTest : public WheelTest {
protected:
    // The base builds its wheel of boxes first; it is then taken down and replaced by the real
    // layout. The gestures go before their widgets and are created again on the new root, while
    // the recorder's log and facts stay in use.
    void SetUp() override {
        WheelTest::SetUp();
        g.reset();
        root->removeFromParent();
        root = std::dynamic_pointer_cast<Layout>(LayerManager::LoadWidget("uilayout/UI_main_miniskill.csb"));
        ASSERT_NE(root, nullptr);
        root->setPosition({600, 0});  // the list opens to the left of the wheel
        kit::markScreen(root.get(), "Layer_miniskill");
        scene->addChild(root, 50);
        g = Gestures::create(root.get(), std::make_shared<TestWorld>(*this));
    }
    // The names of the list's rows, top to bottom, and whether each sits right below the last.
    std::vector<std::string> rowNames(engine::ui::ListView& list, bool& noGaps) const {
        std::vector<std::string> names;
        noGaps = true;
        Widget* last = nullptr;
        float lastBottom = 0;
        // Brings the layout up to date, since the rows' positions are read right afterwards.
        list.refreshView();
        for (Widget* row : Com_listView::getWidget(&list)->getItems()) {
            // Hidden rows take no part in the names or in the gap check.
            if (!row->isVisible()) continue;
            auto* label = kit::find<engine::ui::Text>(row, "txt_name");
            names.push_back(label ? label->getString() : "<no label>");
            const float bottom = row->convertToWorldSpace({0, 0}).y;
            // The distance between two bottoms must equal the lower row's height: with bottoms at
            // 90 and 60, a row 30 high leaves no gap. Overlapping rows fail too. The first row has
            // nothing above it to compare with.
            if (last && lastBottom - bottom != row->getContentSize().height) noGaps = false;
            lastBottom = bottom;
            last = row;
        }
        return names;
    }
};

TEST_F(WheelOnItsLayoutTest, NearbyPlayersListShowsARowPerPlayerOnTheMap) {
    auto* list = kit::find<engine::ui::ListView>(root.get(), "list_near");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    // Counted before the list is filled, so the last check can tell whether any widget lookup
    // failed during this test.
    const size_t lookups = kit::lookupErrorCount();
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::string>> players;
        std::set<uint32_t> onMap;
        std::vector<std::string> rows;
    };
    // The cases share one list and its rows shrink and grow between them, so names left from an
    // earlier case would show up. Nobody near and nobody on the map lead to the same message.
    const Case cases[] = {
        {"nobody near", {}, {}, {"附近无其他玩家"}},
        {"two of three on the map", {{11, "青龙"}, {12, "白虎"}, {13, "玄武"}}, {11, 13}, {"青龙", "玄武"}},
        {"none on the map", {{21, "朱雀"}}, {}, {"附近无其他玩家"}},
        {"four on the map", {{31, "甲"}, {32, "乙"}, {33, "丙"}, {34, "丁"}}, {31, 32, 33, 34}, {"甲", "乙", "丙", "丁"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players = c.players;
        onMap = c.onMap;
        g->freshNearPlayers();
        EXPECT_TRUE(list->isVisible());
        bool noGaps = false;
        EXPECT_EQ(rowNames(*list, noGaps), c.rows);
        EXPECT_TRUE(noGaps);
        // This also leaves the list hidden, so that the next case's first call opens it again.
        g->freshNearPlayers();
        EXPECT_FALSE(list->isVisible()) << "a second tap hides the list";
    }
    // A tap on a row chooses its player.
    players = {{11, "青龙"}, {13, "玄武"}};
    onMap = {11, 13};
    g->freshNearPlayers();
    // Empties the log, so that only the tap's effects are compared.
    take();
    // Items are counted from 1 here: item 2 is the second row, player 13.
    tapInView(Com_listView::getItemByIndex(list, 2));
    EXPECT_EQ(take(), (Lines{"clear", "aim 13", "select 13"}));
    EXPECT_FALSE(list->isVisible());
    // The message is evaluated only when the check fails, so back() is not called on an empty list
    // of errors in a passing run.
    EXPECT_EQ(kit::lookupErrorCount(), lookups) << kit::lookupErrors().back();
}

}  // namespace
