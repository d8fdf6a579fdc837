// Every path of the shipped red-dot table against the real screens: each screen a step names is
// opened through the real registry with its own layout, and each step must resolve to a control
// of it (a field of the screen's state or a direct child of its root; a step that picks a row
// must reach the list the rows are made in, since rows come from the server's data).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/manager/ServiceRecorders.h"
#include "app/screen/ScreenFixture.h"
#include "engine/Node.h"

namespace {

using J = platform::Json;

struct StepRef {
    int number;
    size_t step;  // from 1
    int alternative;  // from 1; 0 for a single step
    J node;
};

// A NodeSpec cut before its first row number: the part that the layout holds.
J layoutPart(const J& spec, bool& picksRow) {
    picksRow = false;
    if (!spec.is_array()) return spec;
    J out = J::array();
    for (size_t i = 0; i < spec.size(); ++i) {
        const J& s = spec[i];
        const bool number = s.is_number() || (s.is_string() && !s.get<std::string>().empty() &&
                                               s.get<std::string>().find_first_not_of("0123456789") == std::string::npos);
        if (i > 0 && number) {
            picksRow = true;
            break;
        }
        out.push_back(s);
    }
    return out;
}

std::string where(const StepRef& r, const std::string& panel) {
    std::string s = "red dot " + std::to_string(r.number) + " step " + std::to_string(r.step);
    if (r.alternative) s += " alternative " + std::to_string(r.alternative);
    return s + ": " + panel + " " + r.node.dump();
}

class RedPathsOnLayouts : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Every screen passes the gate: this check is about the layouts.
        gateToken = Session::current()->provided().provide<services::FunctionGate>(&gate);
    }
    void TearDown() override {
        gateToken.reset();
        ScreenTest::TearDown();
    }
    fwtest::GateRecorder gate;
    services::Provided::Token gateToken;
};

TEST_F(RedPathsOnLayouts, EveryStepOfEveryPathResolvesOnItsScreen) {
    // The steps of the shipped table by screen.
    std::map<std::string, std::vector<StepRef>> byPanel;
    const RedTable table = RedTable::load();
    size_t walkable = 0;
    for (const auto& [number, entry] : table.paths) {
        auto add = [&, number = number](const RedStep& s, size_t step, int alternative) {
            if (!s.panel.empty()) byPanel[s.panel].push_back({number, step, alternative, s.node});
        };
        for (size_t i = 0; i < entry.steps.size(); ++i) add(entry.steps[i], i + 1, 0);
        for (size_t a = 0; a < entry.group.size(); ++a) add(entry.group[a], entry.steps.size() + 1, int(a) + 1);
        // Number 58 names no screen and no control.
        walkable += number != 58;
    }
    ASSERT_GT(byPanel.size(), 30u) << "the table names the screens of its paths";
    std::set<int> checked;
    for (const auto& [panel, steps] : byPanel) {
        SCOPED_TRACE(panel);
        const bool layer = panels().isPanelOpened(panel);  // the main screen's layers stay open
        if (!layer) {
            if (!panels().open(panel)) {
                for (const StepRef& r : steps) ADD_FAILURE() << where(r, panel) << ": the screen does not open";
                continue;
            }
            step(0.1);
        }
        for (const StepRef& r : steps) {
            bool picksRow = false;
            const J part = layoutPart(r.node, picksRow);
            engine::Node* node = panels().getTargetNode(panel, part);
            if (!node) {
                ADD_FAILURE() << where(r, panel) << ": no field or child of that name on the screen";
                continue;
            }
            if (picksRow) {
                const std::string kind = node->getDescription();
                EXPECT_TRUE(kind == "ListView" || kind == "PageView")
                    << where(r, panel) << ": picks a row of " << part.dump() << ", which is a " << kind;
            }
            checked.insert(r.number);
        }
        if (!layer) {
            panels().close(panel, true);
            step(0.5);
        }
    }
    EXPECT_EQ(checked.size(), walkable) << "every path but the empty one was walked";
}

// The server's switch of the second god-of-wealth reward marks the top bar's welfare button and
// the second blessing button inside its box; the first keeps its flag.
TEST_F(RedPathsOnLayouts, AGroupAlternativeInsideABoxGetsItsDot) {
    ASSERT_NE(panels().open("Panel_fuli_caishen"), nullptr);
    step(0.1);
    push("RedNodeManager", {{"cmd", "redData"}, {"data", J::array({{{"index", 12}, {"vis", {{"2", true}}}}})}});
    auto dotted = [&](const char* panel, const char* name) {
        engine::ui::Widget* w = find(panel, name);
        return w && w->getChildByName(RedNodeManager::kDotName) != nullptr;
    };
    EXPECT_TRUE(dotted("minitop", "btn_fuli"));
    EXPECT_TRUE(dotted("Panel_fuli_caishen", "btn_qf2"));
    EXPECT_FALSE(dotted("Panel_fuli_caishen", "btn_qf1"));
    push("RedNodeManager", {{"cmd", "redData"}, {"data", J::array({{{"index", 12}, {"vis", {{"1", true}, {"2", false}}}}})}});
    EXPECT_TRUE(dotted("Panel_fuli_caishen", "btn_qf1"));
    EXPECT_FALSE(dotted("Panel_fuli_caishen", "btn_qf2"));
}

}  // namespace
