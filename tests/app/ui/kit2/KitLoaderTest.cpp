/*
 * Checks that loading the widget kit runs its modules in a fixed order and forgets the prompt left
 * over from before, and that the label factory has defaults which its options override. The
 * director and the spinner are shared by the whole process, so the first test resets the director
 * at both ends and drops the spinner before it finishes. The label test works on bare labels and
 * needs no scene.
 */
#include <gtest/gtest.h>

#include "app/ui/Com_Indicator.h"
#include "app/ui/Com_prompt.h"
#include "app/ui/KitLoader.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace engine;

TEST(KitLoader, LoadsInItsOrderAndForgetsTheSharedState) {
    director().reset();
    auto scene = Scene::create();
    director().runWithScene(scene);
    int called = 0;
    // Leaves a box open across the load. The counter tells forgetting from answering: the box must
    // go without its callback being run.
    Com_prompt::alert(scene.get(), "旧的提示", [&] { ++called; });
    Com_Indicator* before = &ComIndicator();
    kit::loadKit();
    const auto& log = kit::loadLog();
    ASSERT_EQ(log.size(), 15u);
    EXPECT_EQ(log[0], "app.ui.UIRichText");
    EXPECT_EQ(log[1], "app.ui.Com_prompt");
    EXPECT_EQ(log[2], "app.ui.Com_Indicator");
    EXPECT_LT(std::find(log.begin(), log.end(), "app.ui.Com_item"), std::find(log.begin(), log.end(), "app.ui.Com_itemById"));
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"app.ui.GameEventEx", "app.ui.UserConfigEx", "app.ui.gameEx"}));
    EXPECT_EQ(Com_prompt::box(), nullptr) << "the old box is forgotten";
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "and off the screen";
    EXPECT_EQ(called, 0);
    Com_Indicator* after = &ComIndicator();
    EXPECT_NE(after->getWidget(), nullptr);
    (void)before;
    resetComIndicator();
    director().reset();
}

#include "app/ui/UIUtil.h"

TEST(KitLabelFactory, DefaultsAndOptions) {
    auto plain = UIUtil::newUILabel();
    EXPECT_EQ(plain->getString(), "");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 24);
    EXPECT_EQ(plain->getTextColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(plain->getOutlineSize(), 0);
    UIUtil::LabelOptions o;
    o.text = "等级";
    o.fontSize = 18;
    o.color = {255, 0, 0};
    o.anchor = engine::Vec2{0, 0.5f};
    o.position = engine::Vec2{10, 20};
    o.mName = "txt_lv";
    o.opacity = 128;
    o.outline = engine::Color3B{0, 0, 0};
    auto l = UIUtil::newUILabel(o);
    EXPECT_EQ(l->getString(), "等级");
    EXPECT_FLOAT_EQ(l->getFontSize(), 18);
    EXPECT_EQ(l->getName(), "txt_lv");
    EXPECT_EQ(l->getOpacity(), 128);
    EXPECT_EQ(l->getAnchorPoint(), (engine::Vec2{0, 0.5f}));
    EXPECT_EQ(l->getPosition(), (engine::Vec2{10, 20}));
    // The options give an outline colour but no width, and that alone yields size 1, against 0 for
    // the plain label.
    EXPECT_EQ(l->getOutlineSize(), 1);
}
