/*
 * Decides whether a buy tap may go ahead and how many units its dialog may offer, from plain
 * values only. A Rule holds what differs between shops: refusal() walks its order and returns the
 * first failed check, refusalText() turns that into a notice, and dialogMax() combines the
 * remaining limit, the balance and the cap. The other functions turn server records and day
 * numbers into values or display texts. None of them keeps state between calls.
 */
#include "app/panels/shop/ShopRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace shop {

std::string priceText(double price) {
    if (std::isfinite(price) && price == std::trunc(price) && std::fabs(price) < 1e15) return std::to_string((long long)price);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", price);
    return buf;
}

namespace {
using C = Check;
// Rule::cap defaults to kMaxCount, so a rule without a cap has to pass this explicitly.
constexpr std::optional<int> kNoCap = std::nullopt;
std::string currencyShort(const Offer& o) { return o.currency + "不足" + priceText(o.price) + ",无法购买"; }
std::string spendingShort(const Offer& o) { return "消费积分不足" + priceText(o.price) + "点"; }
std::string discountShort(const Offer& o) { return o.currency + "不足，无法购买"; }
std::string pointsShort(const Offer&) { return "积分不足，无法购买"; }
std::string itemsShort(const Offer&) { return "道具不足，无法购买"; }
}  // namespace

// order, cap, balance with a limit, balance without one, cap with a limit, texts
const Rule kModuleShop{{C::Limit, C::Money}, kMaxCount, true, true, true, "可购买次数不足", currencyShort};
// Money comes first, so an offer that fails both checks gets the balance notice. Without a limit
// only the cap counts: price 10 and balance 50 still give a maximum of 99.
const Rule kXiaofeiShop{{C::Money, C::Limit}, kMaxCount, true, false, false, "今日可购买次数不足", spendingShort};
const Rule kZkShop{{C::Limit, C::Money}, kMaxCount, true, true, true, "可购买次数不足", discountShort};
const Rule kJifenBase{{C::Limit, C::Money}, kMaxCount, false, true, false, "购买次数不足", pointsShort};
// A limited good is bounded by its remaining purchases alone, an unlimited one by the balance
// alone.
const Rule kJifenWar{{C::Limit, C::Money}, kNoCap, false, true, false, "购买次数不足", pointsShort};
// With no Money check in the order, refusal() can't return Money, so no moneyText is needed.
const Rule kQuickShop{{C::Limit}, kMaxCount, false, false, false, "今日购买次数已用完！"};
const Rule kQixiShop{{C::Limit}, kMaxCount, true, true, true, "可购买次数不足"};
const Rule kHalloweenShop{{C::Limit, C::Money}, kMaxCount, false, true, false, "购买次数不足", itemsShort};
// moneyText stays null because refusalText() answers a recharge rule before it looks at moneyText.
const Rule kFmShop{{C::Money, C::Limit}, kMaxCount, false, false, false, "今日可购买次数不足", nullptr, true};

bool limitUsedUp(const Offer& o) { return o.limit > 0 && o.limit - o.used <= 0; }

bool moneyShort(const Offer& o) { return o.price > 0 && o.balance < o.price; }

Refusal refusal(const Rule& rule, const Offer& o) {
    for (Check c : rule.order) {
        if (c == Check::Limit && limitUsedUp(o)) return Refusal::Limit;
        if (c == Check::Money && moneyShort(o)) return Refusal::Money;
    }
    return Refusal::None;
}

// Infinity stands for "no bound", so each std::min tightens only what applies. Under kModuleShop,
// limit 10, used 3, balance 100 and price 30 give min(7, 3, 99) = 3; kJifenBase ignores the
// balance for a limited good and gives 7. The result is negative when used exceeds the limit.
int dialogMax(const Rule& rule, const Offer& o) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const double byMoney = o.price > 0 ? std::floor(o.balance / o.price) : kNone;
    double m = kNone;
    if (o.limit > 0) {
        m = double(o.limit) - o.used;
        if (rule.balanceWithLimit) m = std::min(m, byMoney);
        if (rule.capWithLimit && rule.cap) m = std::min(m, double(*rule.cap));
    } else {
        if (rule.balanceWithoutLimit) m = byMoney;
        if (rule.cap) m = std::min(m, double(*rule.cap));
    }
    // Reached with infinity when nothing binds, for instance an unlimited free good under
    // kJifenWar.
    if (m == kNone) return kMaxCount;
    // An uncapped balance can exceed the int range, and converting such a double is undefined, so
    // it is clamped first.
    return int(std::clamp(m, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::string refusalText(const Rule& rule, Refusal r, const Offer& o) {
    if (r == Refusal::Limit) return std::string(rule.limitText);
    if (r != Refusal::Money) return {};
    if (rule.recharge) return "元宝不足" + priceText(o.price);
    return rule.moneyText ? rule.moneyText(o) : std::string();
}

// At limit 5, used 3 gives a green "限购: 3/5" and used 5 or more gives red. A limit of 0 or below
// returns the default label, which is not shown.
LimitLabel limitLabel(int used, int limit) {
    LimitLabel l;
    if (limit <= 0) return l;
    l.shown = true;
    l.text = "限购: " + std::to_string(used) + "/" + std::to_string(limit);
    l.colour = used < limit ? engine::Color3B(0x00, 0xFF, 0x00) : engine::Color3B(0xFF, 0x00, 0x00);
    return l;
}

// Numbers truncate toward zero (3.9 gives 3, -3.9 gives -3) and clamp to the int range. A text has
// to parse completely: "12" gives 12, while "12a", " 12" and a value too large for int give
// `otherwise`.
int intOf(const platform::Json& o, std::string_view key, int otherwise) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(std::string(key));
    if (it == o.end()) return otherwise;
    if (it->is_number()) {
        const double v = it->get<double>();
        if (!std::isfinite(v)) return otherwise;
        return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
    }
    return otherwise;
}

// Types 0 to 2 become tabs 1 to 3 of the first panel; types 3 and 4 become tabs 1 and 2 of the
// second.
std::pair<std::string, platform::Json> quickShopLink(int shopType) {
    if (shopType >= 0 && shopType <= 2) return {"Panel_shop", {{"tab", shopType + 1}}};
    if (shopType == 3 || shopType == 4) return {"Panel_jifenshop", {{"tab", shopType - 2}}};
    return {};
}

std::string currencyName(std::string_view mType) {
    if (mType == "vcoin") return "元宝";
    if (mType == "bcoin") return "绑元";
    if (mType == "gold") return "金币";
    return {};
}

// Absent or non-numeric fields count as 0. With lastFreshTime 1000, nowTime 1600 and freshGap
// 3600, 3000 remain; once the elapsed time reaches the gap there is no value.
std::optional<double> refreshLeft(const platform::Json& data) {
    auto num = [&](const char* k) {
        return data.is_object() && data.contains(k) && data[k].is_number() ? data[k].get<double>() : 0.0;
    };
    const double elapsed = num("nowTime") - num("lastFreshTime");
    const double gap = num("freshGap");
    if (elapsed < gap) return gap - elapsed;
    return std::nullopt;
}

// The text is a JSON object keyed by row number: {"3":2} gives 2 for index 3 and none for index 4.
// Negative counts become 0, which stays distinct from none.
std::optional<int> boughtOf(const platform::Json& buyLimits, int index) {
    if (!buyLimits.is_string()) return std::nullopt;
    const std::string& text = buyLimits.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    const auto record = platform::decodeJson(text);
    if (!record || !record->is_object() || !record->contains(std::to_string(index))) return std::nullopt;
    return std::max(0, intOf(*record, std::to_string(index), 0));
}

// A merged day above 0 takes precedence and the server day is then ignored. Otherwise the first
// matching upper bound wins, so day 15 falls in the 15-21 window and day 29 keeps the lasting
// text. Only days up to 7 replace the twice-daily refresh text.
WindowTexts windowTexts(int svrday, int mergeday) {
    constexpr const char* kTwice = "每日零点、12点刷新商品";
    constexpr const char* kLasting = "折扣商店持续开启";
    if (mergeday > 0) {
        return {"当前合区第 " + std::to_string(mergeday) + " 天", mergeday <= 7 ? "合区 1-7 天" : kLasting, kTwice};
    }
    WindowTexts t{"当前开区第 " + std::to_string(svrday) + " 天", kLasting, kTwice};
    if (svrday <= 7) {
        t.window = "开区前七天";
        t.refresh = "每日零点刷新商品";
    } else if (svrday <= 14) {
        t.window = "开区 8-14 天";
    } else if (svrday <= 21) {
        t.window = "开区 15-21 天";
    } else if (svrday <= 28) {
        t.window = "开区 22-28 天";
    }
    return t;
}

}  // namespace shop
