/*
 * Drives a UITableView through reloads, scrolling and its entrance state inside a running scene,
 * on a clock moved by hand. The fixture gives each table the same 50 by 40 model and a render
 * callback that logs item numbers, so tests compare what was drawn as well as where it sits. With
 * three items per line and a view 200 high, the expected offsets and sizes follow from lines of
 * 40. Results that need time are read after frames() has run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ui/UITableView.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "platform/Clock.h"

using namespace engine;
using namespace engine::ui;
using J = platform::Json;

namespace {

class UITableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
        model = Widget::create();
        model->setContentSize({50, 40});
    }
    void TearDown() override { director().reset(); }
    std::shared_ptr<UITableView> make(int celllen) {
        UITableView::Options o;
        o.celllen = celllen;
        auto t = UITableView::create(o);
        t->setContentSize({200, 200});
        scene->addChild(t);
        t->setModel(model);
        return t;
    }
    UITableView::Render recorder() {
        return [this](Widget* w) { rendered.push_back(w->userData()["tag"].get<int>()); };
    }
    // Moves the manual clock and the director together, so code that reads either one sees time
    // pass. 0.1 seconds comes to about six steps.
    void frames(double seconds) {
        for (double s = 0; s < seconds; s += 1.0 / 60) {
            clock->advance(16);
            director().step(1.0 / 60);
        }
    }
    platform::ScopedManualClock clock{10000};
    ScenePtr scene;
    WidgetPtr model;
    std::vector<int> rendered;
};

// Seven items at three per line need three lines, and the last holds item 7 alone: its clones 2
// and 3 exist but stay hidden and are never rendered.
TEST_F(UITableViewTest, ReloadSevenWithThreePerLineRendersOnlyTheFirstCloneOfTheLastLine) {
    auto t = make(3);
    t->reloadData(7, recorder(), std::nullopt, false);
    frames(0.1);
    EXPECT_EQ(t->getListLen(), 3);
    EXPECT_EQ(rendered, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    auto* last = t->cellAtIndex(2);
    ASSERT_NE(last, nullptr);
    auto* box = last->getChildByName("_widget");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getChildren().size(), 3u);
    EXPECT_TRUE(box->getChildByTag(1)->isVisible());
    EXPECT_FALSE(box->getChildByTag(2)->isVisible());
    EXPECT_FALSE(box->getChildByTag(3)->isVisible());
}

TEST_F(UITableViewTest, GetModelByIndexFindsOnScreenClonesOnly) {
    auto t = make(3);
    t->reloadData(30, recorder(), std::nullopt, false);  // 10 lines of 40 in a 200 high view
    frames(0.1);
    auto* six = t->getModelByIndex(6);
    ASSERT_NE(six, nullptr);
    // Item 6 sits in line (6 - 1) / 3 = 1, counted from 0, as clone (6 - 1) % 3 + 1 = 3.
    EXPECT_EQ(six->getTag(), 3);
    EXPECT_EQ(six->getParent()->getParent(), t->cellAtIndex(1));
    EXPECT_EQ(six->userData()["tag"], 6);
    EXPECT_EQ(t->getModelByIndex(31), nullptr);
    EXPECT_EQ(t->getModelByIndex(0), nullptr);
    EXPECT_EQ(t->getModelByIndex(30), nullptr);  // line 9 is below the view
}

TEST_F(UITableViewTest, AutoMoveToIndexClampsTheLine) {
    struct Case {
        int line;
        float target;
    } cases[] = {{0, -200}, {1, -200}, {6, 0}, {99, 0}, {5, -40}};
    for (const auto& c : cases) {
        auto t = make(3);
        t->reloadData(30, recorder(), std::nullopt, false);
        // Starts away from all the targets in the table, so no case passes without a move.
        t->setContentOffset({0, -120});
        t->autoMoveToIndex(c.line);
        frames(0.25);
        EXPECT_FLOAT_EQ(t->getContentOffset().y, c.target) << "line " << c.line;
        t->removeFromParent();
    }
}

// Only true and false set the state: the text leaves it undone, the number 1 leaves it done.
TEST_F(UITableViewTest, NonBooleanAnimateLeavesTheEntranceState) {
    auto t = make(3);
    EXPECT_FALSE(t->isAnimationDone());
    t->reloadData(3, recorder(), std::nullopt, J("yes"));
    EXPECT_FALSE(t->isAnimationDone());
    t->reloadData(3, recorder(), std::nullopt, false);
    EXPECT_TRUE(t->isAnimationDone());
    t->reloadData(3, recorder(), std::nullopt, J(1));
    EXPECT_TRUE(t->isAnimationDone());
    t->reloadData(3, recorder(), std::nullopt, true);
    EXPECT_FALSE(t->isAnimationDone());
    // A total that is not a number changes nothing.
    t->reloadData(J("9"), recorder());
    EXPECT_EQ(t->getTotalLength(), 3);
}

TEST_F(UITableViewTest, ScrollBarLengthIsViewSquaredOverContent) {
    auto t = make(3);
    t->reloadData(30, recorder(), std::nullopt, false);  // content 400, view 200
    t->setContentOffset({0, -200});                        // at the top
    // 200 * 200 / 400 = 100, which leaves 200 - 100 = 100 of travel for the bar.
    EXPECT_FLOAT_EQ(t->getSlider()->getContentSize().height, 100);
    EXPECT_FLOAT_EQ(t->getSlider()->getPositionY(), 100);
    t->setContentOffset({0, 0});  // at the bottom
    EXPECT_FLOAT_EQ(t->getSlider()->getPositionY(), 0);
}

}  // namespace
