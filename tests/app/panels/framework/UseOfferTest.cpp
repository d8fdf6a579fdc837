#include <gtest/gtest.h>

#include "DialogFixture.h"

using J = platform::Json;

// The automatic use offer over a bag of one stackable type (777).
class UseOfferTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        pm->hooks().useDef = [this](int type) -> std::optional<PromptManager::Hooks::UseDef> {
            ++defLookups;
            if (type != 777) return std::nullopt;
            return PromptManager::Hooks::UseDef{5, acMax, 0, 0, 0, false};
        };
        pm->hooks().bagTypes = [] { return std::vector<int>{777}; };
    }
    void change() { bus->dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", 3}, {"newType", 777}, {"oldType", 0}}); }
    int acMax = 1;
    int defLookups = 0;
};

TEST_F(UseOfferTest, OffersOnlyWhenTheBagHoldsEnough) {
    bag = 4;
    change();
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt_use"));
    bag = 5;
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
    acMax = 0;
    bag = 6;
    EXPECT_TRUE(pm->checkUseItem(777));
    EXPECT_EQ(static_cast<engine::ui::Button*>(child("Panel_prompt_use", "btn_ok"))->getTitleText(), "使用");
}

TEST_F(UseOfferTest, ABurstOfChangesLeadsToOneCheck) {
    bag = 10;
    for (int i = 0; i < 10; ++i) change();
    step(0.3);
    EXPECT_TRUE(lm->isPanelOpened("Panel_prompt_use"));
    EXPECT_EQ(defLookups, 10 + 1);  // one lookup per change, then the one check's own
}

TEST_F(UseOfferTest, SwitchedOffTypeIsNotOffered) {
    bag = 9;
    G().set("G_USE_FULL_777", 1.0);
    EXPECT_FALSE(pm->checkUseItem(777));
    change();
    step(0.3);
    EXPECT_FALSE(lm->isPanelOpened("Panel_prompt_use"));
}
