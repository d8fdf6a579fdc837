/*
 * Checks how entries are laid out as a grid over the pages of a PageView, where each logical page
 * is a real one. The first page is drawn inside create and the others on a later frame, unless
 * delayRender is off, and the finish callback runs once all are there. Calling create again on the
 * same view binds the existing grid to the new data and takes away pages no longer needed. The
 * grid counts pages and entries from 1, the PageView counts from 0.
 */
#include <gtest/gtest.h>

#include "app/ui/Com_pageView.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"

using namespace engine;
using namespace engine::ui;
using J = platform::Json;

namespace {

class PageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
        pv = PageView::create();
        pv->setContentSize({300, 400});
        scene->addChild(pv);
        model = Widget::create();
        model->setContentSize({90, 90});
        // Gives the cells a child named img_selected, which the grid keeps hidden until its cell
        // is selected.
        auto mark = Widget::create();
        mark->setName("img_selected");
        model->addChild(mark);
    }
    void TearDown() override { director().reset(); }
    static J entries(int n) {
        J d = J::array();
        // The id equals the entry's place counted from 1, so a test can tell whether a cell was
        // given the right entry.
        for (int i = 1; i <= n; ++i) d.push_back({{"id", i}});
        return d;
    }
    Com_pageView::Options opts(bool hideTail = true) {
        Com_pageView::Options o;
        o.itemModel = model;
        // repeatX is the number of rows and repeatY the cells in a row, which makes 12 cells a
        // page: 3 x 90 fits the width of 300, and 4 x 90 the height of 400.
        o.repeatX = 4;
        o.repeatY = 3;
        o.hideTailItem = hideTail;
        return o;
    }
    ScenePtr scene;
    std::shared_ptr<PageView> pv;
    WidgetPtr model;
};

TEST_F(PageViewTest, TwentyFiveEntriesMakeThreePagesAndHideTheTail) {
    std::vector<int> drawn;
    int finished = 0;
    auto grid = Com_pageView::create(
        pv.get(), entries(25), opts(), [&](Widget*, const J& e, int index, Com_pageView&) {
            // The index runs on through all pages and does not start again on each.
            EXPECT_EQ(e["id"], index);
            drawn.push_back(index);
        },
        [&](Com_pageView&) { ++finished; });
    ASSERT_TRUE(grid);
    EXPECT_EQ(pv->getPageCount(), 1u) << "page 1 at once";
    EXPECT_EQ(drawn.size(), 12u);
    EXPECT_EQ(finished, 0);
    // A single step draws both remaining pages, 12 cells and then 1.
    director().step(0.02);
    EXPECT_EQ(pv->getPageCount(), 3u);
    EXPECT_EQ(drawn.size(), 25u);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(grid->getTotalPage(), 3);
    // A page always holds its full 12 cells here. Entry 25 takes the first, since 2 x 12 = 24 come
    // before it, and hideTailItem hides the other eleven.
    auto page3 = grid->getItems(3);
    ASSERT_EQ(page3.size(), 12u);
    EXPECT_TRUE(page3[0]->isVisible());
    EXPECT_EQ(page3[0]->getTag(), 25);
    for (size_t i = 1; i < 12; ++i) EXPECT_FALSE(page3[i]->isVisible()) << "cell " << i + 1;
    // Geometry: rows stack down from the top of the page; cell 2 of a row right of cell 1.
    auto page1 = grid->getItems(1);
    EXPECT_FLOAT_EQ(page1[0]->getParent()->getPositionY(), 400 - 90);
    // The fourth cell opens the second row, as a row holds three.
    EXPECT_FLOAT_EQ(page1[3]->getParent()->getPositionY(), 400 - 180);
    EXPECT_FLOAT_EQ(page1[1]->getPositionX(), 90);
    EXPECT_FALSE(page1[0]->getChildByName("img_selected")->isVisible());
    EXPECT_FLOAT_EQ(pv->getCustomScrollThreshold(), 30);

    // A later call with one page: pages 3 and 2 go at once and the finish runs.
    Com_pageView::create(pv.get(), entries(5), opts(), {}, [&](Com_pageView&) { ++finished; });
    EXPECT_EQ(pv->getPageCount(), 1u);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(Com_pageView::getWidget(pv.get()), grid) << "rebound, not rebuilt";
}

TEST_F(PageViewTest, NoEntriesKeepsPageOneOrRemovesIt) {
    int finished = 0;
    auto grid = Com_pageView::create(pv.get(), J::array(), opts(), {}, [&](Com_pageView&) { ++finished; });
    EXPECT_EQ(pv->getPageCount(), 1u);
    EXPECT_EQ(grid->getTotalPage(), 1);
    // With no later pages to wait for, the finish callback runs before create returns.
    EXPECT_EQ(finished, 1);
    for (auto* c : grid->getItems(1)) EXPECT_FALSE(c->isVisible());

    auto other = PageView::create();
    other->setContentSize({120, 400});
    scene->addChild(other);
    auto o = opts();
    // By default an empty list still leaves one page of hidden cells; this option removes that one
    // too.
    o.keepFirstPage = false;
    Com_pageView::create(other.get(), J::array(), o);
    EXPECT_EQ(other->getPageCount(), 0u);
    // The 300 wide view above got 30, a tenth of its width. A tenth of 120 would be 12, yet the
    // threshold here is 20.
    EXPECT_FLOAT_EQ(other->getCustomScrollThreshold(), 20);
}

TEST_F(PageViewTest, JumpsSelectionAndEntryCopies) {
    J data = entries(60);
    auto o = opts(false);
    o.delayRender = false;
    int finished = 0;
    std::vector<int> heard;
    // The draw callback overwrites the id of the entry it receives. The grid must hand out a copy,
    // or the selection further down would report -1 in place of 13.
    auto grid = Com_pageView::create(
        pv.get(), data, o, [](Widget*, const J& e, int, Com_pageView&) { const_cast<J&>(e)["id"] = -1; },
        [&](Com_pageView&) { ++finished; });
    EXPECT_EQ(finished, 1) << "everything drawn before the call returns";
    EXPECT_EQ(pv->getPageCount(), 5u);
    grid->addPageChangeListener([&](PageView* w, Com_pageView&, auto) { heard.push_back(w ? 1 : 0); });
    // Sixty entries make pages 1 to 5, so 0 and 6 are both out of range and are ignored without
    // telling the listener.
    grid->jumpToPage(0);
    grid->jumpToPage(6);
    EXPECT_TRUE(heard.empty());
    grid->jumpToPage(2);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    // A jump made from code reaches the listener with a null PageView, recorded as 0.
    EXPECT_EQ(heard, (std::vector<int>{0}));

    std::vector<J> selected;
    grid->addSelectListener([&](Widget*, const J& e, int) { selected.push_back(e); }, {});
    // Page 1 takes entries 1 to 12, so the first cell of page 2 is entry 13.
    grid->getItems(2)[0]->doClickEventListener();
    EXPECT_EQ(grid->getSelected(), 13);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]["id"], 13) << "the screen's own entry, not the changed copy";
    EXPECT_TRUE(grid->getItems(2)[0]->getChildByName("img_selected")->isVisible());
}

TEST_F(PageViewTest, NoBackToFrontStaysOrFallsBackToTheLastPage) {
    auto o = opts(false);
    o.noBackToFront = true;
    auto grid = Com_pageView::create(pv.get(), entries(60), o);
    director().step(0.02);
    // Index 2 is page 3. With noBackToFront the next create redraws without returning to page 1.
    pv->setCurrentPageIndex(2);
    Com_pageView::create(pv.get(), entries(60), o);
    director().step(0.02);
    EXPECT_EQ(grid->getCurrentPageIndex(), 3);
    // 24 entries fill only two pages, so page 3 is gone and the grid falls back to the last one
    // left.
    Com_pageView::create(pv.get(), entries(24), o);
    director().step(0.02);
    EXPECT_EQ(grid->getCurrentPageIndex(), 2);
}

}  // namespace
