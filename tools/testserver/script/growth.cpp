/*
 * Answers the skill panel, the key wheel and the title panel from one GrowthLedger per session.
 * Skill requests name a row, which is turned into a skill of the role's job before the ledger is
 * read or changed. Key settings are filled with the job's defaults on first use and then live in
 * the ledger. Titles are owned by kind and place, and a code made from both marks the one
 * displayed. The functions after the handlers supply the skill ids, the messages sent at entry and
 * the title codes that the handlers rely on.
 */
#include "testserver/script/growth.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "testserver/GameState.h"
#include "testserver/script/mainscreen.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kSkillEntry = "newgui.PanelSkill.onPanelData";
constexpr const char* kTitleEntry = "newgui.PanelChenghao.onPanelData";
constexpr int kTopLevel = 3, kBook = 10201, kKeys = 12;
// The number of titles of kinds 1 to 3. It must equal the lengths of the code lists in titleCode,
// or the title list would show places without a code.
constexpr int kTitlesPerKind[] = {10, 6, 3};

using Growth = GrowthLedger;
using Skill = GrowthLedger::Skill;

// Falls back to 0 unless told otherwise. Rows, keys, ids and kinds all count from 1, so a missing
// field ends up as an invalid value that the handlers reject.
int intField(const Json& d, const char* key, int otherwise = 0) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : otherwise;
}

// Asked anew at each request; without the router's hook the role counts as job 100.
int jobOf(const Router& router, int session) { return router.roleJob ? router.roleJob(session) : 100; }

// The price of leaving a level: 2 books at level 1, 4 at level 2. Both the panel's `snum` and the
// charge in "up_skill" use it, so they cannot differ.
int books(int level) { return 2 * level; }

Json levelRecord(int id, int level) { return {{"sd_id", id}, {"splus", 500 * level}, {"sadd", 10 * level}, {"scd", 1500}}; }

Json skillInfo(int id, const Skill& s) {
    Json reply{{"cmd", "resSkillInfo"}, {"skill_cur", levelRecord(id, s.level)}, {"skill_exp", s.exp}};
    // At the top level `skill_next` is left out altogether instead of being sent empty.
    if (s.level < kTopLevel) {
        Json next = levelRecord(id, s.level + 1);
        next["slv"] = s.level + 1;
        next["snum"] = books(s.level);
        next["sitem"] = kBook;
        next["sgold"] = 10000 * s.level;
        // The need jumps at the second step: level 1 gives 10, level 2 gives 80 + 10 * 1 = 90.
        next["sneedlv"] = s.level < 2 ? 10 * s.level : 80 + 10 * (s.level - 1);
        reply["skill_next"] = next;
    }
    return reply;
}

// The row index of a request names the job's skill of that place.
int skillOfRow(const Router& router, const Request& r) {
    // Rows count from 1: for job 101 row 3 is skill 203. An index outside the job's list gives 0,
    // which is no skill id and which the callers treat as an error.
    const std::vector<int> ids = jobSkillIds(jobOf(router, r.session));
    const int index = intField(r.data, "index");
    return index >= 1 && size_t(index) <= ids.size() ? ids[size_t(index - 1)] : 0;
}

// Null means the keys were not touched yet, and only then are the job's defaults filled in. The
// result refers into the ledger, so writing to it changes the stored keys.
Json& keysOf(const Router& router, Growth& g, int session) {
    if (g.keys.is_null()) g.keys = skillSlotsOf(jobOf(router, session));
    return g.keys;
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

void addSkills(Router& router) {
    router.add(kSkillEntry, "reqSkillInfo", [&router](const Request& r) {
        const int id = skillOfRow(router, r);
        if (!id) return notice(r, "技能数据有误");
        r.push("Panel_skill", skillInfo(id, growthLedger(router, r.session).skills[id]));
    });
    router.add(kSkillEntry, "up_skill", [&router](const Request& r) {
        const int id = skillOfRow(router, r);
        // The skill id sent must be the one found in the named row, so a request whose two fields
        // disagree raises nothing.
        if (!id || intField(r.data, "sid") != id) return notice(r, "技能数据有误");
        Skill& s = growthLedger(router, r.session).skills[id];
        if (s.level >= kTopLevel) return notice(r, "技能已满级");
        if (s.exp < books(s.level)) return notice(r, "技能书不足");
        // The books must be taken before the level rises, because their number depends on it:
        // after the increment a step from level 1 would cost 4 instead of 2.
        s.exp -= books(s.level);
        ++s.level;
        // The reply reports the new level, and the push after it redraws the panel with the next
        // step's needs.
        if (r.reply) r.reply(state::skillChange(id, s.level));
        r.push("Panel_skill", skillInfo(id, s));
    });
    // The main screen's wheel asks for the keys when it opens.
    router.add(kSkillEntry, "reqLoadSkillIds", [&router](const Request& r) {
        Growth& g = growthLedger(router, r.session);
        r.push("miniskill", {{"actionid", "resSkillInfo"}, {"mSkillIds", keysOf(router, g, r.session)}});
    });
    // The same keys as "reqLoadSkillIds", but for the skill panel, whose messages are told apart
    // by `cmd` where the wheel's use `actionid`.
    router.add(kSkillEntry, "reqSkillIds", [&router](const Request& r) {
        Growth& g = growthLedger(router, r.session);
        r.push("Panel_skill", {{"cmd", "resSkillId"}, {"mSkillIds", keysOf(router, g, r.session)}});
    });
    router.add(kSkillEntry, "reqStoreSkill", [&router](const Request& r) {
        const int pos = intField(r.data, "pos"), id = intField(r.data, "mId");
        // Skills lie in 1 to 999 and items above 10000; an id in between, zero or a negative one
        // is refused, so this request cannot be used to empty a key.
        const bool skill = id > 0 && id < 1000, item = id > 10000;
        if (pos < 1 || pos > kKeys || !(skill || item)) return notice(r, "快捷键设置有误");
        Growth& g = growthLedger(router, r.session);
        Json& keys = keysOf(router, g, r.session);
        // A thing goes on one key only: its old key is emptied.
        for (auto& k : keys)
            if (k.is_number_integer() && k.get<int>() == id) k = 0;
        // Must follow the clearing loop: a thing stored again on the key it already holds would
        // otherwise be wiped to 0. `pos` counts from 1.
        keys[size_t(pos - 1)] = id;
        r.push("Panel_skill", {{"cmd", "resSkillId"}, {"mSkillIds", keys}});
        // The wheel shows the same keys as the panel, so both are told.
        r.push("miniskill", {{"actionid", "changeSkillIds"}, {"mSkillIds", keys}});
    });
    router.add(kSkillEntry, "clearSkillSet", [&router](const Request& r) {
        Growth& g = growthLedger(router, r.session);
        // Twelve zeros and not null: null would make keysOf bring the job's defaults back at the
        // next request.
        g.keys = Json::array();
        for (int k = 0; k < kKeys; ++k) g.keys.push_back(0);
        r.push("Panel_skill", {{"cmd", "resClearSkillSet"}, {"mSkillIds", g.keys}});
    });
}

// Uses `find` because the ledger is const here, so asking about an unknown kind adds no entry.
// Such a kind is simply not owned, and its `scode` is 0.
Json titleReply(const char* cmd, const Growth& g, int kind, int index) {
    const auto it = g.owned.find(kind);
    const bool has = it != g.owned.end() && std::count(it->second.begin(), it->second.end(), index) > 0;
    return {{"cmd", cmd}, {"alreadyHas", has}, {"scode", titleCode(kind, index)}, {"used", g.used}};
}

void addTitles(Router& router) {
    router.add(kTitleEntry, "reqchList", [&router](const Request& r) {
        const int kind = intField(r.data, "mType");
        // Also guards the index into kTitlesPerKind below.
        if (kind < 1 || kind > 3) return notice(r, "称号数据有误");
        const Growth& g = growthLedger(router, r.session);
        Json result = Json::array();
        const auto it = g.owned.find(kind);
        // An owned place is the number 1 and any other the boolean false, not 0, so the elements
        // differ in type.
        for (int k = 1; k <= kTitlesPerKind[kind - 1]; ++k)
            result.push_back(it != g.owned.end() && std::count(it->second.begin(), it->second.end(), k) ? Json(1) : Json(false));
        r.push("Panel_chenghao", {{"cmd", "getTitleList"}, {"result", result}});
    });
    // The panel opens on the first title of the first kind, owned or not.
    router.add(kTitleEntry, "onOpen", [&router](const Request& r) {
        r.push("Panel_chenghao", titleReply("openTitle", growthLedger(router, r.session), 1, 1));
    });
    router.add(kTitleEntry, "getChInfo", [&router](const Request& r) {
        r.push("Panel_chenghao", titleReply("getChInfo", growthLedger(router, r.session), intField(r.data, "mType"),
                                            intField(r.data, "mSubType")));
    });
    // Both actions share one handler. `use` is worked out at registration, through std::string
    // because comparing the bare pointers would not compare the text.
    for (const char* action : {"useCh", "hideCh"})
        router.add(kTitleEntry, action, [&router, use = std::string(action) == "useCh"](const Request& r) {
            Growth& g = growthLedger(router, r.session);
            const int kind = intField(r.data, "mType"), index = intField(r.data, "mSubType");
            Json reply = titleReply("getChInfo", g, kind, index);
            if (!reply["alreadyHas"].get<bool>()) return notice(r, "尚未获得该称号");
            // Showing replaces the displayed title, as there is just one. Hiding sets 0 whichever
            // title is displayed; the request only has to name an owned one.
            g.used = use ? titleCode(kind, index) : 0;
            notice(r, use ? "称号已显示" : "称号已隐藏");
            // The reply was built before the change and still holds the old value, so it is
            // refreshed before the push.
            reply["used"] = g.used;
            r.push("Panel_chenghao", reply);
        });
}

}  // namespace

// Job 101 gets 201 to 207, job 102 gets 301 to 307, and any other job falls back to 101 to 106.
std::vector<int> jobSkillIds(int job) {
    const int base = (job == 101 || job == 102 ? job - 99 : 1) * 100;
    const int count = job == 101 ? 7 : job == 102 ? 7 : 6;
    std::vector<int> ids;
    for (int k = 1; k <= count; ++k) ids.push_back(base + k);
    return ids;
}

// `names.at` throws on an id without a name, so a skill added to jobSkillIds needs an entry in
// this map as well.
std::vector<Writer> skillsAtEntry(int job) {
    static const std::map<int, const char*> names = {
        {101, "基础剑法"}, {102, "战神刺杀"}, {103, "全月刀法"}, {104, "战神冲撞"}, {105, "烈焰斩"},
        {106, "逐日神斩"}, {201, "天雷术"},   {202, "法神火环"}, {203, "火墙术"},   {204, "地狱雷光"},
        {205, "法神盾"},   {206, "冰雪咆哮"}, {207, "流星火雨"}, {301, "天魂灵符"}, {302, "群隐术"},
        {303, "群腐术"},   {304, "幽灵战甲术"}, {305, "群体治疗术"}, {306, "无极召唤"}, {307, "狂风咒"}};
    std::vector<Writer> out;
    // The spell and the talisman strike from afar, within the world's reach of a skill.
    const auto range = [](int id) { return id == 201 || id == 301 ? 6 : 0; };
    for (int id : jobSkillIds(job)) out.push_back(state::skillDesp(id, names.at(id), range(id)));
    // Only the job's first skill is learned: automatic fighting keeps to the attacks the world answers.
    out.push_back(state::skillChange(jobSkillIds(job).front(), 1));
    return out;
}

// Turns kind and place, both from 1, into one code: kind 1 place 9 is 18, kind 2 place 1 is 9. A
// pair outside the lists gives 0, the value `used` also has when no title is displayed. The kind
// is tested first, since the place's test already indexes by it.
int titleCode(int kind, int index) {
    static const std::vector<std::vector<int>> codes = {{1, 2, 3, 4, 5, 6, 7, 8, 18, 19}, {9, 10, 11, 12, 13, 14}, {15, 16, 17}};
    if (kind < 1 || kind > 3 || index < 1 || size_t(index) > codes[size_t(kind - 1)].size()) return 0;
    return codes[size_t(kind - 1)][size_t(index - 1)];
}

// Everything here reaches the ledger through this call, so handlers of the same session share one
// record under the key "growth".
GrowthLedger& growthLedger(Router& router, int session) {
    return router.keptFor<GrowthLedger>("growth", session);
}

// The router keeps its answers, so it outlives them.
void registerScriptArea_growth(Router& router) {
    addSkills(router);
    addTitles(router);
}

}  // namespace testserver::script
