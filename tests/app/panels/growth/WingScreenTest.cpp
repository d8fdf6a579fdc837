// The wing window, its advancement with the automatic mode under the stepped clock, and its
// blessing, answered by the test server's lines area.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinesFixture.h"
#include "app/core/CString.h"
#include "app/panels/growth/Panel_wing.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/CheckBox.h"

using engine::ui::Widget;
using platform::Json;

namespace {

constexpr const char* kWing = "newgui.PanelWing.onPanelData";

class WingScreen : public LinesScreenTest {
protected:
    void SetUp() override {
        LinesScreenTest::SetUp();
        openGate({"Panel_wing", "Panel_wing_shenyou"});
    }
    Panel_wing_jinjie* jinjie() { return dynamic_cast<Panel_wing_jinjie*>(panels().getPanelByName("Panel_wing_jinjie")); }
    size_t autoSteps() const { return sent(kWing, "autoPeiyangWing").size(); }
    void tickAutoBuy(bool on) { dynamic_cast<engine::ui::CheckBox*>(find("Panel_wing_jinjie", "ckbox_autobuy"))->setSelected(on); }
    // The window opened on a wing that is already active (stage 1, no stars).
    void openActive(int feathers) {
        ledger().wing = {1, 0, 0};
        ledger().feathers = feathers;
        open("Panel_wing");
        ASSERT_TRUE(panels().isPanelOpened("Panel_wing_jinjie"));
    }
    std::string autoTitle() { return text("btn_autoPeiyang"); }
    const std::string idle{CString::str_auto_peiyang}, running{CString::str_click_to_stop};
};

TEST_F(WingScreen, StageZeroActivatesThenCultivatesAndAdvances) {
    ledger().feathers = 10;
    open("Panel_wing");
    ASSERT_TRUE(panels().isPanelOpened("Panel_wing_jinjie"));
    EXPECT_TRUE(highlighted("tab_1"));
    EXPECT_EQ(sent(kWing, "onOpen"), std::vector<Json>{Json({{"cmd", "onOpen"}, {"src", "Panel_wing_jinjie"}})});
    // Only the stage button, titled with two blanks; the guides' btn_jinjie of the window is it.
    EXPECT_TRUE(shown("btn_jinjie"));
    EXPECT_FALSE(shown("btn_startPeiyang"));
    EXPECT_FALSE(shown("btn_autoPeiyang"));
    EXPECT_EQ(text("btn_jinjie"), "激  活");
    EXPECT_EQ(panels().getTargetNode("Panel_wing", "btn_jinjie"), find("Panel_wing_jinjie", "btn_jinjie"));
    tap("btn_jinjie");
    EXPECT_EQ(sent(kWing, "jihuo").size(), 1u);
    step(0.5);
    EXPECT_TRUE(shown("btn_startPeiyang"));
    EXPECT_TRUE(shown("btn_autoPeiyang"));
    EXPECT_FALSE(shown("btn_jinjie"));
    EXPECT_EQ(text("btn_startPeiyang"), "开始培养");
    // Three feathers fill the bar and add a star; the server's star count reaches ten.
    ledger().wing.star = 9;
    for (int k = 0; k < 3; ++k) {
        tap("btn_startPeiyang");
        step(0.5);
    }
    EXPECT_EQ(sent(kWing, "peiyangWing").size(), 3u);
    EXPECT_EQ(sent(kWing, "peiyangWing").front(), Json({{"cmd", "peiyangWing"}, {"src", "Panel_wing_jinjie"}, {"autoBuy", false}}));
    EXPECT_EQ(ledger().wing.star, 10);
    EXPECT_TRUE(shown("btn_jinjie"));
    EXPECT_TRUE(bright("btn_jinjie"));
    EXPECT_FALSE(shown("btn_startPeiyang"));
    EXPECT_EQ(text("btn_startPeiyang"), "翅膀进阶");
    // At ten stars the stage button advances: it cultivates, never "jihuo" again.
    clearScriptRequests();
    tap("btn_jinjie");
    step(0.5);
    EXPECT_TRUE(sent(kWing, "jihuo").empty());
    EXPECT_EQ(sent(kWing, "peiyangWing").size(), 1u);
    EXPECT_EQ(ledger().wing.jie, 2);
}

TEST_F(WingScreen, TopStageIsDimButStillSends) {
    ledger().wing = {10, 10, 0};
    ledger().feathers = 2;
    open("Panel_wing");
    EXPECT_TRUE(shown("btn_jinjie"));
    EXPECT_FALSE(bright("btn_jinjie"));
    clearScriptRequests();
    tap("btn_jinjie");
    EXPECT_EQ(sent(kWing, "peiyangWing").size(), 1u);
    step(0.5);
    EXPECT_FALSE(bright("btn_jinjie")) << "the lock's end keeps the dim look of the top";
}

TEST_F(WingScreen, LackingFeathersAsksForTheirSourceInsteadOfSending) {
    openActive(0);
    clearScriptRequests();
    tap("btn_startPeiyang");
    step(0.1);
    EXPECT_TRUE(sent(kWing, "peiyangWing").empty());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "羽毛不足，需要1个");
    EXPECT_EQ(sent("newgui.ItemSource.onPanelData", "alert"),
              std::vector<Json>{Json({{"cmd", "alert"}, {"mType", "yumao"}, {"itemName", "羽毛"}, {"itemToBuy", "羽毛"}})});
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_item_source"));
    tap("btn_autoPeiyang");
    EXPECT_EQ(autoTitle(), idle);
    EXPECT_EQ(autoSteps(), 0u);
}

TEST_F(WingScreen, AutomaticModeRunsUntilTheFeathersAreUsedUp) {
    openActive(4);
    EXPECT_EQ(autoTitle(), idle);
    tap("btn_autoPeiyang");
    EXPECT_EQ(autoTitle(), running);
    EXPECT_EQ(autoSteps(), 1u);
    // Each echo schedules the next step half a second later, never sooner.
    step(0.2);
    EXPECT_TRUE(jinjie()->stepWaiting());
    step(0.2);
    EXPECT_EQ(autoSteps(), 1u);
    step(0.2);
    EXPECT_EQ(autoSteps(), 2u);
    step(3);
    // Four feathers, four steps: the fourth reply shows the shortage and stops the mode, and
    // its echo schedules nothing.
    EXPECT_EQ(autoSteps(), 4u);
    EXPECT_EQ(ledger().feathers, 0);
    EXPECT_EQ(autoTitle(), idle);
    EXPECT_FALSE(jinjie()->stepWaiting());
    EXPECT_EQ(ledger().wing.star, 1);
}

TEST_F(WingScreen, AutomaticModeStopConditions) {
    struct Case {
        const char* what;
        std::function<void()> stop;
        size_t stepsAfter;  // automatic requests sent in all, a second after the stop
    };
    const Case cases[] = {
        // A stop during the wait lets that step out (only the start button cancels it); its echo
        // schedules nothing.
        {"tap while waiting", [this] { tap("btn_autoPeiyang"); }, 2},
        {"the start button", [this] { tap("btn_startPeiyang"); }, 1},
        {"a full bar", [this] {
             push("Panel_wing_jinjie", {{"cmd", "getPeiyangData"}, {"exp", 30}, {"totalExp", 30}});
         }, 2},
        {"lacking items without auto-buy", [this] {
             push("Panel_wing_jinjie", {{"cmd", "getPeiyangData"}, {"exp", 10}, {"totalExp", 30}, {"need", {{"name", "羽毛"}, {"num", 1}, {"has", 0}}}});
         }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openActive(20);
        tap("btn_autoPeiyang");
        step(0.1);
        ASSERT_TRUE(jinjie()->stepWaiting());
        c.stop();
        EXPECT_EQ(autoTitle(), idle);
        step(1);
        EXPECT_EQ(autoSteps(), c.stepsAfter);
        EXPECT_FALSE(jinjie()->stepWaiting());
        panels().close("Panel_wing", true);
        step(1);
    }
}

TEST_F(WingScreen, AutoBuyStartsWithoutFeathersAndUntickingStopsAtTheShortage) {
    openActive(0);
    ledger().vcoin = 100;
    tickAutoBuy(true);
    tap("btn_autoPeiyang");
    EXPECT_EQ(sent(kWing, "autoPeiyangWing").front(), Json({{"cmd", "autoPeiyangWing"}, {"src", "Panel_wing_jinjie"}, {"autoBuy", true}}));
    EXPECT_EQ(autoTitle(), running);
    step(0.1);
    // Unticked while running: the next step still goes out, without auto-buy, and the shortage stops it.
    tickAutoBuy(false);
    step(0.6);
    EXPECT_EQ(sent(kWing, "autoPeiyangWing").back()["autoBuy"], false);
    step(0.1);
    EXPECT_EQ(autoTitle(), idle);
    step(1);
    EXPECT_EQ(autoSteps(), 2u);
}

TEST_F(WingScreen, ItemGainsAskForCultivationData) {
    openActive(3);
    clearScriptRequests();
    deliver(testserver::state::itemChange({.pos = 4, .type = 6001, .number = 2, .showFlag = 2}));
    deliver(testserver::state::itemChange({.pos = 4, .type = 6001, .number = 1, .showFlag = 0}));
    step(0.1);
    EXPECT_EQ(sent(kWing, "getPeiyangData").size(), 1u);
}

TEST_F(WingScreen, BlessingTabIsRefusedWhileItsFeatureIsShut) {
    push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_wing_shenyou", {{"op", 0}, {"lv", 1}, {"init", 1}}}}}});
    open("Panel_wing", {{"tab", 2}});
    EXPECT_TRUE(panels().isPanelOpened("Panel_wing"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_wing_shenyou"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_wing_jinjie"));
}

TEST_F(WingScreen, BlessingPartsTextsAndLevelUp) {
    ledger().feathers = 6;
    ledger().wing = {3, 0, 0};
    open("Panel_wing", {{"tab", 2}});
    ASSERT_TRUE(panels().isPanelOpened("Panel_wing_shenyou"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_wing_jinjie"));
    const std::vector<Json> parts = sent(kWing, "getShenYouData");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]["ind"], 1);
    EXPECT_EQ(textOf(child(find("Panel_wing_shenyou", "box_1"), "txt_lv")), "Lv.1");
    EXPECT_EQ(textOf(child(find("Panel_wing_shenyou", "box_1"), "txt_num")), "10-20");
    auto* shenyou = dynamic_cast<Panel_wing_shenyou*>(panels().getPanelByName("Panel_wing_shenyou"));
    EXPECT_EQ(shenyou->thresholdLine()->getString(),
              "全身神佑<font color='#00FF00'>+5</font>，翅膀总属性将提升<font color='#00FF00'>5%</font>");
    // Part 1 in detail: the level, the next bonus and a cost within reach.
    EXPECT_EQ(text("txt_num_add"), "(20-40↑)");
    EXPECT_EQ(text("txt_yuanbao"), "元宝");
    // Every tap on a part asks, also on the part already shown; the level-up names the part.
    tap(child(find("Panel_wing_shenyou", "box_3"), "tab"));
    tap(child(find("Panel_wing_shenyou", "box_3"), "tab"));
    step(0.5);
    EXPECT_EQ(sent(kWing, "getShenYouData").size(), 3u);
    EXPECT_EQ(shenyou->selectedPart(), 3);
    clearScriptRequests();
    tap("btn_shengji");
    EXPECT_EQ(sent(kWing, "syShengji"), std::vector<Json>{Json({{"cmd", "syShengji"}, {"src", "Panel_wing_shenyou"}, {"ind", 3}, {"useVcoin", false}})});
    step(0.5);
    EXPECT_EQ(ledger().blessing[3], 1);
    EXPECT_EQ(textOf(child(find("Panel_wing_shenyou", "box_detail"), "txt_lv")), "(Lv.1)");
    EXPECT_EQ(textOf(child(find("Panel_wing_shenyou", "box_3"), "txt_lv")), "Lv.0") << "the part box keeps its own text";
    // A part at its top shows "(已满级)" whatever comes next.
    push("Panel_wing_shenyou", {{"cmd", "shenYouData"}, {"ind", 3},
                                {"syInfo", {{"lv", 5}, {"maxLv", 5}, {"attName", "攻击"}, {"add", 50}}}, {"syInfoNext", {{"add", 60}}}});
    EXPECT_EQ(text("txt_num_add"), "(已满级)");
    // Switching to advancement closes the blessing.
    tap("tab_1");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_wing_jinjie"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_wing_shenyou"));
}

TEST_F(WingScreen, BlessingCostColoursAndTheBonusBox) {
    open("Panel_wing", {{"tab", 2}});
    setMoney(0, 0, 30, 0);
    push("Panel_wing_shenyou", {{"cmd", "shenYouData"}, {"ind", 2},
                                {"syInfo", {{"lv", 1}, {"maxLv", 5}, {"attName", "防御"}, {"add", 5}}},
                                {"needInfo", {{"needs", Json::array({{{"name", "羽毛"}, {"num", 2}}, {{"name", "金羽"}, {"num", 5}}})}}},
                                {"bagNum", Json::array({3, 1})},
                                {"needVcoin", 50}});
    EXPECT_EQ(text("txt_yuanbao"), "50元宝");
    EXPECT_EQ(colour("txt_yuanbao"), (engine::Color3B{255, 0, 0}));
    EXPECT_FALSE(shown("box_jiacheng"));
    tap("txt_chakan");
    EXPECT_TRUE(shown("box_jiacheng"));
    tap("btn_shengji");
    EXPECT_FALSE(shown("box_jiacheng")) << "a tap elsewhere hides the bonus box";
}

}  // namespace
