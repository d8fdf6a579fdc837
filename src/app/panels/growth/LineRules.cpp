/*
 * Computes button states, markup, row orders and scroll targets for the star lines, the wing, the
 * kill record, the merit rank and the experience screens. Reply fields enter mostly through num,
 * intOf, flag and shown, which answer a missing or mistyped field with a fallback instead of an
 * error, and the later functions build on these. Level rows of the kill record are reached through
 * element, which hides whether the table came as an array or an object. The functions keep no
 * state, so they can be called in any order.
 */
#include "app/panels/growth/LineRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "app/core/CString.h"
#include "app/ui/ItemSource.h"

using platform::Json;

namespace lines {

// A non-finite number is passed on as it is; intOf filters it for callers that need a whole
// number.
double num(const Json& d, const char* key, double otherwise) {
    if (!d.is_object() || !d.contains(key) || !d[key].is_number()) return otherwise;
    return d[key].get<double>();
}

// The value is clamped before the cast because converting a double outside the int range is
// undefined. 3e9 becomes 1e9, -2.7 is cut to -2, and NaN or infinity gives the fallback.
int intOf(const Json& d, const char* key, int otherwise) {
    const double v = num(d, key, otherwise);
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : otherwise;
}

// A number 0 counts as set, so this tells whether a field was sent, not whether it is above zero.
bool flag(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return false;
    const Json& v = d[key];
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

std::string shortText(double v) { return kit::numberText(v); }

// Booleans, null, arrays and objects give an empty text, so an absent field leaves a gap in a
// sentence rather than a word such as null.
std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return shortText(v.get<double>());
    return "";
}

std::string percentText(double hundredths) { return shortText(hundredths / 100) + "%"; }

// ---- star lines ----

int stageEffect(Line line, int stage) {
    // Huti ids advance by two per stage and the other lines by one: stage 3 gives 880006, 871003
    // or 861003.
    switch (line) {
        case Line::Huti: return 880000 + 2 * stage;
        case Line::Blood: return 871000 + stage;
        case Line::Dun: return 861000 + stage;
    }
    return 0;
}

// The two tables hold a stage's scale as the current and as the following one: stage 2 takes 160
// or 130. A stage outside 1 to 12 falls back to 100, which also guards the index.
int hutiScale(int stage, bool next) {
    static constexpr std::array<int, 12> current{80, 160, 100, 100, 120, 100, 100, 120, 105, 100, 40, 100};
    static constexpr std::array<int, 12> following{80, 130, 80, 80, 100, 80, 100, 100, 100, 50, 40, 100};
    if (stage < 1 || stage > 12) return 100;
    return (next ? following : current)[size_t(stage - 1)];
}

std::string stagePicture(int stage) { return "img_wjie" + std::to_string(stage) + ".png"; }

// The order of the tests decides: stage 0 is activation whatever the stars, and full stars mean
// the top only when the stage is at its limit too. With 10 of 10 stars at stage 3 of 5 the button
// offers the next stage, without looking at the cost. Only the star step compares what is owned
// with the need.
ButtonState hutiButton(int jie, int star, int maxJie, int maxStar, double has, double need) {
    if (jie == 0) return {"激 活", true, false};
    if (star >= maxStar && jie >= maxJie) return {"已满级", false, true};
    if (star >= maxStar) return {"进 阶", true, true};
    return {"升 星", has >= need, false};
}

LineButtonState lineButton(int jie, int xing, int maxJie, double curExp, double needExp) {
    LineButtonState s;
    if (xing >= kStarCells) {
        const bool full = jie >= maxJie;
        s.title = full ? "已满级" : "进 阶";
        s.progressShown = !full;
    } else {
        s.title = "升 星";
    }
    s.bright = curExp >= needExp || xing == kStarCells;
    // This comes last because activation overrides the title and brightness set above, even with
    // no experience gathered. progressShown keeps its earlier value.
    if (jie == 0) {
        s.title = "激 活";
        s.bright = true;
    }
    return s;
}

// ---- wing ----

std::string wingPicture(int stage) { return "miniavatar/wing/" + std::to_string(1000 + stage) + ".png"; }

// fmt::runtime puts off the check of the format string until the call, so a malformed text shows
// up as an exception there. The text receives the name first and the count second.
std::string notEnoughText(const std::string& name, double count) {
    return fmt::format(fmt::runtime(CString::str_not_enough), name, shortText(count));
}

namespace {

std::string coloured(const std::string& text, const char* colour) {
    return std::string("<font color='") + colour + "'>" + text + "</font>";
}

// The whole part of hundredths of a percent, with "%".
std::string wholePercent(double hundredths) { return shortText(std::trunc(hundredths / 100)) + "%"; }

constexpr const char* kGreen = "#00FF00";
constexpr const char* kLightGreen = "#80DE80";

}  // namespace

// nextAdd has two meanings: hundredths of a percent beside nextFive, plain life points beside
// nextTen. nextFive is asked first and wins if both are set. As a percentage, 550 is cut to 5%.
std::string blessingThreshold(const Json& d) {
    if (!flag(d, "nextAdd")) return "全身神佑已经满级！";
    const double add = num(d, "nextAdd");
    if (flag(d, "nextFive"))
        return "全身神佑" + coloured("+" + shown(d["nextFive"]), kGreen) + "，翅膀总属性将提升" + coloured(wholePercent(add), kGreen);
    if (flag(d, "nextTen"))
        return "全身神佑" + coloured("+" + shown(d["nextTen"]), kGreen) + "将可获得：每秒自动回复生命" +
               coloured("+" + shown(d["nextAdd"]), kGreen) + "点";
    return "全身神佑已经满级！";
}

std::string blessingSummary(const Json& d) {
    std::string s = "当前属性：\n翅膀总属性" + coloured("+" + wholePercent(num(d, "addPct")), kGreen) + "\n每秒自动回复生命" +
                    coloured(shown(d.value("addHp", Json(0))) + "点", kGreen);
    const Json toGet = d.value("attToGet", Json());
    if (!toGet.is_array() || toGet.empty()) return s;
    std::vector<Json> rows(toGet.begin(), toGet.end());
    // Sorting a copy leaves the reply untouched, and entries with the same needLv keep the order
    // they were sent in.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) { return num(a, "needLv") < num(b, "needLv"); });
    s += "\n" + std::string(30, '-');
    // An entry adds one line at most: addHp wins over addPct, and an entry with neither adds
    // nothing.
    for (const Json& e : rows) {
        const std::string level = coloured("+" + shown(e.value("needLv", Json())), kLightGreen);
        if (flag(e, "addHp"))
            s += "\n全身神佑" + level + "激活：每秒自动回复生命" + coloured(shown(e["addHp"]) + "点", kLightGreen);
        else if (flag(e, "addPct"))
            s += "\n全身神佑" + level + "激活：翅膀总属性" + coloured("+" + wholePercent(num(e, "addPct")), kLightGreen);
    }
    return s;
}

// add 10 with addMax 20 reads "10-20"; without addMax it is just "10".
std::string bonusText(const Json& part) {
    std::string s = shown(part.value("add", Json()));
    if (flag(part, "addMax")) s += "-" + shown(part["addMax"]);
    return s;
}

// The full-level test comes before the look at the next record, so a record sent along at the top
// level is ignored. If lv or maxLv is missing, the level does not count as full.
std::string nextBonusText(const Json& info, const Json& next) {
    if (info.contains("lv") && info.contains("maxLv") && info["lv"] == info["maxLv"]) return "(已满级)";
    if (!next.is_object()) return "";
    return "(" + bonusText(next) + "↑)";
}

// ---- kill record ----

Json element(const Json& table, int index) {
    // Index 3 reads element 2 of an array or the key "3" of an object. An index outside gives
    // null, which callers recognise with is_object.
    if (table.is_array()) return index >= 1 && size_t(index) <= table.size() ? table[size_t(index - 1)] : Json();
    if (table.is_object()) {
        const std::string key = std::to_string(index);
        return table.contains(key) ? table[key] : Json();
    }
    return Json();
}

// An entry at level 2 is measured against level row 3: if its neednum is 50, a count of 50 makes
// it ready. An entry that is no object becomes an empty one, so its level falls back instead of
// failing.
std::vector<TumoRow> tumoRows(const Json& tmdata, const Json& lvdata) {
    std::vector<TumoRow> ready, rest;
    if (!tmdata.is_array()) return {};
    for (size_t k = 0; k < tmdata.size(); ++k) {
        TumoRow r;
        // The id is taken from the table position before the rows are regrouped, so it still names
        // the entry after the reordering.
        r.id = int(k) + 1;
        r.entry = tmdata[k].is_object() ? tmdata[k] : Json::object();
        const int level = intOf(r.entry, "level");
        const Json next = level < kTumoMaxLevel ? element(lvdata, level + 1) : Json();
        r.hasLevelRow = next.is_object();
        r.needed = r.hasLevelRow ? intOf(next, "neednum") : 0;
        // Without the row of its next level an entry cannot be raised: never ready.
        r.ready = r.hasLevelRow && level < kTumoMaxLevel && num(r.entry, "now") >= r.needed;
        (r.ready ? ready : rest).push_back(std::move(r));
    }
    // Ready rows come first, and both groups keep their table order.
    ready.insert(ready.end(), rest.begin(), rest.end());
    return ready;
}

// Without a row for the level, such as level 0 of an array, the bonus reads "0" instead of a
// range.
std::string tumoBonus(const Json& lvdata, int level) {
    const Json row = element(lvdata, level);
    if (!row.is_object()) return "0";
    return shown(row.value("ac", Json())) + "-" + shown(row.value("ac2", Json()));
}

// ---- merit rank ----

double fraction(double value, double whole) {
    // A whole that is 0, negative or NaN gives an empty bar, and the division is never reached. 30
    // of 120 gives 0.25.
    if (!(whole > 0) || !std::isfinite(value)) return 0;
    return std::clamp(value / whole, 0.0, 1.0);
}

// ---- experience bottle ----

std::string expAmount(double amount) {
    // The larger unit starts only above 10000万: 100000000 is still shown as 10000万, while
    // 250000000 gives 25000 and then 2.5亿.
    const double v = amount / 10000;
    if (v > 10000) return shortText(v / 10000) + "亿";
    return shortText(v) + "万";
}

std::string drinksLeft(double total) { return shortText(std::max(0.0, kDrinkLimit - total)) + "次"; }

// The drink limit and the gathered experience are tested before the price, so no dot appears for a
// drink that cannot be taken. The negated comparisons also send NaN to None.
DotPlace bottleDot(double total, double now, double addexp, double vcoin, double price) {
    if (!(total < kDrinkLimit) || !(now >= addexp)) return DotPlace::None;
    return vcoin >= price ? DotPlace::Double : DotPlace::Free;
}

std::optional<int> scrollLeftTo(int leftmost) {
    if (leftmost > 0) return leftmost - 1;
    return std::nullopt;
}

// rightmost - kBottlesInView + 1 is the leftmost bottle in view, and one more moves the row on by
// a single bottle. Once the last bottle, count - 1, is in view there is nowhere to go.
std::optional<int> scrollRightTo(int rightmost, int count) {
    if (rightmost < count - 1) return rightmost - kBottlesInView + 2;
    return std::nullopt;
}

std::optional<BottlePictures> bottlePictures(int kind) {
    static constexpr std::array<BottlePictures, 5> table{{{"img_chu.png", "img_hulu.png"},
                                                          {"img_zhong.png", "img_hugao.png"},
                                                          {"img_gao.png", "img_huzhong.png"},
                                                          {"img_chao.png", "img_huchao.png"},
                                                          {"img_zhongz.png", "img_huzhongz.png"}}};
    if (kind < 1 || kind > int(table.size())) return std::nullopt;
    return table[size_t(kind - 1)];
}

// ---- experience refining ----

RefineTexts refineTexts(const Json& result) {
    const Json left = result.is_object() ? result.value("lefttimes", Json()) : Json();
    // Only a count of exactly 5 is free; any other count leads to the priced text with need.
    if (left.is_number() && left.get<double>() == 5) return {"本次经验炼制免费", false, ""};
    return {"本次炼制需要", true, shown(result.value("need", Json())) + "元宝"};
}

}  // namespace lines
