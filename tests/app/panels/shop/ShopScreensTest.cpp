// The shops in the running client, answered by the test server's shop answers or by pushed
// records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetProtocol.h"
#include "app/panels/items/ItemScreenKit.h"
#include "app/panels/main/Notices.h"
#include "app/ui/Com_pageView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "testserver/Shop.h"
#include "testserver/script/shops.h"

namespace {

using engine::ui::Widget;
using platform::Json;
namespace np = NetProtocol;

// The end date as the pushed records carry it: separate year, month and day numbers.
const Json kEnd{{"year", 2027}, {"month", 1}, {"day", 5}};

// Whether `a` is drawn after (above) `b`: below their common ancestor, the branch holding `a` has
// the higher z order or, at equal z, came later.
bool drawnAbove(engine::Node* a, engine::Node* b) {
    // A widget that was not found counts as not above, so a wrong name fails the expectation
    // instead of crashing.
    if (!a || !b) return false;
    std::vector<engine::Node*> upA, upB;
    // Each chain is built from the root down, so equal indexes in the two chains mean equal depth,
    // and the first difference marks the branches below the common ancestor.
    for (engine::Node* n = a; n; n = n->getParent()) upA.insert(upA.begin(), n);
    for (engine::Node* n = b; n; n = n->getParent()) upB.insert(upB.begin(), n);
    size_t i = 0;
    while (i < upA.size() && i < upB.size() && upA[i] == upB[i]) ++i;
    if (i == 0 || i == upA.size() || i == upB.size()) return false;  // no common root, or one holds the other
    // Z orders can be compared between siblings, not across levels. A notice with z 0 inside a
    // layer of z 50 is still drawn over a window with z 30 that is the layer's sibling.
    engine::Node* ca = upA[i];
    engine::Node* cb = upB[i];
    if (ca->getLocalZOrder() != cb->getLocalZOrder()) return ca->getLocalZOrder() > cb->getLocalZOrder();
    const auto& kids = upA[i - 1]->getChildren();
    // Both branches are children of upA[i - 1], so both are found; the size is returned just to
    // complete the function.
    auto pos = [&](engine::Node* n) {
        for (size_t k = 0; k < kids.size(); ++k)
            if (kids[k].get() == n) return k;
        return kids.size();
    };
    return pos(ca) > pos(cb);
}

// Runs the shops in the client against the test server. The helpers find the cells and rows of the
// panel as it is now, press their buy buttons and pick out the requests that reached the server's
// scripts. The widget pointers belong to the panel, so a test fetches them again once a push may
// have redrawn the list.
class ShopsTest : public itemtest::ItemScreenTest {
protected:
    void SetUp() override {
        ItemScreenTest::SetUp();
        // The goods in these tests refer to items by name, so the item definitions are in place
        // before a shop opens.
        for (const auto& [type, def] : testserver::state::defTable()) define(def);
        // All four balances start at zero and a test sets what it needs. The third argument is the
        // yuanbao and the fourth the bound yuanbao.
        setMoney(0, 0, 0, 0);
        // Gives the client the open data for these two panels before any test opens them.
        push("FunManager", {{"cmd", "openData"},
                            {"data", {{"Panel_jifenshop", {{"op", 1}, {"lv", 1}, {"init", 1}}}, {"Panel_boss", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    }

    std::shared_ptr<Com_pageView> grid(const char* panel) { return Com_pageView::getWidget(find(panel, "page_item")); }
    // The shown cells of the current page.
    std::vector<Widget*> cells(const char* panel) {
        auto g = grid(panel);
        // A partly filled page keeps its unused cells hidden. Leaving them out makes the size the
        // number of goods on the page. A missing grid gives an empty list, so the tests' size
        // checks report it.
        std::vector<Widget*> out;
        if (!g) return out;
        for (Widget* c : g->getItems(g->getCurrentPageIndex()))
            if (c->isVisible()) out.push_back(c);
        return out;
    }
    // The rows of a list.
    std::vector<Widget*> rows(const char* panel, const char* list) {
        // Stays empty when the name is missing or is not a ListView, so the size checks in the
        // tests catch both.
        std::vector<Widget*> out;
        if (auto* l = dynamic_cast<engine::ui::ListView*>(find(panel, list)))
            for (const auto& item : l->getItems()) out.push_back(item.get());
        return out;
    }
    // The short step lets the tap take effect, such as a dialog opening, before the test looks.
    // Unlike the rows of a list, grid cells are not scrolled into view.
    void tapBuy(Widget* cell) {
        tap(in(cell, "btn_buy"));
        step(0.1);
    }
    // A row of a list: scrolled into view first.
    void tapRow(Widget* row) { tapInView(in(row, "btn_buy")); }
    // A label of one panel.
    std::string at(const char* panel, const char* name) { return label(find(panel, name), name); }
    bool dialogOpen() { return panels().isPanelOpened("Panel_prompt_input"); }
    void confirm(const std::string& count) { confirmCount(count); }
    // The requests of one entry with that operation (`cmd` or `actionid`).
    std::vector<Json> requests(std::string_view entry, const std::string& op) {
        // The scripts disagree on the field that names the operation, some using cmd and others
        // actionid, so either may match. A missing field reads as an empty text.
        std::vector<Json> out;
        for (const Json& d : scriptsTo(entry))
            if (d.value("cmd", std::string()) == op || d.value("actionid", std::string()) == op) out.push_back(d);
        return out;
    }
    void female() { role({{Const::net_gender, Const::SEX_FEMALE}}); }
    // The state that the shop scripts keep on the test server. Tests change it to steer the
    // answers, for example to silence them or to set the role's gender.
    testserver::script::ShopsServer& server() { return scripts().kept<testserver::script::ShopsServer>("shops"); }
};

// ---- the paged activity shops ----

TEST_F(ShopsTest, ActivityShopPagesStayOnTheirPageAndBuyByIdx) {
    open("Panel_module_shop");
    ASSERT_EQ(requests("activity.ModuleShop.onPanelData", "onOpen").size(), 1u);
    EXPECT_EQ(requests("activity.ModuleShop.onPanelData", "onOpen")[0].value("src", std::string()), "Panel_module_shop");
    // Seven goods in pages of 3 by 2: the second page shows one cell.
    EXPECT_EQ(text("txt_page"), "页码：1/2");
    EXPECT_EQ(text("txt_jifen"), "250");
    EXPECT_EQ(at("Panel_module_shop", "txt_time"), "更新后 — 2027年1月5日");
    auto page1 = cells("Panel_module_shop");
    ASSERT_EQ(page1.size(), 6u);
    EXPECT_EQ(label(page1[0], "txt_name"), "强化石");
    EXPECT_EQ(label(page1[0], "txt_money"), "100积分");
    EXPECT_FALSE(in(page1[0], "txt_xiangou")->isVisible());
    EXPECT_EQ(label(page1[1], "txt_xiangou"), "限购: 0/5");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(page1[1], "txt_xiangou"))->getTextColor().toRGB(), 0x00FF00u);
    // Pages count from 1, both here and in getCurrentPageIndex.
    grid("Panel_module_shop")->jumpToPage(2);
    step(0.1);
    EXPECT_EQ(text("txt_page"), "页码：2/2");
    auto page2 = cells("Panel_module_shop");
    ASSERT_EQ(page2.size(), 1u);

    // 250 points at 150: one unit; the purchase sends the good's key and the server pushes again.
    tapBuy(page2[0]);
    ASSERT_TRUE(dialogOpen());
    notices.clear();
    // Above the maximum the dialog gives a notice and stays open, so the next count goes into the
    // same dialog.
    confirm("2");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过1"});
    confirm("1");
    const auto buys = requests("activity.ModuleShop.onPanelData", "reqShopBuy");
    ASSERT_EQ(buys.size(), 1u);
    // 107 is the good's own key. Its place in the list is 7, so a request built from the place
    // would name something else.
    EXPECT_EQ(buys[0], (Json{{"cmd", "reqShopBuy"}, {"index", 107}, {"num", 1}, {"src", "Panel_module_shop"}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));
    step(0.2);
    // 250 points less the 150 for one unit.
    EXPECT_EQ(text("txt_jifen"), "100") << "the server's push";
    EXPECT_EQ(grid("Panel_module_shop")->getCurrentPageIndex(), 2) << "a push keeps the page";
    EXPECT_EQ(text("txt_page"), "页码：2/2");
    EXPECT_EQ(label(cells("Panel_module_shop")[0], "txt_xiangou"), "限购: 1/2");

    // A push with fewer goods goes to the new last page.
    push("Panel_module_shop", {{"cmd", "onOpen"},
                               {"data", {{"goods", Json::array({{{"good", "强化石"}, {"num", 1}, {"price", 1}, {"idx", 1}}})},
                                         {"czjf", 5}, {"mitem", "积分"}, {"endTime", kEnd}}}});
    step(0.1);
    // The page was on 2, which no longer exists with a single good.
    EXPECT_EQ(text("txt_page"), "页码：1/1");
    EXPECT_EQ(cells("Panel_module_shop").size(), 1u);
}

TEST_F(ShopsTest, ActivityShopChecksTheLimitBeforeThePoints) {
    open("Panel_module_shop");
    // The first good fails both checks, with 5 of 5 used and 50 points against a price of 100, so
    // its notice shows which check runs first. The second has no limit and fails on the points
    // alone.
    push("Panel_module_shop",
         {{"cmd", "onOpen"},
          {"data", {{"goods", Json::array({{{"good", "强化石"}, {"num", 1}, {"price", 100}, {"limit", 5}, {"used", 5}, {"idx", 1}},
                                           {{"good", "经验丹"}, {"num", 1}, {"price", 100}, {"idx", 2}}})},
                    {"czjf", 50}, {"mitem", "活动币"}, {"endTime", kEnd}}}});
    step(0.1);
    auto c = cells("Panel_module_shop");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(label(c[0], "txt_money"), "100活动币");
    EXPECT_EQ(label(c[0], "txt_xiangou"), "限购: 5/5");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(c[0], "txt_xiangou"))->getTextColor().toRGB(), 0xFF0000u);
    notices.clear();
    tapBuy(c[0]);
    tapBuy(c[1]);
    // One notice for each tap, in order. The second names the currency that the record sends in
    // mitem.
    EXPECT_EQ(plainNotices(), (std::vector<std::string>{"可购买次数不足", "活动币不足100,无法购买"}));
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(requests("activity.ModuleShop.onPanelData", "reqShopBuy").empty());
}

TEST_F(ShopsTest, SpendingShopChecksPointsFirstAndBuysByPosition) {
    open("Panel_module_xiaofei_shop");
    // This shop reports earlier purchases as hasbuy, and its goods carry no key. The first good is
    // both too dear and used up, the second has no limit.
    push("Panel_module_xiaofei_shop",
         {{"cmd", "onOpen"},
          {"data", {{"goods", Json::array({{{"good", "强化石"}, {"num", 3}, {"price", 100}, {"limit", 2}, {"hasbuy", 2}},
                                           {{"good", "经验丹"}, {"num", 2}, {"price", 10}, {"limit", 0}, {"hasbuy", 0}}})},
                    {"czjf", 50}, {"endTime", kEnd}}}});
    step(0.1);
    auto c = cells("Panel_module_xiaofei_shop");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(label(c[0], "txt_money"), "100积分");
    EXPECT_EQ(label(c[0], "txt_xiangou"), "限购: 2/2");
    notices.clear();
    tapBuy(c[0]);
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"消费积分不足100点"}) << "the points before the limit";
    // Without a limit the dialog allows 99 whatever the points.
    tapBuy(c[1]);
    ASSERT_TRUE(dialogOpen());
    // The title names the pack: one purchase is two of the item.
    EXPECT_EQ(text("txt_msg"), "购买经验丹*2");
    notices.clear();
    confirm("100");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过99"});
    // 99 units at 10 points would cost 990 against the 50 held, and the request still goes out,
    // since this shop's dialog is not bounded by the points.
    confirm("99");
    const auto buys = requests("activity.XiaofeiShop.onPanelData", "reqJifenBuy");
    ASSERT_EQ(buys.size(), 1u);
    // The good's place in the list, counted from 1.
    EXPECT_EQ(buys[0]["index"], 2);
    EXPECT_EQ(buys[0]["num"], 99);
    EXPECT_FALSE(in(c[1], "btn_buy")->isTouchEnabled()) << "locked for 0.3 s";
    // The lock takes the touches away without greying the button.
    EXPECT_TRUE(dynamic_cast<engine::ui::Button*>(in(c[1], "btn_buy"))->isBright());
}

TEST_F(ShopsTest, DiscountShopRefusesShortYuanbaoWithoutADialog) {
    setMoney(0, 0, 400, 0);
    open("Panel_module_zkshop");
    EXPECT_EQ(text("txt_jifen"), "400");
    auto c = cells("Panel_module_zkshop");
    ASSERT_EQ(c.size(), 4u) << "one row of four";
    EXPECT_EQ(label(c[0], "txt_item"), "强化石");
    EXPECT_EQ(label(c[0], "txt_price1"), "原价:1000元宝");
    EXPECT_EQ(label(c[0], "txt_price2"), "现价:500元宝");
    EXPECT_EQ(label(c[0], "txt_zhekou"), "折扣: 5折");
    // The line through the old price is a child of the label itself.
    EXPECT_NE(in(c[0], "txt_price1")->getChildByName("strike_line"), nullptr);
    notices.clear();
    tapBuy(c[0]);
    EXPECT_EQ(notices, std::vector<std::string>{"元宝不足，无法购买"});
    EXPECT_FALSE(dialogOpen());
    // 400 yuanbao at 300 with a limit of 3: one unit, sent by position.
    tapBuy(c[3]);
    ASSERT_TRUE(dialogOpen());
    confirm("1");
    const auto buys = requests("activity.ZhekouShop.onPanelData", "reqShopBuy");
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0]["index"], 4);
}

// ---- the discount list and the server-opening discount shop ----

TEST_F(ShopsTest, DiscountListCountdownRowsAndPurchases) {
    setMoney(0, 0, 5000, 0);
    open("Panel_kaiqu_module_zhekou");
    // One row is priced in yuanbao and the other in bound yuanbao. The discounts are tenths: 100
    // at 5 gives 50, and 80 at 8 gives 64. Each may be bought once.
    const Json items = Json::array({{{"name", "强化石"}, {"num", 2}, {"price", 100}, {"zhe", 5}, {"zhePrice", 50}, {"mType", "vcoin"}, {"limitBuy", 1}},
                                   {{"name", "经验丹"}, {"num", 1}, {"price", 80}, {"zhe", 8}, {"zhePrice", 64}, {"mType", "bcoin"}, {"limitBuy", 1}}});
    // Varies the clock and the bought counts and keeps the goods the same. The seconds left are
    // gap - (now - last).
    auto data = [&](int now, int last, int gap, const Json& limits) {
        return Json{{"cmd", "onOpen"},
                    {"data", {{"endTime", kEnd}, {"nowTime", now}, {"lastFreshTime", last}, {"freshGap", gap}, {"freshNeed", "50元宝"},
                              {"items", items}, {"buyLimits", limits}}}};
    };
    // Elapsed equal to the gap: no countdown.
    push("Panel_kaiqu_module_zhekou", data(1000, 400, 600, ""));
    step(0.1);
    // 600 - (1000 - 400) leaves 0.
    EXPECT_FALSE(shown("txt_fresh"));
    EXPECT_EQ(text("txt_desp"), "（需50元宝）");
    auto r = rows("Panel_kaiqu_module_zhekou", "list_zhekou");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(label(r[0], "txt_price"), "原价: 100元宝");
    EXPECT_EQ(label(r[1], "txt_zheprice"), "现价: 64绑元");
    EXPECT_EQ(label(r[1], "txt_zhekou"), "折扣: 8折");
    EXPECT_EQ(label(r[0], "txt_name"), "强化石");
    // An empty text: nothing bought; the row's yuanbao pay: the icon flies.
    tapRow(r[0]);
    EXPECT_EQ(requests("activity.ModuleZhekou.onPanelData", "buyZheKou").back(),
              (Json{{"cmd", "buyZheKou"}, {"subInd", 1}, {"src", "Panel_kaiqu_module_zhekou"}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));
    // Lets the flying icon finish and its panel close. Otherwise the later checks could see this
    // flight instead of their own.
    step(2);

    // 3725 seconds left, counted down once a second; at zero the page asks again.
    clearScriptRequests();
    // 3750 - (1000 - 975) leaves 3725 seconds, which is 1 hour, 2 minutes and 5 seconds.
    push("Panel_kaiqu_module_zhekou", data(1000, 975, 3750, "not json"));
    step(0.1);
    EXPECT_TRUE(shown("txt_fresh"));
    EXPECT_EQ(text("txt_fresh"), "01:02:05");
    step(1.0);
    EXPECT_EQ(text("txt_fresh"), "01:02:04");
    // A text that does not decode counts as none: the row still sells.
    r = rows("Panel_kaiqu_module_zhekou", "list_zhekou");
    tapRow(r[0]);
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));
    step(2);
    // Row 1 bought up: the purchase goes out all the same, nothing flies.
    push("Panel_kaiqu_module_zhekou", data(1000, 998, 4, R"({"1": 1})"));
    // 4 - (1000 - 998) leaves 2 seconds, and the counts say that row 1 has been bought once, which
    // is its whole limit.
    step(0.1);
    r = rows("Panel_kaiqu_module_zhekou", "list_zhekou");
    tapRow(r[0]);
    EXPECT_FALSE(panels().isPanelOpened("Panel_fly_item"));
    // Counted since the last clearing: the purchase with the undecodable text and this one.
    EXPECT_EQ(requests("activity.ModuleZhekou.onPanelData", "buyZheKou").size(), 2u);
    clearScriptRequests();
    // Longer than the 2 seconds left, so the countdown ends within this step. The requests were
    // cleared just before, so an onOpen found now was not sent earlier.
    step(2.5);
    EXPECT_GE(requests("activity.ModuleZhekou.onPanelData", "onOpen").size(), 1u) << "asked again at zero";
}

TEST_F(ShopsTest, ServerOpeningDiscountWindowsAndOneTapPurchases) {
    setMoney(0, 0, 1000, 0);
    open("Panel_kaiqu_zhekou");
    ASSERT_FALSE(requests("newgui.PanelKaiqu.onPanelData", "reqKaiquInfo").empty());
    // This page shares its script with others, and 6 is the index it sends for itself.
    EXPECT_EQ(requests("newgui.PanelKaiqu.onPanelData", "reqKaiquInfo").back()["index"], 6);
    // con tells whether the box was bought already: 0 for the first, 1 for the second. price2 is
    // the price now asked.
    const Json boxes = Json::array({{{"item", "强化石"}, {"num", 1}, {"price1", 100}, {"price2", 50}, {"zhe", 5}, {"strtype", "元宝"}, {"con", 0}},
                                    {{"item", "经验丹"}, {"num", 1}, {"price1", 100}, {"price2", 60}, {"zhe", 6}, {"strtype", "元宝"}, {"con", 1}}});
    push("Panel_kaiqu_zhekou", {{"actionid", "resKaiquInfo"}, {"result", {{"svrday", 14}, {"mergeday", 0}, {"zhekou", boxes}}}});
    step(0.1);
    EXPECT_EQ(text("txt_kaiqu"), "当前开区第 14 天");
    EXPECT_EQ(text("txt_myceng"), "开区 8-14 天");
    EXPECT_EQ(text("txt_qmceng"), "每日零点、12点刷新商品");
    EXPECT_FALSE(shown("box_shop3")) << "a box without an entry";
    EXPECT_EQ(label(find("box_shop1"), "txt_price2"), "现价:50元宝");
    Widget* bought = in(find("box_shop2"), "btn_buy");
    // A bought box looks grey but still takes the tap: the request below goes out with its place
    // and its price2 as zhekou, and no icon flies.
    EXPECT_FALSE(dynamic_cast<engine::ui::Button*>(bought)->isBright());
    tap(bought);
    step(0.1);
    EXPECT_EQ(requests("newgui.PanelKaiqu.onPanelData", "reqBuyZhekou").back(),
              (Json{{"actionid", "reqBuyZhekou"}, {"index", 2}, {"item", "经验丹"}, {"zhekou", 60}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_fly_item")) << "bought already";
    // The same boxes with a mergeday of 3. The texts switch to the merged server although the
    // server day is 40.
    push("Panel_kaiqu_zhekou", {{"actionid", "resKaiquInfo"}, {"result", {{"svrday", 40}, {"mergeday", 3}, {"zhekou", boxes}}}});
    step(0.1);
    EXPECT_EQ(text("txt_kaiqu"), "当前合区第 3 天");
    EXPECT_EQ(text("txt_myceng"), "合区 1-7 天");
    tap(in(find("box_shop1"), "btn_buy"));
    step(0.1);
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item"));
}

// ---- the points shop ----

TEST_F(ShopsTest, PointsShopTabsMaximaAndTheCachedList) {
    open("Panel_jifenshop");
    EXPECT_EQ(requests("newgui.PanelJifenShop.onPanelData", "reqBaseInfo").size(), 1u);
    EXPECT_EQ(text("txt_jifen"), "5000");
    // The first tab shows the recycle link; the second shows txt_gc_jf in its place. The later
    // checks tell the tabs apart by these two labels.
    EXPECT_TRUE(shown("txt_get1"));
    EXPECT_FALSE(shown("txt_gc_jf"));
    auto c = cells("Panel_jifenshop");
    ASSERT_EQ(c.size(), 6u);
    // 5000 points at 30: at most 99 on tab 1.
    tapBuy(c[0]);
    ASSERT_TRUE(dialogOpen());
    notices.clear();
    confirm("100");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过99"});
    confirm("3");
    EXPECT_EQ(requests("newgui.PanelJifenShop.onPanelData", "reqBuy").back(),
              (Json{{"actionid", "reqBuy"}, {"index", 1}, {"num", 3}}));
    step(0.3);
    // Three units at 30 cost 90 of the 5000 points.
    EXPECT_EQ(text("txt_jifen"), "4910");

    // Tab 2 has no cap: 5000 points at 30 allow 166.
    tap("tab_2");
    step(0.2);
    EXPECT_EQ(requests("newgui.PanelJifenShop.onPanelData", "reqWarInfo").size(), 1u);
    // A one-good list for the second tab. The balance is set to 5000 again so that the maximum
    // depends on the cap alone: 5000 / 30 gives 166 here, where the first tab stopped at 99.
    push("Panel_jifenshop", {{"actionid", "resWarInfo"},
                             {"result", Json::array({{{"good", "强化石"}, {"price", 30}, {"limit", 0}, {"used", 0}}})},
                             {"jifen", 5000}});
    step(0.1);
    EXPECT_FALSE(shown("txt_get1"));
    EXPECT_TRUE(shown("txt_gc_jf"));
    tapBuy(cells("Panel_jifenshop")[0]);
    notices.clear();
    confirm("167");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过166"});
    confirm("166");
    EXPECT_EQ(requests("newgui.PanelJifenShop.onPanelData", "reqBuyWar").back()["num"], 166);
    // The panel has to be gone, not just hidden behind something, so that the next open starts
    // anew. The goods cache outlives it.
    panels().close("Panel_jifenshop");
    step(0.5);

    // Opened again on tab 2: the cached tab-1 list shows at once with 0 points, but its buttons
    // wait for a real reply instead of refusing on the placeholder balance.
    server().quiet = true;
    // The server is silent, so whatever appears must come from the cache. The six goods are those
    // of the first tab even though the second is asked for.
    panels().open("Panel_jifenshop", PanelEvent(Json{{"tab", 2}}));
    step(0.3);
    c = cells("Panel_jifenshop");
    ASSERT_EQ(c.size(), 6u) << "the cached goods";
    EXPECT_EQ(label(c[0], "txt_name"), "强化石");
    EXPECT_EQ(text("txt_jifen"), "0");
    notices.clear();
    tapBuy(c[0]);
    // Nothing happens on the tap: no refusal for the 0 points, and no dialog.
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(dialogOpen());
}

TEST_F(ShopsTest, PointsShopLimitsAndLinks) {
    open("Panel_jifenshop");
    // The first good is used up while the 60 points would pay for it, so the limit alone refuses.
    // The second has both a limit and a price that the points cover just twice.
    push("Panel_jifenshop", {{"actionid", "resBaseInfo"},
                             {"result", Json::array({{{"good", "强化石"}, {"price", 30}, {"limit", 3}, {"used", 3}},
                                                     {{"good", "经验丹"}, {"price", 30}, {"limit", 10}, {"used", 2}}})},
                             {"jifen", 60}});
    step(0.1);
    auto c = cells("Panel_jifenshop");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(label(c[0], "txt_xiangou"), "限购: 3/3");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(c[0], "txt_xiangou"))->getTextColor().toRGB(), 0xFF0000u);
    notices.clear();
    tapBuy(c[0]);
    EXPECT_EQ(notices, std::vector<std::string>{"购买次数不足"});
    // A limit of 10 with 2 used allows 8 though the points cover 2.
    tapBuy(c[1]);
    notices.clear();
    confirm("9");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过8"});
    confirm("8");
    step(0.3);

    // Below VIP 2 the recycle link walks to the recycler and closes the shop.
    role({{Const::net_vip, 1}});
    // Cleared here so that the notice and the walking request checked below come from the link.
    clearScriptRequests();
    notices.clear();
    tap("txt_get1");
    step(0.5);
    ASSERT_FALSE(notices.empty());
    // The notice about the VIP level comes before any other that the walk may cause.
    EXPECT_EQ(plainNotices().front(), "Vip2开启装备随身回收");
    EXPECT_EQ(scriptsTo("posnpc.onPanelData").back(), (Json{{"cmd", "go"}, {"npc_name", "回收员"}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_jifenshop"));
    // From VIP 2 it opens the recycling screen.
    role({{Const::net_vip, 2}});
    // The link closed the shop, so it is opened again for the second case.
    open("Panel_jifenshop");
    tap("txt_get1");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_recycle"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_jifenshop"));
}

TEST_F(ShopsTest, RoyalCityEntranceOpensTheWarTabAndAnOpenShopKeepsItsTab) {
    push("openPanel", {{"name", "Panel_wcshop"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_wcshop"));
    tap("btn_in");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_wcshop"));
    ASSERT_TRUE(panels().isPanelOpened("Panel_jifenshop"));
    // The entrance passes the tab along, so the shop asks for the second tab's goods on opening.
    EXPECT_EQ(requests("newgui.PanelJifenShop.onPanelData", "reqWarInfo").size(), 1u);
    EXPECT_TRUE(shown("txt_gc_jf"));
    // Opening it again with tab 1 only shows it: no request, the tab stays.
    clearScriptRequests();
    // The panel is already open, so the tab in this event has no effect. Were it applied, the
    // first tab's request would be sent and txt_gc_jf would disappear.
    panels().open("Panel_jifenshop", PanelEvent(Json{{"tab", 1}}));
    step(0.3);
    EXPECT_TRUE(scriptsTo("newgui.PanelJifenShop.onPanelData").empty());
    EXPECT_TRUE(shown("txt_gc_jf"));
}

// ---- quick-buy and the mini shop ----

TEST_F(ShopsTest, QuickBuyOfEachShopType) {
    // Enough in both kinds of yuanbao for two units at 25000, so that no shortage gets in the way.
    setMoney(0, 0, 100000, 100000);
    // Type 0 over the native purchase of the yuanbao shop's NPC, then the counts again.
    panels().open("Panel_quickshop", PanelEvent(Json{{"itemToBuy", "经验丹"}, {"shopType", 0}}));
    step(0.3);
    auto asks = requests("newgui.PanelMiniShop.onPanelData", "reqQuickBuyInfo");
    ASSERT_EQ(asks.size(), 1u);
    // The question repeats the item and the shop type with which the dialog was opened.
    EXPECT_EQ(asks[0], (Json{{"cmd", "reqQuickBuyInfo"}, {"src", "Panel_quickshop"}, {"itemToBuy", "经验丹"}, {"shopType", 0}}));
    EXPECT_EQ(text("txt_name"), "经验丹");
    EXPECT_EQ(text("txt_money"), "25000");
    EXPECT_EQ(text("txt_xiangou"), "0/5");
    tap("btn_buy");
    step(0.1);
    confirm("2");
    // Reads the first six integers of each native purchase message that was sent.
    const auto buys = sentInts(np::cReqNPCBuy, 6);
    ASSERT_EQ(buys.size(), 1u);
    EXPECT_EQ(buys[0], (std::vector<int32_t>{testserver::shop::npcOf(0), 0, 1, 10102, 10102, 2}));
    // One question on opening and one after the purchase, which brings the bought count up to
    // date.
    EXPECT_EQ(requests("newgui.PanelMiniShop.onPanelData", "reqQuickBuyInfo").size(), 2u);

    // Types 3 and 4: "reqBuy" and "reqBuyWar" with the goods index, each asked again after.
    for (int type : {3, 4}) {
        clearScriptRequests();
        // The dialog is still open from the previous purchase. Opening it with other data makes it
        // ask and draw again for the new item and shop.
        panels().open("Panel_quickshop", PanelEvent(Json{{"itemToBuy", "技能书"}, {"shopType", type}}));
        step(0.3);
        EXPECT_EQ(text("txt_money"), type == 3 ? "500 积分" : "300 战功");
        tap("btn_buy");
        step(0.1);
        confirm("1");
        const auto sent = requests("newgui.PanelJifenShop.onPanelData", type == 3 ? "reqBuy" : "reqBuyWar");
        ASSERT_EQ(sent.size(), 1u) << type;
        // The skill book stands at place 4 in one shop's goods and at place 3 in the other's, so
        // the index must come from the shop that was asked.
        EXPECT_EQ(sent[0]["index"], type == 3 ? 4 : 3) << type;
        EXPECT_EQ(requests("newgui.PanelMiniShop.onPanelData", "reqQuickBuyInfo").size(), 2u) << type;
    }
    // The link opens the shop of the type and closes the dialog.
    tap("txt_link");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_quickshop"));
    // Type 4 was opened last, and its link leads to the points shop.
    EXPECT_TRUE(panels().isPanelOpened("Panel_jifenshop"));
}

TEST_F(ShopsTest, QuickBuyRefusalsAndTheItemNotSold) {
    // One short of the price of 20 below, in bound yuanbao.
    setMoney(0, 0, 0, 19);
    panels().open("Panel_quickshop", PanelEvent(Json{{"itemToBuy", "强化石"}, {"shopType", 1}}));
    step(0.3);
    // Pushed in place of the server's own answer. A limit of 2 with 1 bought leaves 1. The balance
    // does not keep the dialog from opening: it is checked after the count is confirmed.
    push("Panel_quickshop", {{"cmd", "resQuickBuyInfo"},
                             {"buyData", {{"mPriceType", {{"name", "绑定元宝"}}}, {"mPrice", 20}, {"mNum", 1}, {"mBuyLimit", 2}, {"mBuyNum", 1},
                                          {"mPos", 2}}}});
    step(0.1);
    EXPECT_EQ(text("txt_money"), "20 绑定元宝");
    tap("btn_buy");
    step(0.1);
    notices.clear();
    confirm("2");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过1"}) << "limit 2 with 1 bought";
    clearScriptRequests();
    confirm("1");
    step(0.5);
    EXPECT_EQ(plainNotices().back(), "绑定元宝不足20");
    // A shortage is handed to the script for item sources, with the currency's key and name, and
    // the dialog closes.
    EXPECT_EQ(scriptsTo("newgui.ItemSource.onPanelData").back(), (Json{{"cmd", "alert"}, {"mType", "bcoin"}, {"itemName", "绑定元宝"}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_quickshop"));
    // The shortage is found in the client, so no native purchase is sent.
    EXPECT_TRUE(sentInts(np::cReqNPCBuy, 6).empty());
    EXPECT_TRUE(requests("newgui.PanelMiniShop.onPanelData", "reqQuickBuyInfo").empty()) << "closed: not asked again";

    // Used up: the notice and nothing more; an item the shop does not sell closes the dialog.
    panels().open("Panel_quickshop", PanelEvent(Json{{"itemToBuy", "强化石"}, {"shopType", 1}}));
    step(0.3);
    // 2 of 2 bought. This is checked before the count dialog, so the notice comes without one.
    push("Panel_quickshop", {{"cmd", "resQuickBuyInfo"},
                             {"buyData", {{"mPriceType", {{"name", "元宝"}}}, {"mPrice", 20}, {"mBuyLimit", 2}, {"mBuyNum", 2}, {"mPos", 2}}}});
    step(0.1);
    notices.clear();
    tap("btn_buy");
    step(0.1);
    EXPECT_EQ(notices, std::vector<std::string>{"今日购买次数已用完！"});
    EXPECT_FALSE(dialogOpen());
    panels().open("Panel_quickshop", PanelEvent(Json{{"itemToBuy", "木剑"}, {"shopType", 0}}));
    step(0.5);
    EXPECT_EQ(notices.back(), "暂无物品购买信息！");
    EXPECT_FALSE(panels().isPanelOpened("Panel_quickshop"));
}

TEST_F(ShopsTest, MiniShopFromTheBagShowsTotalsAndBuysWithOneTap) {
    open("Panel_bag");
    tap("btn_shop");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_minishop"));
    auto r = rows("Panel_minishop", "list_items");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(r[0], "txt_name"), "金创药");
    // The price label shows the whole pack, not a single potion.
    EXPECT_EQ(label(r[0], "txt_money"), "50元宝") << "10 potions at 5";
    tapRow(r[1]);
    EXPECT_FALSE(dialogOpen());
    // Sends the list it belongs to and the row's place in it, so the server can find the good.
    EXPECT_EQ(requests("newgui.PanelMiniShop.onPanelData", "reqBuy").back(), (Json{{"cmd", "reqBuy"}, {"belong", "bag"}, {"index", 2}}));
    // The server's answer is a lower-middle notice: it must be drawn above the shop and the bag.
    step(0.3);
    auto* centre = dynamic_cast<Center_notice*>(panels().getPanelByName("Center_notice"));
    // Checked before use: without the panel the lines below would go through a null pointer.
    ASSERT_NE(centre, nullptr);
    ASSERT_FALSE(centre->list()->rows().empty()) << "the answer's notice is on screen";
    // The newest notice is the last row.
    Widget* notice = centre->list()->rows().back();
    for (const char* window : {"Panel_minishop", "Panel_bag"})
        EXPECT_TRUE(drawnAbove(notice, panels().getWidgetByName(window))) << "the notice is hidden under " << window;
    // A record without `belong` is ignored.
    push("openPanel", {{"name", "Panel_minishop"}, {"event", {{"goods", Json::array({{{"good", "强化石"}, {"num", 1}, {"price", 1}}})}}}});
    step(0.2);
    // The ignored record held a single good, so three rows mean that the earlier list is
    // untouched.
    EXPECT_EQ(rows("Panel_minishop", "list_items").size(), 3u);
}

// ---- event shops ----

TEST_F(ShopsTest, FestivalShopFiltersByGenderAndBoundsByPoints) {
    // The role's gender has to be set before the shop draws, because the filter depends on it.
    female();
    open("Panel_qixi_jfshop");
    // The first good is for gender 200 and drops out for this role. Of the other two, 30 points at
    // 50 buy none, and 30 at 10 would buy 3 but the limit allows 2.
    push("Panel_qixi_jfshop",
         {{"cmd", "onOpen"},
          {"data", {{"goods", Json::array({{{"good", "霓裳羽衣"}, {"num", 1}, {"price", 10}, {"gender", 200}, {"used", 0}, {"idx", 7}},
                                           {{"good", "强化石"}, {"num", 1}, {"price", 50}, {"used", 0}, {"idx", 8}},
                                           {{"good", "紫霞仙衣"}, {"num", 1}, {"price", 10}, {"gender", 201}, {"limit", 2}, {"used", 0}, {"idx", 9}}})},
                    {"czjf", 30}, {"endTime", kEnd}}}});
    step(0.1);
    auto c = cells("Panel_qixi_jfshop");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(label(c[0], "txt_name"), "强化石");
    EXPECT_EQ(label(c[0], "txt_money"), "50积分");
    EXPECT_EQ(text("txt_page"), "页码：1/1");
    // 30 points at 50: the dialog opens and refuses every count.
    notices.clear();
    tapBuy(c[0]);
    ASSERT_TRUE(dialogOpen());
    confirm("1");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过0"});
    // The dialog is still open after the refused count, so it is cancelled before the next good is
    // tried.
    tap(find("Panel_prompt_input", "btn_cancel"));
    step(0.2);
    // Buying C sends C's own key.
    tapBuy(c[1]);
    confirm("2");
    const auto buys = requests("activity.JifenShop.onPanelData", "reqJifenBuy");
    ASSERT_EQ(buys.size(), 1u);
    // 9 is the key of the good. In the filtered list it is second and in the full list third.
    EXPECT_EQ(buys[0], (Json{{"cmd", "reqJifenBuy"}, {"index", 9}, {"num", 2}, {"src", "Panel_qixi_jfshop"}}));
}

TEST_F(ShopsTest, HalloweenShopSendsThePlaceInTheFilteredListAndBuysLimitOneAtOnce) {
    female();
    // The server looks the good up by its place in its own filtered list, so it must filter for
    // the same gender as the client. With another gender, place 1 could be a different good.
    server().gender = Const::SEX_FEMALE;
    open("Panel_halloween_shop");
    EXPECT_EQ(text("txt_item1"), "强化石*12");
    EXPECT_EQ(text("txt_item2"), "魔法药*7");
    // The shop uses two currencies here, so the third label is hidden.
    EXPECT_FALSE(shown("txt_item3"));
    auto c = cells("Panel_halloween_shop");
    // Goods [A (male), B, C (female), D]: a female role sees B, C, D.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(label(c[0], "txt_money"), "魔法药*3");
    // B has a limit of 1: one tap buys it, no dialog, no flight.
    tapBuy(c[0]);
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(panels().isPanelOpened("Panel_fly_item"));
    auto buys = requests("activity.HalloweenShop.onPanelData", "reqShopBuy");
    ASSERT_EQ(buys.size(), 1u);
    // B is first in the filtered list and second in the full one; the request carries the filtered
    // place.
    EXPECT_EQ(buys[0], (Json{{"cmd", "reqShopBuy"}, {"index", 1}, {"num", 1}, {"src", "Panel_halloween_shop"}}));
    step(0.2);
    // 7 held less the 3 for B.
    EXPECT_EQ(text("txt_item2"), "魔法药*4") << "the server took B's price from the right good";
    // C costs 5 of the first currency (12 held): at most 2; it is sent as place 2.
    c = cells("Panel_halloween_shop");
    // 12 / 5 gives 2 after rounding down, and the cells are read again because the purchase redrew
    // them.
    tapBuy(c[1]);
    ASSERT_TRUE(dialogOpen());
    notices.clear();
    confirm("3");
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"数量不能超过2"});
    confirm("2");
    buys = requests("activity.HalloweenShop.onPanelData", "reqShopBuy");
    ASSERT_EQ(buys.size(), 2u);
    EXPECT_EQ(buys[1]["index"], 2);
    step(0.2);
    // Two units at 5 take 10 of the 12.
    EXPECT_EQ(text("txt_item1"), "强化石*2");
    // B is used up, and D's currency no longer pays one unit.
    c = cells("Panel_halloween_shop");
    notices.clear();
    tapBuy(c[0]);
    // Leaves one good without a limit, priced at 3 in a currency of which 2 are held, so the
    // refusal can only come from the balance.
    push("Panel_halloween_shop", {{"cmd", "onOpen"},
                                  {"data", {{"endTime", kEnd}, {"mitem1", "强化石"}, {"czjf1", 1}, {"mitem2", "魔法药"}, {"czjf2", 2},
                                            {"goods", Json::array({{{"good", "技能书"}, {"num", 1}, {"price", 3}, {"pricetype", "魔法药"}}})}}}});
    step(0.1);
    tapBuy(cells("Panel_halloween_shop")[0]);
    // The first text belongs to the used-up B and the second to the good just pushed.
    EXPECT_EQ(notices, (std::vector<std::string>{"购买次数不足", "道具不足，无法购买"}));
}

TEST_F(ShopsTest, DemonSealingShopYuanbaoAndLimits) {
    setMoney(0, 0, 499, 0);
    app().session().gameVars().viplevel = 1;
    // The numbers are the bought counts of the three goods, so the second one shows 2 of 2.
    push("openPanel", {{"name", "Panel_fmshop"}, {"event", testserver::script::fmShopGoods({0, 2, 0})}});
    step(0.5);
    auto r = rows("Panel_fmshop", "list_shop");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(r[0], "txt_money"), "500元宝");
    // This good has no limit, so its label stays hidden.
    EXPECT_FALSE(in(r[0], "txt_xiangou")->isVisible());
    EXPECT_EQ(label(r[1], "txt_xiangou"), "限购: 2/2");
    notices.clear();
    tapRow(r[0]);
    // 499 is one short of the price. This shop gives its notice and also opens a question, which
    // has to be closed before the next tap.
    EXPECT_TRUE(panels().isPanelOpened("Panel_prompt")) << "the recharge question";
    EXPECT_EQ(plainNotices(), std::vector<std::string>{"元宝不足500"});
    panels().close("Panel_prompt");
    step(0.5);
    // A used-up limit refuses with its own text once the yuanbao pay.
    setMoney(0, 0, 5000, 0);
    notices.clear();
    tapRow(r[1]);
    // Both goods cost no more than the 5000 now held, so the limit is what refuses.
    EXPECT_EQ(notices, std::vector<std::string>{"今日可购买次数不足"});
    EXPECT_FALSE(dialogOpen());
    // With 500 held the dialog opens even for a count that costs more.
    setMoney(0, 0, 500, 0);
    tapRow(r[0]);
    ASSERT_TRUE(dialogOpen());
    // Three units cost 1500 with 500 held. The balance check compares the price of one unit, and
    // the count goes out unchanged with the good's own key, 301.
    confirm("3");
    EXPECT_EQ(requests("npc.fmshop.onPanelData", "buy").back(), (Json{{"cmd", "buy"}, {"index", 301}, {"num", 3}, {"src", "Panel_fmshop"}}));
    EXPECT_FALSE(in(r[0], "btn_buy")->isTouchEnabled()) << "locked for 0.3 s";
    // Longer than the lock of 0.3 s, so the button is free again.
    step(0.5);
    // Opened again with new counts while open: the new list is drawn.
    push("openPanel", {{"name", "Panel_fmshop"}, {"event", testserver::script::fmShopGoods({0, 1, 0})}});
    step(0.3);
    // The second good now has 1 bought of 2, so the label shows that the pushed counts replaced
    // the old ones.
    EXPECT_EQ(label(rows("Panel_fmshop", "list_shop")[1], "txt_xiangou"), "限购: 1/2");
}

}  // namespace
