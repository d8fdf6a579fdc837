// The server-opening menu and its pages in the running client.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/session/Session.h"
#include "app/manager/LayerManager.h"
#include "app/services/RedDots.h"
#include "app/manager/RedNodeManager.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/kaiqu/Panel_kaiqu.h"
#include "app/panels/kaiqu/Panel_kaiqu_jingji.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "testserver/script/kaiqu.h"

namespace {

using engine::ui::Widget;
using platform::Json;

// One name serves three uses: the panel to open, the key of its entry in the open data, and the
// target of pushed replies.
constexpr const char* kMenu = "Panel_kaiqu";
// The menu and its pages send to this one script, so sent() mixes their requests in one list and
// tests tell them apart by actionid and index.
constexpr const char* kScript = "newgui.PanelKaiqu.onPanelData";

// Shared ground for the menu and page tests. The helpers ctl() and rows() look only inside the
// panel named by page_, so a test has to go through openPage() or set page_ itself before it uses
// them.
class KaiquTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A quiet server lets each test push its own replies and count requests undisturbed. The
        // last test of the file switches this off to get real answers.
        scripts().kept<testserver::script::KaiquServer>("kaiqu").quiet = true;
        alerts = std::make_unique<ListenerGroup>(net());
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            // Without the colour marks the alert gives numbers.
            std::string msg = e.data.value("params", Json::object()).value("msg", std::string()), plain;
            for (size_t i = 0; i < msg.size(); ++i) {
                // Jumps to the closing bracket, and the loop's own increment then steps past it.
                // With no closing bracket find gives npos, which the increment would wrap to 0 and
                // so restart the loop for ever; the cut to the size ends it.
                if (msg[i] == '<') i = std::min(msg.find('>', i), msg.size());
                else plain += msg[i];
            }
            notices.push_back(plain);
        });
    }
    void TearDown() override {
        // The listener captures this fixture and hangs on the client's net(), so it goes before
        // the base class tears the client down.
        alerts.reset();
        ScreenTest::TearDown();
    }
    std::vector<Json> sent() const { return scriptsTo(kScript); }
    bool opened(const std::string& p) { return panels().isPanelOpened(p); }
    bool flew() { return opened("Panel_fly_item"); }
    // Waits long enough for the flying-item panel of one claim to be gone, so that the next flew()
    // speaks of the next claim alone.
    void settle() { step(3); }
    // Makes the page the one that ctl() and rows() search. The short wait lets it open before a
    // test touches its widgets.
    void openPage(const std::string& name) {
        panels().open(name);
        step(0.3);
        page_ = name;
    }
    // Plays the server's page reply: the result goes out under resKaiquInfo, and the step gives
    // the page time to draw it before the test reads labels.
    void info(const std::string& page, const Json& result) {
        push(page, {{"actionid", "resKaiquInfo"}, {"result", result}});
        step(0.1);
    }
    Widget* ctl(const std::string& name) const { return find(page_, name); }
    std::vector<Widget*> rows(const char* list) const { return shownRows(page_, list); }
    // A widget can carry its own visible flag and still be unseen under a hidden ancestor, so the
    // whole parent chain has to be visible. For a null widget the loop does not run and the answer
    // is false.
    bool visible(Widget* w) const {
        for (engine::Node* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return w != nullptr;
    }

    std::unique_ptr<ListenerGroup> alerts;
    // Alerts in order of arrival without their colour marks. They pile up during a test, so tests
    // read back() or clear the list before expecting none.
    std::vector<std::string> notices;
    std::string page_;
};

// ---- the menu ----

class KaiquMenuTest : public KaiquTest {
protected:
    void SetUp() override {
        KaiquTest::SetUp();
        // The open data comes before the menu is opened, and the requests are cleared between the
        // two, so the first entry of sent() is what the opening itself asked.
        push("FunManager", {{"cmd", "openData"}, {"data", {{kMenu, {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
        clearScriptRequests();
        panels().open(kMenu);
        step(0.3);
    }
    // Looked up afresh on each call, because the panel can close during a test; the result is then
    // null, and items() turns that into an empty list.
    Panel_kaiqu* menu() { return dynamic_cast<Panel_kaiqu*>(panels().getPanelByName(kMenu)); }
    std::vector<Widget*> items() { return menu() ? menu()->getItems() : std::vector<Widget*>{}; }
    // The entries of lts are page numbers in display order. A null tab is left out of the reply
    // altogether, so a test without one covers the reply that lacks the key.
    void list(const Json& lts, const Json& tab = nullptr) {
        Json result{{"lts", lts}};
        if (!tab.is_null()) result["tab"] = tab;
        push(kMenu, {{"actionid", "resKaiquList"}, {"result", result}});
        step(0.1);
    }
    // The array holds the page numbers that should carry a dot, not row positions.
    void red(const Json& pages) {
        push(kMenu, {{"actionid", "freshRedInfo"}, {"result", pages}});
        step(0.1);
    }
    // Keeps only the page requests, so the menu's own reqKaiquList does not count. A request
    // without an index would show up as 0.
    std::vector<int> infoAsked() const {
        std::vector<int> out;
        for (const auto& d : sent())
            if (d.value("actionid", std::string()) == "reqKaiquInfo") out.push_back(d.value("index", 0));
        return out;
    }
};

TEST_F(KaiquMenuTest, FirstRowIsChosenAndEachChoiceOpensOnePage) {
    EXPECT_EQ(sent().front(), (Json{{"actionid", "reqKaiquList"}})) << "no tab without one from the opener";
    red(Json::array({2}));
    EXPECT_TRUE(items().empty()) << "dots before any row mark nothing";
    list(Json::array({1, 2, 3}));
    auto rows = items();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(title(rows[0]), "开服礼包");
    EXPECT_EQ(title(rows[2]), "每日充值");
    EXPECT_TRUE(lit(rows[0]));
    EXPECT_TRUE(opened("Panel_kaiqu_libao"));
    EXPECT_EQ(infoAsked(), std::vector<int>{1});
    // The dots pushed before the list was filled must not have landed on the list widget itself
    // either.
    EXPECT_FALSE(find(kMenu, "list_kaiqu")->getChildByName(RedNodeManager::kDotName));

    // A tap on the chosen row does nothing.
    step(0.5);
    clearScriptRequests();
    // The half second before this tap outlasts the 0.3 s pause, so it is the chosen state and not
    // the pause that swallows it.
    tap(rows[0]);
    step(0.1);
    EXPECT_TRUE(infoAsked().empty());
    // Another row opens its page and closes the others; every row pauses for 0.3 s.
    step(0.5);
    tap(rows[1]);
    step(0.1);
    EXPECT_TRUE(opened("Panel_kaiqu_jingji"));
    // Only 0.1 s has passed since the second row was chosen, so this tap falls inside the pause
    // and page 3 stays shut.
    tap(rows[2]);
    step(0.1);
    EXPECT_FALSE(opened("Panel_kaiqu_money")) << "rows take no taps for 0.3 s after a choice";
    step(0.5);
    EXPECT_FALSE(opened("Panel_kaiqu_libao"));
    EXPECT_TRUE(lit(rows[1]) && !lit(rows[0]));
    // The selection counts from 0, so 1 is the second row.
    EXPECT_EQ(menu()->curSelect(), 1);

    // Closing the menu closes its page.
    panels().close(kMenu, true);
    step(1);
    EXPECT_FALSE(opened("Panel_kaiqu_jingji"));
}

TEST_F(KaiquMenuTest, TabChoosesByListPositionAndARefillKeepsThePosition) {
    // The tab is a page number that is looked up in the list. Page 9 is not in it, so the
    // selection stays at -1 and no row opens a page.
    list(Json::array({1, 2}), 9);
    ASSERT_EQ(items().size(), 2u);
    EXPECT_FALSE(opened("Panel_kaiqu_libao")) << "a tab not listed chooses nothing";
    EXPECT_FALSE(opened("Panel_kaiqu_jingji"));
    EXPECT_EQ(menu()->curSelect(), -1);

    // Page 2 stands at positions 0 and 2. The search ends on the later one, so the selection is 2,
    // and page 5 in between is not opened.
    list(Json::array({2, 5, 2}), 2);
    EXPECT_EQ(menu()->curSelect(), 2) << "a duplicate: the last one wins";
    EXPECT_TRUE(lit(items()[2]));
    EXPECT_TRUE(opened("Panel_kaiqu_jingji"));
    EXPECT_FALSE(opened("Panel_kaiqu_lianxu"));

    // Another page at the chosen position: the row looks chosen again and nothing opens.
    clearScriptRequests();
    // Page 3 now stands at position 2, where page 2 stood before. The choice is compared by
    // position, so it counts as unchanged: no page request goes out and the page already open
    // stays.
    list(Json::array({4, 7, 3}), 3);
    EXPECT_TRUE(lit(items()[2]));
    EXPECT_TRUE(infoAsked().empty());
    EXPECT_FALSE(opened("Panel_kaiqu_money"));
    EXPECT_TRUE(opened("Panel_kaiqu_jingji"));
}

TEST_F(KaiquMenuTest, RedDotsLeaveAFirstGiftPackRowAlone) {
    list(Json::array({1, 2, 3}));
    auto rows = items();
    ASSERT_EQ(rows.size(), 3u);
    // Page 1 is in the array but also the first row, so only the row of page 3 gains a dot.
    red(Json::array({1, 3}));
    EXPECT_FALSE(dotted(rows[0])) << "the gift-pack row first is not touched";
    EXPECT_FALSE(dotted(rows[1]));
    EXPECT_TRUE(dotted(rows[2]));
    // A dot the first row carries stays through every refresh.
    Session* session = Session::current();
    // Each link is checked before use, so an absent session fails the assertion below instead of
    // crashing the run.
    services::RedDots* dots = session && session->layerManager() ? session->layerManager()->redDotService() : nullptr;
    ASSERT_NE(dots, nullptr);
    dots->addRedNodeTo(engine::NodeRef(rows[0]), RedNodeManager::kDefaultPic, {0.98f, 0.93f}, {-8, -8});
    // An empty array takes the dot from the third row. The first row keeps the one placed by hand,
    // which shows that the refresh skips it for removing as well as for adding.
    red(Json::array());
    EXPECT_TRUE(dotted(rows[0]));
    EXPECT_FALSE(dotted(rows[2]));

    list(Json::array({2, 1}));
    // The rows are fetched again, since the pointers taken before the refill belong to the earlier
    // list.
    rows = items();
    ASSERT_EQ(rows.size(), 2u);
    // The exception needs both page 1 and the first position. Here page 1 is second and gets its
    // dot, the first row is page 2 and is not named, and page 3 has no row to mark.
    red(Json::array({1, 3}));
    EXPECT_FALSE(dotted(rows[0]));
    EXPECT_TRUE(dotted(rows[1])) << "page 1 second is handled like any row";
    // Replies without `result`, of other actions or malformed change nothing.
    push(kMenu, {{"actionid", "freshRedInfo"}});
    // Taken as a dot refresh, this would mark page 2 in the first row and clear page 1 in the
    // second; the checks below expect the opposite.
    push(kMenu, {{"actionid", "other"}, {"result", Json::array({2})}});
    push(kMenu, {{"actionid", "resKaiquList"}, {"result", "x"}});
    step(0.1);
    EXPECT_EQ(items().size(), 2u);
    EXPECT_TRUE(dotted(items()[1]));
    EXPECT_FALSE(dotted(items()[0]));
}

// ---- the seven-day race ----

Json raceDays(int n, const std::string& leader = "张三") {
    Json days = Json::array();
    // Every day names the same leader and level, and only day 1 has con 1, so differences between
    // the cards come from the server day and from con. The reward count equals the day, which
    // tells entries apart.
    for (int d = 1; d <= n; ++d)
        days.push_back({{"firstname", leader}, {"firstlv", 4079}, {"firstitem", "木剑"}, {"quanmitem", "强化石"}, {"quanmnum", d},
                        {"con", d == 1 ? 1 : 0}});
    return days;
}

class KaiquRaceTest : public KaiquTest {
protected:
    void SetUp() override {
        KaiquTest::SetUp();
        openPage("Panel_kaiqu_jingji");
    }
    // Null once the page is closed, so tests assert on it before using it.
    Panel_kaiqu_jingji* race() { return dynamic_cast<Panel_kaiqu_jingji*>(panels().getPanelByName(page_)); }
    Widget* card(int n) { return ctl("box_" + std::to_string(n)); }
    // Lists the slot of cards 1 to 7 in card order. Slot 1 is the centre, slot 2 its right
    // neighbour and slot 7 its left one.
    std::vector<int> slots() {
        std::vector<int> out;
        for (int n = 1; n <= 7; ++n) out.push_back(race()->slotOfCard(n));
        return out;
    }
    // Cards are placed in their parent's coordinates, so the centre is half the parent's width.
    float centreX() { return card(1) ? card(1)->getParent()->getContentSize().width / 2 : 0; }
};

TEST_F(KaiquRaceTest, CardsStandAroundTheServerDayAndFarDaysRefuse) {
    EXPECT_EQ(sent().back(), (Json{{"actionid", "reqKaiquInfo"}, {"index", 2}}));
    // On server day 1 card 1 takes the centre and the others follow in order, so every slot equals
    // its card number. Card 7 closes the ring on the left, at -95.
    info(page_, {{"svrday", 1}, {"jingji", raceDays(7)}});
    ASSERT_NE(race(), nullptr);
    EXPECT_EQ(slots(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(card(1)->getPositionX(), centreX());
    EXPECT_FLOAT_EQ(card(2)->getPositionX(), centreX() + 95);
    EXPECT_FLOAT_EQ(card(7)->getPositionX(), centreX() - 95);
    EXPECT_FALSE(visible(in(card(1), "box_mask")));
    EXPECT_TRUE(visible(in(card(2), "box_mask")));
    EXPECT_EQ(label(card(1), "txt_first"), "张三");
    // The level 4079 is split into thousands and rest: 4 rebirths and level 79.
    EXPECT_EQ(label(card(1), "txt_first_need"), "4转79级");
    // The entry for day 2 names a leader too, yet on server day 1 its card shows the vacant text.
    EXPECT_EQ(label(card(2), "txt_first"), " 虚位以待 ");
    EXPECT_EQ(label(card(2), "txt_first_need"), "战神需达到玉兔战神");
    EXPECT_TRUE(dotted(card(1))) << "day 1's all-players reward is open";
    EXPECT_TRUE(ctl("btn_all") && in(card(1), "btn_all")->isBright());

    // Days 3 to 7 refuse, naming day 3.
    race()->tapCard(3);
    step(0.1);
    // The day after the server day can still be viewed. With server day 1 that is day 2, so the
    // first refused day, and the one named, is 3.
    EXPECT_EQ(notices, std::vector<std::string>{"第3天后暂时无法查看"});
    EXPECT_FALSE(race()->moving());
    // Day 2 can be viewed: the carousel turns, and taps during the move are ignored.
    race()->tapCard(2);
    EXPECT_TRUE(race()->moving());
    EXPECT_TRUE(visible(in(card(2), "box_mask"))) << "veils shown while moving";
    race()->tapCard(1);
    // Half a second outlasts the turn. Had the tap on card 1 counted, card 2 would not be resting
    // in the centre afterwards.
    step(0.5);
    EXPECT_FALSE(race()->moving());
    EXPECT_EQ(race()->slotOfCard(2), 1);
    EXPECT_FLOAT_EQ(card(2)->getPositionX(), centreX());
    EXPECT_FALSE(visible(in(card(2), "box_mask")));
    // A tap on the centre card moves nothing.
    race()->tapCard(2);
    EXPECT_FALSE(race()->moving());

    // A late server day: card 7 in the centre and every card viewable.
    notices.clear();
    info(page_, {{"svrday", 9}, {"jingji", raceDays(7)}});
    // Day 9 lies beyond the seven cards, so the centre stops at card 7. The ring goes on from
    // there, which puts card 1 in slot 2.
    EXPECT_EQ(race()->slotOfCard(7), 1);
    EXPECT_EQ(race()->slotOfCard(1), 2);
    EXPECT_EQ(label(card(7), "txt_first_need"), "需求:王城行会会长");
    // Card 3 is in slot 4 here, so a card that is not next to the centre can be tapped as well.
    race()->tapCard(3);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(race()->moving());
}

TEST_F(KaiquRaceTest, SwipesTurnByOneDayPastThirtyPoints) {
    info(page_, {{"svrday", 4}, {"jingji", raceDays(7)}});
    ASSERT_EQ(race()->slotOfCard(4), 1);
    // The start point is taken once, and every swipe begins there. Only the horizontal distance
    // differs: 20 points fall short of the threshold of 30, and 40 pass it.
    const engine::Vec2 c = centre(ctl("box_touch"));
    drag(c, {c.x - 20, c.y});
    step(0.5);
    ASSERT_NE(race(), nullptr);
    EXPECT_EQ(race()->slotOfCard(4), 1) << "a short swipe does nothing";
    drag(c, {c.x - 40, c.y});
    EXPECT_TRUE(race()->moving());
    // A second swipe during the move is ignored.
    drag(c, {c.x - 40, c.y});
    step(0.5);
    // Two accepted swipes would have brought card 6 to the centre, so card 5 proves that the
    // second one was dropped.
    EXPECT_EQ(race()->slotOfCard(5), 1) << "a swipe to the left brings the next day";
    drag(c, {c.x + 40, c.y});
    step(0.5);
    EXPECT_EQ(race()->slotOfCard(4), 1) << "and one to the right the previous day";
}

TEST_F(KaiquRaceTest, ShortListsAndMarkupInNamesDrawSafely) {
    // Only days 1 and 2 have entries, so cards 3 to 7 have to draw without data. The leader's name
    // holds markup, which the label must show as plain characters.
    info(page_, {{"svrday", 1}, {"jingji", raceDays(2, "<font color='#FF0000'>王</font>")}});
    EXPECT_EQ(label(card(1), "txt_first"), "<font color='#FF0000'>王</font>") << "a name shows as typed";
    EXPECT_EQ(label(card(5), "txt_first"), " 虚位以待 ");
    EXPECT_EQ(label(card(5), "txt_all_need"), "镶嵌宝石总等级需到30级");
    EXPECT_FALSE(in(card(3), "btn_all")->isBright()) << "a day without an entry has dimmed buttons";
    clearScriptRequests();
    tap(in(card(1), "btn_all"));
    step(0.1);
    // The claim carries the day of the card as its index.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqJingjiAll"}, {"index", 1}}}));
    EXPECT_FALSE(flew()) << "the all-players claim never flies";
    // Data that is no list of days draws nothing new.
    info(page_, {{"svrday", 5}});
    // Server day 5 would have put card 5 in the centre. Card 1 is still there, so a reply without
    // jingji is dropped whole, its day included.
    EXPECT_EQ(race()->slotOfCard(1), 1);
}

// ---- the recharge pages ----

Json leijiTiers(std::vector<int> cons) {
    // Builds one tier for each con given: 2 is claimed, 1 can be claimed and 0 is not reached. The
    // four amounts repeat if more than four are asked for.
    Json out = Json::array();
    const int money[4] = {10, 100, 500, 1000};
    for (size_t i = 0; i < cons.size(); ++i)
        out.push_back({{"money", money[i % 4]}, {"con", cons[i]},
                       {"awards", Json::array({{{"item", "强化石"}, {"num", 2}, {"bq", "fm"}}, {{"item", "金创药"}, {"num", 1}}})}});
    return out;
}

TEST_F(KaiquTest, CumulativeRechargeRotatesAndClaimsByServerPosition) {
    // Both pages must behave alike and differ only in the claim's action name, so one body runs
    // for each pair.
    for (const auto& [pageName, claim] : {std::pair{"Panel_kaiqu_leiji", "reqLeijiCz"}, std::pair{"Panel_kaiqu_leiji_new", "reqLeijiCzz"}}) {
        openPage(pageName);
        EXPECT_EQ(rows("list_leiji").size(), 4u) << "placeholder rows before the data";
        info(pageName, {{"allcz", 600}});
        EXPECT_EQ(rows("list_leiji").size(), 4u) << "a reply without tiers leaves them";
        // Tiers 1 and 2 are claimed, so the list is rotated to start at tier 3. The order 1, 2, 3,
        // 4 becomes 3, 4, 1, 2, that is 500, 1000, 10, 100.
        info(pageName, {{"allcz", 600}, {"leiji", leijiTiers({2, 2, 1, 0})}});
        EXPECT_EQ(label(ctl("box_leiji"), "txt_leiji_num"), "600元");
        auto r = rows("list_leiji");
        ASSERT_EQ(r.size(), 4u);
        std::vector<std::string> shown;
        for (Widget* w : r) shown.push_back(label(w, "txt_money"));
        EXPECT_EQ(shown, (std::vector<std::string>{"500元", "1000元", "10元", "100元"}));
        EXPECT_EQ(title(in(r[0], "btn_get")), "领取补偿");
        EXPECT_TRUE(in(r[0], "btn_get")->isBright() && glows(in(r[0], "btn_get")));
        EXPECT_EQ(title(in(r[2], "btn_get")), "已领取");
        EXPECT_FALSE(in(r[2], "btn_get")->isEnabled());
        EXPECT_EQ(title(in(r[1], "btn_get")), "领 取");
        EXPECT_FALSE(in(r[1], "btn_get")->isBright()) << "1000 not reached";

        clearScriptRequests();
        tapInView(in(r[0], "btn_get"));
        // The row shown first is the server's third tier, and the claim has to name 3. Sending the
        // row's place on screen would claim the wrong tier.
        EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", claim}, {"index", 3}}}));
        EXPECT_TRUE(flew());
        // Without this wait the flying panel of the first claim could still be open when the
        // second is checked for none.
        settle();
        clearScriptRequests();
        tapInView(in(r[1], "btn_get"));
        EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", claim}, {"index", 4}}})) << "dimmed still sends";
        EXPECT_FALSE(flew());
        // The page is closed and given time to go, so the second round starts without it.
        panels().close(pageName, true);
        step(1);
    }
}

TEST_F(KaiquTest, ConsecutiveRechargeGrandPrizeSendsEightFromADimmedButton) {
    openPage("Panel_kaiqu_lianxu");
    EXPECT_EQ(rows("list_lianxu").size(), 3u);
    // Tier 1 alone has con 1, which counts as claimed on this page, and tier i pays i items. The
    // argument sets only czleiji, the value on which the grand prize button depends here.
    auto record = [](int days) {
        Json tiers = Json::array();
        for (int i = 1; i <= 3; ++i) tiers.push_back({{"needday", i}, {"con", i == 1 ? 1 : 0}, {"award", {{"item", "强化石"}, {"num", i}}}});
        return Json{{"lianxu", tiers}, {"czstate", false}, {"czleiji", days}, {"zongitem", "木剑"}, {"zongnum", 1}, {"zongcon", 0}, {"svrday", 2}};
    };
    info(page_, record(2));
    EXPECT_EQ(text("txt_czstate"), "未充值");
    EXPECT_EQ(text("txt_kaiqu"), "当前开区第 2 天");
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u);
    // The claimed first tier moves to the end, giving the order 2, 3, 1. The last row is therefore
    // tier 1 with its count of 1.
    EXPECT_EQ(label(r[0], "txt_money"), "2天");
    EXPECT_EQ(label(r[0], "txt_item"), "强化石*2");
    EXPECT_EQ(label(r[2], "txt_item"), "强化石") << "a count of 1 is not shown";
    EXPECT_FALSE(ctl("btn_get_zong")->isBright());
    clearScriptRequests();
    tapInView(ctl("btn_get_zong"));
    // The grand prize has the fixed index 8, apart from the tier positions 1 to 3. It is sent
    // although czleiji is 2 and the button is dimmed; a value of 3 lights it.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqLianxuCz"}, {"index", 8}}}));
    info(page_, record(3));
    EXPECT_TRUE(ctl("btn_get_zong")->isBright() && glows(ctl("btn_get_zong")));
}

// ---- gift packs, fund ----

TEST_F(KaiquTest, GiftPacksChoosePackOneOnEveryDrawingAndBoughtPacksStillSend) {
    openPage("Panel_kaiqu_libao");
    // The argument is the con of pack 1 alone, where 1 means bought. Pack k holds k items, so the
    // packs can be told apart.
    auto packs = [](int boughtFirst) {
        Json gift = Json::array();
        for (int k = 1; k <= 3; ++k)  // one pack short of the four tabs
            gift.push_back({{"money", 98}, {"pic", "img_kqlb1.png"}, {"con", k == 1 ? boughtFirst : 0},
                            {"awards", Json::array({{{"item", "强化石"}, {"num", k}}})}});
        return Json{{"gift", gift}};
    };
    info(page_, packs(0));
    EXPECT_TRUE(visible(ctl("img_selected1")));
    tapInView(ctl("tab_3"));
    EXPECT_TRUE(visible(ctl("img_selected3")));
    EXPECT_FALSE(visible(ctl("img_selected1")));
    tapInView(ctl("tab_4"));
    EXPECT_FALSE(ctl("btn_libao")->isBright()) << "a tab without a pack is dimmed";
    // Tab 4 is still chosen when this reply arrives, so the return to pack 1 comes from the
    // redrawing and not from a tap.
    info(page_, packs(1));
    EXPECT_TRUE(visible(ctl("img_selected1"))) << "pack 1 again";
    EXPECT_TRUE(visible(ctl("img_lq1")));
    EXPECT_FALSE(visible(ctl("img_lq2")));
    EXPECT_FALSE(ctl("btn_libao")->isBright());
    clearScriptRequests();
    tapInView(ctl("btn_libao"));
    // The dimmed button still sends its claim and leaves the judgement to the server, but no item
    // flies for a pack already bought.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqKaiquLibao"}, {"index", 1}}}));
    EXPECT_FALSE(flew()) << "a bought pack never flies";
}

// Three funds share one set of payout rows for levels 10 to 40: the first two claimed, the third
// open through lqflag, the fourth neither. Day and purchase state are left to the caller.
Json fundRecord(int svrday, int buycon) {
    Json funds = Json::array();
    for (int f = 1; f <= 3; ++f) {
        Json rows = Json::array();
        for (int i = 0; i < 4; ++i) rows.push_back({{"needlv", 10 * (i + 1)}, {"num", 100}, {"con", i < 2 ? 1 : 0}, {"lqflag", i == 2}});
        funds.push_back({{"buyflag", true}, {"buycon", buycon}, {"awards", rows}});
    }
    return {{"svrday", svrday}, {"jijin", funds}};
}

TEST_F(KaiquTest, FundButtonsFollowTheDayAndPayoutsClaimByServerPosition) {
    openPage("Panel_kaiqu_jijin");
    EXPECT_FALSE(visible(ctl("box_jl")));
    // No fund is bought in this record, yet on day 8 both buttons of every box are dimmed.
    info(page_, fundRecord(8, 0));
    for (int i = 1; i <= 3; ++i) {
        Widget* box = ctl("box_" + std::to_string(i));
        EXPECT_FALSE(in(box, "btn_all")->isBright()) << i;
        EXPECT_FALSE(in(box, "btn_first")->isBright()) << i;
    }
    info(page_, fundRecord(5, 2));
    clearScriptRequests();
    tapInView(in(ctl("box_1"), "btn_all"));
    // The refusal comes from the client: an alert appears and no request goes out.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notices.back(), "已购买过基金理财产品");
    tapInView(in(ctl("box_2"), "btn_first"));
    ASSERT_TRUE(visible(ctl("box_jl")));
    auto r = rows("list_jl");
    ASSERT_EQ(r.size(), 4u);
    // Levels 10 and 20 are claimed and move behind the rest, so the rows read 30, 40, 10, 20. The
    // claims below still send 3 and 4, the positions in the server's own list.
    EXPECT_EQ(label(r[0], "txt_lv"), "30级可领取") << "the first unclaimed row first";
    EXPECT_EQ(title(in(r[0], "btn_get")), "领 取");
    EXPECT_TRUE(in(r[0], "btn_get")->isBright());
    EXPECT_FALSE(in(r[1], "btn_get")->isBright()) << "not claimable: dimmed";
    EXPECT_EQ(title(in(r[2], "btn_get")), "已领取");
    clearScriptRequests();
    tapInView(in(r[0], "btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqJijinAward"}, {"index", 3}}}));
    EXPECT_TRUE(flew());
    settle();
    clearScriptRequests();
    tapInView(in(r[1], "btn_get"));
    // The row for level 40 is dimmed, but its tap is sent all the same.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqJijinAward"}, {"index", 4}}}));

    // The list pushed while the window is hidden changes the list only.
    tapInView(ctl("btn_close"));
    EXPECT_FALSE(visible(ctl("box_jl")));
    // This row has needzs in place of needlv, so its condition is worded in rebirths instead of
    // levels. Its single entry also replaces the four rows drawn before.
    push(page_, {{"actionid", "resJijinList"}, {"result", Json::array({{{"needzs", 1}, {"num", 5}, {"con", 0}, {"lqflag", true}}})}});
    step(0.1);
    EXPECT_FALSE(visible(ctl("box_jl")));
    ASSERT_EQ(rows("list_jl").size(), 1u);
    EXPECT_EQ(label(rows("list_jl")[0], "txt_lv"), "1转可领取");
    EXPECT_EQ(label(rows("list_jl")[0], "txt_item"), "元宝*5");
}

// ---- the tower-floor race ----

TEST_F(KaiquTest, TowerFloorClaimsOnlyOnTheEighthDay) {
    openPage("Panel_kaiqu_zhen");
    EXPECT_EQ(sent().back(), (Json{{"actionid", "reqKaiquInfo"}, {"index", 3}}));
    // The third player's floor 10 lies below baselv 30, while the other two have 60. The player is
    // marked as second by zyflag, and the day is the one value that changes between the two
    // replies.
    auto record = [](int day) {
        Json rows = Json::array();
        for (int p = 1; p <= 3; ++p)
            rows.push_back({{"strname", "玩家" + std::to_string(p)}, {"ceng", p == 3 ? 10 : 60}, {"lqcon", 0},
                            {"awards", Json::array({{{"item", "强化石"}, {"num", 1}}})}});
        return Json{{"svrday", day}, {"ceng", 60}, {"baselv", 30}, {"zyflag", 2}, {"zhen", rows}, {"qmcon", 0},
                    {"zyqmawd", Json::array({{{"item", "金创药"}, {"num", 3}}})}};
    };
    info(page_, record(7));
    auto r = rows("list_pm");
    ASSERT_EQ(r.size(), 3u);
    for (Widget* w : r) EXPECT_EQ(title(in(w, "btn_get")), "不可领取");
    // Floor 10 does not reach the base of 30, so the third row names nobody and shows 0 although
    // the reply has a player there.
    EXPECT_EQ(label(r[2], "txt_name"), " 无人上榜 ");
    EXPECT_EQ(label(r[2], "txt_ceng"), "0");
    EXPECT_EQ(text("txt_qmceng"), "30层");
    clearScriptRequests();
    tapInView(ctl("btn_qm"));
    // On day 7 the all-players button only raises the alert; the same tap on day 8 sends a
    // request.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(notices.back(), "未达成领取条件");

    info(page_, record(8));
    r = rows("list_pm");
    // The eighth day opens just the player's own place. With zyflag 2 the first row stays closed
    // and the second can be claimed.
    EXPECT_EQ(title(in(r[0], "btn_get")), "不可领取");
    EXPECT_EQ(title(in(r[1], "btn_get")), "领 取");
    EXPECT_TRUE(in(r[1], "btn_get")->isEnabled());
    clearScriptRequests();
    tapInView(in(r[1], "btn_get"));
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqZyjjAward"}, {"index", 2}}}));
    settle();
    clearScriptRequests();
    tapInView(ctl("btn_qm"));
    // The all-players reward shares the action of the places and takes the index after them: 1 to
    // 3 are places, 4 is everyone's.
    EXPECT_EQ(sent(), (std::vector<Json>{{{"actionid", "reqZyjjAward"}, {"index", 4}}}));
}

// ---- with the test server's answers ----

TEST_F(KaiquTest, TestServerListsPagesAndClaimsChangeThem) {
    // This is the same kept server object that SetUp silenced, so from here on it answers requests
    // itself and the test pushes no page replies.
    scripts().kept<testserver::script::KaiquServer>("kaiqu").quiet = false;
    push("FunManager", {{"cmd", "openData"}, {"data", {{kMenu, {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
    panels().open(kMenu);
    step(0.5);
    auto* menu = dynamic_cast<Panel_kaiqu*>(panels().getPanelByName(kMenu));
    ASSERT_NE(menu, nullptr);
    // Compared with the server's own list rather than a fixed number, so the test holds when pages
    // are added there.
    EXPECT_EQ(menu->getItems().size(), testserver::script::kaiquList().size());
    ASSERT_TRUE(opened("Panel_kaiqu_libao"));
    // The menu opened this page, not openPage(), so page_ is set by hand; otherwise ctl() would
    // search under an empty name.
    page_ = "Panel_kaiqu_libao";
    EXPECT_FALSE(visible(ctl("img_lq1")));
    tapInView(ctl("btn_libao"));
    // Leaves time for the whole round: the claim reaches the server, the pack is marked, and the
    // new page data is pushed and drawn.
    step(0.2);
    EXPECT_TRUE(visible(ctl("img_lq1"))) << "the server marks the pack bought and pushes the page again";
    EXPECT_FALSE(ctl("btn_libao")->isBright());
}

}  // namespace
