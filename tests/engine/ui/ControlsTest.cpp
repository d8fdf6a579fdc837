/*
 * Puts the check box, slider, loading bar and list view through touches and direct calls, then
 * compares the state they report and the events they send. Touches go through the director's event
 * dispatcher to controls added to the scene, while the loading bar is asked for its filled
 * rectangle without being added or drawn. Animated scrolling moves on through step(), so a test
 * decides how far a scroll has come.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ControlsTest : public EngineTest {
protected:
    EventDispatcher& input() { return director().eventDispatcher(); }
    void tap(Vec2 p) {
        input().touchBegan(0, p);
        input().touchEnded(0, p);
    }
};

}  // namespace

TEST_F(ControlsTest, CheckBoxTogglesOnTapsAndTellsItsListener) {
    auto box = CheckBox::create();
    box->setContentSize({40, 40});
    box->setPosition(100, 100);
    scene->addChild(box);
    std::vector<CheckBox::EventType> events;
    box->addEventListener([&](CheckBox*, CheckBox::EventType e) { events.push_back(e); });
    tap({100, 100});
    EXPECT_TRUE(box->isSelected());
    tap({100, 100});
    EXPECT_FALSE(box->isSelected());
    box->setSelected(true);  // from code: no event
    box->setEnabled(false);
    // A disabled box ignores the tap: it stays selected and adds no third event to the two
    // compared below.
    tap({100, 100});
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::SELECTED, CheckBox::EventType::UNSELECTED}));
}

TEST_F(ControlsTest, SliderFollowsTheFingerWithinItsRange) {
    auto s = Slider::create();
    s->setContentSize({200, 20});
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    scene->addChild(s);
    int changes = 0;
    s->addEventListener([&](Slider*, Slider::EventType e) { changes += e == Slider::EventType::PERCENT_CHANGED; });
    // The track runs from x 100 to 300, so a press at 150 gives (150 - 100) / 200 = 25 percent at
    // once, before any move.
    input().touchBegan(0, {150, 110});
    EXPECT_FLOAT_EQ(s->getPercent(), 25);
    input().touchMoved(0, {250, 110});
    EXPECT_FLOAT_EQ(s->getPercent(), 75);
    input().touchMoved(0, {900, 110});
    EXPECT_FLOAT_EQ(s->getPercent(), 100) << "clamped past the end";
    input().touchEnded(0, {900, 110});
    // One change for the press and one for each of the two moves; ending the touch where it
    // already was adds none.
    EXPECT_EQ(changes, 3);
    s->setPercent(-5);
    EXPECT_EQ(s->getPercent(), 0);
}

TEST_F(ControlsTest, LoadingBarFillsFromItsDirection) {
    struct Case {
        LoadingBar::Direction dir;
        float percent;
        Rect filled;
    };
    // 40 percent of 200 is 80 wide, and RIGHT starts it at 200 - 80 = 120. 150 counts as 100 and
    // -1 as 0, which leaves an empty rectangle at the right edge.
    const Case cases[] = {
        {LoadingBar::Direction::LEFT, 40, Rect(0, 0, 80, 10)},
        {LoadingBar::Direction::RIGHT, 40, Rect(120, 0, 80, 10)},
        {LoadingBar::Direction::LEFT, 150, Rect(0, 0, 200, 10)},
        {LoadingBar::Direction::RIGHT, -1, Rect(200, 0, 0, 10)},
    };
    for (const auto& c : cases) {
        auto bar = LoadingBar::create();
        bar->setContentSize({200, 10});
        bar->setDirection(c.dir);
        bar->setPercent(c.percent);
        EXPECT_EQ(bar->filledRect(), c.filled) << c.percent;
    }
}

TEST_F(ControlsTest, ScrollEventsAndAnimatedScrollToAnItem) {
    auto list = ListView::create();
    list->setContentSize({100, 100});
    for (int i = 0; i < 10; ++i) {
        auto row = Layout::create();
        row->setContentSize({100, 50});
        list->pushBackCustomItem(row);
    }
    scene->addChild(list);
    // Ten rows of 50 make 500 in a view of 100, so the container's y runs from -400 at the top to
    // 0 at the bottom.
    list->refreshView();
    std::vector<ScrollView::EventType> events;
    list->addEventListener([&](ScrollView*, ScrollView::EventType e) {
        if (e != ScrollView::EventType::SCROLLING && e != ScrollView::EventType::CONTAINER_MOVED) events.push_back(e);
    });
    // Item 9 (the last) to the bottom edge: the container's bottom end.
    list->scrollToItem(9, {0, 0}, {0, 0}, 0.2);
    EXPECT_TRUE(list->isAutoScrolling());
    float start = list->getInnerContainerPosition().y;
    step(0.1);
    float mid = list->getInnerContainerPosition().y;
    EXPECT_GT(mid, start);
    EXPECT_LT(mid, 0);
    step(0.1, 2);
    EXPECT_EQ(list->getInnerContainerPosition().y, 0);
    EXPECT_FALSE(list->isAutoScrolling());
    using E = ScrollView::EventType;
    EXPECT_EQ(events, (std::vector<E>{E::SCROLL_TO_BOTTOM, E::AUTOSCROLL_ENDED}));
    events.clear();
    // A time of 0 arrives within the call, without a step, and still sends both events.
    list->scrollToTop(0);
    EXPECT_EQ(list->getInnerContainerPosition().y, list->minContainerY());
    EXPECT_EQ(events, (std::vector<E>{E::SCROLL_TO_TOP, E::AUTOSCROLL_ENDED}));
}
