// The trade window in the running client: the listed bag items, the keypad's bounds, the confirm
// order, the offers through the tips action, each road that closes it and the record it stores.
#include "TeamScreensFixture.h"

#include "app/game/game.h"
#include "app/manager/CmdManager.h"
#include "app/manager/LayerManager.h"
#include "app/panels/social/Panel_trade.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "testserver/GameState.h"

namespace {

using platform::Json;
using socialtest::Lines;
using engine::ui::Widget;
namespace social = testserver::social;

class TradeScreenTest : public teamtest::TeamScreensTest {
protected:
    // Position p holds type 501 + p, so position 2 holds 503; the request lines expected below
    // rest on this pairing. The 300 passed to setMoney is the own yuanbao that caps the keypad.
    void SetUp() override {
        TeamScreensTest::SetUp();
        setMoney(0, 0, 300, 0);
        for (int type : {501, 502, 503, 504, 505, 506}) defineItem(type, "物品" + std::to_string(type), 10);
        for (int pos = 0; pos < 6; ++pos) setBagCell(pos, 501 + pos, 1);
        // Position 6 holds a bound item.
        testserver::state::Item bound;
        bound.pos = 6;
        // The same type as position 0, so the type alone cannot explain why the list leaves this
        // item out.
        bound.type = 501;
        bound.flags = 0x1;
        deliver(testserver::state::itemChange(bound));
        step(0.1);
    }
    // A trade state from the server (opens the window when a partner is set).
    void state(const std::string& partner, int desVcoin = 0, int result = 0, int desSubmit = 0) {
        deliver(std::move(testserver::Writer(NetProtocol::cNotifyTradeInfo)
                              .i(0).i(0).i(0).z(partner).i(0).i(desVcoin).i(desSubmit).i(30).i(result)));
        step(0.5);
    }
    Panel_trade* panel() { return Panel_trade::live(); }
    Widget* me(const char* name) { return Widget::seekWidgetByName(find("Panel_trade", "box_me"), name); }
    Widget* him(const char* name) { return Widget::seekWidgetByName(find("Panel_trade", "box_he"), name); }
    // Searches from the widget under its own name, so textIn() reads the text of that very widget.
    std::string label(Widget* w) { return w ? textIn(w, w->getName().c_str()) : "<none>"; }
};

TEST_F(TradeScreenTest, ListsUnboundItemsAndTheKeypadStaysWithinTheOwnYuanbao) {
    state("伙伴", 20, 0, 1);
    ASSERT_TRUE(panel());
    EXPECT_EQ(Panel_trade::tradablePositions(screen::NetViews(&net())), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "bound position 6 left out";
    auto* list = find("Panel_trade", "list_bag");
    // The list counts its cells from 1 while bag positions start at 0, so cell 6 holds position 5,
    // the last unbound item.
    Com_item* cell = asItemCell(Com_listView::getItemByIndex(list, 6));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->getPos(), 5);
    EXPECT_EQ(cell->getTipsType(), 11);
    Com_item* spare = asItemCell(Com_listView::getItemByIndex(list, 7));
    EXPECT_TRUE(!spare || !spare->getPos()) << "the cells after the listed items hold no position";
    EXPECT_EQ(label(him("txt_hisname")), "伙伴");
    EXPECT_EQ(label(him("input_vcoin")), "20");
    EXPECT_TRUE(shownIn("Panel_trade", "img_hismask")) << "the partner has locked";
    EXPECT_EQ(textOf("Panel_trade", "txt_vcoin"), "300");

    step(0.4);
    tap(me("input_vcoin"));
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_mini_computer"));
    // The entry grows from 9 to 99 to 999, and only the third press passes 300. That is why
    // exactly one notice is expected and OK then hands over 300.
    for (const char* d : {"btn_9", "btn_9", "btn_9"}) {
        step(0.3);
        tap(find("Panel_mini_computer", d));
    }
    EXPECT_EQ(notices(), Lines{"数量不能大于<font color='#00FF00'>300</font>"});
    step(0.3);
    tap(find("Panel_mini_computer", "btn_ok"));
    step(0.5);
    EXPECT_EQ(label(me("input_vcoin")), "300") << "the keypad caps at the own yuanbao";
}

TEST_F(TradeScreenTest, ConfirmOffersYuanbaoOnlyAboveZeroThenSubmitsAndLocks) {
    struct Case {
        const char* typed;
        Lines sent;
        bool refused = false;  // the text is no amount: a console line, nothing offered
    };
    // Three outcomes are told apart. "120" is offered before the submit. "0", the empty text and
    // "-5" are accepted as amounts but not offered, and nothing is logged. "12abc", "1e3" and
    // "99999999999", which is beyond the 32-bit limit of 2147483647, leave a console line. The
    // submit goes out in each case.
    const Case cases[] = {
        {"0", {"TradeSubmit"}},
        {"", {"TradeSubmit"}},
        {"120", {"TradeAddVcoin 120", "TradeSubmit"}},
        {"-5", {"TradeSubmit"}},
        {"12abc", {"TradeSubmit"}, true},
        {"99999999999", {"TradeSubmit"}, true},
        {"1e3", {"TradeSubmit"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state("伙伴");
        ASSERT_TRUE(panel());
        dynamic_cast<engine::ui::Text*>(me("input_vcoin"))->setString(c.typed);
        // Drops the requests recorded so far, so the comparison after the tap sees only what the
        // confirm sent, in its order.
        reqs();
        step(0.4);
        platform::LogCapture log;
        tap(find("Panel_trade", "btn_ok"));
        EXPECT_EQ(reqs(), c.sent);
        EXPECT_EQ(log.contains("trade gold: \"" + std::string(c.typed) + "\" is not a whole number"), c.refused);
        EXPECT_TRUE(panel()->locked());
        EXPECT_FALSE(find("Panel_trade", "btn_ok")->isBright());
        EXPECT_TRUE(shownIn("Panel_trade", "img_mymask"));
        step(0.4);
        tap(me("input_vcoin"));
        step(0.3);
        EXPECT_FALSE(panels().isPanelOpened("Panel_mini_computer")) << "a locked side opens no keypad";
        tap(find("Panel_trade", "btn_ok"));
        EXPECT_EQ(reqs(), Lines{}) << "confirmed once";
        // Ending the trade closes the locked window, so the next case starts with a fresh,
        // unlocked one.
        state("");
        EXPECT_FALSE(panel());
    }
}

TEST_F(TradeScreenTest, OffersCountFourDistinctPositionsAndShowWithTheirNames) {
    state("伙伴");
    Panel_trade* p = panel();
    ASSERT_TRUE(p);
    reqs();
    // Only positions are passed in; the types 501 to 504 in the requests come from the bag. The
    // second 0 is a repeat and does not use up a slot, so 0, 1, 2 and 3 fill the four places and 4
    // comes too late.
    for (int pos : {0, 0, 1, 2, 3, 4, 9}) p->addItems(pos);
    step(0.05);
    EXPECT_EQ(reqs(), (Lines{"TradeAddItem 0 501 0 0", "TradeAddItem 1 502 0 0", "TradeAddItem 2 503 0 0",
                             "TradeAddItem 3 504 0 0"}))
        << "a repeated position, a fifth offer and an empty position are ignored";
    EXPECT_EQ(p->equipNum(), 4);
    // Each message names a type and a count, and the slot shows them as name*count: 502 and 3
    // become "物品502*3". The two messages land on different sides, each in that side's first slot.
    deliver(social::tradeItem(100, 1, 502, 3));
    deliver(social::tradeItem(101, 7, 506, 2));
    step(0.05);
    auto slotName = [this](const char* side, int k) {
        Widget* box = find("Panel_trade", side);
        Widget* slot = box ? Widget::seekWidgetByName(box, "box_item" + std::to_string(k)) : nullptr;
        return textIn(slot, "itemname");
    };
    EXPECT_EQ(slotName("box_myequip", 1), "物品502*3");
    EXPECT_EQ(slotName("box_hisequip", 1), "物品506*2");
}

TEST_F(TradeScreenTest, TheTipsActionOffersUntilTheOwnConfirm) {
    state("伙伴", 0, 0, 1);
    ASSERT_TRUE(panel());
    reqs();
    auto add = [](int pos, int type) {
        CmdManager::current()->execute("tradeItem", {{"position", pos}, {"mTypeID", type}, {"mNumber", 1}, {"mItemFlags", 0}});
    };
    add(2, 503);
    step(0.05);
    EXPECT_EQ(reqs(), Lines{"TradeAddItem 2 503 0 0"}) << "the partner's lock does not stop the own offers";
    step(0.4);
    tap(find("Panel_trade", "btn_ok"));
    // Takes the TradeSubmit of the confirm out of the way, so the empty list expected below speaks
    // only for the second offer.
    reqs();
    add(3, 504);
    step(0.05);
    EXPECT_EQ(reqs(), Lines{}) << "after the own confirm";
}

// When the server ends the trade, by a result or by an empty partner, the client sends nothing
// back. When the player cancels or the framework closes the panel, the server still holds the
// trade open, so exactly one CloseTrade must go out.
TEST_F(TradeScreenTest, EveryRoadClosesTheWindowAndAnOpenTradeIsEndedOnTheServer) {
    // Becomes the end of the storage key, which makes it "tradeRecordseedT" in the check of the
    // stored record.
    game::vars().seedName = "seedT";
    struct Case {
        const char* road;
        Lines sent;
    };
    const Case cases[] = {{"result", {}}, {"partner gone", {}}, {"cancel", {"CloseTrade"}}, {"framework", {"CloseTrade"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        state("伙伴", 30);
        ASSERT_TRUE(panel());
        reqs();
        const std::string road = c.road;
        if (road == "result") state("伙伴", 30, 1);
        if (road == "partner gone") state("");
        if (road == "cancel") {
            step(0.4);
            tap(find("Panel_trade", "btn_cancel"));
        }
        if (road == "framework") panels().close("Panel_trade");
        // Gives the closing time to finish before the panel and the requests are checked.
        step(1);
        EXPECT_FALSE(panels().isPanelOpened("Panel_trade"));
        EXPECT_EQ(reqs(), c.sent);
        EXPECT_FALSE(game::vars().panelTradeOpen);
        if (road == "result") {
            EXPECT_FALSE(platform::userDefault().getString("tradeRecordseedT").empty()) << "the completed trade is stored";
        }
        // The "result" case leaves a partner and a result of 1 in the client state; clearing them
        // keeps one case from colouring the next.
        net().state().mTradeInfo = TradeInfo{};
    }
}

}  // namespace
