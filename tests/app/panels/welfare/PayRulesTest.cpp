// The rules of the recharge, VIP, first-recharge, card and shop screens without widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/welfare/PayRules.h"

namespace {

using platform::Json;

// Titles are compared by index, so this also fixes the order of the tiers, from the cheapest to
// the dearest.
TEST(PayRules, TierTitlesGoodsNamesAndTheDesktopLine) {
    const std::vector<std::string> titles{"6¥(600元宝)",     "30¥(3000元宝)",   "98¥(9800元宝)",
                                          "198¥(19800元宝)", "328¥(32800元宝)", "648¥(64800元宝)"};
    // The loop below indexes pay::tiers() up to the size of titles, so a different count has to
    // stop the test here.
    ASSERT_EQ(pay::tiers().size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(pay::tierTitle(pay::tiers()[i]), titles[i]);
        // Each tier gives 100 yuanbao for every ¥1: the first costs 6 and gives 600, the last
        // costs 648 and gives 64800.
        EXPECT_EQ(pay::tiers()[i].yuanbao, pay::tiers()[i].price * 100);
    }
    EXPECT_EQ(pay::goodsName(pay::tiers()[5]), "64800元宝");
    EXPECT_EQ(pay::desktopPayLine(pay::tiers()[0]), "windows版本及测试服目前不支持充值操作  充值:600元宝,RMB:6");
}

// The fraction is cur / need held between 0 and 1, so 250 of 100 gives 1 and -5 of 100 gives 0. A
// need of zero or less gives a full bar whatever cur is, and nothing is divided by it.
TEST(PayRules, BarFractionIsBoundedAndFullWithoutAGoal) {
    struct Case {
        double cur, need, fill;
    } cases[] = {{50, 100, 0.5}, {0, 100, 0}, {100, 100, 1}, {250, 100, 1}, {-5, 100, 0}, {0, 0, 1}, {30, 0, 1}, {3, -1, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(pay::barFraction(c.cur, c.need), c.fill) << c.cur << "/" << c.need;
}

// The privilege lines by number, as they read filled with these values.
const std::string kGift = "<font color='#ffff00'>可以领取:  <font color='#00FF00'> VIP2</font>特权礼包，只可领取一次</font>";
// The 5% is the text in slot 2 of desp(); it already holds its percent sign, unlike the bare
// number behind the drop rate.
const std::string kAttack = "<font color='#ffff00'>攻击加成:  攻击加成<font color='#00FF00'>5%</font>，点击BUFF查看</font>";
const std::string kStore = "随身仓库:  背包中使用随身仓库功能";
const std::string kDrop = "<font color='#ffff00'>装备爆率:  击杀Boss时提高Boss<font color='#00FF00'>8%</font>的装备爆率</font>";
const std::string kRecycle = "装备回收:  背包中使用装备回收功能";
// Only the opening tag: each case that expects a highlighted line adds the closing tag itself,
// before the line break.
const std::string kLight = "<font color='#ffb350'>";
// These lines come from slots 6 to 13 of desp(), which are the same in each case, so one text
// serves them all. Slots 7 and 12 are pairs that fill two places in one line. The last line is
// shown even though its value is 0, whereas a 0 in slots 3 to 5 hides the line.
std::string tail() {
    return "BOS之家:  可进入boss之家<font color='#00FF00'>3</font>层<br/>"
           "祈福次数:  每日可祈福金币<font color='#00FF00'>4</font>次，绑定元宝<font color='#00FF00'>2</font>次<br/>"
           "天关经验:  可领取最多<font color='#00FF00'>2</font>倍奖励<br/>"
           "挂机地图:  免费进入的挂机地图<font color='#00FF00'>70</font>级<br/>"
           "仓库开启:  可开启仓库的栏数<font color='#00FF00'>3</font>栏<br/>"
           "免费复活:  每日免费复活的次数<font color='#00FF00'>1</font>次<br/>"
           "<font color='#ffb350'>每日多倍:  每日可领取免费的<font color='#00FF00'>2</font>倍经验BUFF<font "
           "color='#00FF00'>1</font>小时</font><br/>"
           "转世经验:  每日可使用转世经验丹<font color='#00FF00'>0</font>次<br/>";
}
// Builds the 14 values of a privilege list. Only slots 3, 4 and 5 vary, because these decide
// whether the storage, drop-rate and recycling lines appear.
Json desp(const Json& store, const Json& drop, const Json& recycle) {
    return Json::array({2, 2, "5%", store, drop, recycle, 3, Json::array({4, 2}), 2, 70, 3, 1, Json::array({2, 1}), 0});
}

TEST(PayRules, PrivilegeLinesFollowTheirShowRulesOrderAndWraps) {
    struct Case {
        const char* what;
        Json desp;
        int page;
        std::string text;
    } cases[] = {
        {"no optional line", desp(0, 0, 0), 2, kGift + "<br/>" + kAttack + "<br/>" + tail()},
        {"storage after attack", desp(1, 0, 0), 2, kGift + "<br/>" + kAttack + "<br/>" + kStore + "<br/>" + tail()},
        {"drop rate first", desp(0, 8, 1), 4,
         kDrop + "<br/>" + kGift + "<br/>" + kAttack + "<br/>" + kRecycle + "<br/>" + tail()},
        {"storage light on page 3", desp(1, 0, 1), 3,
         kGift + "<br/>" + kAttack + "<br/>" + kLight + kStore + "</font><br/>" + kRecycle + "<br/>" + tail()},
        {"recycling light on page 2", desp(1, 0, 1), 2,
         kGift + "<br/>" + kAttack + "<br/>" + kStore + "<br/>" + kLight + kRecycle + "</font><br/>" + tail()},
    };
    // The whole text is compared, so a changed order, a missing line break or a highlight on the
    // wrong page each fails the case. The same values highlight storage on page 3 and recycling on
    // page 2, which shows that the page picks the highlight.
    for (const auto& c : cases) EXPECT_EQ(pay::privilegeText(c.desp, c.page), c.text) << c.what;
}

TEST(PayRules, PrivilegeValuesAreNeverFormatsAndBadEntriesAreLeftOut) {
    // A text value with format signs shows as it is.
    Json d = desp(0, 0, 0);
    // Slot 2 goes into the attack line. If it were used as a format, its signs would ask for
    // arguments that do not exist.
    d[2] = "%s%d%n";
    EXPECT_NE(pay::privilegeText(d, 2).find("攻击加成<font color='#00FF00'>%s%d%n</font>"), std::string::npos);
    // Text that has been filled in is not scanned again: the %d inside "x%d" stays as it is, and
    // only the %% of the format itself becomes a single sign.
    EXPECT_EQ(pay::fillFormat("a%d b%s c%%", {Json(7), Json("x%d")}), "a7 bx%d c%");
    // A number place without an argument is filled with 0, so a short argument list still gives a
    // complete line.
    EXPECT_EQ(pay::fillFormat("%d/%d", {Json(1)}), "1/0");
    // A pair that is not two values, and a list too short for the last lines.
    Json bad = desp(0, 0, 0);
    // Slot 7 needs two values, one for each kind of blessing. With only one the whole line is left
    // out, not shown half filled.
    bad[7] = Json::array({4});
    EXPECT_EQ(pay::privilegeText(bad, 2).find("祈福次数"), std::string::npos);
    // The list ends at slot 2, so the attack line can still be built while the line from slot 6
    // cannot.
    const std::string shortList = pay::privilegeText(Json::array({1, 1, "2%"}), 1);
    EXPECT_NE(shortList.find("攻击加成"), std::string::npos);
    EXPECT_EQ(shortList.find("BOS之家"), std::string::npos);
    // A value that is not an array gives an empty text and no error.
    EXPECT_EQ(pay::privilegeText(Json("not a list"), 1), "");
}

// The first page is the own level held between 1 and the page count. The lower bound wins, so with
// no pages at all the answer is still 1 and not 0.
TEST(PayRules, FirstPageAndGiftButtons) {
    EXPECT_EQ(pay::firstPage(3, 12), 3);
    EXPECT_EQ(pay::firstPage(0, 12), 1);
    EXPECT_EQ(pay::firstPage(15, 12), 12);
    EXPECT_EQ(pay::firstPage(3, 0), 1);
    // A gift can be claimed when its page is at or below the level and its con is 0. Page 4 at
    // level 3 is locked, and at level 0 even page 1 is. A null con on a reached page counts as
    // claimed, so a broken record offers no gift.
    struct Case {
        int page, curlv;
        Json con;
        pay::Gift state;
    } cases[] = {{1, 3, 0, pay::Gift::Claimable}, {3, 3, 0, pay::Gift::Claimable}, {2, 3, 1, pay::Gift::Claimed},
                 {4, 3, 0, pay::Gift::Locked},    {1, 0, 0, pay::Gift::Locked},    {2, 3, nullptr, pay::Gift::Claimed}};
    for (const auto& c : cases) EXPECT_EQ(pay::giftState(c.page, c.curlv, c.con), c.state) << c.page << " at " << c.curlv;
}

TEST(PayRules, FirstRechargeJobsTagsAndFlight) {
    struct Job {
        int job, fight;
        const char* skill;
    } jobs[] = {{100, 452, "img_ziktz"}, {101, 406, "img_zilxhy"}, {102, 418, "img_zikfz"}};
    for (const auto& j : jobs) {
        const pay::JobShow* row = pay::firstTierJob(j.job);
        // An unknown job gives a null row, so the pointer is checked before its fields are read.
        ASSERT_NE(row, nullptr) << j.job;
        EXPECT_EQ(row->fight, j.fight);
        EXPECT_EQ(row->skill, j.skill);
    }
    EXPECT_EQ(pay::firstTierJob(103), nullptr);
    // Each picture answers to two tag names. An unknown name, a null and a number all give an
    // empty picture name, which means no tag.
    const std::pair<Json, const char*> tags[] = {{"fm", "img_bqfm.png"}, {"nosale", "img_bqfm.png"}, {"jb", "img_bqjb.png"},
                                                 {"only", "img_bqjb.png"}, {"xy", "img_bqxy.png"},   {"rare", "img_bqxy.png"},
                                                 {"other", ""},            {nullptr, ""},            {3, ""}};
    for (const auto& [bq, image] : tags) EXPECT_EQ(pay::tagImage(bq), image) << bq.dump();
    // The first number is the count of awards, the second the free bag cells. Exactly enough room
    // is enough, and no awards need no room.
    EXPECT_FALSE(pay::claimFlies(4, 3));
    EXPECT_TRUE(pay::claimFlies(4, 4));
    EXPECT_TRUE(pay::claimFlies(0, 0));
}

// Days left decide first: with 5 days a card is owned whatever the trial flag says. The trial
// needs card 1, the flag, no days left and get at 0; changing any one of these gives NotOwned.
// Negative days count like 0, and a record without fields is not owned.
TEST(PayRules, CardStatesOverDaysClaimsAndTheTrialFlag) {
    struct Case {
        int cid;
        Json card;
        bool trial;
        pay::Card state;
        const char* text;
    } cases[] = {
        {1, {{"day", 5}, {"get", 1}}, false, pay::Card::Owned, "剩余5天"},
        {2, {{"day", 5}, {"get", 0}}, true, pay::Card::Owned, "剩余5天"},
        {1, {{"day", 0}, {"get", 0}}, true, pay::Card::Trial, "当前体验会员"},
        {1, {{"day", -2}, {"get", 0}}, true, pay::Card::Trial, "当前体验会员"},
        {1, {{"day", 0}, {"get", 1}}, true, pay::Card::NotOwned, ""},
        {1, {{"day", 0}, {"get", 0}}, false, pay::Card::NotOwned, ""},
        {2, {{"day", 0}, {"get", 0}}, true, pay::Card::NotOwned, ""},
        {3, Json::object(), true, pay::Card::NotOwned, ""},
    };
    for (const auto& c : cases) {
        const pay::Card s = pay::cardState(c.cid, c.card, c.trial);
        EXPECT_EQ(s, c.state) << c.cid << " " << c.card.dump();
        // The text follows the state found above, so a card that is not owned gets an empty text.
        EXPECT_EQ(pay::cardDaysText(s, c.card), c.text);
    }
}

// Takes entry numbers counted from 1, both ends included, and returns indexes counted from 0:
// range(7, 10) gives 6, 7, 8, 9.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i - 1);
    return v;
}

// Tab 3 is cut by job: entries 1 to 6 for job 100, 7 to 13 for 101 and 14 to 20 for 102, while job
// 103 gets the slice of 100. The slice is then cut to the list, so 10 goods leave job 101 only
// entries 7 to 10, and 5 goods leave job 102 none. Tabs 1 and 2 show the full list.
TEST(PayRules, ShopJobSlicePagesAndTheJumpRule) {
    struct Case {
        int tab, job, count;
        std::vector<int> shown;
    } cases[] = {{3, 101, 20, range(7, 13)}, {3, 101, 10, range(7, 10)}, {3, 100, 20, range(1, 6)},
                 {3, 102, 20, range(14, 20)}, {3, 102, 15, range(14, 15)}, {3, 103, 20, range(1, 6)},
                 {3, 102, 5, {}},             {1, 101, 8, range(1, 8)},   {2, 102, 0, {}}};
    for (const auto& c : cases) EXPECT_EQ(pay::shownGoods(c.tab, c.job, c.count), c.shown) << c.tab << "/" << c.job << "/" << c.count;
    // A page holds 6 goods and the count is rounded up: 7 goods need 2 pages and 13 need 3. An
    // empty list still has one page.
    EXPECT_EQ(pay::shopPages(7), 2);
    EXPECT_EQ(pay::shopPages(6), 1);
    EXPECT_EQ(pay::shopPages(0), 1);
    EXPECT_EQ(pay::shopPages(13), 3);
    // Without an earlier tab there is nothing to change from, so the first list does not jump;
    // only a different tab does.
    EXPECT_FALSE(pay::jumpsToFirstPage(std::nullopt, 1));
    EXPECT_FALSE(pay::jumpsToFirstPage(2, 2));
    EXPECT_TRUE(pay::jumpsToFirstPage(1, 2));
}

// From 10000 up the price is divided by 10000 and written without trailing zeros or rounding:
// 25000 gives 2.5, 10001 gives 1.0001 and 1234500 gives 123.45. 9999 is the last price written in
// full.
TEST(PayRules, ShortPricesAndPriceTexts) {
    const std::pair<int, const char*> prices[] = {{0, "0"},         {9999, "9999"},  {10000, "1万"},     {20000, "2万"},
                                                  {25000, "2.5万"}, {12345, "1.2345万"}, {150000, "15万"}, {10001, "1.0001万"},
                                                  {1234500, "123.45万"}};
    for (const auto& [price, text] : prices) EXPECT_EQ(pay::shortPrice(price), text) << price;
    EXPECT_EQ(pay::priceText(9999, 1), "9999元宝");
    EXPECT_EQ(pay::priceText(150000, 2), "15万绑定元宝");
    // Price types 2 and 3 share the bound-yuanbao name, and type 3 has the bound picture below.
    EXPECT_EQ(pay::priceText(300, 3), "300绑定元宝");
    EXPECT_EQ(pay::moneyImage(1), "img_vcoin.png");
    EXPECT_EQ(pay::moneyImage(3), "img_vcoin_bind.png");
}

// Sets only the four fields that the price and limit rules below are tested with.
ShopGood good(int priceType, int price, int limit, int cur) {
    ShopGood g;
    g.price_type = priceType;
    g.price = price;
    g.limit_num = limit;
    g.cur_num = cur;
    return g;
}

TEST(PayRules, LimitLabelsRefusalOrderAndTheDialogMaximum) {
    // The label reads bought/limit and turns from green to red once the bought count reaches the
    // limit.
    const pay::LimitLabel open = pay::limitLabel(good(1, 10, 5, 3));
    EXPECT_TRUE(open.shown);
    EXPECT_EQ(open.text, "限购: 3/5");
    EXPECT_EQ(open.colour.toRGB(), 0x00FF00u);
    const pay::LimitLabel used = pay::limitLabel(good(1, 10, 5, 5));
    EXPECT_EQ(used.text, "限购: 5/5");
    EXPECT_EQ(used.colour.toRGB(), 0xFF0000u);
    // A limit of 0 means no limit, so the label is hidden even though 4 were bought.
    EXPECT_FALSE(pay::limitLabel(good(1, 10, 0, 4)).shown);

    // The balance checked depends on the price type: 1 uses vcoin and 2 uses bind. A balance equal
    // to the price is enough, as 100 for 100 shows, and the last piece of a limit may still be
    // bought at 4 of 5.
    struct Case {
        ShopGood g;
        int vcoin, bind;
        pay::Refusal r;
    } cases[] = {
        {good(1, 100, 5, 5), 99, 1000, pay::Refusal::Yuanbao},      // money first, before the limit
        {good(1, 100, 5, 5), 100, 0, pay::Refusal::Limit},
        {good(2, 100, 5, 5), 1000, 99, pay::Refusal::BoundYuanbao},
        {good(2, 100, 0, 0), 0, 100, pay::Refusal::None},
        {good(3, 100, 0, 0), 0, 0, pay::Refusal::None},              // type 3 is not checked here
        {good(1, 100, 5, 4), 100, 0, pay::Refusal::None},
    };
    for (const auto& c : cases) EXPECT_EQ(pay::refusal(c.g, c.vcoin, c.bind), c.r) << c.g.price_type << " " << c.vcoin;
    // What is left of the limit, 5 - 3 = 2, is the most the dialog accepts. Without a limit the
    // maximum is 99, whatever was bought before.
    EXPECT_EQ(pay::dialogMax(good(1, 10, 5, 3)), 2);
    EXPECT_EQ(pay::dialogMax(good(1, 10, 0, 7)), 99);
}

}  // namespace
