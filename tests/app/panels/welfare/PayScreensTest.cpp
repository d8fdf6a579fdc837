// The recharge, VIP, first-recharge, card and shop screens in the running client, answered by the
// test server's script areas and shop lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/manager/PlatformManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/net/NetProtocol.h"
#include "app/panels/items/ItemScreenKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/panels/welfare/PayScreens.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_pageViewLarge.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Log.h"
#include "platform/PlatformBridge.h"
#include "testserver/Shop.h"

namespace {

using engine::ui::Widget;
using platform::Json;
namespace np = NetProtocol;

// A platform that answers a payment at once, inside the call, with "onPay" (so only a callback
// set before the call can see it), and records every call.
class PayingBridge final : public platform::PlatformBridge {
public:
    // Tells the client that a platform is there. The recharge test that installs no bridge gets
    // the console line in place of a payment.
    bool present() const override { return true; }
    void setListener(Listener l) override { listener_ = std::move(l); }
    void callPlatformFunc(const std::string& text) override {
        Json r = platform::decodeJson(text).value_or(Json());
        // The call is recorded before it is answered, so the list already holds the payment when
        // the listener runs.
        calls.push_back(r);
        if (answerPay && r.value("func", std::string()) == "pay" && listener_) listener_("onPay");
    }
    std::optional<std::string> getVersion() override { return std::nullopt; }
    std::optional<int> getNetworkType() override { return std::nullopt; }
    std::optional<int> getBatteryQuantity() override { return std::nullopt; }
    void restartApp() override {}
    // Delivers a platform message outside any call, at a moment the test picks. Until a listener
    // is set it does nothing.
    void send(const std::string& m) {
        if (listener_) listener_(m);
    }

    std::vector<Json> calls;
    // Off by default, so a test has to turn it on before the tap whose payment is to be answered.
    bool answerPay = false;

private:
    // Empty until setListener() is called, so both places that use it check it first.
    Listener listener_;
};

// Adds to the item screen fixture a record of the alerts shown and the means to put in a test
// platform. ShopTest builds on it.
class PayTest : public itemtest::ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        // The group is made on net(), which comes from the base fixture, so the base has to be set
        // up first.
        all_ = std::make_unique<ListenerGroup>(net());
        // Keeps the level and text of each alert in order of arrival. A missing level is stored as
        // 0 and a missing text as empty.
        all_->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const Json p = e.data.value("params", Json::object());
            alerts.emplace_back(p.value("lv", 0), p.value("msg", std::string()));
        });
    }
    void TearDown() override {
        // The listener captures this fixture and was made on net(), so it is removed before the
        // base is taken down.
        all_.reset();
        ItemScreenTest::TearDown();
    }
    // Gives null when the widget is not a button.
    static engine::ui::Button* button(Widget* w) { return dynamic_cast<engine::ui::Button*>(w); }
    // When the effect state cannot be told, the widget counts as not glowing.
    static bool glows(Widget* w) { return MyUtil::hasBinEffect(w).value_or(false); }
    // The buy button has the same name in each tier box, so it is looked up inside box_item1 to
    // box_item6, counted from 1.
    Widget* tierButton(int n) { return in(find("Panel_chongzhi", "box_item" + std::to_string(n)), "btn_buy"); }
    // Call it before the taps that should pay. The test and the manager share the bridge, so the
    // test can read its calls and send messages later on.
    std::shared_ptr<PayingBridge> installBridge() {
        auto bridge = std::make_shared<PayingBridge>();
        app().session().setPlatformManager(std::make_unique<PlatformManager>(bridge));
        app().session().platformManager()->init();
        return bridge;
    }
    // Looks through all alerts since the last clear, so others that arrive around the wanted one
    // do no harm.
    bool alerted(int lv, const std::string& msg) const {
        for (const auto& [l, m] : alerts)
            if (l == lv && m == msg) return true;
        return false;
    }

    // A VIP record at level curlv with `pages` level pages (one malformed gift entry each).
    static Json record(int curlv, int pages) {
        // Each page has an unclaimed gift (con 0), so only the level decides whether it can be
        // taken. The "bad" entry among the awards must not stop the page from being drawn.
        Json list = Json::array();
        for (int i = 1; i <= pages; ++i)
            list.push_back({{"vlv", i}, {"desp", Json::array()}, {"awds", Json::array({Json::array({"强化石", 2}), "bad"})}, {"con", 0}});
        // The zero experience and the 6 yuan are what the VIP 0 test reads back as "0/0" and "6元".
        // The progress test overwrites the experience fields.
        return {{"curlv", curlv}, {"nextlv", curlv + 1}, {"curExp", 0}, {"needExp", 0}, {"needmoney", 6}, {"dbtimes", 0},
                {"vipinfos", list}};
    }

    std::vector<std::pair<int, std::string>> alerts;

private:
    std::unique_ptr<ListenerGroup> all_;
};

TEST_F(PayTest, RechargeTiersAndTheDesktopConsoleLine) {
    open("Panel_chongzhi");
    const std::vector<std::string> titles{"6¥(600元宝)",     "30¥(3000元宝)",   "98¥(9800元宝)",
                                          "198¥(19800元宝)", "328¥(32800元宝)", "648¥(64800元宝)"};
    // Tier boxes count from 1 and the titles from 0, hence the n - 1.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(title(tierButton(n)), titles[size_t(n - 1)]) << n;
    // The VIP progress of the answer: VIP 3 of the demo, 570 of 800 yuan.
    EXPECT_EQ(text("txt_slider"), "57000/80000");
    // The bar counts 100 for each yuan, so the missing 80000 - 57000 = 23000 is shown as 230 yuan.
    EXPECT_EQ(text("txt_desp"), "再充值230元升级到V4");

    // The capture starts just before the tap, so a line found in it was written after the screen
    // had opened.
    platform::LogCapture log;
    tap(tierButton(2));
    EXPECT_TRUE(log.contains("windows版本及测试服目前不支持充值操作  充值:3000元宝,RMB:30"));
    // With no platform installed nothing was paid, so no success notice may appear.
    EXPECT_TRUE(alerts.empty());

    tap("btn_openvip");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_vip"));
    // The VIP button replaces the recharge screen; the two do not stay open together.
    EXPECT_FALSE(panels().isPanelOpened("Panel_chongzhi"));
}

TEST_F(PayTest, PaymentThroughTheBridgeOnePerDoubleTapAndTheNoticeAfterClose) {
    auto bridge = installBridge();
    bridge->answerPay = true;
    // These two values come back below as the serverid and account of the payment.
    app().session().gameVars().seedName = "seed-7";
    app().session().gameVars().mAccount = "acc-9";
    open("Panel_chongzhi");

    tap(tierButton(3));
    // 0.1 s is well inside the pause of the button, so the next tap belongs to the same double
    // tap.
    step(0.1);
    tap(tierButton(3));  // within the pause: no second payment
    // One payment makes two calls, first the report and then the payment itself. A second payment
    // would make it four.
    ASSERT_EQ(bridge->calls.size(), 2u);
    EXPECT_EQ(bridge->calls[0].value("func", ""), "submitExtendDataExtend");
    EXPECT_EQ(bridge->calls[0].value("subType", 0), PlatformManager::kPayReportKind);
    // The whole object is compared, so an added or missing field fails too. Price and number are
    // sent as text, and the order is empty.
    EXPECT_EQ(bridge->calls[1], (Json{{"func", "pay"},         {"order", ""},          {"goodsname", "9800元宝"},
                                      {"goodsprice", "98"},     {"goodsnumber", "1"}, {"serverid", "seed-7"},
                                      {"account", "acc-9"}}));
    // The platform answered inside the call: the callback was set before it.
    EXPECT_TRUE(alerted(pay::kPaidNoticeLevel, "恭喜充值成功！"));

    // One second takes the button past its pause, so the next tap counts as a new one.
    step(1.0);
    ASSERT_TRUE(panels().isPanelOpened("Panel_chongzhi")) << "the paused button still took the tap";
    tap(tierButton(1));
    // Two calls from the first payment and two from this one.
    EXPECT_EQ(bridge->calls.size(), 4u) << "after the pause a tap pays again";

    // A success the platform reports after the screen closed still shows the notice.
    bridge->answerPay = false;
    // The earlier payments left the same notice in the list. Without this clear the last check
    // would pass on an old one.
    alerts.clear();
    panels().close("Panel_chongzhi");
    step(0.5);
    ASSERT_FALSE(panels().isPanelOpened("Panel_chongzhi"));
    // The screen that started the payment is gone, so the notice has to come from something that
    // outlives it.
    bridge->send("onPay");
    EXPECT_TRUE(alerted(pay::kPaidNoticeLevel, "恭喜充值成功！"));
}

TEST_F(PayTest, VipPagesJumpOnceAndShowGiftsPrivilegesAndTheBuffButton) {
    auto* red = RedNodeManager::current();
    ASSERT_NE(red, nullptr);
    // The red node is switched on first, so finding it off after the opening shows that the screen
    // cleared it.
    red->setOneTimeRedNode(59, true);
    // Drops requests from before the opening, so that front() below is the first one the screen
    // sends.
    clearScriptRequests();
    open("Panel_vip");
    ASSERT_FALSE(scriptsTo(pay::kVipScript).empty());
    EXPECT_EQ(scriptsTo(pay::kVipScript).front(), (Json{{"cmd", "reqVipInfo"}}));
    ASSERT_NE(red->entry(59), nullptr);
    EXPECT_FALSE(red->entry(59)->isOn());

    auto grid = Com_pageViewLarge::getWidget(find("Panel_vip", "page_vip"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->getTotalPage().value_or(0), 12);
    // The demo character is VIP 3, so the grid starts on page 3 and not on page 1.
    EXPECT_EQ(grid->getCurrentPageIndex(), 3) << "the view opens at the own level";
    // Finds the cell that now shows a given page. shownPages() and getItems() run side by side:
    // the cell at index i shows the page at index i. The result is null when that page is not
    // among the shown ones, and it is asked for again after a redraw or a page turn.
    auto cellOf = [&](int logical) -> Widget* {
        const auto pages = grid->shownPages();
        const auto cells = grid->getItems();
        for (size_t i = 0; i < pages.size() && i < cells.size(); ++i)
            if (pages[i] == logical) return cells[i];
        return nullptr;
    };
    Widget* own = cellOf(3);
    ASSERT_NE(own, nullptr);
    step(0.1);
    auto* rich = dynamic_cast<UIRichText*>(in(own, "img_txtbg")->getChildByName("rich_tequan"));
    ASSERT_NE(rich, nullptr);
    // On page 3 the storage line is wrapped in the highlight colour, as the rule for that page
    // asks.
    EXPECT_NE(rich->getString().find("<font color='#ffb350'>随身仓库:  背包中使用随身仓库功能</font>"), std::string::npos);
    EXPECT_EQ(rich->getString().find("装备爆率"), std::string::npos) << "level 3 has no drop-rate line";

    // The gift of the own level is not taken yet, so its button is bright, can be tapped and
    // glows.
    Widget* get = in(own, "btn_get");
    EXPECT_TRUE(get->isBright());
    EXPECT_TRUE(get->isEnabled());
    EXPECT_TRUE(glows(get));
    EXPECT_TRUE(in(own, "btn_get_bei")->isVisible());
    // The next front() has to be the answer to this tap and not the request made on opening.
    clearScriptRequests();
    tap(in(own, "btn_get_bei"));
    ASSERT_FALSE(scriptsTo(pay::kVipScript).empty());
    EXPECT_EQ(scriptsTo(pay::kVipScript).front(), (Json{{"cmd", "reqDuobei"}}));
    // The test server's answer needs a short step before the redrawn page can be checked.
    step(0.1);
    // The answer redrew the page: the buff is taken, and a tap only says so.
    EXPECT_FALSE(in(cellOf(3), "btn_get_bei")->isBright());
    // Both lists are emptied so that the checks below see only what the second tap did.
    clearScriptRequests();
    notices.clear();
    tap(in(cellOf(3), "btn_get_bei"));
    // The dimmed button still takes taps, but it answers with a notice and asks the server for
    // nothing.
    EXPECT_TRUE(scriptsTo(pay::kVipScript).empty());
    EXPECT_EQ(notices, std::vector<std::string>{"今日已领取多倍经验"});

    // The next page is above the own level: no gift, no buff button.
    tap("btn_right");
    // The page turn gets a second to finish before the index and the cells are read.
    step(1.0);
    EXPECT_EQ(grid->getCurrentPageIndex(), 4);
    Widget* next = cellOf(4);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(in(next, "btn_get")->isEnabled());
    EXPECT_FALSE(in(next, "btn_get")->isBright());
    EXPECT_FALSE(in(next, "btn_get_bei")->isVisible());

    // A later record asks for no jump: the view stays on page 4.
    push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", record(3, 12)}});
    // The record again says level 3. If it caused a jump, the view would go back from page 4 to 3.
    step(0.5);
    EXPECT_EQ(grid->getCurrentPageIndex(), 4);
}

TEST_F(PayTest, VipZeroHasEveryGiftDimmedAndNoBuffButton) {
    open("Panel_vip");
    // Replaces the demo's VIP 3 record. At level 0 each of the three pages lies above the own
    // level.
    push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", record(0, 3)}});
    step(0.3);
    auto grid = Com_pageViewLarge::getWidget(find("Panel_vip", "page_vip"));
    ASSERT_TRUE(grid);
    // The gifts have con 0, so it is the level alone that keeps them locked here.
    for (Widget* cell : grid->getItems()) {
        EXPECT_FALSE(in(cell, "btn_get")->isEnabled());
        EXPECT_FALSE(in(cell, "btn_get_bei")->isVisible());
    }
    EXPECT_EQ(text("txt_progress"), "0/0");
    EXPECT_EQ(text("txt_needmoney"), "6元");
}

// The first record puts a progress bar in place of the track's picture; every later record
// draws on that bar, and neither drawing is a control lookup error.
TEST_F(PayTest, VipProgressOfEachRecordOnTheBarPutInPlace) {
    open("Panel_vip");
    step(0.3);
    // Taken after the opening, so only lookup errors caused by the pushed records are counted.
    const size_t lookups = kit::lookupErrorCount();
    // Current, needed and expected percent: 100 of 400 is 25 and 300 of 400 is 75. A need of 0
    // gives a full bar, here with 500.
    const std::vector<std::tuple<int, int, float>> records{{100, 400, 25}, {300, 400, 75}, {500, 0, 100}};
    for (const auto& [cur, need, percent] : records) {
        Json r = record(1, 2);
        r["curExp"] = cur;
        r["needExp"] = need;
        push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", r}});
        step(0.3);
        EXPECT_EQ(text("txt_progress"), std::to_string(cur) + "/" + std::to_string(need));
        // The track and its bar are looked up again for each record, because the bar must still be
        // found as the child "sprite" after a redraw.
        Widget* track = find("Panel_vip", "img_barbg");
        ASSERT_TRUE(track);
        auto* bar = dynamic_cast<Com_progressBar*>(track->getChildByName("sprite"));
        ASSERT_TRUE(bar) << cur;
        EXPECT_FLOAT_EQ(float(bar->getPercent()), percent) << cur;
    }
    // An unchanged count shows that putting the bar in place and drawing on it again caused no
    // lookup error. On failure the newest error is printed.
    EXPECT_EQ(kit::lookupErrorCount(), lookups) << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
}

TEST_F(PayTest, FirstRechargeJobTableTagsClaimAndFlightThreshold) {
    // The job picks the row of the first tier: job 100 has fight value 452 and the skill picture
    // img_ziktz, both checked below.
    role({{Const::net_job, 100}});
    // 77 of the 80 bag cells taken: 3 free for 4 awards.
    for (int pos = 0; pos < 77; ++pos) setBagCell(Const::ITEM_BAG_BEGIN + pos, 30001, 1);
    clearScriptRequests();
    open("Panel_shouchong");
    ASSERT_FALSE(scriptsTo("newgui.PanelShouchong.onPanelData").empty());
    EXPECT_EQ(scriptsTo("newgui.PanelShouchong.onPanelData").front(), (Json{{"actionid", "reqShouchongInfo"}}));
    // The first tier has its own box, and img_meizi belongs to the further tier, so only one of
    // the two may be visible.
    EXPECT_TRUE(shown("box_dang1"));
    EXPECT_FALSE(shown("img_meizi"));
    EXPECT_EQ(label(find("Panel_shouchong", "box_dang1"), "atlas_fight"), "452");
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find("img_wuqi"))->getPicture().name(), "img_scwq100.png");
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find("img_skill"))->getPicture().name(), "img_ziktz.png");
    EXPECT_EQ(text("atlas_cz"), "6");

    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_shouchong", "list_award"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 4u);
    // An empty name stands for an award without a tag. The loop compares whether a flag exists
    // with whether a name is given here, so only the third award must have none.
    const char* tags[] = {"img_bqjb.png", "img_bqxy.png", "", "img_bqfm.png"};
    for (size_t i = 0; i < 4; ++i) {
        auto* cell = dynamic_cast<Com_item*>(list->getItems()[i].get());
        ASSERT_NE(cell, nullptr);
        auto* flag = dynamic_cast<engine::ui::ImageView*>(cell->get_child("_img_flag_"));
        EXPECT_EQ(flag != nullptr, *tags[i] != 0) << i;
    }

    // Claiming and recharging exclude each other: while an award waits, only the claim button is
    // visible.
    EXPECT_TRUE(shown("btn_get"));
    EXPECT_FALSE(shown("btn_cz"));
    clearScriptRequests();
    tap("btn_get");
    ASSERT_FALSE(scriptsTo("newgui.PanelShouchong.onPanelData").empty());
    EXPECT_EQ(scriptsTo("newgui.PanelShouchong.onPanelData").front(), (Json{{"actionid", "reqShouchongAward"}}));
    // Flying needs a free cell for each award, so 3 cells for 4 awards stop the effect. The claim
    // itself is still sent, as the request above shows.
    EXPECT_FALSE(panels().isPanelOpened("Panel_fly_item")) << "3 free cells for 4 awards: nothing flies";
    // Gives the answer to the claim time to arrive; it moves the screen on to the next tier.
    step(0.3);
    // The further tier: its box and pictures, the recharge button back.
    EXPECT_FALSE(shown("box_dang1"));
    EXPECT_TRUE(shown("img_meizi"));
    EXPECT_TRUE(shown("img_zai"));
    EXPECT_TRUE(shown("btn_cz"));
    EXPECT_FALSE(shown("btn_get"));
}

// Unlike the test before, no bag cells are filled here, so there is room for the awards and they
// fly.
TEST_F(PayTest, FirstRechargeFliesWithRoomAndTheFirstOpeningGuidesAndCloses) {
    role({{Const::net_job, 101}});
    // The opening passes `first`, which makes the screen close by itself after a while.
    panels().open("Panel_shouchong", PanelEvent(Json{{"first", 1}}));
    step(0.5);
    EXPECT_EQ(label(find("Panel_shouchong", "box_dang1"), "atlas_fight"), "406");
    tap("btn_get");
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));
    // With the 0.5 s from the opening this makes 3.5 s, still short of the 4 s, so the screen must
    // be there. The 1.5 s that follow take it to 5 s, past the limit.
    step(3.0);
    EXPECT_TRUE(panels().isPanelOpened("Panel_shouchong"));
    step(1.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_shouchong")) << "an opening with `first` lives 4 s";
}

TEST_F(PayTest, CardStatesAndTheThreeButtonGroups) {
    const std::string script = "newgui.PanelZhizun.onPanelData";
    // The card screen opens once the server opens its function.
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_zhizun", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    // Opening the function may cause traffic of its own, so the list is emptied before the
    // screen's first request is read.
    clearScriptRequests();
    open("Panel_zhizun");
    ASSERT_FALSE(scriptsTo(script).empty());
    EXPECT_EQ(scriptsTo(script).front(), (Json{{"actionid", "fresh"}}));
    // The demo: no card owned, the trial of card 1 open (tiyan 0 counts as set).
    EXPECT_FALSE(shown("btn_buyhj"));
    // A trial uses the same box as an owned card, so the buy button of card 1 is hidden while card
    // 2 still shows its own.
    EXPECT_TRUE(shown("box_hjyk"));
    EXPECT_EQ(text("txt_remmyhj"), "当前体验会员");
    EXPECT_TRUE(shown("btn_buyzs"));
    EXPECT_FALSE(shown("box_zsyk"));
    EXPECT_FALSE(shown("txt_remcczs"));
    EXPECT_TRUE(shown("btn_buyall"));

    // The order matters, because each tap works on what the one before left on the server: card 2
    // is bought first, then its award is taken and it is renewed. The cid 4 of the last button
    // means all three cards at once.
    struct Tap {
        const char* button;
        Json sent;
    } taps[] = {{"btn_buyzs", {{"actionid", "buyzz"}, {"cid", 2}}},
                {"btn_getzs", {{"actionid", "getaward"}, {"cid", 2}}},
                {"btn_xfzs", {{"actionid", "xufei"}, {"cid", 2}}},
                {"btn_buyall", {{"actionid", "buyzz"}, {"cid", 4}}}};
    for (const auto& t : taps) {
        clearScriptRequests();
        tap(t.button);
        // Waits for the answer, so that the next button is tapped on a screen that is up to date.
        step(0.1);
        ASSERT_FALSE(scriptsTo(script).empty()) << t.button;
        EXPECT_EQ(scriptsTo(script).front(), t.sent);
        EXPECT_FALSE(highlighted(t.button)) << "no button stays selected";
    }
    // Bought card 2 (30 days), renewed (60), then all three (+30 each).
    EXPECT_TRUE(shown("box_zsyk"));
    // For card 2 that is 30 + 30 + 30 = 90 days. Card 1 was only on trial, so it gets just the 30
    // of the joint purchase.
    EXPECT_EQ(text("txt_remcczs"), "剩余90天");
    EXPECT_EQ(text("txt_remmyhj"), "剩余30天");
    EXPECT_TRUE(shown("btn_buyall"));

    // Fewer than three records change nothing; a card back at 0 days shows its buy button.
    push("Panel_zhizun", {{"cmd", "fresh"}, {"vpinfo", Json::array({{{"day", 0}}})}});
    // The short list would have set card 1 to 0 days. It is dropped as a whole, so the box of card
    // 2 stays as it was.
    EXPECT_TRUE(shown("box_zsyk"));
    push("Panel_zhizun",
         {{"cmd", "fresh"}, {"vpinfo", Json::array({{{"day", 0}, {"get", 1}}, {{"day", 5}, {"get", 0}}, {{"day", 0}, {"get", 0}}})}});
    // Card 1 has 0 days, and its get is 1, so it does not fall back to the trial and the buy
    // button returns. Card 2 with 5 days stays owned.
    EXPECT_TRUE(shown("btn_buyhj"));
    EXPECT_FALSE(shown("box_hjyk"));
    EXPECT_EQ(text("txt_remcczs"), "剩余5天");
    EXPECT_TRUE(shown("btn_buyzz"));
    EXPECT_TRUE(shown("btn_buyall"));
}

// Works on the shop with lists from the test server. Item definitions are loaded first, then
// list() delivers the goods, and the tests tap the cells and read the purchases that were sent.
class ShopTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        // The goods are drawn as items, so the definitions from the server's table are delivered
        // before any list.
        for (const auto& [type, def] : testserver::state::defTable()) define(def);
    }
    std::shared_ptr<Com_pageView> grid() { return Com_pageView::getWidget(find("Panel_shop", "page_item")); }
    // The shown cells of the current page.
    std::vector<Widget*> pageCells() {
        // Without a grid the result is empty, so a size check in the test fails cleanly. Hidden
        // cells are skipped, because a page that is not full may still hold them.
        auto g = grid();
        std::vector<Widget*> out;
        if (!g) return out;
        for (Widget* c : g->getItems(g->getCurrentPageIndex()))
            if (c->isVisible()) out.push_back(c);
        return out;
    }
    // Plays the server's two answers for a shop, the list reply and then the goods. The numbers in
    // bought belong to the entries by position: {0, 3, 2} means 3 of the second and 2 of the
    // third.
    void list(int shop, const std::vector<int32_t>& bought = {}) {
        deliver(testserver::shop::listReply(shop));
        deliver(testserver::shop::goods(shop, bought));
        step(0.2);
    }
    // Each purchase is six numbers: NPC, page, place, good, type and count.
    std::vector<std::vector<int32_t>> buys() const { return sentInts(np::cReqNPCBuy, 6); }
    void confirm(const std::string& count) { confirmCount(count); }
};

TEST_F(ShopTest, TheSkillTabShowsTheJobSliceAndBuysTheDrawnGood) {
    // Job 101 limits the skill tab to entries 7 to 13 of the list.
    role({{Const::net_job, 101}});
    // The third amount is yuanbao and the fourth bound yuanbao. These goods cost bound yuanbao, so
    // 50000 covers the purchase.
    setMoney(0, 0, 100000, 50000);
    panels().open("Panel_shop", PanelEvent(Json{{"tab", 3}}));
    step(0.3);
    ASSERT_FALSE(sentInts(np::cReqVcoinShopList, 2).empty());
    // Tabs count from 1 and shops from 0, so tab 3 asks for shop 2.
    EXPECT_EQ(sentInts(np::cReqVcoinShopList, 2).back(), (std::vector<int32_t>{2, 0}));
    list(2);
    // Entries 7 to 13 of 20: a page of 6 and a page of 1.
    EXPECT_EQ(grid()->getTotalPage().value_or(0), 2);
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    auto cells = pageCells();
    ASSERT_EQ(cells.size(), 6u);
    // The first cell shows entry 7 and not the first good of the list, since the slice is cut
    // before the pages are made.
    EXPECT_EQ(label(cells[0], "txt_money"), "1400绑定元宝");
    EXPECT_EQ(label(cells[1], "txt_money"), "1500绑定元宝");

    tap(in(cells[0], "btn_buy"));
    step(0.1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt_input"));
    confirm("2");
    ASSERT_EQ(buys().size(), 1u);
    // NPC of shop 2, page 0, place 6 (entry 7), its good and type, 2 pieces.
    const auto& g = testserver::shop::demoList(2)[6];
    EXPECT_EQ(buys()[0], (std::vector<int32_t>{testserver::shop::npcOf(2), 0, 6, g.goodId, g.typeId, 2}));
}

TEST_F(ShopTest, ARenumberedListBuysTheTappedEntry) {
    setMoney(0, 0, 100000, 0);
    open("Panel_shop");
    // Places that are not 0, 1, 2 ...: the second cell is the good at place 40.
    testserver::Writer w(np::cResNPCShop);
    // The reply starts with the NPC number 7600, which the purchase must send back, and ends its
    // header with the count of goods, 2.
    w.i(7600).z("").i(0).i(2);
    // Each good starts with its place, followed by the good number and the type. Both get the same
    // value here, which is why 30002 stands twice in the expected purchase.
    for (auto [pos, type] : {std::pair{30, 30001}, std::pair{40, 30002}}) w.i(pos).i(type).i(type).i(1).i(1).i(100).i(100).i(0).i(0).i(0);
    deliver(w);
    step(0.2);
    auto cells = pageCells();
    ASSERT_EQ(cells.size(), 2u);
    tap(in(cells[1], "btn_buy"));
    step(0.1);
    confirm("1");
    ASSERT_EQ(buys().size(), 1u);
    // Place 40 comes from the entry itself. A purchase built from the cell's index would send 1.
    EXPECT_EQ(buys()[0], (std::vector<int32_t>{7600, 0, 40, 30002, 30002, 1}));
}

TEST_F(ShopTest, PagesKeepOnTheSameTabAndJumpToTheFirstOnAnother) {
    setMoney(0, 0, 100000, 50000);
    open("Panel_shop");
    list(0);
    // This list has more than six goods, so there is a second page to turn to.
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    grid()->jumpToPage(2);
    step(0.1);
    EXPECT_EQ(text("txt_page"), "页码：2/2");
    // The same list arrives again, as it would after a purchase; the player must not be thrown
    // back to page 1.
    list(0);
    EXPECT_EQ(grid()->getCurrentPageIndex(), 2) << "a list of the same tab keeps the page";
    tap("tab_2");
    step(0.1);
    // Tab 2 asks for shop 1, whose goods fit on a single page.
    EXPECT_EQ(sentInts(np::cReqVcoinShopList, 2).back(), (std::vector<int32_t>{1, 0}));
    list(1);
    // A new tab starts at page 1. Staying on page 2 would point past the end of this shorter list.
    EXPECT_EQ(grid()->getCurrentPageIndex(), 1);
    EXPECT_EQ(text("txt_page"), "页码：1/1");

    // A money change redraws the balances only.
    setMoney(7, 0, 12, 34);
    // The four amounts were 7, 0, 12 and 34: the first is the game money, the third the yuanbao
    // and the fourth the bound yuanbao.
    EXPECT_EQ(text("txt_vcoin"), "12");
    EXPECT_EQ(text("txt_vcoinbind"), "34");
    EXPECT_EQ(text("txt_gamemoney"), "7");
    EXPECT_EQ(grid()->getCurrentPageIndex(), 1);
}

TEST_F(ShopTest, PricesLimitsRefusalsAndTheDialogMaximum) {
    // At VIP 1 a lack of yuanbao leads to the recharge question; at VIP 0 it would open the
    // first-recharge screen, which the next test covers.
    app().session().gameVars().viplevel = 1;
    // Enough for the dearest good tapped here, 150000, so the first refusals come from the limit
    // and not from the money.
    setMoney(0, 0, 1000000, 0);
    open("Panel_shop");
    // Nothing bought of the first good, 3 of the second and 2 of the third, which uses up its
    // limit of 2.
    list(0, {0, 3, 2});
    auto cells = pageCells();
    ASSERT_EQ(cells.size(), 6u);
    // The prices 25000 and 150000 are shortened to units of 10000.
    EXPECT_EQ(label(cells[1], "txt_money"), "2.5万元宝");
    EXPECT_EQ(label(cells[2], "txt_money"), "15万元宝");
    EXPECT_EQ(label(cells[1], "txt_xiangou"), "限购: 3/5");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(cells[1], "txt_xiangou"))->getTextColor().toRGB(), 0x00FF00u);
    EXPECT_EQ(label(cells[2], "txt_xiangou"), "限购: 2/2");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(cells[2], "txt_xiangou"))->getTextColor().toRGB(), 0xFF0000u);
    // The first good has no limit, so its label is hidden.
    EXPECT_FALSE(in(cells[0], "txt_xiangou")->isVisible());

    // Limit used up.
    notices.clear();
    // The money would do, so the used-up limit is what refuses, before the count dialog can open.
    tap(in(cells[2], "btn_buy"));
    EXPECT_EQ(notices, std::vector<std::string>{"今日可购买次数不足"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt_input"));
    // Limit 5, 3 bought: at most 2.
    tap(in(cells[1], "btn_buy"));
    step(0.1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt_input"));
    notices.clear();
    // 3 is above the remaining 5 - 3 = 2, so nothing is sent. The dialog stays open, and the
    // second confirm below works on the same one.
    confirm("3");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过2"});
    EXPECT_TRUE(buys().empty());
    confirm("2");
    EXPECT_EQ(buys().size(), 1u);
    // A purchase that was sent also starts the flying item, which the refused one did not.
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));

    // Too few yuanbao beats the used-up limit: the recharge question (VIP 1).
    setMoney(0, 0, 100, 0);
    step(1.5);
    notices.clear();
    // The third good now fails both checks, 100 against 150000 and 2 of 2 bought. The notice shows
    // which is made first.
    tap(in(pageCells()[2], "btn_buy"));
    step(0.1);
    EXPECT_TRUE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"元宝不足150000"});
}

TEST_F(ShopTest, VipZeroShortOfYuanbaoGoesToTheFirstRechargeAndBoundShortIsRefused) {
    // VIP 0 means no recharge yet, so the shortage opens the first-recharge screen in place of the
    // question.
    app().session().gameVars().viplevel = 0;
    setMoney(0, 0, 10, 10);
    open("Panel_shop");
    list(0);
    tap(in(pageCells()[0], "btn_buy"));
    step(0.3);
    EXPECT_TRUE(panels().isPanelOpened("Panel_shouchong"));
    ASSERT_FALSE(notices.empty());
    // The notice names the price of the good, 2000, and not the 1990 that are missing.
    EXPECT_EQ(plainNotices().back(), "元宝不足2000");
    panels().close("Panel_shouchong");
    step(0.5);

    tap("tab_2");
    // The goods of this shop cost bound yuanbao, of which only 10 are left.
    list(1);
    notices.clear();
    tap(in(pageCells()[0], "btn_buy"));
    // Lacking bound yuanbao ends with this one notice: no recharge is offered, the count dialog
    // stays closed and nothing is sent.
    EXPECT_EQ(notices, std::vector<std::string>{"绑定元宝不足，无法购买"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt_input"));
    EXPECT_TRUE(buys().empty());
}

}  // namespace
