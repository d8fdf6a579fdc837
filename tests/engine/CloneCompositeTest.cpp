#include <gtest/gtest.h>

#include "engine/Node.h"

namespace {

// A kind that builds its own child when made, as composite widgets do.
class Composite : public engine::Node {
public:
    Composite() = default;
    static std::shared_ptr<Composite> make() {
        auto c = std::make_shared<Composite>();
        auto part = engine::Node::create();
        part->setName("part");
        c->addChild(part);
        return c;
    }
    std::string getDescription() const override { return "Composite"; }
    engine::NodePtr cloneSelf() const override { return make(); }
    bool cloneCopiesChildren() const override { return false; }
};

}  // namespace

TEST(CloneComposite, KindsThatBuildTheirChildrenAreNotDoubled) {
    auto c = Composite::make();
    c->setName("cell");
    auto extra = engine::Node::create();
    c->addChild(extra);
    auto copy = c->clone();
    EXPECT_EQ(copy->getName(), "cell");
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildren()[0]->getName(), "part");

    // Inside a plain parent the composite is copied once, the rest of the tree as before.
    auto parent = engine::Node::create();
    parent->addChild(Composite::make());
    parent->addChild(engine::Node::create());
    auto pc = parent->clone();
    ASSERT_EQ(pc->getChildrenCount(), 2u);
    EXPECT_EQ(pc->getChildren()[0]->getChildrenCount(), 1u);
}
