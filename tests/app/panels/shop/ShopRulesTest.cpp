// The purchase rules of every shop: checks in order, dialog maxima, texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panels/shop/ShopGoods.h"
#include "app/panels/shop/ShopRules.h"

namespace {

using platform::Json;
using shop::Offer;
using shop::Rule;

// One row of the purchase table. A limit of 0 means that there is none. The maximum and the
// refusal are checked separately and need not agree: 10 points at a price of 100 in the
// spending-points shop give a maximum of 99 together with a refusal.
struct Case {
    const char* shop;
    const Rule* rule;
    double balance, price;
    int limit, used;
    int max;              // the count dialog's maximum
    std::string refusal;  // the first refusal's notice; "" for none
};

// (shop, balance, price, limit, used) -> the dialog's maximum and the first refusal.
TEST(ShopRules, DialogMaximumAndFirstRefusalOfEveryShop) {
    // Where the balance binds, the maximum is balance / price rounded down: 250 / 100 gives 2 and
    // 5000 / 30 gives 166. A limit contributes limit - used, so 5 with 4 used leaves 1. What
    // differs between the shops is which of the two counts, whether 99 caps the result, and which
    // check speaks first. Rows that fail both checks, such as 50 points at 100 with 5 of 5 used,
    // pin that order.
    const std::vector<Case> cases{
        // Activity shop page: the points bound, the limit too, the limit checked first.
        {"module", &shop::kModuleShop, 250, 100, 0, 0, 2, ""},
        {"module", &shop::kModuleShop, 250, 100, 5, 4, 1, ""},
        {"module", &shop::kModuleShop, 250, 100, 5, 5, 0, "可购买次数不足"},
        {"module", &shop::kModuleShop, 50, 100, 5, 5, 0, "可购买次数不足"},
        {"module", &shop::kModuleShop, 50, 100, 0, 0, 0, "积分不足100,无法购买"},
        {"module", &shop::kModuleShop, 20000, 10, 0, 0, 99, ""},
        {"module", &shop::kModuleShop, 20000, 10, 300, 0, 99, ""},
        // Spending-points shop: without a limit 99 whatever the points; the points checked first.
        {"xiaofei", &shop::kXiaofeiShop, 10, 100, 0, 0, 99, "消费积分不足100点"},
        {"xiaofei", &shop::kXiaofeiShop, 10, 100, 3, 3, 0, "消费积分不足100点"},
        {"xiaofei", &shop::kXiaofeiShop, 500, 100, 3, 3, 0, "今日可购买次数不足"},
        {"xiaofei", &shop::kXiaofeiShop, 500, 100, 10, 2, 5, ""},
        {"xiaofei", &shop::kXiaofeiShop, 100000, 1, 300, 0, 300, ""},
        // Discount shop: yuanbao over the discounted price.
        {"zk", &shop::kZkShop, 99, 100, 0, 0, 0, "元宝不足，无法购买"},
        {"zk", &shop::kZkShop, 1000, 100, 2, 0, 2, ""},
        {"zk", &shop::kZkShop, 1000, 100, 2, 2, 0, "可购买次数不足"},
        // Points shop tab 1: capped at 99, a limit allows its rest whatever the points.
        {"jifen1", &shop::kJifenBase, 5000, 30, 0, 0, 99, ""},
        {"jifen1", &shop::kJifenBase, 20, 30, 10, 2, 8, "积分不足，无法购买"},
        {"jifen1", &shop::kJifenBase, 5000, 30, 10, 2, 8, ""},
        {"jifen1", &shop::kJifenBase, 0, 30, 3, 3, 0, "购买次数不足"},
        // Points shop tab 2: no cap.
        {"jifen2", &shop::kJifenWar, 5000, 30, 0, 0, 166, ""},
        {"jifen2", &shop::kJifenWar, 5000, 30, 10, 2, 8, ""},
        {"jifen2", &shop::kJifenWar, 29, 30, 0, 0, 0, "积分不足，无法购买"},
        // Quick-buy: the limit alone before the dialog.
        {"quick", &shop::kQuickShop, 0, 20, 2, 1, 1, ""},
        {"quick", &shop::kQuickShop, 0, 20, 0, 0, 99, ""},
        {"quick", &shop::kQuickShop, 0, 20, 2, 2, 0, "今日购买次数已用完！"},
        // Festival points shop: no points check; the dialog's maximum refuses instead.
        {"qixi", &shop::kQixiShop, 30, 50, 0, 0, 0, ""},
        {"qixi", &shop::kQixiShop, 130, 50, 5, 0, 2, ""},
        {"qixi", &shop::kQixiShop, 130, 50, 5, 5, 0, "可购买次数不足"},
        // Halloween shop: the items bound without a limit; a limit allows its rest.
        {"halloween", &shop::kHalloweenShop, 7, 3, 0, 0, 2, ""},
        {"halloween", &shop::kHalloweenShop, 7, 3, 4, 0, 4, ""},
        {"halloween", &shop::kHalloweenShop, 2, 3, 0, 0, 0, "道具不足，无法购买"},
        {"halloween", &shop::kHalloweenShop, 2, 3, 1, 1, 0, "购买次数不足"},
        // Demon-sealing shop: yuanbao first (the recharge flow), then the limit.
        {"fm", &shop::kFmShop, 499, 500, 0, 0, 99, "元宝不足500"},
        {"fm", &shop::kFmShop, 500, 500, 0, 0, 99, ""},
        {"fm", &shop::kFmShop, 500, 500, 2, 2, 0, "今日可购买次数不足"},
        {"fm", &shop::kFmShop, 500, 500, 3, 1, 2, ""},
        // A price of 0 or below binds no money: the cap or the remaining limit.
        {"module", &shop::kModuleShop, 0, 0, 0, 0, 99, ""},
        {"module", &shop::kModuleShop, 0, -5, 4, 1, 3, ""},
        {"jifen2", &shop::kJifenWar, 0, 0, 0, 0, 99, ""},
        {"halloween", &shop::kHalloweenShop, 0, 0, 0, 0, 99, ""},
        {"zk", &shop::kZkShop, -10, 0, 0, 0, 99, ""},
    };
    for (const Case& c : cases) {
        // The last field is the currency's name. The activity shop builds its notice from it, as
        // in 积分不足100, while the spending-points shop says 消费积分 although its offer carries 元宝 here.
        // Comparing with a std::string compares the letters, not the two pointers.
        const Offer o{c.balance, c.price, c.limit, c.used, c.shop == std::string("module") ? "积分" : "元宝"};
        const std::string at = std::string(c.shop) + " balance " + std::to_string(c.balance) + " price " + std::to_string(c.price) +
                               " limit " + std::to_string(c.limit) + " used " + std::to_string(c.used);
        // The refusal is found first and then turned into its text with the same offer, since some
        // texts quote the price. An offer that is not refused gives the empty text.
        EXPECT_EQ(shop::refusalText(*c.rule, shop::refusal(*c.rule, o), o), c.refusal) << at;
        EXPECT_EQ(shop::dialogMax(*c.rule, o), c.max) << at;
    }
}

// The label takes the used count first and the limit second. It is green while purchases remain,
// turns red when used reaches the limit, and is not shown for a limit of 0.
TEST(ShopRules, LimitLabelAndFields) {
    const auto below = shop::limitLabel(1, 3), at = shop::limitLabel(3, 3), none = shop::limitLabel(0, 0);
    EXPECT_TRUE(below.shown);
    EXPECT_EQ(below.text, "限购: 1/3");
    EXPECT_EQ(below.colour.toRGB(), 0x00FF00u);
    EXPECT_EQ(at.text, "限购: 3/3");
    EXPECT_EQ(at.colour.toRGB(), 0xFF0000u);
    EXPECT_FALSE(none.shown);

    // A number loses its fraction, so 7.9 gives 7, and a text counts when all of it is a number:
    // "12a" yields the fallback, not 12. 1e20 does not fit an int and is held at the largest one.
    const Json o{{"n", 7.9}, {"s", "12"}, {"bad", "12a"}, {"list", Json::array()}, {"huge", 1e20}};
    EXPECT_EQ(shop::intOf(o, "n"), 7);
    EXPECT_EQ(shop::intOf(o, "s"), 12);
    EXPECT_EQ(shop::intOf(o, "bad", -1), -1);
    EXPECT_EQ(shop::intOf(o, "list", -1), -1);
    EXPECT_EQ(shop::intOf(o, "missing", 4), 4);
    EXPECT_EQ(shop::intOf(o, "huge"), 2147483647);
    EXPECT_EQ(shop::priceText(100), "100");
    EXPECT_EQ(shop::priceText(2.5), "2.5");
}

TEST(ShopRules, RefreshCountdownCurrenciesAndBoughtCounts) {
    EXPECT_FALSE(shop::refreshLeft({{"nowTime", 1000}, {"lastFreshTime", 400}, {"freshGap", 600}}).has_value());
    EXPECT_EQ(shop::refreshLeft({{"nowTime", 1000}, {"lastFreshTime", 400}, {"freshGap", 4325}}).value_or(-1), 3725);
    EXPECT_FALSE(shop::refreshLeft(Json::object()).has_value());
    EXPECT_EQ(shop::currencyName("vcoin"), "元宝");
    EXPECT_EQ(shop::currencyName("bcoin"), "绑元");
    EXPECT_EQ(shop::currencyName("gold"), "金币");
    EXPECT_EQ(shop::currencyName("other"), "");

    // The counts are a text that holds a record, not a record itself, so boughtOf has to decode
    // it. The keys are row numbers written as text.
    const Json counts = Json(R"({"1": 2, "3": "x"})");
    EXPECT_EQ(shop::boughtOf(counts, 1).value_or(-1), 2);
    // An entry that is present but not a number counts as 0 bought, while a missing entry gives no
    // value. The fallback of -1 keeps the two apart.
    EXPECT_EQ(shop::boughtOf(counts, 3).value_or(-1), 0) << "a count that is no number";
    EXPECT_FALSE(shop::boughtOf(counts, 2).has_value());
    // Texts that count as none: empty, not decoding, not a record, not a text.
    for (const Json& none : {Json(""), Json("{\"1\": 2"), Json("[1, 2]"), Json("5"), Json(Json::object({{"1", 2}})), Json()})
        EXPECT_FALSE(shop::boughtOf(none, 1).has_value()) << none.dump();
}

// A mergeday above 0 takes over from the server day: day 40 with mergeday 3 shows the merged
// server's third day. With 0 or -1 the server day decides.
TEST(ShopRules, ServerOpeningDiscountWindows) {
    struct W {
        int svrday, mergeday;
        const char *day, *window, *refresh;
    };
    // Shared by the rows after the first week; the opening week itself refreshes at midnight
    // alone.
    const char* twice = "每日零点、12点刷新商品";
    // The rows sit on both sides of the window edges: 7 and 8, 14 and 15, 28 and 29 for the server
    // day, 7 and 8 for the merge day. After the last window the texts say that the shop stays
    // open.
    for (const W& w : std::vector<W>{{1, 0, "当前开区第 1 天", "开区前七天", "每日零点刷新商品"},
                                     {7, -1, "当前开区第 7 天", "开区前七天", "每日零点刷新商品"},
                                     {8, 0, "当前开区第 8 天", "开区 8-14 天", twice},
                                     {14, 0, "当前开区第 14 天", "开区 8-14 天", twice},
                                     {15, 0, "当前开区第 15 天", "开区 15-21 天", twice},
                                     {28, 0, "当前开区第 28 天", "开区 22-28 天", twice},
                                     {29, 0, "当前开区第 29 天", "折扣商店持续开启", twice},
                                     {40, 3, "当前合区第 3 天", "合区 1-7 天", twice},
                                     {2, 7, "当前合区第 7 天", "合区 1-7 天", twice},
                                     {2, 8, "当前合区第 8 天", "折扣商店持续开启", twice}}) {
        const shop::WindowTexts t = shop::windowTexts(w.svrday, w.mergeday);
        EXPECT_EQ(t.day, w.day) << w.svrday << "/" << w.mergeday;
        EXPECT_EQ(t.window, w.window) << w.svrday << "/" << w.mergeday;
        EXPECT_EQ(t.refresh, w.refresh) << w.svrday << "/" << w.mergeday;
    }
}

TEST(ShopRules, GenderFilterHalloweenIndexAndQuickBuyLinks) {
    // A good without a gender suits both roles, and an entry that is not a record is dropped. So
    // 201 leaves B and C, and 200 leaves A and B.
    const Json goods = Json::array({{{"good", "A"}, {"gender", 200}}, {{"good", "B"}}, {{"good", "C"}, {"gender", 201}}, "bad"});
    const Json female = shop::goodsForGender(goods, 201);
    ASSERT_EQ(female.size(), 2u);
    EXPECT_EQ(female[0]["good"], "B");
    EXPECT_EQ(female[1]["good"], "C");
    EXPECT_EQ(shop::goodsForGender(goods, 200).size(), 2u);
    EXPECT_TRUE(shop::goodsForGender(Json("x"), 200).empty());
    // Places start at 1 and count within the filtered list. For 201 that list is B, C, so place 2
    // is C, although C stands third in the full list. Places 0 and 3 give null.
    EXPECT_EQ(shop::halloweenGoodAt(goods, 201, 2)["good"], "C");
    EXPECT_EQ(shop::halloweenGoodAt(goods, 200, 1)["good"], "A");
    EXPECT_TRUE(shop::halloweenGoodAt(goods, 201, 3).is_null());
    EXPECT_TRUE(shop::halloweenGoodAt(goods, 201, 0).is_null());

    struct L {
        int type;
        const char* screen;
        int tab;
    };
    // The pair holds the screen to open and the data passed to it. The tab is type + 1 for types 0
    // and 2, and type - 2 for types 3 and 4.
    for (const L& l : std::vector<L>{{0, "Panel_shop", 1}, {2, "Panel_shop", 3}, {3, "Panel_jifenshop", 1}, {4, "Panel_jifenshop", 2}}) {
        const auto [screen, data] = shop::quickShopLink(l.type);
        EXPECT_EQ(screen, l.screen) << l.type;
        EXPECT_EQ(data.value("tab", 0), l.tab) << l.type;
    }
    // A type without a shop gives an empty screen name, which the caller can test before it opens
    // anything.
    EXPECT_EQ(shop::quickShopLink(5).first, "");
    EXPECT_EQ(shop::quickShopLink(-1).first, "");
}

}  // namespace
