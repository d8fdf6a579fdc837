/*
 * Exercises the helpers added to nodes: deep cloning, exit hooks, underline and midline, sprite
 * frame lookup, scene entry and click listeners. Most tests build a small tree, call the helper
 * and then compare structure, values and object identity, since a copy that shares data or a line
 * that is added twice can look right at first. Two local node kinds stand for a kind that can
 * clone itself and one that cannot. The sprite frame cache is shared by the whole process, so
 * tests that fill it remove their entries before they end.
 */
#include "app/extends/NodeExtensions.h"

#include <gtest/gtest.h>

#include "ExtendsFixture.h"
#include "engine/display/Label.h"
#include "engine/display/Sprite.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

#include <map>

using namespace engine;

namespace {

// A kind with a clone of its own and flips, as the display kinds have.
class Picture : public Node {
public:
    std::string getDescription() const override { return "Picture"; }
    bool hasFlip() const override { return true; }
    // Copies only the field this class adds. Position, colour, user data and children are carried
    // over by cloneNode, so a subclass need not repeat them here.
    NodePtr cloneSelf() const override {
        auto p = std::make_shared<Picture>();
        p->frameName = frameName;
        return p;
    }
    std::string frameName;
};

// Leaves cloneSelf as inherited, which is what sends cloneNode down its fallback path.
class Odd : public Node {
public:
    std::string getDescription() const override { return "Odd"; }
};

}  // namespace

using NodeExtensionsTest = ExtendsTest;

// The two axes of scale, skew and position get different values, so a copy that mixed them up
// would show: a scale of 2 and 3 must not come back with 2 for y.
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
    // An array is used because a shallow copy of nested data would go unnoticed until one side is
    // changed, which the test does further down.
    pic->userData()["clicks"] = platform::Json::array({1, 2});
    // The lambda is wrapped explicitly because std::any_cast needs the exact stored type. Without
    // the wrapper the cast to std::function below would throw.
    pic->setUserObject("onPick", std::function<int()>([] { return 7; }));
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
    ASSERT_NE(c->getUserObject("onPick"), nullptr);
    EXPECT_EQ(std::any_cast<std::function<int()>>(*c->getUserObject("onPick"))(), 7);
    ASSERT_EQ(c->getChildrenCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto cc = std::dynamic_pointer_cast<Picture>(c->getChildren()[i]);
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(cc->frameName, "child" + std::to_string(i));
        EXPECT_EQ(cc->getPosition(), Vec2(float(i), float(i * 2)));
        EXPECT_EQ(cc->userData()["i"], i);
        // Equal values are not enough: the copied child must be another object than the one in the
        // source.
        EXPECT_NE(cc.get(), pic->getChildren()[i].get());
    }

    // Changing the copy leaves the first node alone.
    c->userData()["clicks"].push_back(3);
    // One child is changed through its data and the other through its position, so sharing of
    // either kind would be caught in the source tree.
    c->getChildren()[0]->userData()["i"] = 99;
    c->getChildren()[1]->setPosition(50, 50);
    // The array in the source still has its two elements; a shared one would now have three.
    EXPECT_EQ(pic->userData()["clicks"].size(), 2u);
    EXPECT_EQ(pic->getChildren()[0]->userData()["i"], 0);
    EXPECT_EQ(pic->getChildren()[1]->getPosition(), Vec2(1, 2));
    // The entry is removed from the copy only. The check after it shows that the two nodes do not
    // share one set of user objects.
    c->removeUserObject("onPick");
    EXPECT_EQ(c->getUserObject("onPick"), nullptr);
    EXPECT_NE(pic->getUserObject("onPick"), nullptr);

    // A kind without a clone of its own becomes a plain node, with a console line.
    platform::LogCapture cap;
    auto odd = std::make_shared<Odd>();
    odd->setTag(4);
    NodePtr oc = cloneNode(odd.get());
    EXPECT_EQ(oc->getDescription(), "Node");
    // Only the kind is lost in the fallback, while the common properties such as the tag are still
    // copied.
    EXPECT_EQ(oc->getTag(), 4);
    EXPECT_TRUE(cap.contains("Odd"));
    EXPECT_EQ(cloneNode(nullptr), nullptr);
}

// The hook stays in place after it fires. The first exit comes from removing the node, the second
// from replacing the scene it was added to again, which gives a count of two.
TEST_F(NodeExtensionsTest, OnNodeExitCallsOnEveryExit) {
    auto n = Node::create();
    int exits = 0;
    HookId id = onNodeExit(n.get(), [&] { ++exits; });
    EXPECT_NE(id, 0u);
    scene->addChild(n);
    // False asks for removal without cleanup, since the same node is added again right after.
    n->removeFromParent(false);
    scene->addChild(n);
    engine::director().replaceScene(Scene::create());
    EXPECT_EQ(exits, 2);
    // Zero stands for no hook, which is why a real registration above must be different from it.
    EXPECT_EQ(onNodeExit(nullptr, [] {}), 0u);
}

TEST_F(NodeExtensionsTest, UnderlineIsReusedAndRemoved) {
    auto label = Node::create();
    label->setContentSize(100, 24);
    label->setColor({10, 20, 30});
    EXPECT_EQ(enableUnderline(label.get(), true), label.get());
    // The second call restyles the line made by the first, so the label still has one child
    // afterwards.
    enableUnderline(label.get(), true, Color3B{255, 0, 0}, 2.0f);
    ASSERT_EQ(label->getChildrenCount(), 1u);
    Node* line = label->getChildByName("_text_underline_");
    ASSERT_NE(line, nullptr);
    // The line is two units wider than the label and starts at -1, so it stands out by one unit on
    // each side: 100 becomes 102.
    EXPECT_EQ(line->getContentSize(), Size(102, 2));
    EXPECT_EQ(line->getPosition(), Vec2(-1, 0));
    EXPECT_EQ(line->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(line->getColor(), Color3B(255, 0, 0));
    enableUnderline(label.get(), true);  // defaults again: height 1, the label's colour
    // Read through the pointer taken before the last call, which works because the line is reused
    // and not replaced.
    EXPECT_EQ(line->getContentSize(), Size(102, 1));
    EXPECT_EQ(line->getColor(), Color3B(10, 20, 30));

    enableMidline(label.get(), true);
    Node* mid = label->getChildByName("_text_midline_");
    ASSERT_NE(mid, nullptr);
    // Half of the label's height of 24 is 12, and the vertical anchor of 0.5 centres the line on
    // it.
    EXPECT_EQ(mid->getPosition(), Vec2(-1, 12));
    EXPECT_EQ(mid->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(label->getChildrenCount(), 2u);

    // Each line is found by its own name, so taking the underline away leaves the midline as the
    // only child until it is removed too.
    enableUnderline(label.get(), false);
    EXPECT_EQ(label->getChildByName("_text_underline_"), nullptr);
    enableMidline(label.get(), false);
    EXPECT_EQ(label->getChildrenCount(), 0u);
    enableUnderline(label.get(), false);  // nothing to remove
    EXPECT_EQ(enableUnderline(nullptr, true), nullptr);
}

// The frame name is particular to this test and is removed again, because the cache instance
// outlives the test.
TEST_F(NodeExtensionsTest, SpriteFrameLookupAndSceneSwitchWithoutTheApp) {
    auto& cache = SpriteFrameCache::instance();
    EXPECT_EQ(getSpriteFrame("ext_test_a.png"), nullptr);
    auto frame = SpriteFrame::fromTexture(Texture::makePlaceholder("a"));
    cache.addSpriteFrame(frame, "ext_test_a.png");
    EXPECT_EQ(getSpriteFrame("ext_test_a.png"), frame);
    cache.removeSpriteFrameByName("ext_test_a.png");
    EXPECT_EQ(getSpriteFrame("ext_test_a.png"), nullptr);

    // No application object: nothing, and the running scene stays.
    Scene* before = engine::director().getRunningScene();
    EXPECT_EQ(enterScene("SceneLogin"), nullptr);
    EXPECT_EQ(engine::director().getRunningScene(), before);
}

// A label has a text colour besides its node colour, and the default underline must follow the
// former, with the alpha dropped. The width is compared with the label's own and not with a
// number, as it depends on the font.
TEST_F(NodeExtensionsTest, UnderlineOfALabelTakesItsTextColour) {
    auto label = Label::createWithTTF("下划线", "DFYuan.ttf", 20);
    label->setTextColor({200, 100, 50, 255});
    enableUnderline(label.get(), true);
    enableUnderline(label.get(), true);
    ASSERT_EQ(label->getChildrenCount(), 1u);
    Node* line = label->getChildByName("_text_underline_");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getColor(), Color3B(200, 100, 50));
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(line->getContentSize().width, label->getContentSize().width + 2);
}

TEST_F(NodeExtensionsTest, CloneOfASpriteWithTwoChildSprites) {
    auto& cache = SpriteFrameCache::instance();
    auto fa = SpriteFrame::fromTexture(Texture::makePlaceholder("a"));
    auto fb = SpriteFrame::fromTexture(Texture::makePlaceholder("b"));
    cache.addSpriteFrame(fa, "ext_clone_a.png");
    cache.addSpriteFrame(fb, "ext_clone_b.png");
    auto root = Sprite::createWithSpriteFrame(fa);
    for (auto* name : {"ext_clone_a.png", "ext_clone_b.png"}) {
        auto child = Sprite::createWithSpriteFrameName(name);
        // Index 10 of the name is the letter after "ext_clone_", so the first child goes to x = 5
        // and the second to x = 15.
        child->setPosition(name[10] == 'a' ? 5.0f : 15.0f, 3);
        child->userData()["frame"] = name;
        root->addChild(child);
    }
    auto copy = cloneNode(root.get());
    ASSERT_EQ(copy->getDescription(), "Sprite");
    // The frame is the same object in both sprites: cloning copies the node but shares the frame.
    EXPECT_EQ(copy->getSpriteFrame(), fa);
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* c = copy->getChildren()[i].get();
        auto* o = root->getChildren()[i].get();
        EXPECT_NE(c, o);
        EXPECT_EQ(c->getDescription(), "Sprite");
        EXPECT_EQ(c->getSpriteFrame(), o->getSpriteFrame());
        EXPECT_EQ(c->getPosition(), o->getPosition());
        // This compares contents. That the storage is separate is shown below, where the copy's
        // entry is changed and the source keeps its own.
        EXPECT_EQ(c->userData(), o->userData());
    }
    copy->getChildren()[0]->userData()["frame"] = "changed";
    EXPECT_EQ(root->getChildren()[0]->userData()["frame"], "ext_clone_a.png");
    cache.removeSpriteFrameByName("ext_clone_a.png");
    cache.removeSpriteFrameByName("ext_clone_b.png");
}

// SetUp has already loaded the extensions once, so these calls are repeats. Loading again must not
// stack handlers, or one tap would be recorded more than once.
TEST_F(NodeExtensionsTest, ClickListenerAfterTwoLoads) {
    extends::load();
    extends::load();
    auto button = ui::Widget::create();
    button->setContentSize(100, 50);
    button->setTouchEnabled(true);
    scene->addChild(button);
    std::vector<std::string> clicks;
    button->addClickEventListener([&](ui::Widget*) { clicks.push_back("first"); });
    // The second registration replaces the first, so neither the direct call nor the tap may
    // record "first".
    button->addClickEventListener([&](ui::Widget* w) { clicks.push_back(w == button.get() ? "last" : "?"); });
    EXPECT_TRUE(button->doClickEventListener());
    EXPECT_EQ(clicks, (std::vector<std::string>{"last"}));

    // A tap runs the registered handler once.
    auto& ev = director().eventDispatcher();
    // The button was not moved from the origin, so (10, 10) falls inside its 100 by 50 area. Began
    // and ended carry the same touch id and together make one tap.
    ev.touchBegan(1, {10, 10});
    ev.touchEnded(1, {10, 10});
    EXPECT_EQ(clicks, (std::vector<std::string>{"last", "last"}));

    // The toolkit's own registration does not store: nothing to fire from code.
    auto plain = ui::Widget::create();
    plain->AddClickEventListener([&](ui::Widget*) { clicks.push_back("plain"); });
    // This registration differs from the one above only in its capital A, yet it leaves no stored
    // listener, so the call reports false and records nothing.
    EXPECT_FALSE(plain->doClickEventListener());
    EXPECT_EQ(clicks.size(), 2u);
}
