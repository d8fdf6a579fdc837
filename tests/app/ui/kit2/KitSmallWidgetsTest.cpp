/*
 * Exercises the progress bar, tab group, alert box and spinner on a running scene, clicking
 * buttons through their listeners and moving time by hand. Each test gets a fresh scene from the
 * fixture, while the alert box and the spinner are reached through static or global access and so
 * must be cleared between tests. Timed behaviour happens only inside step(), so a percentage or
 * rotation is read after the step that produces it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/Com_Indicator.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/Com_prompt.h"
#include "app/ui/Com_tab.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"

using namespace engine;
using namespace engine::ui;

namespace {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
    }
    // The alert box and the spinner can still hang on the scene, so they are let go first and the
    // director is reset last.
    void TearDown() override {
        Com_prompt::dispose();
        resetComIndicator();
        director().reset();
    }
    // Hands dt to the director whole, without splitting it into frames: step(2.5) is one tick of
    // 2.5 seconds, and step(0.3, 2) is two ticks.
    void step(double dt, int times = 1) {
        for (int i = 0; i < times; ++i) director().step(dt);
    }
    ScenePtr scene;
};

TEST_F(KitTest, ProgressBarPercentAndFitting) {
    auto parent = Layout::create();
    parent->setContentSize({200, 40});
    scene->addChild(parent);
    auto bar = Com_progressBar::create("no_such_frame.png", parent.get(), std::nullopt, "horizontal");
    bar->setContentSize({100, 20});
    // Fitting goes by width: parent 200 over bar 100 gives scale 2.0, and a ratio of 0.92 gives
    // 1.84. The second call starts again from the unscaled width, otherwise the two ratios would
    // pile up.
    bar->autoAdjustSize(1.0, std::nullopt);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 2.0f);
    bar->autoAdjustSize(0.92, std::nullopt);
    EXPECT_FLOAT_EQ(bar->getScaleX(), 1.84f);
    EXPECT_EQ(bar->getBarChangeRate(), (Vec2{1, 0}));
    // setPercent takes a fraction while getPercent answers on a scale of 100, so 0.5 goes in and
    // 50 comes out.
    bar->setPercent(0.5);
    EXPECT_DOUBLE_EQ(bar->getPercent(), 50.0);

    struct Dir {
        const char* name;
        ProgressTimer::Type type;
        Vec2 rate;
    };
    // The direction is matched by its exact spelling: "virtical" gives the bar that grows along y,
    // while "vertical" ends up with the same rate as "horizontal". Scene data that uses these
    // names depends on this.
    for (Dir d : {Dir{"virtical", ProgressTimer::Type::BAR, {0, 1}}, Dir{"vertical", ProgressTimer::Type::BAR, {1, 0}},
                  Dir{"radial", ProgressTimer::Type::RADIAL, {1, 1}}}) {
        auto b = Com_progressBar::create("x.png", parent.get(), Vec2{44, 44}, d.name);
        EXPECT_EQ(b->getType(), d.type) << d.name;
        if (d.type == ProgressTimer::Type::BAR) {
            EXPECT_EQ(b->getBarChangeRate(), d.rate) << d.name;
            // A bar lands 20 above the position asked for, which equals half the parent's height
            // of 40. The radial timer below stays exactly where it was put.
            EXPECT_EQ(b->getPosition(), (Vec2{44, 20 + 44})) << d.name;
        } else {
            EXPECT_EQ(b->getPosition(), (Vec2{44, 44}));
        }
    }
}

TEST_F(KitTest, ProgressBarRunsThenCallsBack) {
    auto parent = Layout::create();
    parent->setContentSize({88, 88});
    scene->addChild(parent);
    auto bar = Com_progressBar::create("x.png", parent.get(), Vec2{44, 44}, "radial");
    int called = 0;
    // The arguments are seconds, start and end, here on the scale of 100 and not as a fraction.
    // Halfway, at 2.5 s, the value is 50; at 5.1 s the run is over, the value rests at 0 and the
    // callback has run once.
    bar->runPercentFromTo(5, 100, 0, [&] { ++called; });
    step(2.5);
    EXPECT_NEAR(bar->getPercent(), 50, 0.01);
    EXPECT_EQ(called, 0);
    step(2.6);
    EXPECT_NEAR(bar->getPercent(), 0, 0.01);
    EXPECT_EQ(called, 1);
}

TEST_F(KitTest, ProgressBarTakesTheSceneImagesPlace) {
    auto holder = Layout::create();
    scene->addChild(holder);
    auto img = Widget::create();
    img->setContentSize({120, 16});
    img->setAnchorPoint({0, 0});
    img->setPosition(30, 40);
    img->setScale(1.5f, 0.5f);
    holder->addChild(img);
    // Given only an image, the bar swaps itself in: it takes the image's parent, position, anchor
    // and both scales, and the image leaves the tree. The local pointer keeps the image alive so
    // that its missing parent can be checked.
    auto bar = Com_progressBar::create(img);
    EXPECT_EQ(img->getParent(), nullptr);
    EXPECT_EQ(bar->getParent(), holder.get());
    EXPECT_EQ(bar->getPosition(), (Vec2{30, 40}));
    EXPECT_EQ(bar->getAnchorPoint(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(bar->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(bar->getScaleY(), 0.5f);
}

// Names count from 1 because the tab group finds its buttons in a container as tab_1, tab_2 and so
// on.
std::vector<WidgetPtr> makeButtons(Node* parent, int n) {
    std::vector<WidgetPtr> out;
    for (int i = 1; i <= n; ++i) {
        auto b = Button::create();
        b->setName("tab_" + std::to_string(i));
        parent->addChild(b);
        out.push_back(b);
    }
    return out;
}

TEST_F(KitTest, TabVetoKeepsTheOldHighlight) {
    auto box = Layout::create();
    scene->addChild(box);
    auto buttons = makeButtons(box.get(), 3);
    std::vector<int> asked;
    // Returning false refuses the change. Construction already asks about the default tab 1, so
    // the list holds one entry before any click.
    Com_tab tab(box.get(), [&](int i, Widget*) {
        asked.push_back(i);
        return i != 3;
    });
    EXPECT_EQ(asked, (std::vector<int>{1}));
    EXPECT_EQ(tab.getSelected(), 1);
    // Tab 3 is asked about and refused, so the selection and the highlight both stay on tab 1.
    buttons[2]->doClickEventListener();
    EXPECT_EQ(asked.back(), 3);
    EXPECT_EQ(tab.getSelected(), 1);
    EXPECT_EQ(buttons[0]->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(buttons[2]->getBrightStyle(), Widget::BrightStyle::NORMAL);
    tab.setSelected(2);
    EXPECT_EQ(tab.getSelected(), 2);
    EXPECT_EQ(buttons[1]->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(buttons[0]->getBrightStyle(), Widget::BrightStyle::NORMAL);
}

TEST_F(KitTest, TabContainerStopsAtTheFirstGapAndDefaultZeroAsksNothing) {
    auto box = Layout::create();
    scene->addChild(box);
    auto buttons = makeButtons(box.get(), 4);
    // The search goes up by number and ends at the first name it can't find. Without tab_3 it
    // never reaches tab_4, which leaves two buttons.
    buttons[2]->setName("tab_9");  // tab_1, tab_2, tab_4 remain
    int asked = 0;
    // The comma expression counts the question and then refuses it.
    Com_tab tab(box.get(), [&](int, Widget*) { return ++asked, false; }, 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(tab.getButtons().size(), 2u);
    // Lights every button by hand so that the effect of a refused click shows: with no tab
    // selected there is no highlight to keep, and both known buttons return to normal.
    for (auto& b : buttons) b->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
    buttons[1]->doClickEventListener();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(buttons[0]->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_EQ(buttons[1]->getBrightStyle(), Widget::BrightStyle::NORMAL);

    // With no callback there is nobody to refuse, so the default is taken at once, and choosing
    // the same tab again changes nothing.
    Com_tab none(std::vector<Widget*>{buttons[0].get()}, nullptr, 1);
    none.setSelected(1);
    EXPECT_EQ(none.getSelected(), 1);
}

TEST_F(KitTest, SecondAlertReplacesTheFirstWithoutItsCallbacks) {
    int firstOk = 0, firstCancel = 0, secondOk = 0;
    Com_prompt::alert(scene.get(), "第一条", [&] { ++firstOk; }, [&] { ++firstCancel; });
    Widget* first = Com_prompt::box();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), scene.get());
    EXPECT_EQ(first->getLocalZOrder(), 9999);
    // Holds a share in the first box, since the second alert drops it and the raw pointer alone
    // might dangle by the time it is examined.
    WidgetPtr keep = std::static_pointer_cast<Widget>(first->self());
    Com_prompt::alert(scene.get(), "第二条", [&] { ++secondOk; });
    EXPECT_EQ(keep->getParent(), nullptr) << "the first box is gone";
    EXPECT_EQ(firstOk + firstCancel, 0);
    Widget* second = Com_prompt::box();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, keep.get());
    Widget::seekWidgetByName(second, "btn_ok")->doClickEventListener();
    EXPECT_EQ(secondOk, 1);
    EXPECT_EQ(second->getParent(), nullptr) << "either button closes the box";
    EXPECT_EQ(firstOk + firstCancel, 0);

    // No parent: nothing.
    Com_prompt::alert(nullptr, "x");
    // A closed box is detached but box() does not turn null, so callers have to look at the parent
    // to learn whether an alert is on screen.
    EXPECT_EQ(Com_prompt::box()->getParent(), nullptr);
    // No callbacks: a plain message that still closes.
    Com_prompt::alert(scene.get(), "只是提示");
    Widget::seekWidgetByName(Com_prompt::box(), "btn_cancel")->doClickEventListener();
    EXPECT_EQ(Com_prompt::box()->getParent(), nullptr);
}

TEST_F(KitTest, LongAlertGrowsTheScrolledArea) {
    std::string msg;
    // Makes 280 characters, enough to overflow the scroll area; the ASSERT_GT below guards that,
    // as a shorter text would not show the growth.
    for (int i = 0; i < 40; ++i) msg += "很长的提示文字";
    Com_prompt::alert(scene.get(), msg);
    auto* scroll = dynamic_cast<ScrollView*>(Widget::seekWidgetByName(Com_prompt::box(), "scroll_txt"));
    ASSERT_NE(scroll, nullptr);
    RichText* text = Com_prompt::message();
    ASSERT_NE(text, nullptr);
    ASSERT_GT(text->getRealHeight(), scroll->getContentSize().height);
    EXPECT_FLOAT_EQ(scroll->getInnerContainerSize().height, text->getRealHeight());
    // The inner container becomes as tall as the text, and y counts from its bottom, so the text
    // is placed 30 below the top edge: a height of 500 would give 470.
    EXPECT_FLOAT_EQ(text->getPositionY(), text->getRealHeight() - 30);
    EXPECT_FLOAT_EQ(text->getPositionX(), 10);
}

TEST_F(KitTest, SpinnerTurnsOncePerPeriodEvenWhenShownTwice) {
    Com_Indicator& spin = ComIndicator();
    ASSERT_NE(spin.getWidget(), nullptr);
    Widget* img = Widget::seekWidgetByName(spin.getWidget(), "img_bg");
    ASSERT_NE(img, nullptr);
    spin.show(scene.get(), "正在登录");
    spin.show(scene.get(), "正在进入游戏");
    // Showing the spinner again changes the message but must not stack a second rotation on the
    // image.
    EXPECT_EQ(img->getNumberOfRunningActions(), 1u);
    step(0.3, 2);
    // A full turn takes 1.2 s, so 0.6 s gives -180; two stacked rotations would have gone twice as
    // far.
    EXPECT_NEAR(img->getRotation(), -180.0, 0.01) << "half a turn in 0.6 s, not faster";
    auto* txt = dynamic_cast<Text*>(Widget::seekWidgetByName(spin.getWidget(), "txt_msg"));
    EXPECT_EQ(txt->getString(), "正在进入游戏");

    spin.close();
    EXPECT_EQ(spin.getWidget()->getParent(), nullptr);
    EXPECT_EQ(img->getNumberOfRunningActions(), 0u);
    auto other = Layout::create();
    scene->addChild(other);
    // After close the same widget can go under another parent, and its rotation starts anew.
    spin.show(other.get(), "again");
    EXPECT_EQ(spin.getWidget()->getParent(), other.get());
    EXPECT_EQ(img->getNumberOfRunningActions(), 1u);
    Size vis = director().getVisibleSize();
    // The place comes from the visible screen size, centred and raised by 50, and not from the
    // size of the parent.
    EXPECT_EQ(spin.getWidget()->getPosition(), (Vec2{vis.width / 2, vis.height / 2 + 50}));

    spin.dispose();
    EXPECT_EQ(spin.getWidget(), nullptr);
    // Once disposed, the object remains but has no widget, so show and close must both pass
    // without effect.
    spin.show(scene.get(), "nothing");
    spin.close();
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

}  // namespace
