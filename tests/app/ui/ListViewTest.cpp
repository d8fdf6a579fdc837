/*
 * Checks how Com_listView fills a ListView from a JSON array: which cells are drawn at once, which
 * follow later, and how selection, taps and new data behave. The first create call on a container
 * makes the grid, and further calls bind new data to that same grid until it is reset. Drawing is
 * spread over frames, so the tests compare what has been drawn straight after create with what is
 * there once advance has run the timers. Indexes passed to callbacks and getItemByIndex start at
 * 1.
 */
#include "KitFixture.h"

#include "app/ui/Com_listView.h"
#include "engine/ui/ListView.h"

namespace ui = engine::ui;

namespace {
// The entries are their own 1-based indexes, 1 to n; for 0 the result is still an array, not null.
platform::Json entries(int n) {
    auto a = platform::Json::array();
    for (int i = 1; i <= n; ++i) a.push_back(i);
    return a;
}
}  // namespace

class KitListViewTest : public UiKitTest {
protected:
    // Builds a list exactly as high as the given number of rows with their gaps: 4 rows of 30 with
    // a gap of 2 make 128. The one layout inside serves as the model for the cells and does not
    // count as an extra row later.
    std::shared_ptr<ui::ListView> list(float rows, float rowH = 30, float gap = 2) {
        auto l = ui::ListView::create();
        l->setContentSize({200, rows * (rowH + gap)});
        l->setItemsMargin(gap);
        auto model = ui::Layout::create();
        model->setContentSize({200, rowH});
        l->pushBackCustomItem(model);
        scene->addChild(l);
        return l;
    }
};

TEST_F(KitListViewTest, FortyEntriesDrawTheVisibleRowsFirst) {
    auto l = list(4);
    std::vector<int> drawn;
    int finishes = 0;
    auto g = Com_listView::create(
        l.get(), entries(40), {}, [&](ui::Widget*, const platform::Json&, int k, Com_listView&) { drawn.push_back(k); },
        [&](Com_listView&) { ++finishes; });
    // create has drawn the four rows that fit before it returns; the other 36 and the finish
    // callback wait for the timer.
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(finishes, 0);
    advance(10);
    ASSERT_EQ(drawn.size(), 40u);
    EXPECT_EQ(drawn.back(), 40);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(l->getItemCount(), 40u);
    advance(100);
    EXPECT_EQ(finishes, 1);

    // A second call within the 0.01 s cancels the pending batch of the first.
    drawn.clear();
    Com_listView::create(l.get(), entries(40), {}, [&](ui::Widget*, const platform::Json&, int k, Com_listView&) { drawn.push_back(k); },
                         [&](Com_listView&) { ++finishes; });
    // Negative indexes mark the cells drawn by this call. The finish count below rises by one, not
    // two, because the cancelled call never reports.
    auto again = Com_listView::create(l.get(), entries(20), {},
                                      [&](ui::Widget*, const platform::Json&, int k, Com_listView&) { drawn.push_back(-k); },
                                      [&](Com_listView&) { ++finishes; });
    EXPECT_EQ(again, g);  // one grid per container
    advance(20);
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(l->getItemCount(), 20u);  // surplus rows removed
    EXPECT_EQ(Com_listView::getItemByIndex(l.get(), 20)->getTag(), 20);
}

TEST_F(KitListViewTest, SelectionIsReappliedAfterTheSecondBatch) {
    auto l = list(4);
    auto g = Com_listView::create(l.get(), entries(40));
    std::vector<int> selected, unselected;
    g->addSelectListener([&](ui::Widget*, const platform::Json&, int k, Com_listView&) { selected.push_back(k); },
                         [&](ui::Widget*, const platform::Json&, int k, Com_listView&) { unselected.push_back(k); });
    // Cell 30 does not exist yet, so no select is heard, while the four cells already drawn are
    // told that they are not selected.
    g->setSelected(30);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(unselected, (std::vector<int>{1, 2, 3, 4}));
    advance(20);
    EXPECT_EQ(selected, std::vector<int>{30});
    // The second batch applies the selection to all 40 cells: one is selected and 39 are not, on
    // top of the 4 calls made earlier.
    EXPECT_EQ(unselected.size(), 4u + 39u);  // every other cell hears each change
}

TEST_F(KitListViewTest, RowsFollowTheDataAndTailCellsHide) {
    auto l = list(10);
    ListViewOptions o;
    // repeatY is the number of cells in a row. Seven entries need three rows and so nine cells, of
    // which the last two have no entry and are hidden.
    o.repeatY = 3;
    auto g = Com_listView::create(l.get(), entries(7), o);
    advance(20);
    EXPECT_EQ(g->rowCount(), 3u);
    auto cells = g->getItems();
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_TRUE(cells[6]->isVisible());
    EXPECT_FALSE(cells[7]->isVisible());
    EXPECT_FALSE(cells[8]->isVisible());
    Com_listView::create(l.get(), entries(2));
    advance(20);
    // The rows of three still hold although this call passed no options, so two entries fit in one
    // row.
    EXPECT_EQ(g->rowCount(), 1u);

    // An empty array keeps the minimum rows, all hidden, and finishes once 0.01 s later.
    auto l2 = list(10);
    ListViewOptions o2;
    // repeatX is the least number of rows: 3 rows of 2 cells remain even without an entry.
    o2.repeatX = 3;
    o2.repeatY = 2;
    int finishes = 0;
    auto g2 = Com_listView::create(l2.get(), platform::Json::array(), o2, {}, [&](Com_listView&) { ++finishes; });
    EXPECT_EQ(finishes, 0);
    advance(20);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(g2->rowCount(), 3u);
    for (auto* c : g2->getItems()) EXPECT_FALSE(c->isVisible());
}

TEST_F(KitListViewTest, PlainCellTapsKeepTheGap) {
    auto l = list(4);
    auto g = Com_listView::create(l.get(), entries(3));
    int selects = 0;
    g->addSelectListener([&](ui::Widget*, const platform::Json&, int, Com_listView&) { ++selects; }, {});
    auto* cell = Com_listView::getItemByIndex(l.get(), 1);
    cell->doClickEventListener();
    advance(100);
    // 100 ms after the first tap this one is dropped; the next, 300 ms after the first, counts.
    cell->doClickEventListener();
    EXPECT_EQ(selects, 1);
    advance(200);
    cell->doClickEventListener();
    EXPECT_EQ(selects, 2);
    EXPECT_EQ(g->getSelected(), 1);

    // Without the gap every tap selects.
    auto l2 = list(4);
    ListViewOptions o;
    o.checkClickGap = 0;
    auto g2 = Com_listView::create(l2.get(), entries(3), o);
    int s2 = 0;
    g2->addSelectListener([&](ui::Widget*, const platform::Json&, int, Com_listView&) { ++s2; }, {});
    auto* c2 = Com_listView::getItemByIndex(l2.get(), 2);
    c2->doClickEventListener();
    advance(10);
    // The same cell 10 ms later selects again, which the default gap would have prevented.
    c2->doClickEventListener();
    EXPECT_EQ(s2, 2);
}

TEST_F(KitListViewTest, ItemCellsSelectAndOpenTipsWithoutAGap) {
    auto l = ui::ListView::create();
    l->setContentSize({300, 300});
    scene->addChild(l);
    auto model = Com_itemById::create();
    ListViewOptions o;
    // With no layout in the list to copy, the cells are made from this item cell.
    o.itemModel = model.get();
    o.repeatY = 3;
    auto g = Com_listView::create(l.get(), entries(5), o);
    auto* cell = asItemCell(Com_listView::getItemByIndex(l.get(), 2));
    ASSERT_NE(cell, nullptr);
    cell->doClickEventListener();
    // Both taps fall on the same instant of the clock, yet each opens tips, unlike the plain cells
    // above.
    cell->doClickEventListener();
    EXPECT_EQ(host->tips.size(), 2u);
    EXPECT_EQ(g->getSelected(), 2);
    // Rebinding keeps the first call's options.
    ListViewOptions other;
    other.repeatY = 1;
    Com_listView::create(l.get(), entries(5), other);
    advance(20);
    // Five entries at three in a row make two rows; the repeatY of 1 passed just now would have
    // made five.
    EXPECT_EQ(g->rowCount(), 2u);
    // After reset a call without a model builds from the kept copy.
    g->reset();
    EXPECT_EQ(Com_listView::getWidget(l.get()), nullptr);
    auto g3 = Com_listView::create(l.get(), entries(2));
    ASSERT_NE(g3, nullptr);
    EXPECT_NE(g3, g);
    EXPECT_NE(asItemCell(Com_listView::getItemByIndex(l.get(), 1)), nullptr);
}

// A reward list of 9,259 entries: drawn as far as it is seen, further as it scrolls, and up to a
// cell asked for by index; never whole in one frame.
TEST_F(KitListViewTest, ALongListIsDrawnAsFarAsItIsSeen) {
    struct Case {
        bool delay;
        int perRow;
    };
    // Covers drawing with and without the delay, and rows of four, where limits counted in cells
    // must still come out as full rows.
    for (const Case c : {Case{true, 1}, Case{false, 1}, Case{true, 4}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", " << c.perRow << " a row");
        auto l = list(4);
        ListViewOptions o;
        o.delayRender = c.delay;
        o.repeatY = c.perRow;
        int drawn = 0, finishes = 0, highest = 0;
        auto g = Com_listView::create(
            l.get(), entries(9259), o,
            [&](ui::Widget*, const platform::Json&, int k, Com_listView&) {
                ++drawn;
                highest = std::max(highest, k);
            },
            [&](Com_listView&) { ++finishes; });
        advance(50);
        // The first filling stops at kWholeList cells, and finish reports once that much is drawn,
        // not after all 9,259 entries.
        EXPECT_EQ(drawn, Com_listView::kWholeList);
        EXPECT_EQ(highest, Com_listView::kWholeList);
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(int(l->getItemCount()), Com_listView::kWholeList / c.perRow);
        // Scrolled to the end of what is drawn: the next view's rows follow, no more.
        l->refreshView();
        l->jumpToBottom();
        advance(500);
        EXPECT_GT(drawn, Com_listView::kWholeList);
        // Eight rows are twice the four-row view, which bounds what one scroll may add.
        EXPECT_LE(drawn, Com_listView::kWholeList + 8 * c.perRow);
        // As many draws as the highest index means that no cell was skipped or drawn twice.
        EXPECT_EQ(drawn, highest);
        // A cell asked for by index (a guide step) is drawn with all before it.
        ui::Widget* cell = Com_listView::getItemByIndex(l.get(), 5000);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getTag(), 5000);
        // Drawing goes on to the end of the row holding the cell. 5000 divides by 4, so nothing is
        // added here; index 5001 would give 5004.
        EXPECT_EQ(highest, 5000 + (c.perRow - 5000 % c.perRow) % c.perRow);
        EXPECT_EQ(finishes, 1);
        // New data starts over from the top.
        drawn = 0;
        highest = 0;
        Com_listView::create(l.get(), entries(9000), o, [&](ui::Widget*, const platform::Json&, int k, Com_listView&) {
            ++drawn;
            highest = std::max(highest, k);
        });
        advance(50);
        // The earlier jump to 5000 must not carry over, or the new data would be drawn that far at
        // once.
        EXPECT_LE(drawn, Com_listView::kWholeList + 8 * c.perRow);
        // The callbacks refer to counters of this turn of the loop, so the list has to leave the
        // running scene before they go out of scope.
        scene->removeChild(l);
    }
}
