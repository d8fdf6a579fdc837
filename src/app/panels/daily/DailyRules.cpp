/*
 * Turns the server's loosely typed JSON into plain values the daily screens can draw, without
 * touching a widget. Fields are read through tolerant accessors, so a missing or mistyped field
 * becomes a default instead of an error. The view functions start from a struct's defaults and
 * overwrite what the reply decides, and an unset optional tells the screen to keep what it shows.
 * The two fixed tables, for tasks and activities, are built on first use and then stay in place,
 * so pointers and string views into them remain valid. Nothing here depends on an earlier call.
 */
#include "app/panels/daily/DailyRules.h"

#include <algorithm>
#include <cstdio>

#include "app/game/ItemRules.h"
#include "app/core/records/ItemDef.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/ui/KitFields.h"
#include "platform/Checked.h"

using platform::Json;

namespace daily {

// A number sent as a string, such as "5", counts as absent and gives the fallback. A fractional
// number goes through checkedInt instead of a bare cast, because converting an out-of-range double
// to an integer is undefined in C++.
int64_t integer(const Json& o, std::string_view key, int64_t otherwise) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(std::string(key));
    if (it == o.end() || !it->is_number()) return otherwise;
    return it->is_number_integer() ? it->get<int64_t>() : platform::checkedInt<int64_t>(it->get<double>());
}

std::string text(const Json& o, std::string_view key) { return activity::str(o, key); }

const Json& at(const Json& list, size_t i) {
    // Static, so the reference returned for a bad position stays valid after the call. An index of
    // -1 cast to size_t is huge and also ends here.
    static const Json none;
    return list.is_array() && i < list.size() ? list[i] : none;
}

// ---- daily tasks ----

namespace {

struct TaskRow {
    std::string_view key, name;
    GoAction::Kind kind;
    std::string_view target;  // panel, notice text
    int arg = 0;              // `tab` of the open, or the activity index
};

const std::vector<TaskRow>& table() {
    using K = GoAction::Kind;
    // The last column depends on the kind: for Open it is the tab, for Request the activity index
    // that gotoActivity sends. Row order is also the order of taskKeys.
    static const std::vector<TaskRow> t{
        {"xycm", "完成降妖除魔10次", K::None, "", 0},
        {"clfb", "完成任意材料副本5次", K::Open, "Panel_fuben", 0},
        {"huishou", "每日回收10件装备", K::Open, "Panel_recycle", 0},
        {"donate", "每日帮会捐献金币1次", K::Open, "Panel_guild", 0},
        {"qianghua", "每日装备强化3次", K::Open, "Panel_qianghua", 0},
        {"shopbuy", "在元宝商城购买1次", K::Open, "Panel_shop", 0},
        {"perboss", "每日消灭个人Boss5次", K::Open, "Panel_boss", 1},
        {"expbottle", "每日使用经验葫芦5次", K::Open, "Panel_expbottle", 0},
        {"xunbao", "完成寻宝4次", K::Open, "Panel_lottery", 0},
        {"ctg", "每日闯天关2次", K::None, "", 0},
        {"husong", "护送至尊3次", K::None, "", 0},
        {"killmon", "每日消灭怪物1000个", K::Notice, "去哪打怪呢？", 0},
        {"killboss", "每日消灭非个人Boss10个", K::Open, "Panel_boss", 0},
        {"fmzl", "参加封印之路活动1次", K::Request, "", 1},
        {"tjsq", "参加天降神器活动1次", K::Request, "", 2},
        {"mobai", "比奇城膜拜城主1次", K::Request, "", 3},
        {"wlzb", "参加武林争霸活动1次", K::Request, "", 4},
        {"gwgc", "参加怪物攻城活动1次", K::Request, "", 5},
        {"swlx", "参加尸王来袭活动1次", K::Request, "", 9},
        {"wczb", "参加王城争霸活动1次", K::Request, "", 10},
        {"zhenyuanta", "镇元塔闯塔或扫荡3次", K::None, "", 0},
        {"jinengshu", "在技能商城购买一次", K::Open, "Panel_shop", 3},
    };
    return t;
}

const TaskRow* row(std::string_view key) {
    for (const auto& r : table())
        if (r.key == key) return &r;
    return nullptr;
}

}  // namespace

const std::vector<TaskKey>& taskKeys() {
    // Derived from the table once, so a row added there appears here with no second list to
    // maintain.
    static const std::vector<TaskKey> keys = [] {
        std::vector<TaskKey> v;
        for (const auto& r : table()) v.push_back({r.key, r.name});
        return v;
    }();
    return keys;
}

std::string_view taskName(std::string_view key) {
    const TaskRow* r = row(key);
    return r ? r->name : std::string_view();
}

Json gotoActivity(int index) { return {{"actionid", "reqGotoMap"}, {"index", index}}; }

GoAction builtInAction(std::string_view key, int vipLevel) {
    GoAction a;
    const TaskRow* r = row(key);
    // An unknown key gives the default action of kind None, which run ignores.
    if (!r) return a;
    a.kind = r->kind;
    switch (r->kind) {
        case GoAction::Kind::Open:
            // Recycling depends on VIP level: at level 1 the button asks the server script to go
            // to the recycling NPC, at level 2 it opens Panel_recycle. The kind must be changed
            // along with the fields, since run looks only at the kind.
            if (key == "huishou" && vipLevel < 2) {
                a.kind = GoAction::Kind::Request;
                a.script = std::string(kPosNpcScript);
                a.request = {{"cmd", "go"}, {"npc_name", "回收员"}};
                break;
            }
            a.panel = std::string(r->target);
            // Tab 0 leaves args null, so the panel opens with no argument record: perboss passes
            // {"tab": 1}, while killboss opens the same Panel_boss without one.
            if (r->arg) a.args = {{"tab", r->arg}};
            break;
        case GoAction::Kind::Request:
            a.script = std::string(kActivityScript);
            a.request = gotoActivity(r->arg);
            break;
        case GoAction::Kind::Notice: a.text = std::string(r->target); break;
        default: break;
    }
    return a;
}

GoAction goAction(std::string_view key, int vipLevel, const std::map<std::string, std::string, std::less<>>& stored) {
    // A stored link wins over the table, even for a key the table lacks, and then the VIP level
    // plays no part.
    if (auto it = stored.find(key); it != stored.end()) {
        GoAction a;
        a.kind = GoAction::Kind::Link;
        a.text = it->second;
        return a;
    }
    return builtInAction(key, vipLevel);
}

// Both counts default to 0, so a row carrying neither of them counts as finished (0 >= 0).
bool finished(const Json& r) { return integer(r, "does") >= integer(r, "times"); }
bool claimed(const Json& r) { return integer(r, "lq") != 0; }

Json orderTasks(const Json& rcData) {
    std::vector<Json> rows;
    if (rcData.is_array())
        for (const auto& r : rcData)
            if (r.is_object() && row(text(r, "rType"))) rows.push_back(r);
    // The stable sort keeps server order among rows with equal `ind`, and the three passes below
    // keep this order inside their groups. For example, ind 1 claimed, ind 2 unfinished and ind 3
    // finished are drawn as 3, 2, 1.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return integer(a, "ind") < integer(b, "ind"); });
    Json out = Json::array();
    for (const auto& r : rows)
        if (finished(r) && !claimed(r)) out.push_back(r);
    for (const auto& r : rows)
        if (!finished(r) && !claimed(r)) out.push_back(r);
    // A claimed row goes last whatever its counts say. The three conditions exclude one another
    // and cover every case, so each row is output exactly once.
    for (const auto& r : rows)
        if (claimed(r)) out.push_back(r);
    return out;
}

std::string countText(const Json& r) {
    const int64_t times = integer(r, "times");
    // With does 7 and times 5 this shows "5/5".
    return std::to_string(std::min(integer(r, "does"), times)) + "/" + std::to_string(times);
}

// 85 points give 0.5 and 200 points give 1.0; the clamp also turns a negative value into an empty
// bar.
double barFraction(int64_t hyToday) { return std::clamp(double(hyToday) / kFullPoints, 0.0, 1.0); }

const std::vector<std::string>& placeholderChests() {
    static const std::vector<std::string> v{"副本凭证", "宝阁传送卷", "副本凭证", "转生神殿卷", "转生经验丹(中)"};
    return v;
}

// ---- merit ----

MeritView meritView(const Json& d) {
    MeritView v;
    // The -1 default separates a missing level from a real level 0: a missing one leaves its bar
    // unset, while level 0 draws an empty bar. The same holds for hyAll below.
    const int64_t lv = integer(d, "gdLv", -1), maxLv = integer(d, "gdMaxLv");
    const int64_t hy = integer(d, "hyAll", -1), need = integer(d, "needHy");
    v.level = std::to_string(std::max<int64_t>(lv, 0));
    // The check on the maximum also prevents a division by zero. Level 3 of 12 gives a bar of 0.25
    // and the text "3/12".
    if (lv >= 0 && maxLv > 0) {
        v.levelBar = double(lv) / double(maxLv);
        v.levelText = std::to_string(lv) + "/" + std::to_string(maxLv);
    }
    if (hy >= 0 && need > 0) {
        v.pointsBar = std::min(1.0, double(hy) / double(need));
        v.pointsText = std::to_string(hy) + "/" + std::to_string(need);
    }
    // Comes last so that it replaces both bars and texts set above. It also fills the points bar
    // when the reply has no needHy. Both keys must be present, so defaults alone cannot report the
    // top level.
    if (d.is_object() && d.contains("gdLv") && d.contains("gdMaxLv") && lv == maxLv) {
        v.maxed = true;
        v.levelBar = v.pointsBar = 1.0;
        v.levelText = v.pointsText = "已满级";
    }
    return v;
}

// ---- timed tasks ----

TimedProgress timedProgress(const Json& task) {
    TimedProgress p;
    const int64_t has = integer(task, "hasnum"), need = integer(task, "neednum");
    const std::string count = std::to_string(has) + "/" + std::to_string(need);
    // A need of 0, or a missing one, counts as reached, since has then also defaults to 0 or more
    // is compared with 0.
    if (has >= need) {
        p.text = count + "(点击领奖)";
        p.colour = 0xFFEA00;
        p.effect = true;
    } else {
        p.text = count + "(立即前往)";
        p.colour = 0x3EE318;
    }
    // Claimed overrides either state above, so it has to follow them. It also resets effect, which
    // the reached branch has just turned on.
    if (integer(task, "con") > 0) {
        p.text = count + "(已领取)";
        p.colour = 0xFF0000;
        p.effect = false;
        p.touchable = false;
        p.underline = false;
        p.claimedMark = true;
    }
    return p;
}

// ---- demon-slaying dialog ----

ChumoView chumoView(const Json& d) {
    ChumoView v;
    int64_t state = integer(d, "task_state");
    // The range is checked on the 64-bit value before narrowing to int, so a huge number cannot
    // wrap into 1..4.
    v.state = state >= 1 && state <= 4 ? int(state) : 1;
    const int64_t buy = integer(d, "buyflag");
    v.sections.fill(true);
    auto hide = [&v](std::initializer_list<int> ix) {
        for (int i : ix) v.sections[size_t(i)] = false;
    };
    // The numbers are positions in kChumoSections, so reordering that array changes what is
    // hidden. State 1 leaves just box_notask; states 2 and 3 leave the award, description, stars
    // and finish boxes; state 4 leaves the award, award buttons, stars and end boxes.
    switch (v.state) {
        case 1: hide({0, 1, 2, 3, 4, 5}); break;
        case 2:
        case 3: hide({1, 5, 6}); break;
        default: hide({2, 4, 6}); break;
    }
    // In state 1 a buyflag of 10 to 19 shows the box with a usable button, and 20 or more shows it
    // with the button disabled. In the other states the button stays enabled.
    v.buyBox = buy >= 10;
    if (v.state == 1) {
        v.times = "0";
        v.buyEnabled = buy < 20;
    } else {
        v.times = text(d, "left_times");
        static const char* titles[] = {"接受任务", "继续任务", "完成任务"};
        // The state is 2, 3 or 4 here, which gives index 0, 1 or 2.
        v.taskTitle = titles[v.state - 2];
        v.asksStars = true;
    }
    return v;
}

std::string expCaption(int64_t exp) {
    if (exp <= 10000) return std::to_string(exp);
    char buf[40];
    // %g drops trailing zeros: 25000 becomes "2.5W", 12345 becomes "1.2345W", and exactly 10000 is
    // still printed in full by the line above.
    std::snprintf(buf, sizeof buf, "%.10g", double(exp) / 10000.0);
    return std::string(buf) + "W";
}

// ---- bounty dialog ----

BountyView bountyView(const Json& d) {
    BountyView v;
    v.left = std::max<int64_t>(0, integer(d, "maxNum") - integer(d, "taskNum"));
    v.leftColour = v.left > 0 ? 0x00FF00 : 0xFF0000;
    // With no runs left taskState is ignored, and freshBoss stays unset.
    if (v.left <= 0) {
        v.title = "都已完成";
        v.touchable = false;
        return v;
    }
    // Just the last decimal digit of taskState counts: 13 is read as 3. C++ keeps the sign in %,
    // so adding 10 and reducing again brings a negative value into 0..9; -7 becomes 3. A digit
    // outside 1..4 leaves title and freshBoss unset.
    switch (((integer(d, "taskState") % 10) + 10) % 10) {
        case 1: v.title = "不可接", v.freshBoss = false; break;
        case 2: v.title = "接受任务", v.freshBoss = true; break;
        case 3: v.title = "继续任务", v.freshBoss = true; break;
        case 4: v.title = "完成任务", v.freshBoss = false; break;
        default: break;
    }
    return v;
}

// ---- equipment bounty ----

std::string equipLevelTitle(int64_t level) {
    // Levels above 10000 carry the rebirth count in the remainder: 10003 gives "3转装备", while 80
    // gives "80级装备".
    return level > 10000 ? std::to_string(level % 10000) + "转装备" : std::to_string(level) + "级装备";
}

std::vector<int64_t> sortedLevels(const Json& list) {
    std::vector<int64_t> out;
    // Entries that are not numbers are skipped and duplicates are kept, so the result can be
    // shorter than the list.
    if (list.is_array())
        for (const auto& v : list)
            if (v.is_number()) out.push_back(kit::int64Value(v));
    std::sort(out.begin(), out.end());
    return out;
}

bool levelHasDot(const Json& redInfo, int64_t level) {
    // The record is keyed by the level in decimal text, such as "80"; a missing level or a value
    // other than 1 means no dot.
    return integer(redInfo, std::to_string(level)) == 1;
}

bool matchesBounty(const BagPiece& piece, const ItemDef* def, int typeId, int job, int gender) {
    if (!def || !game::IsEquipmentSmall(piece.typeId)) return false;
    if (piece.tag != "mondrop" || piece.typeId != typeId) return false;
    // A job or gender of 0 in the definition fits every role; otherwise both have to be equal to
    // the role's.
    return (def->mJob == 0 || def->mJob == job) && (def->mGender == 0 || def->mGender == gender);
}

// ---- activity calendar ----

const ActivityInfo* activityInfo(std::string_view name) {
    // Rewards mix item names and numeric item ids, which is why they are Json values. Names are
    // compared exactly with the server's text, so a changed character here makes the lookup return
    // null.
    static const std::vector<ActivityInfo> t{
        {"王城争霸", {"元宝"}, "活动开启后,各行会可在皇宫激情PK,活动结束时占领王城皇宫的行会即为胜出者,获得王城行会,会长可获得元宝奖励"},
        {"封魔之路", {"绑定元宝", "金条(中)", 70035, 70036, 70037},
         "封魔地图共有7层,消灭每层的守关BOSS即可进入下一层,并获得绑定元宝和金条奖励.每日只能获得一次.(活动开启15分钟以后入口关闭,玩家无法进入)"},
        {"天降神器", {"6转首饰宝箱", "绑定元宝", "经验"},
         "活动开启后会在天降神器地图(16, 20)处刷出大量材料和装备,两分钟后可自由拾取.共刷新3批."},
        {"武林争霸", {"绑定元宝", "经验"},
         "活动开始玩家可自由pk,直至剩下最后一名胜利玩家.(13:00-13:05为活动报名时间，报名时间结束后玩家无法进入活动大厅)"},
        {"怪物攻城", {70023, 70024, 70025}, "魔化虹魔教主会在活动开启后出现在沙巴克坐标(48, 56)处,消灭它最高可获得十转装备."},
        {"双倍经验", {"经验"}, "开服前七天，全服双倍.开服第八天活动开启后，全服怪物获得的经验翻倍."},
        {"膜拜城主", {"经验"}, "活动期间在比奇安全区即可自动获得经验,等级越高获得经验越多.每六分钟可膜拜城主一次,获得额外经验奖励"},
        {"尸王来袭", {10055, 10063, 10070}, "活动期间会有一大波尸王来到尸王殿,一共六批.击杀尸王有几率获取珍贵技能书"},
        {"神魔战场", {12004, 12016, 12028, 12040},
         "活动期间玩家可进入神魔战场，阵营随机分配.活动结束时所有玩家均可至活动NPC处兑换经验金币，前十名的玩家更能获得超值宝石奖励"},
        {"唯我独尊", {19009},
         "活动期间玩家可进入唯我独尊战场，所有玩家显示为神秘人自由PK，不可查看别人装备，活动结束时持令人将获得绑定元宝奖励"},
        {"双倍护送", {19000, 19001}, "活动开启后，参与护送至尊任务完成后可获得双倍奖励！"},
        {"公会BOSS", {19000, 70023, 70024, 70025},
         "活动开启后，可由公会会长或副会长召唤公会BOSS，全体公会成员即可进入副本地图，击杀BOSS最高可获得十转装备！"},
        {"疯狂挖矿", {10192, 10193, 10194, 10195, 10196},
         "活动期间玩家可进入深渊矿区，可随机挖取元宝，材料，宝石等多种矿石，使用矿石可获得丰厚奖励。被击杀会掉落部分矿石"},
        {"福利送宝", {150901, 150902, 150903}, "活动期间玩家可进入送宝地图，击杀瑞兽可掉落全等级装备，更有几率获得特戒"},
        {"勇闯八卦图", {19009}, "活动期间玩家可进入八卦地图，击杀每层守关BOSS即有几率进入下层，通关全部层级将会获得丰厚大奖"},
    };
    for (const auto& a : t)
        if (a.name == name) return &a;
    return nullptr;
}

Json calendarOrder(const Json& infos) {
    Json out = Json::array();
    if (!infos.is_array()) return out;
    // A missing `oflg` reads as -1 and so counts as not ended. States 2, 0, 1 come out as 0, 1, 2.
    for (const auto& a : infos)
        if (a.is_object() && integer(a, "oflg", -1) != 2) out.push_back(a);
    for (const auto& a : infos)
        if (a.is_object() && integer(a, "oflg", -1) == 2) out.push_back(a);
    return out;
}

std::string statePicture(const Json& oflg) {
    static const char* pics[] = {"img_weikais.png", "img_zzaijinx.png", "img_yjieshu.png", "img_jijkais.png"};
    if (!oflg.is_number_integer()) return {};
    const int64_t s = oflg.get<int64_t>();
    // The state is the index into pics, so the order of the names matters and the bound must
    // follow the array's size.
    return s >= 0 && s <= 3 ? pics[s] : std::string();
}

// Entry depends on the server's list of open activities, not on the state picture or `oflg`.
bool canEnter(const Json& openAct, int64_t sx) {
    if (!openAct.is_array()) return false;
    for (const auto& v : openAct)
        if (v.is_number() && kit::int64Value(v) == sx) return true;
    return false;
}

}  // namespace daily
