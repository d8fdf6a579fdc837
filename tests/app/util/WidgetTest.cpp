/*
 * Checks the node helpers for liveness, hit testing, centre position, name plate layout and
 * opacity cascading. The geometry tests share a small tree of root, parent and widget, so each
 * expected point includes the parent's offset.
 */
#include <gtest/gtest.h>

#include "app/util/Widget.h"

namespace {

using engine::Node;
using engine::Vec2;

// The widget's anchor lies at (110, 60) in the world, the parent's (100, 50) plus its own (10,
// 10). Being centred, it reaches 20 sideways and 10 up and down.
struct Tree {
    engine::NodePtr root = Node::create();
    engine::NodePtr parent = Node::create();
    engine::NodePtr widget = Node::create();
    Tree() {
        parent->setPosition({100, 50});
        widget->setPosition({10, 10});
        widget->setContentSize({40, 20});
        widget->setAnchorPoint({0.5f, 0.5f});
        root->addChild(parent);
        parent->addChild(widget);
    }
};

TEST(WidgetHelpers, HandlesOfLiveAndDestroyedNodes) {
    engine::NodeRef ref;
    {
        Tree t;
        // The reference does not keep the node alive, so it expires together with the tree.
        ref = t.widget;
        EXPECT_TRUE(util::isObjectExist(ref));
        EXPECT_TRUE(util::isObjectExist(t.widget));
    }
    EXPECT_FALSE(util::isObjectExist(ref));
    EXPECT_FALSE(util::isObjectExist(engine::NodeRef()));
    EXPECT_FALSE(util::isObjectExist(engine::NodePtr()));
    EXPECT_FALSE(util::hitTest(ref, {0, 0}));
    EXPECT_FALSE(util::getWidgetCenterPos(ref).has_value());
    util::updateNamePos(ref);  // nothing for a destroyed plate
}

TEST(WidgetHelpers, HitTestInWorldCoordinates) {
    Tree t;
    // The widget spans (90..130, 50..70) in world coordinates.
    EXPECT_TRUE(util::hitTest(t.widget, {110, 60}));
    // Points exactly on the border count as hits, at both corners.
    EXPECT_TRUE(util::hitTest(t.widget, {90, 50}));
    EXPECT_TRUE(util::hitTest(t.widget, {130, 70}));
    EXPECT_FALSE(util::hitTest(t.widget, {131, 60}));
    EXPECT_FALSE(util::hitTest(t.widget, {110, 49}));
    // Scaling works from the parent's origin: the anchor moves to 100 + 2 * 10 = 120 and 50 + 2 *
    // 10 = 70, with half sizes 40 and 20.
    t.parent->setScale(2);  // now (80..160, 50..90)
    EXPECT_TRUE(util::hitTest(t.widget, {155, 75}));
    EXPECT_FALSE(util::hitTest(t.widget, {165, 75}));
}

TEST(WidgetHelpers, CentreOfTheWidget) {
    Tree t;
    EXPECT_EQ(*util::getWidgetCenterPos(t.widget), Vec2(110, 60));
    t.widget->setAnchorPoint({0, 0});
    // The position is now the lower left corner, so the centre is half a size further: 110 + 20
    // and 60 + 10.
    EXPECT_EQ(*util::getWidgetCenterPos(t.widget), Vec2(130, 70));
    t.widget->setAnchorPoint({1, 1});
    EXPECT_EQ(*util::getWidgetCenterPos(t.widget), Vec2(90, 50));
}

TEST(WidgetHelpers, NamePlateAndCascade) {
    auto plate = Node::create();
    auto label = Node::create();
    auto vip = Node::create();
    label->setContentSize({80, 20});
    vip->setContentSize({24, 24});
    label->setPosition({0, 5});
    vip->setPosition({0, 5});
    plate->addChild(label, 0, std::string("mNameLabel"));
    plate->addChild(vip, 0, std::string("mVipSprite"));
    util::updateNamePos(plate);
    // The label moves right by half the sprite's width, 24 / 2 = 12. The sprite lands one unit
    // beyond half the label's width, -(80 / 2) - 1 = -41. Heights stay.
    EXPECT_EQ(vip->getPosition(), Vec2(-41, 5));
    EXPECT_EQ(label->getPosition(), Vec2(12, 5));

    util::setCascadeOpacityEnabled(plate.get(), true);
    EXPECT_TRUE(plate->isCascadeOpacityEnabled());
    EXPECT_TRUE(vip->isCascadeOpacityEnabled());
    util::setCascadeOpacityEnabled(plate.get(), false);
    EXPECT_FALSE(label->isCascadeOpacityEnabled());
    // A null node must be accepted; the call only has to return.
    util::setCascadeOpacityEnabled(nullptr, true);
}

}  // namespace
