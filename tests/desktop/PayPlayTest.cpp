// Recharge, VIP and the yuanbao shop in local play, in a real window: a recharge tier on the
// desktop writes its console line and pays nothing, the recharge screen leads to the VIP screen
// (PAY_VIP_SCREENSHOT keeps its frame), and the top bar's shop sells a good for yuanbao
// (PAY_SHOP_SCREENSHOT keeps that frame).
#include <gtest/gtest.h>

#include "Display.h"
#include "LocalPlayWindow.h"
#include "PlayTouch.h"
#include "Screenshot.h"

#include <string>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_pageViewLarge.h"
#include "app/ui/UIRichText.h"
#include "engine/Director.h"
#include "engine/render/DesktopLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using namespace engine;

namespace {

using desktoptest::control;
using desktoptest::touch;

std::string label(ui::Widget* w) {
    auto* t = dynamic_cast<ui::Text*>(w);
    return t ? t->getString() : "<none>";
}

// Null as long as no session is live, so the frame callback has to test it again each time before
// use.
NetClient* net() {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

TEST(DesktopPay, ARechargeTierOnTheDesktopAndTheVipScreen) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    // The 3000 is a bound on the frames; the run normally ends earlier, through play.finish.
    ASSERT_TRUE(w.open("PAY_VIP_SCREENSHOT", "payvip", "recharge and VIP", "paylook", 3000));
    // Set up before the run, because the recharge tap leaves a log line as its trace, which is
    // looked for afterwards.
    platform::LogCapture log;

    enum class Step { Entering, Recharge, Vip, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    // Filled in by the frame callback, which holds them by reference, and checked once the run is
    // over. The starting values fail the checks, so a step that found nothing is noticed.
    std::string slider;
    int vipPage = 0;
    bool privileges = false;
    play.every([&] {
        LayerManager* lm = LayerManager::current();
        if (!lm) return;
        switch (play.step) {
            case Step::Entering:
                if (play.wait < 150) return;
                lm->open("Panel_chongzhi");
                play.go(Step::Recharge);
                return;
            case Step::Recharge:
                if (play.wait < 40) return;
                // Read before the taps: the second one leads on to the VIP screen, and the
                // recharge panel is expected to be closed by the end.
                slider = label(control("Panel_chongzhi", "txt_slider"));
                touch(ui::Widget::seekWidgetByName(control("Panel_chongzhi", "box_item2"), "btn_buy"));
                touch(control("Panel_chongzhi", "btn_openvip"));
                play.go(Step::Vip);
                return;
            case Step::Vip: {
                if (play.wait < 80) return;
                if (auto g = Com_pageViewLarge::getWidget(control("Panel_vip", "page_vip"))) {
                    vipPage = g->getCurrentPageIndex();
                    // One cell with non-empty rich text is enough; cells without the background or
                    // the text are passed over.
                    for (ui::Widget* cell : g->getItems()) {
                        auto* bg = ui::Widget::seekWidgetByName(cell, "img_txtbg");
                        auto* rich = bg ? dynamic_cast<UIRichText*>(bg->getChildByName("rich_tequan")) : nullptr;
                        if (rich && !rich->getString().empty()) privileges = true;
                    }
                }
                play.finish(Step::Done);
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(slider, "0/5000") << "a new role has no VIP experience on its way to VIP 1";
    EXPECT_TRUE(log.contains("windows版本及测试服目前不支持充值操作  充值:3000元宝,RMB:30"));
    EXPECT_EQ(vipPage, 1) << "the VIP screen opens at the own level, the first page for VIP 0";
    EXPECT_TRUE(privileges);
    EXPECT_FALSE(LayerManager::current() && LayerManager::current()->isPanelOpened("Panel_chongzhi"));
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

TEST(DesktopPay, TheTopBarShopSellsAGoodForYuanbao) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("PAY_SHOP_SCREENSHOT", "payshop", "yuanbao shop", "shoplook", 3000));

    enum class Step { Entering, Shop, Dialog, Bought, Done };
    desktoptest::PlaySteps<Step> play(w, Step::Entering);
    // The -1 marks "never read" and cannot pass by accident: with both still at -1, the checks
    // would compare -1 with 0 for the stones and -1 with -2001 for the yuanbao.
    int64_t stonesBefore = -1, stonesAfter = -1;
    int vcoinBefore = -1, vcoinAfter = -1;
    std::string price;
    play.every([&] {
        LayerManager* lm = LayerManager::current();
        NetClient* n = net();
        if (!lm || !n) return;
        switch (play.step) {
            case Step::Entering:
                if (play.wait < 150) return;
                // A true result says that the button exists, not that the tap opened anything, so
                // the next step looks at the panel again.
                if (!touch(control("minitop", "btn_shop"))) lm->open("Panel_shop");
                play.go(Step::Shop);
                return;
            case Step::Shop: {
                // The top bar may be folded: the shop opens by name then.
                if (play.wait == 30 && !lm->isPanelOpened("Panel_shop")) lm->open("Panel_shop");
                if (play.wait < 60) return;
                auto g = Com_pageView::getWidget(control("Panel_shop", "page_item"));
                // An unfilled first page is tried again on the next frame, within the bound of the
                // run.
                if (!g || g->getItems(1).empty()) return;
                ui::Widget* first = g->getItems(1)[0];
                price = label(ui::Widget::seekWidgetByName(first, "txt_money"));
                // Both counts are taken before the buy button is tapped, so the purchase can't
                // already be in them.
                stonesBefore = n->getTypeItemNum(10101);
                vcoinBefore = n->state().mCharacter.mVCoin.value_or(-1);
                touch(ui::Widget::seekWidgetByName(first, "btn_buy"));
                play.go(Step::Dialog);
                return;
            }
            case Step::Dialog:
                if (play.wait < 30) return;
                // The prompt is confirmed as it opened, with no amount entered; the checks expect
                // one piece from it.
                touch(control("Panel_prompt_input", "btn_ok"));
                play.go(Step::Bought);
                return;
            case Step::Bought:
                // Leaves time for the purchase to show in the client's own counts, which are what
                // is compared.
                if (play.wait < 90) return;
                stonesAfter = n->getTypeItemNum(10101);
                vcoinAfter = n->state().mCharacter.mVCoin.value_or(-1);
                play.finish(Step::Done);
                return;
            case Step::Done: return;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_TRUE(play.reached(Step::Done));
    EXPECT_EQ(price, "2000元宝");
    EXPECT_EQ(stonesAfter, stonesBefore + 1);
    // Ties the balance to the price on the label: 5000 before the purchase has to leave 3000.
    EXPECT_EQ(vcoinAfter, vcoinBefore - 2000);
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
