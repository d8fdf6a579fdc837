/*
 * Checks how a long run of logical pages is shown through three physical pages of a PageView. When
 * a turn ends on an outer physical page and more data lie beyond it, the page at the far end is
 * moved round and redrawn, which puts the current page back in the middle. Logical pages count
 * from 1 and physical indexes from 0. Neighbouring pages are drawn some frames after the call, so
 * the tests run frames before they compare shownPages().
 */
#include <gtest/gtest.h>

#include "app/ui/Com_pageViewLarge.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace engine;
using namespace engine::ui;
using J = platform::Json;
using V = std::vector<int>;

namespace {

class PageViewLargeTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
        pv = PageView::create();
        pv->setContentSize({300, 200});
        scene->addChild(pv);
        model = Widget::create();
        model->setContentSize({100, 100});
    }
    void TearDown() override { director().reset(); }
    // One cell per page makes the number of entries equal to the number of logical pages.
    Com_pageViewLarge::Options opts(std::optional<int> jump = std::nullopt) {
        Com_pageViewLarge::Options o;
        o.itemModel = model;
        o.repeatX = 1;
        o.repeatY = 1;
        o.jumpToPage = jump;
        return o;
    }
    static J entries(int n) {
        J d = J::array();
        for (int i = 1; i <= n; ++i) d.push_back(i);
        return d;
    }
    void frames(double s) {
        for (double t = 0; t < s; t += 1.0 / 60) director().step(1.0 / 60);
    }
    // Takes a physical index, so turnTo(2) means the right-hand page of the three, whatever
    // logical page it shows. Half a second lets the scroll and any page move finish.
    void turnTo(size_t index) {
        pv->scrollToPage(index);
        frames(0.5);
    }
    ScenePtr scene;
    std::shared_ptr<PageView> pv;
    WidgetPtr model;
};

TEST_F(PageViewLargeTest, TenPagesTurnThroughThreePhysicalPages) {
    int finished = 0;
    auto g = Com_pageViewLarge::create(pv.get(), entries(10), opts(), {}, [&](Com_pageViewLarge&) { ++finished; });
    // Only page 1 exists when create returns; the other two follow within the next frames.
    EXPECT_EQ(g->shownPages(), (V{1}));
    frames(0.25);
    EXPECT_EQ(g->shownPages(), (V{1, 2, 3}));
    EXPECT_EQ(finished, 1) << "finish when logical page 3 is drawn";
    EXPECT_EQ(pv->getCurrentPageIndex(), 0u);

    turnTo(1);
    EXPECT_EQ(g->getCurrentPageIndex(), 2);
    EXPECT_EQ(g->shownPages(), (V{1, 2, 3})) << "no transfer";
    turnTo(2);
    EXPECT_EQ(g->getCurrentPageIndex(), 3);
    EXPECT_EQ(g->shownPages(), (V{2, 3, 4})) << "page 1 moved to the end as page 4";
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    // The current page now sits in the middle, so each turnTo(2) goes one page forward and the
    // move brings the physical index back to 1.
    for (int c = 4; c <= 9; ++c) {
        turnTo(2);
        EXPECT_EQ(g->getCurrentPageIndex(), c);
        EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    }
    EXPECT_EQ(g->shownPages(), (V{8, 9, 10}));
    // Nothing follows page 10, so no page is moved, and the next turn back goes to physical index
    // 1, which is page 9.
    turnTo(2);
    EXPECT_EQ(g->getCurrentPageIndex(), 10);
    EXPECT_EQ(g->shownPages(), (V{8, 9, 10}));
    EXPECT_EQ(g->prePage(), 2);
    turnTo(1);
    EXPECT_EQ(g->getCurrentPageIndex(), 9);
    EXPECT_EQ(g->shownPages(), (V{8, 9, 10}));
    // Turning to the left end from 9 reaches 8, and page 10 is reused in front as page 7.
    turnTo(0);
    EXPECT_EQ(g->getCurrentPageIndex(), 8);
    EXPECT_EQ(g->shownPages(), (V{7, 8, 9})) << "the last page moved to the front as page 7";
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    EXPECT_EQ(g->physicalPages(), 3);
    EXPECT_EQ(finished, 1) << "turns never finish";
}

TEST_F(PageViewLargeTest, ThreePagesNeverTransfer) {
    auto g = Com_pageViewLarge::create(pv.get(), entries(3), opts());
    frames(0.25);
    turnTo(1);
    // With ten pages this turn would move page 1 to the end; here all the data fit the physical
    // pages.
    turnTo(2);
    EXPECT_EQ(g->getCurrentPageIndex(), 3);
    EXPECT_EQ(g->shownPages(), (V{1, 2, 3}));
    turnTo(1);
    EXPECT_EQ(g->getCurrentPageIndex(), 2);
    EXPECT_EQ(g->shownPages(), (V{1, 2, 3}));
}

TEST_F(PageViewLargeTest, JumpOptionShowsNeighboursLaterAndLaterCallsFollowTheData) {
    int heard = 0;
    auto g = Com_pageViewLarge::create(pv.get(), entries(10), opts(5));
    // Counts only calls that pass a null PageView, as the redraw of a later create does. It is
    // added after the first create, so the opening jump is not heard.
    g->addPageChangeListener([&](PageView* w, Com_pageViewLarge&, auto) { heard += w ? 0 : 1; });
    EXPECT_EQ(g->getCurrentPageIndex(), 5);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    // The jump puts page 5 in the middle at once, and only that slot can be relied on before the
    // frames below have run.
    EXPECT_EQ(g->shownPages()[1], 5);
    frames(0.15);
    EXPECT_EQ(g->shownPages(), (V{4, 5, 6}));

    // Later call with the jump option cleared: the redraw stays on the current page.
    Com_pageViewLarge::create(pv.get(), entries(10), opts());
    EXPECT_EQ(heard, 1);
    frames(0.15);
    EXPECT_EQ(g->shownPages(), (V{4, 5, 6}));
    turnTo(2);  // to 6
    turnTo(2);  // to 7
    EXPECT_EQ(g->getCurrentPageIndex(), 7);
    // The data shrink to 4 pages: the redraw jumps to the last.
    Com_pageViewLarge::create(pv.get(), entries(4), opts());
    frames(0.15);
    EXPECT_EQ(g->getCurrentPageIndex(), 4);
    EXPECT_EQ(g->shownPages(), (V{2, 3, 4}));
    // Page 4 has no page after it, so it stays at the right end and not in the middle.
    EXPECT_EQ(pv->getCurrentPageIndex(), 2u);
}

TEST_F(PageViewLargeTest, SecondScrollWaitsForTheFirst) {
    auto g = Com_pageViewLarge::create(pv.get(), entries(10), opts());
    frames(0.25);
    EXPECT_TRUE(g->scrollToNextPage());
    // True means that a next page exists, not that a scroll began: the first scroll is still
    // running, so this call turns nothing.
    EXPECT_TRUE(g->scrollToNextPage());
    frames(0.5);
    EXPECT_EQ(g->getCurrentPageIndex(), 2) << "the second scroll was ignored";
    // Back on page 1 there is no previous page, and the call answers false.
    EXPECT_FALSE(Com_pageViewLarge::create(pv.get(), entries(10), opts(1))->scrollToPrevPage());
}

}  // namespace
