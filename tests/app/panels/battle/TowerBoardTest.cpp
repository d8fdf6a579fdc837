// The tower event's dice board in the running client under the stepped clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TowerFixture.h"
#include "engine/ui/ImageView.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/MyUtil.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// Drives the dice board with pushed data, taps and stepped time, then compares the requests, texts
// and effects that come out. The fixture's helpers turn recorded requests and list cells into
// plain strings. Data for a board already open arrive as a further "openPanel" push under the same
// name. Time adds up across helpers: `open` steps 0.5 s and `tapNow` steps 0.4 s before it taps,
// so both count towards the delays under test. `tapNow` also clears requests and notices, which
// leaves just what the tap and later steps caused.
constexpr const char* kPanel = "Panel_zongyunta_board";
constexpr const char* kDefault = "activity.ZongYunTa.onPanelData";

class TowerBoard : public TowerScreenTest {
protected:
    // The requests of every entry as "entry payload".
    std::vector<std::string> requests() const {
        // Chosen by the panel's name in the payload and not by entry, so a request sent to a wrong
        // entry still appears and fails the comparison.
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.payload.find("Panel_zongyunta_board") != std::string::npos) out.push_back(r.entry + " " + r.payload);
        return out;
    }
    // No answer about the effect counts as not lit.
    bool lit() { return MyUtil::hasBinEffect(find(kPanel, "btn_go")).value_or(false); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        // Hidden cells are passed over, so a row kept in the list but not shown does not count as
        // an award line.
        for (Widget* c : cells(kPanel, "list_award"))
            if (c->isVisible())
                out.push_back(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(c, "txt_desp2"))->getString() + "|" +
                              dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(c, "txt_desp4"))->getString());
        return out;
    }
};

TEST_F(TowerBoard, RequestsGoToTheEntryFixedWhenTheBoardIsBuilt) {
    // The first case names no entry and must fall back to kDefault; its face is whatever a fresh
    // DicePass rolls first. The second brings its own entry, where the handler below answers with
    // 5.
    struct Case {
        Json data;
        std::string entry;
        int face;
    } cases[] = {{Json{{"title", "纵云塔"}}, kDefault, testserver::script::DicePass{}.roll()},
                 {Json{{"serverLua", "activity.TowerTwo.onPanelData"}}, "activity.TowerTwo.onPanelData", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        if (c.entry != kDefault)
            scripts().add(c.entry, "rollDice", [](const testserver::script::Request& r) {
                r.push("Panel_zongyunta_board", {{"cmd", "rollDice"}, {"dice", 5}});
            });
        open(kPanel, c.data);
        // Later data without the entry keeps it.
        push("openPanel", {{"name", kPanel}, {"event", {{"title", "又一轮"}}}});
        step(0.1);
        EXPECT_EQ(text("txt_title"), "又一轮");
        tapNow("btn_go");
        // Longer than the fixture's effect of 1 s, so the throw ends within this step and
        // "rollOver" follows "rollDice".
        step(1.2);
        EXPECT_EQ(requests(), (std::vector<std::string>{c.entry + R"( {"cmd":"rollDice","src":"Panel_zongyunta_board"})",
                                                        c.entry + R"( {"cmd":"rollOver","src":"Panel_zongyunta_board"})"}));
        EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find(kPanel, "sp_touzi"))->getPicture().name(),
                  "incrementalpic/img_touzi" + std::to_string(c.face) + ".png");
        // The die keeps its layout scale.
        EXPECT_FLOAT_EQ(find(kPanel, "sp_touzi")->getScale(), 1.0f);
        // The entry is fixed when the board is built, so the next case needs a new board; one left
        // open would keep this case's entry.
        panels().close(kPanel);
        step(0.5);
    }
}

TEST_F(TowerBoard, ATapWhileTheDieTurnsGivesTheNoticeAndWaits) {
    open(kPanel);
    // The throw is started by a push and not by a tap, so it leaves no "rollDice" of its own among
    // the requests.
    push(kPanel, {{"cmd", "rollDice"}, {"dice", 2}});
    tapNow("btn_go");
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"请等本次骰子转完!"});
    // The button ignores touches for 0.3 s, keeping its look.
    Widget* go = find(kPanel, "btn_go");
    // Both halves matter: touches are off, yet the button must not turn dim.
    EXPECT_FALSE(go->isTouchEnabled());
    EXPECT_TRUE(go->isBright());
    step(0.35);
    EXPECT_TRUE(go->isTouchEnabled());
    // After the throw (sending "rollOver") the button waits 0.3 s again, then throws.
    step(0.3);
    // The throw began at the push: 0.4 s in tapNow, then 0.35 and 0.3 make 1.05 s, just past the
    // effect's 1 s. The wait seen here is therefore the second one, as the first was over at the
    // check before.
    EXPECT_FALSE(go->isTouchEnabled());
    step(0.35);
    EXPECT_TRUE(go->isTouchEnabled());
    tapNow("btn_go");
    EXPECT_EQ(requests(), std::vector<std::string>{std::string(kDefault) + R"( {"cmd":"rollDice","src":"Panel_zongyunta_board"})"});
}

TEST_F(TowerBoard, TitlesAndAwardLinesComeWithTheData) {
    // Floors and rewards come both as numbers and as texts, and both kinds must read the same in
    // the lines.
    open(kPanel, {{"titleText", "开始掷骰"},
                  {"title", "纵云塔活动"},
                  {"awards", Json::array({{{"ceng", 5}, {"mon", "100元宝"}}, {{"ceng", "10"}, {"mon", 300}}})}});
    EXPECT_EQ(text("btn_go"), "开始掷骰");
    EXPECT_EQ(text("txt_title"), "纵云塔活动");
    EXPECT_EQ(lines(), (std::vector<std::string>{"5|100元宝", "10|300"}));
    // The four texts of a line stand side by side, left to right.
    Widget* line = cells(kPanel, "list_award").front();
    // Starts below zero so that the first text may stand at the very left edge; the 0.01 below
    // allows for float rounding.
    float right = -1;
    for (int k = 1; k <= 4; ++k) {
        Widget* t = Widget::seekWidgetByName(line, "txt_desp" + std::to_string(k));
        EXPECT_GE(t->getBoundingBox().minX(), right - 0.01f) << k;
        right = t->getBoundingBox().maxX();
    }
    // An empty list is data and clears the lines.
    push("openPanel", {{"name", kPanel}, {"event", {{"awards", Json::array()}}}});
    step(0.1);
    EXPECT_TRUE(lines().empty());
}

TEST_F(TowerBoard, TheHighlightComesTenSecondsAfterDataWithExitEff) {
    open(kPanel, {{"exitEff", 1}});
    // `open` has already stepped 0.5 s: 9.4 more make 9.9 s, and the next 0.2 make 10.1 s, on
    // either side of the ten seconds.
    step(9.4);
    EXPECT_FALSE(lit());
    step(0.2);
    EXPECT_TRUE(lit());
    EXPECT_EQ(effects->count("900046"), 1);
    EXPECT_FLOAT_EQ(find(kPanel, "btn_go")->getChildByName("__effect900046")->getScaleX(), 0.77f);
    // Data without it removes the highlight at once.
    push("openPanel", {{"name", kPanel}, {"event", {{"title", "x"}}}});
    step(0.1);
    EXPECT_FALSE(lit());

    // A highlight still pending is not cancelled by data without exitEff...
    push("openPanel", {{"name", kPanel}, {"event", {{"exitEff", 1}}}});
    step(5);
    push("openPanel", {{"name", kPanel}, {"event", {{"title", "y"}}}});
    // 5 + 4.8 = 9.8 s since the data with exitEff, then 10.1 s after the next step; the title push
    // in between must not move that moment.
    step(4.8);
    EXPECT_FALSE(lit());
    step(0.3);
    EXPECT_TRUE(lit());
    // ...but new data with exitEff starts its ten seconds again.
    push("openPanel", {{"name", kPanel}, {"event", {{"exitEff", 1}}}});
    step(6);
    push("openPanel", {{"name", kPanel}, {"event", {{"exitEff", 1}}}});
    // Twelve seconds after the first of the two pushes but six after the second, so a timer left
    // over from the first would show here. The last step brings the second to 10.2 s.
    step(6);
    EXPECT_FALSE(lit());
    step(4.2);
    EXPECT_TRUE(lit());
}

TEST_F(TowerBoard, TheEventEntryOpensTheBoardWithItsAwards) {
    // The test pushes no board data itself: the panel, its title and its four lines must all come
    // from the answer to "enter".
    items::sendScript(kDefault, {{"cmd", "enter"}});
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened(kPanel));
    EXPECT_EQ(text("txt_title"), "纵云塔");
    EXPECT_EQ(lines(), (std::vector<std::string>{"5|500元宝", "10|1000元宝", "15|1500元宝", "20|2000元宝"}));
}

}  // namespace
