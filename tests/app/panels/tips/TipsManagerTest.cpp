// The item tips host in the running client: the throttle, the comparison window, the placing and
// the touch layer that closes the windows without taking the touch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/manager/FrameworkModule.h"
#include "app/manager/TipsManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "testserver/GameState.h"
#include "app/ui/TestItemSource.h"

namespace {

// Asks the tips host that the game scene starts for item windows, counts those on show and closes
// them again. The fixture gives the player an unworn sword at position 0 and a worn one at -4, the
// pair that the comparison needs. Openings are throttled by the fixture's clock, so a test that
// expects a further item window must first advance it by kThrottleMs; closing a window does not
// shorten that wait.
class TipsTest : public screentest::ScreenTest {
protected:
    TipsManager& host() const { return *TipsManager::current(); }
    // The base set-up runs first, because the host exists once the scene is up. Advancing the
    // clock by 1000 ms keeps the throttle from refusing a test's first window.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_NE(TipsManager::current(), nullptr);
        ASSERT_NE(host().container(), nullptr) << "the game scene starts the tips host";
        defineItem(20011, "青铜剑");
        defineItem(20021, "铁剑");
        setBagCell(0, 20011);
        setBagCell(-4, 20021);
        (**clock).advance(1000);
    }
    // The item source goes first, as it may refer to items on the finished test's stack.
    void TearDown() override {
        setItemSource(nullptr);
        ScreenTest::TearDown();
    }
    std::shared_ptr<Com_item> cell(int pos, int compare = 1) {
        auto c = Com_item::create(pos);
        c->setTipsCompare(compare);
        return c;
    }
    // Counts the two item slots, so it ranges from 0 to 2. A description window is not included;
    // the container's child count shows that one.
    int windows() const { return (host().tips() ? 1 : 0) + (host().tips2() ? 1 : 0); }
};

TEST_F(TipsTest, TheComparisonWindowStandsLeftOnlyForUnwornEquipmentWithAWornPiece) {
    NetItem othersWeapon;
    othersWeapon.position = 0;
    othersWeapon.mTypeID = 20011;
    othersWeapon.mNumber = 1;
    struct Case {
        const char* what;
        // A function rather than a ready item, so that the cell is built after the bag has been
        // set up for its case.
        std::function<std::shared_ptr<Com_item>()> make;
        bool wornPiece;
        int windows;
    };
    const Case cases[] = {
        {"unworn, a piece worn", [&] { return cell(0); }, true, 2},
        {"unworn, nothing worn", [&] { return cell(0); }, false, 1},
        {"worn", [&] { return cell(-4); }, true, 1},
        {"no compare flag", [&] { return cell(0, 0); }, true, 1},
        {"other player's",
         [&] {
             {
                 auto source = std::make_shared<testkit::ItemSourceOf>();
                 // Answers for position 0 with the local othersWeapon, captured by reference; the
                 // source is therefore removed at the end of the case.
                 source->others = [&](int pos) -> const NetItem* { return pos == 0 ? &othersWeapon : nullptr; };
                 setItemSource(source);
             }
             auto c = Com_item::create();
             c->setOtherPlayer(true);
             c->setPos(0);
             c->setTipsCompare(1);
             return c;
         },
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets position -4 itself, because an earlier one may have emptied it. A change
        // with type 0 and number 0 takes the worn piece away.
        if (c.wornPiece)
            setBagCell(-4, 20021);
        else
            deliver(testserver::state::itemChange({.pos = -4, .type = 0, .number = 0, .showFlag = 0}));
        auto item = c.make();
        host().showTips(*item);
        ASSERT_EQ(windows(), c.windows);
        Com_tips* main = host().tips();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getParent(), host().container());
        if (c.windows == 2) {
            Com_tips* worn = host().tips2();
            EXPECT_LT(worn->root()->getBoundingBox().maxX(), main->root()->getBoundingBox().maxX());
            EXPECT_LT(worn->root()->getPositionX(), main->root()->getPositionX()) << "the worn piece stands left";
            ASSERT_NE(worn->node("btn_close"), nullptr);
            EXPECT_FALSE(worn->node("btn_close")->isVisible()) << "the worn window has no close button";
        } else {
            // One window, centred on the screen.
            auto vs = engine::director().getVisibleSize();
            auto box = main->root()->getBoundingBox();
            EXPECT_NEAR(box.midX(), vs.width / 2, 1);
        }
        // Closing, dropping the source and waiting out the throttle reset the host; without the
        // wait the next case's showTips would be ignored.
        host().close();
        EXPECT_EQ(windows(), 0);
        setItemSource(nullptr);
        (**clock).advance(TipsManager::kThrottleMs);
    }
}

TEST_F(TipsTest, ADefinitionNotYetKnownShowsNothingAndIsAskedFor) {
    // Remembers how much had been sent, so the search below looks at messages caused by this
    // request alone.
    const size_t before = sentMessages().size();
    host().showTips(platform::Json(20999));
    EXPECT_EQ(windows(), 0);
    bool asked = false;
    for (size_t i = before; i < sentMessages().size(); ++i) {
        // The message id is the first unsigned short of each message, so reading that much is
        // enough to recognise the definition request.
        native::ByteArray b(sentMessages()[i]);
        asked = asked || b.readUShort() == NetProtocol::cReqGetItemDesp;
    }
    EXPECT_TRUE(asked);
    // A known definition by type id or by name: one centred window.
    host().showTips(platform::Json(20011));
    EXPECT_EQ(windows(), 1);
    host().close();
    (**clock).advance(TipsManager::kThrottleMs);
    host().showTips(platform::Json("铁剑"));
    EXPECT_EQ(windows(), 1);
}

TEST_F(TipsTest, TapsWithin400MsAreIgnored) {
    auto c = cell(0, 0);
    host().showTips(*c);
    ASSERT_EQ(windows(), 1);
    // Kept to show that a refused tap leaves the time alone. At 399 ms the tap is ignored, and 1
    // ms later it works, so the wait runs from the opening and not from the last attempt.
    const int64_t opened = host().lastTipTime();
    host().close();
    (**clock).advance(TipsManager::kThrottleMs - 1);
    host().showTips(*c);
    EXPECT_EQ(windows(), 0);
    EXPECT_EQ(host().lastTipTime(), opened);
    (**clock).advance(1);
    host().showTips(*c);
    EXPECT_EQ(windows(), 1);
    // A description window neither waits nor closes what is up, nor counts as an opening.
    host().showDesp("宝箱", "打开可获得奖励", 12);
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(host().container()->getChildrenCount(), 2u);
    EXPECT_EQ(host().lastTipTime(), opened + TipsManager::kThrottleMs);
}

TEST_F(TipsTest, ATouchBeginClosesTheTipsAndStillReachesWhatLiesBelow) {
    auto below = engine::ui::Button::create();
    below->setName("btn_below");
    below->setContentSize({80, 60});
    below->setPosition({60, 60});
    int taps = 0;
    below->addClickEventListener([&](engine::ui::Widget*) { ++taps; });
    panels().baseLayer(2)->addChild(below, 1);  // a screen's control under the tips
    auto c = cell(0);
    host().showTips(*c);
    // Both windows are up, the worn piece included, so the one tap that follows has to close two.
    ASSERT_EQ(windows(), 2);
    // This tap does two jobs: its begin closes the windows, and the same touch goes on to the
    // button as a click, which takes taps from 0 to 1.
    tap("btn_below");
    EXPECT_EQ(windows(), 0);
    EXPECT_EQ(taps, 1);
    // Without windows the layer stays and keeps passing touches on.
    tap("btn_below");
    EXPECT_EQ(taps, 2);
    // The container is still attached after the windows are gone, ready for the next tip.
    EXPECT_NE(host().container()->getParent(), nullptr);
}

}  // namespace
