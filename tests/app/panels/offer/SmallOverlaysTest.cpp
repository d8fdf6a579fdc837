// The better-equipment offer, the attribute toast, the mask, the choice list and the countdown,
// on the running client.
#include "app/screen/ScreenFixture.h"

#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/net/NetClient.h"
#include "app/services/Provided.h"
#include "app/services/Bag.h"
#include "app/ui/ItemSource.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"
#include "app/ui/TestItemSource.h"

using screentest::ScreenTest;

namespace {

// The texts of a control in every row of a list of a panel, in row order.
std::vector<std::string> rowTexts(const std::string& panel, const char* list, const char* name) {
    std::vector<std::string> out;
    // A missing panel or list ends in an empty result, so the caller's comparison fails instead of
    // the test crashing.
    auto* root = dynamic_cast<engine::ui::Widget*>(LayerManager::current()->getWidgetByName(panel));
    auto* view = root ? dynamic_cast<engine::ui::ListView*>(engine::ui::Widget::seekWidgetByName(root, list)) : nullptr;
    if (!view) return out;
    // A row without the control is skipped, so the result can be shorter than the list.
    for (const auto& row : view->getItems())
        if (auto* txt = dynamic_cast<engine::ui::Text*>(engine::ui::Widget::seekWidgetByName(row.get(), name)))
            out.push_back(txt->getString());
    return out;
}

// Runs the offer panel with two session services replaced by the test's own: an inventory that
// reports the chosen level and a bag that counts the better-equipment checks. The tokens hold
// these replacements in place until TearDown.
class OfferTest : public ScreenTest {
protected:
    void SetUp() override {
        // The base class goes first, because the lines below need its session.
        ScreenTest::SetUp();
        inventoryToken = Session::current()->provided().provide<services::Inventory>(&inventory);
        // The level is read at the time of the call, so a test can change it after SetUp.
        testkit::useAttrs([this](int id) -> int64_t { return id == Const::net_level ? level : 0; });
        // The bag of the session, but its better-equipment checks are counted and find nothing.
        bag.live = services::bag();
        bag.checks = &checks;
        // Provided after live was taken. In the other order the counting bag could get itself as
        // live and forward its calls in a circle.
        bagToken = Session::current()->provided().provide<services::Bag>(&bag);
        testserver::state::Def d;
        d.name = "战神盔甲";
        d.type = 21002;
        // Appears as "0-12" in the attribute list, since the lower bound is left unset.
        d.acMax = 12;
        deliver(testserver::state::itemDesp(d));
        // The offer names this cell through mPos, so the two numbers have to agree.
        setBagCell(3, 21002);
        step(0.1);
    }
    void TearDown() override {
        // The services are members of this test, so they are withdrawn while the session still
        // runs, before the base class takes it down.
        inventoryToken.reset();
        bagToken.reset();
        setItemSource(nullptr);
        ScreenTest::TearDown();
    }
    void offer() {
        // Filling the bag may already have caused checks; from here on just those that follow the
        // offer are counted.
        checks = 0;
        PromptManager::current()->showPrompt("您获得了更好的装备，是否穿戴？", [this](double) { ++worn; }, {},
                                             {{"mType", "item"}, {"item", 21002}, {"mPos", 3}});
        step(0.2);
    }
    LayerManager& lm() { return *LayerManager::current(); }
    std::string textIn(std::string_view where, std::string_view name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(where, name));
        // A marker instead of an empty text, so a missing control cannot be mistaken for a blank
        // one.
        return t ? t->getString() : std::string("<none>");
    }
    // 75 is the last level at which a piece is worn automatically; tests that need the offer to
    // wait go above it.
    int level = 75;
    // The own role at the test's level.
    struct LevelInventory final : services::Inventory {
        // A reference and not a copy, so a level set later in a test is seen here as well.
        const int& level;
        explicit LevelInventory(const int& l) : level(l) {}
        std::optional<services::OwnRoleTraits> ownRole() override { return services::OwnRoleTraits{level, 0, 100, 200}; }
    } inventory{level};
    services::Provided::Token inventoryToken;
    int worn = 0;
    int checks = 0;
    // Passes its calls on to the live bag except for betterEquip. Both pointers must be set before
    // the bag is provided, since they are used without a test for null.
    struct CountingBag : services::Bag {
        services::Bag* live = nullptr;
        int* checks = nullptr;
        int itemPos(const platform::Json& item) override { return live->itemPos(item); }
        std::vector<const NetItem*> bagItems() override { return live->bagItems(); }
        const ItemDef* itemDef(int typeId, bool ask) override { return live->itemDef(typeId, ask); }
        void useItem(int pos, int typeId) override { live->useItem(pos, typeId); }
        std::optional<Offer> betterEquip() override {
            ++*checks;
            // Finding nothing keeps a check from opening another offer, which would upset the
            // tests that expect the panel closed.
            return std::nullopt;
        }
    } bag;
    services::Provided::Token bagToken;
};

TEST_F(OfferTest, UpToLevel75ThePieceIsWornAfterFiveSecondsAndTheNextOfferFollows) {
    offer();
    ASSERT_TRUE(lm().isPanelOpened("Panel_better_equip"));
    EXPECT_FALSE(shown("btn_close"));
    EXPECT_EQ(text("txt_tips"), "(5秒自动穿戴)");
    EXPECT_EQ(textIn("Panel_better_equip", "txt_name"), "战神盔甲");
    step(1.0);
    EXPECT_EQ(text("txt_tips"), "(4秒自动穿戴)");
    // With the 0.2 s inside offer() this makes 4.7 s, just short of the five. The next step
    // reaches 5.3 s.
    step(3.5);
    EXPECT_EQ(worn, 0);
    step(0.6);
    EXPECT_EQ(worn, 1);
    EXPECT_FALSE(lm().isPanelOpened("Panel_better_equip"));
    // The piece is already worn, but the check for the next one comes later, so it must not be
    // counted yet.
    EXPECT_EQ(checks, 0);
    step(0.35);
    EXPECT_EQ(checks, 1) << "0.3 s after the wear";
}

TEST_F(OfferTest, AboveLevel75TheOfferWaitsAndItsCloseButtonDismissesIt) {
    level = 76;
    offer();
    ASSERT_TRUE(lm().isPanelOpened("Panel_better_equip"));
    EXPECT_TRUE(shown("btn_close"));
    EXPECT_EQ(text("txt_tips"), "");
    // Longer than the five seconds after which a lower level would have worn the piece.
    step(6);
    EXPECT_EQ(worn, 0);
    tap("btn_close");
    // A check after OK comes within 0.4 s, so a full second without one shows that none is coming.
    step(1);
    EXPECT_FALSE(lm().isPanelOpened("Panel_better_equip"));
    EXPECT_EQ(checks, 0) << "no new offer after a dismissal";
    // OK wears and leads to the next offer.
    offer();
    tap("btn_ok");
    EXPECT_EQ(worn, 1);
    step(0.4);
    EXPECT_EQ(checks, 1);
}

TEST_F(OfferTest, ThePieceLeavingItsSlotClosesTheOffer) {
    // At this level nothing is worn automatically, so the panel can only close because the cell
    // became empty.
    level = 80;
    offer();
    ASSERT_TRUE(lm().isPanelOpened("Panel_better_equip"));
    setBagCell(3, 0, 0);
    step(0.55);
    EXPECT_FALSE(lm().isPanelOpened("Panel_better_equip"));
    EXPECT_EQ(worn, 0);
}

TEST_F(OfferTest, TheAttributeListShowsTheRangesThePieceBrings) {
    level = 80;
    offer();
    // The single row also shows that attributes the piece does not raise are left out.
    EXPECT_EQ(rowTexts("Panel_better_equip", "list_attr", "txt_value"), std::vector<std::string>{"0-12"});
    EXPECT_TRUE(shown("img_up"));
}

TEST_F(OfferTest, APieceWithNothingToShowClosesWithoutOfferingItAgain) {
    // Fashion clothes: equipment, better than the empty place, but no attribute rises.
    testserver::state::Def d;
    d.name = "霓裳羽衣";
    d.type = 290011;
    deliver(testserver::state::itemDesp(d));
    // Uses cell 4, which leaves the armour from SetUp in cell 3.
    setBagCell(4, 290011);
    // Set back by hand because this test calls showPrompt itself and not offer().
    checks = 0;
    PromptManager::current()->showPrompt("您获得了更好的装备，是否穿戴？", [this](double) { ++worn; }, {},
                                         {{"mType", "item"}, {"item", 290011}, {"mPos", 4}});
    step(0.2);
    EXPECT_FALSE(lm().isPanelOpened("Panel_better_equip"));
    step(1);
    EXPECT_EQ(checks, 0) << "no re-check that would find the same piece and close again";
    EXPECT_EQ(worn, 0);
}

// Needs no replaced services; the mask, the choice list and the countdown are tested on it too.
class ToastTest : public ScreenTest {
protected:
    std::string textIn(std::string_view where, std::string_view name) {
        auto* t = dynamic_cast<engine::ui::Text*>(find(where, name));
        return t ? t->getString() : std::string("<none>");
    }
};

TEST_F(ToastTest, RisesAreListedThenLeaveOneByOne) {
    LayerManager& lm = *LayerManager::current();
    // An entry with v2 is shown as a range, here "5-9", and one without as the plain number. The
    // list keeps the order given.
    lm.open("Panel_attr", PanelEvent(platform::Json{
                              {"attrInfo", {{{"code", "道术"}, {"v", 2}}, {{"code", "防御"}, {"v", 3}},
                                            {{"code", "魔法"}, {"v", 0}}, {{"code", "攻击"}, {"v", 5}, {"v2", 9}}}},
                              {"fight", 120}}));
    step(0.15);
    EXPECT_EQ(textIn("Panel_attr", "txt_value"), "/120");
    EXPECT_EQ(rowTexts("Panel_attr", "list_attr", "txt_value"), (std::vector<std::string>{"2", "3", "5-9"}));
    // Three rows (the zero rise is left out); they leave 0.2 s apart from 2 s on.
    step(2.55);
    // 2.7 s have passed since the opening and the last row is still leaving. At 2.9 s the panel
    // has to be gone.
    EXPECT_TRUE(lm.isPanelOpened("Panel_attr"));
    step(0.2);
    EXPECT_FALSE(lm.isPanelOpened("Panel_attr"));
    // Nothing rose: the toast closes at once.
    lm.open("Panel_attr", PanelEvent(platform::Json{{"attrInfo", {{{"code", "攻击"}, {"v", -1}}}}}));
    // The single entry is a loss of 1, which counts as no rise just like a zero.
    step(0.2);
    EXPECT_FALSE(lm.isPanelOpened("Panel_attr"));
}

TEST_F(ToastTest, TheMaskRestartsItsCloseOnEveryOpen) {
    LayerManager& lm = *LayerManager::current();
    lm.open("Panel_mask", PanelEvent(platform::Json{{"delayCloseTime", 1.1}}));
    step(0.8);
    lm.open("Panel_mask", PanelEvent(platform::Json{{"delayCloseTime", 1.1}}));
    step(0.8);
    // The first opening would have closed the mask at 1.1 s. The second, at 0.8 s, moves that to
    // 1.9 s, so it is open at 1.6 s and closed at 2.0 s.
    EXPECT_TRUE(lm.isPanelOpened("Panel_mask"));
    step(0.4);
    EXPECT_FALSE(lm.isPanelOpened("Panel_mask"));
}

TEST_F(ToastTest, TheChoiceListAnswersTheRowsNumber) {
    defineItem(30001, "金创药", 20);
    // The rows mix a plain text with an item id, which is why the item is defined first.
    push("openPanel", {{"name", "Panel_confirm"}, {"event", {{"items", {"金创药", 30001}}, {"cmd", "pickGift"}}}});
    step(0.5);
    ASSERT_TRUE(LayerManager::current()->isPanelOpened("Panel_confirm"));
    auto* list = find("list_item");
    ASSERT_NE(list, nullptr);
    // Drops what opening the panel sent, so the last request below belongs to the tap.
    clearScriptRequests();
    engine::ui::Widget* second = nullptr;
    // The button is looked up inside the second row, since searching the whole panel by name could
    // return that of the first.
    int n = 0;
    for (const auto& r : dynamic_cast<engine::ui::ListView*>(list)->getItems())
        if (++n == 2) second = engine::ui::Widget::seekWidgetByName(r.get(), "btn_get");
    ASSERT_NE(second, nullptr);
    tap(second);
    step(0.1);
    const auto req = scriptRequests();
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req.back().entry, "item.panel.onPanelData");
    // Rows are numbered from 1, so the second one answers 2. The cmd comes back as it was pushed.
    EXPECT_EQ(req.back().data, (platform::Json{{"cmd", "pickGift"}, {"index", 2}}));
}

TEST_F(ToastTest, TheCountdownShowsItsFormatAndClosesAtZero) {
    push("openPanel", {{"name", "Panel_countdown"}, {"event", {{"desp", "活动结束"}, {"countdown", 3725}}}});
    step(0.2);
    EXPECT_EQ(text("txt_desp"), "活动结束");
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
    EXPECT_EQ(text("txt_countdown"), "01:02:05");
    step(1.0);
    EXPECT_EQ(text("txt_countdown"), "01:02:04");
    // Pushed while the panel is open: the new count replaces the running one, and type 1 switches
    // to minutes and seconds in words, 65 becoming 1 and 5.
    push("openPanel", {{"name", "Panel_countdown"}, {"event", {{"countdown", 65}, {"type", 1}}}});
    step(0.1);
    EXPECT_EQ(text("txt_countdown"), "01分05秒");
    push("openPanel", {{"name", "Panel_countdown"}, {"event", {{"countdown", 2}}}});
    // Slightly more than the two seconds given, enough for the count to reach zero and the panel
    // to close itself.
    step(2.2);
    EXPECT_FALSE(LayerManager::current()->isPanelOpened("Panel_countdown"));
}

}  // namespace
