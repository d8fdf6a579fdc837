/*
 * Drives item cells through counts, taps, item changes, late definitions, cleaning and cloning,
 * using the stepped clock and recording host of UiKitTest. A position cell reads its item record
 * and then the definition of that item's type; a definition cell needs just the definition. Icons
 * are drawn at once when the data is there, but count texts are written a frame later, so the
 * tests advance the clock before reading them. Changing the fixture's maps does not notify a cell:
 * that takes itemChanged or defArrived.
 */
#include "KitFixture.h"

#include "app/core/CString.h"

TEST_F(UiKitTest, CountTextsShortenFromOneHundredThousand) {
    struct Case {
        double n;
        const char* text;
    };
    // Counts from 100000 are divided by 10000 and rounded to one decimal. 123456 gives 12.3456 and
    // so 12.3W. 199999 gives 19.9999, which rounds to 20.0W and keeps its decimal, while 120000
    // divides evenly and shows 12W.
    for (auto c : {Case{2, "2"}, Case{99999, "99999"}, Case{100000, "10W"}, Case{120000, "12W"}, Case{123456, "12.3W"},
                   Case{199999, "20.0W"}}) {
        EXPECT_EQ(Com_item::countText(c.n), c.text) << c.n;
    }
    auto cell = Com_item::create();
    scene->addChild(cell);
    cell->setNum(123456);
    EXPECT_EQ(cell->countText(), nullptr);  // the count is written on the next frame
    advance(10);
    ASSERT_NE(cell->countText(), nullptr);
    EXPECT_EQ(cell->countText()->getString(), "12.3W");
    EXPECT_EQ(cell->shownNum(), 123456);
    // A count of 1 is not worth a text: the existing text node stays but is emptied, and shownNum
    // has no value.
    cell->setNum(1);
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "");
    EXPECT_FALSE(cell->shownNum());
    cell->setNumColor({1, 2, 3}).setNum("+5", true);
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "+5");
    EXPECT_EQ(cell->shownNum(), 5);
    // A clean before the next frame cancels a pending count.
    cell->setNum(7);
    // The text was "+5" before, so finding it empty afterwards shows that clean wipes what is
    // drawn as well as what is pending.
    cell->clean();
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "");
}

TEST_F(UiKitTest, DoubleTapWithinTheWindowRunsTheHandlerOnly) {
    auto cell = Com_item::create();
    scene->addChild(cell);
    int handled = 0;
    platform::Json got;
    cell->addDoubleClickEventListener([&](Com_item&, const platform::Json& p) { ++handled; got = p; }, 42);
    // The second tap comes 200 ms after the first, inside the 220 ms wait, so it cancels the tips
    // and runs the handler with the stored 42. The 500 ms that follow prove that no tips arrive
    // late.
    cell->clickHandler();
    advance(200);
    cell->clickHandler();
    advance(500);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(got, 42);
    EXPECT_TRUE(host->tips.empty());

    // 0.3 s apart: tips 0.22 s after the first tap; the second tap starts a new wait.
    cell->clickHandler();
    advance(210);
    EXPECT_TRUE(host->tips.empty());
    advance(20);
    EXPECT_EQ(host->tips.size(), 1u);
    advance(70);
    // This tap comes 300 ms after the previous one, too late to pair with it, so it leads to tips
    // of its own 220 ms later.
    cell->clickHandler();
    advance(230);
    EXPECT_EQ(host->tips.size(), 2u);
    EXPECT_EQ(handled, 1);

    // With the tips switch off taps do nothing.
    cell->set_touch_enabled(false);
    cell->clickHandler();
    advance(300);
    EXPECT_EQ(host->tips.size(), 2u);
}

TEST_F(UiKitTest, PositionCellRedrawsOnChangesAndBadges) {
    def(50001, "木剑").mNeedParam = 1;  // small equipment (weapon class)
    auto& it = item(3, 50001, 1);
    // The helper returns the stored record, so this write reaches what the cell reads. It must
    // come before create, which draws the cell with its bind badge straight away.
    it.mItemFlags = 0x1;
    auto cell = Com_item::create(3);
    scene->addChild(cell);
    EXPECT_TRUE(cell->icon()->isVisible());
    EXPECT_EQ(cell->iconName(), "picicon/50001.png");
    EXPECT_NE(cell->get_child("_img_bind_"), nullptr);
    EXPECT_NE(cell->get_child("_img_job_"), nullptr);  // class 0 included

    // Erasing the record is silent; the event makes the cell look again, find nothing and drop
    // both icon and badge.
    items.erase(3);
    itemChanged(3);
    EXPECT_FALSE(cell->icon()->isVisible());
    EXPECT_EQ(cell->get_child("_img_bind_"), nullptr);
    // Hiding applies while the position is empty. The item put back below makes the cell visible
    // again without a further call.
    cell->hideNoItem(true);
    EXPECT_FALSE(cell->isVisible());
    item(3, 50001, 4);
    itemChanged(3);
    EXPECT_TRUE(cell->isVisible());
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "4");
    // Other positions do not redraw it.
    item(4, 50001, 9);
    // Had the cell taken over the record of position 4, its count would read 9.
    itemChanged(4);
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "4");
}

TEST_F(UiKitTest, TownStoneShowsUsesLeft) {
    def(60001, std::string(CString::HuiChengShi)).mDurationMax = 8;
    auto& it = item(5, 60001, 3);
    // For this item the count is the number of stones times the uses left on one: 3 * 5 = 15. The
    // cell made from the type id has no record to read, so it shows the 8 uses of a new stone.
    it.mDuration = 5;
    auto cell = Com_item::create(5);
    scene->addChild(cell);
    advance(10);
    EXPECT_EQ(cell->countText()->getString(), "15");
    auto byId = Com_itemById::create(60001);
    scene->addChild(byId);
    advance(10);
    EXPECT_EQ(byId->countText()->getString(), "8");
}

TEST_F(UiKitTest, PositionCellWaitsForALateDefinition) {
    item(7, 70001, 2);
    auto cell = Com_item::create(7);
    scene->addChild(cell);
    EXPECT_FALSE(cell->icon()->isVisible());
    advance(310);  // the 0.3 s redraw still finds no definition
    EXPECT_FALSE(cell->icon()->isVisible());
    def(70002, "别的");
    // An arrival for another type is ignored; the one for 70001 draws the cell at once, without a
    // frame in between.
    defArrived(70002);
    EXPECT_FALSE(cell->icon()->isVisible());
    def(70001, "迟到");
    defArrived(70001);
    EXPECT_TRUE(cell->icon()->isVisible());
    EXPECT_EQ(cell->drawnTypeId(), 70001);

    // Within the 0.3 s the redraw alone draws it.
    item(8, 70003, 1);
    auto c2 = Com_item::create(8);
    scene->addChild(c2);
    def(70003, "快");
    // No arrival event is sent here, so the icon can come from the timed redraw alone.
    advance(310);
    EXPECT_TRUE(c2->icon()->isVisible());
}

TEST_F(UiKitTest, DefinitionCellDrawsOnArrivalAndCallsBackEachTime) {
    int calls = 0;
    auto cell = Com_itemById::create(80001, [&](Com_item&, const ItemDef&) { ++calls; });
    scene->addChild(cell);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cell->getItemID(), 80001);
    def(80001, "玉");
    defArrived(80001);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cell->icon()->isVisible());
    int lookups = defLookups;
    // Setting the same id again is not skipped: the definition is looked up afresh and, being
    // known, calls back before setID returns.
    cell->setID(80001, [&](Com_item&, const ItemDef&) { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cell->drawnTypeId(), 80001);
    EXPECT_GT(defLookups, lookups);

    auto named = Com_itemById::create("无此物");
    EXPECT_EQ(named->getItemName(), "无此物");
    // A name without a definition is kept as given, and the id reads -9999 in place of a real
    // type.
    EXPECT_EQ(named->getItemID(), -9999);
}

TEST_F(UiKitTest, CleanForgetsThePositionOnlyWhenAsked) {
    item(9, 90001, 1);
    def(90001, "石");
    auto cell = Com_item::create(9);
    scene->addChild(cell);
    cell->setDesp("abc");
    // An empty description is ignored rather than clearing the one already shown.
    cell->setDesp("");
    EXPECT_EQ(cell->despText()->getString(), "abc");
    cell->clean();
    EXPECT_EQ(cell->getPos(), 9);
    cell->clean(true);
    EXPECT_FALSE(cell->getPos());
    auto quiet = Com_item::create();
    // A position set with true is not followed for item changes, and for such a cell even a plain
    // clean forgets it.
    quiet->setPos(9, true);
    EXPECT_FALSE(quiet->hasItemChangeSubscription());
    quiet->clean();
    EXPECT_FALSE(quiet->getPos());
}

TEST_F(UiKitTest, CellsCloneAsFreshCellsOfTheirClass) {
    auto cell = Com_itemById::create();
    // Selection is state of the one cell, so the clone must not inherit it.
    cell->setSelected(true);
    auto copy = cell->clone();
    EXPECT_EQ(copy->getDescription(), "Com_itemById");
    auto* c = asItemCell(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->isSelected(), nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 1u);  // its own layout root only
}
