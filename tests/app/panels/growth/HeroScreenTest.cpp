// The war-god companion screen, the awakening screen and the summon prompt in the running client
// under the stepped clock, answered by the test server's fabao area.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GrowthFixture.h"
#include "NoticeLog.h"
#include "app/world/MainRole.h"
#include "app/manager/GuideManager.h"
#include "app/net/NetClient.h"
#include "app/panels/growth/Panel_hero.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"
#include "testserver/script/fabao.h"

using engine::ui::Widget;
using platform::Json;
namespace st = testserver::state;

namespace {

// The awakening screen and the summon prompt send to this same entry, so one filter serves the
// tests of all three screens.
constexpr const char* kEntry = "newgui.PanelHero.onPanelData";
// Red marks a cost the player cannot pay yet, green one that is covered.
const engine::Color3B kRed{255, 0, 0}, kGreen{0, 255, 0};

// Drives the companion screen in one of two ways: requests go to the test server, whose state the
// ledger exposes, or a test pushes a reply of its own to reach a case directly. Labels, colours
// and list rows are then read back from the widget tree.
class HeroScreen : public GrowthScreenTest {
protected:
    // The base set-up comes first because the notice log is built from net().
    void SetUp() override {
        GrowthScreenTest::SetUp();
        log_ = std::make_unique<NoticeLog>(net());
        push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_hero", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    }
    // The log goes before the base tears down, as it was built on the connection that belongs to
    // the running client.
    void TearDown() override {
        log_.reset();
        GrowthScreenTest::TearDown();
    }
    // Clearing the requests first leaves only those of this opening for sent(). The half second
    // gives the server's answer time to arrive and be drawn. A failed assertion here leaves only
    // this helper, not the calling test.
    void open() {
        clearScriptRequests();
        panels().open("Panel_hero");
        step(0.5);
        ASSERT_TRUE(panels().isPanelOpened("Panel_hero"));
    }
    // Needs the screen to be open, since the result of the cast is dereferenced without a check.
    Panel_hero& screen() { return *dynamic_cast<Panel_hero*>(panels().getPanelByName("Panel_hero")); }
    // Returns the raw payloads in sending order; an empty action keeps them all. The expected
    // literals are compared as text, so the order of the keys inside them matters.
    std::vector<std::string> sent(const std::string& action = "") const {
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.entry == kEntry && (action.empty() || r.data.value("actionid", std::string()) == action)) out.push_back(r.payload);
        return out;
    }
    std::string label(std::string_view name) const { return labelOf("Panel_hero", name); }
    // Without such a label the result is a default colour, so a misspelt name shows up as a wrong
    // colour and not as a crash.
    engine::Color3B colourOf(std::string_view name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(find("Panel_hero", name));
        return t ? t->getTextColor() : engine::Color3B{};
    }
    engine::ui::ImageView* image(std::string_view name) const { return dynamic_cast<engine::ui::ImageView*>(find("Panel_hero", name)); }
    // Joins the caption and the value of each cell into one string, in grid order. An absent list
    // gives no lines, but a cell has to hold both labels, because they are dereferenced directly.
    std::vector<std::string> lines(const char* list) {
        std::vector<std::string> out;
        auto grid = Com_listView::getWidget(find("Panel_hero", list));
        for (Widget* cell : grid ? grid->getItems() : std::vector<Widget*>{})
            out.push_back(dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell, "txt_base"))->getString() +
                          dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(cell, "txt_base_attr"))->getString());
        return out;
    }
    // This is the server's own record, not the client's copy. A change to it reaches the screen
    // only with the next reply, so a test sets it before the request that should use it.
    testserver::script::HeroLedger& ledger() { return testserver::script::heroLedger(scripts(), 0); }
    // Builds a tier reply with 3 pieces of material in hand. The need is 8 unless `up` brings its
    // own, which by default is 3 of 8, too few. `up` is a copy, so filling it in leaves the
    // caller's value alone.
    static Json herodata(int lv, int max, Json lvfo = Json::object(), Json up = Json::object()) {
        up["lv"] = lv;
        if (!up.contains("need")) up["need"] = 8;
        return {{"cmd", "herodata"}, {"heroid", lv}, {"maxlevel", max}, {"upinfo", up}, {"lvfo", lvfo}, {"cailnum", 3}, {"herostate", 0}};
    }

    std::vector<std::string>& notices() { return log_->texts; }

private:
    std::unique_ptr<NoticeLog> log_;
};

TEST_F(HeroScreen, OpeningAsksAndDrawsTheTierWithItsNextTier) {
    open();
    // Only the first request is checked, so the screen may send others while it opens.
    EXPECT_EQ(sent().front(), R"({"actionid":"open"})");
    // The server's tier 4 of 10 with 3 of the 8 pieces of material.
    EXPECT_EQ(screen().currentTier(), 4);
    // Two heads are drawn, that of the current tier 4 and that of tier 5, which is in colour
    // because it can still be reached.
    EXPECT_EQ(image("img_curhero")->getPicture().name(), "img_jinniu01.png");
    EXPECT_EQ(image("img_nexthero")->getPicture().name(), "img_tianlong01.png");
    EXPECT_FALSE(image("img_nexthero")->isGrey());
    EXPECT_TRUE(shown("atlas_damage"));
    EXPECT_EQ(label("atlas_damage"), "300");
    EXPECT_TRUE(shown("atlas_szlv"));
    EXPECT_EQ(label("atlas_szlv"), "2");
    // With both gains on show the damage line stands above the slash line. The next test relies on
    // these two places.
    EXPECT_GT(find("Panel_hero", "img_nextdambase")->getPositionY(), find("Panel_hero", "img_nextszlv")->getPositionY());
    EXPECT_EQ(label("txt_heroplus"), "对怪物伤害加成 250%");
    EXPECT_TRUE(shown("txt_heroplus_desp"));
    EXPECT_EQ(label("txt_heroplus3"), "当前战神技能:瞬斩1级");
    EXPECT_EQ(label("txt_heroplus2"), "1%几率造成目标最大血量1%额外伤害");
    EXPECT_EQ(label("txt_item"), "战神丹");
    EXPECT_EQ(label("txt_have"), "3");
    EXPECT_EQ(colourOf("txt_have"), kRed);
    EXPECT_EQ(label("txt_need"), "/8");
    EXPECT_FALSE(shown("txt_hero_full"));
    EXPECT_FALSE(shown("txt_upexptips"));
    // Own values 40-80 plus meridian 5-10: each row is a sum.
    EXPECT_EQ(lines("list_baseattr"), (std::vector<std::string>{"攻击加成:45-90", "物理防御:25-41", "魔法防御:21-37", "生命上限:1250"}));
    // The second list is what the player gains from the companion; it has its own numbers, without
    // the meridian part of the first list.
    EXPECT_EQ(lines("list_playerattr"), (std::vector<std::string>{"攻击加成:8-16", "物理防御:4-8", "魔法防御:4-8", "生命上限:200"}));
}

TEST_F(HeroScreen, TierCasesHeadsHiddenLinesAndTheTopTier) {
    open();
    // Both places are read while tier 4 shows two lines. A later reply moves the bonus line, so
    // reading them after it would give the wrong reference.
    const float bonusY = find("Panel_hero", "img_nextdambase")->getPositionY();
    const float slashY = find("Panel_hero", "img_nextszlv")->getPositionY();
    // Tier 1: no bonus; the next tier has no slash, so the bonus line stands alone in the middle.
    push("Panel_hero", herodata(1, 10, {{"dc", 10}, {"dc2", 20}}, {{"dc", 5}, {"dc2", 7}, {"need", 2}}));
    EXPECT_FALSE(shown("txt_heroplus_desp"));
    EXPECT_EQ(label("txt_heroplus"), "");
    EXPECT_EQ(label("txt_heroplus3"), "升级至金牛战神后将激活战神瞬斩");
    EXPECT_FALSE(shown("atlas_szlv"));
    EXPECT_FALSE(shown("img_nextszlv"));
    EXPECT_TRUE(shown("atlas_damage"));
    EXPECT_EQ(label("atlas_damage"), "100");
    // The single line stands halfway between the two places it would otherwise share with the
    // slash line.
    EXPECT_FLOAT_EQ(find("Panel_hero", "img_nextdambase")->getPositionY(), (bonusY + slashY) / 2);
    // The pushed values add up end by end: 10 + 5 = 15 and 20 + 7 = 27.
    EXPECT_EQ(lines("list_baseattr").front(), "攻击加成:15-27");
    // The reply names no life value at all; the row still appears and counts it as 0.
    EXPECT_EQ(lines("list_baseattr").back(), "生命上限:0");
    EXPECT_EQ(colourOf("txt_have"), kGreen) << "3 of 2";
    // Tier 2 shows the tip about meridians.
    push("Panel_hero", herodata(2, 10));
    EXPECT_TRUE(shown("txt_upexptips"));
    EXPECT_EQ(image("img_curhero")->getPicture().name(), "img_kaitian01.png");
    // Top tier: full, the last head greyed as the next portrait.
    push("Panel_hero", herodata(10, 10));
    // Tier equal to maxlevel means full, so the need label carries the message while the count and
    // the item name are emptied.
    EXPECT_EQ(label("txt_need"), "战神已经满级");
    EXPECT_EQ(label("txt_have"), "");
    EXPECT_EQ(label("txt_item"), "");
    EXPECT_FALSE(shown("txt_sjdesp"));
    EXPECT_TRUE(shown("txt_hero_full"));
    EXPECT_FALSE(shown("atlas_damage"));
    EXPECT_FALSE(shown("atlas_szlv"));
    EXPECT_TRUE(shown("img_nexthero"));
    EXPECT_EQ(image("img_nexthero")->getPicture().name(), "btn_zhizun01.png");
    EXPECT_TRUE(image("img_nexthero")->isGrey());
    // A tier outside the table: no head, the texts empty, nothing breaks.
    push("Panel_hero", herodata(0, 10));
    // Tier 0 also clears the skill text left by the reply before it, so nothing of the old tier
    // stays on the screen.
    EXPECT_FALSE(shown("img_curhero"));
    EXPECT_EQ(label("txt_heroplus3"), "");
    // The material count on its own.
    push("Panel_hero", {{"cmd", "herodan"}, {"herolevel", 3}, {"maxlevel", 10}, {"nextnum", 6}, {"cailnum", 6}});
    // This smaller reply redraws the material line alone. It has to bring back the labels that the
    // top tier hid, and 6 of 6 is already enough for green.
    EXPECT_TRUE(shown("txt_sjdesp"));
    EXPECT_EQ(label("txt_need"), "/6");
    EXPECT_EQ(colourOf("txt_have"), kGreen);
    push("Panel_hero", {{"cmd", "herodan"}, {"herolevel", 10}, {"maxlevel", 10}});
    // With herolevel at maxlevel the reply needs no counts: the full message shows without nextnum
    // or cailnum.
    EXPECT_EQ(label("txt_need"), "战神已经满级");
    EXPECT_FALSE(shown("txt_sjdesp"));
    push("Panel_hero", {{"cmd", "nothing"}, {"heroid", 7}});
    // An unknown command is ignored, so its heroid 7 does not become the tier. The herolevel 3 and
    // 10 of the replies before did not either: the tier is still the 0 of the last herodata.
    EXPECT_EQ(screen().currentTier(), 0);
}

TEST_F(HeroScreen, SummonRecallUpgradeAndMaterialRequests) {
    open();
    auto* summon = dynamic_cast<engine::ui::Button*>(find("Panel_hero", "btn_zhaohuan"));
    ASSERT_NE(summon, nullptr);
    EXPECT_EQ(summon->getTitleText(), "召唤护卫");
    clearScriptRequests();
    tap(summon);
    step(0.5);
    // The first tap asks with curid 1, which means summon; src names the screen that sent it.
    EXPECT_EQ(sent("genhero"), std::vector<std::string>{R"({"actionid":"genhero","curid":1,"src":"Panel_hero"})"});
    EXPECT_TRUE(ledger().out);
    EXPECT_EQ(summon->getTitleText(), "召回护卫");
    // summonValue() is the curid the next tap will send. After a summon it is 0, so the same
    // button now recalls.
    EXPECT_EQ(screen().summonValue(), 0);
    tap(summon);
    step(0.5);
    EXPECT_EQ(sent("genhero").back(), R"({"actionid":"genhero","curid":0,"src":"Panel_hero"})");
    EXPECT_EQ(summon->getTitleText(), "召唤护卫");
    EXPECT_TRUE(panels().isPanelOpened("Panel_hero")) << "no guide runs: the screen stays";
    clearScriptRequests();
    // The opening reply left 3 pieces, and tier 4 asks for 8. The ledger is filled to exactly that
    // so that the server accepts the upgrade.
    ledger().material = 8;
    tap("btn_uphero");
    step(0.5);
    tap("btn_getdan");
    step(0.5);
    // No action is named here, so the list also proves that neither tap sends anything besides its
    // own request.
    EXPECT_EQ(sent(), (std::vector<std::string>{R"({"actionid":"uphero"})", R"({"actionid":"getdan"})"}));
    EXPECT_EQ(screen().currentTier(), 5);
    // This count is read after both the upgrade and the getdan request, so it reflects the two
    // together.
    EXPECT_EQ(label("txt_have"), "5");
    // The state names the guides and red dots reach.
    for (const char* name : {"btn_uphero", "btn_herojm", "btn_jhjmai"}) EXPECT_TRUE(screen().hasVar(name)) << name;
    EXPECT_EQ(panels().getTargetNode("Panel_hero", Json("btn_zhaohuan")), summon);
    EXPECT_EQ(panels().getTargetNode("Panel_hero", Json("btn_jhjmai")), find("Panel_hero", "btn_jhjmai"));
}

TEST_F(HeroScreen, ItemGainsAskAgainOnlyWithAShowFlag) {
    open();
    clearScriptRequests();
    deliver(st::itemChange({.pos = 4, .type = 10002, .number = 1, .showFlag = 2}));
    step(0.2);
    // A positive flag makes the screen ask for everything again, exactly once.
    EXPECT_EQ(sent(), std::vector<std::string>{R"({"actionid":"allData","cursid":1})"});
    clearScriptRequests();
    deliver(st::itemChange({.pos = 4, .type = 0, .number = 0, .showFlag = 0}));
    deliver(st::itemChange({.pos = 5, .type = 10002, .number = 1, .showFlag = -1000}));
    // Time has to pass before the check, otherwise a late request would go unnoticed. Flags 0 and
    // -1000 both stay silent, the latter although an item really arrived.
    step(0.2);
    EXPECT_TRUE(sent().empty());
}

TEST_F(HeroScreen, MeridiansOpenFromTierThreeWithPointsGoldMaterialAndLevel) {
    // The tier has to be set before open(), because the opening reply carries it to the screen.
    ledger().tier = 2;
    open();
    clearScriptRequests();
    tap("btn_herojm");
    step(0.2);
    // Below tier 3 the tap ends in a notice: the box stays closed and no request leaves the
    // client.
    EXPECT_EQ(notices(), std::vector<std::string>{"升级到王者战神开放【经脉】功能!"});
    EXPECT_FALSE(shown("box_herojm"));
    EXPECT_TRUE(sent().empty());
    push("Panel_hero", herodata(3, 10));
    tap("btn_herojm");
    step(0.5);
    // The ledger still says tier 2; only the pushed reply says 3. The screen therefore goes by the
    // tier it was last told.
    EXPECT_EQ(sent("freshjm"), std::vector<std::string>{R"({"actionid":"freshjm"})"});
    EXPECT_TRUE(shown("box_herojm"));
    EXPECT_TRUE(shown("btn_heroattr"));
    // Gold is one short of 10000 while 10001 is needed, which brings out the rounding of both
    // labels below.
    setMoney(9999, 0, 0, 0);
    Json jm{{"cmd", "freshjm"}, {"jmc", 2},    {"jmt", 3},     {"hstr", "战神攻击"}, {"hattr", "25"}, {"lstr", "主人攻击"},
            {"lattr", "10"},   {"mFlag", 1}, {"jmlv", 99}, {"jmmax", 200},        {"needmoney", 10001}, {"dan", "经脉丹"},
            {"has", 1},        {"num", 2},   {"needlv", 10003}};
    push("Panel_hero", jm);
    // jmt is the number of lit points: with 3, points 1 to 3 are lit and 4 to 10 are grey.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(image("img_jm" + std::to_string(i))->getPicture().name(), i <= 3 ? "img_zsdian1.png" : "img_zsdianhui.png") << i;
    // The effect marks the point lit last, here the third.
    EXPECT_NE(find("Panel_hero", "img_jm3")->getChildByName("__effect900029"), nullptr);
    EXPECT_EQ(image("img_hjmname")->getPicture().name(), "img_2chong.png");
    EXPECT_EQ(label("txt_jmattrname") + label("txt_jmattrnum"), "战神攻击25");
    // Both amounts are shown in units of 10000, the gold rounded down and the cost rounded up:
    // 9999 reads 0 and 10001 reads 2. A cost just out of reach therefore never looks covered.
    EXPECT_EQ(label("txt_jmneed"), "0万");
    EXPECT_EQ(colourOf("txt_jmneed"), kRed);
    EXPECT_EQ(label("txt_jmneed2"), "/2万");
    EXPECT_FALSE(shown("txt_needdan")) << "below meridian level 100 no material";
    // A needed level past 10000 stands for turns: 10003 reads as 3 turns, while the plain 60
    // further down is shown as it is.
    EXPECT_EQ(label("txt_needlv"), "3转");
    EXPECT_EQ(colourOf("txt_needlv"), kRed);
    // Level 100: the material line; no point lit and no effect with jmt 0.
    jm["jmlv"] = 100, jm["jmt"] = 0, jm["needlv"] = 60;
    // The level is raised before the push, so that the reply is drawn against the new one.
    setLevel(60);
    push("Panel_hero", jm);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(image("img_jm" + std::to_string(i))->getPicture().name(), "img_zsdianhui.png") << i;
    EXPECT_EQ(find("Panel_hero", "img_jm1")->getChildByName("__effect900029"), nullptr);
    EXPECT_TRUE(shown("txt_needdan"));
    EXPECT_EQ(label("txt_needdan") + label("txt_dannum") + label("txt_dannum2"), "需求经脉丹: 1/2");
    EXPECT_EQ(colourOf("txt_dannum"), kRed);
    EXPECT_EQ(label("txt_needlv"), "60");
    clearScriptRequests();
    tap(find("Panel_hero", "btn_jhjmai"));
    step(0.5);
    EXPECT_EQ(sent("upjm"), std::vector<std::string>{R"({"actionid":"upjm"})"});
    // The top: the button and costs go, the full text shows.
    jm["jmlv"] = 200;
    // A meridian level of 200 equals jmmax, which is the only change against the reply before.
    push("Panel_hero", jm);
    EXPECT_FALSE(shown("btn_jhjmai"));
    EXPECT_FALSE(shown("txt_jmneed"));
    EXPECT_EQ(label("txt_jmneed12"), "战神经脉已经满级");
    EXPECT_TRUE(shown("txt_jmneed12"));
    // Back to the attributes.
    clearScriptRequests();
    tap("btn_heroattr");
    step(0.5);
    // Going back asks the server afresh instead of showing the attributes drawn before the
    // meridian box opened.
    EXPECT_EQ(sent("allData"), std::vector<std::string>{R"({"actionid":"allData","cursid":1})"});
    EXPECT_FALSE(shown("box_herojm"));
    EXPECT_FALSE(shown("btn_heroattr"));
}

// ---- awakening and summon prompt ----

class SummonScreens : public HeroScreen {
protected:
    bool dot(int i) { return shown("img_dian" + std::to_string(i)); }
    // Draws the three dots as text, so "oo-" means the first two are shown, and a whole sequence
    // compares in one line.
    std::string dots() {
        std::string s;
        for (int i = 1; i <= 3; ++i) s += dot(i) ? "o" : "-";
        return s;
    }
};

TEST_F(SummonScreens, TheAwakeningSummonsOnceAfterFiveSecondsAndStartsFighting) {
    clearScriptRequests();
    panels().open("Panel_juexing");
    // One frame is enough for the first request and leaves the dots at their state for time zero.
    frame();
    EXPECT_EQ(sent("genhero"), std::vector<std::string>{R"({"actionid":"genhero","curid":0})"});
    // The dots: 1, 2, 3, none, 1 at 0, 0.3, 0.6, 0.9 and 1.2 seconds.
    std::vector<std::string> seen{dots()};
    for (int k = 0; k < 4; ++k) {
        step(0.3);
        seen.push_back(dots());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"o--", "oo-", "ooo", "---", "o--"}));
    // The steps so far make 1.2 seconds, so this stops at 4.9. The next 0.2 cross the five seconds
    // at which the bar is full and the summon goes out.
    step(3.7);
    EXPECT_EQ(sent("genhero").size(), 1u) << "not before the bar is full";
    step(0.2);
    EXPECT_EQ(sent("genhero"), (std::vector<std::string>{R"({"actionid":"genhero","curid":0})", R"({"actionid":"genhero","curid":1})"}));
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_juexing"));
    // The count stays at two after the screen has closed itself, so the summon is not repeated on
    // the way out.
    EXPECT_EQ(sent("genhero").size(), 2u);
    EXPECT_TRUE(MainRole::current()->autoFight());
}

TEST_F(SummonScreens, AnAwakeningClosedEarlySummonsNothing) {
    clearScriptRequests();
    panels().open("Panel_juexing");
    step(2);
    panels().close("Panel_juexing", true);
    // Two seconds before the close and six after go well past the five of the bar, so a timer that
    // outlived its screen would show up as a second request. Fighting stays off as well, since it
    // starts only with the completed awakening.
    step(6);
    EXPECT_EQ(sent("genhero"), std::vector<std::string>{R"({"actionid":"genhero","curid":0})"});
    EXPECT_FALSE(MainRole::current()->autoFight());
}

TEST_F(SummonScreens, ThePromptCountsDownAndSummonsOnceWhicheverComesFirst) {
    clearScriptRequests();
    panels().open("Panel_zhaohuan");
    frame();
    EXPECT_NE(find("Panel_zhaohuan", "btn_genhero")->getChildByName("__effect900020"), nullptr);
    // The first text is taken right after opening. Six steps of a second then bring the count from
    // 7 to 1, still without a request.
    std::vector<std::string> counts{labelOf("Panel_zhaohuan", "txt_count")};
    for (int k = 0; k < 6; ++k) {
        step(1);
        counts.push_back(labelOf("Panel_zhaohuan", "txt_count"));
    }
    EXPECT_EQ(counts.front(), "(7秒后自动召唤)");
    EXPECT_EQ(counts.back(), "(1秒后自动召唤)");
    EXPECT_TRUE(sent("genhero").empty());
    // The seventh second ends the count and sends the summon.
    step(1);
    EXPECT_EQ(sent("genhero"), std::vector<std::string>{R"({"actionid":"genhero","curid":1})"});
    step(2);
    EXPECT_FALSE(panels().isPanelOpened("Panel_zhaohuan"));
    EXPECT_EQ(sent("genhero").size(), 1u);
    // A tap after three seconds: one request, the count-down sends no second.
    clearScriptRequests();
    panels().open("Panel_zhaohuan");
    step(3);
    tap(find("Panel_zhaohuan", "btn_genhero"));
    // Three seconds and ten more outlast the count of seven, so a count-down still running after
    // the tap would send a second request.
    step(10);
    EXPECT_EQ(sent("genhero"), std::vector<std::string>{R"({"actionid":"genhero","curid":1})"});
    EXPECT_FALSE(panels().isPanelOpened("Panel_zhaohuan"));
    // Closed before the end (as the mini map does): no summon.
    clearScriptRequests();
    panels().open("Panel_zhaohuan");
    step(2);
    panels().close("Panel_zhaohuan", true);
    // The ten seconds in total again pass the end of the count: closing has to stop it.
    step(8);
    EXPECT_TRUE(sent("genhero").empty());
}

TEST_F(SummonScreens, DuringTheGuideTheSummonButtonHandsOverToTheAwakening) {
    GuideManager* guides = GuideManager::current();
    ASSERT_NE(guides, nullptr);
    // The bottom bar must be open before the guide starts, because the guide's first step points
    // at a button on it.
    panels().open("minibottom");
    step(1);
    guides->addGuide("huwei");
    step(1);
    // The guide's first step: the bottom bar's button opens the screen.
    tap(find("minibottom", "btn_huwei"));
    step(1);
    ASSERT_TRUE(panels().isPanelOpened("Panel_hero"));
    // The running guide is what changes the summon button: without one the screen stays open, as
    // the request test above shows.
    ASSERT_TRUE(guides->isGuiding("huwei"));
    clearScriptRequests();
    tap(find("Panel_hero", "btn_zhaohuan"));
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_hero"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_juexing"));
    // The order shows the hand-over: the summon of the first screen goes out before the awakening
    // opens and sends its own curid 0. One second is too short for the awakening's later summon,
    // so the list ends there.
    EXPECT_EQ(sent("genhero"), (std::vector<std::string>{R"({"actionid":"genhero","curid":1,"src":"Panel_hero"})",
                                                         R"({"actionid":"genhero","curid":0})"}));
}

}  // namespace
