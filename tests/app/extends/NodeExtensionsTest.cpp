#include "app/extends/NodeExtensions.h"

#include <gtest/gtest.h>

#include "ExtendsFixture.h"
#include "engine/SpriteFrameLookup.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// A kind with a clone of its own and flips, as the display kinds have.
class Picture : public Node {
public:
    std::string getDescription() const override { return "Picture"; }
    bool hasFlip() const override { return true; }
    NodePtr cloneSelf() const override {
        auto p = std::make_shared<Picture>();
        p->frameName = frameName;
        return p;
    }
    std::string frameName;
};

class Odd : public Node {
public:
    std::string getDescription() const override { return "Odd"; }
};

}  // namespace

using NodeExtensionsTest = ExtendsTest;

TEST_F(NodeExtensionsTest, CloneIsDeepAndIndependent) {
    auto pic = std::make_shared<Picture>();
    pic->frameName = "hero.png";
    pic->setVisible(false);
    pic->setLocalZOrder(3);
    pic->setTag(9);
    pic->setName("pic");
    pic->setContentSize(40, 30);
    pic->setPosition(10, 20);
    pic->setAnchorPoint({0.2f, 0.8f});
    pic->setScaleX(2);
    pic->setScaleY(3);
    pic->setRotationSkewX(10);
    pic->setRotationSkewY(20);
    pic->setFlippedX(true);
    pic->setColor({1, 2, 3});
    pic->setOpacity(77);
    pic->userData()["clicks"] = platform::Json::array({1, 2});
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_shared<Picture>();
        child->frameName = "child" + std::to_string(i);
        child->setPosition(float(i), float(i * 2));
        child->userData()["i"] = i;
        pic->addChild(child);
    }

    NodePtr copy = cloneNode(pic.get());
    auto c = std::dynamic_pointer_cast<Picture>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->frameName, "hero.png");
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->getLocalZOrder(), 3);
    EXPECT_EQ(c->getTag(), 9);
    EXPECT_EQ(c->getName(), "pic");
    EXPECT_EQ(c->getContentSize(), Size(40, 30));
    EXPECT_EQ(c->getPosition(), Vec2(10, 20));
    EXPECT_EQ(c->getAnchorPoint(), Vec2(0.2f, 0.8f));
    EXPECT_FLOAT_EQ(c->getScaleY(), 3);
    EXPECT_FLOAT_EQ(c->getRotationSkewY(), 20);
    EXPECT_TRUE(c->isFlippedX());
    EXPECT_EQ(c->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(c->getOpacity(), 77);
    ASSERT_EQ(c->getChildrenCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto cc = std::dynamic_pointer_cast<Picture>(c->getChildren()[i]);
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(cc->frameName, "child" + std::to_string(i));
        EXPECT_EQ(cc->getPosition(), Vec2(float(i), float(i * 2)));
        EXPECT_EQ(cc->userData()["i"], i);
        EXPECT_NE(cc.get(), pic->getChildren()[i].get());
    }

    // Changing the copy leaves the first node alone.
    c->userData()["clicks"].push_back(3);
    c->getChildren()[0]->userData()["i"] = 99;
    c->getChildren()[1]->setPosition(50, 50);
    EXPECT_EQ(pic->userData()["clicks"].size(), 2u);
    EXPECT_EQ(pic->getChildren()[0]->userData()["i"], 0);
    EXPECT_EQ(pic->getChildren()[1]->getPosition(), Vec2(1, 2));

    // A kind without a clone of its own becomes a plain node, with a console line.
    platform::LogCapture cap;
    auto odd = std::make_shared<Odd>();
    odd->setTag(4);
    NodePtr oc = cloneNode(odd.get());
    EXPECT_EQ(oc->getDescription(), "Node");
    EXPECT_EQ(oc->getTag(), 4);
    EXPECT_TRUE(cap.contains("Odd"));
    EXPECT_EQ(cloneNode(nullptr), nullptr);
}

TEST_F(NodeExtensionsTest, OnNodeExitCallsOnEveryExit) {
    auto n = Node::create();
    int exits = 0;
    HookId id = onNodeExit(n.get(), [&] { ++exits; });
    EXPECT_NE(id, 0u);
    scene->addChild(n);
    n->removeFromParent(false);
    scene->addChild(n);
    engine::director().replaceScene(Scene::create());
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(onNodeExit(nullptr, [] {}), 0u);
}

TEST_F(NodeExtensionsTest, UnderlineIsReusedAndRemoved) {
    auto label = Node::create();
    label->setContentSize(100, 24);
    label->setColor({10, 20, 30});
    EXPECT_EQ(enableUnderline(label.get(), true), label.get());
    enableUnderline(label.get(), true, Color3B{255, 0, 0}, 2.0f);
    ASSERT_EQ(label->getChildrenCount(), 1u);
    Node* line = label->getChildByName("_text_underline_");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getContentSize(), Size(102, 2));
    EXPECT_EQ(line->getPosition(), Vec2(-1, 0));
    EXPECT_EQ(line->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(line->getColor(), Color3B(255, 0, 0));
    enableUnderline(label.get(), true);  // defaults again: height 1, the label's colour
    EXPECT_EQ(line->getContentSize(), Size(102, 1));
    EXPECT_EQ(line->getColor(), Color3B(10, 20, 30));

    enableMidline(label.get(), true);
    Node* mid = label->getChildByName("_text_midline_");
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->getPosition(), Vec2(-1, 12));
    EXPECT_EQ(mid->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(label->getChildrenCount(), 2u);

    enableUnderline(label.get(), false);
    EXPECT_EQ(label->getChildByName("_text_underline_"), nullptr);
    enableMidline(label.get(), false);
    EXPECT_EQ(label->getChildrenCount(), 0u);
    enableUnderline(label.get(), false);  // nothing to remove
    EXPECT_EQ(enableUnderline(nullptr, true), nullptr);
}

TEST_F(NodeExtensionsTest, SpriteFrameLookupAndSceneSwitchWithoutTheApp) {
    EXPECT_EQ(getSpriteFrame("a.png"), nullptr);
    auto store = std::make_shared<int>(0);
    SpriteFramePtr frame(store, reinterpret_cast<SpriteFrame*>(store.get()));
    setSpriteFrameLookup([&](const std::string& name) { return name == "a.png" ? frame : nullptr; });
    EXPECT_EQ(getSpriteFrame("a.png"), frame);
    EXPECT_EQ(getSpriteFrame("b.png"), nullptr);
    setSpriteFrameLookup(nullptr);

    // No application object: nothing, and the running scene stays.
    Scene* before = engine::director().getRunningScene();
    EXPECT_EQ(enterScene("SceneLogin"), nullptr);
    EXPECT_EQ(engine::director().getRunningScene(), before);
}
