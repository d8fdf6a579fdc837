/*
 * Turns server records and plain numbers into the texts, states and picture names that the payment
 * screens show, without touching a widget. The functions keep no state between calls; what they
 * share is constant tables, so calls may come in any order. The longest path is the privilege
 * text: privilegeText walks the line numbers, line checks the entry against its row in kLines, and
 * fillFormat puts the values into the row's format. Unusable input mostly ends in a default, such
 * as 0, an empty text or a left-out line, so callers can pass reply fields on unchecked.
 */
#include "app/panels/welfare/PayRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ui/ItemSource.h"

using platform::Json;

namespace pay {

namespace {

// Anything but a text or a number, such as null or a list, becomes "0", the same text fillFormat
// writes for a missing value.
std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return kit::numberText(v.get<double>());
    return "0";
}

// A missing key and a value of the wrong type are treated alike, so cardState cannot tell an
// absent `day` from a `day` of 0.
double number(const Json& o, const char* key, double otherwise = 0) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : otherwise;
}

// One row of the privilege table. `show` says when the line appears, and `pair` marks an entry
// that must be a list of exactly two values, one for each placeholder of the format.
struct Line {
    std::string_view format;
    enum Show { Never, Always, AboveZero } show;
    bool pair = false;
    int wrapOnPage = 0;  // the page whose line is drawn in the light colour
};

// Line k at [k - 1].
constexpr std::array<Line, kPrivilegeLines> kLines{{
    {"达到VIP%d需充值%d元", Line::Never},
    {"<font color='#ffff00'>可以领取:  <font color='#00FF00'> VIP%d</font>特权礼包，只可领取一次</font>", Line::Always},
    {"<font color='#ffff00'>攻击加成:  攻击加成<font color='#00FF00'>%s</font>，点击BUFF查看</font>", Line::Always},
    {"随身仓库:  背包中使用随身仓库功能", Line::AboveZero, false, 3},
    {"<font color='#ffff00'>装备爆率:  击杀Boss时提高Boss<font color='#00FF00'>%d%%</font>的装备爆率</font>",
     Line::AboveZero},
    {"装备回收:  背包中使用装备回收功能", Line::AboveZero, false, 2},
    {"BOS之家:  可进入boss之家<font color='#00FF00'>%d</font>层", Line::Always},
    {"祈福次数:  每日可祈福金币<font color='#00FF00'>%d</font>次，绑定元宝<font color='#00FF00'>%d</font>次",
     Line::Always, true},
    {"天关经验:  可领取最多<font color='#00FF00'>%d</font>倍奖励", Line::Always},
    {"挂机地图:  免费进入的挂机地图<font color='#00FF00'>%d</font>级", Line::Always},
    {"仓库开启:  可开启仓库的栏数<font color='#00FF00'>%d</font>栏", Line::Always},
    {"免费复活:  每日免费复活的次数<font color='#00FF00'>%d</font>次", Line::Always},
    {"<font color='#ffb350'>每日多倍:  每日可领取免费的<font color='#00FF00'>%d</font>倍经验BUFF<font "
     "color='#00FF00'>%d</font>小时</font>",
     Line::Always, true},
    {"转世经验:  每日可使用转世经验丹<font color='#00FF00'>%d</font>次", Line::Always},
}};

// The line of entry k (from 1), or nothing when it is not shown or its value is unusable.
std::optional<std::string> line(const Json& desp, int k, int page) {
    // k must lie within 1 to kPrivilegeLines, as it indexes the table directly; privilegeText
    // keeps to that range. The server's list may be shorter, which the next check covers.
    const Line& l = kLines[size_t(k - 1)];
    if (l.show == Line::Never || !desp.is_array() || size_t(k) > desp.size()) return std::nullopt;
    const Json& v = desp[size_t(k - 1)];
    std::vector<Json> values;
    if (l.pair) {
        if (!v.is_array() || v.size() != 2) return std::nullopt;
        values = {v[0], v[1]};
    } else {
        if (!v.is_number() && !v.is_string()) return std::nullopt;
        values = {v};
    }
    // AboveZero needs a real number: a text such as "15" passes the check above but drops the line
    // here, as does a 0.
    if (l.show == Line::AboveZero && !(v.is_number() && v.get<double>() > 0)) return std::nullopt;
    std::string text = fillFormat(l.format, values);
    // Only the lines for the warehouse and for equipment recycling name a page here, 3 and 2; on
    // other pages they stay without a colour of their own.
    if (l.wrapOnPage != 0 && l.wrapOnPage == page) text = "<font color='#ffb350'>" + text + "</font>";
    return text;
}

}  // namespace

const std::array<Tier, 6>& tiers() {
    static const std::array<Tier, 6> t{{{6, 600}, {30, 3000}, {98, 9800}, {198, 19800}, {328, 32800}, {648, 64800}}};
    return t;
}

std::string tierTitle(const Tier& t) { return std::to_string(t.price) + "¥(" + std::to_string(t.yuanbao) + "元宝)"; }
std::string goodsName(const Tier& t) { return std::to_string(t.yuanbao) + "元宝"; }
std::string desktopPayLine(const Tier& t) {
    return "windows版本及测试服目前不支持充值操作  充值:" + goodsName(t) + ",RMB:" + std::to_string(t.price);
}

double barFraction(double cur, double need) {
    // Written as a negation so that a NaN goal also counts as a full bar. Otherwise 30 of 120
    // gives 0.25, 150 of 100 is cut to 1, and a negative amount gives 0.
    if (!(need > 0)) return 1;
    const double f = cur / need;
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 1;
}

// Copies the format byte by byte, which is harmless to the Chinese text because no byte of a
// multi-byte UTF-8 character equals '%'. "%d%%" with the value 15 becomes "15%". A percent sign at
// the very end, or before another letter, is copied as it stands.
std::string fillFormat(std::string_view format, const std::vector<Json>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char f = format[i + 1];
            if (f == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (f == 'd' || f == 's') {
                out += next < values.size() ? shown(values[next]) : std::string("0");
                // The place advances even when no value was left, so each further placeholder also
                // gets "0".
                ++next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string privilegeText(const Json& desp, int page) {
    std::string out;
    auto add = [&](int k) {
        if (auto l = line(desp, k, page)) out += *l + "<br/>";
    };
    add(5);
    for (int k = 2; k <= kPrivilegeLines; ++k)
        if (k != 5) add(k);
    return out;
}

int firstPage(int curlv, int pages) {
    // std::clamp needs its upper bound not below the lower one, so an empty list must leave before
    // it. With 12 pages, level 0 opens page 1, level 5 page 5 and level 15 page 12.
    if (pages <= 0) return 1;
    return std::clamp(curlv, 1, pages);
}

// The level decides before `con` does. At level 5, page 6 is locked whatever `con` says; page 3 is
// claimable with a `con` of 0 and claimed with a 1. A missing `con` also counts as claimed, so no
// claim is offered without a clear 0.
Gift giftState(int page, int curlv, const Json& con) {
    if (page > curlv) return Gift::Locked;
    const bool unclaimed = con.is_number() && con.get<double>() == 0;
    return unclaimed ? Gift::Claimable : Gift::Claimed;
}

const JobShow* firstTierJob(int job) {
    static const std::array<JobShow, 3> rows{{{100, 452, "img_ziktz"}, {101, 406, "img_zilxhy"}, {102, 418, "img_zikfz"}}};
    // The returned pointer refers to the static table, so it stays valid and the caller must not
    // free it.
    for (const auto& r : rows)
        if (r.job == job) return &r;
    return nullptr;
}

std::string tagImage(const Json& bq) {
    if (!bq.is_string()) return {};
    const std::string t = bq.get<std::string>();
    if (t == "fm" || t == "nosale") return "img_bqfm.png";
    if (t == "jb" || t == "only") return "img_bqjb.png";
    if (t == "xy" || t == "rare") return "img_bqxy.png";
    return {};
}

bool claimFlies(int awards, int freeSlots) { return freeSlots >= awards; }

Card cardState(int cid, const Json& card, bool trialSet) {
    // Days left win over the trial. The trial exists for card 1 only, and an absent `get` reads as
    // 0 there and so allows it.
    if (number(card, "day") > 0) return Card::Owned;
    if (cid == 1 && number(card, "get") == 0 && trialSet) return Card::Trial;
    return Card::NotOwned;
}

std::string cardDaysText(Card state, const Json& card) {
    if (state == Card::Trial) return "当前体验会员";
    if (state == Card::Owned) return "剩余" + kit::numberText(number(card, "day")) + "天";
    return {};
}

std::vector<int> shownGoods(int tab, int job, int count) {
    std::vector<int> out;
    int from = 1, to = count;
    if (tab == 3) {
        // The slice is in positions from 1 and the push below turns them into positions from 0. On
        // tab 3, job 102 with 16 goods starts at 14 and stops at the end of the list, giving 13,
        // 14 and 15.
        from = job == 101 ? 7 : job == 102 ? 14 : 1;
        to = job == 101 ? 13 : job == 102 ? 20 : 6;
    }
    for (int i = from; i <= to && i <= count; ++i) out.push_back(i - 1);
    return out;
}

// Rounds up: 6 goods need one page, 7 need two. An empty list still gets its one page.
int shopPages(int goods) { return std::max(1, (goods + kShopPerPage - 1) / kShopPerPage); }

bool jumpsToFirstPage(std::optional<int> lastDrawnTab, int tab) { return lastDrawnTab && *lastDrawnTab != tab; }

std::string shortPrice(int price) {
    if (price < 10000) return std::to_string(price);
    // Four decimals hold every whole price exactly; trailing zeros and a bare point go.
    char buf[32];
    // The remainder is padded to four digits, or 10050 would lose its zeros and read as 1.5
    // instead of 1.005.
    std::snprintf(buf, sizeof buf, "%d.%04d", price / 10000, price % 10000);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the point at the latest, so zeros of the whole part survive: 100000
    // goes from "10.0000" over "10." to "10万".
    if (s.back() == '.') s.pop_back();
    return s + "万";
}

std::string priceText(int price, int priceType) { return shortPrice(price) + (priceType == 1 ? "元宝" : "绑定元宝"); }

std::string moneyImage(int tab) { return tab == 1 ? "img_vcoin.png" : "img_vcoin_bind.png"; }

LimitLabel limitLabel(const ShopGood& g) {
    LimitLabel l;
    // A limit of 0 or less means the good has none, and the label stays hidden. With a limit of 5,
    // a count of 3 is green and 5 is red.
    if (g.limit_num <= 0) return l;
    l.shown = true;
    l.text = "限购: " + std::to_string(g.cur_num) + "/" + std::to_string(g.limit_num);
    l.colour = g.cur_num < g.limit_num ? engine::Color3B(0x00, 0xFF, 0x00) : engine::Color3B(0xFF, 0x00, 0x00);
    return l;
}

Refusal refusal(const ShopGood& g, int vcoin, int vcoinBind) {
    // A balance equal to the price is enough.
    if (g.price_type == 1 && vcoin < g.price) return Refusal::Yuanbao;
    if (g.price_type == 2 && vcoinBind < g.price) return Refusal::BoundYuanbao;
    if (g.limit_num > 0 && g.cur_num >= g.limit_num) return Refusal::Limit;
    return Refusal::None;
}

// A limit of 10 with 4 already bought leaves 6. The result is 0 once the limit is used up, the
// case refusal reports as Limit.
int dialogMax(const ShopGood& g) { return g.limit_num > 0 ? g.limit_num - g.cur_num : kShopMaxCount; }

}  // namespace pay
