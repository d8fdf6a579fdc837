/*
 * Hands server-built item messages straight to a client, with no socket between them, and checks
 * the stored state, the events raised and the requests sent back. Each test owns a gs::Fixture:
 * deliver passes in one message, got gathers the events named in listen, and takeSent hands over
 * the requests sent since it was last called. Because got keeps growing until a test clears it,
 * the counts in later checks include earlier events. Time moves only through step or the manual
 * clock, which lets delays and retries be checked exactly.
 */
#include "GameStateFixture.h"

using gs::B;
namespace np = NetProtocol;
namespace st = testserver::state;

// One cell is filled, emptied and then left alone while other positions change. The first event
// has no oldType because the cell was empty before, and comparing the whole JSON object would
// catch an extra key.
TEST(ItemChange, StoresRemovesAndRaisesTheChange) {
    gs::Fixture f;
    f.listen({Notify::EVENT_ITEM_CHANGE});
    f.deliver(st::itemChange({4, 30001, 3, 1, 1, "mondrop"}));
    ASSERT_TRUE(f.net->getNetItem(4));
    EXPECT_EQ(f.net->getNetItem(4)->mNumber, 3);
    EXPECT_EQ(f.net->getNetItem(4)->mTag, "mondrop");
    EXPECT_EQ(f.net->getNetItem(4)->mLevel, 1);
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data, (platform::Json{{"pos", 4}, {"newType", 30001}, {"showFlag", 1}}));

    // Type 0 means removal. The event still reports oldType 30001, so the old item has to be
    // looked at before its cell is erased.
    f.deliver(st::itemChange({4, 0, 0, 0, 0, ""}));
    EXPECT_FALSE(f.net->getNetItem(4));
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[1].data, (platform::Json{{"pos", 4}, {"newType", 0}, {"showFlag", 0}, {"oldType", 30001}}));

    // -1000: stored, no event. Position -999 stores nothing.
    f.deliver(st::itemChange({5, 30002, 1, 0, -1000, ""}));
    f.deliver(st::itemChange({-999, 30002, 1, 0, -1000, ""}));
    EXPECT_TRUE(f.net->getNetItem(5));
    EXPECT_FALSE(f.net->getNetItem(-999));
    // The count is still the two from the store and the removal; neither of the last two messages
    // raised an event.
    EXPECT_EQ(f.got.size(), 2u);
}

// The bag-full check is put off by each change, so a burst costs one check and not thirty. Counted
// from the first change it would already have run by the time the 0.24 s step ends.
TEST(ItemChange, ABurstGivesOneBagFullCheckAQuarterSecondAfterTheLast) {
    gs::Fixture f;
    // Writing the state directly raises no change, so these fifty items fill positions 0 to 49
    // without starting a check of their own.
    for (int p = 0; p < 50; ++p) f.net->state().mItems[p].mTypeID = 10001;
    // Thirty changes within 0.2 s fill the bag to 80.
    for (int k = 0; k < 30; ++k) {
        f.deliver(st::itemChange({50 + k, 30001, 1, 0, 1, ""}));
        // Twenty-nine gaps of 0.2/29 s make 0.2 s. No step follows the last change, so the 0.24 s
        // below is measured from that change.
        if (k < 29) f.step(0.2 / 29, 0.2 / 29);
    }
    EXPECT_TRUE(f.net->isBagFull());
    f.step(0.24);
    EXPECT_FALSE(game::vars().bagFullFlag) << "no check before 0.25 s after the last change";
    f.step(0.01);
    EXPECT_TRUE(game::vars().bagFullFlag) << "the check at +0.25 s";
    // Only one check: nothing sets the flag again later.
    game::vars().bagFullFlag = false;
    f.step(1.0);
    EXPECT_FALSE(game::vars().bagFullFlag);
    // A removal and its own check clears it.
    game::vars().bagFullFlag = true;
    // Emptying position 79 leaves 79 of the 80 positions in use, so the check that this change
    // starts finds room and lowers the flag.
    f.deliver(st::itemChange({79, 0, 0, 0, 0, ""}));
    f.step(0.25);
    EXPECT_FALSE(game::vars().bagFullFlag);
}

// Two types share one name. The id index keeps both, while the name index is overwritten: 30001
// still has its stack limit of 20, but the name now leads to 30002.
TEST(ItemDefinitions, StoredUnderIdAndNameTheLaterNameWins) {
    gs::Fixture f;
    f.listen({Notify::EVENT_NOTIFY_GETITEMDESP});
    f.deliver(st::itemDesp({"药", 30001, 20}));
    f.deliver(st::itemDesp({"药", 30002, 10}));
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_EQ(f.got[1].data, (platform::Json{{"type_id", 30002}}));
    ASSERT_TRUE(f.net->getItemDefByID(30001));
    EXPECT_EQ(f.net->getItemDefByID(30001)->mStackMax, 20);
    ASSERT_TRUE(f.net->getItemDefByName("药"));
    EXPECT_EQ(f.net->getItemDefByName("药")->mTypeID, 30002);
    EXPECT_EQ(f.net->getItemDef("30002")->mTypeID, 30002) << "a numeric text is a type id";
    // Every lookup above was answered from the stored definitions, so none of them sent a request.
    EXPECT_TRUE(f.takeSent().empty());
}

// A lookup that finds nothing returns null at once and sends a request unless one for the same key
// is still waiting. Ids and names are separate keys: an id goes out with an empty name, a name
// goes out with the id -1.
TEST(ItemDefinitions, LookupsInFlightSendOneRequestPerKey) {
    gs::Fixture f;
    EXPECT_FALSE(f.net->getItemDefByID(10001));
    // The text form is turned into the number first, so it counts as the same key as the line
    // before.
    EXPECT_FALSE(f.net->getItemDefByID("10001"));
    EXPECT_FALSE(f.net->getItemDefByName("木剑"));
    EXPECT_FALSE(f.net->getItemDefByName("木剑"));
    EXPECT_FALSE(f.net->getItemDefByID("abc")) << "not a number: nothing is sent";
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], B().s(np::cReqGetItemDesp).i(10001).z("").b);
    EXPECT_EQ(sent[1], B().s(np::cReqGetItemDesp).i(-1).z("木剑").b);

    // An uncached number asks by id and by its text, once each.
    EXPECT_FALSE(f.net->getItemDef(20001));
    EXPECT_FALSE(f.net->getItemDef(20001));
    sent = f.takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], B().s(np::cReqGetItemDesp).i(-1).z("20001").b);

    // An answer that never comes is asked for again after the retry time.
    f.clock->advance(NetClient::kDefRequestRetryMs);
    EXPECT_FALSE(f.net->getItemDefByID(10001));
    // Only the key that was looked up again is sent again; the other overdue requests are not
    // swept along with it.
    EXPECT_EQ(f.takeSent().size(), 1u);

    // The answer ends the request; later lookups hit the cache.
    f.deliver(st::itemDesp({"木剑", 10001, 1}));
    EXPECT_TRUE(f.net->getItemDefByID(10001));
    EXPECT_TRUE(f.net->getItemDefByName("木剑"));
    // One answer settles both keys, since the definition is stored under its id and its name,
    // although the two were asked for separately.
    EXPECT_TRUE(f.takeSent().empty());
}

// The second number of each record is the item type it belongs to. The first decides the list: 100
// and 200 end up in mPlusA, 40001 in mPlusB.
TEST(ItemDefinitions, BonusDefinitionsAttachAndWaitForTheirDefinition) {
    gs::Fixture f;
    f.deliver(st::itemDesp({"木剑", 10001, 1}));
    std::vector<int32_t> a{100, 10001, 1, 2};
    std::vector<int32_t> b{40001, 10001, 3};
    std::vector<int32_t> pending{200, 20001, 5};
    // The record a is sent twice to test the duplicate rule, and pending names a type that has no
    // definition yet.
    f.deliver(st::itemPlusGroup({a, b, a, pending}));
    const ItemDef* def = f.net->getItemDefByID(10001);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->mPlusA.size(), 1u) << "an equal entry is not added twice";
    EXPECT_EQ(def->mPlusA[0].mNeedParam1, 2);
    ASSERT_EQ(def->mPlusB.size(), 1u);
    EXPECT_EQ(def->mPlusB[0].mItemPlusDef, 40001);

    // The uncached type was requested, and its bonus arrives with the definition.
    auto sent = f.takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], B().s(np::cReqGetItemDesp).i(20001).z("").b);
    f.deliver(st::itemDesp({"布衣", 20001, 1}));
    ASSERT_TRUE(f.net->getItemDefByID(20001));
    // The record for 20001 came before its definition, so it had to be kept aside and attached
    // when the definition was stored.
    ASSERT_EQ(f.net->getItemDefByID(20001)->mPlusA.size(), 1u);
    EXPECT_EQ(f.net->getItemDefByID(20001)->mPlusA[0].mNeedType, 5);

    // A later definition of the same type starts with empty bonus lists.
    f.deliver(st::itemDesp({"木剑", 10001, 1}));
    EXPECT_TRUE(f.net->getItemDefByID(10001)->mPlusA.empty());
}

// The arguments of slotAdd are the extra warehouse slots, the extra bag slots and the bag's
// maximum. With 80 positions open at the start, 10 extra ones are 80 to 89; each gets an event
// with just its position, and one slot event follows.
TEST(SlotExtension, RefreshesEveryNewlyAddedPosition) {
    gs::Fixture f;
    f.listen({Notify::EVENT_ITEM_CHANGE, Notify::EVENT_SOLT_CHANGE});
    f.deliver(st::slotAdd(0, 10, 120));
    std::vector<platform::Json> expected;
    for (int p = 80; p < 90; ++p) expected.push_back({{"pos", p}});
    ASSERT_EQ(f.got.size(), 11u);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(f.got[k].data, expected[k]);
    EXPECT_EQ(f.got[10].name, "EVENT_SOLT_CHANGE");
    EXPECT_EQ(f.net->state().mBagMaxSlot, 120);

    f.got.clear();
    // Only the growth is reported. The bag goes from 10 to 12 extra slots, giving 90 and 91; the
    // warehouse goes from 0 to 3 beyond its 25, giving 1025 to 1027. The bag's positions come
    // first.
    f.deliver(st::slotAdd(3, 12, 120));
    std::vector<int> positions;
    for (const auto& r : f.got)
        if (r.name == "EVENT_ITEM_CHANGE") positions.push_back(r.data["pos"].get<int>());
    EXPECT_EQ(positions, (std::vector<int>{90, 91, 1025, 1026, 1027}));
    EXPECT_EQ(f.got.back().name, "EVENT_SOLT_CHANGE");

    f.got.clear();
    f.deliver(st::slotAdd(3, 12, 120));
    EXPECT_TRUE(f.got.empty()) << "nothing grew";
}

// The largest 32-bit counts must be cut to the real limits before they are added to a start
// position or used as a loop bound; 80 plus such a count would overflow. What remains is 40 bag
// and 75 warehouse positions.
TEST(SlotExtension, CountsFromTheWireRefreshOnlyRealPositions) {
    gs::Fixture f;
    f.listen({Notify::EVENT_ITEM_CHANGE, Notify::EVENT_SOLT_CHANGE});
    f.deliver(st::slotAdd(2147483647, 2147483647, 120));
    std::vector<int> positions;
    for (const auto& r : f.got)
        if (r.name == "EVENT_ITEM_CHANGE") positions.push_back(r.data["pos"].get<int>());
    ASSERT_EQ(positions.size(), size_t(40 + 75));
    EXPECT_EQ(positions.front(), 80);
    EXPECT_EQ(positions[39], 119);
    EXPECT_EQ(positions[40], 1025);
    EXPECT_EQ(positions.back(), 1099);
    EXPECT_EQ(f.got.back().name, "EVENT_SOLT_CHANGE");
}

TEST(SlotExtension, ExtrasBeyondTheBagAndWarehouseAreKeptWithinThemWithALine) {
    // The first two numbers are sent and the next two are what the state must hold. A count at its
    // limit passes silently: 75 and 40 are kept as they are, while 76 and 41 are cut to the same
    // values and logged.
    struct Case {
        int32_t depot, bag, depotKept, bagKept;
        bool logged;
    };
    // The bag ends at position 119 (40 extra), the warehouse at 1099 (75 extra); a count below 0
    // shuts slots, at most the 80 of the bag and the 25 of the warehouse.
    const Case cases[] = {
        {0, 0, 0, 0, false},       {75, 40, 75, 40, false},   {76, 41, 75, 40, true},
        {2147483647, 2147483647, 75, 40, true}, {-1, -5, -1, -5, false}, {-25, -80, -25, -80, false},
        {-26, -81, -25, -80, true}, {-2147483647 - 1, -2147483647 - 1, -25, -80, true}, {3, 12, 3, 12, false},
    };
    for (const Case& c : cases) {
        // A new client for each case starts from zero extra slots and no log lines, so no case can
        // lean on the one before.
        gs::Fixture f;
        platform::LogCapture cap;
        f.deliver(st::slotAdd(c.depot, c.bag, 120));
        EXPECT_EQ(f.net->state().mDepotSlotAdd, c.depotKept) << c.depot;
        EXPECT_EQ(f.net->state().mBagSlotAdd, c.bagKept) << c.bag;
        EXPECT_EQ(cap.contains("slot extension of"), c.logged) << c.bag << " " << c.depot;
        // The bag is empty, so the room left equals the open positions: 120 with 40 extra, and 0
        // when all 80 are shut.
        EXPECT_EQ(f.net->getLeftBagNum(), 80 + c.bagKept);
    }
}

// Numbers on the wire are mapped to the negative positions of worn items. No single factor gives
// them: 1 becomes -4, 2 becomes -8 and 10 becomes -20. The number 11 has no position and is
// skipped, so three entries sent leave two stored.
TEST(PositionAttrs, OwnAndOtherPlayers) {
    gs::Fixture f;
    f.listen({Notify::EVENT_POSITION_ATTR});
    f.deliver(st::positionAttrs(1, {{1, 5}, {10, 3}, {11, 9}}));
    ASSERT_EQ(f.net->lasting().posAttrs.size(), 2u);
    EXPECT_EQ(f.net->lasting().posAttrs.at(-4).level, 5);
    EXPECT_EQ(f.net->lasting().posAttrs.at(-20).level, 3);
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.got[0].data["srcId"], 1);
    EXPECT_EQ(f.got[0].data["pAttrs"]["-4"]["level"], 5);

    // Source 77 is not the own id 1, so its attributes go to otherPosData.
    f.deliver(st::positionAttrs(77, {{2, 8}}));
    EXPECT_EQ(f.net->lasting().posAttrs.size(), 2u) << "another player's slots leave the own ones";
    ASSERT_TRUE(f.net->lasting().otherPosData);
    EXPECT_EQ(f.net->lasting().otherPosData->srcId, 77u);
    EXPECT_EQ(f.net->lasting().otherPosData->posAttrs.at(-8).level, 8);
}

// A lone int is too short for any of these messages. The handlers may change state only after all
// fields were read, otherwise the 3 could be stored as half an item or a slot count.
TEST(ItemMessages, ShortMessagesAreDroppedWithALine) {
    gs::Fixture f;
    platform::LogCapture cap;
    for (uint16_t id : {np::cNotifyItemChange, np::cNotifyItemDesp, np::cNotifySlotAdd, np::cNotifyItemPlusDespGroup}) {
        testserver::Writer w(id);
        w.i(3);
        f.deliver(w);
    }
    EXPECT_TRUE(f.net->state().mItems.empty());
    EXPECT_TRUE(f.net->state().mItemDesp.empty());
    EXPECT_EQ(f.net->state().mBagSlotAdd, 0);
    EXPECT_TRUE(cap.contains("cNotifySlotAdd): short or malformed message dropped"));
}
