/*
 * Decides which client functions are open for a role, from one table of opening levels, and builds
 * the messages that tell the client. The full sync sends every row, while the level-up and rebirth
 * builders send just the rows opened by that step and return null when there are none. The preview
 * builders take their levels from the same table, so a level changed there moves the gate and its
 * announcement together. The builders keep no state; the handlers at the end push what they
 * return.
 */
#include "testserver/script/funopen.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Log.h"

namespace testserver::script {

namespace {

using J = platform::Json;

struct Row {
    const char* key;
    int lv;  // above 10000: level 80 and rebirth level lv mod 10000
};

// The demo opening levels, a row for every function of the client's gate table.
const std::vector<Row>& rows() {
    // Keys must be unique, since the builders use them as JSON object keys and a second row would
    // overwrite the first. Built once and shared, so pointers to its texts stay valid.
    static const std::vector<Row> r = {
        {"Panel_skill", 1},          {"Panel_qianghua", 2},       {"Panel_blood", 3},
        {"Panel_dun", 4},            {"Panel_wing", 5},           {"Panel_group", 6},
        {"Panel_rank", 6},           {"Panel_xiangqian", 7},      {"Panel_guild", 8},
        {"Panel_fuli_guildgift", 8}, {"Panel_hecheng", 9},        {"Panel_hero", 15},
        {"Tab_jinsheng", 20},        {"Tab_shenzhuang", 30},      {"Panel_reborn", 10001},
        {"Panel_boss", 1},           {"Panel_fuli_qiandao", 1},   {"Panel_fuli_online", 1},
        {"Panel_fuli_lixian", 1},    {"Panel_fuli_huoyue", 1},    {"Panel_fuli_caishen", 1},
        {"Panel_fuli_fifteen", 1},   {"Panel_fuli_boss", 1},      {"Panel_fuli_shacheng", 1},
        {"Panel_fuli_shouji", 1},    {"Panel_tejie", 1},          {"Panel_tujian", 1},
        {"Panel_huti", 1},           {"Panel_wing_shenyou", 5},   {"Panel_tumo", 1},
        {"Panel_tumo_lt", 1},        {"Panel_expbottle", 1},      {"Panel_zhizun", 1},
        {"Panel_richang", 1},        {"Panel_activity", 1},       {"Panel_kaiqu", 1},
        {"Panel_lottery", 1},        {"Panel_jifenshop", 1},
    };
    return r;
}

constexpr int kRebirthBase = 10000;
constexpr int kRebirthLevel = 80;

// An ordinary row looks at the level alone. "Panel_reborn" (10001) gives 10001 % 10000 = 1: open
// at level 80 with rebirth 1, closed at level 79 whatever the rebirth.
bool opens(const Row& r, int level, int rebirth) {
    if (r.lv <= kRebirthBase) return r.lv <= level;
    return level >= kRebirthLevel && rebirth >= r.lv % kRebirthBase;
}

// Skills each job learns on reaching a level: job, level, skill.
struct SkillAt {
    int job, lv, skill;
};
// skillOpenAt returns the first match, so a job can have one skill per level here.
constexpr SkillAt kSkillLevels[] = {
    {100, 3, 103}, {100, 5, 104}, {100, 7, 105},
    {101, 3, 202}, {101, 5, 203}, {101, 7, 205},
    {102, 3, 302}, {102, 5, 303}, {102, 7, 304},
};

}  // namespace

// Matches the exact level: with "Panel_hero" at 15, level 15 starts the guide, and 14 or 16 gives
// null.
J guideOpenedAt(int level) {
    // The functions whose opening starts a guide.
    constexpr std::pair<const char*, const char*> kGuides[] = {{"Panel_hero", "huwei"}};
    for (const auto& [key, guide] : kGuides)
        for (const Row& r : rows())
            if (std::string_view(r.key) == key && r.lv == level) return {{"guideName", guide}};
    return nullptr;
}

// Closed rows are sent too, with `op` 0, so the client learns the level each one needs. `init` 1
// sets this sync apart from the later openings, which carry 0.
J funOpenSync(int level, int rebirth) {
    J data = J::object();
    for (const Row& r : rows()) data[r.key] = {{"op", opens(r, level, rebirth) ? 1 : 0}, {"lv", r.lv}, {"init", 1}};
    return {{"cmd", "openData"}, {"data", data}};
}

J funLevelData() {
    return {{"cmd", "levelData"},
            {"data", {{"Panel_fabao", {{"needLv", 12}, {"name", "法宝系统"}}},
                      {"Panel_recycle", {{"needLv", 4}, {"name", "装备回收"}}}}}};
}

// Compares for equality, so a jump over several levels needs a call for each level passed. Level 8
// yields two rows, "Panel_guild" and "Panel_fuli_guildgift".
J funOpenAt(int level) {
    J data = J::object();
    for (const Row& r : rows())
        if (r.lv == level) data[r.key] = {{"op", 1}, {"lv", r.lv}, {"init", 0}};
    // Null tells the caller that there is nothing to push, instead of an empty "openData".
    if (data.empty()) return nullptr;
    return {{"cmd", "openData"}, {"data", data}};
}

// The test against kRebirthBase must stay: without it rebirth 1 would also match the ordinary rows
// of level 1, because 1 % 10000 is 1 as well.
J funOpenAtRebirth(int level, int rebirth) {
    J data = J::object();
    for (const Row& r : rows())
        if (r.lv > kRebirthBase && r.lv % kRebirthBase == rebirth && opens(r, level, rebirth))
            data[r.key] = {{"op", 1}, {"lv", r.lv}, {"init", 0}};
    if (data.empty()) return nullptr;
    return {{"cmd", "openData"}, {"data", data}};
}

// Like funOpenAt it wants the exact level: job 101 at level 5 gets skill 203, at level 6 null.
J skillOpenAt(int level, int job) {
    for (const SkillAt& s : kSkillLevels)
        if (s.job == job && s.lv == level) return {{"cmd", "openSkill"}, {"data", {{"job", job}, {"skill", s.skill}}}};
    return nullptr;
}

std::vector<std::string> gatedFunctions() {
    std::vector<std::string> out;
    for (const Row& r : rows()) out.emplace_back(r.key);
    return out;
}

namespace {

// The functions the preview widget announces, in opening order, with their pictures.
struct Preview {
    const char* key;
    const char* icon;
    const char* guide;
};
// Keep the rows in rising order of their table levels (now 2, 3, 4), because nextPreview takes the
// first one above the level. Each key needs a row in the table.
constexpr Preview kPreviews[] = {
    {"Panel_qianghua", "icon-qianghua01.png", "qianghua"},
    {"Panel_blood", "icon-xueshi01.png", "xueshi"},
    {"Panel_dun", "icon-shengdun01.png", "shengdun"},
};

// Compares as string_view, since comparing the two pointers would not compare the text. An unknown
// key gives 0, which is above no role level, so such a preview would not show up.
int levelOf(const char* key) {
    for (const Row& r : rows())
        if (std::string_view(r.key) == key) return r.lv;
    return 0;
}

// The next previewed function above the level, or null.
const Preview* nextPreview(int level) {
    // Level 1 finds "Panel_qianghua" (2), level 3 finds "Panel_dun" (4), and from level 4 on
    // nothing is left. The pointer refers to the constant table, so it stays valid after the
    // return.
    for (const Preview& p : kPreviews)
        if (levelOf(p.key) > level) return &p;
    return nullptr;
}

}  // namespace

// `needLv` is read from the opening table, not stored with the preview, so the widget cannot
// disagree with the gate.
J yugaoPreview(int level) {
    const Preview* p = nextPreview(level);
    if (!p) return nullptr;
    return {{"name", "Panel_yugao"},
            {"event", {{"ygData", {{"icon", p->icon}}}, {"needZsLv", 0}, {"myZsLv", 0}, {"needLv", levelOf(p->key)}, {"myLv", level}}}};
}

J yugaoShow(int level) {
    const Preview* p = nextPreview(level);
    if (!p) return nullptr;
    return {{"name", "Panel_show_yugao"},
            {"event",
             {{"pName", p->key},
              {"isOpen", false},
              {"ygData", {{"title", "立即前往"}, {"guide", p->guide}, {"img", p->icon}, {"effId", 900019}}},
              {"attrData", J::array({{{"k", "mDC"}, {"v", "+20"}}, {{"k", "mAC"}, {"v", "+10"}}})}}}};
}

void registerScriptArea_funopen(Router& router) {
    // The preview's two requests; the answers follow the role's level (1 without a world).
    auto level = [&router](int session) { return router.roleLevel ? router.roleLevel(session) : 1; };
    // `level` holds a reference to the router and asks for the role's level at each request, so
    // `roleLevel` may be set after registration, but the router must outlive its handlers.
    router.add("FunManager", "showyugao", [level](const Request& r) {
        const J open = yugaoShow(level(r.session));
        // With all previews open there is nothing to show, and the request stays unanswered.
        if (!open.is_null()) r.push("openPanel", open);
    });
    router.add("FunManager", "checkyugao", [level](const Request& r) {
        const J open = yugaoPreview(level(r.session));
        if (!open.is_null()) r.push("openPanel", open);
    });
    // A demo NPC's link asks for a guide: the server starts it first in the client's queue.
    router.add("player.onPanelData", "reqGuide", [](const Request& r) {
        const bool named = r.data.is_object() && r.data.contains("guideName") && r.data["guideName"].is_string();
        // A request without a text as guide name is logged and gets no reply; the name is read
        // only after this test.
        if (!named) return platform::log("testserver: session {}: reqGuide without a guide name dropped", r.session);
        r.push("guide", {{"guideName", r.data["guideName"]}, {"params", {{"putFisrt", true}}}});
    });
}

}  // namespace testserver::script
