// The session's table of provided services: the newest provider answers, a withdrawn one gives
// the place back, and tokens outliving their table are harmless.
#include <gtest/gtest.h>

#include <optional>

#include "app/session/Session.h"
#include "app/services/Guides.h"
#include "app/services/Provided.h"

namespace {

struct A {
    virtual ~A() = default;
    virtual int n() const = 0;
};
// Nothing is provided for B in these tests, so a lookup for it shows that providers are told apart
// by interface type.
struct B {
    virtual ~B() = default;
};
struct An : A {
    int v;
    explicit An(int x) : v(x) {}
    int n() const override { return v; }
};

TEST(Provided, NewestAnswersAndWithdrawingInAnyOrderGivesThePlaceBack) {
    services::Provided p;
    An one(1), two(2), three(3);
    EXPECT_EQ(p.find<A>(), nullptr);
    auto t1 = p.provide<A>(&one);
    auto t2 = p.provide<A>(&two);
    EXPECT_EQ(p.find<A>()->n(), 2);
    EXPECT_EQ(p.find<B>(), nullptr) << "another interface is not answered by A's providers";
    {
        // The inner scope ends this token's life: its destructor withdraws three without a reset
        // call, and the answer falls back from 3 to 2.
        auto t3 = p.provide<A>(&three);
        EXPECT_EQ(p.find<A>()->n(), 3);
    }
    EXPECT_EQ(p.find<A>()->n(), 2);
    t1.reset();  // an older provider goes first: the newest still answers
    EXPECT_EQ(p.find<A>()->n(), 2);
    services::Provided::Token moved = std::move(t2);
    // The moved-from token is read on purpose. It must come out empty, or both tokens would claim
    // the same provision.
    EXPECT_FALSE(t2);
    EXPECT_TRUE(moved);
    EXPECT_EQ(p.find<A>()->n(), 2) << "a moved token keeps its provision";
    moved.reset();
    EXPECT_EQ(p.find<A>(), nullptr);
    // By now three went with its scope, one by reset and two through the moved token, so no entry
    // is left behind.
    EXPECT_EQ(p.size(), 0u);
}

TEST(Provided, ATokenOutlivingItsTableWithdrawsNothing) {
    An one(1);
    // Declared outside the block so that it is destroyed after the table it was given by.
    services::Provided::Token t;
    {
        services::Provided p;
        t = p.provide<A>(&one);
        EXPECT_TRUE(t);
    }
    // The token turns false through the table's destruction alone. The reset that follows must
    // then be a no-op, not a call into a dead table.
    EXPECT_FALSE(t);
    t.reset();
}

struct FakeGuides : services::Guides {
    void addGuide(const std::string&, const platform::Json&) override {}
    void removeGuide(const std::string&) override {}
    bool isGuiding(const std::string&) override { return true; }
    std::optional<std::string> getCurPanel() override { return std::nullopt; }
    void stopCurGuide() override {}
};

TEST(Provided, TheLiveSessionsTableIsReachedAtCallTime) {
    // Recorded instead of assumed null, so the last check holds whatever table was live before
    // this test.
    services::Provided* before = services::liveProvided();
    Session::Options o;
    o.factories = {};
    o.native = nullptr;
    FakeGuides fake;
    {
        Session s(o);
        EXPECT_EQ(services::liveProvided(), &s.provided());
        EXPECT_EQ(services::guides(), nullptr) << "no framework and nothing provided";
        // Declared after the session, so it is destroyed first and the provision is withdrawn
        // while the table still exists.
        auto t = s.provided().provide<services::Guides>(&fake);
        EXPECT_EQ(services::guides(), &fake);
        EXPECT_EQ(services::live<services::Guides>(), &fake);
    }
    EXPECT_EQ(services::liveProvided(), before) << "the session's table goes with it";
}

}  // namespace
