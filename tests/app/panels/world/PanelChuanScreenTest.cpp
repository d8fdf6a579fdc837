// The teleporter's destination lists: filled from the open event, a tap asks for the place.
#include "../../screen/ScreenFixture.h"

#include "app/manager/LayerManager.h"
#include "app/panels/world/Panel_chuan.h"
#include "engine/ui/Button.h"

using J = platform::Json;
using screentest::ScreenTest;

namespace {

// Opens the teleporter panel with three lists in the event, reads the buttons built from them and
// checks the request each tap sends. The helper collects a list's visible buttons depth first, so
// an index into its result is the entry's place in the list. A tap leaves the panel open, which
// lets one opening serve two requests. The title rules are then checked directly, without a
// screen.
struct ChuanTest : ScreenTest {
    std::vector<engine::ui::Button*> cells(const char* list) {
        std::vector<engine::ui::Button*> out;
        // The lambda calls itself, so it needs a named std::function captured by reference. A
        // hidden button is left out, but its children are still visited.
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            for (auto& c : n->getChildren()) {
                if (auto* b = dynamic_cast<engine::ui::Button*>(c.get()); b && b->isVisible()) out.push_back(b);
                walk(c.get());
            }
        };
        walk(find(list));
        return out;
    }
};

TEST_F(ChuanTest, ListsTitlesAndRequests) {
    // The notes come in three forms: empty, filled and absent. The last list is empty and must
    // give no buttons.
    J result = {{"maps", {{{"map", "新手村"}, {"desp", ""}}, {{"map", "比奇城"}, {"desp", "安全"}}}},
                {"mapd", {{{"map", "地宫一层"}}, {{"map", "地宫二层"}}, {{"map", "地宫三层"}, {"desp", "40级"}}}},
                {"mapp", J::array()}};
    push("openPanel", {{"name", "Panel_chuan"}, {"event", {{"result", result}}}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened("Panel_chuan"));
    auto safe = cells("list_safe");
    ASSERT_EQ(safe.size(), 2u);
    EXPECT_EQ(safe[0]->getTitleText(), "新手村") << "an empty note shows the place alone";
    EXPECT_EQ(safe[1]->getTitleText(), "比奇城·安全");
    auto dungeons = cells("list_digong");
    ASSERT_EQ(dungeons.size(), 3u);
    EXPECT_EQ(dungeons[2]->getTitleText(), "地宫三层·40级");
    EXPECT_TRUE(cells("list_teshu").empty());
    tap(dungeons[2]);
    step(0.2);
    auto sent = scriptsTo(Panel_chuan::kScript);
    ASSERT_EQ(sent.size(), 1u);
    // The index sent counts from 1, so dungeons[2] asks for 3.
    EXPECT_EQ(sent[0], (J{{"actionid", "reqGotoMapd"}, {"index", 3}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_chuan")) << "the server decides what follows";
    tap(safe[0]);
    step(0.2);
    sent = scriptsTo(Panel_chuan::kScript);
    // Requests accumulate, so the second tap's is at position 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (J{{"actionid", "reqGotoMaps"}, {"index", 1}}));
}

TEST(ChuanRules, EntryTitles) {
    EXPECT_EQ(Panel_chuan::entryTitle({{"map", "盟重"}, {"desp", "危险"}}), "盟重·危险");
    EXPECT_EQ(Panel_chuan::entryTitle({{"map", "盟重"}}), "盟重");
    // A note that is not a string is ignored, and an entry that is not an object gives an empty
    // title.
    EXPECT_EQ(Panel_chuan::entryTitle({{"map", "盟重"}, {"desp", 3}}), "盟重");
    EXPECT_EQ(Panel_chuan::entryTitle("x"), "");
}

}  // namespace
