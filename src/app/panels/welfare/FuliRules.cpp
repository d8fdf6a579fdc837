/*
 * Holds the rules of the welfare pages apart from their widgets: JSON goes in, and plain values,
 * orders and display texts come out. The readers at the top turn missing or mistyped fields into
 * fallbacks, and the rules below build on them. Row positions count from 1 as in the requests,
 * while at() counts from 0, so callers subtract 1. Apart from the constant page table nothing is
 * kept between calls.
 */
#include "app/panels/welfare/FuliRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/core/Const.h"
#include "app/net/ChatMarkup.h"
#include "app/ui/ItemSource.h"
#include "app/ui/KitFields.h"
#include "platform/Checked.h"
#include "platform/CheckedText.h"

using platform::Json;

namespace fuli {

// The table is built once and never changed, so pointers returned by page() stay valid. An empty
// third column marks a page without a record.
const std::vector<PageInfo>& pages() {
    static const std::vector<PageInfo> table{
        {"Panel_fuli_qiandao", "UI_fuli_qiandao", "qiandao", {"btn_qiandao"}},
        {"Panel_fuli_fifteen", "UI_fuli_fifteen", "fifteen", {}},
        {"Panel_fuli_online", "UI_fuli_online", "online", {"btn_getbdyb"}},
        {"Panel_fuli_lixian", "UI_fuli_lixian", "lixian", {"btn_lq"}},
        {"Panel_fuli_boss", "UI_fuli_boss", "boss", {}},
        {"Panel_fuli_caishen", "UI_fuli_caishen", "qifu", {"btn_qf1", "btn_qf2"}},
        {"Panel_fuli_guildgift", "UI_fuli_guildgift", "ggift", {"btn_getaward"}},
        {"Panel_fuli_huoyue", "UI_fuli_huoyue", "hydata", {}},
        {"Panel_fuli_shacheng", "UI_fuli_shacheng", "wczb", {}},
        {"Panel_fuli_shouji", "UI_fuli_shouji", "shouji", {}},
        {"Panel_fuli_exp", "UI_fuli_exp", "", {}},
        {"Panel_fuli_jihuoma", "UI_fuli_jihuoma", "jhdata", {}},
    };
    return table;
}

const PageInfo* page(std::string_view module) {
    for (const auto& p : pages())
        if (p.module == module) return &p;
    return nullptr;
}

// Accepts integers, floating numbers and numeric strings, since a field may come in different
// forms. 3.9 becomes 3, and an absent key or other type gives `otherwise`, so callers choose which
// way missing data counts.
long long integer(const Json& o, std::string_view key, long long otherwise) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(std::string(key));
    if (it == o.end()) return otherwise;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number()) {
        const double v = it->get<double>();
        // Casting a double beyond the integer range is undefined, so infinite, NaN and very large
        // values take the fallback.
        return std::isfinite(v) && std::fabs(v) < 9e15 ? static_cast<long long>(v) : otherwise;
    }
    if (it->is_string()) return platform::textInt<long long>(it->get_ref<const std::string&>()).value_or(otherwise);
    return otherwise;
}

// Returns a copy, or an empty array for anything but an array, so callers can loop without
// testing.
Json listOf(const Json& o, std::string_view key) {
    if (!o.is_object()) return Json::array();
    auto it = o.find(std::string(key));
    return it != o.end() && it->is_array() ? *it : Json::array();
}

// Negative and too large indexes give null, so `at(rows, pos - 1)` can be called with position 0.
Json at(const Json& list, long long index) {
    if (!list.is_array() || index < 0 || index >= static_cast<long long>(list.size())) return nullptr;
    return list[size_t(index)];
}

// The outer max covers lists shorter than the view: with 3 rows and 5 visible, rows - visible is
// -2 and the result is 0.
int jumpIndex(int pos, int rows, int visible) { return std::max(0, std::min(pos - 1, rows - visible)); }

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. With
// 7 rows and 5 visible the counter stays within 0 to 2.
int stepCounter(int counter, int delta, int rows, int visible) {
    return std::clamp(counter + delta, 0, std::max(0, rows - visible));
}

// Rotates the list so the first tier with `con` 0 leads and the rest follow in a circle: with five
// tiers and the third one first, 3, 4, 5, 1, 2. If no tier has `con` 0 the order is unchanged; a
// missing `con` does not count as 0.
std::vector<int> signInOrder(const Json& tiers) {
    const int n = tiers.is_array() ? int(tiers.size()) : 0;
    int first = 1;
    for (int i = 1; i <= n; ++i)
        if (integer(tiers[size_t(i - 1)], "con", 1) == 0) {
            first = i;
            break;
        }
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back((first - 1 + k) % n + 1);
    return out;
}

// The server's own choice in `lqtabs` goes first; otherwise the day count serves as the position.
// The result may lie outside the list, so the caller checks it.
int fifteenPreselect(const Json& record) {
    const Json tabs = listOf(record, "lqtabs");
    if (!tabs.empty() && tabs[0].is_number()) return platform::checkedInt<int>(tabs[0].get<double>());
    return int(integer(record, "ljdays", 0));
}

double onlineFraction(double times, double oltime) {
    const double total = times * 60;
    // Written as a negation so that NaN is caught as well as zero; the bar is then full and no
    // division takes place.
    if (!(total > 0)) return 1.0;
    return std::clamp((total - oltime) / total, 0.0, 1.0);
}

// A nonzero `con` wins over the time left, so a claimed row never shows a countdown. Unclaimed, 0
// seconds or less is ready and more than 0 counts down.
OnlineRow onlineRow(long long con, double oltime) {
    OnlineRow r;
    if (con != 0) {
        r.stamp = true;
        r.flag = "已领取";
        r.flagColour = {0xFF, 0x00, 0x00};
    } else if (oltime <= 0) {
        r.flag = "可领取";
        r.flagColour = {0x3E, 0xE3, 0x18};
    } else {
        r.countdown = true;
    }
    return r;
}

// Both defaults are 1, so a row missing either field cannot be claimed.
bool onlineClaimable(const Json& row) {
    return row.is_object() && integer(row, "con", 1) == 0 && integer(row, "oltime", 1) <= 0;
}

// Rounds down to whole units of ten thousand: 123456 gives 12万, while 99999 is still written in
// full.
std::string offlineAmount(double amount) {
    if (amount > 99999) return kit::numberText(std::floor(amount / 10000)) + "万";
    return kit::numberText(amount);
}

namespace {

double number(const Json& o, std::string_view key, double otherwise = 0) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(std::string(key));
    if (it == o.end()) return otherwise;
    if (it->is_number()) return it->get<double>();
    if (it->is_string() && kit::isNumeric(it->get<std::string>())) return std::atof(it->get<std::string>().c_str());
    return otherwise;
}

std::string text(const Json& o, std::string_view key) {
    if (!o.is_object()) return {};
    auto it = o.find(std::string(key));
    if (it == o.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return kit::numberText(it->get<double>());
    return {};
}

// A non-negative decimal text divided by 10^places, exactly, without trailing zeros.
std::string shiftedLeft(const std::string& decimal, size_t places) {
    // Works on the digits as text to avoid floating rounding. With 4 places "123456" splits into
    // "12" and "3456" and gives "12.3456"; "120000" leaves only zeros behind the point and gives
    // "12".
    const size_t dot = decimal.find('.');
    std::string whole = decimal.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : decimal.substr(dot + 1);
    // Pads short numbers so one digit stays before the point: "5" becomes "00005" and then
    // "0.0005".
    if (whole.size() <= places) whole.insert(0, places + 1 - whole.size(), '0');
    frac = whole.substr(whole.size() - places) + frac;
    whole.resize(whole.size() - places);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    return frac.empty() ? whole : whole + "." + frac;
}

}  // namespace

// Joins the current map, the next map and the player's gains into texts ready to show.
OfflineView offlineView(const Json& record) {
    const Json cur = record.value("curinfo", Json::object());
    const bool hasNext = record.contains("nexinfo") && record["nexinfo"].is_object();
    // Without a next map the current one stands in for it, and the limit of 100000 forces the
    // highest-map text below.
    const Json next = hasNext ? record["nexinfo"] : cur;
    const double limit = hasNext ? number(next, "fmin") : 100000;
    OfflineView v;
    // Never negative: needing 5000 with 4200 shows 800, and with 6000 it shows 0.
    v.fightMissing = kit::numberText(std::max(0.0, number(next, "fmin") - number(record, "fight")));
    v.map = text(cur, "map");
    v.desp = number(cur, "fmin") == 1 ? "(无战力要求)" : "(战力达到" + text(cur, "fmin") + ")";
    if (limit > 99999) {
        v.nextMap = "(已到最高级挂机地图)";
    } else {
        v.nextMap = text(next, "map");
        v.nextDesp = "(战力达到" + text(next, "fmin") + ")";
    }
    v.curHead = "monhead/" + text(cur, "img_head") + ".png";
    v.nextHead = "monhead/" + text(next, "img_head") + ".png";
    const double exp = number(record, "exp"), maxexp = number(record, "maxexp");
    const double curBei = number(cur, "bei"), nextBei = number(next, "bei");
    // The page pairs these with its labels by position. A factor of 2 on 60000 gives 120000, shown
    // as 12万.
    const double amounts[4] = {curBei * exp, curBei * maxexp, nextBei * exp, nextBei * maxexp};
    for (int i = 0; i < 4; ++i) v.amounts[i] = offlineAmount(amounts[i]);
    v.claimable = exp > 0;
    return v;
}

std::string blessingAmount(const Json& leiji) {
    if (!leiji.is_number()) return leiji.is_string() ? leiji.get<std::string>() : std::string();
    // Whole numbers skip the double path, which could lose digits above 2^53. Only values over
    // 100000 are shortened, and exactly: 123456 becomes 12.3456万.
    if (leiji.is_number_integer()) {
        const long long v = kit::int64Value(leiji);
        return v > 100000 ? shiftedLeft(std::to_string(v), 4) + "万" : std::to_string(v);
    }
    const double v = leiji.get<double>();
    const std::string shown = kit::numberText(v);
    return v > 100000 ? shiftedLeft(shown, 4) + "万" : shown;
}

// Two passes put unclaimed rows before claimed ones and keep the server's order inside each group.
// If rows 1 and 3 of 4 are claimed, the result is 2, 4, 1, 3.
std::vector<int> huoyueOrder(const Json& rows) {
    const int n = rows.is_array() ? int(rows.size()) : 0;
    std::vector<int> out;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= n; ++i)
            if ((integer(rows[size_t(i - 1)], "gotCon") > 0) == (pass == 1)) out.push_back(i);
    return out;
}

// The order of the tests matters: claimed beats expired, and expired beats claimable. With
// lastDays 7 and 50 of 60 points, login day 8 is Expired, whereas day 7 is still Go.
DayState dayState(const Json& row, long long loginday, long long hy7d, long long lastDays) {
    const long long days = integer(row, "days"), need = integer(row, "ndhy");
    if (integer(row, "gotCon") > 0) return DayState::Claimed;
    if (loginday > lastDays && hy7d < need) return DayState::Expired;
    if (loginday >= days && hy7d >= need) return DayState::Claim;
    return DayState::Go;
}

// Const::nums is asked only for 1 to 1000; outside that range, or if it has no word, the digits
// are used.
std::string numeralText(long long n, std::string_view tail) {
    const std::string_view word = n >= 1 && n <= 1000 ? Const::nums(int(n)) : std::string_view();
    return (word.empty() ? std::to_string(n) : std::string(word)) + std::string(tail);
}

// `tier` counts from 1. Anything but an object comes back as null, so the readers fall back to
// their defaults.
Json bossTier(const Json& record, int tier) {
    Json t = record.is_object() && record.contains("boss") ? at(record["boss"], tier - 1) : Json();
    return t.is_object() ? t : Json();
}

bool monsterKilled(const Json& tier, size_t index) {
    const Json c = at(listOf(tier, "moncon"), static_cast<long long>(index));
    return c.is_number() && c.get<double>() != 0;
}

bool bossClaimable(const Json& tier) { return integer(tier, "lbflag") > 0 && integer(tier, "con", 1) == 0; }

HandIn handIn(const Json& record) {
    const std::string p = text(record, "paramaward");
    if (p == "vcoin" || p == "vcoinbind") return HandIn::Possible;
    if (p == "lingqu") return HandIn::Done;
    return HandIn::Closed;
}

// Takes six hex digits, with or without a leading # or 0x; "#3EE318" gives 62, 227, 24. Any other
// text is white.
engine::Color3B hexColour(const Json& t) {
    std::string s = t.is_string() ? t.get<std::string>() : std::string();
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
    // Checking length and digits first means strtoul reads the whole string and the value fits in
    // 24 bits.
    if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {255, 255, 255};
    const unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

std::string trimmed(std::string_view t) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = t.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const size_t e = t.find_last_not_of(ws);
    return std::string(t.substr(b, e - b + 1));
}

// The result counts from 1, which leaves 0 free to mean that the code was not found.
int codeIndex(const Json& codes, const std::string& code) {
    if (!codes.is_array()) return 0;
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i].is_string() && codes[i].get<std::string>() == code) return int(i) + 1;
    return 0;
}

std::string platformId(std::optional<int> bridgeId) { return bridgeId ? std::to_string(*bridgeId) : "888"; }

// A status other than 200 gives a fixed message, an empty body gives no answer, and other text is
// escaped so it is not read as chat markup.
std::optional<std::string> giftAnswer(int status, const std::string& body) {
    if (status != 200) return std::string("验证码请求失败");
    if (body.empty()) return std::nullopt;
    return ChatMarkup::escape(body);
}

}  // namespace fuli
