/*
 * Opens the gathering bar and the low-HP overlay on a simulated main screen and checks when they
 * appear, animate and close. The gathering bar is opened by hand and runs on the clock that step()
 * moves. The overlay opens by itself when an injury message arrives, so those tests set the role's
 * net values first and then deliver a hit. Both fixtures look the panel up by name again on every
 * query, so a closed panel is not held by an old pointer.
 */
#include "MainScreenFixture.h"

#include "app/core/GlobalDef.h"
#include "app/panels/main/Overlays.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"

using mainscreen::MainScreenTest;
using platform::Json;

namespace {

// ---- gathering bar ----

class Gathering : public MainScreenTest {
protected:
    // As the game scene opens it on the server's start.
    void start(const Json& data) { panels().open("Panel_caijiprogress", PanelEvent(data)); }
    Panel_caijiprogress* gathering() {
        return dynamic_cast<Panel_caijiprogress*>(panels().getPanelByName("Panel_caijiprogress"));
    }
    bool open() { return panels().isPanelOpened("Panel_caijiprogress"); }
};

TEST_F(Gathering, DefaultTimeAndTextAndARestartFromEmpty) {
    start(Json::object());
    ASSERT_NE(gathering(), nullptr);
    EXPECT_EQ(text("txt_tip"), Panel_caijiprogress::kDefaultText);
    step(5);
    // No time was passed in, so half full after 5 s means a default of about 10 s.
    EXPECT_NEAR(gathering()->percent(), 50, 1);
    start({{"mCollectTime", 4}, {"info", "挖矿中"}});
    EXPECT_NEAR(gathering()->percent(), 0, 0.01) << "a new start restarts from empty";
    EXPECT_EQ(text("txt_tip"), "挖矿中");
    // 2 of the new 4 s make 50 %. The bar is still open at 3.9 s and gone at 4.1 s.
    step(2);
    EXPECT_NEAR(gathering()->percent(), 50, 1) << "the new time";
    step(1.9);
    EXPECT_TRUE(open());
    step(0.2);
    EXPECT_FALSE(open()) << "closes itself when full";
    // The game scene passes an empty text when the server sent none.
    start({{"mCollectTime", 3}, {"info", ""}});
    EXPECT_EQ(text("txt_tip"), Panel_caijiprogress::kDefaultText);
}

TEST_F(Gathering, EveryWayOfClosingClearsTheCollectingMountAndDiggingFlags) {
    // The collect time is 3 s, so a step of 3.1 s fills the bar; the other two closings happen
    // while it is still empty.
    const std::vector<std::pair<const char*, std::function<void()>>> closings{
        {"full", [this] { step(3.1); }},
        {"broken off by the server", [this] { panels().close("Panel_caijiprogress"); }},
        {"replaced, everything closed", [this] { panels().closeAll(); }},
    };
    for (const auto& [what, close] : closings) {
        // The flags are set again on each pass because the previous closing cleared them. Starting
        // must turn m_bReqCollect into m_bCollecting; closing must then drop m_bCollecting and the
        // other two.
        net().state().m_bReqCollect = true;
        net().state().m_bReqMountUp = true;
        net().state().m_IsWaBao = true;
        start({{"mCollectTime", 3}, {"info", "采集"}});
        EXPECT_TRUE(net().state().m_bCollecting) << what;
        EXPECT_FALSE(net().state().m_bReqCollect) << what;
        close();
        step(0.1);
        EXPECT_FALSE(open()) << what;
        EXPECT_FALSE(net().state().m_bCollecting) << what;
        EXPECT_FALSE(net().state().m_bReqMountUp) << what;
        EXPECT_FALSE(net().state().m_IsWaBao) << what;
    }
}

// ---- low-HP overlay ----

class Danger : public MainScreenTest {
protected:
    static constexpr uint32_t kMonster = 500;
    // Leaves the role at 15 % HP with one monster in view, so a single hit() is enough to open the
    // overlay.
    void SetUp() override {
        MainScreenTest::SetUp();
        me = &putMe(100, 20);
        setHp(15, 100);
        put(kMonster, native::GHOST_MONSTER);
    }
    void setHp(int64_t hp, int64_t max) {
        me->setNetValue(native::net_hp, hp);
        me->setNetValue(native::net_maxhp, max);
    }
    // A hit of the monster at the current HP.
    void hit() {
        // The message carries the HP the role already has, so a hit reports an injury without
        // moving the percentage a test has set.
        deliver(testserver::state::injury(7, int32_t(me->attr(native::net_hp)), -1, kMonster));
    }
    // The overlay's idea of a safe zone follows the area text on the minimap, so writing that text
    // is enough to switch zones.
    void setSafe(bool safe) {
        auto* area = dynamic_cast<engine::ui::Text*>(find("minimap", "txt_area"));
        ASSERT_NE(area, nullptr);
        area->setString(safe ? "安全区" : "危险区");
    }
    bool open() { return panels().isPanelOpened("Panel_danger"); }
    Panel_danger* danger() { return dynamic_cast<Panel_danger*>(panels().getPanelByName("Panel_danger")); }
    // Hits once a second... every half second for `seconds`.
    void underAttack(double seconds) {
        // The small margin keeps a rounding error in t from adding a hit: 2 s gives exactly four,
        // at t = 0, 0.5, 1 and 1.5.
        for (double t = 0; t < seconds - 1e-9; t += 0.5) {
            step(0.5);
            hit();
        }
    }
    native::NetGhost* me = nullptr;
};

TEST_F(Danger, OpensOnAnInjuryAtLowHpAndPulsesWhileTheAttackGoesOn) {
    hit();
    ASSERT_TRUE(open());
    Panel_danger* d = danger();
    ASSERT_NE(d, nullptr);
    auto* img = find("Panel_danger", "img_danger");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getColor(), (engine::Color3B{255, 0, 0}));
    const engine::Size screen = engine::director().getVisibleSize();
    EXPECT_NEAR(img->getBoundingBox().size.width, screen.width, 1);
    EXPECT_NEAR(img->getBoundingBox().size.height, screen.height, 1);
    step(0.5);
    EXPECT_GT(img->getOpacity(), 200) << "faded in over 0.5 s";
    step(0.45);
    EXPECT_LT(img->getOpacity(), 40) << "and out over the next 0.5 s";
    // With the 0.95 s above this makes 5.45 s. A pulse lasts 1 s, so at least four are complete.
    underAttack(4.5);
    EXPECT_TRUE(open());
    EXPECT_GE(d->pulses(), 4);
    EXPECT_FALSE(img->isTouchEnabled()) << "touches pass through";
}

TEST_F(Danger, EachEndOfDangerClosesItAtTheEndOfThePulse) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends{
        {"the role dies", [this] { me->setNetValue(native::net_dead, int64_t(1)); }},
        {"HP above 20 %", [this] { setHp(21, 100); }},
        {"a safe zone", [this] { setSafe(true); }},
        {"nothing in view", [] { native::NetCC::getInstance().removeGhost(kMonster); }},
    };
    for (const auto& [what, end] : ends) {
        hit();
        ASSERT_TRUE(open()) << what;
        underAttack(2);
        // 2.3 s after opening the third pulse is running. The overlay must survive to 2.8 s and be
        // gone at 3.1 s, just after that pulse ends at 3 s.
        step(0.3);  // within the third pulse
        end();
        step(0.5);
        EXPECT_TRUE(open()) << what << ": the pulse is finished first";
        step(0.3);
        EXPECT_FALSE(open()) << what;
        // Back in danger for the next case.
        step(0.2);
        me->setNetValue(native::net_dead, int64_t(0));
        setHp(15, 100);
        setSafe(false);
        // Only the last case removes the monster, so it is put back only when it is missing.
        if (!native::NetCC::getInstance().getGhostByID(kMonster)) put(kMonster, native::GHOST_MONSTER);
    }
}

TEST_F(Danger, TheOpeningInjuryCountsAndThreeQuietSecondsEndIt) {
    hit();
    ASSERT_TRUE(open());
    // The quiet time is judged at the end of a pulse. At 3 s it is not yet more than 3 s, so a
    // fourth pulse runs; at 4 s it is, and the overlay is gone by 4.1 s.
    step(3.5);
    EXPECT_TRUE(open()) << "the opening injury is recorded: not yet more than 3 s";
    step(0.6);
    EXPECT_FALSE(open());
}

TEST_F(Danger, OpeningThresholdsAndAnInjuryInASafeZone) {
    struct Case {
        int64_t hp, max;
        bool opens;
    };
    // The limit of 20 % is included, while 0 HP does not open the overlay at all.
    for (const Case& c : {Case{20, 100, true}, Case{21, 100, false}, Case{0, 100, false}, Case{1, 100, true}}) {
        setHp(c.hp, c.max);
        hit();
        EXPECT_EQ(open(), c.opens) << c.hp << "/" << c.max;
        panels().close("Panel_danger", true);
        step(0.1);
    }
    setHp(10, 100);
    hit();
    ASSERT_TRUE(open());
    setSafe(true);
    // The zone change alone is noticed at the end of a pulse, but an injury in a safe zone closes
    // the overlay at once, so no step is needed before the check.
    hit();
    EXPECT_FALSE(open()) << "closed at once in a safe zone";
}

TEST_F(Danger, AMaximumOfZeroCountsAsZeroAndNeitherOpensNorPulses) {
    // A maximum of zero or less gives 0 instead of a division.
    EXPECT_EQ(Panel_danger::hpPercent(50, 0), 0);
    EXPECT_EQ(Panel_danger::hpPercent(50, -5), 0);
    EXPECT_DOUBLE_EQ(Panel_danger::hpPercent(15, 100), 15);
    setHp(0, 0);
    hit();
    EXPECT_FALSE(open());
    // Even opened by name it shows no pulse.
    panels().open("Panel_danger", PanelEvent(Json::object()));
    frame();
    step(0.1);
    EXPECT_FALSE(open());
}

}  // namespace
