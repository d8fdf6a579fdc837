// The shops in local play, in a real window: the bag's shop button opens the mini shop, whose
// row is bought with one tap (SHOPS_MINI_SCREENSHOT keeps that frame), and a quick-buy that the
// server opens buys its item over the yuanbao shop's native purchase (SHOPS_QUICK_SCREENSHOT).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "PlayTouch.h"
#include "Screenshot.h"

#include <string>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "testserver/script/tips.h"

using namespace engine;

namespace {

using desktoptest::control;
using desktoptest::touch;

// The frame functions run while the panel manager and the network client are up.
bool liveSession() { return LayerManager::current() && desktoptest::liveNet(); }

// The callback taps and records values while the loop runs; the checks on them wait until run()
// has returned. One call handles one step at most, because each case returns.
TEST(DesktopShops, TheBagShopButtonOpensTheMiniShop) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("SHOPS_MINI_SCREENSHOT", "shopsmini", "mini shop", "minilook", 3000));

    enum class Step { Entering, Bag, Mini, Bought, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    size_t rows = 0;
    std::string total;
    // Both start at -1 so that a play that never reaches the shop fails the balance check: -1 is
    // not -1 - 50.
    int vcoinBefore = -1, vcoinAfter = -1;
    play.every(
        [&] {
            LayerManager* lm = LayerManager::current();
            NetClient* n = desktoptest::liveNet();
            switch (play.step) {
                case Step::Entering:
                    // Returning early leaves the step as it is, so the same case is tried again on
                    // the next call.
                    if (play.wait < 150) return;
                    lm->open("Panel_bag");
                    return play.go(Step::Bag);
                case Step::Bag:
                    if (play.wait < 40) return;
                    touch(control("Panel_bag", "btn_shop"));
                    return play.go(Step::Mini);
                case Step::Mini: {
                    if (play.wait < 60) return;
                    auto* list = dynamic_cast<ui::ListView*>(control("Panel_minishop", "list_items"));
                    // Without the list the play ends here with rows still 0, and the check for 3
                    // rows reports it.
                    if (!list) return play.finish(Step::Done);
                    rows = list->getItems().size();
                    // An empty list is not a failure yet: the step stays at Mini and looks again.
                    // This also guards the access to the first item below.
                    if (rows == 0) return;
                    ui::Widget* first = list->getItems()[0].get();
                    total = desktoptest::labelText(ui::Widget::seekWidgetByName(first, "txt_money"));
                    // Read before the tap, since the purchase changes the balance. A balance that
                    // is not set counts as -1.
                    vcoinBefore = n->state().mCharacter.mVCoin.value_or(-1);
                    // The button is searched from the first row, so the tap buys the same row
                    // whose price was just read.
                    touch(ui::Widget::seekWidgetByName(first, "btn_buy"));
                    return play.go(Step::Bought);
                }
                case Step::Bought:
                    // The wait gives the purchase time to change the balance before it is read
                    // again.
                    if (play.wait < 60) return;
                    vcoinAfter = n->state().mCharacter.mVCoin.value_or(-1);
                    return play.finish(Step::Done);
                case Step::Done: return;
            }
        },
        liveSession);
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(total, "50元宝") << "10 potions at 5";
    EXPECT_EQ(vcoinAfter, vcoinBefore - 50);
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

TEST(DesktopShops, AQuickBuyOpenedByTheServerBuysOverTheNativeShop) {
    DESKTOP_NEEDS_DISPLAY();
    // Set before the window opens, so that the list is in place when play begins. It is shared
    // beyond this test, hence the clear() after the run.
    testserver::script::demoPanelsToOpen() = {"Panel_quickshop"};
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("SHOPS_QUICK_SCREENSHOT", "shopsquick", "quick-buy", "quicklook", 3000));

    enum class Step { Entering, Dialog, Count, Bought, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    std::string name, price;
    // If the steps never run, both stay -1 and the last check fails, as -1 is not -1 + 1.
    int64_t stonesBefore = -1, stonesAfter = -1;
    play.every(
        [&] {
            LayerManager* lm = LayerManager::current();
            NetClient* n = desktoptest::liveNet();
            switch (play.step) {
                case Step::Entering:
                    // Time alone is not enough here: the test does not open the panel itself, so
                    // it also waits until the panel manager reports it open.
                    if (play.wait < 150 || !lm->isPanelOpened("Panel_quickshop")) return;
                    return play.go(Step::Dialog);
                case Step::Dialog:
                    if (play.wait < 30) return;
                    name = desktoptest::labelText(control("Panel_quickshop", "txt_name"));
                    price = desktoptest::labelText(control("Panel_quickshop", "txt_money"));
                    // The count must be taken before the buy button is touched, or the later
                    // difference of one would mean nothing.
                    stonesBefore = n->getTypeItemNum(10101);
                    touch(control("Panel_quickshop", "btn_buy"));
                    return play.go(Step::Count);
                case Step::Count:
                    if (play.wait < 30) return;
                    // The buy button leads to a prompt for the count. The test confirms it without
                    // typing, and the last check expects one stone from that.
                    touch(control("Panel_prompt_input", "btn_ok"));
                    return play.go(Step::Bought);
                case Step::Bought:
                    if (play.wait < 90) return;
                    stonesAfter = n->getTypeItemNum(10101);
                    return play.finish(Step::Done);
                case Step::Done: return;
            }
        },
        liveSession);
    EXPECT_EQ(play.run(), 0);
    // Cleared before the checks and the screenshot load, so a failed ASSERT below cannot leave the
    // panel listed for the next test.
    testserver::script::demoPanelsToOpen().clear();
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(name, "强化石");
    EXPECT_EQ(price, "2000");
    EXPECT_EQ(stonesAfter, stonesBefore + 1);
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
