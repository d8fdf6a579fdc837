// The welfare centre and its pages in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/manager/RedNodeManager.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "platform/Http.h"
#include "testserver/script/fuli.h"
#include "testserver/web/WebStandIn.h"

namespace {

using engine::ui::Widget;
using platform::Json;

constexpr const char* kCentre = "Panel_fuli";
constexpr const char* kScript = "newgui.PanelFuli.onPanelData";

// Panel_fuli_jihuoma and Panel_fuli_exp are not listed; the gift-code tests open their page
// without any gate data.
const std::vector<std::string>& gatedPages() {
    static const std::vector<std::string> v{"Panel_fuli_qiandao", "Panel_fuli_fifteen",   "Panel_fuli_online",
                                            "Panel_fuli_lixian",  "Panel_fuli_boss",      "Panel_fuli_caishen",
                                            "Panel_fuli_guildgift", "Panel_fuli_huoyue", "Panel_fuli_shacheng",
                                            "Panel_fuli_shouji"};
    return v;
}

class FuliTest : public screentest::ScreenTest {
protected:
    // The test server's welfare answers stay out of the way: each test pushes its own records.
    void SetUp() override {
        // The base set-up comes first, because the flag is set on a script object of the running
        // test server.
        ScreenTest::SetUp();
        scripts().kept<testserver::script::FuliServer>("fuli").quiet = true;
    }
    // Opens the function gate of every gated page but those named.
    void openGates(const std::vector<std::string>& closed = {}) {
        Json rows = Json::object();
        // Every gated page gets a row, so a closed one is refused by an explicit op of 0 and not
        // by being absent.
        for (const auto& p : gatedPages()) {
            const bool shut = std::find(closed.begin(), closed.end(), p) != closed.end();
            rows[p] = {{"op", shut ? 0 : 1}, {"lv", 1}, {"init", 1}};
        }
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
    }
    // The widgets belong to one drawing of the list. After a push that redraws it, call this again
    // before touching a row.
    std::vector<Widget*> cells(const std::string& panel, const char* list) const { return shownRows(panel, list); }
    std::vector<Json> sent() const { return scriptsTo(kScript); }
    // A request without an actionid appears as an empty text, so it still upsets an exact
    // comparison.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const auto& d : sent()) out.push_back(d.value("actionid", std::string()));
        return out;
    }
    // Tells whether the flight panel is open at this moment, not which tap caused it. After a
    // flight, call settle() before checking that a later tap starts none.
    bool flew() const { return const_cast<FuliTest*>(this)->panels().isPanelOpened("Panel_fly_item"); }
    // Waits out flights and tap guards.
    void settle() { step(3); }
    // Wraps the record in the reply a page expects and gives the client a moment to draw it. A
    // malformed reply has to be pushed by hand instead.
    void page(const std::string& name, const Json& result) {
        push(name, {{"actionid", "resFuliInfo"}, {"result", result}});
        step(0.1);
    }
    // Also makes this the page that ctl(), txt() and the other lookups search, so reading an
    // earlier page needs cells() with its name.
    void openPage(const std::string& name) {
        panels().open(name);
        step(0.3);
        page_ = name;
    }
    // Controls of the page opened last (names such as "txt_exp" also live on the main screen).
    Widget* ctl(const char* name) const { return find(page_, name); }
    std::string txt(const char* name) const {
        Widget* w = ctl(name);
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
        if (auto* f = dynamic_cast<engine::ui::TextField*>(w)) return f->getString();
        return "<none>";
    }
    bool isBright(const char* name) const { return ctl(name) && ctl(name)->isBright(); }
    // A control inside a hidden container keeps its own visible flag, so the parents are checked
    // too. If the control is missing the loop does not run and the last line answers false.
    bool visible(const char* name) const {
        for (engine::Node* n = ctl(name); n; n = n->getParent())
            if (!n->isVisible()) return false;
        return ctl(name) != nullptr;
    }
    // Black stands for a control that is missing or is not a Text, so do not use this to test for
    // a black text.
    engine::Color3B textColour(const char* name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(ctl(name));
        return t ? t->getTextColor() : engine::Color3B{0, 0, 0};
    }
    // Waits for the web stand-in on real I/O, bounded.
    template <class Pred>
    void pump(Pred done) {
        // Each round lets real I/O progress and moves the client on by only 0.001 s. Even 1000
        // rounds add just one second of client time, far below the request's eight-second timeout.
        for (int i = 0; i < 1000 && !done(); ++i) {
            platform::httpClient().wait(5);
            step(0.001);
        }
    }
    std::string page_;
    // The name is the title shown, pName the panel that a tap opens, and index the number that
    // dots and a chosen tab refer to.
    static Json tab(const std::string& name, const std::string& page, int index) {
        return {{"name", name}, {"pName", page}, {"index", index}};
    }
    void tabList(const Json& rows, const Json& selected = nullptr) {
        Json reply{{"actionid", "resFuliListInfo"}, {"result", {{"lts", rows}}}};
        // Left out when null, which makes the centre open its default page; a number selects the
        // row with that index.
        if (!selected.is_null()) reply["tab"] = selected;
        push(kCentre, reply);
        step(0.1);
    }
};

TEST_F(FuliTest, TabsOpenOnePageAtATimeAndRefusedOpensChangeNothing) {
    openGates({"Panel_fuli_boss"});
    // Cleared before the opening, so that the first request found is the centre's own.
    clearScriptRequests();
    panels().open(kCentre);
    step(0.3);
    EXPECT_EQ(sent().front(), (Json{{"actionid", "reqFuliListInfo"}})) << "no tab field without one from the opener";
    // Dots that come before the list appear as soon as it is drawn.
    push(kCentre, {{"actionid", "freshRedInfo"}, {"result", {2, 5}}});
    // Row 3 names a page whose gate is shut and row 4 a panel that does not exist: two different
    // ways for an opening to fail.
    const Json rows = Json::array({tab("签到", "Panel_fuli_qiandao", 1), tab("十五日", "Panel_fuli_fifteen", 2),
                                   tab("BOSS", "Panel_fuli_boss", 3), tab("无", "Panel_fuli_nothing", 4),
                                   tab("经验", "Panel_fuli_exp", 5)});
    tabList(rows);
    auto tabs = cells(kCentre, "list_fuli");
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_EQ(title(tabs[1]), "十五日");
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_qiandao"));
    EXPECT_TRUE(lit(tabs[0]));
    EXPECT_FALSE(dotted(tabs[0]));
    EXPECT_TRUE(dotted(tabs[1]));
    EXPECT_TRUE(dotted(tabs[4]));

    // The gate refuses the boss page; the fourth names no screen: nothing closes, the highlight stays.
    for (size_t refused : {2u, 3u}) {
        tapInView(tabs[refused]);
        EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_qiandao")) << refused;
        EXPECT_FALSE(panels().isPanelOpened("Panel_fuli_boss")) << refused;
        EXPECT_TRUE(lit(tabs[0])) << refused;
        EXPECT_FALSE(lit(tabs[refused])) << refused;
    }
    clearScriptRequests();
    tapInView(tabs[1]);
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_fifteen"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuli_qiandao"));
    EXPECT_TRUE(lit(tabs[1]));
    EXPECT_FALSE(lit(tabs[0]));
    // The one request comes from the new page asking for its record; changing tabs sends nothing
    // for the centre itself.
    EXPECT_EQ(actions(), (std::vector<std::string>{"reqFuliInfo"}));
    // The tab of the page on show again: no new request.
    clearScriptRequests();
    tapInView(tabs[1]);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(dotted(tabs[1])) << "dots are applied again after a selection";

    // A dot push replaces the set; one without a list only forgets it.
    push(kCentre, {{"actionid", "freshRedInfo"}, {"result", {1}}});
    EXPECT_TRUE(dotted(tabs[0]));
    EXPECT_FALSE(dotted(tabs[1]));
    push(kCentre, {{"actionid", "freshRedInfo"}});
    EXPECT_TRUE(dotted(tabs[0])) << "no dot changes";

    // A second list rebuilds the tabs and opens the default page again, without the forgotten dots.
    tabList(rows);
    // The rebuilt list has new cells, so the old pointers must not be used any more.
    tabs = cells(kCentre, "list_fuli");
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_qiandao"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuli_fifteen"));
    EXPECT_FALSE(dotted(tabs[0]));

    // A reply tab that names no row opens nothing and highlights nothing.
    tabList(rows, 9);
    tabs = cells(kCentre, "list_fuli");
    for (Widget* t : tabs) EXPECT_FALSE(lit(t));
    // This page was opened by the list before. As no row is chosen now, no switch takes place and
    // nothing closes it.
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_qiandao"));

    // An empty list: an empty column, no page opened.
    tabList(Json::array());
    EXPECT_TRUE(cells(kCentre, "list_fuli").empty());
}

TEST_F(FuliTest, ClosingTheCentreClosesEveryListedPage) {
    openGates();
    panels().open(kCentre, PanelEvent(Json{{"tab", 2}}));
    step(0.3);
    ASSERT_FALSE(sent().empty());
    // The opener's tab is passed on in the request, whereas the plain opening in the test above
    // leaves the field out.
    EXPECT_EQ(sent().front(), (Json{{"actionid", "reqFuliListInfo"}, {"tab", 2}}));
    // A listed page outside the fixed list (the activity hub's ranking page).
    tabList(Json::array({tab("签到", "Panel_fuli_qiandao", 1), tab("排行", "Panel_module_rank", 2)}), 2);
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rank"));
    // The ranking page was opened by the centre but is not one of its fixed pages, so choosing
    // another tab leaves it open. Closing the centre has to go by the list it received, or this
    // page would be left behind.
    tapInView(cells(kCentre, "list_fuli")[0]);
    EXPECT_TRUE(panels().isPanelOpened("Panel_fuli_qiandao"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rank")) << "the centre switches only its own pages";
    panels().close(kCentre);
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened(kCentre));
    EXPECT_FALSE(panels().isPanelOpened("Panel_fuli_qiandao"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_rank")) << "no listed page stays open without its frame";
}

TEST_F(FuliTest, PagesAskOnOpenAndDrawOnlyTheirOwnRecord) {
    openGates();
    clearScriptRequests();
    for (const auto& p : {"Panel_fuli_jihuoma", "Panel_fuli_exp"}) openPage(p);
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqFuliInfo"}, {"pName", "Panel_fuli_jihuoma"}}}))
        << "the experience page asks nothing";
    openPage("Panel_fuli_qiandao");
    EXPECT_EQ(cells("Panel_fuli_qiandao", "list_qiandao").size(), 3u) << "three placeholder rows";
    // This record belongs to the fifteen-day page. Each page looks for its own key, so the
    // placeholders and the 0 stay.
    page("Panel_fuli_qiandao", {{"fifteen", Json::array()}});
    EXPECT_EQ(txt("txt_qiandao"), "0") << "a record without the page's key is ignored";
    // Neither a reply without a result nor a push that is no record at all may disturb the
    // placeholder rows.
    push("Panel_fuli_qiandao", {{"actionid", "resFuliInfo"}});
    push("Panel_fuli_qiandao", "not a record");
    EXPECT_EQ(cells("Panel_fuli_qiandao", "list_qiandao").size(), 3u);
}

// Tier i needs 2 * i sign-ins and gives i pieces. Five cons therefore make tiers of 2, 4, 6, 8 and
// 10 sign-ins, which lets a test tell the rows apart by their text.
Json signIn(const std::vector<int>& cons, int times, int today) {
    Json tiers = Json::array();
    int days = 1;
    for (int c : cons) {
        tiers.push_back({{"days", days * 2}, {"con", c}, {"awards", Json::array({{{"item", "强化石"}, {"num", days}}})}});
        ++days;
    }
    return {{"qdtimes", times}, {"qdtoday", today}, {"qiandao", tiers}};
}

TEST_F(FuliTest, SignInRotatesTiersAndClaimsByServerPosition) {
    openGates();
    openPage("Panel_fuli_qiandao");
    page("Panel_fuli_qiandao", signIn({1, 1, 0, 0, 1}, 7, 1));
    EXPECT_EQ(txt("txt_qiandao"), "7");
    EXPECT_EQ(txt("btn_qiandao"), "已签到");
    EXPECT_FALSE(find("btn_qiandao")->isEnabled());
    auto rows = cells("Panel_fuli_qiandao", "list_qiandao");
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> shown, titles;
    for (Widget* r : rows) shown.push_back(label(r, "txt_times")), titles.push_back(title(in(r, "btn_get")));
    // Tiers 1 and 2 are claimed, so the list starts at tier 3 and wraps: 3, 4, 5, 1, 2, which
    // reads 6, 8, 10, 2, 4 sign-ins. Claimed tier 5 stays in the middle.
    EXPECT_EQ(shown, (std::vector<std::string>{"6次", "8次", "10次", "2次", "4次"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"领 取", "领 取", "已领取", "已领取", "已领取"}));
    EXPECT_TRUE(glows(in(rows[0], "btn_get"))) << "7 sign-ins reach 6";
    EXPECT_FALSE(glows(in(rows[1], "btn_get"))) << "8 are not reached yet";
    EXPECT_FALSE(in(rows[2], "btn_get")->isEnabled());

    clearScriptRequests();
    tapInView(in(rows[0], "btn_get"));
    // The first row shown is the server's third tier, so the claim must carry 3 and not the row's
    // place on screen.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqQiandaoAward"}, {"index", 3}, {"src", "Panel_fuli_qiandao"}}}));
    EXPECT_TRUE(flew());
    // Lets the flight end; otherwise the check after the next tap would still see it.
    settle();
    // A tier not reached is still sent; the server decides, and nothing flies.
    clearScriptRequests();
    tapInView(in(rows[1], "btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqQiandaoAward"}, {"index", 4}, {"src", "Panel_fuli_qiandao"}}}));
    EXPECT_FALSE(flew());

    // Every tier claimed: the server's order; not signed today: the sign-in button works.
    page("Panel_fuli_qiandao", signIn({1, 1, 1}, 7, 0));
    // The new record replaced the rows, so they are fetched again.
    rows = cells("Panel_fuli_qiandao", "list_qiandao");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(label(rows[0], "txt_times"), "2次");
    EXPECT_EQ(txt("btn_qiandao"), "签到");
    clearScriptRequests();
    tapInView(ctl("btn_qiandao"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqQiandao"}, {"src", "Panel_fuli_qiandao"}}}));
    EXPECT_TRUE(flew()) << "the daily gift flies";
}

// Day 1 is claimed and the rest are open. The second award lists three names, one for each job,
// and must be drawn as a single cell. lqtabs holds the days that can be claimed, and ljdays the
// number of login days.
Json fifteenRecord(int days, const Json& lqtabs, int ljdays) {
    Json rows = Json::array();
    for (int d = 1; d <= days; ++d) rows.push_back({{"days", d}, {"show", "强化石"}, {"con", d == 1 ? 1 : 0}});
    return {{"fifteen", rows}, {"lqtabs", lqtabs}, {"ljdays", ljdays},
            {"curAwards", Json::array({{{"item", "金创药"}, {"num", 3}}, {{"item", Json::array({"木剑", "法杖", "道符"})}, {"num", 1}}})}};
}

TEST_F(FuliTest, FifteenDaysPreselectJumpAndKeepTheirOwnArrowCounter) {
    openGates();
    openPage("Panel_fuli_fifteen");
    EXPECT_EQ(cells("Panel_fuli_fifteen", "list_days").size(), 5u);
    clearScriptRequests();
    // lqtabs starts with 8, which wins over the 9 login days. Day 8 means index 7, within the
    // limit of 15 - 5 = 10, so it can stand at the left edge.
    page("Panel_fuli_fifteen", fifteenRecord(15, Json::array({8, 9}), 9));
    EXPECT_TRUE(sent().empty()) << "the preselected day is drawn from the record";
    EXPECT_EQ(txt("txt_ljdays"), "9天");
    auto days = cells("Panel_fuli_fifteen", "list_days");
    ASSERT_EQ(days.size(), 15u);
    auto* list = dynamic_cast<engine::ui::ListView*>(ctl("list_days"));
    // Scrolling moves the cells and not the list, so both are compared in world space, with a
    // tolerance of 1. The answer is a day counted from 1, or 0 if no cell lines up.
    auto firstShown = [&] {
        // The day whose cell starts at the list's left edge.
        const float left = list->convertToWorldSpace({0, 0}).x;
        for (size_t i = 0; i < days.size(); ++i)
            if (std::abs(days[i]->convertToWorldSpace({0, 0}).x - left) < 1) return int(i) + 1;
        return 0;
    };
    EXPECT_EQ(firstShown(), 8) << "the jump shows day 8 first";
    EXPECT_TRUE(glows(ctl("btn_get")));
    auto* awards = dynamic_cast<engine::ui::ListView*>(ctl("list_award"));
    ASSERT_NE(awards, nullptr);
    EXPECT_EQ(awards->getItems().size(), 2u) << "the job's entry of a list of three";
    EXPECT_FLOAT_EQ(awards->getItemsMargin(), 24);
    EXPECT_TRUE(ctl("img_bgday")->isVisible());
    for (Widget* day : days) EXPECT_TRUE(in(day, "img_iname")->isVisible());

    // The arrows count from 0: the first right tap shows day 2.
    tapInView(ctl("btn_right"));
    // The jump to day 8 does not move the arrows' counter. It goes from 0 to 1 here, which puts
    // day 2 at the edge; two left taps then take it to 0 and hold it there.
    EXPECT_EQ(firstShown(), 2);
    tapInView(ctl("btn_left"));
    tapInView(ctl("btn_left"));
    EXPECT_EQ(firstShown(), 1) << "never before the first day";

    // The preselected day's claim flies its recorded cells.
    clearScriptRequests();
    // Claims the preselected day without selecting it first; index 8 shows that the preselection
    // also set the day to claim.
    tapInView(ctl("btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqLoginAward"}, {"index", 8}}}));
    EXPECT_TRUE(flew());
    settle();

    // Another day asks for its awards; drawn from that reply, it has no recorded cells.
    clearScriptRequests();
    // The third cell is day 3. Its awards are not in the page's record, so choosing it sends a
    // request, unlike the preselected day.
    tapInView(days[2]);
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqFifAward"}, {"tab", 3}}}));
    push("Panel_fuli_fifteen", {{"actionid", "resFifAwards"},
                                {"result", {{"curAwards", Json::array({{{"item", "魔法药"}, {"num", 1}}})}, {"show", "金创药"}, {"ljdays", 9}, {"con", 0}}}});
    step(0.1);
    EXPECT_EQ(awards->getItems().size(), 1u);
    EXPECT_TRUE(glows(ctl("btn_get")));
    clearScriptRequests();
    tapInView(ctl("btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqLoginAward"}, {"index", 3}}}));
    EXPECT_FALSE(flew()) << "nothing flies for a day drawn from the day-awards reply";
}

TEST_F(FuliTest, FifteenDaysWithoutAPreselectableRowAndShortLists) {
    openGates();
    openPage("Panel_fuli_fifteen");
    // No open day and login days beyond the list: nothing selected, the awards stay empty.
    page("Panel_fuli_fifteen", fifteenRecord(3, Json::array(), 6));
    // With no open day the preselection falls back to 6 login days, which lies beyond the three
    // rows, so no day is chosen and no award is drawn.
    auto* awards = dynamic_cast<engine::ui::ListView*>(ctl("list_award"));
    ASSERT_NE(awards, nullptr);
    EXPECT_TRUE(awards->getItems().empty());
    clearScriptRequests();
    tapInView(ctl("btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqLoginAward"}, {"index", 1}}})) << "a new page's position";
    EXPECT_FALSE(flew());
    // Three days: the arrows never scroll.
    auto days = cells("Panel_fuli_fifteen", "list_days");
    ASSERT_EQ(days.size(), 3u);
    // Three days fit in a view of five, so the counter's upper limit is 0 and the right arrow must
    // leave this position unchanged.
    const float before = days[0]->convertToWorldSpace({0, 0}).x;
    tapInView(ctl("btn_right"));
    EXPECT_FLOAT_EQ(days[0]->convertToWorldSpace({0, 0}).x, before);
}

// One row for each state: 150 s left of 10 minutes, ready, claimed with a time of 0 minutes, and
// 3725 s left of an hour. One coin amount is a number and the other a text, and both must be
// drawn.
Json onlineRecord() {
    return {{"online", Json::array({{{"times", 10}, {"oltime", 150}, {"con", 0}, {"awards", Json::array({{{"item", "金创药"}, {"num", 1}}})}},
                                    {{"times", 5}, {"oltime", 0}, {"con", 0}, {"awards", Json::array({{{"item", "强化石"}, {"num", 2}}})}},
                                    {{"times", 0}, {"oltime", 0}, {"con", 1}, {"awards", Json::array()}},
                                    {{"times", 60}, {"oltime", 3725}, {"con", 0}, {"awards", Json::array()}}})},
            {"lqtabs", Json::array()}, {"lastvcoin", 88}, {"curvcoin", "12"}};
}

TEST_F(FuliTest, OnlineGiftsBarsCountdownsAndRowStates) {
    openGates();
    openPage("Panel_fuli_online");
    EXPECT_EQ(cells("Panel_fuli_online", "list_online").size(), 6u);
    page("Panel_fuli_online", onlineRecord());
    auto rows = cells("Panel_fuli_online", "list_online");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(label(rows[0], "txt_time"), "10分钟");
    // The bar is a child that the page adds by name. -1 lies outside the range of percentages, so
    // a missing bar cannot pass for an empty one.
    auto bar = [&](Widget* row) {
        auto* p = dynamic_cast<Com_progressBar*>(in(row, "img_barbg")->getChildByName("bar"));
        return p ? p->getPercent() : -1.0;
    };
    // 10 minutes are 600 s, and with 150 s left 450 / 600 gives 75 percent.
    EXPECT_NEAR(bar(rows[0]), 75, 0.01);
    EXPECT_NEAR(bar(rows[2]), 100, 0.01) << "a gift of 0 minutes shows a full bar";
    // 3725 s are one hour, two minutes and five seconds.
    EXPECT_EQ(label(rows[3], "txt_left"), "01:02:05");
    EXPECT_EQ(label(rows[0], "txt_left"), "00:02:30");
    // Describes the first three rows, one for each state; the fourth counts down like the first
    // and is checked by its text alone.
    struct Row {
        bool stamp, countdown, flag;
        std::string flagText;
    } expected[] = {{false, true, false, ""}, {false, false, true, "可领取"}, {true, false, true, "已领取"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(in(rows[i], "img_ylq")->isVisible(), expected[i].stamp) << i;
        EXPECT_EQ(in(rows[i], "txt_left")->isVisible(), expected[i].countdown) << i;
        EXPECT_EQ(in(rows[i], "txt_lqflag")->isVisible(), expected[i].flag) << i;
        if (expected[i].flag) {
            EXPECT_EQ(label(rows[i], "txt_lqflag"), expected[i].flagText) << i;
        }
    }
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(in(rows[1], "txt_lqflag"))->getTextColor(), (engine::Color3B{0x3E, 0xE3, 0x18}));
    EXPECT_EQ(txt("txt_last"), "88");
    EXPECT_EQ(txt("txt_cur"), "12");
    // No open gift listed: the first is preselected and, still counting, gives no glow.
    EXPECT_FALSE(glows(ctl("btn_getzxjl")));
    clearScriptRequests();
    tapInView(ctl("btn_getzxjl"));
    // A gift that is still counting can be claimed all the same: the request goes out, and only
    // the flight is held back.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqOnlineAward"}, {"index", 1}}}));
    EXPECT_FALSE(flew());

    // A countdown that runs out shows zero and leaves the row as it was.
    step(151);
    // 151 s outlast the 150 that were left. The clock stops at zero instead of turning negative,
    // and the row does not become claimable by itself.
    EXPECT_EQ(label(rows[0], "txt_left"), "00:00:00");
    EXPECT_TRUE(in(rows[0], "txt_left")->isVisible());
    EXPECT_FALSE(in(rows[0], "txt_lqflag")->isVisible());

    // The ready gift: selected by a tap it glows, and its claim flies.
    tapInView(in(rows[1], "txt_time"));
    EXPECT_TRUE(glows(ctl("btn_getzxjl")));
    clearScriptRequests();
    tapInView(ctl("btn_getzxjl"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqOnlineAward"}, {"index", 2}}}));
    EXPECT_TRUE(flew());
    clearScriptRequests();
    // This button has its own action, which carries no index because it does not depend on the
    // selected gift.
    tapInView(ctl("btn_getbdyb"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqVcoinBind"}}}));
}

TEST_F(FuliTest, OfflinePageAmountsAndItsButton) {
    openGates();
    openPage("Panel_fuli_lixian");
    // An fmin of 1 reads as no power requirement, and bei 2 doubles the amounts below.
    const Json cur{{"map", "荒野"}, {"fmin", 1}, {"img_head", 3001}, {"bei", 2}};
    page("Panel_fuli_lixian", {{"lixian", 1}, {"curinfo", cur}, {"fight", 500}, {"exp", 123456}, {"maxexp", 99999}});
    EXPECT_EQ(txt("txt_map"), "荒野");
    EXPECT_EQ(txt("txt_desp"), "(无战力要求)");
    EXPECT_EQ(txt("txt_nextmap"), "(已到最高级挂机地图)");
    EXPECT_EQ(txt("atlas_fight"), "0") << "the current need minus the power, at least 0";
    // 123456 * 2 = 246912 gives 24万. For txt_max, 99999 * 2 = 199998 gives 19万: cut, not rounded
    // up to 20.
    EXPECT_EQ(txt("txt_exp"), "24万");
    EXPECT_EQ(txt("txt_max"), "19万");
    EXPECT_EQ(txt("btn_lq"), "领  取");
    clearScriptRequests();
    tapInView(ctl("btn_lq"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqOfflineAward"}}}));

    // With exp 0 there is nothing to claim. The button is dimmed and its tap sends nothing,
    // whereas a claimed boss tier's dimmed button still sends.
    page("Panel_fuli_lixian", {{"lixian", 1}, {"curinfo", cur}, {"fight", 500}, {"exp", 0}, {"maxexp", 99999}});
    EXPECT_EQ(txt("btn_lq"), "不可领取");
    EXPECT_FALSE(isBright("btn_lq"));
    clearScriptRequests();
    tapInView(ctl("btn_lq"));
    EXPECT_TRUE(sent().empty());
}

// Three tiers for the three button states: earned and open, claimed, and not earned. The first has
// six monsters but only three kill entries, so the remaining ones test a list that is too short.
Json bossRecord() {
    auto tier = [](int lbflag, int con, int monsters, const Json& moncon) {
        Json mons = Json::array();
        for (int i = 0; i < monsters; ++i) mons.push_back({{"tx", 3001 + i}, {"name", "怪" + std::to_string(i + 1)}});
        return Json{{"lbimg", "img_fuli_lb1"}, {"lbflag", lbflag}, {"con", con}, {"mons", mons}, {"moncon", moncon},
                    {"awards", Json::array({{{"item", "强化石"}, {"num", 3}}})}};
    };
    return {{"boss", Json::array({tier(1, 0, 6, {1, 1, 0}), tier(1, 1, 4, {1, 1, 1, 1}), tier(0, 0, 4, Json::array())})},
            {"svrday", 3}, {"time", "t"}, {"desp", "d"}};
}

TEST_F(FuliTest, BossTiersTabsArrowsAndClaims) {
    openGates();
    openPage("Panel_fuli_boss");
    EXPECT_EQ(cells("Panel_fuli_boss", "list_mon").size(), 4u);
    // Until a record tells which button applies, neither is shown.
    EXPECT_FALSE(visible("btn_go"));
    EXPECT_FALSE(visible("btn_getaward"));
    page("Panel_fuli_boss", bossRecord());
    EXPECT_EQ(txt("txt_kaiqu"), "当前开区第 3 天");
    // A dot means that the tier is earned and not yet claimed, which holds for the first tier
    // alone.
    EXPECT_TRUE(dotted(ctl("tab_1")));
    EXPECT_FALSE(dotted(ctl("tab_2"))) << "claimed";
    EXPECT_FALSE(dotted(ctl("tab_3"))) << "not earned";
    auto mons = cells("Panel_fuli_boss", "list_mon");
    ASSERT_EQ(mons.size(), 6u);
    EXPECT_TRUE(in(mons[1], "img_jisha")->isVisible());
    EXPECT_FALSE(in(mons[2], "img_jisha")->isVisible());
    EXPECT_FALSE(in(mons[5], "img_jisha")->isVisible()) << "a missing kill entry is not killed";
    EXPECT_TRUE(visible("btn_getaward"));
    EXPECT_TRUE(glows(ctl("btn_getaward")));

    // Six monsters, four shown: the right arrow advances twice.
    auto* list = dynamic_cast<engine::ui::ListView*>(ctl("list_mon"));
    // Works like the helper of the fifteen-day test, but counts from 0 and answers -1 if no cell
    // lines up.
    auto firstShown = [&] {
        const float left = list->convertToWorldSpace({0, 0}).x;
        for (size_t i = 0; i < mons.size(); ++i)
            if (std::abs(mons[i]->convertToWorldSpace({0, 0}).x - left) < 1) return int(i);
        return -1;
    };
    // The third tap has to be refused: with six monsters and four in view the counter ends at 6 -
    // 4 = 2.
    for (int i = 0; i < 3; ++i) tapInView(ctl("btn_right"));
    EXPECT_EQ(firstShown(), 2);

    clearScriptRequests();
    tapInView(ctl("btn_getaward"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqGetBossAward"}, {"index", 1}}}));
    EXPECT_TRUE(flew());
    settle();

    // A claimed tier: dimmed, no glow, nothing flies.
    tapInView(ctl("tab_2"));
    EXPECT_FALSE(glows(ctl("btn_getaward")));
    EXPECT_FALSE(isBright("btn_getaward"));
    clearScriptRequests();
    // The dimmed button is not disabled. The request still goes out and the server decides, but no
    // item flies.
    tapInView(ctl("btn_getaward"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqGetBossAward"}, {"index", 2}}}));
    EXPECT_FALSE(flew());
    // A tier not earned: the go button.
    tapInView(ctl("tab_3"));
    EXPECT_TRUE(visible("btn_go"));
    EXPECT_FALSE(visible("btn_getaward"));
    clearScriptRequests();
    tapInView(ctl("btn_go"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqKillBoss"}, {"index", 3}}}));
    // A record of one tier only: the missing tiers are drawn empty, without failing.
    page("Panel_fuli_boss", {{"boss", Json::array({bossRecord()["boss"][0]})}, {"svrday", 4}});
    // The tabs stay although the record now has one tier, so choosing the third asks for a tier
    // that is not there.
    tapInView(ctl("tab_3"));
    for (Widget* cell : cells("Panel_fuli_boss", "list_mon")) EXPECT_EQ(label(cell, "name"), "") << "no monster shown";
}

TEST_F(FuliTest, BlessingAmountsAndColours) {
    openGates();
    // The third amount, 50, is the one that the needs are measured against: 50 is just met and
    // drawn green, 51 is not and is drawn red.
    setMoney(0, 0, 50, 0);
    openPage("Panel_fuli_caishen");
    // The two totals lie on either side of the point where amounts change to 万. The second gets is
    // a text, to show that it is drawn like a number.
    page("Panel_fuli_caishen", {{"qifu", Json::array({{{"leiji", 100000}, {"bjtimes", 2}, {"left", 0}, {"alltimes", 3}, {"needs", 50}, {"gets", 900}},
                                                      {{"leiji", 100001}, {"bjtimes", 1}, {"left", 2}, {"alltimes", 2}, {"needs", 51}, {"gets", "30"}}})}});
    EXPECT_EQ(txt("txt_lj_1"), "100000");
    EXPECT_EQ(txt("txt_lj_2"), "10.0001万");
    EXPECT_EQ(txt("txt_all1"), "/3");
    EXPECT_EQ(txt("txt_get2"), "30");
    const engine::Color3B red{255, 0, 0}, green{0, 255, 0};
    EXPECT_EQ(textColour("txt_left1"), red);
    EXPECT_EQ(textColour("txt_left2"), green);
    EXPECT_EQ(textColour("txt_need1"), green) << "50 of 50 yuanbao";
    EXPECT_EQ(textColour("txt_need2"), red);
    clearScriptRequests();
    tapInView(ctl("btn_qf1"));
    tapInView(ctl("btn_qf2"));
    // Each button has its own action instead of an index. The first sends although no tries are
    // left, and the second although the money is one short.
    EXPECT_EQ(actions(), (std::vector<std::string>{"reqQifuMoney", "reqQifuVcoin"}));
}

TEST_F(FuliTest, GuildGiftWithoutAGuildIsDimmedAndStillSends) {
    openGates();
    openPage("Panel_fuli_guildgift");
    page("Panel_fuli_guildgift", {{"ggift", Json::array({{{"name", "强化石"}}, {{"name", "金创药"}}})}, {"got", 0}});
    // The record does not mention a guild, which is enough to dim the button; the tap below is
    // still sent, without a flight.
    EXPECT_FALSE(isBright("btn_getaward"));
    auto* awards = dynamic_cast<engine::ui::ListView*>(ctl("list_award"));
    ASSERT_EQ(awards->getItems().size(), 2u);
    clearScriptRequests();
    tapInView(ctl("btn_getaward"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqGuildGift"}}}));
    EXPECT_FALSE(flew());
}

// Day d needs 50 * d points, and days 1 and 5 are claimed. With the login day and the points as
// parameters, the same rows can be put into different states.
Json huoyueRecord(int loginday, int hy7d) {
    Json rows = Json::array();
    const int got[7] = {1, 0, 0, 0, 1, 0, 0};
    for (int d = 1; d <= 7; ++d)
        rows.push_back({{"days", d}, {"ndhy", 50 * d}, {"gotCon", got[d - 1]},
                        {"awards", Json::array({{{"name", "强化石"}, {"num", d}}})}});
    return {{"loginday", loginday}, {"hy7d", hy7d}, {"hydata", rows}};
}

TEST_F(FuliTest, SevenDayRowsOrderAndFourStates) {
    openGates();
    openPage("Panel_fuli_huoyue");
    EXPECT_EQ(cells("Panel_fuli_huoyue", "list_huoyue").size(), 4u);
    page("Panel_fuli_huoyue", huoyueRecord(3, 120));
    EXPECT_EQ(txt("txt_loginday"), "3天");
    EXPECT_EQ(txt("txt_hy7d"), "120点");
    // The numeral in this label follows the login day, here 3.
    EXPECT_EQ(txt("txt_hy7d_"), "三日累计活跃值：");
    auto rows = cells("Panel_fuli_huoyue", "list_huoyue");
    ASSERT_EQ(rows.size(), 7u);
    std::vector<std::string> days, titles;
    for (Widget* r : rows) days.push_back(label(r, "txt_day")), titles.push_back(title(in(r, "btn_get")));
    // Unclaimed days come first in their order, then claimed 1 and 5. With 120 points day 2, which
    // needs 100, can be claimed. Day 3 needs 150 and falls short, and the later days have not been
    // reached.
    EXPECT_EQ(days, (std::vector<std::string>{"第2天", "第3天", "第4天", "第6天", "第7天", "第1天", "第5天"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"领 取", "前 往", "前 往", "前 往", "前 往", "已领取", "已领取"}));
    EXPECT_EQ(label(rows[0], "txt_need_"), "二日累计活跃 >= ");
    EXPECT_EQ(label(rows[0], "txt_need"), "100");
    EXPECT_EQ(label(rows[0], "txt_item"), "强化石*2");
    EXPECT_TRUE(glows(in(rows[0], "btn_get")));
    clearScriptRequests();
    tapInView(in(rows[0], "btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqHuoYueAward"}, {"day", 2}}}));
    EXPECT_TRUE(flew());
    // A go row sends nothing (the daily tasks screen opens where it is built).
    clearScriptRequests();
    tapInView(in(rows[1], "btn_get"));
    EXPECT_TRUE(sent().empty());

    // Past the last day, unclaimed rows short of points have expired.
    page("Panel_fuli_huoyue", huoyueRecord(8, 120));
    // On login day 8 the 120 points still cover day 2, so it stays claimable; day 3, short of its
    // 150, has expired. Its button is disabled, unlike that of a go row.
    rows = cells("Panel_fuli_huoyue", "list_huoyue");
    EXPECT_EQ(title(in(rows[0], "btn_get")), "领 取");
    EXPECT_EQ(title(in(rows[1], "btn_get")), "已过期");
    EXPECT_FALSE(in(rows[1], "btn_get")->isEnabled());
    // The label stops at seven although the login day is 8.
    EXPECT_EQ(txt("txt_hy7d_"), "七日累计活跃值：");
}

TEST_F(FuliTest, SuppliesSendOneNodeRequestPerDrawing) {
    openGates();
    openPage("Panel_fuli_shouji");
    clearScriptRequests();
    // The award is a pair of name and count, drawn as "强化石*5", and the item brings its own colour
    // as hexadecimal text.
    const Json open{{"shouji", {{"paramaward", "vcoin"}, {"obj", {{"itemname", "金创药"}, {"itemcolor", "FF8800"}}},
                                {"award", Json::array({"强化石", 5})}}}};
    page("Panel_fuli_shouji", open);
    EXPECT_EQ(txt("txt_item"), "金创药");
    EXPECT_EQ(textColour("txt_item"), (engine::Color3B{0xFF, 0x88, 0x00}));
    EXPECT_EQ(txt("txt_award"), "强化石*5");
    EXPECT_TRUE(glows(ctl("btn_switch")));
    tapInView(ctl("btn_switch"));
    // The first request comes from drawing the record and the second from the tap, so a redraw
    // alone already adds a shoujiNode.
    EXPECT_EQ(actions(), (std::vector<std::string>{"shoujiNode", "reqHandWuzi"}));

    clearScriptRequests();
    // A finished round carries neither item nor award, so both texts have to come from the page
    // itself and the award picture is hidden.
    page("Panel_fuli_shouji", {{"shouji", {{"paramaward", "lingqu"}}}});
    EXPECT_EQ(txt("txt_item"), "活动尚未开启");
    EXPECT_EQ(txt("txt_award"), "本轮物资已提交");
    EXPECT_FALSE(visible("img_award"));
    EXPECT_FALSE(isBright("btn_switch"));
    tapInView(ctl("btn_switch"));
    page("Panel_fuli_shouji", {{"shouji", {{"paramaward", "close"}}}});
    EXPECT_EQ(txt("txt_award"), "活动尚未开启");
    EXPECT_FALSE(ctl("btn_switch")->isEnabled());
    // Without its key the record is not drawn, so this push must not add a third shoujiNode to the
    // two counted below.
    page("Panel_fuli_shouji", {{"other", 1}});
    EXPECT_EQ(actions(), (std::vector<std::string>{"shoujiNode", "shoujiNode"})) << "one per drawing; a done round's tap sends nothing";
}

class FuliGiftCodeTest : public FuliTest {
protected:
    void SetUp() override {
        FuliTest::SetUp();
        game::vars().mGiftUrl = web.baseUrl() + "/app/actgift.php";
        // The space and the ampersand must arrive escaped, as S%201%26x; left raw, the ampersand
        // would start a new query parameter.
        game::vars().seedName = "S 1&x";
        alerts = std::make_unique<ListenerGroup>(net());
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            notices.push_back(e.data.value("params", Json::object()).value("msg", std::string()));
        });
        openPage("Panel_fuli_jihuoma");
    }
    void TearDown() override {
        // A request still under way must not answer into the next test.
        platform::httpClient().cancelAll();
        // The listener group was built on the connection, so it is released before the base
        // fixture takes the client down.
        alerts.reset();
        FuliTest::TearDown();
    }
    // Sets the field directly and replaces its text, so codes typed one after another do not run
    // together.
    void type(const std::string& code) {
        auto* field = dynamic_cast<engine::ui::TextField*>(ctl("txt_input"));
        ASSERT_NE(field, nullptr);
        field->setString(code);
    }
    void redeem(const std::string& code) {
        type(code);
        tapInView(ctl("btn_get"));
    }
    // The prompt's text once the web answer is in (bounded on real I/O).
    std::string answer() {
        pump([this] { return panels().isPanelOpened("Panel_prompt"); });
        step(0.3);
        return panels().isPanelOpened("Panel_prompt") ? fuli::trimmed(text("rich_msg")) : "<no prompt>";
    }
    testserver::WebStandIn web;
    std::unique_ptr<ListenerGroup> alerts;
    std::vector<std::string> notices;
};

TEST_F(FuliGiftCodeTest, ServerCodesAreRedeemedByTheGameServerAndBlankInputSendsNothing) {
    clearScriptRequests();
    redeem("FULI2026");
    EXPECT_TRUE(sent().empty()) << "before its record a tap does nothing";
    EXPECT_TRUE(web.requests().empty());
    // The second code has a space inside, to show that trimming touches only the ends of the
    // input.
    page("Panel_fuli_jihuoma", {{"jhdata", Json::array({"A1", "FULI 2"})}, {"month_cz", 680}, {"month_jf", 35}});
    EXPECT_EQ(txt("txt_month_cz"), "680元宝");
    EXPECT_EQ(txt("txt_xianxia_jifen"), "35点");

    redeem("");
    EXPECT_EQ(notices, (std::vector<std::string>{"请输入激活码"}));
    // Spaces are trimmed away before the lookup, but this input raises no alert, unlike an empty
    // field; the count therefore stays at 1.
    redeem("   ");
    EXPECT_EQ(notices.size(), 1u) << "spaces only: the click alone";
    EXPECT_TRUE(sent().empty());
    // Trimmed to "FULI 2", this matches the second listed code and goes to the game server as
    // index 2, without a web request.
    redeem("  FULI 2 ");
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqJihuoLibao"}, {"index", 2}, {"pName", "Panel_fuli_jihuoma"}}}));
    clearScriptRequests();
    redeem("a1");
    EXPECT_TRUE(sent().empty()) << "codes match case-sensitively";
    // The request travels over real I/O, so it has to be waited for before it can be counted.
    pump([this] { return !web.requests().empty(); });
    EXPECT_EQ(web.requests().size(), 1u) << "an unlisted code goes to the web address";
    EXPECT_EQ(answer(), "激活码无效或已被使用");
    EXPECT_EQ(txt("txt_input"), "a1") << "the field is kept";
}

TEST_F(FuliGiftCodeTest, WebCodesGoToTheAddressAndItsAnswerIsShownAsPlainText) {
    page("Panel_fuli_jihuoma", {{"jhdata", Json::array({"A1"})}, {"month_cz", 0}, {"month_jf", 0}});
    redeem(" WEB666 ");
    EXPECT_EQ(answer(), "恭喜您，激活码兑换成功，奖励已发往邮件");
    ASSERT_EQ(web.requests().size(), 1u);
    // The code arrives trimmed and the seed name escaped; 888 is the id used when no platform id
    // is set.
    EXPECT_EQ(web.requests()[0].rawQuery, "/app/actgift.php?code=WEB666&seedname=S%201%26x&platformid=888");
    // The prompt has to go before the next code, or answer() would return this text again.
    panels().close("Panel_prompt");
    step(0.5);

    // An answer with markup is shown as its text, never as a live link.
    web.queueReply(200, "<a href='http://x'>点我</a>");
    redeem("K&1");
    EXPECT_EQ(answer().find("<a"), std::string::npos);
    EXPECT_EQ(web.requests().back().rawQuery, "/app/actgift.php?code=K%261&seedname=S%201%26x&platformid=888");
    panels().close("Panel_prompt");
    step(0.5);

    // The reply is queued before the tap, ready when the request comes in. With status 500 its
    // body is dropped and the fixed failure text is shown.
    web.queueReply(500, "oops");
    redeem("X");
    EXPECT_EQ(answer(), "验证码请求失败");
    panels().close("Panel_prompt");
    step(0.5);

    web.queueReply(200, "");
    redeem("Y");
    // No prompt will open to wait for, so the wait goes by the number of requests: WEB666, K&1, X
    // and Y make four. The step after it gives the empty answer time to be handled.
    pump([this] { return web.requests().size() == 4; });
    step(0.3);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt")) << "an empty answer shows nothing";
}

TEST_F(FuliGiftCodeTest, AnUnansweredRequestTimesOutAfterEightSeconds) {
    page("Panel_fuli_jihuoma", {{"jhdata", Json::array()}, {"month_cz", 0}, {"month_jf", 0}});
    redeem(testserver::WebStandIn::kSilentGiftCode);
    // 7.5 s is just short of the limit and must show nothing; one more second makes 8.5 and passes
    // it.
    step(7.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
    step(1);
    EXPECT_EQ(answer(), "验证码请求失败");
}

}  // namespace
