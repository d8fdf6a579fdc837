/*
 * Turns the companion's reply records into labelled texts and picture names, and serves fixed tier
 * data from one constant table. The attribute rows pass through range and sum down to num, so a
 * record that lacks fields still gives all four rows, with 0 for what is missing. Costs and levels
 * are returned with a flag for whether the need is met. Nothing is kept between calls.
 */
#include "app/panels/growth/HeroRules.h"
#include "platform/Checked.h"

#include <array>
#include <cmath>

namespace hero {

namespace {

constexpr const char* kUnlock = "有几率对目标造成最大血量百分比伤害";

// A row's position is its tier minus 1, so the order must stay. Figure is 21002 + tier and weapon
// 11002 + tier; slash is 0 up to tier 3 and tier - 3 after it. Fewer than kTiers rows would still
// compile and leave null texts at the end.
constexpr std::array<Tier, kTiers> kTable{{
    {"屠龙战神", "img_tlzs.png", "img_tulong01.png", 21003, 11003, 0, 0, "升级至金牛战神后将激活战神瞬斩", kUnlock},
    {"开天战神", "img_ktzs.png", "img_kaitian01.png", 21004, 11004, 100, 0, "升级至金牛战神后将激活瞬斩", kUnlock},
    {"王者战神", "img_wzzs.png", "img_wangzhe01.png", 21005, 11005, 200, 0, "升级至金牛战神后将激活瞬斩", kUnlock},
    {"金牛战神", "img_jnzs.png", "img_jinniu01.png", 21006, 11006, 250, 1, "当前战神技能:瞬斩1级", "1%几率造成目标最大血量1%额外伤害"},
    {"天龙战神", "img_tlzs2.png", "img_tianlong01.png", 21007, 11007, 300, 2, "当前战神技能:瞬斩2级", "2%几率造成目标最大血量1%额外伤害"},
    {"玉兔战神", "img_ytzs.png", "img_yutu01.png", 21008, 11008, 400, 3, "当前战神技能:瞬斩3级", "2%几率造成目标最大血量1.5%额外伤害"},
    {"青龙战神", "img_qlzs.png", "img_qinglong01.png", 21009, 11009, 400, 4, "当前战神技能:瞬斩4级", "2%几率造成目标最大血量2%额外伤害"},
    {"真皇战神", "img_zhzs.png", "img_zhenhuang01.png", 21010, 11010, 400, 5, "当前战神技能:瞬斩5级", "2%几率造成目标最大血量3%额外伤害"},
    {"御龙战神", "img_ylzs.png", "btn_yulong01.png", 21011, 11011, 450, 6, "当前战神技能:瞬斩6级", "2%几率造成目标最大血量4%额外伤害"},
    {"至尊战神", "img_zzzs.png", "btn_zhizun01.png", 21012, 11012, 500, 7, "当前战神技能:瞬斩7级", "2%几率造成目标最大血量5%额外伤害"},
}};

std::string sum(const platform::Json& a, const platform::Json& b, const char* key) {
    return std::to_string(num(a, key) + num(b, key));
}

std::string range(const platform::Json& a, const platform::Json& b, const char* lo, const char* hi) {
    return sum(a, b, lo) + "-" + sum(a, b, hi);
}

}  // namespace

const Tier* tier(int64_t t) { return t >= 1 && t <= kTiers ? &kTable[size_t(t - 1)] : nullptr; }

int64_t num(const platform::Json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return 0;
    const platform::Json& v = record[key];
    // Integers are read directly, because a detour through double would lose digits above 2^53.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return platform::checkedInt<int64_t>(v.get<double>());
    return 0;
}

std::vector<AttrLine> baseLines(const platform::Json& lvfo, const platform::Json& up) {
    return {{"攻击加成:", range(lvfo, up, "dc", "dc2")},
            {"物理防御:", range(lvfo, up, "ac", "ac2")},
            {"魔法防御:", range(lvfo, up, "mac", "mac2")},
            {"生命上限:", sum(lvfo, up, "hp")}};
}

std::vector<AttrLine> playerLines(const platform::Json& lvfo) {
    // An empty second record adds 0 to each field, which lets the single-record rows share range
    // and sum.
    const platform::Json none = platform::Json::object();
    return {{"攻击加成:", range(lvfo, none, "pdc", "pdc2")},
            {"物理防御:", range(lvfo, none, "pac", "pac2")},
            {"魔法防御:", range(lvfo, none, "pmac", "pmac2")},
            {"生命上限:", sum(lvfo, none, "php")}};
}

std::string bonusText(int bonus) { return bonus > 0 ? "对怪物伤害加成 " + std::to_string(bonus) + "%" : std::string(); }

// Only the text is rounded down; the flag compares the exact amounts. 19999 gold shows as 1万 and
// still fails a need of 20000.
Coloured goldHave(int64_t gold, int64_t need) { return {std::to_string(gold / 10000) + "万", gold >= need}; }

// Rounding up keeps the text from understating the cost: 10001 gives 20000 / 10000 = 2, while
// 10000 gives 19999 / 10000 = 1.
std::string goldNeed(int64_t need) { return "/" + std::to_string(need > 0 ? (need + 9999) / 10000 : need / 10000) + "万"; }

// A need of 10003 leaves 3 after the remainder, so it is met at rebirth 3 whatever the role level.
// 10000 itself still counts as a role level.
Coloured levelNeed(int64_t needlv, int64_t level, int64_t rebirth) {
    if (needlv > 10000) {
        const int64_t z = needlv % 10000;
        return {std::to_string(z) + "转", rebirth >= z};
    }
    return {std::to_string(needlv), level >= needlv};
}

std::string stageImage(int64_t stage) { return "img_" + std::to_string(stage) + "chong.png"; }

std::string pointImage(int point, int64_t lit) { return point <= lit ? "img_zsdian1.png" : "img_zsdianhui.png"; }

std::string countText(int seconds) { return "(" + std::to_string(seconds) + "秒后自动召唤)"; }

}  // namespace hero
