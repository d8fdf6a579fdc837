/*
 * Checks what the prompt manager offers or shows unasked: using up a full stack, wearing better
 * equipment, recharging when ingots run short, and the toast of risen attributes. Most tests send
 * an event on the bus, step the clock past the manager's delay and look at which panel is open.
 * UseOfferTest works on the dialog fixture's own panels with one changed item definition, while
 * OfferFlowTest builds the layer manager anew with recording panels, whose journal shows what data
 * they were opened with. The steps lie just before and just after each delay, so a changed delay
 * in the manager needs changed steps here.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"

using J = platform::Json;

// The automatic use offer over a bag of one stackable type (777).
class UseOfferTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Five pieces use together; more are used as a batch.
        bagState.defs[777].mMAC = 5;
        // With 1 here the offer's button reads 批量使用; with 0 it reads 使用.
        bagState.defs[777].mACMax = 1;
    }
    // The event names only the place and the types, not a count, so setBag has to come first: the
    // check goes by what the bag holds.
    void change() { bus->dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", 3}, {"newType", 777}, {"oldType", 0}}); }
    // A reference, so it follows the bag's counter as the test runs.
    const int& defLookups = bagState.asks;
};

// Four pieces are below the 5 of the definition and bring no offer even after the delay; the fifth
// brings it. Accepting sends one request for the whole type and clears the remembered offer.
TEST_F(UseOfferTest, OffersOnlyWhenTheBagHoldsEnough) {
    setBag(4);
    change();
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt_use"));
    setBag(5);
    change();
    step(0.2);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt_use"));  // 0.25 s after the change
    step(0.1);
    ASSERT_TRUE(lm->isPanelOpened("Panel_prompt_use"));
    EXPECT_EQ(static_cast<engine::ui::Button*>(child("Panel_prompt_use", "btn_ok"))->getTitleText(), "批量使用");
    EXPECT_FALSE(child("Panel_prompt_use", "btn_add")->isVisible());  // use all: no count to choose
    click("Panel_prompt_use", "btn_ok");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"(player.onPanelData {"cmd":"useAllItem","src":"PromptManager","mTypeID":777,"mBagType":1})");
    EXPECT_FALSE(pm->lastOfferedType());
}

TEST_F(UseOfferTest, PlainTitleWhenBatchUseIsNotMarked) {
    bagState.defs[777].mACMax = 0;
    setBag(6);
    // Called directly the check opens the offer at once, without the delay that follows a change
    // event.
    EXPECT_TRUE(pm->checkUseItem(777));
    EXPECT_EQ(static_cast<engine::ui::Button*>(child("Panel_prompt_use", "btn_ok"))->getTitleText(), "使用");
}

// Ten changes within the delay share one pending check. A check for each change would make 20
// lookups instead of 11.
TEST_F(UseOfferTest, ABurstOfChangesLeadsToOneCheck) {
    setBag(10);
    for (int i = 0; i < 10; ++i) change();
    step(0.3);
    EXPECT_TRUE(lm->isPanelOpened("Panel_prompt_use"));
    EXPECT_EQ(defLookups, 10 + 1);  // one lookup per change, then the one check's own
}

TEST_F(UseOfferTest, SwitchedOffTypeIsNotOffered) {
    setBag(9);
    // The switch is a variable named after the type's number. Nine pieces would be enough for an
    // offer, so only the switch holds it back, on the direct call and on the event alike.
    G().set("G_USE_FULL_777", 1.0);
    EXPECT_FALSE(pm->checkUseItem(777));
    change();
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt_use"));
}

// The better-equipment offer and the not-enough-ingots flow, with screens standing in for the
// offer and recharge panels.
class OfferFlowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The base fixture's layer manager is taken down first, since the registry it was given
        // lacks the recording rows added below.
        lm->dispose();
        auto reg = PanelRegistry::load();
        for (const char* n : {"Panel_better_equip", "Panel_shouchong", "Panel_chongzhi", "Panel_attr"}) {
            PanelComponent row;
            row.key = n;
            row.className = "RecordingPanel";
            row.layerLv = 2;
            reg.rows[n] = row;
        }
        // The rows must be in the registry by now, as init receives it here; the prompt manager is
        // then initialised on the new layers.
        scene->addChild(lm->init(reg), 10);
        pm->init();
        // Entries written during set-up are dropped, so a test reads only its own.
        fwtest::journal().clear();
    }
    // Setting this reference decides what the bag answers; left empty it means nothing better is
    // found.
    std::optional<services::Bag::Offer>& offer = bagState.offer;
};

// The steps reach 4.9, 5.1 and 5.4 s. At 5.1 the check has run, but its offer is due at about
// 5.25, so the panel is seen only at the last of them.
TEST_F(OfferFlowTest, FirstCheckRunsFiveSecondsAfterStartAndOffersLater) {
    offer = services::Bag::Offer{12, 30001};
    step(4.9);
    EXPECT_FALSE(lm->isPanelOpened("Panel_better_equip"));
    step(0.2);  // the check at 5 s; the offer 0.25 s after it
    EXPECT_FALSE(lm->isPanelOpened("Panel_better_equip"));
    step(0.3);
    ASSERT_TRUE(lm->isPanelOpened("Panel_better_equip"));
    // The offer's opening data (the main-screen layers' own entries stand around it).
    std::string update;
    // The prefix test picks the offer's own update lines, and the last one found is kept.
    for (const auto& line : fwtest::journal())
        if (line.rfind("update Panel_better_equip", 0) == 0) update = line;
    ASSERT_FALSE(update.empty());
    EXPECT_NE(update.find("\"item\":30001"), std::string::npos);
    EXPECT_NE(update.find("\"mPos\":12"), std::string::npos);
}

TEST_F(OfferFlowTest, LevelChangeChecksAndAnOpenOfferIsLeftAlone) {
    bus->dispatchEvent("EVENT_LEVEL_CHANGE", {{"level", 20}});
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_better_equip"));  // nothing better
    offer = services::Bag::Offer{3, 40001};
    bus->dispatchEvent("EVENT_LEVEL_CHANGE", {{"level", 21}});
    step(0.3);
    ASSERT_TRUE(lm->isPanelOpened("Panel_better_equip"));
    // Clears what the opening wrote, so an entry found below could come only from the second
    // check, by a new opening or an update.
    fwtest::journal().clear();
    pm->checkBetterEquip();
    step(0.3);
    EXPECT_TRUE(fwtest::journal().empty());
}

// At VIP level 0 the first-recharge panel opens directly; at level 2 a prompt comes first and its
// OK leads to the recharge panel. A number given as text adds a notice with the amount, while
// "abc" adds none and the count stays 1.
TEST_F(OfferFlowTest, NotEnoughIngots) {
    session->gameVars().viplevel = 0;
    pm->alertChongZhi();
    EXPECT_TRUE(lm->isPanelOpened("Panel_shouchong"));
    EXPECT_TRUE(notices.empty());
    pm->alertChongZhi("500");
    EXPECT_EQ(notices, std::vector<std::string>{"元宝不足500"});
    session->gameVars().viplevel = 2;
    pm->alertChongZhi("abc");
    ASSERT_TRUE(lm->isPanelOpened("Panel_prompt"));
    EXPECT_EQ(notices.size(), 1u);
    click("Panel_prompt", "btn_ok");
    EXPECT_TRUE(lm->isPanelOpened("Panel_chongzhi"));
}

TEST_F(OfferFlowTest, AttributeToastWaitsFourSecondsAfterEntering) {
    // The wait is measured from this time, so it is set to now just before the first event.
    session->gameVars().gameStartTime = platform::nowMs();
    const J rise = {{"attrInfo", J::array({{{"code", 1}, {"v", 5}}})}, {"fight", 30}};
    bus->dispatchEvent("EVENT_ATTRIBUTE_ADD", rise);
    step(0.2);
    EXPECT_FALSE(lm->isPanelOpened("Panel_attr"));
    // Past the four seconds the first rise still does not show: an event that comes too early is
    // dropped, not kept for later.
    step(4.0);
    J flagged = rise;
    // A rise marked with mFlag is not shown, even after the wait.
    flagged["mFlag"] = 1;
    bus->dispatchEvent("EVENT_ATTRIBUTE_ADD", flagged);
    step(0.2);
    EXPECT_FALSE(lm->isPanelOpened("Panel_attr"));
    bus->dispatchEvent("EVENT_ATTRIBUTE_ADD", rise);
    EXPECT_FALSE(lm->isPanelOpened("Panel_attr"));
    // The toast opens a short moment after its event, not inside the dispatch.
    step(0.12);
    EXPECT_TRUE(lm->isPanelOpened("Panel_attr"));
}

// Position -4 is a worn place and 10 a place in the bag. Only the first announces a change of task
// 1000, whose target is equipment, so the count is 1 and not 2.
TEST_F(OfferFlowTest, WornChangeRefreshesTheEquipmentTask) {
    int changes = 0;
    ListenerGroup g(*bus);
    g.addEventListener("EVENT_TASK_CHANGE", [&](Event& e) { changes += e.data.value("cur_id", 0) == 1000; });
    net().state().mTasks[1000].mInfo = J{{"target_type", "equip"}};
    bus->dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", -4}, {"newType", 30001}, {"oldType", 0}});
    bus->dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", 10}, {"newType", 30001}, {"oldType", 0}});
    EXPECT_EQ(changes, 1);
}
