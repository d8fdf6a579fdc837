#include "testserver/script/funopen.h"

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

// The demo opening levels; rows of the client's table missing here stay closed.
const std::vector<Row>& rows() {
    static const std::vector<Row> r = {
        {"Panel_skill", 1},   {"Panel_qianghua", 2}, {"Panel_blood", 3},     {"Panel_dun", 4},
        {"Panel_wing", 5},    {"Panel_group", 6},    {"Panel_rank", 6},      {"Panel_guild", 8},
        {"Panel_xiangqian", 7}, {"Panel_hecheng", 9}, {"Panel_reborn", 10001}, {"Panel_fuli_qiandao", 1}, {"Panel_fuli_online", 1},
        {"Panel_tejie", 1},   {"Panel_tujian", 1},
        {"Panel_huti", 1},    {"Panel_wing_shenyou", 5}, {"Panel_tumo", 1}, {"Panel_tumo_lt", 1}, {"Panel_expbottle", 1},
        {"Panel_zhizun", 1},
        {"Panel_richang", 1}, {"Panel_activity", 1},
        {"Panel_kaiqu", 1}, {"Panel_lottery", 1}, {"Panel_jifenshop", 1},
    };
    return r;
}

// Skills a warrior learns on reaching a level.
const std::vector<std::pair<int, int>>& skillLevels() {
    static const std::vector<std::pair<int, int>> s = {{3, 103}, {5, 104}, {7, 105}};
    return s;
}

}  // namespace

J funOpenSync(int level) {
    J data = J::object();
    for (const Row& r : rows()) data[r.key] = {{"op", r.lv <= level ? 1 : 0}, {"lv", r.lv}, {"init", 1}};
    return {{"cmd", "openData"}, {"data", data}};
}

J funLevelData() {
    return {{"cmd", "levelData"},
            {"data", {{"Panel_fabao", {{"needLv", 12}, {"name", "法宝系统"}}},
                      {"Panel_recycle", {{"needLv", 4}, {"name", "装备回收"}}}}}};
}

J funOpenAt(int level) {
    J data = J::object();
    for (const Row& r : rows())
        if (r.lv == level) data[r.key] = {{"op", 1}, {"lv", r.lv}, {"init", 0}};
    if (data.empty()) return nullptr;
    return {{"cmd", "openData"}, {"data", data}};
}

J skillOpenAt(int level, int job) {
    if (job != 100) return nullptr;
    for (const auto& [lv, skill] : skillLevels())
        if (lv == level) return {{"cmd", "openSkill"}, {"data", {{"job", job}, {"skill", skill}}}};
    return nullptr;
}

namespace {

// The functions the preview widget announces, in opening order, with their pictures.
struct Preview {
    const char* key;
    const char* icon;
    const char* guide;
};
constexpr Preview kPreviews[] = {
    {"Panel_qianghua", "icon-qianghua01.png", "qianghua"},
    {"Panel_blood", "icon-xueshi01.png", "xueshi"},
    {"Panel_dun", "icon-shengdun01.png", "shengdun"},
};

int levelOf(const char* key) {
    for (const Row& r : rows())
        if (std::string_view(r.key) == key) return r.lv;
    return 0;
}

// The next previewed function above the level, or null.
const Preview* nextPreview(int level) {
    for (const Preview& p : kPreviews)
        if (levelOf(p.key) > level) return &p;
    return nullptr;
}

}  // namespace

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
    router.add("FunManager", "showyugao", [level](const Request& r) {
        const J open = yugaoShow(level(r.session));
        if (!open.is_null()) r.push("openPanel", open);
    });
    router.add("FunManager", "checkyugao", [level](const Request& r) {
        const J open = yugaoPreview(level(r.session));
        if (!open.is_null()) r.push("openPanel", open);
    });
    // A demo NPC's link asks for a guide: the server starts it first in the client's queue.
    router.add("player.onPanelData", "reqGuide", [](const Request& r) {
        const bool named = r.data.is_object() && r.data.contains("guideName") && r.data["guideName"].is_string();
        if (!named) return platform::log("testserver: session {}: reqGuide without a guide name dropped", r.session);
        r.push("guide", {{"guideName", r.data["guideName"]}, {"params", {{"putFisrt", true}}}});
    });
}

}  // namespace testserver::script
