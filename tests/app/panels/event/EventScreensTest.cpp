// The event pages and the event-map dialogs in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/panels/event/EventRules.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "app/ui/TestItemSource.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// Pages such as the book and rank hand-ins send their requests to this script of the activity hub,
// while others have a script of their own, named in their tests.
constexpr const char* kHubScript = "newgui.ActivityModule.onPanelData";

// One name and count, the shape of a reward and also of a character or stone in a set. There num
// is the count held, and 0 means it is missing.
Json award(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }
// The end date that most replies share; the book page prints it as 2027年2月14日.
Json endTime() { return {{"year", 2027}, {"month", 2}, {"day", 14}}; }

// Drives one page at a time: open() shows it and keeps its name in page_, data() pushes a reply to
// it, and sent() reads the requests it made. ctl(), txt() and rows() all search in page_, so a
// test that opens a panel another way must set page_ itself. Device time is deviceNow_ plus the
// test clock's progress since startMs_, which makes the countdown texts exact.
class EventPagesTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The countdowns read this hook instead of the real time, so step() moves them by a known
        // amount. The lambda holds this and must be removed before the fixture goes away. Whole
        // seconds are used: 0.9 s after opening still reads deviceNow_.
        event::deviceClock() = [this] { return deviceNow_ + int64_t(clockMs() / 1000); };
        // Replies name rewards by text and some gear by id, so both must be known to the client
        // first. The rank page, for example, shows id 10001 as 屠龙刀.
        for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
                 {30001, "金创药"}, {30002, "魔法药"}, {30003, "强化石"}, {30004, "金条"}, {10001, "屠龙刀"}})
            defineItem(id, name, 99);
        // Supplies the opening data of Panel_boss, because the birthday and boss-kill pages lead
        // there when their own action is not possible.
        push("FunManager", {{"cmd", "openData"}, {"data", {{"Panel_boss", {{"op", 1}, {"lv", 1}, {"init", 1}}}}}});
        step(0.1);
    }
    void TearDown() override {
        // Drops the lambda that points at this fixture, since a later call through it would use a
        // dead object. The item source is reset as well before the base class takes the client
        // down.
        event::deviceClock() = nullptr;
        setItemSource(nullptr);
        ScreenTest::TearDown();
    }
    // Milliseconds of test clock since startMs_ was last set; the device clock adds them as whole
    // seconds.
    int64_t clockMs() { return (*clock)->nowMs() - startMs_; }
    // The start time is taken first, so device time begins at deviceNow_ for each page opened
    // here. Requests made while opening are cleared last, which lets sent() start with the test's
    // own taps. A test that wants to see the opening request has to open the page through panels()
    // instead.
    void open(const std::string& page, const Json& args = Json::object()) {
        startMs_ = (*clock)->nowMs();
        panels().open(page, PanelEvent(args));
        page_ = page;
        step(0.3);
        clearScriptRequests();
    }
    // Sends the reply the page gets after opening, then steps once so that the checks see the
    // redrawn page. It can be called repeatedly to change the state of an open page.
    void data(const Json& d) {
        push(page_, {{"cmd", "onOpen"}, {"data", d}});
        step(0.1);
    }
    Widget* ctl(const std::string& name) const { return find(page_, name); }
    std::vector<Widget*> rows(const char* list) const { return shownRows(page_, list); }
    // A text widget gives its own string; anything else, such as a button, is read through
    // title().
    static std::string label(Widget* w) {
        if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
        return title(w);
    }
    std::string txt(const std::string& name) const { return label(ctl(name)); }
    // A widget shows only if it and all its parents are visible, so the whole chain is walked. For
    // a null widget the loop does not run and the result is false, so a control that was not found
    // never passes as visible.
    static bool visible(Widget* w) {
        for (engine::Node* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return w != nullptr;
    }
    static bool bright(Widget* w) { return w && w->isBright(); }
    static std::string picture(Widget* w) {
        auto* i = dynamic_cast<engine::ui::ImageView*>(w);
        return i ? i->getPicture().name() : "<none>";
    }
    // Anything but a text gives black, which is none of the red, green and cyan the tests expect,
    // so a wrong widget cannot match.
    static engine::Color3B colourOf(Widget* w) {
        auto* t = dynamic_cast<engine::ui::Text*>(w);
        return t ? t->getTextColor() : engine::Color3B{0, 0, 0};
    }
    // A reward flight is recognised by its panel being open.
    bool flew() { return panels().isPanelOpened("Panel_fly_item"); }
    // Fills the bag from its first cell and leaves the last free cells alone. It never empties a
    // cell, so a test that needs one more free cell clears it with setBagCell, giving type 0 and
    // count 0.
    void freeCells(int free) {
        for (int pos = 0; pos < Const::ITEM_BAG_SIZE - free; ++pos) setBagCell(Const::ITEM_BAG_BEGIN + pos, 30001, 1);
    }
    // Delivers an item with a creation time and a tag, which setBagCell has no arguments for. The
    // birthday exchange judges items by both.
    void putItem(int pos, int type, int created, const std::string& tag) {
        testserver::state::Item it;
        it.pos = pos, it.type = type, it.createTime = created, it.tag = tag;
        deliver(testserver::state::itemChange(it));
    }
    std::vector<Json> sent(const std::string& script) const { return scriptsTo(script); }
    // The page that data(), ctl(), txt() and rows() work on.
    std::string page_;
    // Device time in seconds at the moment startMs_ was taken. A test may change it, and the hook
    // sees the new value at once.
    int64_t deviceNow_ = 1600;
    // Test clock reading, in milliseconds, that counts as zero for the device time.
    int64_t startMs_ = 0;
};

// ---- hand-ins ----

TEST_F(EventPagesTest, BookMilestonesAndTheHandInLock) {
    // The row brings a script of its own on purpose: the request checked below must still go to
    // the hub's script. The tower page does the opposite and uses the row's.
    open("Panel_module_book", {{"serverLua", "row.script.ignored"}});
    struct Case {
        int svr, base;
        const char* need;
    };
    // 95 of base 50 lacks 5 books to 100. An exact multiple, a count of 0 and a base of 0 or below
    // all read 0本.
    for (const Case& c : std::vector<Case>{{95, 50, "5本"}, {100, 50, "0本"}, {0, 50, "0本"}, {95, 0, "0本"}, {95, -3, "0本"}}) {
        data({{"endTime", endTime()}, {"svrBookNum", c.svr}, {"base", c.base}, {"perBookNum", 4}, {"hasBook", 3}});
        EXPECT_EQ(txt("txt_need"), c.need) << c.svr << " of base " << c.base;
    }
    // The page still shows the last case of the loop, with 95 books on the server and 4 from
    // perBookNum.
    EXPECT_EQ(txt("txt_book_num"), "95本");
    EXPECT_EQ(txt("txt_leiji"), "4本");
    EXPECT_EQ(txt("txt_time"), "更新后 — 2027年2月14日");
    Widget* b = ctl("btn_tijiao");
    EXPECT_TRUE(bright(b));
    EXPECT_TRUE(glows(b));
    tap(b);
    EXPECT_EQ(sent(kHubScript), (std::vector<Json>{{{"cmd", "reqTijiaoBook"}, {"src", "Panel_module_book"}}})) << "the hub's script, not the row's";
    clearScriptRequests();
    step(0.3);
    EXPECT_FALSE(b->isTouchEnabled()) << "0.6 s without taps";
    EXPECT_TRUE(bright(b)) << "not greyed";
    // Together with the 0.3 s above, 0.8 s have passed since the tap, which is beyond the lock.
    step(0.5);
    EXPECT_TRUE(b->isTouchEnabled());
    // Only hasBook differs in kind here: with 0 books the button loses its light and its glow, and
    // a tap stays silent.
    data({{"endTime", endTime()}, {"svrBookNum", 95}, {"base", 50}, {"perBookNum", 4}, {"hasBook", 0}});
    clearScriptRequests();
    EXPECT_FALSE(bright(b));
    EXPECT_FALSE(glows(b));
    tap(b);
    EXPECT_TRUE(sent(kHubScript).empty()) << "nothing to hand in: a tap does nothing";
}

Json rankData(const std::string& lq1, int hascon) {
    // Only rank 1 has a player and a piece of gear; ranks 2 and 3 are empty. lq1 is the claim mark
    // of rank 1, empty or "1", and hascon drives the dot on the hand-in button. Rank 1 has two
    // rewards, which matters for the free cells the flight needs.
    return {{"endTime", endTime()}, {"svrrank1", "龙城少主"}, {"svrrank2", ""}, {"svrrank3", ""},
            {"svritem1", 10001}, {"svritem2", ""}, {"svritem3", ""},
            {"svrranklq1", lq1}, {"svrranklq2", ""}, {"svrranklq3", ""},
            {"items", Json::array({Json::array({award("金条", 5), award("强化石", 2)}), Json::array({award("金条", 3)}), Json::array()})},
            {"hascon", hascon}};
}

TEST_F(EventPagesTest, EquipmentRanksTheirStatesAndTheClaimFlight) {
    open("Panel_module_duihuan");
    data(rankData("", 1));
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 3u) << "exactly three ranks";
    EXPECT_EQ(label(in(r[0], "txt_ci")), "第一名");
    EXPECT_EQ(label(in(r[0], "txt_player")), "龙城少主");
    EXPECT_EQ(label(in(r[0], "txt_item")), "屠龙刀");
    EXPECT_EQ(title(in(r[0], "btn_get")), "可领取");
    EXPECT_TRUE(glows(in(r[0], "btn_get")));
    // An empty rank keeps its row but shows placeholder texts, and its button is both dimmed and
    // locked.
    for (int i : {1, 2}) {
        EXPECT_EQ(label(in(r[size_t(i)], "txt_player")), "暂无玩家上榜");
        EXPECT_EQ(label(in(r[size_t(i)], "txt_item")), "暂无装备");
        EXPECT_EQ(title(in(r[size_t(i)], "btn_get")), "未提交");
        EXPECT_FALSE(bright(in(r[size_t(i)], "btn_get")));
        EXPECT_FALSE(in(r[size_t(i)], "btn_get")->isTouchEnabled());
    }
    EXPECT_TRUE(dotted(ctl("btn_tijiao")));
    // One free cell: the claim goes out, nothing flies; two: the cells fly.
    freeCells(1);
    tap(in(r[0], "btn_get"));
    // The index is the 1-based rank, and the request goes out although the bag has too little room
    // for the flight.
    EXPECT_EQ(sent(kHubScript).at(0), (Json{{"cmd", "reqDuihuanAward"}, {"index", 1}, {"src", "Panel_module_duihuan"}}));
    EXPECT_FALSE(flew());
    step(0.5);
    data(rankData("", 0));
    EXPECT_FALSE(dotted(ctl("btn_tijiao"))) << "hascon 0 takes the dot away";
    // Clearing one of the cells filled above leaves two free, as many as rank 1 has rewards.
    setBagCell(Const::ITEM_BAG_BEGIN + 78, 0, 0);
    // The rows are fetched again after each reply, because the page may have rebuilt its list and
    // the old pointers would then be stale.
    r = rows("list_lianxu");
    tap(in(r[0], "btn_get"));
    EXPECT_TRUE(flew());
    step(3);
    data(rankData("1", 0));
    r = rows("list_lianxu");
    EXPECT_EQ(title(in(r[0], "btn_get")), "已领取");
    EXPECT_FALSE(in(r[0], "btn_get")->isTouchEnabled());
    // The hand-in greys for 2 s.
    clearScriptRequests();
    tap("btn_tijiao");
    EXPECT_EQ(sent(kHubScript).size(), 1u);
    EXPECT_FALSE(bright(ctl("btn_tijiao")));
    step(1);
    EXPECT_FALSE(ctl("btn_tijiao")->isTouchEnabled()) << "a second tap within 2 s does nothing";
    // 2.2 s after the tap the lock is over, while the check above at 1 s still found it in force.
    step(1.2);
    EXPECT_TRUE(ctl("btn_tijiao")->isTouchEnabled());
}

// ---- exchanges ----

Json birthData(int haslq) {
    // The page asks for item 30002 created from 1000 to 2000. haslq tells whether the exchange was
    // already made.
    return {{"endTime", endTime()}, {"desp", "规则"}, {"items", Json::array({award("金条", 2)})}, {"haslq", haslq},
            {"needid", 30002}, {"startDate", 1000}, {"endDate", 2000}};
}

// Only the items at 12 and 5 fit in type, window and tag, and the one at 5 sits right on the end
// of the window. The request must carry 5, the lower position, although 12 was delivered first.
// The items at 3, 2 and 1 fail by time, tag and type; as they lie lower still, a skipped check
// would show up as a wrong position.
TEST_F(EventPagesTest, TheBirthdayExchangeFindsTheLowestMonsterDrop) {
    constexpr const char* kScript = "activity.BirthDuihuan.onPanelData";
    open("Panel_module_birthdh");
    putItem(12, 30002, 1500, "mondrop");
    putItem(5, 30002, 2000, "mondrop");
    putItem(3, 30002, 2001, "mondrop");
    putItem(2, 30002, 1500, "shop");
    putItem(1, 30001, 1500, "mondrop");
    data(birthData(0));
    EXPECT_TRUE(bright(ctl("btn_get")));
    tap("btn_get");
    EXPECT_EQ(sent(kScript).at(0), (Json{{"cmd", "getLibao"}, {"pos", 5}, {"src", "Panel_module_birthdh"}}));
    EXPECT_FALSE(panels().isPanelOpened("Panel_boss"));
    // Already exchanged: dimmed, and a tap opens the boss screen.
    data(birthData(1));
    clearScriptRequests();
    EXPECT_FALSE(bright(ctl("btn_get")));
    step(0.4);
    tap("btn_get");
    step(0.3);
    EXPECT_TRUE(sent(kScript).empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_boss"));
}

// Each item breaks one rule: 2001 is after the window, 999 is before it, and the last has no tag.
// With no item left, the button is dimmed and a tap opens the boss screen instead of sending.
TEST_F(EventPagesTest, TheBirthdayExchangeRefusesItemsOutsideTheWindowOrTag) {
    open("Panel_module_birthdh");
    putItem(4, 30002, 2001, "mondrop");
    putItem(6, 30002, 999, "mondrop");
    putItem(7, 30002, 1500, "");
    data(birthData(0));
    EXPECT_FALSE(bright(ctl("btn_get")));
    tap("btn_get");
    step(0.3);
    EXPECT_TRUE(sent("activity.BirthDuihuan.onPanelData").empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_boss"));
}

Json jiziData(int missing) {
    // The argument is the held count of the second character: 0 leaves the first set one short, 1
    // completes it. The second row has no characters at all.
    Json zis = Json::array({award("金创药", 1), award("魔法药", missing), award("强化石", 2)});
    return {{"endTime", endTime()}, {"desp", "规则"},
            {"list", Json::array({{{"zis", zis}, {"awards", Json::array({award("金条", 1)})}},
                                  {{"zis", Json::array()}, {"awards", Json::array({award("金条", 2)})}}})}};
}

TEST_F(EventPagesTest, CharacterSetsAreCompleteOnlyWhenEveryCharacterIsHeld) {
    constexpr const char* kScript = "activity.ModuleJizi.onPanelData";
    open("Panel_module_jizi");
    data(jiziData(0));
    auto r = rows("list_lianxu");
    ASSERT_EQ(r.size(), 2u);
    auto* zi = dynamic_cast<engine::ui::ListView*>(in(r[0], "list_zi"));
    ASSERT_TRUE(zi);
    ASSERT_EQ(zi->getItems().size(), 3u);
    // Collects the grey state of each cell, 1 for grey and 0 for normal. Widgets of another type
    // are skipped, so they show up as a list that is too short.
    std::vector<int> greys;
    for (const auto& w : zi->getItems())
        if (auto* c = dynamic_cast<Com_item*>(w.get())) greys.push_back(c->getBrightStyle());
    EXPECT_EQ(greys, (std::vector<int>{0, 1, 0})) << "the missing character is greyed";
    EXPECT_FALSE(in(r[0], "btn_get")->isTouchEnabled());
    EXPECT_TRUE(in(r[1], "btn_get")->isTouchEnabled()) << "an empty set counts as complete";
    // A complete set: three free cells send without a flight, four fly.
    data(jiziData(1));
    r = rows("list_lianxu");
    // Three free cells are not enough for the flight, even though this row gives a single reward.
    // The request is sent all the same.
    freeCells(3);
    tap(in(r[0], "btn_get"));
    EXPECT_EQ(sent(kScript).at(0), (Json{{"cmd", "duihuan"}, {"index", 1}, {"src", "Panel_module_jizi"}}));
    EXPECT_FALSE(flew());
    step(1);
    // The page gets a fresh reply before the second claim, so the row can be tapped again.
    data(jiziData(1));
    // Clears one of the filled cells, which raises the free cells from three to four.
    setBagCell(Const::ITEM_BAG_BEGIN + 76, 0, 0);
    r = rows("list_lianxu");
    tap(in(r[0], "btn_get"));
    EXPECT_TRUE(flew());
}

Json titleData(int hasbuy2, int has) {
    // The second good is for gender 201 and hidden from the male role. hasbuy2 belongs to the
    // third good, which then stands in slot 2, and has is the number of lanterns held.
    return {{"endTime", endTime()}, {"desp", "规则"}, {"hasjs", has},
            {"goods", Json::array({{{"item", "金条"}, {"neednum", 10}, {"hasbuy", 0}},
                                   {{"item", "魔法药"}, {"neednum", 10}, {"hasbuy", 0}, {"gender", 201}},
                                   {{"item", "强化石"}, {"neednum", 20}, {"hasbuy", hasbuy2}},
                                   {{"item", "金创药"}, {"neednum", 50}, {"hasbuy", 0}}})},
            {"title", "img_ch19.png"}, {"titleNeed", 100}, {"buyTitle", 0}};
}

// The male role sees goods 1, 3 and 4 in slots 1, 2 and 3. A tap must send the position in the
// full list, so slot 2 sends 3 and slot 3 sends 4; the slot number would name another good.
TEST_F(EventPagesTest, FilteredGoodsSendTheirUnfilteredPosition) {
    constexpr const char* kScript = "activity.ModuleNewtitle.onPanelData";
    open("Panel_module_newtitle");
    data(titleData(0, 30));
    EXPECT_EQ(txt("txt_leiji_num"), "30只");
    EXPECT_EQ(txt("txt_need2"), "需求花灯*20") << "the male role sees the third good in slot 2";
    EXPECT_EQ(txt("txt_need3"), "需求花灯*50");
    EXPECT_EQ(txt("btn_buy2"), "兑 换");
    // 30 lanterns cover the 20 this good costs.
    EXPECT_TRUE(bright(ctl("btn_buy2")));
    EXPECT_FALSE(bright(ctl("btn_buy3"))) << "30 lanterns do not reach 50";
    EXPECT_EQ(txt("txt_need4"), "") << "the slot past the goods shown keeps the layout's";
    EXPECT_EQ(picture(ctl("img_title")), "title/img_ch19.png");
    // The good in slot 3 costs 50 and the title 100, more than the 30 held, yet both requests are
    // expected. On this page the dimming is a hint and does not block the tap.
    tap("btn_buy2");
    tap("btn_buy3");
    tap("btn_buy_title");
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "reqBuy"}, {"index", 3}, {"src", "Panel_module_newtitle"}},
                                                {{"cmd", "reqBuy"}, {"index", 4}, {"src", "Panel_module_newtitle"}},
                                                {{"cmd", "reqBuyTitle"}, {"src", "Panel_module_newtitle"}}}))
        << "dimmed buttons still send";
    data(titleData(1, 30));
    clearScriptRequests();
    EXPECT_EQ(txt("btn_buy2"), "已兑换");
    EXPECT_FALSE(bright(ctl("btn_buy2")));
    // A good already bought does block the tap, unlike one that is merely too dear.
    tap("btn_buy2");
    EXPECT_TRUE(sent(kScript).empty());
}

// ---- the tree and the boss kills ----

Json plantData(int grow, int big, int timecon, int vctimes) {
    // The wait for a free watering runs from timecon for timeBreak seconds. vctimes is the number
    // of paid waterings done and picks the next price from vcdatas: 1 gives 50, 3 is past the end.
    // growDatas holds the growth thresholds of the tree pictures.
    return {{"endTime", endTime()}, {"desp", "规则"}, {"items", Json::array({award("金条", 1), {{"name", "强化石"}, {"num", 2}, {"prob", 1}}})},
            {"growDatas", Json::array({0, 100, 300})}, {"grow", grow}, {"bigTree", big}, {"timecon", timecon}, {"timeBreak", 3600},
            {"vctimes", vctimes}, {"vcdatas", Json::array({20, 50, 100})}};
}

TEST_F(EventPagesTest, TheTreeCountsDownAgainstTheDeviceClock) {
    constexpr const char* kScript = "activity.PlantTree.onPanelData";
    open("Panel_module_plant");
    // Restarts device time at 1600, so the 0.3 s that open() took do not count towards the
    // countdown.
    deviceNow_ = 1600;
    startMs_ = (*clock)->nowMs();
    data(plantData(150, 500, 1000, 1));
    // 150 has reached the thresholds 0 and 100 but not 300, so the second picture is shown.
    EXPECT_EQ(picture(ctl("img_tree")), "incrementalpic/img_shm2.png");
    {
        auto grid = Com_listView::getWidget(ctl("list_show"));
        ASSERT_TRUE(grid);
        // Goes by the visible cells only, since the grid can hold hidden ones. The mark is found
        // as a child by its name, and its absence means false.
        std::vector<bool> marked;
        for (Widget* c : grid->getItems())
            if (c->isVisible()) marked.push_back(c->getChildByName("img_youjilv") != nullptr);
        EXPECT_EQ(marked, (std::vector<bool>{false, true})) << "the chance mark on the entry with prob only";
    }
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(in(ctl("img_barbg"), "sprite"));
    ASSERT_TRUE(bar);
    // 150 of 500 is 30 percent.
    EXPECT_FLOAT_EQ(bar->getPercent(), 30);
    EXPECT_EQ(txt("txt_progress"), "150/500");
    EXPECT_EQ(txt("txt_count_desp"), "距离下次免费浇水还剩");
    // The wait ends at 1000 + 3600 = 4600, which is 3000 s after 1600, or 50 minutes.
    EXPECT_EQ(txt("txt_count"), "00时50分00秒");
    EXPECT_TRUE(visible(ctl("txt_count")));
    // One second of test clock moves the device to 1601, so 2999 s are left. This shows that the
    // page updates by itself, without a new reply.
    step(1.0);
    EXPECT_EQ(txt("txt_count"), "00时49分59秒");
    EXPECT_FALSE(bright(ctl("btn_free")));
    tap("btn_free");
    EXPECT_TRUE(sent(kScript).empty()) << "no free watering yet";
    // One paid watering is done, so the second price applies.
    EXPECT_EQ(txt("txt_needvc"), "50元宝");
    tap("btn_vcoin");
    EXPECT_EQ(sent(kScript).at(0), (Json{{"cmd", "vcoinPlant"}, {"src", "Panel_module_plant"}}));
    // A free watering: the countdown stops and hides.
    data(plantData(150, 500, 0, 3));
    clearScriptRequests();
    // A timecon of 0 means there is no wait, not a wait that began at 0: that one would end at
    // 3600, still ahead of the device time of about 1600.
    EXPECT_FALSE(visible(ctl("txt_count")));
    EXPECT_EQ(txt("txt_count_desp"), "当前可免费浇水");
    // Three paid waterings use up the three prices, so the price is hidden and the text points to
    // tomorrow.
    EXPECT_FALSE(visible(ctl("txt_needvc")));
    EXPECT_EQ(txt("txt_vcoin_desp"), "明日可继续元宝浇水");
    tap("btn_vcoin");
    tap("btn_free");
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "freePlant"}, {"src", "Panel_module_plant"}}})) << "the day's limit sends nothing";
    clearScriptRequests();
    // The tree stands at 150 of 500, so the gift button has nothing to claim.
    tap("btn_get");
    EXPECT_TRUE(sent(kScript).empty()) << "the gift is not due";
}

// Growth has reached its target of 500. With timecon 0 and no paid watering done, both watering
// buttons would work on their own, so their silence here comes from the due gift alone.
TEST_F(EventPagesTest, TheDueGiftOverridesBothWateringButtons) {
    constexpr const char* kScript = "activity.PlantTree.onPanelData";
    open("Panel_module_plant");
    data(plantData(500, 500, 0, 0));
    EXPECT_TRUE(bright(ctl("btn_get")));
    EXPECT_FALSE(bright(ctl("btn_free")));
    EXPECT_FALSE(bright(ctl("btn_vcoin")));
    tap("btn_free");
    tap("btn_vcoin");
    EXPECT_TRUE(sent(kScript).empty()) << "a free watering and a price are there, but the gift comes first";
    tap("btn_get");
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "getLibao"}, {"src", "Panel_module_plant"}}}));
    // A full-grown target of 0 fills the bar.
    data(plantData(10, 0, 0, 0));
    // The bar is looked up again after the reply, and a target of 0 must not lead to a division.
    auto* bar = dynamic_cast<engine::ui::LoadingBar*>(in(ctl("img_barbg"), "sprite"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    data(plantData(10, 500, 0, 0));
    // Growth 10 has passed only the threshold 0, which gives the first picture.
    EXPECT_EQ(picture(ctl("img_tree")), "incrementalpic/img_shm1.png");
}

Json killData(int jisha, const Json& haslq) {
    // The rows need 1, 3 and 7 days, against 5 days reached and one row claimed, which gives one
    // row of each state. The kills are compared with a need of 10.
    Json rows = Json::array();
    for (int need : {1, 3, 7}) rows.push_back({{"need", need}, {"awards", Json::array({award("金条", need)})}});
    Json d{{"endTime", endTime()}, {"desp", "规则"}, {"cjitem", Json::array({award("金条", 1)})}, {"jisha", jisha}, {"needJisha", 10},
           {"leiji", 5}, {"ljlq", 1}, {"items", rows}};
    // haslq is left out when the caller passes null, because a missing key and a 0 mean different
    // things: the 0 counts as already drawn.
    if (!haslq.is_null()) d["haslq"] = haslq;
    return d;
}

TEST_F(EventPagesTest, BossKillDrawStatesAndCumulativeRows) {
    constexpr const char* kScript = "activity.ModuleKillBoss.onPanelData";
    open("Panel_module_killboss");
    // Until the first reply there is no date or rule to show, so both labels stay hidden.
    EXPECT_FALSE(visible(ctl("txt_time")));
    EXPECT_FALSE(visible(ctl("txt_rule")));
    data(killData(12, nullptr));
    EXPECT_EQ(txt("txt_jisha"), "12只");
    EXPECT_EQ(txt("txt_leiji"), "5天");
    EXPECT_EQ(txt("btn_cj"), "抽取奖励");
    // 12 kills meet the need of 10 and haslq is missing, so the draw is open and the tap sends.
    tap("btn_cj");
    EXPECT_EQ(sent(kScript).at(0), (Json{{"cmd", "choujiang"}, {"src", "Panel_module_killboss"}}));
    data(killData(12, 0));
    clearScriptRequests();
    EXPECT_EQ(txt("btn_cj"), "今日已抽奖") << "haslq 0 counts as drawn";
    tap("btn_cj");
    EXPECT_TRUE(sent(kScript).empty());
    auto r = rows("list_items");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(label(in(r[0], "txt_name")), "累计领取1天可领");
    std::vector<std::string> titles;
    for (Widget* w : r) titles.push_back(title(in(w, "btn_get")));
    // Rows 2 and 3 carry the same caption although only row 2 can be claimed. The glow and the
    // dimming checked next are what tells them apart.
    EXPECT_EQ(titles, (std::vector<std::string>{"已领取", "领  取", "领  取"}));
    EXPECT_TRUE(glows(in(r[1], "btn_get")));
    EXPECT_FALSE(bright(in(r[2], "btn_get")));
    // Neither the claimed row nor the row that needs 7 days may send anything.
    tapInView(in(r[0], "btn_get"));
    tapInView(in(r[2], "btn_get"));
    EXPECT_TRUE(sent(kScript).empty());
    tapInView(in(r[1], "btn_get"));
    // The index is the 1-based row number, not the number of days the row needs.
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "leijilq"}, {"index", 2}, {"src", "Panel_module_killboss"}}}));
    // Too few kills: the boss screen's wild-boss tab, nothing sent.
    data(killData(3, nullptr));
    clearScriptRequests();
    tap("btn_cj");
    // Gives the boss screen time to open before the check.
    step(0.3);
    EXPECT_TRUE(sent(kScript).empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_boss"));
}

// ---- stones and tower ----

Json stones(int missing) {
    // Builds eight stones whose names alternate, 金条 for odd places and 强化石 for even ones. missing
    // is the 1-based place with a count of 0; as k starts at 1, passing 0 leaves none missing.
    Json items = Json::array();
    for (int k = 1; k <= 8; ++k) items.push_back(award(k % 2 ? "金条" : "强化石", k == missing ? 0 : 1));
    return items;
}

TEST_F(EventPagesTest, StonesDoorOrFigureAndTheRefreshLine) {
    constexpr const char* kScript = "activity.ModuleBagua.onPanelData";
    // Set before the page opens, because the refresh times below are reckoned back from it.
    deviceNow_ = 1'800'000'000;
    open("Panel_module_bagua");
    // The last refresh was one hour ago, which leaves three of the four hours. The fifth stone is
    // missing.
    data({{"endTime", endTime()}, {"desp", "规则"}, {"fresh", deviceNow_ - 3600}, {"items", stones(5)}, {"mon", 3003}});
    EXPECT_EQ(txt("txt_fresh"), "03:00:00后刷新");
    std::vector<int> greys;
    for (int k = 1; k <= 8; ++k) {
        auto* c = dynamic_cast<Com_item*>(in(ctl("img_item" + std::to_string(k)), "Com_item"));
        // A cell without an item is recorded as -1, so it fails the comparison instead of passing
        // as normal or grey.
        greys.push_back(c ? c->getBrightStyle() : -1);
        EXPECT_EQ(picture(in(ctl("img_item" + std::to_string(k)), "img_zi")), "img_moshi" + std::to_string(k) + ".png");
    }
    EXPECT_EQ(greys, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
    // With a stone missing the page shows the boss figure, hides the door and ignores the go
    // button. The complete set further down swaps the two and lets the button send.
    EXPECT_TRUE(visible(ctl("spriteBoss")));
    EXPECT_FALSE(visible(ctl("img_men")));
    EXPECT_FALSE(bright(ctl("btn_go")));
    tap("btn_go");
    EXPECT_TRUE(sent(kScript).empty());
    auto* lines = dynamic_cast<engine::ui::ListView*>(ctl("list_show"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->getItems().size(), 8u);
    // List entries count from 0, so this is the line of the fifth stone: its item name followed by
    // its boss, in that boss's own colour.
    EXPECT_EQ(label(lines->getItem(4)), "金条: 魔龙教主");
    EXPECT_EQ(colourOf(lines->getItem(4)), (engine::Color3B{0x00, 0xFF, 0xFF}));
    step(1.0);
    EXPECT_EQ(txt("txt_fresh"), "02:59:59后刷新");
    // A reply without a refresh time stops the countdown.
    data({{"endTime", endTime()}, {"desp", "规则"}, {"fresh", 0}, {"items", stones(0)}, {"mon", 3003}});
    EXPECT_EQ(txt("txt_fresh"), "已刷新");
    // Two more seconds would let a countdown left over from the first reply overwrite the text.
    step(2.0);
    EXPECT_EQ(txt("txt_fresh"), "已刷新");
    EXPECT_TRUE(visible(ctl("img_men")));
    EXPECT_FALSE(visible(ctl("spriteBoss")));
    tap("btn_go");
    EXPECT_EQ(sent(kScript), (std::vector<Json>{{{"cmd", "flyToMap"}, {"src", "Panel_module_bagua"}}}));
    // Five hours after the refresh, and a list of seven stones (the eighth counts as missing).
    Json seven = stones(0);
    // erase counts from 0, so 7 removes the eighth stone.
    seven.erase(7);
    data({{"endTime", endTime()}, {"fresh", deviceNow_ - 5 * 3600}, {"items", seven}, {"mon", 3003}});
    EXPECT_EQ(txt("txt_fresh"), "已刷新");
    EXPECT_FALSE(bright(ctl("btn_go")));
    // Earlier replies had put an item into this cell; a shorter list must empty it again.
    EXPECT_EQ(in(ctl("img_item8"), "Com_item"), nullptr);
}

TEST_F(EventPagesTest, TowerTriesAndPriceColours) {
    constexpr const char* kRow = "activity.ModuleZongyunta.onPanelData";
    // This page sends its requests to the script named in its row, so the row must be passed when
    // opening.
    open("Panel_module_zongyunta", {{"serverLua", kRow}});
    // Having exactly the price is enough, hence green. With 5 of 3 tries used the rest is shown as
    // 0, not -2, and in red.
    data({{"endTime", endTime()}, {"needVcoin", 100}, {"hasVcoin", 100}, {"ceng", 4}, {"cishu", 5}, {"maxCishu", 3}, {"txtCanBuy", "可购买"}});
    EXPECT_EQ(txt("txt_need"), "需要100元宝");
    EXPECT_EQ(colourOf(ctl("txt_need")), (engine::Color3B{0x00, 0xFF, 0x00}));
    EXPECT_EQ(txt("txt_limit"), "今日剩余通关次数: 0");
    EXPECT_EQ(colourOf(ctl("txt_limit")), (engine::Color3B{0xFF, 0x00, 0x00}));
    EXPECT_EQ(txt("txt_ceng"), "4层");
    EXPECT_EQ(txt("txt_canbuy"), "可购买");
    data({{"endTime", endTime()}, {"needVcoin", 100}, {"hasVcoin", 99}, {"cishu", 1}, {"maxCishu", 3}});
    // One short of the price turns the text red. The tries are 3 - 1 = 2 and go back to green.
    EXPECT_EQ(colourOf(ctl("txt_need")), (engine::Color3B{0xFF, 0x00, 0x00}));
    EXPECT_EQ(txt("txt_limit"), "今日剩余通关次数: 2");
    EXPECT_EQ(colourOf(ctl("txt_limit")), (engine::Color3B{0x00, 0xFF, 0x00}));
    EXPECT_EQ(txt("txt_ceng"), "4层") << "an absent key leaves its label";
    // This reply gives only one half of each pair: needVcoin without hasVcoin and cishu without
    // maxCishu. What depends on the missing half keeps its last state.
    data({{"endTime", endTime()}, {"needVcoin", 200}, {"cishu", 1}});
    EXPECT_EQ(colourOf(ctl("txt_need")), (engine::Color3B{0xFF, 0x00, 0x00})) << "without hasVcoin the colour stays";
    EXPECT_EQ(txt("txt_limit"), "今日剩余通关次数: 2") << "cishu without maxCishu changes nothing";
    tap("btn_buy");
    tap("btn_enter");
    EXPECT_EQ(sent(kRow), (std::vector<Json>{{{"cmd", "buyTimes"}, {"src", "Panel_module_zongyunta"}},
                                             {{"cmd", "enter"}, {"src", "Panel_module_zongyunta"}}}));
}

// ---- information pages ----

TEST_F(EventPagesTest, DropPeriodAndRebateByGender) {
    open("Panel_module_drop");
    const Json start{{"year", 2019}, {"month", 10}, {"day", 1}}, end{{"year", 2019}, {"month", 10}, {"day", 7}};
    // With showRealTime set, the label shows the span from start to end. Without the key it shows
    // only the end date behind a fixed text, as the third reply checks.
    data({{"showRealTime", true}, {"startTime", start}, {"endTime", end}, {"mProb", 2}, {"desp", "说明"}});
    EXPECT_EQ(txt("txt_time"), "2019年10月1日-2019年10月7日");
    EXPECT_EQ(txt("atlas_prob"), "2");
    data({{"showRealTime", 0}, {"startTime", start}, {"endTime", end}, {"mProb", 2}});
    EXPECT_EQ(txt("txt_time"), "2019年10月1日-2019年10月7日") << "0 is set";
    data({{"startTime", start}, {"endTime", end}, {"mProb", 2}});
    EXPECT_EQ(txt("txt_time"), "更新后 — 2019年10月7日");

    open("Panel_module_fanli");
    data({{"endTime", endTime()}, {"desp", "说明"}, {"cz", 100}, {"fl", 10}, {"gfl", 20}});
    EXPECT_EQ(txt("atlas_fl"), "10") << "a male role";
    // Replaces the role's attributes: gender becomes female and every other attribute reads 0. The
    // same reply then shows gfl instead of fl.
    testkit::useAttrs([](int id) -> int64_t { return id == Const::net_gender ? Const::SEX_FEMALE : 0; });
    data({{"endTime", endTime()}, {"desp", "说明"}, {"cz", 100}, {"fl", 10}, {"gfl", 20}});
    EXPECT_EQ(txt("atlas_fl"), "20") << "a female role";
    // A gfl of 0 counts as not given, so a female role gets fl.
    data({{"endTime", endTime()}, {"cz", 100}, {"fl", 10}, {"gfl", 0}});
    EXPECT_EQ(txt("atlas_fl"), "10");
    EXPECT_TRUE(visible(ctl("box_flzi")));
    // changefl switches from the single figure to a list with one row for each entry of
    // changeData.
    data({{"endTime", endTime()}, {"cz", 100}, {"fl", 10}, {"changefl", 1},
          {"changeData", Json::array({{{"cz", 100}, {"flprob", 10}}, {{"cz", 500}, {"flprob", 20}}})}});
    EXPECT_FALSE(visible(ctl("box_flzi")));
    auto r = rows("list_info");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(label(in(r[1], "txt_cz")), "单笔充值500元");
    EXPECT_EQ(label(in(r[1], "txt_fl")), "返利20%");
}

TEST_F(EventPagesTest, TheLotteryPageClosesTheHubAndThePreviewIgnoresPushes) {
    // The hub is opened first because the tap below must close it along with the lottery page.
    // open() is not used, so page_ is set by hand.
    panels().open("Panel_module_activity");
    step(0.5);
    panels().open("Panel_module_lottery");
    page_ = "Panel_module_lottery";
    step(0.3);
    data({{"endTime", endTime()}, {"mProb", 30}});
    EXPECT_EQ(txt("txt_prob"), "30%");
    tap("btn_xunbao");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_activity"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_lottery")) << "the hub closes its pages";

    clearScriptRequests();
    // Opened directly because open() would clear the requests, and the onOpen request sent while
    // opening is what is checked here.
    panels().open("Panel_module_yugao");
    page_ = "Panel_module_yugao";
    step(0.3);
    EXPECT_EQ(sent(kHubScript), (std::vector<Json>{{{"cmd", "onOpen"}, {"src", "Panel_module_yugao"}}}));
    // The text is kept before two pushes, one with a known command and one with an unknown
    // command. Neither may change the page or close it.
    const std::string before = txt("txt_yugao");
    push(page_, {{"cmd", "onOpen"}, {"data", {{"endTime", endTime()}}}});
    push(page_, {{"cmd", "anything"}});
    step(0.1);
    EXPECT_EQ(txt("txt_yugao"), before);
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_yugao"));
}

// ---- dialogs ----

TEST_F(EventPagesTest, TheEightTrigramNpcTogglesItsModes) {
    constexpr const char* kNpc = "npc.bagua.onPanelData";
    // The dialogs talk to an NPC script and send an actionid, not the cmd and src pair of the
    // event pages.
    open("Panel_bagua");
    EXPECT_EQ(txt("btn_check"), "查看奖励");
    EXPECT_FALSE(visible(ctl("box_award")));
    tap("btn_check");
    // The button first asks for the reward tier. The page changes to its reward view with the
    // answer, which is why a step follows.
    EXPECT_EQ(sent(kNpc).at(0), (Json{{"actionid", "reqCkAwd"}}));
    step(0.1);  // the test server answers with tier 2
    EXPECT_EQ(txt("btn_check"), "活动说明");
    EXPECT_TRUE(visible(ctl("box_award")));
    EXPECT_FALSE(visible(ctl("box_taskdesp")));
    std::vector<bool> shown;
    for (int i = 1; i <= 6; ++i) shown.push_back(visible(ctl("btn_get_" + std::to_string(i))));
    // Of the six claim buttons just the one for the answered tier is shown.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false, false, false}));
    clearScriptRequests();
    tap("btn_get_2");
    tap("btn_check");
    // The claim carries the tier as pm. Switching back to the description is done by the page
    // alone.
    EXPECT_EQ(sent(kNpc), (std::vector<Json>{{{"actionid", "reqGetAward"}, {"pm", 2}}})) << "the second check sends nothing";
    EXPECT_EQ(txt("btn_check"), "查看奖励");
    EXPECT_TRUE(visible(ctl("box_taskdesp")));
    // 0 and 7 lie outside the tiers 1 to 6, so no claim button is shown. The reply still brings
    // back the reward box, which the second check had just replaced.
    for (const Json& flag : {Json(0), Json(7)}) {
        push("Panel_bagua", {{"cmd", "resBtnGet"}, {"flag", flag}});
        for (int i = 1; i <= 6; ++i) EXPECT_FALSE(visible(ctl("btn_get_" + std::to_string(i)))) << flag.dump();
        EXPECT_TRUE(visible(ctl("box_award")));
    }
    clearScriptRequests();
    tap("btn_in");
    EXPECT_EQ(sent(kNpc), (std::vector<Json>{{{"actionid", "reqGotoMap"}}}));
}

TEST_F(EventPagesTest, DoorsLockOpenHalvesAndTheBoardButton) {
    constexpr const char* kNpc = "npc.bagua.onPanelData";
    // The board must be open before the door dialog, so that its first button can be seen to hide
    // and to return.
    push("openPanel", {{"name", "Miniboard_fuben"}, {"event", {{"onemul", 1}}}});
    step(0.5);
    Widget* one = find("Miniboard_fuben", "btn_one");
    ASSERT_TRUE(one && one->isVisible()) << "the board of the trigram maps shows its first button";
    // hasChose holds one flag for each of the eight doors, as number or text. The map id is kept
    // by the dialog and goes back with the choice.
    open("Panel_bagua_chose", {{"hasChose", Json::array({1, 0, "1", 0, "0", 0, 0, 0})}, {"mapid", 201}});
    EXPECT_FALSE(one->isVisible()) << "hidden while the door dialog is open";
    // Neither way on is offered before a door has been answered.
    EXPECT_FALSE(visible(ctl("btn_in")));
    EXPECT_FALSE(visible(ctl("btn_home")));
    // From here on this vector hides the fixture's open() for the rest of the test.
    std::vector<bool> open;
    for (int k = 1; k <= 8; ++k) open.push_back(ctl("img_chose" + std::to_string(k))->isTouchEnabled());
    EXPECT_EQ(open, (std::vector<bool>{false, true, false, true, true, true, true, true})) << "flags 1 and \"1\" close a door";
    // A command the dialog does not know must leave the doors usable.
    push("Panel_bagua_chose", {{"cmd", "ignored"}});
    tap("img_chose4");
    EXPECT_EQ(sent(kNpc), (std::vector<Json>{{{"actionid", "reqChose"}, {"chose", 4}, {"mapid", 201}}}));
    EXPECT_TRUE(visible(in(ctl("img_chose4"), "img_selected")));
    // Doors 2, 5 and 8 were open before the tap, so their lock can only come from the choice of
    // door 4.
    for (int k : {2, 5, 8}) EXPECT_FALSE(ctl("img_chose" + std::to_string(k))->isTouchEnabled()) << "every door waits 0.5 s";
    // The test server answers door 4 with the way on: the halves part over 1 s, then btn_in.
    const engine::Vec2 left = ctl("btn_bagua1")->getPosition();
    // About halfway through the move the halves must still be visible and the button must not be
    // there yet.
    step(0.5);
    EXPECT_TRUE(visible(ctl("btn_bagua1")));
    EXPECT_FALSE(visible(ctl("btn_in")));
    // 1.1 s after the first step the move is over. The left half is hidden where it stopped, 100
    // to the left of its start.
    step(0.6);
    EXPECT_FALSE(visible(ctl("btn_bagua1")));
    EXPECT_FALSE(visible(ctl("btn_bagua2")));
    EXPECT_NEAR(ctl("btn_bagua1")->getPosition().x, left.x - 100, 0.5);
    EXPECT_TRUE(visible(ctl("btn_in")));
    EXPECT_FALSE(visible(ctl("btn_home")));
    clearScriptRequests();
    tap("img_chose5");
    // Long enough for the halves to part again over 1 s.
    step(1.2);
    EXPECT_TRUE(visible(ctl("btn_home"))) << "door 5 leads home";
    EXPECT_FALSE(visible(ctl("btn_in")));
    clearScriptRequests();
    tap("btn_home");
    EXPECT_EQ(sent(kNpc), (std::vector<Json>{{{"actionid", "reqInNext"}}}));
    EXPECT_FALSE(ctl("btn_home")->isTouchEnabled()) << "1.5 s between tries";
    EXPECT_FALSE(bright(ctl("btn_home")));
    // 1.6 s is just past the lock of 1.5 s.
    step(1.6);
    EXPECT_TRUE(ctl("btn_home")->isTouchEnabled());
    // Closed by another screen: the board's button comes back all the same.
    panels().close("Panel_bagua_chose");
    step(0.5);
    // The board stayed open throughout, so the pointer to its button is still good.
    EXPECT_TRUE(one->isVisible());
}

TEST_F(EventPagesTest, EntrancesSendTheirOwnRequests) {
    // One entrance dialog with its button, the script it must reach and the action it must send.
    // The mining entrance differs from the others: its action is GotoMap, without the req.
    struct Case {
        const char* panel;
        const char* button;
        const char* script;
        const char* action;
    };
    for (const Case& c : std::vector<Case>{{"Panel_fmzl", "btn_in", "npc.fengmo.onPanelData", "reqGotoMap"},
                                           {"Panel_flsb", "btn_in", "npc.songbao.onPanelData", "reqGotoMap"},
                                           {"Panel_fkwk", "btn_in", "npc.wakuang.onPanelData", "GotoMap"},
                                           {"Panel_cbg", "btn_in", "npc.cbg.onPanelData", "reqGotoMap"}}) {
        // These dialogs are opened by a push from the server, so page_ is set by hand and the
        // opening requests are cleared before the tap.
        push("openPanel", {{"name", c.panel}});
        step(0.3);
        page_ = c.panel;
        clearScriptRequests();
        tap(ctl(c.button));
        EXPECT_EQ(sent(c.script), (std::vector<Json>{{{"actionid", c.action}}})) << c.panel;
        // Each dialog is closed before the next one opens, so a tap cannot reach the wrong one.
        panels().close(c.panel);
        step(0.5);
    }
}

TEST_F(EventPagesTest, ThePavilionCountsItsKeysOnce) {
    push("openPanel", {{"name", "Panel_cbg"}});
    page_ = "Panel_cbg";
    step(0.3);
    // No key is in the bag yet, so the count is 0 and shown in red.
    EXPECT_EQ(txt("txt_jznum"), "0");
    EXPECT_EQ(colourOf(ctl("txt_jznum")), (engine::Color3B{0xFF, 0x00, 0x00}));
    clearScriptRequests();
    tap("btn_in");
    EXPECT_EQ(sent("npc.cbg.onPanelData").size(), 1u);
    EXPECT_FALSE(ctl("btn_in")->isTouchEnabled()) << "0.3 s between taps";
    EXPECT_TRUE(bright(ctl("btn_in"))) << "not greyed";
    // The dialog has to be opened anew to count the keys again, so it is closed before they are
    // put into the bag.
    panels().close("Panel_cbg");
    step(0.5);
    defineItem(10012, "藏宝阁钥匙", 99);
    // Three keys of type 10012 turn the count green at the next opening.
    setBagCell(9, 10012, 3);
    push("openPanel", {{"name", "Panel_cbg"}});
    step(0.3);
    EXPECT_EQ(txt("txt_jznum"), "3");
    EXPECT_EQ(colourOf(ctl("txt_jznum")), (engine::Color3B{0x00, 0xFF, 0x00}));
    // The bag changes while the dialog is open, and the label must not follow.
    setBagCell(9, 10012, 5);
    step(0.1);
    EXPECT_EQ(txt("txt_jznum"), "3") << "taken once at opening";
}

TEST_F(EventPagesTest, TeleporterAndBoardTexts) {
    Json awards = Json::array();
    // Six rewards are more than the four cells checked below, so the dialog has to cope with a
    // longer list than it shows.
    for (int k = 1; k <= 6; ++k) awards.push_back(award("金条", k));
    push("openPanel", {{"name", "Panel_fmcsy"}, {"event", {{"ceng", 3}, {"mon", "首领"}, {"bossnum", 1}, {"title", "进入第4层"}, {"awards", awards}}}});
    page_ = "Panel_fmcsy";
    step(0.3);
    EXPECT_EQ(txt("txt_ceng"), "第3层");
    EXPECT_EQ(txt("txt_boss"), "首领(未消灭)");
    EXPECT_EQ(txt("btn_next"), "进入第4层");
    for (int k = 1; k <= 4; ++k) EXPECT_NE(in(ctl("img_award" + std::to_string(k)), "Com_item"), nullptr) << k;
    // The same dialog is pushed again while it is still open, now with one reward, to check that
    // it takes the new data and keeps nothing of the old.
    push("openPanel", {{"name", "Panel_fmcsy"}, {"event", {{"ceng", 4}, {"mon", "首领"}, {"bossnum", 0}, {"title", "离开"}, {"awards", Json::array({award("金条", 1)})}}}});
    step(0.3);
    EXPECT_EQ(txt("txt_ceng"), "第4层") << "an open with new data redraws";
    EXPECT_EQ(txt("txt_boss"), "首领(已消灭)");
    EXPECT_EQ(in(ctl("img_award2"), "Com_item"), nullptr) << "cells past the rewards are emptied";
    clearScriptRequests();
    tap("btn_next");
    // The request names no floor, even though the caption on the button does.
    EXPECT_EQ(sent("npc.fmcsy.onPanelData"), (std::vector<Json>{{{"actionid", "reqGotoMap"}}}));
    panels().close("Panel_fmcsy");
    step(0.5);

    // The board gets the leader as a name with a count; 0 left reads as killed and turns the text
    // red.
    push("openPanel", {{"name", "Panel_fmzl_board"}, {"event", {{"txt_ceng", 2}, {"mon_info", {{"name", "封魔首领"}, {"num", 0}}},
                                                                 {"awards", Json::array({award("金条", 2), award("强化石", 10)})}}}});
    page_ = "Panel_fmzl_board";
    step(0.3);
    EXPECT_EQ(txt("txt_ceng"), "2/7层");
    EXPECT_EQ(txt("txt_boss"), "封魔首领");
    EXPECT_EQ(txt("txt_live"), "(已击杀)");
    EXPECT_EQ(colourOf(ctl("txt_live")), (engine::Color3B{0xFF, 0x00, 0x00}));
    auto r = rows("list_award");
    ASSERT_EQ(r.size(), 2u);
    // Each reward row joins the item's name and its count with a star.
    EXPECT_EQ(label(in(r[1], "txt_item")), "强化石*10");
    clearScriptRequests();
    tap("box_boss");
    tap("btn_exit");
    // The leader is asked for by name, and the way out sends the plain floor number 2, not the
    // 2/7层 shown on the label.
    EXPECT_EQ(sent("npc.fengmo.onPanelData"),
              (std::vector<Json>{{{"actionid", "reqFindMon"}, {"mon", "封魔首领"}}, {{"actionid", "reqFindNpc"}, {"ceng", 2}}}))
        << "a dead leader can still be walked to";
}

}  // namespace
