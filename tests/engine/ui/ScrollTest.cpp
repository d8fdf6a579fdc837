/*
 * Covers the scrolling widgets: where lists and pages put their items, and how drags, glides,
 * bounces, jumps and page turns move the inner container. y grows upward, so a container taller
 * than its view sits at a negative y, minContainerY(), when its top shows and at 0 when its bottom
 * shows; pages move the container in x from 0 into the negative. Tests send touches, let frame()
 * pass the time, then read positions, events and indexes. refreshView() and arrangeNow() lay items
 * out without waiting for a frame.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ScrollTest : public EngineTest {
protected:
    platform::ScopedManualClock clock{1000};
    EventDispatcher& input() { return director().eventDispatcher(); }
    // A frame of 1/60 s on both the step and the clock.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Milliseconds here and seconds below, for the same length of time. The clock moves
            // first, so code that reads it during the step sees the new time.
            clock->advance(16);
            step(0.016);
        }
    }
    // A drag of `dy` in `steps` moves of one frame each.
    void drag(Vec2 from, Vec2 by, int steps) {
        // Leaves the touch down: the caller ends it, and may let frames pass first so that the
        // release has no speed. Each move is counted from the start, so {0, 120} in 4 steps goes
        // to 30, 60, 90 and exactly 120.
        input().touchBegan(0, from);
        for (int i = 1; i <= steps; ++i) {
            frame();
            input().touchMoved(0, from + by * (float(i) / steps));
        }
    }
    static std::shared_ptr<Layout> row(float w, float h, const std::string& name = "") {
        auto l = Layout::create();
        l->setContentSize({w, h});
        l->setName(name);
        return l;
    }
};

}  // namespace

TEST_F(ScrollTest, ListViewStacksItemsFromTheTopWithGaps) {
    auto list = ListView::create();
    list->setContentSize({200, 300});
    list->setItemsMargin(10);
    list->pushBackCustomItem(row(200, 50));
    list->pushBackCustomItem(row(100, 80));
    auto centred = row(50, 40);
    centred->setAnchorPoint({0.5f, 0.5f});
    list->pushBackCustomItem(centred);
    list->refreshView();
    // Total 50 + 80 + 40 + 2 gaps = 190, shorter than the view: the container is the view.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 300));
    // Down from the top of 300: 300 - 50 = 250, then 250 - 10 - 80 = 160, then 160 - 10 - 40 = 110
    // for the third's lower edge. Its anchor in the middle adds 20 to that, and 25 to its left
    // edge at 75.
    EXPECT_EQ(list->getItem(0)->getPosition(), Vec2(0, 250));
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(50, 160));  // centred horizontally
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(100, 130)); // anchor in its middle

    list->setGravity(ListView::Gravity::LEFT);
    for (int i = 0; i < 5; ++i) list->pushBackCustomItem(row(200, 50));
    list->refreshView();
    // 190 + 5 × (50 + 10) = 490; the content starts at the top edge of the view.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 490));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -190));
    // 490 - 50 - 10 - 80 = 350, and LEFT moves the item from x 50 to 0.
    EXPECT_EQ(list->getItem(1)->getPosition(), Vec2(0, 350));

    list->insertCustomItem(row(200, 20, "head"), 0);
    // With head in front, index 3 is now centred, so that one goes: 8 + 1 - 1 leaves 8 items.
    list->removeItem(3);
    list->refreshView();
    EXPECT_EQ(list->getItem(0)->getName(), "head");
    EXPECT_EQ(list->getItemCount(), 8u);
    EXPECT_EQ(list->getIndex(list->getItem(2)), 2);
    EXPECT_EQ(list->getIndex(centred.get()), -1);

    // Jumps: item 5 at the bottom edge of the view; the last item at the top clamps at the end.
    list->jumpToItem(5, {0, 0}, {0, 0});
    Widget* five = list->getItem(5);
    // Item and container positions add up to the place in the view, so 0 means the item's lower
    // edge is on the view's.
    EXPECT_FLOAT_EQ(five->getPositionY() + list->getInnerContainerPosition().y, 0);
    // Bringing the last item to the top would lift the container above 0 and show empty space
    // under it.
    list->jumpToItem(7, {0, 1}, {0, 1});
    EXPECT_EQ(list->getInnerContainerPosition().y, 0) << "clamped at the bottom end";
    list->jumpToPercentVertical(0);
    EXPECT_EQ(list->getInnerContainerPosition().y, list->minContainerY());
}

TEST_F(ScrollTest, HorizontalListLaysOutLeftToRight) {
    auto list = ListView::create();
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setContentSize({100, 60});
    list->setItemsMargin(5);
    list->setGravity(ListView::Gravity::BOTTOM);
    for (int i = 0; i < 3; ++i) list->pushBackCustomItem(row(40, 30));
    list->refreshView();
    // 3 × 40 + 2 × 5 = 130 wide; the third starts after two items and two gaps, at 90, and BOTTOM
    // puts it at y 0.
    EXPECT_EQ(list->getInnerContainerSize(), Size(130, 60));
    EXPECT_EQ(list->getItem(2)->getPosition(), Vec2(90, 0));
}

TEST_F(ScrollTest, InertiaGlidesAndSlowsUnderTheSteppedClock) {
    auto list = ListView::create();
    list->setContentSize({200, 300});
    for (int i = 0; i < 40; ++i) list->pushBackCustomItem(row(200, 50));
    scene->addChild(list);
    list->refreshView();
    const float top = list->getInnerContainerPosition().y;  // -1700
    EXPECT_EQ(top, -1700);

    // A quick upward flick: 120 points in 4 frames.
    drag({100, 100}, {0, 120}, 4);
    float atRelease = list->getInnerContainerPosition().y;
    EXPECT_FLOAT_EQ(atRelease, top + 120) << "the content follows the finger";
    input().touchEnded(0, {100, 220});
    EXPECT_TRUE(list->isGliding());
    std::vector<float> speeds;
    float last = list->getInnerContainerPosition().y;
    // The limit of 120 frames ends the loop even if the glide doesn't, and the check below then
    // fails.
    for (int i = 0; i < 120 && list->isGliding(); ++i) {
        frame();
        float now = list->getInnerContainerPosition().y;
        speeds.push_back(now - last);
        last = now;
    }
    EXPECT_FALSE(list->isGliding()) << "the glide ends by itself";
    ASSERT_GT(speeds.size(), 10u);
    EXPECT_GT(last, atRelease + 100) << "the content glided on after the finger left";
    for (size_t i = 1; i < speeds.size(); ++i) {
        EXPECT_GE(speeds[i], 0) << "frame " << i;
        EXPECT_LE(speeds[i], speeds[i - 1] + 1e-3f) << "frame " << i << ": the glide slows";
    }
    // Nothing moves once the glide has ended.
    float settled = list->getInnerContainerPosition().y;
    frame(30);
    EXPECT_EQ(list->getInnerContainerPosition().y, settled);

    // A slow drag (long pause before release) does not glide.
    drag({100, 100}, {0, 30}, 3);
    // 20 frames are 320 ms with the finger still, long enough for the drag's speed to be
    // forgotten.
    frame(20);
    input().touchEnded(0, {100, 130});
    EXPECT_FALSE(list->isGliding());
}

TEST_F(ScrollTest, DraggedPastTheEdgeStretchesAndBouncesBack) {
    auto list = ListView::create();
    list->setContentSize({200, 300});
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(row(200, 50));
    scene->addChild(list);
    list->refreshView();
    const float top = list->minContainerY();
    // Pull the first item down from the top edge: the content follows at half speed.
    drag({100, 100}, {0, -100}, 5);
    float pulled = list->getInnerContainerPosition().y;
    EXPECT_LT(pulled, top);
    EXPECT_GT(pulled, top - 100) << "resisted";
    // Held still first, so the release starts a bounce from the stretch and not a glide from a
    // flick.
    frame(20);
    input().touchEnded(0, {100, 0});
    EXPECT_TRUE(list->isBouncing());
    // 30 frames, 480 ms, are enough for the way back, which ends on the edge exactly.
    frame(30);
    EXPECT_FALSE(list->isBouncing());
    EXPECT_EQ(list->getInnerContainerPosition().y, top);

    // Without bounce the content stops at the edge.
    list->setBounceEnabled(false);
    drag({100, 100}, {0, -100}, 5);
    EXPECT_EQ(list->getInnerContainerPosition().y, top);
    input().touchEnded(0, {100, 0});
}

TEST_F(ScrollTest, DragOverAButtonScrollsAndCancelsTheTap) {
    auto list = ListView::create();
    list->setContentSize({200, 300});
    std::vector<std::shared_ptr<Button>> buttons;
    for (int i = 0; i < 10; ++i) {
        auto b = Button::create();
        b->setContentSize({200, 50});
        buttons.push_back(b);
        list->pushBackCustomItem(b);
    }
    scene->addChild(list);
    list->refreshView();
    int clicks = 0;
    std::vector<Widget::TouchEventType> phases;
    buttons[0]->addClickEventListener([&](Widget*) { ++clicks; });
    buttons[0]->addTouchEventListener([&](Widget*, Widget::TouchEventType e) { phases.push_back(e); });
    // The list stands at the origin with its first row from y 250 to 300, so this is inside the
    // first button.
    Vec2 onFirst{100, 280};
    float before = list->getInnerContainerPosition().y;
    // During the moves the list takes the drag over and the button is told CANCELED, so the
    // release brings no click.
    drag(onFirst, {0, 40}, 4);
    input().touchEnded(0, onFirst + Vec2(0, 40));
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back(), Widget::TouchEventType::CANCELED);
    EXPECT_GT(list->getInnerContainerPosition().y, before);
    // A tap (no movement) still clicks.
    frame(120);
    // Any glide left from the drag has had 120 frames to run out, so the list stays at the top
    // while the button is tapped.
    list->jumpToTop();
    Vec2 p = buttons[0]->convertToWorldSpace({100, 25});
    input().touchBegan(0, p);
    input().touchEnded(0, p);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, PageViewPlacesPagesSideBySideAndTurnsByDrag) {
    auto pv = PageView::create();
    pv->setContentSize({300, 200});
    for (int i = 0; i < 4; ++i) pv->addPage(row(10, 10, "p" + std::to_string(i)));
    scene->addChild(pv);
    pv->arrangeNow();
    EXPECT_EQ(pv->getInnerContainerSize(), Size(1200, 200));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pv->getPage(i)->getPosition(), Vec2(300.f * i, 0));
        EXPECT_EQ(pv->getPage(i)->getContentSize(), Size(300, 200)) << "a page is the view's size";
    }
    std::vector<size_t> turns;
    pv->addEventListener([&](PageView* v, PageView::EventType) { turns.push_back(v->getCurrentPageIndex()); });
    // A drag shorter than this goes back to the page it started from.
    pv->setCustomScrollThreshold(50);

    // A drag of 80 to the left turns to page 1.
    drag({250, 100}, {-80, 0}, 4);
    input().touchEnded(0, {170, 100});
    frame(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -300);
    EXPECT_EQ(turns, (std::vector<size_t>{1}));
    // A drag of 30 springs back.
    drag({250, 100}, {-30, 0}, 3);
    input().touchEnded(0, {220, 100});
    frame(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1u);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -300);
    // Springing back also sends the event, with the index unchanged, so 1 is there twice.
    EXPECT_EQ(turns, (std::vector<size_t>{1, 1}));
    // Animated scroll and the immediate jump.
    pv->scrollToPage(3);
    frame(30);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -900);
    EXPECT_EQ(turns.back(), 3u);
    pv->setCurrentPageIndex(0);
    EXPECT_EQ(pv->getInnerContainerPosition().x, 0);
    EXPECT_EQ(turns.size(), 3u) << "a jump is no turn";
}

TEST_F(ScrollTest, TransferPageMovesAPageWithoutAVisibleJump) {
    auto pv = PageView::create();
    pv->setContentSize({300, 200});
    for (int i = 0; i < 3; ++i) pv->addPage(row(10, 10, "p" + std::to_string(i)));
    scene->addChild(pv);
    pv->setCurrentPageIndex(1);
    auto screenX = [&](size_t i) { return pv->getPage(i)->convertToWorldSpace({0, 0}).x; };
    Widget* shown = pv->getPage(1);
    float shownAt = shown->convertToWorldSpace({0, 0}).x;
    EXPECT_EQ(shownAt, 0);

    // Forward rotation: the first page moves to the end.
    pv->transferPage(0, 2);
    // Moving p0 away shifts p1 from index 1 to 0, so the container goes from -300 to 0 in the same
    // call to keep p1 where it is.
    EXPECT_EQ(pv->getPage(0)->getName(), "p1");
    EXPECT_EQ(pv->getPage(1)->getName(), "p2");
    EXPECT_EQ(pv->getPage(2)->getName(), "p0");
    EXPECT_EQ(pv->getCurrentPageIndex(), 0u) << "the index follows the shown page";
    EXPECT_EQ(shown->convertToWorldSpace({0, 0}).x, shownAt) << "the shown page did not move";
    EXPECT_EQ(screenX(1), 300);
    EXPECT_EQ(screenX(2), 600);

    // Backward rotation: the last page moves to the front.
    pv->setCurrentPageIndex(1);
    shown = pv->getPage(1);
    // p2 is shown at index 1. With p0 in front again it becomes index 2, and the container goes to
    // -600, which is also where p0 then stands.
    pv->transferPage(2, 0);
    EXPECT_EQ(pv->getPage(0)->getName(), "p0");
    EXPECT_EQ(pv->getPage(1)->getName(), "p1");
    EXPECT_EQ(pv->getPage(2)->getName(), "p2");
    EXPECT_EQ(pv->getCurrentPageIndex(), 2u);
    EXPECT_EQ(shown->convertToWorldSpace({0, 0}).x, 0);
    EXPECT_EQ(screenX(0), -600);

    // Out of range or equal indexes change nothing.
    pv->transferPage(0, 0);
    pv->transferPage(5, 1);
    EXPECT_EQ(pv->getPage(0)->getName(), "p0");
    EXPECT_EQ(pv->getCurrentPageIndex(), 2u);

    // The next turn goes on from the shown page.
    pv->scrollToPage(pv->getCurrentPageIndex() - 1);
    frame(30);
    EXPECT_EQ(pv->getPage(pv->getCurrentPageIndex())->getName(), "p1");
    EXPECT_EQ(pv->getPage(1)->convertToWorldSpace({0, 0}).x, 0);
}

TEST_F(ScrollTest, ReinsertingAnItemMovesItAndPagesOutsideTheViewAreForgotten) {
    auto list = ListView::create();
    auto a = row(10, 10, "a"), b = row(10, 10, "b"), c = row(10, 10, "c");
    for (auto& r : {a, b, c}) list->pushBackCustomItem(r);
    // c is already in the list, so it is moved from the end to the front and not added twice.
    list->insertCustomItem(c, 0);
    ASSERT_EQ(list->getItemCount(), 3u);
    EXPECT_EQ(list->getItem(0), c.get());
    EXPECT_EQ(list->getItem(1), a.get());
    EXPECT_EQ(list->getItem(2), b.get());

    auto pv = PageView::create();
    pv->setContentSize({100, 100});
    for (int i = 0; i < 3; ++i) pv->addPage(row(10, 10));
    pv->setCurrentPageIndex(2);
    // Pages taken away through the container directly: the view still answers soundly.
    pv->getInnerContainer()->removeAllChildren();
    // The count follows the container's children, and the index, 2 before, falls back to 0. The
    // transfer and the scroll that follow name pages that don't exist, and a page can still be
    // added after them.
    EXPECT_EQ(pv->getPageCount(), 0u);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0u);
    pv->transferPage(0, 1);
    pv->scrollToPage(3);
    pv->addPage(row(10, 10));
    EXPECT_EQ(pv->getPageCount(), 1u);
}

TEST_F(ScrollTest, ATouchSharedWithAPassingChildScrollsOnce) {
    auto list = ListView::create();
    list->setContentSize({200, 300});
    for (int i = 0; i < 10; ++i) {
        auto b = Button::create();
        b->setContentSize({200, 50});
        b->setSwallowTouches(false);  // lets the touch reach the list's own listener too
        list->pushBackCustomItem(b);
    }
    scene->addChild(list);
    list->refreshView();
    float before = list->getInnerContainerPosition().y;
    // Each touch can reach the list twice, through the button that passes it on and through the
    // list's own listener; counted twice, the content would move 80.
    drag({100, 280}, {0, 40}, 4);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, before + 40) << "the content follows the finger once";
    input().touchEnded(0, {100, 320});
}

TEST_F(ScrollTest, TurnThresholdIsTheDragThatTurns) {
    struct Case {
        float threshold, drag;
        size_t page;
    };
    // The threshold itself counts: 20 of 20 turns, 19 doesn't. A positive drag goes to the left,
    // so -45 pulls to the right, and the first page has none before it to turn to.
    const Case cases[] = {{20, 20, 1}, {20, 19, 0}, {30, 45, 1}, {30, -45, 0}};
    for (const auto& c : cases) {
        auto pv = PageView::create();
        pv->setContentSize({120, 100});
        for (int i = 0; i < 3; ++i) pv->addPage(row(10, 10));
        scene->addChild(pv);
        pv->setCustomScrollThreshold(c.threshold);
        drag({60, 50}, {-c.drag, 0}, 1);
        input().touchEnded(0, {60 - c.drag, 50});
        frame(30);
        EXPECT_EQ(pv->getCurrentPageIndex(), c.page) << c.threshold << " " << c.drag;
        // The scene would otherwise keep this view in the same place as the next case's, where
        // touches could reach both.
        pv->removeFromParent();
    }
}
