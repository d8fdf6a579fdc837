/*
 * Drives a scrolling list with simulated touches and checks where its rows come to rest. The view
 * is 400 high and a row 40, so ten rows fit and eleven row widgets serve all fifty entries, taking
 * new tags as the content moves. A gesture is a press, optional moves and a release through
 * touch(), with frames() in between to advance the manual clock and the director together.
 * Positions are read only after enough frames for the movement to end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/Com_listTable.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "platform/Clock.h"

using namespace engine;
using namespace engine::ui;
using J = platform::Json;

namespace {

class ListTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
        ph = Layout::create();
        ph->setContentSize({300, 400});
        scene->addChild(ph);
        model = Widget::create();
        model->setContentSize({300, 40});
    }
    void TearDown() override { director().reset(); }
    // Entries are the numbers 1 to n, and the cell callback is empty because these tests look only
    // at row geometry.
    std::shared_ptr<Com_listTable> make(int n) {
        J d = J::array();
        for (int i = 1; i <= n; ++i) d.push_back(i);
        Com_listTable::Options o;
        o.itemModel = model;
        return Com_listTable::create(ph.get(), d, o, [](Widget*, const J&, int, Com_listTable&) {});
    }
    // How far the content has moved up from its place at the top (rows 40 high, no gap).
    static float offset(const Com_listTable& t) {
        // A row tagged k lies at 400 - 40k when the list is at its top. Using the tag keeps the
        // result right after recycling: a first row tagged 11 at y = 360 gives 360 - (400 - 440) =
        // 400.
        auto* row = t.rowNode(0);
        return row->getPositionY() - (400 - 40.0f * float(row->getTag()));
    }
    // Each frame adds 16 ms to the clock and 1/60 s to the director, so half a second is about 30
    // frames.
    void frames(double seconds) {
        for (double s = 0; s < seconds; s += 1.0 / 60) {
            (*clock)->advance(16);
            director().step(1.0 / 60);
        }
    }
    // Phase 0 presses, 1 moves and 2 releases. One finger is used, and x stays at 150 so that the
    // gesture is purely vertical.
    void touch(int phase, float y) {
        auto& d = director().eventDispatcher();
        if (phase == 0) d.touchBegan(0, {150, y});
        if (phase == 1) d.touchMoved(0, {150, y});
        if (phase == 2) d.touchEnded(0, {150, y});
    }
    // Being a member initialiser, the manual clock is in place before SetUp builds the scene, and
    // each test starts again from 10000.
    std::unique_ptr<platform::ScopedManualClock> clock = std::make_unique<platform::ScopedManualClock>(10000);
    ScenePtr scene;
    std::shared_ptr<Layout> ph;
    WidgetPtr model;
};

TEST_F(ListTableTest, BuildsVisiblePlusOneRowsAndShowsTheTop) {
    auto t = make(50);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->visibleRows(), 10);
    EXPECT_EQ(t->realRows(), 11);
    EXPECT_EQ(t->logicRows(), 50);
    EXPECT_EQ(t->rows().size(), 11u);
    EXPECT_EQ(t->getCurrentRow(), 1);
    EXPECT_FLOAT_EQ(offset(*t), 0);
    EXPECT_EQ(Com_listTable::getWidget(ph.get()), t);
    EXPECT_EQ(t->getParent(), ph.get());
    EXPECT_TRUE(t->isClippingEnabled());
}

TEST_F(ListTableTest, QuickSwipeOfHundredFlingsFourHundred) {
    auto t = make(50);
    // Pressed and released 100 higher within 150 ms, with no move between: the fling covers four
    // times the swipe, which is ten rows.
    touch(0, 100);
    (*clock)->advance(150);
    touch(2, 200);
    frames(0.5);
    EXPECT_NEAR(offset(*t), 400, 0.01);
    EXPECT_EQ(t->getCurrentRow(), 11) << "rows recycled as the content moved";
    EXPECT_FALSE(t->isMoving());
}

TEST_F(ListTableTest, SlowReleasesFlingByTheirLastStep) {
    struct Case {
        float release;  // measured from the last applied drag step
        // A release 30 past the last step flings 60, twice as far, but 41 gives exactly two rows,
        // 80, and not 82.
        float flung;
    } cases[] = {{30, 60}, {41, 80}};
    for (const auto& c : cases) {
        auto t = make(50);
        // The second round works in a placeholder that has already been scrolled, so the list goes
        // back to the top before anything is measured.
        t->jumpToTop();
        touch(0, 100);
        frames(0.05);
        touch(1, 140);  // one full row: applied as one move of 40
        frames(0.3);
        float afterDrag = offset(*t);
        EXPECT_NEAR(afterDrag, 40, 0.01);
        touch(2, 140 + c.release);
        frames(0.5);
        EXPECT_NEAR(offset(*t) - afterDrag, c.flung, 0.01) << "release of " << c.release;
    }
}

TEST_F(ListTableTest, DragIsLimitedToOneRowAndPullPastTheTopBouncesBack) {
    auto t = make(50);
    touch(0, 100);
    touch(1, 160);  // 1.5 rows in one event: exactly one row
    frames(0.2);
    EXPECT_NEAR(offset(*t), 40, 0.01);
    // Back down past the top: each event moves only its first step, then the release bounces.
    touch(1, 100);
    frames(0.2);
    touch(1, 60);
    frames(0.2);
    // While the content is pulled below its top, offTheTop is positive; the bounce after the
    // release brings it back to 0.
    EXPECT_GT(t->offTheTop(), 0);
    touch(2, 60);
    frames(0.3);
    EXPECT_NEAR(offset(*t), 0, 0.01);
    EXPECT_FLOAT_EQ(t->offTheTop(), 0);
}

TEST_F(ListTableTest, TapScrollsNothingAndDisabledScrollRefuses) {
    auto t = make(50);
    touch(0, 100);
    // A travel of 1 counts as a tap and not as a swipe, so no fling follows.
    touch(2, 101);
    frames(0.2);
    EXPECT_FLOAT_EQ(offset(*t), 0);
    t->setScrollEnabled(false);
    touch(0, 100);
    touch(1, 140);
    touch(2, 200);
    frames(0.4);
    EXPECT_FLOAT_EQ(offset(*t), 0);
}

TEST_F(ListTableTest, JumpRowSitsAtTheBottomEdge) {
    J d = J::array();
    for (int i = 1; i <= 50; ++i) d.push_back(i);
    Com_listTable::Options o;
    o.itemModel = model;
    o.jumpToRow = 30;
    auto t = Com_listTable::create(ph.get(), d, o, [](Widget*, const J&, int, Com_listTable&) {});
    // The view holds rows 21 to 30, and the eleventh widget is row 20, waiting just above the top
    // edge. The current row is the first widget's, hence 20 and not 21.
    EXPECT_EQ(t->getCurrentRow(), 20);
    auto* last = t->rowNode(10);
    EXPECT_EQ(last->getTag(), 30);
    EXPECT_FLOAT_EQ(last->getPositionY(), 0);
    t->jumpToBottom();
    EXPECT_EQ(t->rowNode(10)->getTag(), 50);
    EXPECT_FLOAT_EQ(t->rowNode(10)->getPositionY(), 0);
    // The same count at the end: 41 to 50 are in view and row 40 is the spare.
    EXPECT_EQ(t->getCurrentRow(), 40);
    // At the end a pull up only bounces back down.
    touch(0, 100);
    touch(1, 130);
    frames(0.2);
    touch(2, 130);
    frames(0.3);
    EXPECT_FLOAT_EQ(t->rowNode(10)->getPositionY(), 0);
}

TEST_F(ListTableTest, NoEntriesHideTheTailWhenAsked) {
    Com_listTable::Options o;
    o.itemModel = model;
    o.hideTailItem = true;
    auto t = Com_listTable::create(ph.get(), J::array(), o, [](Widget*, const J&, int, Com_listTable&) {});
    EXPECT_EQ(t->logicRows(), 0);
    // Row widgets are built even for empty data, so hideTailItem has to hide their cells. Cells
    // are held weakly here and must be locked to be read.
    for (const auto& r : t->rows())
        for (const auto& c : r.rowItems) EXPECT_FALSE(c.lock()->isVisible());
}

}  // namespace
