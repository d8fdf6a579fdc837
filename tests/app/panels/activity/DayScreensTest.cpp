// The day calendars, gift packs, recharge tiers, spending and timed gifts and bought packs in the
// running client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// The gender key is added only when a value is passed, so an ungendered reward lacks the key
// instead of carrying a null.
Json award(const std::string& name, int num, const Json& gender = nullptr) {
    Json a{{"name", name}, {"num", num}};
    if (!gender.is_null()) a["gender"] = gender;
    return a;
}
Json endTime() { return {{"year", 2027}, {"month", 1}, {"day", 7}}; }

// The helpers work on the page named in page_, so a test that opens a panel without open() must
// set page_ itself before it uses them. last_ holds the reply that again() repeats.
class DayPagesTest : public screentest::ScreenTest {
protected:
    void open(const std::string& page, const Json& args = Json::object()) {
        panels().open(page, PanelEvent(args));
        // Lets the opening finish. Tests that check the state before any answer skip this helper
        // and open the panel directly.
        step(0.3);
        page_ = page;
    }
    // Plays a server reply to onOpen and runs the client for 0.1 s so that the page is redrawn.
    // That 0.1 s counts towards the tap pauses and countdowns measured in the tests.
    void data(const Json& d) {
        last_ = d;
        push(page_, {{"cmd", "onOpen"}, {"data", d}});
        step(0.1);
    }
    // The test server's demo answers a claim with its own data: the test's data again.
    void again() { data(last_); }
    Widget* ctl(const std::string& name) const { return find(page_, name); }
    std::vector<Widget*> rows(const char* list) const { return shownRows(page_, list); }
    // Reads a label's own string, and for other widgets such as buttons falls back to the title.
    std::string txt(const char* name) const {
        Widget* w = ctl(name);
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        return title(w);
    }
    // A widget counts as shown only if its whole chain of parents is visible too, since hiding a
    // box leaves the flags of its children unchanged. A missing widget skips the loop and gives
    // false.
    static bool visible(Widget* w) {
        for (engine::Node* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return w != nullptr;
    }
    // Counts the item cells whose own flag is visible; other children of the list and hidden cells
    // are left out. A widget that is no ListView gives 0, so a wrong name shows up as a wrong
    // count.
    static size_t cellCount(Widget* list) {
        size_t n = 0;
        if (auto* l = dynamic_cast<engine::ui::ListView*>(list))
            for (const auto& w : l->getItems())
                if (dynamic_cast<Com_item*>(w.get()) && w->isVisible()) ++n;
        return n;
    }
    // The flight of the rewards is a panel of its own, so it being open tells that the client
    // expected the claim to succeed. Call settle() before testing for a second flight, or the
    // first may still be open.
    bool flew() { return panels().isPanelOpened("Panel_fly_item"); }
    // Waits out flights and tap pauses.
    void settle() { step(3); }
    // Leaves `free` bag cells free.
    void freeCells(int free) {
        // Fills the bag from its first cell, so the free cells are the last ones. It only adds
        // items: a later call with a larger number would not empty cells again.
        for (int pos = 0; pos < Const::ITEM_BAG_SIZE - free; ++pos) setBagCell(Const::ITEM_BAG_BEGIN + pos, 30001, 1);
    }
    // Gives the requests to one script since the last clearScriptRequests(), in the order they
    // were sent. Clear before the tap under test, or earlier requests such as onOpen are compared
    // as well.
    std::vector<Json> sent(const std::string& script) const { return scriptsTo(script); }
    std::string page_;
    Json last_;
};

constexpr const char* kLogin = "activity.DayLogin.onPanelData";

// Each day carries one reward without a gender and one for gender 201, so the number of cells
// shows whether a page filters. The make-up price in the reply is 280 on purpose different from
// the 300 at which the flight starts.
Json loginDays(const std::vector<int>& cons, int today, bool canbl = true, int allcon = 2) {
    Json days = Json::array();
    for (int c : cons) days.push_back({{"con", c}, {"awd", Json::array({award("强化石", 2), award("布衣", 1, 201)})}});
    return {{"awards", days}, {"allawd", Json::array({award("经验丹", 10), award("布衣", 1, 201)})}, {"allcon", allcon},
            {"svrday", today}, {"canbl", canbl}, {"needvcoin", 280}, {"needcz", 6}, {"endTime", endTime()}, {"desp", "规则"}};
}

TEST_F(DayPagesTest, TheLoginCalendarRotatesClaimsByDayAndMakesUp) {
    clearScriptRequests();
    // Opened without the helper, because the placeholder rows have to be counted before time
    // passes. The script passed here must not be used: the next check expects the page's own.
    panels().open("Panel_module_day_login", PanelEvent(Json{{"serverLua", "ignored.script"}}));
    page_ = "Panel_module_day_login";
    EXPECT_EQ(sent(kLogin), (std::vector<Json>{{{"cmd", "onOpen"}, {"src", "Panel_module_day_login"}}}));
    EXPECT_EQ(rows("list_lianxu").size(), 4u) << "four placeholder rows until the answer";
    step(0.3);
    // Sets a state of two rows first. The reply after it lacks awards, and if it were drawn the
    // rows would change or vanish.
    data(loginDays({2, 1}, 1));
    push(page_, {{"cmd", "onOpen"}, {"data", {{"svrday", 3}}}});
    EXPECT_EQ(rows("list_lianxu").size(), 2u) << "a reply without awards is ignored";

    // Today is day 5. The rows come out as days 3, 4, 5, 6, 7, 1, 2, so r[0] is day 3, r[1] the
    // missed day 4, r[2] today, r[3] day 6 and r[5] the claimed day 1.
    data(loginDays({2, 2, 1, 0, 0, 0, 0}, 5));
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 7u);
    std::vector<std::string> days, titles;
    for (Widget* w : r) days.push_back(label(w, "txt_day")), titles.push_back(title(in(w, "btn_get")));
    std::vector<std::string> want;
    for (int d : {3, 4, 5, 6, 7, 1, 2}) want.push_back("第" + std::string(CString::Nums(d)) + "天");
    EXPECT_EQ(days, want);
    // Day 3 can be claimed, day 4 was missed and can be made up, and day 5 is today and not yet
    // earned. Days 6 and 7 keep the title of the layout row.
    EXPECT_EQ(titles, (std::vector<std::string>{"领 取", "可补领", "前往充值", "领 取", "领 取", "已领取", "已领取"}));
    EXPECT_EQ(txt("txt_leiji_num"), "2 天");
    EXPECT_EQ(txt("txt_cur_day"), "当前活动第5天");
    EXPECT_EQ(txt("txt_ljdays"), "累计领取7天领取额外奖励");
    EXPECT_EQ(txt("txt_time"), "更新后 — 2027年1月7日");
    EXPECT_EQ(label(r[0], "txt_need_time"), "充值6元可领取");
    EXPECT_EQ(cellCount(in(r[0], "list_award")), 1u) << "the female reward is not shown to a male role";
    EXPECT_EQ(cellCount(ctl("list_awards")), 1u);
    // The make-up row shows the price; the others hide it.
    EXPECT_TRUE(visible(in(r[1], "txt_need")));
    // The label shows the price from the reply, although the flight is decided by a different,
    // fixed amount.
    EXPECT_EQ(label(r[1], "txt_need"), "280");
    EXPECT_FALSE(visible(in(r[0], "txt_need")));
    EXPECT_TRUE(glows(in(r[0], "btn_get")));
    EXPECT_TRUE(glows(in(r[1], "btn_get")));
    EXPECT_FALSE(in(r[3], "btn_get")->isBright()) << "a later day is dimmed";
    // A claimed day is disabled and takes no tap, while the dimmed later day above stays tappable.
    EXPECT_FALSE(in(r[5], "btn_get")->isEnabled());

    // The first shown row claims day 3 and flies with room in the bag.
    freeCells(3);
    clearScriptRequests();
    tap(in(r[0], "btn_get"));
    // The index is the day number and not the place of the row: the first row sends 3.
    EXPECT_EQ(sent(kLogin), (std::vector<Json>{{{"cmd", "getLoginAward"}, {"index", 3}, {"src", "Panel_module_day_login"}}}));
    EXPECT_TRUE(flew());
    // The button takes no touches for 0.3 s, a redraw by the server's answer in between too.
    again();
    EXPECT_FALSE(in(r[0], "btn_get")->isTouchEnabled());
    EXPECT_TRUE(in(r[0], "btn_get")->isBright());
    // The redraw in between already took 0.1 s, so this makes 0.35 s since the tap, just past the
    // pause.
    step(0.25);
    EXPECT_TRUE(in(r[0], "btn_get")->isTouchEnabled());
    settle();
    again();

    // The make-up row: sent either way, it flies only with 300 yuanbao (not the shown price).
    for (int vcoin : {299, 300}) {
        // The third amount is the yuanbao balance that the flight is decided by.
        setMoney(0, 0, vcoin, 0);
        clearScriptRequests();
        tapInView(in(r[1], "btn_get"));
        // The request is the same with 299 and 300. The client does not hold a claim back for lack
        // of money and only leaves out the flight.
        EXPECT_EQ(sent(kLogin), (std::vector<Json>{{{"cmd", "getLoginAward"}, {"index", 4}, {"src", "Panel_module_day_login"}}}));
        EXPECT_EQ(flew(), vcoin >= 300) << vcoin;
        settle();
        again();
    }

    // Today's unearned day sends the claim and then opens the recharge screen.
    clearScriptRequests();
    tapInView(in(r[2], "btn_get"));
    // Stops the test here if nothing was sent, since the next line reads the first entry.
    ASSERT_FALSE(sent(kLogin).empty());
    EXPECT_EQ(sent(kLogin)[0], (Json{{"cmd", "getLoginAward"}, {"index", 5}, {"src", "Panel_module_day_login"}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_chongzhi"));
    // Closes the recharge screen so that the next taps meet the calendar alone.
    panels().close("Panel_chongzhi");
    step(0.5);
    again();

    // A later day sends its claim; a claimed one nothing.
    clearScriptRequests();
    tapInView(in(r[3], "btn_get"));
    again();
    tapInView(in(r[5], "btn_get"));
    // Two taps but one request: day 6 is sent although it is still to come, and the disabled day 1
    // adds nothing.
    EXPECT_EQ(sent(kLogin), (std::vector<Json>{{{"cmd", "getLoginAward"}, {"index", 6}, {"src", "Panel_module_day_login"}}}));
    EXPECT_FALSE(flew());

    // Without make-up the missed day is dimmed and takes no taps.
    data(loginDays({2, 2, 1, 0, 0, 0, 0}, 5, false));
    r = rows("list_lianxu");
    // The same day 4 as before, now with canbl false: title, brightness, price and tap all change
    // with that one flag.
    EXPECT_EQ(title(in(r[1], "btn_get")), "领 取");
    EXPECT_FALSE(in(r[1], "btn_get")->isBright());
    EXPECT_FALSE(visible(in(r[1], "txt_need")));
    clearScriptRequests();
    tapInView(in(r[1], "btn_get"));
    EXPECT_TRUE(sent(kLogin).empty());
}

TEST_F(DayPagesTest, TheTotalRewardFollowsAllconAndAllClaimedKeepsDayOrder) {
    open("Panel_module_day_login");
    // Looked up once and used across several replies, because a reply redraws this button and does
    // not replace it.
    Widget* total = ctl("btn_get_zong");
    ASSERT_NE(total, nullptr);
    // Three days need allcon to be exactly 3. Both neighbours, 2 here and 4 below, leave the
    // button disabled even though all days are claimed.
    data(loginDays({2, 2, 2}, 3, true, 2));
    EXPECT_FALSE(total->isEnabled()) << "below the number of rows";
    data(loginDays({2, 2, 2}, 3, true, 4));
    EXPECT_FALSE(total->isEnabled()) << "above it";
    EXPECT_FALSE(total->isBright());

    data(loginDays({2, 2, 2}, 3, true, 3));
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(r[0], "txt_day"), "第" + std::string(CString::Nums(1)) + "天") << "all claimed: day order";
    EXPECT_TRUE(total->isEnabled());
    EXPECT_TRUE(total->isBright());
    EXPECT_TRUE(glows(total));
    clearScriptRequests();
    tapInView(total);
    // The total reward has no request of its own. It is sent as the day after the last one, so
    // with three rows the index is 4.
    EXPECT_EQ(sent(kLogin), (std::vector<Json>{{{"cmd", "getLoginAward"}, {"index", 4}, {"src", "Panel_module_day_login"}}}));
    EXPECT_FALSE(flew()) << "the total reward has no flight";
}

TEST_F(DayPagesTest, RechargeAndOnlineCalendarsDifferInMakeUpTodayAndGender) {
    // The same two rewards per day feed both calendars, so the differing cell counts below come
    // from the pages and not from the data.
    const auto days = [](const std::vector<int>& cons) {
        Json out = Json::array();
        for (int c : cons) out.push_back({{"con", c}, {"awd", Json::array({award("强化石", 2), award("布衣", 1, 201)})}});
        return out;
    };
    // Room for three items, so that a missing flight in the recharge calendar cannot be blamed on
    // a full bag.
    freeCells(3);
    open("Panel_module_daycz");
    // Day 1 was missed, day 2 is today and not earned, and day 3 is still to come with con 1. The
    // amount is in hundredths and shows as 99.
    data({{"awards", days({0, 0, 1})}, {"allawd", Json::array({award("布衣", 1, 201)})}, {"allcon", 0}, {"svrday", 2},
          {"cz", 9999}, {"endTime", endTime()}, {"desp", "充值规则"}});
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(txt("txt_leiji_num"), "99 元");
    EXPECT_EQ(txt("txt_rule"), "充值规则");
    EXPECT_EQ(cellCount(in(r[0], "list_award")), 2u) << "no gender filter";
    // The only total reward is marked for gender 201 and is still shown, so this list is not
    // filtered either.
    EXPECT_EQ(cellCount(ctl("list_awards")), 1u);
    // Day 1 missed: the layout row's look, dimmed; a tap sends its day. Today unearned: dimmed "领 取".
    EXPECT_EQ(title(in(r[0], "btn_get")), "领 取");
    EXPECT_FALSE(in(r[0], "btn_get")->isBright());
    EXPECT_FALSE(visible(in(r[0], "txt_need")));
    EXPECT_FALSE(in(r[1], "btn_get")->isBright());
    clearScriptRequests();
    tapInView(in(r[0], "btn_get"));
    again();
    tapInView(in(r[1], "btn_get"));
    // Both dimmed rows send their day. Neither flies nor opens the recharge screen, which is where
    // the login calendar differs for today's unearned day.
    EXPECT_EQ(sent("activity.ModuleDaycz.onPanelData"),
              (std::vector<Json>{{{"cmd", "getAward"}, {"index", 1}, {"src", "Panel_module_daycz"}},
                                 {{"cmd", "getAward"}, {"index", 2}, {"src", "Panel_module_daycz"}}}));
    EXPECT_FALSE(flew());
    EXPECT_FALSE(panels().isPanelOpened("Panel_chongzhi"));
    panels().close("Panel_module_daycz");
    step(0.3);

    open("Panel_module_online");
    // No canbl is sent, yet day 1 is offered for make-up below. The 3725 seconds show as 62 whole
    // minutes.
    data({{"awards", days({0, 0, 0})}, {"allawd", Json::array()}, {"allcon", 0}, {"svrday", 2}, {"onlineToday", 3725},
          {"endTime", endTime()}, {"desp", "不显示"}});
    r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(txt("txt_leiji_num"), "62 分钟");
    EXPECT_NE(txt("txt_rule"), "不显示") << "the online calendar shows no rule";
    EXPECT_EQ(cellCount(in(r[0], "list_award")), 1u) << "filtered by gender";
    EXPECT_EQ(title(in(r[0], "btn_get")), "可补领") << "make-up without canbl";
    EXPECT_TRUE(visible(in(r[0], "txt_need")));
    EXPECT_FALSE(in(r[1], "btn_get")->isBright());
    // Exactly the amount a make-up flight needs, with the three free cells from the start of the
    // test still in place.
    setMoney(0, 0, 300, 0);
    clearScriptRequests();
    tapInView(in(r[0], "btn_get"));
    EXPECT_EQ(sent("activity.ModuleOnline.onPanelData"),
              (std::vector<Json>{{{"cmd", "getOnlineAward"}, {"index", 1}, {"src", "Panel_module_online"}}}));
    EXPECT_TRUE(flew());
    settle();
    again();
    tapInView(in(r[1], "btn_get"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_chongzhi")) << "no recharge screen from the online calendar";
}

TEST_F(DayPagesTest, RechargePackStatesAroundTheGoalAndItsContents) {
    constexpr const char* kScript = "activity.ModuleCzlibao.onPanelData";
    // Opened directly, since the list must be checked before any reply can show it.
    panels().open("Panel_module_czlibao");
    page_ = "Panel_module_czlibao";
    EXPECT_FALSE(visible(ctl("list_item"))) << "hidden until a reply brings items";
    step(0.3);
    // Only the second entry has prob. That key is what adds the img_youjilv picture to its cell.
    const Json items = Json::array({award("强化石", 5), {{"name", "布衣"}, {"num", 1}, {"prob", 1}}});
    // With items the page shows the list, and without them the item text in its place. Leaving the
    // key out is what switches between the two.
    const auto pack = [&](double has, bool claimed, bool withItems) {
        Json d{{"endTime", endTime()}, {"desp", "规则"}, {"hascz", has}, {"needcz", 600}, {"haslq", claimed}, {"item", "强化石*5"}};
        if (withItems) d["items"] = items;
        return d;
    };
    Widget* get = ctl("btn_get");
    data(pack(600, false, true));
    EXPECT_EQ(txt("txt_chongzhi"), "600元宝");
    EXPECT_EQ(title(get), "领取礼包");
    EXPECT_TRUE(get->isBright()) << "the goal itself is reached";
    EXPECT_TRUE(visible(ctl("list_item")));
    EXPECT_FALSE(visible(ctl("txt_libao")));
    auto* l = dynamic_cast<engine::ui::ListView*>(ctl("list_item"));
    ASSERT_EQ(l->getItems().size(), 2u);
    EXPECT_EQ(l->getItems()[0]->getChildByName("img_youjilv"), nullptr);
    EXPECT_NE(l->getItems()[1]->getChildByName("img_youjilv"), nullptr);
    clearScriptRequests();
    tap(get);
    again();
    tap(get);
    // Only the 0.1 s of the redraw lies between the two taps, less than the 0.3 s pause of the
    // calendars, and both are sent.
    EXPECT_EQ(sent(kScript).size(), 2u) << "a reached pack is not locked";
    EXPECT_EQ(sent(kScript)[0], (Json{{"cmd", "getLibao"}, {"src", "Panel_module_czlibao"}}));
    EXPECT_FALSE(flew());

    // The goal is passed and the pack claimed. Without items the list that the last reply showed
    // has to be hidden again.
    data(pack(700, true, false));
    EXPECT_EQ(title(get), "已领取");
    EXPECT_FALSE(get->isBright());
    EXPECT_FALSE(visible(ctl("list_item")));
    EXPECT_TRUE(visible(ctl("txt_libao")));
    EXPECT_EQ(txt("txt_libao"), "强化石*5");
    clearScriptRequests();
    tapInView(get);
    // Looks at the requests to all scripts, so a claim sent to another one would be noticed too.
    EXPECT_TRUE(scriptRequests().empty());

    // One short of the goal. The button is dimmed but still takes the tap, and leads to the
    // recharge screen instead of sending a claim.
    data(pack(599, false, false));
    EXPECT_EQ(title(get), "领取礼包");
    EXPECT_FALSE(get->isBright());
    clearScriptRequests();
    tapInView(get);
    EXPECT_TRUE(sent(kScript).empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_chongzhi"));
}

TEST_F(DayPagesTest, PackPagesByAmountPointsDoubleDayAndSpendingChest) {
    open("Panel_module_czlibao_mul");
    Json packs = Json::array();
    // Only the first pack is claimed. With 1000 recharged the second stands exactly at its goal
    // and the third is short.
    for (int need : {600, 1000, 2000}) packs.push_back({{"needcz", need}, {"item", "强化石"}, {"num", 3}, {"haslq", need == 600}});
    data({{"endTime", endTime()}, {"desp", "d"}, {"hascz", 1000}, {"items", packs}});
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(r[1], "txt_cz"), "充值1000元宝");
    EXPECT_FALSE(in(r[0], "btn_get")->isEnabled());
    EXPECT_EQ(title(in(r[0], "btn_get")), "已领取");
    EXPECT_TRUE(in(r[1], "btn_get")->isBright());
    EXPECT_TRUE(glows(in(r[1], "btn_get")));
    EXPECT_FALSE(in(r[2], "btn_get")->isBright());
    // Dimmed but enabled, because the tap has to get through to open the recharge screen.
    EXPECT_TRUE(in(r[2], "btn_get")->isEnabled());
    clearScriptRequests();
    tapInView(in(r[1], "btn_get"));
    EXPECT_EQ(sent("activity.ModuleCzlibaoMul.onPanelData"),
              (std::vector<Json>{{{"cmd", "getLibao"}, {"index", 2}, {"src", "Panel_module_czlibao_mul"}}}));
    tapInView(in(r[2], "btn_get"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_chongzhi"));
    panels().close("Panel_chongzhi");
    // Claimable third row: its own index.
    packs[2]["needcz"] = 900;
    // Lowering the third goal to 900 puts it below the 1000 recharged. A claim from that row
    // proves that the index follows the row and is not fixed to the one seen before.
    data({{"endTime", endTime()}, {"hascz", 1000}, {"items", packs}});
    clearScriptRequests();
    tapInView(in(rows("list_lianxu")[2], "btn_get"));
    EXPECT_EQ(sent("activity.ModuleCzlibaoMul.onPanelData"),
              (std::vector<Json>{{{"cmd", "getLibao"}, {"index", 3}, {"src", "Panel_module_czlibao_mul"}}}));
    panels().close("Panel_module_czlibao_mul");
    step(0.3);

    open("Panel_module_hylibao");
    // Read before the reply, so it is the layout's own title to compare with afterwards.
    const std::string layoutTitle = txt("btn_get");
    data({{"endTime", endTime()}, {"hascz", 80}, {"needcz", 100}, {"haslq", false}, {"item", "活跃礼包"}});
    EXPECT_EQ(txt("txt_chongzhi"), "80点");
    EXPECT_EQ(txt("txt_libao"), "活跃礼包");
    EXPECT_EQ(txt("btn_get"), layoutTitle) << "the points pack keeps its layout title";
    EXPECT_FALSE(ctl("btn_get")->isBright());
    clearScriptRequests();
    tapInView(ctl("btn_get"));
    EXPECT_TRUE(scriptRequests().empty()) << "short of points: the daily tasks screen, not a claim";
    panels().close("Panel_module_hylibao");
    step(0.3);

    open("Panel_module_czlibao_sec");
    Json grid = Json::array();
    for (int i = 0; i < 6; ++i) grid.push_back(award("强化石", i + 1));
    data({{"endTime", endTime()}, {"hascz", 10}, {"needcz", 5}, {"haslq", false}, {"doubleFlag", true}, {"items", grid}});
    EXPECT_EQ(txt("txt_desp"), "今日充值可获得双倍奖励");
    EXPECT_TRUE(visible(ctl("txt_desp")));
    auto cells = Com_listView::getWidget(ctl("list_item"))->getItems();
    // Six rewards would fill only two rows of four. The grid is padded to three rows, which gives
    // 12 cells with 6 of them empty.
    ASSERT_EQ(cells.size(), 12u) << "four a row, at least three rows";
    int shown = 0;
    for (Widget* c : cells) shown += c->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 6) << "the empty cells are hidden";
    panels().close("Panel_module_czlibao_sec");
    step(0.3);

    // Cleared before the page opens, so that exactly its one opening request is counted.
    clearScriptRequests();
    open("Panel_module_xiaofei", {{"serverLua", "act.xf"}});
    ASSERT_EQ(sent("act.xf").size(), 1u) << "the chest talks to its row's script";
    Widget* get = ctl("btn_get");
    struct Case {
        int opened;
        std::string progress;
        bool dot;
    };
    // Each opening uses up 100 of the 250 spent: one leaves 150, two leave 50 and three or four
    // show 0. The dot needs at least 100 left, so it appears only in the case with one opening.
    for (const Case& c : std::vector<Case>{{2, "50/100", false}, {3, "0/100", false}, {1, "150/100", true}, {4, "0/100", false}}) {
        data({{"endTime", endTime()}, {"xiaofeiNum", 250}, {"bxCishu", c.opened}, {"oneBxNeed", 100}});
        EXPECT_EQ(txt("txt_jifen"), c.progress) << c.opened;
        EXPECT_EQ(dotted(get), c.dot) << c.opened;
    }
    EXPECT_EQ(txt("txt_xiaofei"), "250 元");
    clearScriptRequests();
    tap(get);
    EXPECT_EQ(sent("act.xf"), (std::vector<Json>{{{"cmd", "getXFBXAward"}, {"src", "Panel_module_xiaofei"}}}));
    EXPECT_FALSE(get->isTouchEnabled()) << "locked for 0.3 s";
    EXPECT_FALSE(get->isBright()) << "and greyed";
    // Just past the 0.3 s lock, after which both touch and brightness must be back.
    step(0.35);
    EXPECT_TRUE(get->isTouchEnabled());
    EXPECT_TRUE(get->isBright());
}

TEST_F(DayPagesTest, RechargeTiersReadHundredthsAndRotate) {
    freeCells(4);
    open("Panel_module_daychongzhi");
    // Four rows stand there before any answer arrives.
    EXPECT_EQ(rows("list_lv").size(), 4u);
    Json tiers = Json::array();
    // Tiers 1 and 2 hold con 1 and go last, so the rows are the 99, 100, 6 and 30 tiers. The 99
    // and 100 goals lie on both sides of the 9999 hundredths recharged.
    for (auto [need, con] : std::vector<std::pair<int, int>>{{6, 1}, {30, 1}, {99, 0}, {100, 0}})
        tiers.push_back({{"needlv", need}, {"con", con}, {"awards", Json::array({award("强化石", 1), award("布衣", 1, 201)})}});
    data({{"money", tiers}, {"cz", 9999}, {"endTime", endTime()}, {"desp", "d"}});
    EXPECT_EQ(txt("txt_hascz"), "99元");
    auto r = rows("list_lv");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(label(r[0], "txt_lv"), "99元");
    EXPECT_EQ(label(r[1], "txt_lv"), "100元");
    EXPECT_EQ(label(r[2], "txt_lv"), "6元");
    EXPECT_EQ(cellCount(in(r[0], "list_award")), 2u) << "no gender filter";
    EXPECT_TRUE(glows(in(r[0], "btn_get"))) << "99 yuan reached";
    // 99.99 is not rounded up: only whole yuan count, so the 100 tier gets no glow, though it
    // stays bright and can be tapped.
    EXPECT_FALSE(glows(in(r[1], "btn_get"))) << "100 not";
    EXPECT_TRUE(in(r[1], "btn_get")->isBright());
    EXPECT_FALSE(in(r[2], "btn_get")->isEnabled());
    clearScriptRequests();
    tapInView(in(r[0], "btn_get"));
    // The first row sends 3, the tier's place in the reply, because rotation changes only the
    // order on screen.
    EXPECT_EQ(sent("activity.DayChongzhi.onPanelData"),
              (std::vector<Json>{{{"cmd", "reqChongzhiAward"}, {"index", 3}, {"src", "Panel_module_daychongzhi"}}}));
    EXPECT_TRUE(flew());
    settle();
    again();
    clearScriptRequests();
    tapInView(in(r[1], "btn_get"));
    EXPECT_EQ(sent("activity.DayChongzhi.onPanelData").size(), 1u) << "an unreached tier still sends";
    EXPECT_FALSE(flew());
}

// Runs the client in UTC so that dates built from a timestamp do not depend on the machine. The
// zone is set before the base SetUp starts the client and put back after the base TearDown has
// ended it.
class ZonedDayPagesTest : public DayPagesTest {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // A copy is needed because the setenv below may invalidate the pointer.
        saved_ = tz ? tz : "";
        // Tells a variable that was not set from one set to empty text, so that TearDown can
        // restore either.
        had_ = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
        DayPagesTest::SetUp();
    }
    void TearDown() override {
        DayPagesTest::TearDown();
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string saved_;
    bool had_ = false;
};

TEST_F(ZonedDayPagesTest, SpendingGiftsByDateWithTextKeys) {
    clearScriptRequests();
    open("Panel_module_xfsongli", {{"serverLua", "act.song"}});
    // This page talks to the script passed in its arguments, unlike the calendars that ignore it.
    ASSERT_EQ(sent("act.song").size(), 1u);
    EXPECT_EQ(rows("list_data").size(), 4u);
    using namespace std::chrono;
    const long long sep30 = sys_seconds{sys_days{year(2026) / 9 / 30}}.time_since_epoch().count();
    Json items = Json::array();
    for (int need : {100, 200, 300, 400}) items.push_back({{"needVcoin", need}, {"awards", Json::array({award("强化石", 1)})}});
    // Today is day 3 of four, and the 300 spent exactly meets that day's goal. The claim table has
    // the text key 2 and no entry for the other days.
    data({{"startTime", sep30}, {"endTime", endTime()}, {"ruleDesp", "<font color='#FFFF00'>规则</font>"}, {"txtName", "消费"},
          {"ljNum", 300}, {"unitName", "元宝"}, {"actDay", 3}, {"items", items}, {"lqTable", {{"2", 1}}}});
    auto r = rows("list_data");
    ASSERT_EQ(r.size(), 4u);
    std::vector<std::string> dates, titles;
    for (Widget* w : r) dates.push_back(label(w, "txt_time")), titles.push_back(title(in(w, "btn_get")));
    EXPECT_EQ(dates, (std::vector<std::string>{"9月30日", "10月1日", "10月2日", "10月3日"}));
    // Day 1 is past and unclaimed, day 2 claimed, and days 3 and 4 share one title. Only the glow
    // tells today's reached gift from tomorrow's.
    EXPECT_EQ(titles, (std::vector<std::string>{"已错过", "已领取", "领  取", "领  取"}));
    EXPECT_EQ(label(r[2], "txt_desp"), "消费300元宝可领取");
    EXPECT_EQ(txt("txt_num_"), "当前消费");
    EXPECT_EQ(txt("txt_num"), "300元宝");
    EXPECT_TRUE(glows(in(r[2], "btn_get"))) << "today, reached";
    EXPECT_FALSE(glows(in(r[3], "btn_get")));
    EXPECT_FALSE(in(r[0], "btn_get")->isBright());
    // The rule text is a child created at run time and found by its name. Its getString gives back
    // the source with the tags, so the reply's text can be compared unchanged.
    auto* rule = dynamic_cast<UIRichText*>(ctl("img_pos2")->getChildByName("rich_text"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getString(), "<font color='#FFFF00'>规则</font>");
    // Every button sends its day, a missed one too.
    clearScriptRequests();
    tapInView(in(r[0], "btn_get"));
    tapInView(in(r[1], "btn_get"));
    // The missed and the claimed day both send, so refusing such a claim is left to the server's
    // answer.
    EXPECT_EQ(sent("act.song"), (std::vector<Json>{{{"cmd", "getAward"}, {"index", 1}, {"src", "Panel_module_xfsongli"}},
                                                  {{"cmd", "getAward"}, {"index", 2}, {"src", "Panel_module_xfsongli"}}}));
    EXPECT_FALSE(flew());
}

TEST_F(DayPagesTest, TheTimedGiftCountsDownAndClaimsOnlyWhenOpen) {
    constexpr const char* kScript = "activity.ModuleOntime.onPanelData";
    open("Panel_module_ontime");
    // Builds a reply for the three states the test walks through: 0 is waiting, 1 open and 2
    // claimed. The count is the rest of the wait in seconds.
    const auto gift = [](int lqcon, double count) {
        return Json{{"endTime", endTime()}, {"desp", "d"}, {"lqcon", lqcon}, {"count", count}, {"award", {{"item", "强化石"}, {"num", 5}}}};
    };
    data(gift(0, 86400 + 3600 + 61));
    EXPECT_EQ(txt("txt_desp"), "领取倒计时:");
    EXPECT_EQ(txt("txt_count"), "01天01时01分01秒");
    // With the 0.1 s from the reply this makes 1.15 s, so exactly one tick has passed and 61
    // seconds have become 60.
    step(1.05);
    EXPECT_EQ(txt("txt_count"), "01天01时01分00秒");
    EXPECT_FALSE(ctl("btn_lingqu")->isBright());
    clearScriptRequests();
    tap(ctl("btn_lingqu"));
    EXPECT_TRUE(sent(kScript).empty()) << "waiting: a notice, no claim";

    data(gift(0, 59));
    EXPECT_EQ(txt("txt_count"), "00时00分59秒");
    // One second and a little more than the 59 needed, so a countdown that failed to stop would go
    // below zero.
    step(60);
    EXPECT_EQ(txt("txt_count"), "00时00分00秒") << "stops at zero";

    data(gift(1, 0));
    EXPECT_EQ(txt("txt_desp"), "当前领取状态:");
    EXPECT_EQ(txt("txt_count"), "可领取");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(ctl("txt_count"))->getTextColor(), (engine::Color3B{0x00, 0xFF, 0x00}));
    // The previous gift's countdown must have ended with this reply. If it still ran it would
    // overwrite the text within these two seconds.
    step(2);
    EXPECT_EQ(txt("txt_count"), "可领取") << "the countdown stopped";
    EXPECT_TRUE(ctl("btn_lingqu")->isBright());
    clearScriptRequests();
    tap(ctl("btn_lingqu"));
    again();
    tap(ctl("btn_lingqu"));
    // The list is two equal requests, not a pair of different ones: both taps sent, with only the
    // redraw between them.
    EXPECT_EQ(sent(kScript), (std::vector<Json>(2, Json{{"cmd", "reqLingqu"}, {"src", "Panel_module_ontime"}}))) << "no lock";

    data(gift(2, 0));
    EXPECT_EQ(txt("txt_count"), "已领取");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(ctl("txt_count"))->getTextColor(), (engine::Color3B{0xFF, 0xFF, 0x00}));
    clearScriptRequests();
    tap(ctl("btn_lingqu"));
    // A claimed gift takes the tap without sending anything, as in the waiting state.
    EXPECT_TRUE(sent(kScript).empty());
}

TEST_F(DayPagesTest, TheGiftBoxOpensFreeOrForTheFixedYuanbao) {
    constexpr const char* kScript = "activity.ModuleLihe.onPanelData";
    // Exactly as many free cells as the two-entry reward lists have entries, so filling one more
    // is enough to stop the flight at the end.
    freeCells(2);
    open("Panel_module_lihe");
    const auto goods = [](int n) {
        Json out = Json::array();
        for (int i = 0; i < n; ++i) out.push_back({{"good", "强化石"}, {"num", i + 1}});
        return out;
    };
    // The count in has is the number of openings items owned. At 0 both buttons are disabled, the
    // paid one too.
    const auto box = [&](int has) {
        return Json{{"endTime", endTime()}, {"desp", "d"}, {"mitem", "强化石"}, {"has", has},
                    {"award1", goods(2)}, {"award2", goods(5)}, {"award3", goods(2)}};
    };
    data(box(0));
    EXPECT_FALSE(ctl("btn_free")->isEnabled());
    EXPECT_FALSE(ctl("btn_vcoin")->isEnabled());
    EXPECT_EQ(txt("txt_libao"), "强化石*0");
    auto paid = Com_listView::getWidget(ctl("list_award1"))->getItems();
    // The list is padded with empty cells to two full rows, and those cells are counted here.
    EXPECT_EQ(paid.size(), 8u) << "four a row, at least two rows";

    data(box(3));
    ASSERT_TRUE(ctl("btn_vcoin")->isEnabled());
    // One below and exactly at the fixed price. The claim is sent in both cases, and only the
    // flight depends on the balance.
    for (int vcoin : {587, 588}) {
        setMoney(0, 0, vcoin, 0);
        clearScriptRequests();
        tapInView(ctl("btn_vcoin"));
        EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "vcoinLingqu"}, {"src", "Panel_module_lihe"}}})) << vcoin;
        EXPECT_EQ(flew(), vcoin == 588) << vcoin;
        settle();
        again();
    }
    clearScriptRequests();
    tapInView(ctl("btn_free"));
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "freeLingqu"}, {"src", "Panel_module_lihe"}}}));
    EXPECT_TRUE(flew()) << "two free cells for two entries";
    settle();
    again();
    // Takes one of the two cells that freeCells left empty.
    setBagCell(Const::ITEM_BAG_BEGIN + 78, 30001, 1);
    tapInView(ctl("btn_free"));
    EXPECT_FALSE(flew()) << "one free cell for two entries";
}

TEST_F(DayPagesTest, SevenDayPackStampsRestColourAndHiddenBoxes) {
    clearScriptRequests();
    open("Panel_module_qirilibao", {{"serverLua", "act.qr"}});
    // The number of lists is how many days the pack shows, opened how many of them were used, and
    // today whether one was opened today. Each list has two entries, which the stamp check below
    // relies on.
    const auto pack = [](int opened, int lists, bool bought, bool today) {
        Json items = Json::array();
        for (int i = 0; i < lists; ++i) items.push_back(Json::array({award("强化石", i + 1), award("金创药", 1)}));
        return Json{{"ljNum", bought ? 1 : 0}, {"lqInd", today ? 1 : 0}, {"hasLiBao", bought ? 1 : 0}, {"limitNum", 7},
                    {"lqInd2", opened}, {"items", items}, {"tips", "提示"}};
    };
    data(pack(3, 7, true, false));
    EXPECT_EQ(txt("txt_tips"), "提示");
    EXPECT_EQ(txt("btn_get"), "已经购买");
    EXPECT_EQ(txt("txt_dakai"), "今日已打开0/1次");
    EXPECT_TRUE(glows(ctl("btn_open")));
    // The limit of 7 less the 3 openings made.
    EXPECT_EQ(txt("txt_rest"), "4");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(ctl("txt_rest"))->getTextColor(), (engine::Color3B{0x00, 0xFF, 0x00}));
    for (int i = 1; i <= 7; ++i) {
        auto* l = dynamic_cast<engine::ui::ListView*>(in(ctl("box_" + std::to_string(i)), "list_item"));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->getItems().size(), 2u);
        // The stamp is put on each cell of a used day and not on the box. With three openings the
        // cells of boxes 1 to 3 have it and those of 4 to 7 do not.
        for (const auto& c : l->getItems()) EXPECT_EQ(c->getChildByName("_img_already_got_") != nullptr, i <= 3) << i;
    }
    // All seven openings are used, so the rest is 0 and turns red. Only five lists are sent, so
    // the last two boxes have nothing to show.
    data(pack(7, 5, false, true));
    EXPECT_EQ(txt("txt_rest"), "0");
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(ctl("txt_rest"))->getTextColor(), (engine::Color3B{0xFF, 0x00, 0x00}));
    EXPECT_EQ(txt("btn_get"), "购买礼包");
    EXPECT_EQ(txt("txt_dakai"), "今日已打开1/1次");
    EXPECT_FALSE(glows(ctl("btn_open")));
    EXPECT_TRUE(visible(ctl("box_5")));
    EXPECT_FALSE(visible(ctl("box_6")));
    EXPECT_FALSE(visible(ctl("box_7")));
    // Lists past the layout's seven boxes are left out.
    data(pack(0, 9, true, false));
    // Boxes 6 and 7 were hidden by the reply before and must come back, so a redraw has to set
    // visibility both ways.
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(visible(ctl("box_" + std::to_string(i)))) << i;
    EXPECT_EQ(ctl("box_8"), nullptr);
    // Both buttons send in every state, then pause.
    clearScriptRequests();
    tap(ctl("btn_open"));
    EXPECT_FALSE(ctl("btn_open")->isTouchEnabled()) << "paused";
    EXPECT_TRUE(ctl("btn_open")->isBright()) << "without greying";
    // Longer than the pause, so that touch is back without a new reply.
    step(0.4);
    EXPECT_TRUE(ctl("btn_open")->isTouchEnabled());
    tap(ctl("btn_get"));
    // The pack counts as bought in this reply, and its buy button sends all the same.
    EXPECT_EQ(sent("act.qr"), (std::vector<Json>{{{"cmd", "openLiBao"}, {"src", "Panel_module_qirilibao"}},
                                                {{"cmd", "getLiBao"}, {"src", "Panel_module_qirilibao"}}}));
}

TEST_F(DayPagesTest, DiscountPackTextsAndContentsPanel) {
    open("Panel_module_tehuilibao", {{"serverLua", "act.th"}});
    // The single purchase allowed is used up, which gives the bought title. The flag suiji changes
    // only the title of the button that shows the contents.
    data({{"endTime", endTime()}, {"needVcoin", 288}, {"txtNeed", "只需288元宝"}, {"yuanJia", 888}, {"limitStr", "限购1次"},
          {"lqInd", 1}, {"limitNum", 1}, {"suiji", true}, {"libaoName", "特惠礼包"}, {"items", Json::array({award("强化石", 5)})}});
    EXPECT_EQ(txt("txt_need"), "只需288元宝");
    EXPECT_EQ(label(ctl("img_libaobg"), "txt_num"), "888");
    EXPECT_EQ(txt("txt_limit"), "限购1次");
    EXPECT_EQ(txt("btn_show"), "查看随机物品");
    EXPECT_EQ(txt("btn_get"), "已经购买");
    EXPECT_EQ(label(ctl("box_items"), "txt_name"), "特惠礼包");
    // The contents are filled in by the reply but stay hidden until the button asks for them.
    EXPECT_FALSE(visible(ctl("box_items")));
    tap(ctl("btn_show"));
    EXPECT_TRUE(visible(ctl("box_items")));
    tap(in(ctl("box_items"), "btn_close"));
    EXPECT_FALSE(visible(ctl("box_items")));
    // Leaves out the price text, the limit text and suiji. The price line is then built from
    // needVcoin and the show button returns to its other title, while the limit label keeps its
    // old text.
    data({{"endTime", endTime()}, {"needVcoin", 288}, {"lqInd", 0}, {"limitNum", 1}});
    EXPECT_EQ(txt("txt_need"), "需要288元宝");
    EXPECT_EQ(txt("btn_show"), "查看礼包物品");
    EXPECT_EQ(txt("btn_get"), "购买礼包");
    EXPECT_EQ(txt("txt_limit"), "限购1次") << "an absent field keeps its label";
    clearScriptRequests();
    tap(ctl("btn_get"));
    EXPECT_EQ(sent("act.th"), (std::vector<Json>{{{"cmd", "getLiBao"}, {"src", "Panel_module_tehuilibao"}}}));
}

TEST_F(DayPagesTest, MysteryPackRevealsDaysOnItsFixedDates) {
    open("Panel_module_smlibao");
    // The eight rows are there before the reply, one for each fixed date.
    EXPECT_EQ(rows("list_libao").size(), 8u);
    // Three revealed days with prices 100, 200 and 300. The five rows after them have no entry and
    // show the placeholder text.
    Json has = Json::array();
    for (int i = 0; i < 3; ++i) has.push_back({{"item", "强化石"}, {"num", i + 1}, {"need", 100 * (i + 1)}});
    data({{"endTime", endTime()}, {"desp", "d"}, {"money", 1888}, {"key", "钥匙"}, {"bcon", 0}, {"has", has}});
    EXPECT_EQ(txt("atlas_vc"), "1888");
    EXPECT_EQ(txt("txt_key"), "钥匙");
    EXPECT_TRUE(glows(ctl("btn_buy")));
    auto r = rows("list_libao");
    ASSERT_EQ(r.size(), 8u);
    std::vector<std::string> dates, desps;
    for (Widget* w : r) dates.push_back(label(w, "txt_date")), desps.push_back(label(w, "txt_desp"));
    // The reply holds no dates for the rows, so these come from the client.
    EXPECT_EQ(dates, (std::vector<std::string>{"9月30日", "10月1日", "10月2日", "10月3日", "10月4日", "10月5日", "10月6日", "10月7日"}));
    EXPECT_EQ(desps, (std::vector<std::string>{"100元宝", "200元宝", "300元宝", "次日公布", "次日公布", "次日公布", "次日公布", "次日公布"}));
    // The question mark picture belongs to days not yet revealed. A revealed row must not have it
    // at all, rather than have it hidden.
    EXPECT_EQ(in(r[3], "img_wenhao") != nullptr, true);
    EXPECT_EQ(in(r[0], "img_wenhao"), nullptr);
    data({{"endTime", endTime()}, {"money", 1888}, {"bcon", 1}, {"has", has}});
    EXPECT_FALSE(ctl("btn_buy")->isBright());
    clearScriptRequests();
    tap(ctl("btn_buy"));
    // The bought state dims the button without blocking it, and the tap is still sent.
    EXPECT_EQ(sent("activity.ShenmiLibao.onPanelData"), (std::vector<Json>{{{"cmd", "buyLibao"}, {"src", "Panel_module_smlibao"}}}));
}

TEST_F(DayPagesTest, TheHubListsThePagesAndTheDemoAnswersThroughTheRowScript) {
    panels().open("Panel_module_activity");
    step(0.5);
    auto grid = Com_listView::getWidget(find("Panel_module_activity", "list_activity"));
    ASSERT_TRUE(grid);
    Widget* seven = nullptr;
    // Searched by title so that the test does not depend on where the hub places the row.
    for (Widget* w : grid->getItems())
        if (title(w) == "七日礼包") seven = w;
    ASSERT_NE(seven, nullptr);
    // Cleared before the tap, because the page's opening request is sent as soon as the hub opens
    // it and has to be the only one compared.
    clearScriptRequests();
    tapInView(seven);
    step(0.3);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_qirilibao"));
    page_ = "Panel_module_qirilibao";
    EXPECT_EQ(sent("activity.DayGifts.onPanelData"), (std::vector<Json>{{{"cmd", "onOpen"}, {"src", "Panel_module_qirilibao"}}}));
    EXPECT_EQ(txt("txt_rest"), "5") << "the demo's seven openings, two made";
    EXPECT_EQ(txt("btn_get"), "购买礼包");
    // No data() or again() follows here: the demo server's own answer is what has to redraw the
    // page.
    tapInView(ctl("btn_get"));
    step(0.1);
    EXPECT_EQ(txt("btn_get"), "已经购买") << "the demo's answer redraws the page";
    EXPECT_TRUE(glows(ctl("btn_open")));
}

// The two hub pages talk to different scripts. The login page has its own, and the online page
// uses that of the hub.
constexpr const char* kModuleLogin = "activity.ModuleLogin.onPanelData";
constexpr const char* kHubScript = "newgui.ActivityModule.onPanelData";

// Only day 1 carries con 1. The first entry of lqtabs becomes the preselected day, and curAwards
// are the rewards shown for it.
Json fifteenDays(int n, const Json& lqtabs, int ljdays) {
    Json rows = Json::array();
    for (int d = 1; d <= n; ++d) rows.push_back({{"days", d}, {"show", "强化石"}, {"con", d == 1 ? 1 : 0}});
    return {{"fifteen", rows}, {"lqtabs", lqtabs}, {"ljdays", ljdays},
            {"curAwards", Json::array({{{"item", "金创药"}, {"num", 3}}, {{"item", "魔法药"}, {"num", 1}}})}};
}

TEST_F(DayPagesTest, TheHubLoginPageTalksCmdWithSrcToItsOwnScriptAndHidesTheDayPictures) {
    clearScriptRequests();
    open("Panel_module_login", {{"serverLua", "ignored.script"}});
    ASSERT_FALSE(sent(kModuleLogin).empty());
    // Only the first request is compared, as opening may be followed by others to the same script.
    EXPECT_EQ(sent(kModuleLogin)[0], (Json{{"cmd", "onOpen"}, {"src", "Panel_module_login"}}));
    EXPECT_TRUE(sent("ignored.script").empty()) << "the row's script is not taken";

    // A reply without its days is ignored.
    data(fifteenDays(15, Json::array({8}), 9));
    ASSERT_EQ(rows("list_days").size(), 15u);
    // Carries a day count of 3 but no days. The label staying at 9 shows that the whole reply is
    // dropped and not just its list.
    data({{"lqtabs", Json::array({2})}, {"ljdays", 3}});
    EXPECT_EQ(rows("list_days").size(), 15u);
    EXPECT_EQ(txt("txt_ljdays"), "9天");

    auto r = rows("list_days");
    for (Widget* day : r) EXPECT_FALSE(in(day, "img_iname")->isVisible()) << "the day names are loaded but hidden";
    EXPECT_FALSE(ctl("img_bgday")->isVisible());
    auto* awards = dynamic_cast<engine::ui::ListView*>(ctl("list_award"));
    ASSERT_NE(awards, nullptr);
    EXPECT_EQ(awards->getItems().size(), 2u);
    EXPECT_FLOAT_EQ(awards->getItemsMargin(), 28);
    EXPECT_TRUE(glows(ctl("btn_get"))) << "day 8 reached and open";

    // The preselected day's claim: the request with `src`, the recorded cells fly.
    clearScriptRequests();
    tap(ctl("btn_get"));
    // Day 8 was never tapped: the claim uses the preselection from lqtabs, here with its rewards
    // already on screen.
    EXPECT_EQ(sent(kModuleLogin), (std::vector<Json>{{{"cmd", "reqLoginAward"}, {"index", 8}, {"src", "Panel_module_login"}}}));
    EXPECT_TRUE(flew());
    settle();
    again();

    // Another day asks for its awards; drawn from the answer it keeps the background hidden and
    // flies nothing.
    r = rows("list_days");
    clearScriptRequests();
    tapInView(r[2]);
    EXPECT_EQ(sent(kModuleLogin), (std::vector<Json>{{{"cmd", "reqFifAward"}, {"tab", 3}, {"src", "Panel_module_login"}}}));
    // Pushed directly, since data() would wrap it as an onOpen reply. Its single reward replaces
    // the two of day 8, and with 9 days reached and con 0 the button still glows for day 3.
    push(page_, {{"cmd", "resFifAwards"},
                 {"result", {{"curAwards", Json::array({{{"item", "经验丹"}, {"num", 1}}})}, {"show", "金创药"}, {"ljdays", 9}, {"con", 0}}}});
    step(0.1);
    EXPECT_EQ(awards->getItems().size(), 1u);
    EXPECT_FALSE(ctl("img_bgday")->isVisible());
    EXPECT_TRUE(glows(ctl("btn_get")));
    // A day-awards answer without its record changes nothing.
    push(page_, {{"cmd", "resFifAwards"}});
    step(0.1);
    EXPECT_EQ(awards->getItems().size(), 1u);
    clearScriptRequests();
    tap(ctl("btn_get"));
    // The selection survived the empty answer, so the claim is for day 3 and no longer for the
    // preselected 8.
    EXPECT_EQ(sent(kModuleLogin), (std::vector<Json>{{{"cmd", "reqLoginAward"}, {"index", 3}, {"src", "Panel_module_login"}}}));
    EXPECT_FALSE(flew());
}

// The gifts cover the three states: one with 150 seconds to go, one ready and one claimed. Their
// times values differ from their places in the list, so a request that used the wrong one would be
// noticed.
Json onlineGifts() {
    return {{"awards", Json::array({{{"times", 10}, {"oltime", 150}, {"con", 0}, {"awards", Json::array({award("金创药", 1)})}},
                                    {{"times", 5}, {"oltime", 0}, {"con", 0}, {"awards", Json::array({award("强化石", 2), award("经验丹", 1)})}},
                                    {{"times", 1}, {"oltime", 0}, {"con", 1}, {"awards", Json::array({award("魔法药", 1)})}}})},
            {"lqtabs", Json::array({2})}, {"onlineToday", 3725}, {"endTime", endTime()}};
}

TEST_F(DayPagesTest, TheHubOnlinePageReadsAwardsOnTheHubScriptWithoutTheBoundClaim) {
    clearScriptRequests();
    open("Panel_module_day_online", {{"serverLua", "ignored.script"}});
    ASSERT_FALSE(sent(kHubScript).empty());
    EXPECT_EQ(sent(kHubScript)[0], (Json{{"cmd", "onOpen"}, {"src", "Panel_module_day_online"}}));
    // The layout's controls for the bound claim must be gone, not just hidden, while the claim
    // button for the online gifts stays.
    EXPECT_EQ(ctl("btn_getbdyb"), nullptr);
    EXPECT_EQ(ctl("txt_cur"), nullptr);
    ASSERT_NE(find(page_, "box_lianxu"), nullptr);
    EXPECT_NE(Widget::seekWidgetByName(find(page_, "box_lianxu"), "btn_getzxjl"), nullptr);

    data(onlineGifts());
    auto r = rows("list_online");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(txt("txt_time"), "更新后 — 2027年1月7日");
    EXPECT_EQ(txt("txt_leiji_num"), "62 分钟");
    // 150 seconds left are shown as hours, minutes and seconds: two minutes and thirty seconds.
    EXPECT_EQ(label(r[0], "txt_left"), "00:02:30");
    EXPECT_EQ(label(r[1], "txt_lqflag"), "可领取");
    // The bar stands in the fill picture's place and draws that picture.
    auto* bar = dynamic_cast<Com_progressBar*>(in(r[1], "img_barbg")->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    // No time is left for this gift, so the bar is full.
    EXPECT_NEAR(bar->getPercent(), 100, 0.01);
    ASSERT_TRUE(bar->getSprite() && bar->getSprite()->getTexture());
    // The picture the bar replaced has to be removed, or two fills would lie over each other.
    EXPECT_EQ(in(r[1], "img_barbg")->getChildByName("sprite"), nullptr);
    EXPECT_TRUE(in(r[2], "img_ylq")->isVisible());
    // The welfare page's rows key draws nothing here; nor does a reply without rows.
    data({{"online", onlineGifts()["awards"]}, {"onlineToday", 60}});
    EXPECT_EQ(rows("list_online").size(), 3u);
    EXPECT_EQ(txt("txt_leiji_num"), "62 分钟");
    data(onlineGifts());
    r = rows("list_online");

    // Gift 2 is preselected from `lqtabs`; its claim flies its cells.
    EXPECT_TRUE(glows(ctl("btn_getzxjl")));
    clearScriptRequests();
    tap(ctl("btn_getzxjl"));
    // The index is the gift's place in the list, 2, and not its times value of 5.
    EXPECT_EQ(sent(kHubScript), (std::vector<Json>{{{"cmd", "reqOnlineAward"}, {"index", 2}, {"src", "Panel_module_day_online"}}}));
    EXPECT_TRUE(flew());
    settle();
    again();
    // A gift still counting: no glow, the claim is sent and nothing flies.
    r = rows("list_online");
    // A tap inside the row is enough to choose the gift, and the claim button follows that choice.
    tapInView(in(r[0], "txt_time"));
    EXPECT_FALSE(glows(ctl("btn_getzxjl")));
    clearScriptRequests();
    tap(ctl("btn_getzxjl"));
    EXPECT_EQ(sent(kHubScript), (std::vector<Json>{{{"cmd", "reqOnlineAward"}, {"index", 1}, {"src", "Panel_module_day_online"}}}));
    EXPECT_FALSE(flew());
}

TEST_F(DayPagesTest, TheHubListsTheLoginPagesAndTheDemoClaimsRedrawThem) {
    panels().open("Panel_module_activity");
    step(0.5);
    auto grid = Com_listView::getWidget(find("Panel_module_activity", "list_activity"));
    ASSERT_TRUE(grid);
    // Finds a hub row by its title and gives null when there is none, which the two assertions
    // below turn into a clear failure.
    auto row = [&](const std::string& name) -> Widget* {
        for (Widget* w : grid->getItems())
            if (title(w) == name) return w;
        return nullptr;
    };
    ASSERT_NE(row("十五日登录"), nullptr);
    ASSERT_NE(row("在线奖励"), nullptr);

    tapInView(row("十五日登录"));
    step(0.3);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_login"));
    page_ = "Panel_module_login";
    EXPECT_EQ(rows("list_days").size(), 15u) << "the demo's fifteen days";
    EXPECT_EQ(txt("txt_ljdays"), "5天");
    EXPECT_TRUE(glows(ctl("btn_get"))) << "day 1 open";
    tap(ctl("btn_get"));
    // Time for the demo server's answer to be drawn. The test pushes no data of its own here, so
    // the state is the demo's from now on.
    step(0.1);
    settle();
    // Drops the claim for day 1, so that only the request of the second tap is compared.
    clearScriptRequests();
    tap(ctl("btn_get"));
    EXPECT_EQ(sent(kModuleLogin), (std::vector<Json>{{{"cmd", "reqLoginAward"}, {"index", 2}, {"src", "Panel_module_login"}}}))
        << "the demo's answer claimed day 1 and preselects day 2";
    settle();

    tapInView(row("在线奖励"));
    step(0.3);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_day_online"));
    page_ = "Panel_module_day_online";
    auto r = rows("list_online");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(txt("txt_leiji_num"), "25 分钟");
    // Checked before the claim, so that the picture found afterwards can only come from the demo's
    // answer.
    EXPECT_FALSE(in(r[1], "img_ylq")->isVisible());
    // No row is tapped first: the claim goes to the preselected gift, which is the second one
    // here.
    tap(ctl("btn_getzxjl"));
    step(0.1);
    r = rows("list_online");
    EXPECT_TRUE(in(r[1], "img_ylq")->isVisible()) << "the demo's answer shows gift 2 claimed";
}

}  // namespace
