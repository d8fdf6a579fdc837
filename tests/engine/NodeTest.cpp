/*
 * Builds small node trees and checks what they do when drawn, searched, taken apart, entered and
 * left, moved and faded. Some tests call visit on a detached root with a renderer of their own;
 * others hang nodes under the fixture's scene and let step run a frame, which draws through the
 * renderer the director holds. Probe nodes turn drawing into data: one kind writes names to a
 * shared list, the other keeps the world position it was drawn at. A test that lends its local
 * renderer to the director takes it back before the renderer goes out of scope.
 */
#include "engine/Node.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/render/HeadlessRenderer.h"
#include "platform/Log.h"

using namespace engine;

namespace {

// Records draw order.
class Probe : public Node {
public:
    // The list is borrowed, not owned, so it must outlive the last draw of every probe that points
    // to it.
    explicit Probe(std::vector<std::string>* log) : log_(log) {}
    // Logs only itself. Children add their own entries when the traversal reaches them, so the
    // list shows the parent's place among them.
    void draw(Renderer&, const AffineTransform&) override { log_->push_back(getName()); }

private:
    std::vector<std::string>* log_;
};

}  // namespace

using NodeTest = EngineTest;

// Negative z draws before the parent and zero or more after it. Here b and e (-1) come first in
// the order they were added, then root, then a and c (0), then d (2).
TEST_F(NodeTest, ChildrenDrawByZThenArrival) {
    std::vector<std::string> order;
    auto root = std::make_shared<Probe>(&order);
    root->setName("root");
    struct C { const char* name; int z; } cases[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}};
    for (auto& c : cases) {
        auto n = std::make_shared<Probe>(&order);
        n->setName(c.name);
        root->addChild(n, c.z);
    }
    HeadlessRenderer r;
    root->visit(r, AffineTransform::identity(), true);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "root", "a", "c", "d"}));

    // Re-setting an equal z moves the node behind its equals.
    root->getChildByName("a")->setLocalZOrder(0);
    order.clear();
    root->visit(r, AffineTransform::identity(), true);
    // Only a and c trade places; d keeps its later slot because its z is still higher.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "root", "c", "a", "d"}));
}

TEST_F(NodeTest, LookupAndRemoval) {
    auto root = Node::create();
    auto a = Node::create();
    auto b = Node::create();
    // The third argument picks the overload: a string gives the child a name, a number gives it a
    // tag.
    root->addChild(a, 0, "a");
    root->addChild(b, 0, 7);
    EXPECT_EQ(root->getChildByName("a"), a.get());
    EXPECT_EQ(root->getChildByTag(7), b.get());
    EXPECT_EQ(root->getChildByName("zz"), nullptr);
    EXPECT_EQ(a->getParent(), root.get());
    // The local pointer still owns the node after this, so its cleared parent can be read and it
    // can be added again below.
    a->removeFromParent();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), nullptr);

    // A node with a parent is refused by a second parent.
    platform::LogCapture cap;
    auto other = Node::create();
    // This add succeeds because a was detached above. It gives a the parent that makes the next
    // add fail.
    root->addChild(a);
    other->addChild(a);
    EXPECT_EQ(a->getParent(), root.get());
    EXPECT_TRUE(cap.contains("has a parent"));
    // Nor can a node take an ancestor (or itself) as its child.
    auto grand = Node::create();
    a->addChild(grand);
    // root has no parent, so this changes nothing. It makes plain that the refusal of root below
    // can't come from the rule about having a parent already.
    root->removeFromParent();
    grand->addChild(root);
    grand->addChild(grand);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(grand->getChildrenCount(), 0u);
    EXPECT_TRUE(cap.contains("own child or descendant"));
}

// Children taken away one by one in any order, and by an exit hook that takes a sibling with it:
// the others stay in their order.
TEST_F(NodeTest, RemovalInAnyOrderKeepsTheRestInOrder) {
    // The numbers in remove are indexes into kids, and those in left are tags. The loop gives each
    // child its index as tag, so the two can be compared directly.
    struct Case {
        const char* what;
        std::vector<int> remove;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"last first", {4, 3, 2}, {0, 1}},
        {"first first", {0, 1, 2}, {3, 4}},
        {"from the middle", {2, 0, 4}, {1, 3}},
        {"the one whose exit takes its sibling", {1}, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = Node::create();
        std::vector<NodePtr> kids;
        for (int i = 0; i < 5; ++i) {
            kids.push_back(Node::create());
            root->addChild(kids.back(), 0, i);
        }
        // The tree must be on stage, or taking a child away would run no exit callback.
        scene->addChild(root);
        // Taking child 1 away removes child 2 while the first removal is still under way. In the
        // "first first" case the list then asks for child 2 again, so removing a child that is
        // already gone must do no harm.
        kids[1]->addExitCallback([&] { root->removeChild(kids[2]); });
        for (int i : c.remove) root->removeChild(kids[i]);
        std::vector<int> left;
        for (const NodePtr& n : root->getChildren()) left.push_back(n->getTag());
        EXPECT_EQ(left, c.left);
        for (int i : c.remove) EXPECT_EQ(kids[i]->getParent(), nullptr);
        // Holds in each case, since child 2 is either in the remove list or taken by child 1's
        // hook.
        EXPECT_EQ(kids[2]->getParent(), nullptr);
        // Where child 1 is still in the tree its hook runs here, so this has to happen while the
        // root and kids it captured by reference are alive.
        root->removeFromParent();
    }
}

TEST_F(NodeTest, EnterExitAndHooks) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    std::vector<std::string> events;
    auto h1 = child->addEnterCallback([&] { events.push_back("enter1"); });
    child->addEnterCallback([&] { events.push_back("enter2"); });
    HookId selfRemoving = 0;
    // The id is captured by reference because it is only known once addExitCallback has returned.
    // The callback then removes itself while the exit callbacks are being run, and the one added
    // after it must still get its turn.
    selfRemoving = child->addExitCallback([&] {
        events.push_back("exitOnce");
        child->removeExitCallback(selfRemoving);
    });
    child->addExitCallback([&] { events.push_back("exit"); });
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    child->removeEnterCallback(h1);
    // Passing false skips the cleanup, so the remaining hooks are still there when the parent
    // enters again.
    parent->removeFromParent(false);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    parent->removeFromParent();
    // First entry: enter1, enter2. First exit: exitOnce, exit. By the second round enter1 and
    // exitOnce have been removed, which leaves enter2 and exit.
    EXPECT_EQ(events, (std::vector<std::string>{"enter1", "enter2", "exitOnce", "exit", "enter2", "exit"}));
}

TEST_F(NodeTest, WeakHandleAfterNodeIsGone) {
    NodeRef ref;
    {
        auto n = Node::create();
        scene->addChild(n);
        ref = n;
        EXPECT_TRUE(ref.alive());
        // n still owns the node here; it dies at the closing brace, and only then does the handle
        // go dead.
        n->removeFromParent();
    }
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(ref.lock(), nullptr);

    auto n2 = Node::create();
    NodeRef fromRaw(n2.get());
    // The pointer returned by lock is a temporary owner that ends with this statement, so the
    // reset below really frees the node.
    EXPECT_EQ(fromRaw.lock(), n2);
    n2.reset();
    EXPECT_FALSE(fromRaw);
}

TEST_F(NodeTest, TransformsAndConversions) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize(10, 20);
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);
    scene->addChild(parent);

    // The child's centre is its anchor: at (10,10) in the parent, (120,70) in the world.
    Vec2 w = child->convertToWorldSpace({5, 10});
    // The parent's scale applies before its position: 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70.
    EXPECT_FLOAT_EQ(w.x, 120);
    EXPECT_FLOAT_EQ(w.y, 70);
    Vec2 back = child->convertToNodeSpace({120, 70});
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    // This variant measures from the anchor, so (0,0) here is the same point as (5,10) above.
    Vec2 ar = child->convertToWorldSpaceAR({0, 0});
    EXPECT_FLOAT_EQ(ar.x, 120);
    // The box is in the parent's space, without the parent's scale: 10 - 0.5 * 10 = 5 and 10 - 0.5
    // * 20 = 0.
    EXPECT_EQ(child->getBoundingBox(), Rect(5, 0, 10, 20));

    // Rotation is clockwise: +90 turns the x axis down.
    auto r = Node::create();
    r->setRotation(90);
    Vec2 p = r->getNodeToParentTransform().apply({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, -1, 1e-5);

    // Ignoring the anchor for position puts the bottom-left at the position.
    auto ig = Node::create();
    ig->setContentSize(10, 10);
    ig->setAnchorPoint({0.5f, 0.5f});
    ig->setIgnoreAnchorPointForPosition(true);
    ig->setPosition(3, 4);
    // If the anchor counted, the corner would be at (3 - 5, 4 - 5) = (-2,-1).
    EXPECT_EQ(ig->getBoundingBox(), Rect(3, 4, 10, 10));
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto parent = Node::create();
    auto child = Node::create();
    auto grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    parent->setOpacity(128);
    // No cascade by default.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 0);
    // The cascade changes only the displayed value. The node's own opacity stays, which is what
    // lets it come back after leaving the parent.
    EXPECT_EQ(child->getOpacity(), 128);
    // A child leaving the parent shows its own opacity again; a new one takes the parent's.
    child->removeFromParent();
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);
    auto late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 0);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    late->setColor({128, 255, 255});
    // Each channel multiplies on its own: 255 * 128 / 255 = 128, 0 * 255 / 255 = 0, 128 * 255 /
    // 255 = 128.
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(late->getColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, VisitCachesWorldTransformAndSkipsInvisible) {
    std::vector<std::string> order;
    auto a = std::make_shared<Probe>(&order);
    a->setName("a");
    auto b = std::make_shared<Probe>(&order);
    b->setName("b");
    a->addChild(b);
    scene->addChild(a);
    HeadlessRenderer r;
    director().setRenderer(&r);
    step(0.016);
    EXPECT_EQ(r.frames(), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    a->setVisible(false);
    order.clear();
    step(0.016);
    EXPECT_TRUE(order.empty());
    director().setRenderer(nullptr);
    step(0.016);
    // The frame with everything hidden still counts as a frame; the one stepped without a renderer
    // does not reach r.
    EXPECT_EQ(r.frames(), 2);
}

namespace {
// Records the world position of its origin at each draw.
class WorldProbe : public Node {
public:
    void draw(Renderer&, const AffineTransform& world) override { seen = world.apply({0, 0}); }
    // Starts at a position that no check expects, so a draw that never happened can't pass for a
    // right one.
    Vec2 seen{-1, -1};
};
}  // namespace

TEST_F(NodeTest, HiddenSubtreeCatchesUpWithItsParentsMove) {
    auto parent = Node::create();
    auto mid = Node::create();
    auto leaf = std::make_shared<WorldProbe>();
    leaf->setPosition(1, 1);
    parent->addChild(mid);
    mid->addChild(leaf);
    scene->addChild(parent);
    HeadlessRenderer r;
    director().setRenderer(&r);
    step(0.016);
    EXPECT_EQ(leaf->seen, Vec2(1, 1));
    // Hiding comes before the move, so the frame in between passes the subtree by. When it is
    // shown again neither mid nor leaf has changed itself, yet leaf must land at (100,0) + (1,1).
    // A "parent moved" mark that lasted one frame would leave it at (1,1).
    mid->setVisible(false);
    parent->setPosition(100, 0);
    step(0.016);
    mid->setVisible(true);
    step(0.016);
    EXPECT_EQ(leaf->seen, Vec2(101, 1));
    director().setRenderer(nullptr);
}
