/*
 * Sends touches and key releases through the director's event dispatcher and records which
 * listeners hear them and in what order. Listeners append their name or number to a string or
 * vector, which is then compared with the expected sequence. Covered are the order by fixed
 * priority and by drawing order, claiming and swallowing, listeners tied to a node's life on and
 * off the scene, and changes made from inside a callback. Touch ids tell fingers apart, so a test
 * that begins several touches gives each a new id.
 */
#include "engine/EventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "EngineFixture.h"

using namespace engine;

namespace {

// Where a listener is registered: on node A (drawn first), on node B (drawn on top of A), or
// with a fixed priority.
enum Where { ON_A, ON_B, FIXED };

// One listener of a table row. The priority counts only with FIXED; claims is what its began
// callback returns, and swallow has an effect only if the touch is claimed.
struct L {
    const char* name;
    Where where;
    int priority;
    bool swallow;
    bool claims;
};

struct Case {
    const char* what;
    std::vector<L> listeners;
    // Hides node B before the touch, which must also silence the listeners bound to it.
    bool hideB;
    std::string began;  // listeners asked, in order
    std::string ended;  // listeners that got the end
};

}  // namespace

using TouchTest = EngineTest;

TEST_F(TouchTest, OrderAndSwallowTable) {
    // In the expected strings, a listener that does not claim the touch appears in began but not
    // in ended. In the row "yxz", y goes first with priority 2, then x and z share 3 and keep
    // their registration order.
    const Case cases[] = {
        {"top node first, swallow stops", {{"a", ON_A, 0, true, true}, {"b", ON_B, 0, true, true}}, false, "b", "b"},
        {"no swallow passes on", {{"a", ON_A, 0, true, true}, {"b", ON_B, 0, false, true}}, false, "ba", "ba"},
        {"not claimed passes on", {{"a", ON_A, 0, true, true}, {"b", ON_B, 0, true, false}}, false, "ba", "a"},
        {"negative fixed before graph", {{"b", ON_B, 0, true, true}, {"f", FIXED, -5, true, true}}, false, "f", "f"},
        {"positive fixed after graph", {{"f", FIXED, 5, true, true}, {"a", ON_A, 0, false, true}}, false, "af", "af"},
        {"fixed by priority then registration",
         {{"x", FIXED, 3, false, true}, {"y", FIXED, 2, false, true}, {"z", FIXED, 3, false, true}}, false, "yxz", "yxz"},
        {"hidden node gets nothing", {{"a", ON_A, 0, true, true}, {"b", ON_B, 0, true, true}}, true, "a", "a"},
        {"swallowing non-claimer does not swallow", {{"f", FIXED, -1, true, false}, {"a", ON_A, 0, true, true}}, false, "fa", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an empty dispatcher, as listeners left from the row before would add
        // their names.
        director().reset();
        auto sc = Scene::create();
        director().runWithScene(sc);
        auto a = Node::create();
        auto b = Node::create();
        sc->addChild(a, 0);
        sc->addChild(b, 1);
        b->setVisible(!c.hideB);
        std::string began, ended;
        auto& ev = director().eventDispatcher();
        for (const auto& l : c.listeners) {
            auto tl = TouchListener::create();
            tl->setSwallowTouches(l.swallow);
            std::string name = l.name;
            bool claims = l.claims;
            // The name and the claim are captured by value because the callback runs after this
            // loop pass is over; the two result strings live until the row has been checked.
            tl->onTouchBegan = [&began, name, claims](const Touch&) { began += name; return claims; };
            tl->onTouchEnded = [&ended, name](const Touch&) { ended += name; };
            if (l.where == FIXED) ev.addTouchListenerWithFixedPriority(tl, l.priority);
            else ev.addTouchListenerWithSceneGraphPriority(tl, l.where == ON_A ? a.get() : b.get());
        }
        ev.touchBegan(1, {10, 10});
        ev.touchEnded(1, {10, 10});
        EXPECT_EQ(began, c.began);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(TouchTest, MovedCarriesPositionsAndIdsStaySeparate) {
    auto& ev = director().eventDispatcher();
    auto node = Node::create();
    scene->addChild(node);
    auto l = TouchListener::create();
    std::vector<std::string> log;
    // Only touch 1 is claimed, so touch 2 may leave a "b2" but no move or cancel entry.
    l->onTouchBegan = [&](const Touch& t) { log.push_back("b" + std::to_string(t.id)); return t.id == 1; };
    l->onTouchMoved = [&](const Touch& t) {
        log.push_back("m" + std::to_string(t.id));
        EXPECT_EQ(t.getStartLocation(), Vec2(0, 0));
        // The delta is measured from the previous position and not from the start: 5 - 0 and then
        // 10 - 5 both give 5, while the start location stays at (0, 0).
        EXPECT_EQ(t.getDelta(), Vec2(5, 0));
    };
    l->onTouchCancelled = [&](const Touch& t) { log.push_back("c" + std::to_string(t.id)); };
    ev.addTouchListenerWithSceneGraphPriority(l, node.get());
    ev.touchBegan(1, {0, 0});
    ev.touchBegan(2, {50, 50});  // not claimed: its moves go nowhere
    ev.touchMoved(1, {5, 0});
    ev.touchMoved(2, {55, 50});
    ev.touchMoved(1, {10, 0});
    // Cancelling reaches the listener for the claimed touch that is still down, which is why the
    // log ends with "c1".
    ev.cancelAllTouches();
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "b2", "m1", "m1", "c1"}));
}

TEST_F(TouchTest, NodeBoundListenersPauseOffStageAndEndWithTheNode) {
    auto& ev = director().eventDispatcher();
    auto node = Node::create();
    int began = 0;
    auto l = TouchListener::create();
    l->onTouchBegan = [&](const Touch&) { ++began; return true; };
    ev.addTouchListenerWithSceneGraphPriority(l, node.get());
    ev.touchBegan(1, {});  // off-stage
    EXPECT_EQ(began, 0);
    scene->addChild(node);
    ev.touchBegan(2, {});
    EXPECT_EQ(began, 1);
    // Leaving the scene with false keeps the listener registered, so it hears touches again once
    // the node is back.
    node->removeFromParent(false);
    scene->addChild(node);
    ev.touchBegan(3, {});
    EXPECT_EQ(began, 2);
    EXPECT_EQ(ev.listenerCount(), 1u);
    // The scene still holds the node after this; removing its children below drops the last hold,
    // and the listener must go with the node.
    node.reset();
    scene->removeAllChildren();  // destroyed
    EXPECT_EQ(ev.listenerCount(), 0u);
    ev.touchBegan(4, {});
    EXPECT_EQ(began, 2);
}

TEST_F(TouchTest, RemovingInsideACallbackIsSafe) {
    auto& ev = director().eventDispatcher();
    auto node = Node::create();
    scene->addChild(node);
    auto first = TouchListener::create();
    auto second = TouchListener::create();
    int secondCalls = 0, ends = 0;
    // Fixed priority -1 puts this callback ahead of the graph listener. It unregisters the second
    // listener, next in line for the same touch, and destroys the node that one is bound to, so
    // the dispatcher must skip it in the middle of its round.
    first->onTouchBegan = [&](const Touch&) {
        ev.removeTouchListener(second);
        scene->removeAllChildren();  // also destroys the node the first listener is bound to
        node.reset();
        return true;
    };
    first->onTouchEnded = [&](const Touch&) { ++ends; };
    second->onTouchBegan = [&](const Touch&) { ++secondCalls; return true; };
    ev.addTouchListenerWithFixedPriority(first, -1);
    ev.addTouchListenerWithSceneGraphPriority(second, node.get());
    ev.touchBegan(1, {});
    ev.touchEnded(1, {});
    EXPECT_EQ(secondCalls, 0);
    // The first listener claimed the touch, so it still gets the end after all the removals.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ev.listenerCount(), 1u);
    // Priority 0 is refused.
    EXPECT_EQ(ev.addTouchListenerWithFixedPriority(TouchListener::create(), 0), 0u);
}

TEST_F(TouchTest, KeyReleaseReachesGlobalAndRunningNodeListeners) {
    auto& ev = director().eventDispatcher();
    std::vector<KeyCode> global, bound;
    auto g = KeyListener::create();
    g->onKeyReleased = [&](KeyCode k) { global.push_back(k); };
    ev.addKeyListener(g);
    auto node = Node::create();
    auto b = KeyListener::create();
    b->onKeyReleased = [&](KeyCode k) { bound.push_back(k); };
    ev.addKeyListener(b, node.get());
    // The node has no parent yet, so only the global listener hears this key; both hear the next
    // one.
    ev.keyReleased(KeyCode::BACK);
    scene->addChild(node);
    ev.keyReleased(KeyCode::MENU);
    EXPECT_EQ(global, (std::vector<KeyCode>{KeyCode::BACK, KeyCode::MENU}));
    EXPECT_EQ(bound, (std::vector<KeyCode>{KeyCode::MENU}));
}

// Scene-graph listeners are asked topmost first across a nested tree: a node's children below
// z 0 are drawn before it, the rest after it (by z, then by arrival); hidden subtrees and nodes off
// the running scene are left out; the order follows changes of the tree between touches.
TEST_F(TouchTest, NestedTreeIsAskedInReverseDrawingOrder) {
    // One alteration of the tree and the order expected after it. Changes are applied to the same
    // tree and add up from row to row.
    struct Change {
        const char* what;
        std::function<void(std::map<std::string, NodePtr>&)> apply;
        std::string began;
    };
    // As built, drawing goes pneg, p, kid, deep, p5, q, with hid and under hidden; the expected
    // order is the reverse. Later rows build on this: when q moves to z -1, p is still hidden and
    // hid still shown, which gives "under hid q".
    const Change changes[] = {
        {"as built", [](auto&) {}, "q p5 deep kid kid2 p pneg"},
        {"the hidden branch shown", [](auto& n) { n["hid"]->setVisible(true); }, "q under hid p5 deep kid kid2 p pneg"},
        {"a parent hidden", [](auto& n) { n["p"]->setVisible(false); }, "q under hid"},
        {"q sent below its siblings", [](auto& n) { n["q"]->setLocalZOrder(-1); }, "under hid q"},
        {"a branch taken off the scene", [](auto& n) { n["hid"]->removeFromParent(false); }, "q"},
    };
    std::map<std::string, NodePtr> n;
    // The map keeps every node alive, even after its branch leaves the scene. The node "off" is
    // never given a parent, so its listener must not appear in any row.
    for (const char* name : {"p", "pneg", "kid", "deep", "p5", "hid", "under", "q", "off"}) n[name] = Node::create();
    // Added out of drawing order: the dispatcher must sort the children itself.
    n["p"]->addChild(n["p5"], 5);
    n["p"]->addChild(n["kid"], 0);
    n["p"]->addChild(n["pneg"], -1);
    n["kid"]->addChild(n["deep"], 0);
    n["hid"]->addChild(n["under"], 0);
    n["hid"]->setVisible(false);
    scene->addChild(n["q"], 2);
    scene->addChild(n["hid"], 1);
    scene->addChild(n["p"], 0);
    std::string began;
    auto& ev = director().eventDispatcher();
    auto listen = [&](const std::string& name, const std::string& node) {
        auto l = TouchListener::create();
        l->onTouchBegan = [&began, name](const Touch&) {
            // Claiming does not end the round, since these listeners are not set to swallow; each
            // touch therefore collects the full order.
            began += (began.empty() ? "" : " ") + name;
            return true;
        };
        ev.addTouchListenerWithSceneGraphPriority(l, n[node].get());
    };
    // Registered in no particular order; two on "kid" keep their registration order.
    for (const char* name : {"deep", "q", "pneg", "kid", "under", "p", "off", "hid", "p5"}) listen(name, name);
    listen("kid2", "kid");
    int id = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(n);
        began.clear();
        // A new id for each row, ended right away, so that no touch from one row is still open in
        // the next.
        ev.touchBegan(++id, {});
        ev.touchEnded(id, {});
        EXPECT_EQ(began, c.began);
    }
}

// Many listeners at the ends of deep branches (far more nodes than listeners): each branch's end
// is asked in the branches' drawing order, topmost first, and a hidden branch's end not at all.
TEST_F(TouchTest, DeepBranchesKeepTheirOrder) {
    // Gives 60 * 26 = 1560 nodes for only 60 listeners.
    constexpr int kBranches = 60, kDepth = 25;
    std::vector<int> asked;
    auto& ev = director().eventDispatcher();
    for (int b = 0; b < kBranches; ++b) {
        auto top = Node::create();
        // Branch b drawn at height (b * 7) mod kBranches: added out of order.
        scene->addChild(top, (b * 7) % kBranches);
        // Branch 13 is hidden at its top while the listener sits 25 levels below, so the hidden
        // state must be found through the ancestors.
        top->setVisible(b != 13);
        // A raw pointer is enough to walk down, because each parent owns the child added to it.
        Node* end = top.get();
        for (int d = 0; d < kDepth; ++d) {
            auto child = Node::create();
            end->addChild(child);
            end = child.get();
        }
        auto l = TouchListener::create();
        l->onTouchBegan = [&asked, b](const Touch&) {
            asked.push_back(b);
            return true;
        };
        ev.addTouchListenerWithSceneGraphPriority(l, end);
    }
    ev.touchBegan(1, {});
    ev.touchEnded(1, {});
    std::vector<int> expected;
    // Walks the heights from the top down and finds the branch at each. As 7 and 60 have no common
    // factor, no two branches share a height: 59 belongs to branch 17, since 17 * 7 = 119 and 119
    // mod 60 = 59, so 17 is asked first.
    for (int z = kBranches - 1; z >= 0; --z)
        for (int b = 0; b < kBranches; ++b)
            if ((b * 7) % kBranches == z && b != 13) expected.push_back(b);
    EXPECT_EQ(asked, expected);
}
