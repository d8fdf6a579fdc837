/*
 * Computes screen anchors and scale from one shared visible area, and turns numeric codes into
 * display names, colours and word lists. load() replaces the area, and the accessors and anchors,
 * apart from center(), read it afresh on each call, so positions obtained before a load are not
 * updated. The code lookups keep no state and answer unknown input with an empty view or nullopt,
 * except GUILD_TITLE(), which falls back to the member title.
 */
#include "app/core/Const.h"

#include <algorithm>

namespace Const {

namespace {
struct Geometry {
    engine::Rect visible{0, 0, 1334, 750};
    // Cache filled by gameScale(); empty means not yet computed for the current visible area.
    std::optional<float> scale;
};
// A function-local static is constructed on first use, so the geometry can be read before load()
// and from other static initialisers.
Geometry& geometry() {
    static Geometry g;
    return g;
}
}  // namespace

void load(engine::Rect visibleArea) {
    // Replacing the whole struct also clears the cached scale, so the next gameScale() works from
    // the new area.
    geometry() = Geometry{visibleArea, std::nullopt};
}

float VISIBLE_X() { return geometry().visible.origin.x; }
float VISIBLE_Y() { return geometry().visible.origin.y; }
float VISIBLE_WIDTH() { return geometry().visible.size.width; }
float VISIBLE_HEIGHT() { return geometry().visible.size.height; }
float SCALE_X() { return VISIBLE_WIDTH() / WIN_WIDTH; }
float SCALE_Y() { return VISIBLE_HEIGHT() / WIN_HEIGHT; }
std::optional<float> SCALE() { return geometry().scale; }

float gameScale() {
    auto& g = geometry();
    // The smaller ratio keeps the scaled design within both dimensions. With the default area the
    // ratios are 1334/1136, about 1.174, and 750/640, about 1.172, so the height decides.
    if (!g.scale) g.scale = SCALE_X() < SCALE_Y() ? SCALE_X() : SCALE_Y();
    return *g.scale;
}

// The anchors add the offset to a point on the visible area's edge, with y growing upward. Offsets
// that move inward from the right or top are therefore negative: by default left(10, 0) is (10,
// 375) and right(-20, 0) is (1314, 375).
engine::Vec2 left(float x, float y) { return {VISIBLE_X() + x, VISIBLE_Y() + VISIBLE_HEIGHT() / 2 + y}; }
engine::Vec2 right(float x, float y) {
    return {VISIBLE_X() + VISIBLE_WIDTH() + x, VISIBLE_Y() + VISIBLE_HEIGHT() / 2 + y};
}
engine::Vec2 top(float x, float y) {
    return {VISIBLE_X() + VISIBLE_WIDTH() / 2 + x, VISIBLE_Y() + VISIBLE_HEIGHT() + y};
}
engine::Vec2 bottom(float x, float y) { return {VISIBLE_X() + VISIBLE_WIDTH() / 2 + x, VISIBLE_Y() + y}; }
// Always (568, 320) plus the offset, whereas the middle of the default visible area is (667, 375).
engine::Vec2 center(float x, float y) { return {WIN_WIDTH / 2 + x, WIN_HEIGHT / 2 + y}; }
engine::Vec2 leftTop(float x, float y) { return {VISIBLE_X() + x, VISIBLE_Y() + VISIBLE_HEIGHT() + y}; }
engine::Vec2 rightTop(float x, float y) {
    return {VISIBLE_X() + VISIBLE_WIDTH() + x, VISIBLE_Y() + VISIBLE_HEIGHT() + y};
}
engine::Vec2 leftBottom(float x, float y) { return {VISIBLE_X() + x, VISIBLE_Y() + y}; }
engine::Vec2 rightBottom(float x, float y) { return {VISIBLE_X() + VISIBLE_WIDTH() + x, VISIBLE_Y() + y}; }

std::optional<engine::Color3B> color(int index) {
    static constexpr std::array<engine::Color3B, 9> palette{{
        {255, 255, 240}, {205, 133, 63}, {250, 250, 210}, {138, 105, 89}, {169, 169, 169},
        {224, 164, 96}, {105, 105, 105}, {255, 0, 0}, {20, 160, 20},
    }};
    // Indexes count from 1, and the check must precede the cast, because a zero or negative index
    // would turn into a huge size_t. Index 8 reads palette[7], pure red.
    if (index < 1 || index > 9) return std::nullopt;
    return palette[static_cast<size_t>(index - 1)];
}

// Expects the bare state, not a task's packed value: 23 has to go through taskState() first, which
// gives 3 and so "已接". States 0 and 5 have no label.
std::string_view TASK_STATE(int state) {
    switch (state) {
        case TASK_STATE_UNACCEPTABLE: return "不可接";
        case TASK_STATE_ACCEPTABLE: return "可接";
        case TASK_STATE_ACCEPTED: return "已接";
        case TASK_STATE_COMPLATABLE: return "完成";
        default: return {};
    }
}

// Returns an optional so that an unknown key can't be mistaken for a type number. Keys must match
// exactly.
std::optional<int> tipsType(std::string_view key) {
    for (const auto& [name, value] : TIPS_TYPE)
        if (name == key) return value;
    return std::nullopt;
}

std::string_view job_name(int job) {
    switch (job) {
        case JOB_ZS: return "战士";
        case JOB_FS: return "法师";
        case JOB_DS: return "道士";
        default: return {};
    }
}

std::string_view gender_name(int gender) {
    switch (gender) {
        case SEX_MALE: return "男";
        case SEX_FEMALE: return "女";
        default: return {};
    }
}

std::string_view GUILD_TITLE(int title) {
    switch (title) {
        case GUILD_DEPUTY: return "副会长";
        case GUILD_LEADER: return "会长";
        // Also reached by GUILD_NONE and GUILD_OUT, so a caller that must tell those apart has to
        // test the code itself.
        default: return "成员";
    }
}

// The third group holds the two-character family names. Picking a group first and then a name
// gives each group equal weight.
const std::array<std::array<std::string_view, 8>, 3>& familyName() {
    static constexpr std::array<std::array<std::string_view, 8>, 3> names{{
        {"李", "王", "张", "刘", "陈", "杨", "赵", "黄"},
        {"周", "吴", "徐", "孙", "胡", "朱", "高", "林"},
        {"欧阳", "上官", "司马", "诸葛", "慕容", "东方", "独孤", "南宫"},
    }};
    return names;
}

const std::array<std::array<std::string_view, 12>, 2>& firstName() {
    static constexpr std::array<std::array<std::string_view, 12>, 2> names{{
        {"路人", "天行", "无忌", "云飞", "破军", "长风", "霸天", "子龙", "逍遥", "一刀", "啸天", "凌云"},
        {"若雪", "紫烟", "婉儿", "灵儿", "月华", "语嫣", "秋水", "梦瑶", "青青", "小蝶", "雨萱", "冰心"},
    }};
    return names;
}

std::string_view nums(int n) {
    static constexpr std::array<std::string_view, 30> words{
        "一",   "二",   "三",   "四",   "五",   "六",   "七",     "八",     "九",     "十",
        "十一", "十二", "十三", "十四", "十五", "十六", "十七",   "十八",   "十九",   "二十",
        "二十一", "二十二", "二十三", "二十四", "二十五", "二十六", "二十七", "二十八", "二十九", "三十"};
    // Rejects zero, negatives and anything above 30 before indexing; 21 reads words[20], "二十一".
    if (n < 1 || n > static_cast<int>(words.size())) return {};
    return words[static_cast<size_t>(n - 1)];
}

// Position is meaning here: "/wx" is picture 1 and "/dx" picture 2. Inserting or reordering codes
// would shift the pictures of those that follow.
const std::array<std::string_view, 56>& expressions_item() {
    // Each a "/" and two ASCII letters; never "/fo", which the closing font tag holds.
    static constexpr std::array<std::string_view, 56> codes{
        "/wx", "/dx", "/ku", "/nu", "/jy", "/hx", "/tp", "/yw", "/zk", "/fd", "/se", "/yn", "/bs", "/zm", "/xu", "/ka", "/ws", "/qd", "/hk", "/bz", "/dy", "/kl", "/zt", "/ot", "/am", "/bk", "/cy", "/dk", "/gg", "/hh", "/jk", "/kx", "/lh", "/mm", "/ng", "/pz", "/qq", "/rz", "/sj", "/tu", "/wq", "/xk", "/yb", "/zj", "/ax", "/bb", "/cj", "/dg", "/hq", "/jx", "/kb", "/lw", "/mg", "/px", "/sq", "/yx"};
    return codes;
}

// Paired slots such as the two rings share one name, so the text can't be mapped back to a
// position. Bag positions and the birth positions from -32 down to -46 fall through to the empty
// view.
std::string_view equipTypeName(int position) {
    switch (position) {
        case ITEM_WEAPON_POSITION: return "武器";
        case ITEM_CLOTH_POSITION: return "衣服";
        case ITEM_HAT_POSITION: return "头盔";
        case ITEM_RING1_POSITION:
        case ITEM_RING2_POSITION: return "戒指";
        case ITEM_GLOVE1_POSITION:
        case ITEM_GLOVE2_POSITION: return "手镯";
        case ITEM_NICKLACE_POSITION: return "项链";
        case ITEM_HUIZHANG_POSITION: return "勋章";
        case ITEM_BELT_POSITION: return "腰带";
        case ITEM_BOOT_POSITION: return "靴子";
        case ITEM_HUJIAN_POSITION: return "护肩";
        case ITEM_HUTUI_POSITION: return "护腿";
        case ITEM_DIAOZHUI_POSITION: return "吊坠";
        case ITEM_MIANJU_POSITION: return "面具";
        case ITEM_TEJIE1_POSITION:
        case ITEM_TEJIE2_POSITION: return "特戒";
        case ITEM_FASHION_WEAPON_POSITION: return "时装武器";
        case ITEM_FASHION_CLOTH_POSITION: return "时装";
        case ITEM_FABAO_POSITION: return "法宝";
        default: return {};
    }
}

}  // namespace Const
