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

#include "app/Session.h"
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

NetClient* net() {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

TEST(DesktopPay, ARechargeTierOnTheDesktopAndTheVipScreen) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("PAY_VIP_SCREENSHOT", "payvip", "recharge and VIP", "paylook", 3000));
    DesktopLoop& loop = *w.loop;
    auto& app = w.app;
    platform::LogCapture log;

    enum class Step { Entering, Recharge, Vip, Done } step = Step::Entering;
    int wait = 0;
    std::string slider;
    int vipPage = 0;
    bool privileges = false;
    director().scheduler().scheduleRepeat(
        [&](double) {
            w.server.poll();
            if (app->currentSceneName() != "MainScene") return;
            ++wait;
            LayerManager* lm = LayerManager::current();
            if (!lm) return;
            switch (step) {
                case Step::Entering:
                    if (wait < 150) return;
                    lm->open("Panel_chongzhi");
                    step = Step::Recharge;
                    wait = 0;
                    return;
                case Step::Recharge:
                    if (wait < 40) return;
                    slider = label(control("Panel_chongzhi", "txt_slider"));
                    touch(ui::Widget::seekWidgetByName(control("Panel_chongzhi", "box_item2"), "btn_buy"));
                    touch(control("Panel_chongzhi", "btn_openvip"));
                    step = Step::Vip;
                    wait = 0;
                    return;
                case Step::Vip: {
                    if (wait < 80) return;
                    if (auto g = Com_pageViewLarge::getWidget(control("Panel_vip", "page_vip"))) {
                        vipPage = g->getCurrentPageIndex();
                        for (ui::Widget* cell : g->getItems()) {
                            auto* bg = ui::Widget::seekWidgetByName(cell, "img_txtbg");
                            auto* rich = bg ? dynamic_cast<UIRichText*>(bg->getChildByName("rich_tequan")) : nullptr;
                            if (rich && !rich->getString().empty()) privileges = true;
                        }
                    }
                    step = Step::Done;
                    loop.finishWithNextFrame();
                    return;
                }
                case Step::Done: return;
            }
        },
        0);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(step, Step::Done) << "stopped after " << loop.framesRun() << " frames";
    EXPECT_EQ(slider, "57000/80000");
    EXPECT_TRUE(log.contains("windows版本及测试服目前不支持充值操作  充值:3000元宝,RMB:30"));
    EXPECT_EQ(vipPage, 3) << "the VIP screen opens at the own level";
    EXPECT_TRUE(privileges);
    EXPECT_FALSE(LayerManager::current() && LayerManager::current()->isPanelOpened("Panel_chongzhi"));
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

TEST(DesktopPay, TheTopBarShopSellsAGoodForYuanbao) {
    DESKTOP_NEEDS_DISPLAY();
    desktoptest::LocalPlayWindow w;
    ASSERT_TRUE(w.open("PAY_SHOP_SCREENSHOT", "payshop", "yuanbao shop", "shoplook", 3000));
    DesktopLoop& loop = *w.loop;
    auto& app = w.app;

    enum class Step { Entering, Shop, Dialog, Bought, Done } step = Step::Entering;
    int wait = 0;
    int64_t stonesBefore = -1, stonesAfter = -1;
    int vcoinBefore = -1, vcoinAfter = -1;
    std::string price;
    director().scheduler().scheduleRepeat(
        [&](double) {
            w.server.poll();
            if (app->currentSceneName() != "MainScene") return;
            ++wait;
            LayerManager* lm = LayerManager::current();
            NetClient* n = net();
            if (!lm || !n) return;
            switch (step) {
                case Step::Entering:
                    if (wait < 150) return;
                    if (!touch(control("minitop", "btn_shop"))) lm->open("Panel_shop");
                    step = Step::Shop;
                    wait = 0;
                    return;
                case Step::Shop: {
                    // The top bar may be folded: the shop opens by name then.
                    if (wait == 30 && !lm->isPanelOpened("Panel_shop")) lm->open("Panel_shop");
                    if (wait < 60) return;
                    auto g = Com_pageView::getWidget(control("Panel_shop", "page_item"));
                    if (!g || g->getItems(1).empty()) return;
                    ui::Widget* first = g->getItems(1)[0];
                    price = label(ui::Widget::seekWidgetByName(first, "txt_money"));
                    stonesBefore = n->getTypeItemNum(10101);
                    vcoinBefore = n->mCharacter.mVCoin.value_or(-1);
                    touch(ui::Widget::seekWidgetByName(first, "btn_buy"));
                    step = Step::Dialog;
                    wait = 0;
                    return;
                }
                case Step::Dialog:
                    if (wait < 30) return;
                    touch(control("Panel_prompt_input", "btn_ok"));
                    step = Step::Bought;
                    wait = 0;
                    return;
                case Step::Bought:
                    if (wait < 90) return;
                    stonesAfter = n->getTypeItemNum(10101);
                    vcoinAfter = n->mCharacter.mVCoin.value_or(-1);
                    step = Step::Done;
                    loop.finishWithNextFrame();
                    return;
                case Step::Done: return;
            }
        },
        0);
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(step, Step::Done) << "stopped after " << loop.framesRun() << " frames";
    EXPECT_EQ(price, "2000元宝");
    EXPECT_EQ(stonesAfter, stonesBefore + 1);
    EXPECT_EQ(vcoinAfter, vcoinBefore - 2000);
    desktoptest::Shot shot;
    ASSERT_TRUE(shot.load(w.file.string())) << "screenshot written";
}

}  // namespace
