/*
 * Drives the skill wheel of a running main screen and checks what it draws, casts and sends. Slot
 * values arrive by server answer or push, and their numeric range decides whether a slot is empty,
 * a skill, reserved or an item. Taps then lead to casts, a toggle or a bag message, while
 * skill-change events start the cool-down masks. Simulated time moves on only through step and
 * frame, so the waits between taps are part of what is tested.
 */
#include "MainScreenFixture.h"

#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

// The ranges are tested at their edges: 999 is still a skill and 1000 is reserved, 10000 is
// reserved and 10001 is an item. A missing value, zero and negative numbers all count as empty.
// The -1 in the message merely stands in for a missing value when a case fails.
TEST(SkillSlots, ValuesOfEveryClass) {
    struct Case {
        std::optional<double> v;
        SlotKind kind;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, SlotKind::Empty}, {0, SlotKind::Empty},
                                           {-3, SlotKind::Empty}, {1, SlotKind::Skill},
                                           {999, SlotKind::Skill}, {1000, SlotKind::Reserved},
                                           {5000, SlotKind::Reserved}, {10000, SlotKind::Reserved},
                                           {10001, SlotKind::Item}})
        EXPECT_EQ(slotKind(c.v), c.kind) << (c.v ? *c.v : -1);
    EXPECT_EQ(basicSkillOf(100), 100);
    EXPECT_EQ(basicSkillOf(101), 201);
    EXPECT_EQ(basicSkillOf(102), 301);
}

class SkillWheel : public MainScreenTest {
protected:
    // The wheel must be open and hold this slot, because the found widget is used at once. The
    // result is null if the child is not an ImageView.
    engine::ui::ImageView* pic(int slot) {
        return dynamic_cast<engine::ui::ImageView*>(find("image" + std::to_string(slot))->getChildByName("imageskill"));
    }
    // Opens the wheel again so that it reads the role's job.
    void reopenWheel() {
        // The one-second step lets the close finish before the panel is opened again. The bar is
        // then folded, since the wheel shows in that state.
        panels().close("miniskill", true);
        step(1.0);
        panels().open("miniskill");
        step(0.1);
        bar().setToState("fold");
    }
    // The first two bytes of a message are its id, high byte first: 0x01 0x02 reads as 0x0102. The
    // size test comes first, so a shorter message is not read past its end. The count covers the
    // whole list of sent messages, so callers compare running totals.
    int usesOfItem() {
        int n = 0;
        for (const auto& m : sentMessages()) n += m.size() >= 2 && ((m[0] << 8) | m[1]) == NetProtocol::cReqBagUseItem;
        return n;
    }
};

TEST_F(SkillWheel, OpensAskingForItsSlotsAndShowsTheServersAnswer) {
    // The fixture opened the main screen: the wheel asked and the test server answered.
    bool asked = false;
    // Looks through the whole list because other requests may stand before or after the wheel's
    // own.
    for (const auto& r : scriptRequests())
        asked = asked || (r.entry == "newgui.PanelSkill.onPanelData" && r.data == Json{{"actionid", "reqLoadSkillIds"}});
    EXPECT_TRUE(asked);
    step(0.1);
    EXPECT_EQ(wheel().slotValue(1), 100.0);
    EXPECT_EQ(wheel().slotValue(5), 10002.0) << "the potion after the warrior's skills";
    EXPECT_TRUE(shown("image_ptgj")) << "the folded bar shows the wheel";
}

TEST_F(SkillWheel, SlotsShowWhatTheirValuesHold) {
    defineItem(10002, "金创药");
    // Array index 0 is slot 1. Here slots 4, 5 and 7 get reserved values, slot 6 an item and slot
    // 8 the toggle skill.
    slots(Json::array({100, 0, -1, 1000, 10000, 10002, 5000, 103}));
    EXPECT_TRUE(pic(1)->isVisible());
    EXPECT_EQ(pic(1)->getPicture().name(), "skill/skill100.png");
    // Slot 2 holds 0 and slot 3 holds -1, while 9 and 12 lie past the eight values given: a slot
    // without a value behaves like an empty one.
    for (int empty : {2, 3, 9, 12}) {
        EXPECT_FALSE(pic(empty)->isVisible()) << empty;
        EXPECT_FALSE(find("image" + std::to_string(empty))->isTouchEnabled()) << empty;
    }
    EXPECT_TRUE(pic(6)->isVisible());
    // rfind with start position 0 is a starts-with test, so the file name after the folder stays
    // open.
    EXPECT_EQ(pic(6)->getPicture().name().rfind("picicon/", 0), 0u);
    EXPECT_TRUE(pic(8)->isGrey()) << "skill 103 starts off";
    // A slot from 1000 to 10000 shows no stale picture and takes no taps.
    slots(Json::array({100, 100, 100, 100}));
    // The push before gave these slots a skill picture, so they pass only if the new values hide
    // it; slots that had been empty would prove nothing.
    slots(Json::array({1000, 10000, 5000}));
    for (int reserved : {1, 2, 3}) {
        EXPECT_FALSE(pic(reserved)->isVisible()) << reserved;
        EXPECT_FALSE(find("image" + std::to_string(reserved))->isTouchEnabled()) << reserved;
    }
    // Slot 1 was hidden for the value 1000, and passing 100 to resetSkillPos must not bring back
    // its picture or its taps.
    wheel().resetSkillPos(Json::array({100, 201}));
    EXPECT_FALSE(pic(1)->isVisible());
    EXPECT_FALSE(find("image1")->isTouchEnabled());
}

TEST_F(SkillWheel, MasksSweepOnlyOnAcceptedCastsAndInEverySlotOfTheSkill) {
    slots(Json::array({201, 105, 201}));
    // The refused cast goes first, while no mask is running, so that a sweep afterwards can only
    // come from the accepted one with result 0.
    net().DispatchEvent(Notify::EVENT_SKILL_CHANGE, Json{{"result", 1}, {"skill", 201}});
    EXPECT_FALSE(wheel().maskSweeps(1));
    net().DispatchEvent(Notify::EVENT_SKILL_CHANGE, Json{{"result", 0}, {"skill", 201}});
    EXPECT_TRUE(wheel().maskSweeps(1));
    EXPECT_FALSE(wheel().maskSweeps(2));
    EXPECT_TRUE(wheel().maskSweeps(3));
    step(0.7);
    EXPECT_FALSE(wheel().maskSweeps(1)) << "650 ms for a skill of the table";
    // Skill 999 is in none of the slots, so even an accepted cast starts no mask.
    net().DispatchEvent(Notify::EVENT_SKILL_CHANGE, Json{{"result", 0}, {"skill", 999}});
    EXPECT_FALSE(wheel().maskSweeps(1));
}

TEST_F(SkillWheel, TheBasicAttackByLevelJobAndTarget) {
    // Listening has to begin before the first tap, as in the other tests that read casts().
    listen({"EVENT_SKILL_COOLDOWN"});
    native::NetGhost& me = putMe(101, 5);
    reopenWheel();
    tap("btn_ptgj");
    step(1.0);
    me.setNetValue(native::net_level, int64_t(20));
    tap("btn_ptgj");
    step(1.0);
    put(50, native::GHOST_MINERAL, 6, 5);
    role()._aimGhostID = 50;
    tap("btn_ptgj");
    step(1.0);
    // Level 5 gives skill 100, level 20 gives 201, the basic skill of job 101, and a mineral as
    // the target gives 401. The one-second steps keep the cool-down from swallowing a tap.
    EXPECT_EQ(casts(), (std::vector<int>{100, 201, 401}));
    // Checked before the monster is aimed at, which shows that the earlier taps did not start
    // automatic fighting.
    EXPECT_FALSE(role()._autoFight);
    // A monster as the target starts automatic fighting.
    put(51, native::GHOST_MONSTER, 6, 6);
    role()._aimGhostID = 51;
    tap("btn_ptgj");
    EXPECT_TRUE(role()._autoFight);
}

TEST_F(SkillWheel, ASweepingBasicSkillBlocksTheBasicAttack) {
    listen({"EVENT_SKILL_COOLDOWN"});
    putMe(100, 20);
    step(1.0);  // the role's first cast waits for the common cool-down
    slots(Json::array({103, 100}));
    // The event starts the mask without the role casting anything, so casts() stays empty unless
    // the tap gets through.
    net().DispatchEvent(Notify::EVENT_SKILL_CHANGE, Json{{"result", 0}, {"skill", 100}});
    tap("btn_ptgj");
    EXPECT_TRUE(casts().empty());
    step(1.0);
    tap("btn_ptgj");
    EXPECT_EQ(casts(), std::vector<int>{100});
}

TEST_F(SkillWheel, ASkillTapCastsAndTheToggleSkillFlips) {
    listen({"EVENT_SKILL_COOLDOWN"});
    putMe(100, 20);
    step(1.0);
    slots(Json::array({105, 103}));
    tap("image1");
    EXPECT_EQ(casts(), std::vector<int>{105});
    step(1.0);
    tap("image2");
    EXPECT_TRUE(wheel().autoQydf());
    EXPECT_FALSE(pic(2)->isGrey());
    // The same values are pushed again, which redraws the slots; the skill must not fall back to
    // the grey of its off state.
    slots(Json::array({105, 103}));
    EXPECT_FALSE(pic(2)->isGrey()) << "the toggle survives a push of slot values";
}

TEST_F(SkillWheel, AnItemSlotTakesOneTapASecond) {
    putMe(100, 20);
    defineItem(10002, "金创药");
    setBagCell(3, 10002, 5);
    // Item 10003 goes into slot 2 but not into the bag, for the last part of the test.
    slots(Json::array({10002, 10003}));
    tap("image1");
    step(0.5);
    tap("image1");
    EXPECT_EQ(usesOfItem(), 1);
    // The second tap came 0.5 s after the first and was ignored. This step makes it 1.1 s since
    // the tap that was accepted.
    step(0.6);
    tap("image1");
    EXPECT_EQ(usesOfItem(), 2);
    // An item that is not in the bag: the mask sweeps and nothing is sent.
    tap("image2");
    EXPECT_TRUE(wheel().maskSweeps(2));
    EXPECT_EQ(usesOfItem(), 2);
}

TEST_F(SkillWheel, FollowsTheBarAndForwardsTheFightButtons) {
    wheel().switchPanelState(0.25, "hide");
    step(0.1);
    EXPECT_TRUE(shown("image_ptgj")) << "fading";
    step(0.2);
    EXPECT_FALSE(shown("image_ptgj"));
    // No step follows, so the wheel must be back at full opacity at once, with nothing left of the
    // fade.
    wheel().setToState("show");
    EXPECT_TRUE(shown("image_ptgj"));
    EXPECT_EQ(panels().getWidgetByName("miniskill")->getOpacity(), 255);
    wheel().switchGuajiBtn(false);
    EXPECT_TRUE(shown("btn_qxgj"));
    EXPECT_FALSE(shown("btn_guaji"));
    wheel().openTejieBuff(90);
    EXPECT_TRUE(shown("tejie_buff"));
}

TEST_F(SkillWheel, ASwipeOverTheSlotsTurnsTheRingsPage) {
    step(0.1);
    // Entries 0 and 4 are read below, so the test stops here if the ring is not complete.
    ASSERT_EQ(wheel().ringPositions().size(), 12u);
    ASSERT_NE(wheel().gestures(), nullptr);
    engine::ui::Widget* slot3 = find("image3");
    // Touches are given in world coordinates, so the middle of the slot is converted first.
    const engine::Vec2 from = slot3->convertToWorldSpace({slot3->getContentSize().width / 2, slot3->getContentSize().height / 2});
    auto& touches = engine::director().eventDispatcher();
    touches.touchBegan(0, from);
    touches.touchMoved(0, from + engine::Vec2{-80, 0});
    touches.touchEnded(0, from + engine::Vec2{-80, 0});
    frame();
    // The page number changes at once, while the slots need the following 0.6 s to reach their
    // places.
    EXPECT_EQ(wheel().curPage(), 2);
    step(0.6);
    // Slot 5 stands where slot 1 stood.
    const engine::Vec2 first = wheel().ringPositions()[0], now = find("image5")->getPosition();
    EXPECT_NEAR(now.x, first.x, 0.5);
    EXPECT_NEAR(now.y, first.y, 0.5);
    // A new list of slots puts the ring back on page 1.
    push("miniskill", {{"actionid", "changeSkillIds"}, {"mSkillIds", Json::array({100, 101})}});
    step(0.1);
    EXPECT_EQ(wheel().curPage(), 1);
    EXPECT_NEAR(find("image5")->getPositionX(), wheel().ringPositions()[4].x, 0.5);
}

}  // namespace
