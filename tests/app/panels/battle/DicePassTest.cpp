// The dice pass in the running client under the stepped clock, answered by the test server's
// tower area (a seeded die) or by pushes of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TowerFixture.h"
#include "engine/ui/ImageView.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/GuideManager.h"
#include "app/services/RedDots.h"
#include "app/session/Session.h"
#include "app/services/PanelFramework.h"

using engine::ui::Widget;
using platform::Json;

namespace {

constexpr const char* kEntry = testserver::script::kTianguanEntry;
constexpr const char* kPanel = "Panel_tianguan";

// Each test brings the panel to a state with push() or a tap, then reads its widgets. A pushed
// reply takes effect at once, while walks, counts and rising texts move on only through step(), so
// the steps chosen in a test are its exact timings.
class DicePass : public TowerScreenTest {
protected:
    // A test may call this more than once. An open panel is closed first and given half a second
    // to go, so that position, experience and titles start over.
    void openPass() {
        if (panels().isPanelOpened(kPanel)) {
            panels().close(kPanel);
            step(0.5);
        }
        // Not the first run of the day: no guide over the buttons.
        testserver::script::dicePass(scripts(), 0).lun = 2;
        open(kPanel);
        // The request sent by the opening itself is dropped, so that actions() later holds what
        // the test's own taps caused.
        clearScriptRequests();
    }
    // The cells shown, in order.
    std::vector<int> trail() const {
        // All fifty cell names are probed instead of stopping at the first hidden one, so a gap in
        // the track makes the comparison with cells() fail.
        std::vector<int> out;
        for (int c = 1; c <= 50; ++c)
            if (shown("img_tpos" + std::to_string(c))) out.push_back(c);
        return out;
    }
    // Both ends are included: cells(3, 5) is {3, 4, 5}, and a start above the end gives an empty
    // list.
    static std::vector<int> cells(int from, int to) {
        std::vector<int> out;
        for (int c = from; c <= to; ++c) out.push_back(c);
        return out;
    }
    // The cell the marker stands 16 above, or 0.
    int markerCell() const {
        // A missing or hidden marker gives 0, a visible one that stands over no cell gives -1. The
        // cell itself may be hidden: the clearing test finds the marker at 3 while no cell is
        // shown.
        Widget* m = find(kPanel, "img_cpos");
        if (!m || !m->isVisible()) return 0;
        for (int c = 1; c <= 50; ++c) {
            Widget* w = find(kPanel, "img_tpos" + std::to_string(c));
            if (w && w->getPosition() + engine::Vec2{0, 16} == m->getPosition()) return c;
        }
        return -1;
    }
    // The rising copies of the experience text.
    std::vector<Widget*> flying() {
        // Only direct children of the panel's root are looked at; the copies are told from the
        // original text by their name.
        std::vector<Widget*> out;
        if (Node* root = panels().getWidgetByName(kPanel))
            for (const auto& c : root->getChildren())
                if (c->getName() == "txt_flyexp_copy") out.push_back(static_cast<Widget*>(c.get()));
        return out;
    }
    // Exactly one copy gives its text. Any other number comes back in brackets, such as <0> or
    // <2>, so a failed comparison tells how many there were.
    std::string flyText() {
        auto f = flying();
        return f.size() == 1 ? dynamic_cast<engine::ui::Text*>(f[0])->getString() : "<" + std::to_string(f.size()) + ">";
    }
    // A missing flag is a case of its own, the one that walks, so it is left out of the reply
    // instead of being sent as 0. With the defaults the gain is 3000 - 0 = 3000.
    static Json track(int pos, std::optional<int> flag, long long cexp = 3000, long long lastexp = 0) {
        Json f{{"cmd", "fresh"}, {"tmc", 2}, {"tmt", 1}, {"pos", pos}, {"cexp", cexp}, {"lastexp", lastexp}};
        if (flag) f["flag"] = *flag;
        return f;
    }
    // Whole requests are compared as text, so a field too many fails a test just as a wrong value
    // does.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const Json& j : sent(kEntry)) out.push_back(j.dump());
        return out;
    }
    services::RedDots* dots() { return Session::current()->layerManager()->redDotService(); }
    // The dot is looked up by the button's node in the red dot service of the current session, not
    // by searching the panel for a picture.
    bool endDot() { return dots()->hasRedNode(engine::NodeRef(find(kPanel, "btn_endguan"))) != nullptr; }
    using Node = engine::Node;
};

TEST_F(DicePass, OpeningAsksFreshAtOnceAndStartsTheGuideTheReplyNames) {
    // Opened directly, because openPass() would set a later run, which brings no guide, and would
    // drop the request checked here.
    open(kPanel);
    const std::vector<Json> asked = sent(kEntry);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().dump(), R"({"actionid":"fresh","flag":0})");
    // The area's first reply of the day names the guide of the roll button.
    GuideManager& guides = FrameworkModule::current()->guides();
    const auto& queued = guides.queue();
    // The guide may have started already or still wait in the queue; either proves that the reply
    // was followed.
    EXPECT_TRUE(guides.curGuide() == "tianguan" || std::find(queued.begin(), queued.end(), "tianguan") != queued.end());
    EXPECT_TRUE(trail().empty());
    EXPECT_EQ(text("txt_remlun"), "今日剩余 3/3 轮");
    EXPECT_TRUE(shown("btn_touzi"));
    EXPECT_EQ(text("txt_remtime"), "剩余10/10次");
}

TEST_F(DicePass, WithoutFlagTheMarkerWalksACellEveryFifthOfASecond) {
    openPass();
    push(kPanel, track(7, std::nullopt));
    // The first cell appears with the push itself, before any time has passed.
    EXPECT_EQ(trail(), cells(1, 1));
    EXPECT_EQ(markerCell(), 1);
    EXPECT_EQ(text("txt_top"), "天关2层");
    // The extra hundredth carries the clock over the 0.2 s mark. After 1.01 s five moves are done,
    // 1 + 5 = 6, and after 1.21 s the sixth reaches 7.
    step(0.21);
    EXPECT_EQ(trail(), cells(1, 2));
    step(0.8);
    EXPECT_EQ(trail(), cells(1, 6));
    // The experience changes only once the last cell is reached.
    EXPECT_EQ(text("txt_curexp"), "0");
    EXPECT_TRUE(flying().empty());
    step(0.2);
    EXPECT_EQ(trail(), cells(1, 7));
    EXPECT_EQ(markerCell(), 7);
    EXPECT_EQ(text("txt_curexp"), "3000");
    EXPECT_EQ(flyText(), "+3000");
    // Time for five more moves adds no cell, so the walk has stopped at its target.
    step(1);
    EXPECT_EQ(trail(), cells(1, 7));
}

TEST_F(DicePass, AFlagPlacesAtOnceAndSaysWhatBecomesOfTheExperience) {
    struct Case {
        int flag;
        const char* exp;
    } cases[] = {{0, "3000"}, {1, "0"}, {7, "3000"}};
    // The panel is opened anew for each flag, otherwise the 3000 of one case could be read in the
    // next. Flag 1 shows 0 although the reply says 3000, and no flag lets a gain rise.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        openPass();
        push(kPanel, track(7, c.flag));
        EXPECT_EQ(trail(), cells(1, 7));
        EXPECT_EQ(markerCell(), 7);
        EXPECT_EQ(text("txt_curexp"), c.exp);
        EXPECT_TRUE(flying().empty());
        panels().close(kPanel);
        step(0.5);
    }
}

TEST_F(DicePass, FlagTwoClearsTheTrackAndBossesBeforeTheNewPosition) {
    openPass();
    Json f = track(12, 0);
    // A boss button needs its field at 0 and a position far enough along; at 12 the first one has
    // both.
    for (int k = 1; k <= 5; ++k) f["boss" + std::to_string(k)] = 0;
    push(kPanel, f);
    ASSERT_EQ(trail(), cells(1, 12));
    ASSERT_TRUE(shown("btn_tztg1"));
    Json again = track(3, 2);
    push(kPanel, again);
    // Cells from the old position on are shown; the new one lies behind it.
    EXPECT_TRUE(trail().empty());
    EXPECT_FALSE(shown("btn_tztg1"));
    EXPECT_EQ(markerCell(), 3);
    // The next walk shows the cells from its start.
    push(kPanel, track(5, std::nullopt, 4000, 3000));
    // The marker stands at 3, so the cells 3, 4 and 5 come at 0, 0.2 and 0.4 s. Cells 1 and 2 stay
    // hidden, as the clearing took them away.
    step(1);
    EXPECT_EQ(trail(), cells(3, 5));
    // A clearing reply ends a walk still running, also without a position.
    push(kPanel, track(9, std::nullopt, 5000, 4000));
    step(0.25);
    // A quarter of a second allows one move from 5 to 6, which leaves three moves open for the
    // clearing to cut off.
    ASSERT_EQ(trail(), cells(3, 6));
    push(kPanel, {{"cmd", "fresh"}, {"flag", 2}});
    // Were the walk still alive, it would show 7, 8 and 9 within this second.
    step(1);
    EXPECT_TRUE(trail().empty());
}

TEST_F(DicePass, ExperienceAboveTenThousandCountsInTenThousandsAndTheGainRises) {
    openPass();
    // Flag 0 sets the starting figure without a walk or a rising text.
    push(kPanel, track(1, 0, 8000));
    ASSERT_EQ(text("txt_curexp"), "8000");
    push(kPanel, track(2, std::nullopt, 30000, 8000));
    // The walk from 1 to 2 takes 0.2 s, and the old figure stands until it ends.
    EXPECT_EQ(text("txt_curexp"), "8000");
    step(0.21);
    // Counting from 0万 up.
    const std::string first = text("txt_curexp");
    // The count has only just begun, so either of the first two whole steps is accepted, whichever
    // the frame has reached.
    EXPECT_TRUE(first == "0万" || first == "1万") << first;
    // The gain is 30000 - 8000 = 22000, cut to whole ten thousands, hence 2 and not 2.2.
    EXPECT_EQ(flyText(), "+2万");
    Widget* fly = flying().front();
    const float startY = fly->getPositionY();
    // About half of the 1.5 s: the figure must be between its ends and the copy above where it was
    // first seen.
    step(0.75);
    const std::string midway = text("txt_curexp");
    EXPECT_TRUE(midway == "1万" || midway == "2万") << midway;
    EXPECT_GT(fly->getPositionY(), startY);
    step(0.8);
    EXPECT_EQ(text("txt_curexp"), "3万");
    // Risen 120 in 1.5 s, then gone.
    EXPECT_TRUE(flying().empty());

    push(kPanel, track(3, std::nullopt, 9000, 3000));
    step(0.21);
    // Below ten thousand the figure is set at once, without counting. The gain is taken from the
    // reply's own lastexp, 9000 - 3000 = 6000, and not from the 30000 shown before.
    EXPECT_EQ(text("txt_curexp"), "9000");
    EXPECT_EQ(flyText(), "+6000");
    // A gain of nothing rises nothing; a position below 1 shows no cell and no rising text.
    step(2);
    push(kPanel, track(3, std::nullopt, 9000, 9000));
    EXPECT_TRUE(flying().empty());
    push(kPanel, track(0, std::nullopt, 12000, 9000));
    step(1.6);
    // Position 0 still brings the experience up to date, 12000 cut to 1万, while the marker stays
    // on cell 3.
    EXPECT_EQ(text("txt_curexp"), "1万");
    EXPECT_TRUE(flying().empty());
    EXPECT_EQ(markerCell(), 3);
}

TEST_F(DicePass, RunsLeftFollowLun) {
    openPass();
    // The run under way counts as left, so the figure is 3 - lun + 1: 3 for the first run and 1
    // for the third.
    for (auto [lun, words] : {std::pair{1, "今日剩余 3/3 轮"}, std::pair{3, "今日剩余 1/3 轮"}}) {
        push(kPanel, {{"cmd", "fresh"}, {"lun", lun}});
        EXPECT_EQ(text("txt_remlun"), words);
    }
}

TEST_F(DicePass, TheStateShowsItsControlsTextsAndTitles) {
    openPass();
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 3}, {"state", 0}});
    for (const char* on : {"txt_info", "btn_touzi", "txt_remtime", "btn_endguan", "sp_touzi"}) EXPECT_TRUE(shown(on)) << on;
    for (const char* off : {"btn_buytime", "box_get"}) EXPECT_FALSE(shown(off)) << off;
    EXPECT_EQ(text("txt_remtime"), "剩余3/10次");
    EXPECT_EQ(text("btn_touzi"), "掷骰子");
    // Standing on cell 50 changes the title of the roll button to the claim of the reward, though
    // the state is still 0.
    Json atEnd = track(50, 0);
    atEnd["state"] = 0;
    push(kPanel, atEnd);
    EXPECT_EQ(text("btn_touzi"), "领取奖励");
    // Whatever its title the button rolls.
    tapNow("btn_touzi");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"touzi"})"});

    // Opened anew, because the position 50 from above would give the buy button its claim title as
    // well.
    openPass();
    // In state 1 the number of rolls picks the title: with none the button offers to buy one, with
    // one it rolls, and only then does the end button carry a dot.
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 0}, {"state", 1}, {"needbind", 20}, {"needvcoin", 0}});
    for (const char* on : {"txt_info", "txt_remtime", "btn_endguan", "btn_buytime", "sp_touzi"}) EXPECT_TRUE(shown(on)) << on;
    for (const char* off : {"btn_touzi", "box_get"}) EXPECT_FALSE(shown(off)) << off;
    EXPECT_EQ(text("txt_remtime"), "需要20绑定元宝");
    EXPECT_EQ(text("btn_buytime"), "购买一次");
    EXPECT_FALSE(endDot());
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 1}, {"state", 1}, {"needbind", 20}, {"needvcoin", 50}});
    // Both prices are above zero here, and needvcoin is the one shown: 50, not the bound 20.
    EXPECT_EQ(text("txt_remtime"), "需要50元宝");
    EXPECT_EQ(text("btn_buytime"), "掷骰子");
    EXPECT_TRUE(endDot());
    // Neither price: the text keeps its words; any state removes the dot first.
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 1}, {"state", 1}, {"needbind", 0}, {"needvcoin", 0}});
    EXPECT_EQ(text("txt_remtime"), "需要50元宝");
    EXPECT_FALSE(endDot());
    Json last = track(50, 0);
    // The position fields of track() stay and the state fields are added. At cell 50 the price
    // text is emptied although needbind is 20.
    last.update(Json{{"touzi", 0}, {"state", 1}, {"needbind", 20}, {"needvcoin", 0}});
    push(kPanel, last);
    EXPECT_EQ(text("btn_buytime"), "领取奖励");
    EXPECT_EQ(text("txt_remtime"), "");
    tapNow("btn_buytime");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"buytouzi"})"});

    push(kPanel, {{"cmd", "fresh"}, {"state", 2}, {"cexp", 4000}, {"vip", 5}});
    EXPECT_TRUE(shown("box_get"));
    for (const char* off : {"txt_info", "btn_touzi", "txt_remtime", "btn_endguan", "btn_buytime", "sp_touzi"})
        EXPECT_FALSE(shown(off)) << off;
    // The rows multiply by 1, 2, 3, 5 and 8. The text shows the product unworked, and row 1 shows
    // the bare figure.
    const char* const expected[] = {"4000", "4000*2", "4000*3", "4000*5", "4000*8"};
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(text("txt_exp" + std::to_string(k)), expected[k - 1]);
}

TEST_F(DicePass, TheVipLevelShowsItsRowsWithTheLastConditionRed) {
    const engine::Color3B green{0, 255, 0}, red{255, 0, 0};
    struct Case {
        int vip, rows;
    } cases[] = {{0, 2}, {-1, 2}, {1, 3}, {3, 4}, {5, 5}};
    openPass();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vip);
        push(kPanel, {{"cmd", "fresh"}, {"state", 2}, {"cexp", 100}, {"vip", c.vip}});
        for (int k = 1; k <= 5; ++k) {
            const std::string n = std::to_string(k);
            EXPECT_EQ(shown("btn_get" + n), k <= c.rows) << k;
            EXPECT_EQ(shown("txt_exp" + n), k <= c.rows) << k;
            if (k == 1) continue;
            EXPECT_EQ(shown("txt_limit" + n), k <= c.rows) << k;
            if (k <= c.rows) {
                // The last visible condition is red and those before it green; with all five rows
                // shown the fifth is still red. Row 1 is skipped, as it is not checked for a
                // condition.
                EXPECT_EQ(colour("txt_limit" + n), k == c.rows ? red : green) << k;
            }
        }
    }
    // Rows spread over the box, and each sends its number; none stays selected.
    push(kPanel, {{"cmd", "fresh"}, {"state", 2}, {"cexp", 100}, {"vip", 1}});
    EXPECT_LT(find(kPanel, "btn_get1")->getPositionX(), find(kPanel, "btn_get2")->getPositionX());
    EXPECT_LT(find(kPanel, "btn_get2")->getPositionX(), find(kPanel, "btn_get3")->getPositionX());
    // With level 1 three rows are shown, so this is the row with the red condition. It can be
    // tapped all the same and sends its number.
    tapNow("btn_get3");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"getaward","cid":3})"});
    EXPECT_FALSE(highlighted("btn_get3"));
}

TEST_F(DicePass, ChestsAndBossesFollowThePosition) {
    // The value may come as a number or as a string. Chest 2 with value 0 is plain at cell 12, has
    // the other picture at 15 and is grey at 17; with value 1 the position makes no difference.
    struct Chest {
        Json value;
        int pos;
        const char* image;
        bool grey;
    } chests[] = {{0, 17, "img_tgbx1.png", true}, {0, 15, "img_tgbx2.png", false}, {"0", 12, "img_tgbx1.png", false},
                  {1, 3, "img_tgbx2.png", false}, {"1", 40, "img_tgbx2.png", false}};
    openPass();
    for (const Chest& c : chests) {
        SCOPED_TRACE(c.pos);
        Json f = track(c.pos, 0);
        // Entry 1 of the array, counted from 0, belongs to img_box2.
        f["box_pos"] = Json::array({0, c.value, 0, 0, 0});
        push(kPanel, f);
        auto* box = dynamic_cast<engine::ui::ImageView*>(find(kPanel, "img_box2"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getPicture().name(), c.image);
        // The grey case comes first, so the ones after it also prove that the grey is taken off
        // again.
        EXPECT_EQ(box->isGrey(), c.grey);
    }
    // A value that is neither 0 nor 1 leaves the chest as it is.
    Json odd = track(20, 0);
    odd["box_pos"] = Json::array({0, 5, 0, 0, 0});
    push(kPanel, odd);
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find(kPanel, "img_box2"))->getPicture().name(), "img_tgbx2.png");

    // The third boss appears from cell 30 on while its field is 0. The other four fields are 1
    // here, which keeps their buttons hidden for the check of the incomplete reply below.
    struct Boss {
        int pos, flag;
        bool shown;
    } bosses[] = {{29, 0, false}, {30, 0, true}, {44, 0, true}, {44, 1, false}};
    for (const Boss& b : bosses) {
        SCOPED_TRACE(b.pos);
        Json f = track(b.pos, 1);
        for (int k = 1; k <= 5; ++k) f["boss" + std::to_string(k)] = k == 3 ? b.flag : 1;
        push(kPanel, f);
        EXPECT_EQ(shown("btn_tztg3"), b.shown);
    }
    // One field missing: all five stay.
    Json missing = track(50, 1);
    for (int k = 1; k <= 4; ++k) missing["boss" + std::to_string(k)] = 0;
    push(kPanel, missing);
    EXPECT_FALSE(shown("btn_tztg1"));
    EXPECT_FALSE(shown("btn_tztg3"));
    Json all = track(50, 1);
    for (int k = 1; k <= 5; ++k) all["boss" + std::to_string(k)] = 0;
    push(kPanel, all);
    tapNow("btn_tztg4");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"tzboss","cid":4})"});
}

TEST_F(DicePass, ARollPlaysTheEffectThenShowsTheFaceAndSaysTheEffectEnded) {
    // The effect gets a length of its own, so that a tap can fall into the time it runs.
    effects->seconds = 1.0;
    openPass();
    tapNow("btn_touzi");
    ASSERT_EQ(actions(), std::vector<std::string>{R"({"actionid":"touzi"})"});
    step(0.05);  // the area's reply
    // The face comes from the server area's seeded die, so it is read back instead of written into
    // the test. The check for at least 1 makes sure that a roll took place.
    const int face = testserver::script::dicePass(scripts(), 0).lastFace;
    ASSERT_GE(face, 1);
    EXPECT_EQ(effects->count("900025"), 1);
    EXPECT_FLOAT_EQ(find(kPanel, "sp_touzi")->getScale(), 0.5f);
    // While the die turns a tap sends nothing and says so.
    tapNow("btn_touzi");
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(notices, std::vector<std::string>{"请等本次骰子转完!"});
    // Cleared again so that the report of the ended effect is the single request left to find.
    clearScriptRequests();
    step(0.6);
    ASSERT_EQ(actions(), std::vector<std::string>{R"({"actionid":"touover"})"});
    EXPECT_EQ(dynamic_cast<engine::ui::ImageView*>(find(kPanel, "sp_touzi"))->getPicture().name(),
              "incrementalpic/img_touzi" + std::to_string(face) + ".png");
    // The area's answer walks the marker to the thrown cell.
    step(0.3 + 0.2 * face);
    EXPECT_EQ(markerCell(), face);
    EXPECT_EQ(trail(), cells(1, face));
    // With the effect over the button sends again, so the lock seen above has been lifted.
    tapNow("btn_touzi");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"touzi"})"});
}

TEST_F(DicePass, ARollFinishesAWalkStillRunning) {
    openPass();
    push(kPanel, track(9, std::nullopt, 5000, 0));
    step(0.25);
    ASSERT_EQ(trail(), cells(1, 2));
    // The result alone, without a position, makes the running walk jump to its end, experience
    // included; no step() lies between push and check.
    push(kPanel, {{"cmd", "touzi"}, {"result", 4}});
    EXPECT_EQ(trail(), cells(1, 9));
    EXPECT_EQ(markerCell(), 9);
    EXPECT_EQ(text("txt_curexp"), "5000");
    // The walk does not go on under the next one.
    push(kPanel, track(12, std::nullopt, 6000, 5000));
    // One move from 9 gives 10. A leftover of the first walk would move the marker or the cells as
    // well.
    step(0.25);
    EXPECT_EQ(trail(), cells(1, 10));
    EXPECT_EQ(markerCell(), 10);
}

TEST_F(DicePass, ClosingWhileTheDieTurnsSendsNothing) {
    openPass();
    push(kPanel, {{"cmd", "touzi"}, {"result", 3}});
    panels().close(kPanel);
    // An open panel would report touover once the effect ends, as the roll test shows; closing has
    // to cancel that.
    step(2);
    EXPECT_TRUE(actions().empty());
}

TEST_F(DicePass, TheEndButtonAsksWhileRollsAreLeft) {
    openPass();
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 3}, {"state", 0}});
    tapNow("btn_endguan");
    // With three rolls left the tap itself sends nothing; the request goes out only after the
    // prompt is confirmed.
    EXPECT_TRUE(actions().empty());
    step(0.3);
    ASSERT_TRUE(panels().isPanelOpened("Panel_prompt"));
    EXPECT_NE(text("rich_msg").find("骰子次数尚未用完"), std::string::npos) << text("rich_msg");
    tap(find("Panel_prompt", "btn_ok"));
    step(0.3);
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"endguan"})"});

    // No rolls are left now, so the same button sends at once and no prompt opens.
    push(kPanel, {{"cmd", "fresh"}, {"touzi", 0}, {"state", 1}, {"needbind", 20}, {"needvcoin", 0}});
    tapNow("btn_endguan");
    EXPECT_EQ(actions(), std::vector<std::string>{R"({"actionid":"endguan"})"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
}

}  // namespace
