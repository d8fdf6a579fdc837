// The controls of the growth lines that the red-dot paths and the guides name resolve on the open
// screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinesFixture.h"

namespace {

// Adds nothing to LinesScreenTest; it gives the test its own suite name.
class LinesTargets : public LinesScreenTest {};

TEST_F(LinesTargets, EveryNamedControlResolves) {
    // One push opens the gate for these keys before any screen is tried. Panel_gongxun and
    // Panel_explianzhi have no key here and are still expected to open.
    openGate({"Panel_huti", "Panel_blood", "Panel_dun", "Panel_wing", "Panel_wing_shenyou", "Panel_tumo", "Panel_tumo_lt"});
    struct Case {
        const char* open;  // the screen the player opens
        platform::Json data;
        std::vector<std::pair<const char*, const char*>> targets;  // panel, control
    };
    // A target may sit on another panel than the one opened: Panel_wing_jinjie and Panel_tumo_tmj
    // have to come up along with their parent screen.
    const std::vector<Case> cases = {
        {"Panel_huti", nullptr, {{"Panel_huti", "btn_shengxing"}, {"Panel_huti", "btn_close"}}},
        {"Panel_blood", nullptr, {{"Panel_blood", "btn_jinjie"}, {"Panel_blood", "btn_close"}}},
        {"Panel_dun", nullptr, {{"Panel_dun", "btn_jinjie"}, {"Panel_dun", "btn_close"}}},
        {"Panel_wing", nullptr,
         {{"Panel_wing", "tab_1"}, {"Panel_wing", "tab_2"}, {"Panel_wing", "btn_jinjie"}, {"Panel_wing", "btn_close"},
          {"Panel_wing_jinjie", "btn_startPeiyang"}, {"Panel_wing_jinjie", "btn_jinjie"}}},
        {"Panel_tumo", nullptr,
         {{"Panel_tumo", "tab_1"}, {"Panel_tumo", "tab_2"}, {"Panel_tumo", "btn_close"}, {"Panel_tumo_tmj", "guideBtn"}}},
        {"Panel_gongxun", nullptr, {{"Panel_gongxun", "btn_upgx"}}},
        {"Panel_explianzhi", nullptr, {{"Panel_explianzhi", "btn_lianzhi"}}},
    };
    for (const Case& c : cases) {
        open(c.open, c.data);
        // A screen that fails to open ends the test, as its controls could not resolve; a missing
        // control is reported and the loop goes on.
        ASSERT_TRUE(panels().isPanelOpened(c.open)) << c.open;
        for (const auto& [panel, control] : c.targets)
            EXPECT_NE(panels().getTargetNode(panel, control), nullptr) << panel << " " << control;
        panels().close(c.open, true);
        // The stepped second lets the close finish before the next screen opens.
        step(1);
    }
}

}  // namespace
