/*
 * Checks what the widget kinds have in common: lookup by name, tag and path, cloning, touch
 * phases, clicks, clipping and kind names. Taps go through the director's event dispatcher to
 * widgets added to the scene, so stacking, clipping and the enabled state decide who receives
 * them. A click can also be fired from code with doClickEventListener, which runs the handler
 * stored by addClickEventListener. AddClickEventListener, with a capital A, fills a separate slot,
 * and the tests keep the two apart.
 */
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {

class WidgetTest : public EngineTest {
protected:
    // Begins and ends touch 0 at the same point with no move between, so a widget that takes it
    // sees BEGAN and then ENDED.
    void tap(Vec2 p) {
        director().eventDispatcher().touchBegan(0, p);
        director().eventDispatcher().touchEnded(0, p);
    }
};

std::shared_ptr<Layout> named(const std::string& name) {
    auto l = Layout::create();
    l->setName(name);
    return l;
}

}  // namespace

// root
// ├── a
// │   ├── x        (first "x": found before b's)
// │   └── b
// │       └── x
// └── b
//     └── y
TEST_F(WidgetTest, LookupOrderIsDepthFirstInChildOrder) {
    auto root = named("root");
    auto a = named("a"), ax = named("x"), ab = named("b"), abx = named("x"), b = named("b"), by = named("y");
    // Two nodes are named "x", and the tags let a search reach the deeper one, which a search by
    // name from the root passes over.
    ax->setTag(1);
    abx->setTag(2);
    root->addChild(a);
    a->addChild(ax);
    a->addChild(ab);
    ab->addChild(abx);
    root->addChild(b);
    b->addChild(by);

    // The search starts with the given widget itself, not with its children.
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "root"), root.get());
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "x"), ax.get());
    // "b" under "a" comes before the root's own "b": a's whole subtree is searched first.
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "b"), ab.get());
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "y"), by.get());
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "nope"), nullptr);
    EXPECT_EQ(Widget::seekWidgetByName(nullptr, "x"), nullptr);
    EXPECT_EQ(Widget::seekWidgetByTag(root.get(), 2), abx.get());

    // Only direct children count here, so "b" is the root's own and not the one under "a" that
    // seekWidgetByName returns. For the same reason "x", which lies deeper, is not found.
    EXPECT_EQ(root->getChildWidgetByName("b"), b.get());
    EXPECT_EQ(root->getChildWidgetByName("x"), nullptr);

    // Each part of the path names a direct child of the widget reached so far, and the starting
    // widget is not named. An empty path therefore stays at the start, and "b/x" fails because the
    // root's own "b" holds only "y".
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), "a/b/x"), abx.get());
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), "b/y"), by.get());
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), ""), root.get());
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), "b/x"), nullptr);
    EXPECT_EQ(Widget::seekWidgetByPath(root.get(), "a/missing/x"), nullptr);
}

TEST_F(WidgetTest, LookupReachesListItemsThroughTheContainer) {
    auto root = named("root");
    auto list = ListView::create();
    list->setName("list");
    root->addChild(list);
    auto item = named("row");
    // The item goes into the list's inner container and not directly under the list, so the search
    // has to pass through that extra level.
    list->pushBackCustomItem(item);
    EXPECT_EQ(Widget::seekWidgetByName(root.get(), "row"), item.get());
}

TEST_F(WidgetTest, CloneCopiesContentButNotListeners) {
    auto root = named("panel");
    root->setContentSize({300, 200});
    root->setBackgroundColor({10, 20, 30});
    root->setClippingEnabled(true);
    auto btn = Button::create("btn_n.png", "btn_p.png", "btn_d.png");
    btn->setName("btn_ok");
    btn->setTag(9);
    btn->setTitleText("确定");
    btn->setPosition(40, 50);
    // Distinct values for position, anchor, size, scale and the rest let the checks below tell a
    // copied property from one left at its default.
    btn->setAnchorPoint({0, 1});
    btn->setContentSize({120, 44});
    btn->setScale(1.5f);
    btn->setRotation(30);
    btn->setOpacity(200);
    btn->setBright(false);
    btn->setLocalZOrder(3);
    int clicks = 0, touches = 0;
    btn->addClickEventListener([&](Widget*) { ++clicks; });
    btn->addTouchEventListener([&](Widget*, Widget::TouchEventType) { ++touches; });
    root->addChild(btn);
    auto txt = Text::create("你好", "", 20);
    txt->setName("txt");
    txt->setVisible(false);
    root->addChild(txt);
    auto img = ImageView::create("icon.png");
    img->setName("img");
    img->setGrey(true);
    root->addChild(img);

    // The clone covers the whole subtree and is a separate tree, so changes to the copy leave the
    // original alone.
    WidgetPtr copy = root->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getDescription(), "Layout");
    EXPECT_EQ(copy->getContentSize(), Size(300, 200));
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(static_cast<Layout*>(copy.get())->getBackgroundColor(), Color3B(10, 20, 30));

    auto* b = dynamic_cast<Button*>(copy->getChildWidgetByName("btn_ok"));
    // The cast gives null both when the child is missing and when it has the wrong class. The
    // ASSERT stops the test before the pointer is used.
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, btn.get());
    EXPECT_EQ(b->getTag(), 9);
    EXPECT_EQ(b->getTitleText(), "确定");
    EXPECT_EQ(b->getNormalPicture().name(), "btn_n.png");
    EXPECT_EQ(b->getPressedPicture().name(), "btn_p.png");
    EXPECT_EQ(b->getDisabledPicture().name(), "btn_d.png");
    EXPECT_EQ(b->getPosition(), Vec2(40, 50));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(b->getContentSize(), Size(120, 44));
    // 1.5 has an exact float value, so comparing with EXPECT_EQ needs no tolerance.
    EXPECT_EQ(b->getScaleX(), 1.5f);
    EXPECT_EQ(b->getRotation(), 30);
    EXPECT_EQ(b->getOpacity(), 200);
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_FALSE(b->isBright());
    EXPECT_TRUE(b->isTouchEnabled());
    // Listeners are left behind: the lambdas capture this test's counters, and the copy must not
    // report to the original's owner. With no handler stored, doClickEventListener returns false.
    EXPECT_FALSE(b->hasClickEventListener());
    EXPECT_FALSE(b->doClickEventListener());

    auto* t = dynamic_cast<Text*>(copy->getChildWidgetByName("txt"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getString(), "你好");
    EXPECT_FALSE(t->isVisible());
    auto* i = dynamic_cast<ImageView*>(copy->getChildWidgetByName("img"));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->getPicture().name(), "icon.png");
    EXPECT_TRUE(i->isGrey());

    // The copy takes taps but tells nobody; the original still has its listeners.
    scene->addChild(copy);
    b->setBright(true);
    // Converting from the button's own space allows for its position, anchor, scale and rotation.
    // The point (10, 10) lies inside the 120 by 44 area however the button is turned.
    tap(b->convertToWorldSpace({10, 10}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(touches, 0);
    // The original tree was never added to the scene, so its handler is fired from code; this is
    // the first click counted.
    EXPECT_TRUE(btn->doClickEventListener());
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, CloneOfListKeepsOneContainerAndItemOrder) {
    auto list = ListView::create();
    list->setContentSize({100, 100});
    for (const char* n : {"b", "c"}) list->pushBackCustomItem(named(n));
    // "a" is added last but stands first, so the copy must follow the items' positions and not the
    // order in which they were added.
    list->insertCustomItem(named("a"), 0);
    WidgetPtr copy = list->clone();
    auto* lv = dynamic_cast<ListView*>(copy.get());
    ASSERT_NE(lv, nullptr);
    // The qualified call counts the list's real children, past the list's own view of them. A
    // clone that copied the container beside the one a new list already has would give 2.
    EXPECT_EQ(lv->Node::getChildrenCount(), 1u) << "one inner container";
    ASSERT_EQ(lv->getItems().size(), 3u);
    EXPECT_EQ(lv->getItem(0)->getName(), "a");
    EXPECT_EQ(lv->getItem(1)->getName(), "b");
    EXPECT_EQ(lv->getItem(2)->getName(), "c");
}

// Bright, dimmed (bright off) and disabled buttons under a tap: dimmed still takes taps,
// disabled takes none and lets the touch through to what lies below.
TEST_F(WidgetTest, TapsOnBrightDimmedAndDisabledButtons) {
    struct Case {
        const char* look;
        bool bright;
        bool enabled;
        int clicks;
        std::vector<Widget::TouchEventType> phases;
        int below;
    };
    using E = Widget::TouchEventType;
    // The rows cover the four combinations of bright and enabled. Only enabled changes the
    // outcome: bright false with enabled true still gives one click, while enabled false gives no
    // phases and passes the tap down.
    const Case cases[] = {
        {"bright", true, true, 1, {E::BEGAN, E::ENDED}, 0},
        {"dimmed", false, true, 1, {E::BEGAN, E::ENDED}, 0},
        {"disabled", true, false, 0, {}, 1},
        {"disabled and dimmed", false, false, 0, {}, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        auto under = Button::create();
        // This larger button is added first and shares its position with btn, so the tap at (100,
        // 100) lies on both. It counts in below only what btn lets through.
        under->setContentSize({200, 200});
        under->setPosition(100, 100);
        int below = 0;
        under->addClickEventListener([&](Widget*) { ++below; });
        scene->addChild(under);
        auto btn = Button::create();
        btn->setContentSize({100, 40});
        btn->setPosition(100, 100);
        btn->setBright(c.bright);
        btn->setEnabled(c.enabled);
        int clicks = 0;
        std::vector<E> phases;
        btn->addClickEventListener([&](Widget*) { ++clicks; });
        btn->addTouchEventListener([&](Widget*, E e) { phases.push_back(e); });
        scene->addChild(btn);
        tap({100, 100});
        EXPECT_EQ(clicks, c.clicks) << c.look;
        EXPECT_EQ(phases, c.phases) << c.look;
        EXPECT_EQ(below, c.below) << c.look;
        TearDown();
    }
}

TEST_F(WidgetTest, TouchPhasesPressedLookAndCancelOutside) {
    auto btn = Button::create();
    btn->setContentSize({100, 40});
    btn->setPosition(100, 100);
    scene->addChild(btn);
    std::vector<Widget::TouchEventType> phases;
    int clicks = 0;
    btn->addTouchEventListener([&](Widget*, Widget::TouchEventType e) { phases.push_back(e); });
    btn->AddClickEventListener([&](Widget*) { clicks += 1; });
    btn->AddClickEventListener([&](Widget*) { clicks += 10; });  // replaces the first
    auto& d = director().eventDispatcher();
    d.touchBegan(0, {100, 100});
    EXPECT_TRUE(btn->isHighlighted());
    // The button keeps a touch that began on it, so the move to x = 300 still arrives as MOVED
    // although it lies outside. Only the pressed look follows the finger, and it returns at x =
    // 110.
    d.touchMoved(0, {300, 100});
    EXPECT_FALSE(btn->isHighlighted()) << "outside: the pressed look goes";
    d.touchMoved(0, {110, 100});
    EXPECT_TRUE(btn->isHighlighted());
    d.touchEnded(0, {110, 100});
    // Running both handlers would give 11; the slot holds one, so only the second adds its 10.
    EXPECT_EQ(clicks, 10);
    using E = Widget::TouchEventType;
    EXPECT_EQ(phases, (std::vector<E>{E::BEGAN, E::MOVED, E::MOVED, E::ENDED}));

    phases.clear();
    d.touchBegan(0, {100, 100});
    // A release outside ends the touch with CANCELED in place of ENDED and makes no click, so
    // clicks stays at 10.
    d.touchEnded(0, {400, 400});
    EXPECT_EQ(phases, (std::vector<E>{E::BEGAN, E::CANCELED}));
    EXPECT_EQ(clicks, 10);
    // Taps outside, on hidden or untouchable widgets reach nothing.
    phases.clear();
    tap({400, 400});
    btn->setVisible(false);
    tap({100, 100});
    btn->setVisible(true);
    btn->setTouchEnabled(false);
    tap({100, 100});
    EXPECT_TRUE(phases.empty());
}

TEST_F(WidgetTest, StoredClickListenerFiresFromCode) {
    auto btn = Button::create();
    int first = 0, second = 0;
    Widget* seen = nullptr;
    EXPECT_FALSE(btn->doClickEventListener());
    btn->addClickEventListener([&](Widget*) { ++first; });
    // The slot holds one handler, so this one displaces the first, whose count stays 0. The
    // handler is passed the widget it was stored on.
    btn->addClickEventListener([&](Widget* w) {
        ++second;
        seen = w;
    });
    EXPECT_TRUE(btn->doClickEventListener());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(seen, btn.get());
    // The toolkit's own registration does not touch the stored handler.
    btn->AddClickEventListener([&](Widget*) { first += 100; });
    // Had the capital-A registration replaced the stored handler, first would now be 100 and
    // second still 1.
    btn->doClickEventListener();
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, 0);
}

TEST_F(WidgetTest, ClippingParentHidesTouchesOutsideIt) {
    auto clip = Layout::create();
    clip->setContentSize({100, 100});
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    auto btn = Button::create();
    btn->setContentSize({100, 100});
    btn->setPosition(100, 50);  // its right half lies outside the clip
    clip->addChild(btn);
    int clicks = 0;
    btn->addClickEventListener([&](Widget*) { ++clicks; });
    // The button spans x 50 to 150 and the clip ends at 100. The tap at 75 is inside both, while
    // 125 is on the button but outside its parent's clip, so the count stays at 1.
    tap({75, 50});
    EXPECT_EQ(clicks, 1);
    tap({125, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, KindNames) {
    // A class that did not supply its own name would report an inherited one. The clone test
    // relies on these names to tell the kind of a copy.
    EXPECT_EQ(Button::create()->getDescription(), "Button");
    EXPECT_EQ(ImageView::create()->getDescription(), "ImageView");
    EXPECT_EQ(Text::create()->getDescription(), "Text");
    EXPECT_EQ(Layout::create()->getDescription(), "Layout");
    EXPECT_EQ(ListView::create()->getDescription(), "ListView");
}
