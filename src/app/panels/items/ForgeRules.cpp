/*
 * Turns the numbers and JSON replies behind the forging screens into recipe rows, request objects,
 * gate decisions and display text, without touching a widget. Replies are read through `element`,
 * `elements` and the number readers, which answer with null, none or an empty value instead of
 * failing on an unexpected shape. The recipe tables are function-local statics, filled on the
 * first call and then handed out by const reference, so references and pointers into them stay
 * valid while the program runs. Tiers, grades, tabs and classes count from 1 at the interface and
 * are shifted to index 0 inside, after a range check.
 */
#include "app/panels/items/ForgeRules.h"

#include <algorithm>
#include <cmath>

#include "app/core/CString.h"
#include "app/ui/ItemSource.h"

using platform::Json;

namespace forge {

// ---- reply reading ----

const Json* element(const Json& list, int k) {
    // Reject k below 1 before the casts to size_t further down: k = 0 would turn k - 1 into a huge
    // index.
    if (k < 1) return nullptr;
    if (list.is_array()) return size_t(k) <= list.size() ? &list[size_t(k - 1)] : nullptr;
    if (list.is_object()) {
        auto it = list.find(std::to_string(k));
        // The pointer aims into `list` itself, so it holds just as long as the caller keeps that
        // JSON alive and unchanged.
        return it != list.end() ? &*it : nullptr;
    }
    return nullptr;
}

std::vector<Json> elements(const Json& list) {
    std::vector<Json> out;
    if (list.is_array()) {
        out.assign(list.begin(), list.end());
    } else if (list.is_object()) {
        // Keys are probed in counting order, not in the object's own order, where "10" could come
        // before "2". Keys "1", "2" and "4" give two elements, because the missing "3" ends the
        // loop.
        for (int k = 1; const Json* e = element(list, k); ++k) out.push_back(*e);
    }
    return out;
}

std::optional<int64_t> intOf(const Json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound keeps the cast defined and stays below 2^53, where a double still holds each
        // whole number exactly. The cut goes toward zero, so -2.7 becomes -2.
        if (std::isfinite(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> numberOf(const Json& v) {
    if (v.is_number() && std::isfinite(v.get<double>())) return v.get<double>();
    return std::nullopt;
}

std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    // Text passes through as it is, and a number that is not finite falls to the empty result
    // because `numberOf` refuses it.
    if (auto n = numberOf(v)) return kit::numberText(*n);
    return {};
}

// ---- recipe tables ----

const std::array<GemClass, 4>& gemData() {
    static const std::array<GemClass, 4> table = [] {
        const char* names[] = {"攻击宝石", "物防宝石", "魔防宝石", "生命宝石"};
        std::array<GemClass, 4> t;
        for (int c = 1; c <= 4; ++c) {
            GemClass& g = t[size_t(c - 1)];
            g.name = names[c - 1];
            // Twelve consecutive ids per class: class 2, level 3 is 12000 + 12 + 3 = 12015. Class
            // 4 ends at 12048.
            for (int lv = 1; lv <= 12; ++lv) g.ids[size_t(lv - 1)] = 12000 + 12 * (c - 1) + lv;
            // Level 13 lies outside the run of twelve, since the next id there already belongs to
            // the following class. The four top gems follow the last run instead, as 12049 to
            // 12052.
            g.ids[12] = 12048 + c;
        }
        return t;
    }();
    return table;
}

int gemId(int cls, int level) {
    // Returns 0 for a class or level outside the table, so callers can test the id instead of
    // checking the range first.
    if (cls < 1 || cls > 4 || level < 1 || level > 13) return 0;
    return gemData()[size_t(cls - 1)].ids[size_t(level - 1)];
}

const RecipeTable& addData() {
    static const RecipeTable table = [] {
        const char* slots[] = {"护肩", "护腿", "吊坠", "面甲"};
        const char* tiers[] = {"荣耀", "神圣", "上古", "昆吾", "太虚"};
        const char* fragments[] = {"护肩碎片", "护腿碎片", "吊坠碎片", "面甲碎片"};
        RecipeTable t(5);
        for (int tier = 1; tier <= 5; ++tier)
            for (int s = 1; s <= 4; ++s) {
                RecipeRow r;
                // Slot 2 at tier 3 gives (10 + 2) * 10000 + 3 = 120003. With the tier in the last
                // digits, the same slot one tier lower is the id minus 1, which the ingredient
                // below relies on.
                r.id = (10 + s) * 10000 + tier;
                r.name = std::string(tiers[tier - 1]) + slots[s - 1];
                // The first tier has no lower piece to consume, so it is made from the slot's
                // fragments, ids 10176 to 10179. Later tiers consume five of the piece one tier
                // down.
                if (tier == 1) {
                    r.nitemid = 10175 + s;
                    r.nitemname = fragments[s - 1];
                } else {
                    r.nitemid = r.id - 1;
                    r.nitemname = std::string(tiers[tier - 2]) + slots[s - 1];
                }
                r.neednum = 5;
                t[size_t(tier - 1)].push_back(std::move(r));
            }
        return t;
    }();
    return table;
}

const RecipeTable& birthData() {
    static const RecipeTable table = [] {
        const char* signs[] = {"鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"};
        const char* grades[] = {"铜质", "银质", "金质", "暗金"};
        auto name = [&](int z, int m) { return std::string(grades[m - 1]) + "生肖(" + signs[z - 1] + ")"; };
        RecipeTable t(3);
        for (int tier = 1; tier <= 3; ++tier)
            for (int z = 1; z <= 12; ++z) {
                RecipeRow r;
                // A row set is numbered by the grade consumed, not the one produced: tier 2 of
                // sign 5 makes 200003 out of five 200002. This is why three tiers need four grade
                // names, and why the lowest grade appears just as an ingredient.
                r.id = (15 + z) * 10000 + tier + 1;
                r.name = name(z, tier + 1);
                r.nitemid = r.id - 1;
                r.nitemname = name(z, tier);
                r.neednum = 5;
                t[size_t(tier - 1)].push_back(std::move(r));
            }
        return t;
    }();
    return table;
}

const RecipeTable& huanData() {
    static const RecipeTable table = [] {
        const char* pieces[] = {"扳指", "鬼玺", "符石", "护心镜", "徽记", "如意令", "玉佩", "六祸魔盒"};
        const char* grades[] = {"普通", "精良", "卓绝", "完美", "超凡"};
        const char* stones[] = {"幻装神石(凡品)", "幻装神石(上品)", "幻装神石(极品)", "幻装神石(仙品)"};
        auto name = [&](int p, int g) { return std::string(pieces[p - 1]) + "(" + grades[g - 1] + ")"; };
        RecipeTable t(5);
        // The fragment cost triples with the grade: 100, 300, 900, 2700, 8100.
        for (int g = 1, need = 100; g <= 5; ++g, need *= 3)
            for (int p = 1; p <= 8; ++p) {
                RecipeRow r;
                r.id = (30 + p) * 10000 + g;
                r.name = name(p, g);
                r.nitemid = 10801;
                r.nitemname = "幻装碎片";
                r.neednum = need;
                // From grade 2 on, a row also takes the same piece one grade lower and one stone.
                // Piece 3 at grade 2 is 330002, needing 330001 and stone 10802, whose name is
                // stones[0]. Grade 1 leaves these fields at 0 and empty, so 0 there means no such
                // ingredient.
                if (g >= 2) {
                    r.needid = r.id - 1;
                    r.needname = name(p, g - 1);
                    r.sneedid = 10800 + g;
                    r.sneedname = stones[g - 2];
                    r.sneednum = 1;
                }
                t[size_t(g - 1)].push_back(std::move(r));
            }
        return t;
    }();
    return table;
}

const std::vector<RecipeRow>* rowSet(const RecipeTable& table, int64_t index) {
    // Compared as 64-bit values before the cast, so a large or negative index from a reply cannot
    // wrap into the table.
    if (index < 1 || index > static_cast<int64_t>(table.size())) return nullptr;
    return &table[size_t(index - 1)];
}

// ---- synthesis tabs and requests ----

const SynthesisTab* synthesisTab(int tab) {
    static const SynthesisTab tabs[kTabs] = {
        {"box_hc", 0, ""},
        {"box_jz", 4, "4转以后开启神装合成"},
        {"box_sz", 4, "4转以后开启圣装合成"},
        {"box_bs", 0, ""},
        {"box_cl", 0, ""},
        {"box_hj", 0, ""},
        {"box_sx", 0, ""},
        {"box_hz", 3, "3转以后开启幻装合成"},
    };
    return tab >= 1 && tab <= kTabs ? &tabs[tab - 1] : nullptr;
}

std::optional<std::string> tabRefusal(int tab, int64_t zsLevel) {
    const SynthesisTab* t = synthesisTab(tab);
    // An unknown tab also gives none, so an empty result does not prove that the tab exists. Tab 2
    // is refused at rebirth level 3 and opens at 4.
    if (!t || zsLevel >= t->gate) return std::nullopt;
    return std::string(t->gateText);
}

const std::vector<int>& equipLevels(int tab) {
    static const std::vector<int> levels[3] = {{70, 80, 90}, {110, 130, 150, 170}, {190, 210, 230, 250}};
    // The function returns a reference, so the empty answer needs static storage too.
    static const std::vector<int> none;
    return tab >= 1 && tab <= 3 ? levels[tab - 1] : none;
}

bool outfitSubTabShown(int button, int64_t zsLevel) {
    switch (button) {
        case 1: return zsLevel >= 3;
        case 2: return zsLevel >= 6;
        case 3: return zsLevel >= 9;
        default: return false;
    }
}

Json infoRequest(std::string_view actionid, int64_t index) { return {{"actionid", actionid}, {"index", index}}; }

std::optional<Json> mergeRequest(std::string_view kind, int typeId, const Json& levelOrCount, const Json& index) {
    struct Kind {
        std::string_view kind, actionid;
        int shape;  // 0: typeId/hcLevel/index, 1: typeId/lower_num/subType, 2: material
    };
    // Adding a kind means adding a row here; `shape` decides which parameter names carry the two
    // values, while the values themselves go through unchanged.
    static constexpr Kind kinds[] = {
        {"equip", "btnMergeEquip", 0}, {"huju", "btnMergeHuju", 0},     {"birth", "btnMergeBirth", 0},
        {"huan", "btnMergeHuan", 0},   {"gem", "btnMergeGem", 1},       {"gemall", "btnMergeGemAll", 1},
        {"meterial", "btnMergeMet", 2}, {"metall", "btnMergeMet", 2},
    };
    auto it = std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.kind == kind; });
    if (it == std::end(kinds)) return std::nullopt;
    Json params{{"typeId", typeId}};
    if (it->shape == 0) {
        params["hcLevel"] = levelOrCount;
        params["index"] = index;
    } else if (it->shape == 1) {
        params["lower_num"] = levelOrCount;
        params["subType"] = index;
    } else {
        params["lower_num"] = levelOrCount;
        params["index"] = index;
        // Both material kinds share one action id, so this field is what tells a single merge from
        // a multiple one.
        params["hctype"] = kind == "meterial" ? "single" : "mul";
    }
    return Json{{"actionid", it->actionid}, {"params", std::move(params)}};
}

// The displayed level is the code minus 10: code 110 reads as 100.
std::string equipNeedLine(int levelCode) { return "需要: " + std::to_string(levelCode - 10) + "级本职业装备"; }

std::string gemNeedLine(int cls, int level) {
    if (cls < 1 || cls > 4) return {};
    // A gem is made from the level below it: class 1, level 5 asks for "4级攻击宝石". Just the class is
    // checked here, because it indexes the table.
    return "需要: " + std::to_string(level - 1) + "级" + gemData()[size_t(cls - 1)].name;
}

engine::Color3B countColour(int64_t have, int64_t need, bool equipmentList) {
    if (have >= need) return {0x00, 0xFF, 0x00};
    return equipmentList ? engine::Color3B{0xE9, 0x09, 0x08} : engine::Color3B{0xFF, 0x00, 0x00};
}

// ---- the worn strip ----

int stripLeftFor(int cell) { return std::clamp(cell - 1, 0, kStripLastLeft); }

// Each direction limits just the end it moves toward, so `index` should already lie within 0 to 8.
// Another direction text moves nothing and only clamps.
int stripStep(int index, std::string_view direction) {
    if (direction == "right") return std::min(index + 1, kStripLastLeft);
    if (direction == "left") return std::max(index - 1, 0);
    return std::clamp(index, 0, kStripLastLeft);
}

// ---- enhancement ----

std::string wanText(double gold) {
    // NaN or infinity is shown as "0万".
    if (!std::isfinite(gold)) gold = 0;
    return kit::numberText(std::trunc(gold / 10000)) + "万";
}

int64_t stoneNeed(int64_t needStone) { return needStone % 10000; }

std::optional<Stone> stoneOf(int64_t typeId) {
    static constexpr Stone stones[] = {
        {10009, "初级强化石", 0xffffff}, {10010, "中级强化石", 0xffa500}, {10011, "高级强化石", 0xff0000}};
    for (const Stone& s : stones)
        if (s.id == typeId) return s;
    return std::nullopt;
}

bool promotionGateOpen(int64_t level, int64_t promotion) {
    // Level 20 opens the gate at promotion 1 and closes it at 2, while level 25 keeps it closed.
    // For levels above 0 this agrees with `promotionArms`, which lacks the test for a positive
    // level.
    return level > 0 && level % 10 == 0 && promotion < level / 10;
}

bool promotionArms(int64_t level, int64_t promotion) { return level % 10 == 0 && level / 10 > promotion; }

int promotionPercent(int64_t level) {
    // The values pass 100 at level 15 and go on to 240. The array size comes from `kPromotionTop`,
    // so raising that constant without adding values would leave zeros at the end.
    static constexpr int percents[kPromotionTop] = {1,  2,  3,  5,  8,   12,  17,  23,  30,  38,  47,  58, 70,
                                                    84, 100, 118, 136, 154, 172, 190, 200, 210, 220, 230, 240};
    return level >= 1 && level <= kPromotionTop ? percents[level - 1] : 0;
}

std::vector<AttrRowSpec> attrRowSpecs(int64_t job) {
    std::vector<AttrRowSpec> rows;
    // Two attack rows come first for a known job; another job gets just the five shared rows
    // below.
    if (job == 100) rows = {{"物攻下限", "minAc"}, {"物攻上限", "maxAc"}};
    if (job == 101) rows = {{"魔攻下限", "minMc"}, {"魔攻上限", "maxMc"}};
    if (job == 102) rows = {{"道攻下限", "minSc"}, {"道攻上限", "maxSc"}};
    rows.insert(rows.end(), {{"物防下限", "minDef"},
                             {"物防上限", "maxDef"},
                             {"魔防下限", "minmDef"},
                             {"魔防上限", "maxmDef"},
                             {std::string(CString::BaseAttrs2("mHpMax")), "hp"}});
    return rows;
}

std::vector<std::string> totalBonusLines(const std::vector<Json>& seven, int64_t job) {
    // A short list gives empty text for the missing places instead of reading past the end.
    auto at = [&](size_t i) { return i < seven.size() ? shown(seven[i]) : std::string(); };
    const char* attack = job == 101 ? "魔法攻击: " : job == 102 ? "道术攻击: " : "物理攻击: ";
    // The numbers come as attack, physical defence and magic defence pairs, then health, yet
    // health is shown first. Unlike in `attrRowSpecs`, an unknown job falls back to the physical
    // attack label.
    return {"血量上限: " + at(6), attack + at(0) + "-" + at(1), "物理防御: " + at(2) + "-" + at(3),
            "魔法防御: " + at(4) + "-" + at(5)};
}

}  // namespace forge
