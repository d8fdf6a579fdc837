// The treasure hunt's screens in the running client under the stepped clock: the draw screen,
// the chests, the depot, the exchange, the draw result and the wish screens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/net/NetProtocol.h"
#include "app/panels/lottery/Panel_lottery_depot.h"
#include "app/panels/lottery/LotteryScreenKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listTable.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_pageView.h"
#include "app/ui/Com_pageViewLarge.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "native/net/ByteArray.h"

namespace {

using platform::Json;
using engine::ui::Widget;
namespace np = NetProtocol;

// Drives the screens from both sides: push() hands a panel a JSON message as the server would,
// tap() presses a widget, and the requests, raw messages and notices that follow are compared with
// the expected ones. Records pile up until cleared, so a test clears them just before the step it
// judges; otherwise the requests sent on opening would be counted too. Time moves through step(),
// with many waits chosen to end shortly before or after a deadline. The fixture's helpers turn
// records and widgets into plain values that can be compared whole.
constexpr const char* kLottery = "newgui.PanelLottery.onPanelData";

// The inherited SetUp has already opened the hunt's function, so a test can go straight to its
// panels. The filters below keep the order of the records they read, so comparing a whole list
// checks order and number as well as content.
class LotteryScreens : public lotterytest::LotteryScreenTest {
protected:
    std::vector<Json> lotterySent() const { return scriptsTo(kLottery); }
    std::vector<Json> sentCmd(const std::string& cmd) const { return sentOp(kLottery, cmd); }
    std::vector<Json> checkReds() const { return scriptsTo("RedNodeManager"); }
    // Reads the 16-bit id first and then one 32-bit integer, in that order because reading moves
    // through the buffer. Whatever follows the first integer is ignored, so this suits requests
    // whose first field is the one that matters, such as a cell position.
    std::vector<std::vector<int32_t>> sentInts(uint16_t id) const {
        std::vector<std::vector<int32_t>> out;
        for (const auto& m : sentMessages()) {
            native::ByteArray b(m);
            if (b.readUShort() == id) out.push_back({b.readInt()});
        }
        return out;
    }
    // Notices are compared as whole strings, so the colour markup has to match to the letter.
    static std::string green(const std::string& n) { return "<font color='#00FF00'>" + n + "</font>"; }
    // Prices of one, five and ten draws, in that order. A draw costs 200 vcoin or one yaoshi at
    // each size, which makes mixed payments easy to work out.
    static Json costs() {
        return Json::array({{{"vcoin", 200}, {"yaoshi", 1}}, {{"vcoin", 1000}, {"yaoshi", 5}}, {{"vcoin", 2000}, {"yaoshi", 10}}});
    }
    // With the defaults, none of the one free draw is used, so cd alone decides whether it is
    // available now (0) or after that many seconds. Passing num equal to max uses the free draws
    // up.
    static Json money(int vcoin, int keys, int cd, int num = 0, int max = 1) {
        return {{"vcoin", vcoin}, {"yaoshi", keys}, {"jifen", 7}, {"freeCountDown", cd}, {"freeNum", num}, {"freeMax", max}};
    }
    // Works on a copy because the message needs a cmd of its own, while the caller's table entry
    // stays as it was for the trace and later use.
    void balances(const Json& m) {
        Json p = m;
        p["cmd"] = "getMoney";
        push("Panel_lottery", p);
    }
    std::string cellName(const std::string& holder) const {
        Widget* h = find("Panel_lottery", holder);
        auto* c = h ? dynamic_cast<Com_itemById*>(h->getChildByName("lottery_cell")) : nullptr;
        return c ? c->getItemName() : "<none>";
    }
    // The markup of the shown rows of a log table.
    std::vector<std::string> logRows(const char* panel, const char* area) const {
        // Rows without data and hidden cells are left out, but a visible cell with empty markup
        // still adds an empty string. The log test relies on this: a malformed entry must count as
        // a row and read "".
        std::vector<std::string> out;
        auto t = Com_listTable::getWidget(find(panel, area));
        if (!t) return out;
        for (const auto& row : t->rows()) {
            if (!row._hasData) continue;
            for (const auto& cell : row.rowItems)
                if (auto* r = dynamic_cast<UIRichText*>(cell.lock().get()); r && r->isVisible()) out.push_back(r->getString());
        }
        return out;
    }
};

TEST_F(LotteryScreens, DefaultShowRowsUntilTheServerListAndCostsAndBalances) {
    // Set before the screen opens, because the default show rows expected below include gear that
    // goes with this job and gender.
    role({{Const::net_job, 102}, {Const::net_gender, 201}});
    clearScriptRequests();
    open("Panel_lottery");
    // Stops the test here if nothing was sent, since the next line indexes the first request.
    ASSERT_FALSE(lotterySent().empty());
    EXPECT_EQ(lotterySent()[0], (Json{{"cmd", "onOpen"}, {"src", "Panel_lottery"}}));
    EXPECT_EQ(cellName("item_1"), "经验券(大)");
    EXPECT_EQ(cellName("item_7"), "鬼煞道衣(女)");
    EXPECT_EQ(cellName("item_12"), "天启道剑");
    // The demo server's answer drew costs, balances with a countdown, blessing and both logs.
    EXPECT_EQ(text("txt_need_3"), "需2000元宝\n或10把宝藏钥匙");
    EXPECT_EQ(text("btn_five"), "寻宝5次");
    // 299 seconds are left: 4 x 60 + 59.
    EXPECT_EQ(text("txt_countdown"), "04分59秒后免费");
    EXPECT_TRUE(shown("txt_countdown"));
    EXPECT_FALSE(shown("txt_free"));
    EXPECT_EQ(text("txt_zfvalue"), "当前祝福值: 80");
    EXPECT_EQ(text("btn_freexy"), "免费许愿");
    EXPECT_EQ(logRows("Panel_lottery", "list_my").size(), 2u);
    ASSERT_EQ(logRows("Panel_lottery", "list_server").size(), 2u);
    EXPECT_EQ(logRows("Panel_lottery", "list_server")[0].find("<b>"), std::string::npos) << "names from the log are escaped";

    // The server's items replace the defaults position by position.
    push("Panel_lottery", {{"cmd", "onOpen"}, {"items", Json::array({{{"name", "强化石"}}, {{"name", "经验丹"}}})}});
    // Two items were pushed, so positions 1 and 2 change and position 3 keeps its default; a short
    // list does not blank the rest.
    EXPECT_EQ(cellName("item_1"), "强化石");
    EXPECT_EQ(cellName("item_2"), "经验丹");
    EXPECT_EQ(cellName("item_3"), "四倍宝典(2小时)");
    // The button's title follows xychose: with 2 it offers to open the wish bottle in place of the
    // free wish.
    push("Panel_lottery", {{"cmd", "freshZhufu"}, {"zhufu", 95}, {"xychose", 2}});
    EXPECT_EQ(text("btn_freexy"), "开启许愿瓶");
    // No countdown and 0 of 1 free draws used: the free label takes the place of the single draw's
    // price.
    balances(money(9, 8, 0, 0, 1));
    EXPECT_EQ(label(find("Panel_lottery", "box_vcoin"), "txt_num"), "9");
    EXPECT_EQ(label(find("Panel_lottery", "box_yaoshi"), "txt_num"), "8");
    EXPECT_TRUE(shown("txt_free"));
    EXPECT_FALSE(shown("txt_need_1"));
}

TEST_F(LotteryScreens, DrawsJudgeTheLastBalancesAndLockOneSecond) {
    struct Case {
        const char* button;
        Json money;
        bool sent;
    };
    // Keys and vcoin may be combined. Ten draws with 3 keys leave 7 to pay, 7 x 200 = 1400, so
    // 1400 passes and 1399 is one short. The free draw needs both a countdown of 0 and freeNum
    // below freeMax: with 0 of 1 a single draw goes through on empty balances, with 1 of 1 it is
    // refused.
    const Case cases[] = {
        {"btn_ten", money(1400, 3, 10), true},
        {"btn_ten", money(1399, 3, 10), false},
        {"btn_one", money(0, 0, 0), true},       // the free single draw
        {"btn_five", money(0, 0, 0), false},     // five draws still check
        {"btn_one", money(0, 0, 0, 1, 1), false},  // the free draws are used up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.money.dump());
        // The recharge offer of a refusal closes the screen's level; it opens again for each case.
        if (!panels().isPanelOpened("Panel_lottery")) open("Panel_lottery");
        // The prices go in after the screen is open and before the tap, so that every case is
        // judged by the same table and not by what the opening brought.
        push("Panel_lottery", {{"cmd", "onOpen"}, {"needs", costs()}});
        balances(c.money);
        clearScriptRequests();
        notices.clear();
        tap(c.button);
        const auto draws = sentCmd("lottery");
        EXPECT_EQ(draws.size(), c.sent ? 1u : 0u);
        // An accepted draw must also stay silent, so the empty list is checked as strictly as the
        // refusal's text.
        EXPECT_EQ(notices, c.sent ? std::vector<std::string>{} : std::vector<std::string>{"元宝和钥匙不足！"});
        // A second tap within the second does nothing.
        tap(c.button);
        EXPECT_EQ(sentCmd("lottery").size(), draws.size());
        // Outlasts the one-second lock; a shorter wait would make the next case's first tap count
        // as a repeat.
        step(1.1);
        // A refusal may leave these panels open over the hunt. They are closed, and given time to
        // go, so that the next case starts from the same state.
        panels().close("Panel_prompt");
        panels().close("Panel_chongzhi");
        step(0.5);
    }
}

TEST_F(LotteryScreens, TheRedDotTimerOutlivesTheScreenAndANewCountdownReplacesIt) {
    open("Panel_lottery");
    balances(money(0, 0, 3));
    EXPECT_EQ(text("txt_countdown"), "00分03秒后免费");
    // A little over one second, so that one tick of the label has passed and the next has not.
    step(1.05);
    EXPECT_EQ(text("txt_countdown"), "00分02秒后免费");
    panels().close("Panel_lottery");
    step(0.5);
    // Cleared about 1.5 s into the 3 s countdown, after the close: the red-dot check is still to
    // come, and requests made by opening or closing are out of the way.
    clearScriptRequests();
    step(3);
    EXPECT_EQ(checkReds(), (std::vector<Json>{{{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 1}}}))
        << "the timer fires after the screen closed";
    EXPECT_TRUE(sentCmd("getMoney").empty()) << "the label's countdown ended with the screen";

    // Reopened, a new countdown cancels the pending timer and starts its own.
    open("Panel_lottery");
    // The 2 s countdown is replaced at once by one of 10 s. Four seconds later the first would
    // have fired, so silence proves it was cancelled; at 12 s the second has fired, and a count of
    // one shows that nothing was doubled.
    balances(money(0, 0, 2));
    balances(money(0, 0, 10));
    clearScriptRequests();
    step(4);
    EXPECT_TRUE(checkReds().empty());
    step(8);
    EXPECT_EQ(checkReds().size(), 1u);
    // At zero the screen asks for its balances.
    EXPECT_EQ(sentCmd("getMoney").size(), 1u);
    EXPECT_FALSE(shown("txt_countdown"));
    // The timer's handle lives in the session, not in the panel, which is how it can outlast the
    // screen. It is back to 0 once the timer has fired.
    EXPECT_EQ(Session::current()->gameVars().scheduler_checkRed_lottery, 0u);
}

TEST_F(LotteryScreens, ServerLogsArePolledEvery15SecondsWhileOpen) {
    open("Panel_lottery");
    clearScriptRequests();
    // Three shapes of entry: three fields without a count, four fields whose last is the count
    // shown as " x4", and one without separators. The push also starts the 15 s wait measured
    // below.
    push("Panel_lottery", {{"cmd", "serverLogs"}, {"logs", Json::array({"t#甲#经验丹", "t#乙#强化石#4", "bad"})}});
    const auto r = logRows("Panel_lottery", "list_server");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NE(r[1].find(" x4</font>"), std::string::npos);
    EXPECT_EQ(r[2], "") << "a row of another shape stays empty";
    // 14.9 s and then 0.2 s put the deadline of 15 s between the two checks.
    step(14.9);
    EXPECT_TRUE(sentCmd("getServerLogs").empty());
    step(0.2);
    EXPECT_EQ(sentCmd("getServerLogs").size(), 1u);
    // The server answered with logs: the next poll is due 15 s later.
    step(15.1);
    EXPECT_EQ(sentCmd("getServerLogs").size(), 2u);
    // A push without logs schedules nothing more; closing ends the poll.
    panels().close("Panel_lottery");
    step(0.5);
    clearScriptRequests();
    // Longer than two periods, so a poll that survived the close would show up.
    step(31);
    EXPECT_TRUE(sentCmd("getServerLogs").empty());
}

TEST_F(LotteryScreens, ChestsOrderUnclaimedFirstAndClaimAfterTheFadeAndMove) {
    open("Panel_lottery_award");
    // Awards are a list of [item name, count] pairs; here one item, two pieces.
    auto awards = [](const char* n) { return Json::array({Json::array({n, 2})}); };
    // The chest for 10 draws is marked claimed, the other two are not, and the text "0" must count
    // as unclaimed just like the number. With 40 draws made, 30 is reached and 100 is not.
    // Unclaimed chests keep the server's order and the claimed one goes last: 30, 100, 10.
    push("Panel_lottery_award", {{"cmd", "getLeijiAwardItems"},
                                 {"xbTimes", 40},
                                 {"lingqu", Json::array({1, 0, "0"})},
                                 {"items", Json::array({{{"times", 10}, {"awards", awards("经验丹")}},
                                                        {{"times", 30}, {"awards", awards("强化石")}},
                                                        {{"times", 100}, {"awards", awards("经验丹")}}})}});
    auto r = rows("Panel_lottery_award", "list_award");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(r[0], "txt_cishu"), "累计寻宝30次");
    EXPECT_EQ(label(r[1], "txt_cishu"), "累计寻宝100次");
    EXPECT_EQ(label(r[2], "txt_cishu"), "累计寻宝10次");
    EXPECT_EQ(label(r[1], "txt_num"), "40/100");
    EXPECT_EQ(label(r[0], "btn_lingqu"), "领取奖励");
    EXPECT_EQ(label(r[1], "btn_lingqu"), "继续寻宝");
    EXPECT_EQ(label(r[2], "btn_lingqu"), "已经领取");
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(find("Panel_lottery_award", "prog_bar"));
    ASSERT_TRUE(bar);
    // The bar is linear between two chests. 40 draws lie 10 into the 70 between 30 and 100, so
    // 10/70 of that stretch's 120 is added to the 140 where it begins: 157.14 of 550, about 28.57
    // percent.
    EXPECT_NEAR(bar->getPercent(), (140 + 120 * 10 / 70.0) / 550 * 100, 1e-3);

    // The claim: fade 0.3 s, move 0.4 s, then the request with the server's index.
    clearScriptRequests();
    tap(Widget::seekWidgetByName(r[0], "btn_lingqu"));
    tap(Widget::seekWidgetByName(r[1], "btn_lingqu"));  // "继续寻宝" ignored while the claim runs
    // Still open, because the second tap was ignored; outside a claim that button closes the
    // chests, as the end of this test shows.
    EXPECT_TRUE(panels().isPanelOpened("Panel_lottery_award"));
    // 0.5 s falls inside the 0.7 s of fade and move; the further 0.3 s passes its end.
    step(0.5);
    EXPECT_TRUE(sentCmd("getLeijiAward").empty());
    step(0.3);
    // The index is the chest's place in the server's list, counted from 1. The row tapped was
    // shown first but is the second entry, so sending the shown position would claim the wrong
    // chest.
    EXPECT_EQ(sentCmd("getLeijiAward"), (std::vector<Json>{{{"cmd", "getLeijiAward"}, {"index", 2}, {"src", "Panel_lottery_award"}}}));

    // The last row's claim is sent right after its fade; a full bag refuses.
    push("Panel_lottery_award", {{"cmd", "getLeijiAwardItems"},
                                 {"xbTimes", 40},
                                 {"lingqu", Json::array({0, 0})},
                                 {"items", Json::array({{{"times", 100}, {"awards", awards("经验丹")}}, {{"times", 10}, {"awards", awards("经验丹")}}})}});
    // Fetched again because the push filled the list anew. With nothing claimed the server's order
    // stays, so the chest for 10 draws is last and no row below it has to move up.
    r = rows("Panel_lottery_award", "list_award");
    ASSERT_EQ(r.size(), 2u);
    Session::current()->gameVars().bagFullFlag = true;
    notices.clear();
    clearScriptRequests();
    tap(Widget::seekWidgetByName(r[1], "btn_lingqu"));
    EXPECT_EQ(notices, std::vector<std::string>{"背包已满，请先整理背包"});
    // Lowered again, since the same row must now be able to claim.
    Session::current()->gameVars().bagFullFlag = false;
    step(0.5);
    tap(Widget::seekWidgetByName(r[1], "btn_lingqu"));
    // Past the 0.3 s fade but well short of the 0.7 s that fade and move take together, so a
    // request by now shows that the last row skips the move.
    step(0.35);
    EXPECT_EQ(sentCmd("getLeijiAward"), (std::vector<Json>{{{"cmd", "getLeijiAward"}, {"index", 2}, {"src", "Panel_lottery_award"}}}));
    // "继续寻宝" closes the chests.
    tap(Widget::seekWidgetByName(r[0], "btn_lingqu"));
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_lottery_award"));
}

TEST_F(LotteryScreens, DepotTakeAllStopsAtTheFreeCellsAndChecksRedAfterClose) {
    define({.name = "强化石", .type = 10101, .stackMax = 99});
    // Leaves exactly five free cells at the end of the bag, fewer than the twelve items in the
    // depot.
    for (int pos = 0; pos < Const::ITEM_BAG_SIZE - 5; ++pos) setBagCell(pos, 10101);
    // Items sit in every other depot cell, so taking them out has to skip the gaps; a plain run
    // over the first five cells would send other positions.
    for (int i = 0; i < 12; ++i) setBagCell(Const::ITEM_LOTTERYDEPOT_BEGIN + 2 * i, 10101);
    open("Panel_lottery_depot");
    auto g = Com_pageViewLarge::getWidget(find("Panel_lottery_depot", "page_item"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->getTotalPage(), 8);
    EXPECT_NE(text("txt_page").find("1/8"), std::string::npos) << text("txt_page");
    clearScriptRequests();
    notices.clear();
    tap("btn_tiqu");
    std::vector<std::vector<int32_t>> expected;
    // The first five held positions, at offsets 0, 2, 4, 6 and 8: one request per free bag cell,
    // from the front of the depot.
    for (int i = 0; i < 5; ++i) expected.push_back({Const::ITEM_LOTTERYDEPOT_BEGIN + 2 * i});
    EXPECT_EQ(sentInts(np::cReqUndressItem), expected);
    EXPECT_EQ(sentInts(np::cReqSortItem), (std::vector<std::vector<int32_t>>{{3}}));
    EXPECT_EQ(notices, std::vector<std::string>{"共提取" + green("5") + "件物品"});
    panels().close("Panel_lottery_depot");
    step(0.6);
    // The depot's check carries subIndex 3, unlike the free draw's timer, which asks with 1.
    EXPECT_EQ(checkReds(), (std::vector<Json>{{{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 3}}}));

    // No free cell, and an empty depot.
    for (int pos = Const::ITEM_BAG_SIZE - 5; pos < Const::ITEM_BAG_SIZE; ++pos) setBagCell(pos, 10101);
    open("Panel_lottery_depot");
    notices.clear();
    tap("btn_tiqu");
    EXPECT_EQ(notices, std::vector<std::string>{"背包已满，请先整理背包"});
    // Space is made in the bag before the depot is emptied, so that the empty depot is the one
    // reason left for the refusal.
    for (int pos = 0; pos < 10; ++pos) setBagCell(pos, 0, 0);
    for (int i = 0; i < 12; ++i) setBagCell(Const::ITEM_LOTTERYDEPOT_BEGIN + 2 * i, 0, 0);
    step(0.5);
    notices.clear();
    tap("btn_tiqu");
    EXPECT_EQ(notices, std::vector<std::string>{"暂无物品可提取"});
}

TEST_F(LotteryScreens, DepotRebuildsOnce200MsAfterTheLastItemChange) {
    open("Panel_lottery_depot");
    auto* depot = dynamic_cast<Panel_lottery_depot*>(panels().getPanelByName("Panel_lottery_depot"));
    ASSERT_TRUE(depot);
    define({.name = "强化石", .type = 10101, .stackMax = 99});
    // Changes are compared with this count, because opening the panel may already have built the
    // list.
    const int before = depot->rebuilds();
    setBagCell(Const::ITEM_LOTTERYDEPOT_BEGIN, 10101);
    step(0.1);
    setBagCell(Const::ITEM_LOTTERYDEPOT_BEGIN + 1, 10101);
    // Now 0.25 s after the first change but 0.15 s after the second. A timer that the second
    // change did not restart would have fired at 0.2 s. The next 0.1 s brings the wait to 0.25 s
    // after the last change, and both changes end in one rebuild.
    step(0.15);
    EXPECT_EQ(depot->rebuilds(), before);
    step(0.1);
    EXPECT_EQ(depot->rebuilds(), before + 1);
}

TEST_F(LotteryScreens, ExchangeTakesTheNeededItemFromTheBagElseWorn) {
    define({.name = "鬼煞战刃", .type = 20611});
    open("Panel_lottery_duihuan");
    const auto types = rows("Panel_lottery_duihuan", "list_btn");
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0]->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT) << "the first type is drawn selected";
    EXPECT_EQ(types[1]->getBrightStyle(), Widget::BrightStyle::NORMAL);
    clearScriptRequests();
    notices.clear();
    // Nothing is chosen yet, so the tap is answered with a notice.
    tap("btn_duihuan");
    EXPECT_EQ(notices, std::vector<std::string>{"请先选择需要兑换的物品"});
    auto g = Com_pageView::getWidget(find("Panel_lottery_duihuan", "page_item"));
    ASSERT_TRUE(g);
    auto cells = g->getItems(1);
    ASSERT_GE(cells.size(), 3u);
    // A price in points alone reads plainly; the good that also takes an item has a leading "+"
    // before its points.
    EXPECT_EQ(label(cells[0], "txt_num"), "20积分");
    EXPECT_EQ(label(cells[2], "txt_num"), "+ 300积分");

    // Needed item nowhere: the notice; worn: its worn position; in the bag: the bag position.
    struct Case {
        std::optional<int> pos;  // none: not held
        bool sent;
    };
    // The cases build on each other, as cells are filled and not emptied. In the last one the item
    // is both worn and in bag cell 7, and 7 must be sent: the bag comes before worn gear. Another
    // order of cases would not show this.
    const Case cases[] = {{std::nullopt, false}, {Const::ITEM_WEAPON_POSITION, true}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos.value_or(-999));
        if (c.pos) setBagCell(*c.pos, 20611);
        // Lets the 0.3 s guard on the button run out, so that the tap below is not taken for a
        // repeat.
        step(0.5);
        g->setSelected(3);  // the good's cell chosen
        clearScriptRequests();
        notices.clear();
        tap("btn_duihuan");
        const auto sent = sentCmd("duihuanItem");
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            // The notice colours its number and the item's name.
            EXPECT_EQ(notices, std::vector<std::string>{"兑换需要" + green("1") + "件 <font color='#000000'>鬼煞战刃</font>"});
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (Json{{"cmd", "duihuanItem"}, {"mType", 1}, {"itemName", "龙鳞战刃"}, {"mPos", *c.pos}, {"src", "Panel_lottery_duihuan"}}));
    }
    // Two taps within 0.3 s send once; a good without a needed item goes without mPos.
    step(0.5);
    g->setSelected(1);
    clearScriptRequests();
    tap("btn_duihuan");
    tap("btn_duihuan");
    // Comparing the whole request also proves that mPos is left out, not sent with a filler value.
    EXPECT_EQ(sentCmd("duihuanItem"), (std::vector<Json>{{{"cmd", "duihuanItem"}, {"mType", 1}, {"itemName", "经验券(大)"}, {"src", "Panel_lottery_duihuan"}}}));
}

TEST_F(LotteryScreens, DrawResultRevealsCellsInTurnAndDrawsAgainOnce) {
    // Twelve items against "times" of 10: the number of cells follows the items, while the
    // button's title follows times.
    Json items = Json::array();
    for (int i = 0; i < 12; ++i) items.push_back({{"name", "经验丹"}});
    panels().open("Panel_lottery_item", PanelEvent(Json{{"times", 10}, {"showItems", items}, {"mType", 3}}));
    // One frame builds the panel without giving the first cell time to appear.
    frame();
    EXPECT_EQ(text("btn_again"), "再来10次");
    auto cells = Com_listView::getWidget(find("Panel_lottery_item", "list_items"))->getItems();
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_FALSE(cells[0]->isVisible());
    step(0.06);
    EXPECT_TRUE(cells[0]->isVisible());
    EXPECT_FALSE(cells[11]->isVisible());
    // 0.62 s after the first frame in all, by when the twelfth cell has had its turn.
    step(0.56);
    EXPECT_TRUE(cells[11]->isVisible());
    clearScriptRequests();
    tap("btn_again");
    tap("btn_again");
    // The draw repeats the mType the panel was opened with and names the hunt as its source, not
    // the result panel that was tapped.
    EXPECT_EQ(sentCmd("lottery"), (std::vector<Json>{{{"cmd", "lottery"}, {"mType", 3}, {"src", "Panel_lottery"}}}));
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_lottery_item"));
}

TEST_F(LotteryScreens, WishChoiceWaitsForTheMarkAndThePoolColoursTheBlessing) {
    open("Panel_lottery_xuyuan");
    EXPECT_FALSE(bright("btn_ok"));
    clearScriptRequests();
    tap("btn_ok");
    EXPECT_TRUE(sentCmd("openXuyuan").empty());
    // The choice becomes valid through the server's mark; until then the button is dim and its tap
    // sends nothing.
    push("Panel_lottery_xuyuan", {{"cmd", "choseXuyuanItem"}, {"mIndex", 2}});
    EXPECT_TRUE(bright("btn_ok"));
    step(0.5);
    tap("btn_ok");
    EXPECT_EQ(sentCmd("openXuyuan"), (std::vector<Json>{{{"cmd", "openXuyuan"}}})) << "no src";
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_lottery_xuyuan"));

    Json info = Json::array({{{"item", "经验丹"}, {"num", 1}}, {{"item", "强化石"}, {"num", 2}}, {{"item", "经验丹"}, {"num", 3}}});
    // A blessing of 80 against a need of 100 is drawn red; the refresh below reaches 100 of 100
    // and turns it green, so equality counts as enough.
    panels().open("Panel_xuyuan", PanelEvent(Json{{"info", info}, {"cons", Json::array({"1", 0, 0})}, {"zhufu", 80}, {"need", 100}}));
    step(0.3);
    EXPECT_EQ(text("txt_has"), "80");
    EXPECT_EQ(text("txt_need"), "/100");
    EXPECT_EQ(colour("txt_has"), (engine::Color3B{0xFF, 0x00, 0x00}));
    // The item pictures of the cells whose entry is 1 (or "1") are grey.
    auto greyIcons = [&] {
        std::vector<bool> grey;
        auto grid = Com_listView::getWidget(find("Panel_xuyuan", "list_items"));
        for (Widget* cell : grid ? grid->getItems() : std::vector<Widget*>{}) {
            if (grey.size() == info.size()) break;
            auto* icon = dynamic_cast<engine::ui::ImageView*>(Widget::seekWidgetByName(cell, "img_icon"));
            grey.push_back(icon && icon->isGrey());
        }
        return grey;
    };
    EXPECT_EQ(greyIcons(), (std::vector<bool>{true, false, false}));
    // The mark moves from the first cell to the second, so a refresh must remove grey as well as
    // add it.
    push("Panel_xuyuan", {{"cmd", "freshXuyuan"}, {"cons", Json::array({0, 1, 0})}, {"zhufu", 100}, {"need", 100}});
    EXPECT_EQ(colour("txt_has"), (engine::Color3B{0x00, 0xFF, 0x00}));
    EXPECT_EQ(greyIcons(), (std::vector<bool>{false, true, false}));
    clearScriptRequests();
    tap("btn_ok");
    // The repeated tap must not make a second wish.
    tap("btn_ok");
    EXPECT_EQ(sentCmd("doXuyuan"), (std::vector<Json>{{{"cmd", "doXuyuan"}, {"src", "Panel_xuyuan"}}}));
}

}  // namespace
