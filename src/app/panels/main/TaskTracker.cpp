/*
 * Turns task and team records into the texts of a tracker list. taskFromJson builds a NetTask from
 * a JSON record, selectTasks picks and orders the ids to list, and rowText makes the name, tag and
 * description of one row. These functions read loosely typed JSON through field and number, which
 * answer a missing or wrongly typed value with "" or nothing. No state is kept here: the
 * remembered activity count belongs to the caller, who passes it to rowText by reference. When
 * rowText sets countDown it leaves the description empty, and countDownText and goToText supply
 * the matching wording.
 */
#include "app/panels/main/TaskTracker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/util/Text.h"
#include "app/util/Timer.h"

using platform::Json;

namespace minitask {

namespace {

// The tag wording for a state digit; a digit outside 1 to 4 has no wording and gives an empty
// text.
const char* stateText(int state) {
    switch (state) {
        case 1: return "不可接";
        case 2: return "可接";
        case 3: return "已接";
        case 4: return "完成";
        default: return "";
    }
}

// A JSON null counts as missing. The order of the tests matters: info[key] is read only once the
// object is known to hold the key.
bool hasKey(const Json& info, const char* key) { return info.is_object() && info.contains(key) && !info[key].is_null(); }

constexpr engine::Color3B kMainName{255, 241, 16};
constexpr engine::Color3B kOtherName{255, 163, 43};
constexpr engine::Color3B kTagPlain{253, 247, 223};
constexpr engine::Color3B kTagRed{255, 0, 0};
constexpr engine::Color3B kTagGreen{10, 249, 15};

}  // namespace

std::vector<int> selectTasks(const std::map<int, NetTask>& tasks) {
    std::vector<int> out;
    // One pass per state gives the grouping. With 1000 in state 2, 3011 in state 3 and 3012 in
    // state 4, the first pass adds 1000 and 3012 and the second adds 3011, so the result is 1000,
    // 3012, 3011.
    for (int pass : {4, 3, 2}) {
        for (int id : kDisplayOrder) {
            auto it = tasks.find(id);
            if (it == tasks.end() || !it->second.mInfo.is_object() || it->second.mInfo.empty()) continue;
            // The main task passes the test below in each pass, so without this check it would be
            // listed three times.
            if (std::find(out.begin(), out.end(), id) != out.end()) continue;
            // The state is the last decimal digit of mState, so 23 gives 3. Adding 10 and reducing
            // again keeps a negative value within 0 to 9: -3 becomes 7 and is then skipped.
            const int state = ((it->second.mState % 10) + 10) % 10;
            if (state >= 5) continue;
            // The main task is taken whatever its state below 5, so it also appears in states 0
            // and 1, which no pass covers.
            if (id == kMainTask || state == pass) out.push_back(id);
        }
    }
    return out;
}

std::string green(std::string_view text) { return "<font color='#00FF3C'>" + std::string(text) + "</font>"; }

std::string field(const Json& info, const char* key) {
    if (!hasKey(info, key)) return {};
    const Json& v = info[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Only a float without a fraction is written, so 12.0 gives "12" and 12.5 gives "". The
        // bound keeps the value well inside long long, where the cast is defined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    }
    return {};
}

std::optional<long long> number(const Json& info, const char* key) {
    if (!hasKey(info, key)) return std::nullopt;
    const Json& v = info[key];
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A fraction is cut toward zero here, so 7.9 gives 7, while field returns "" for the same
        // value.
        if (std::isfinite(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        long long out = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole text must be used up by the number: "12" passes, while "12a", " 12", "+5", an
        // empty text and a value too large for long long give nothing.
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return out;
    }
    return std::nullopt;
}

std::string countDownText(long long seconds, const std::string& targetName) {
    return " " + green(util::formatTimer(static_cast<double>(seconds), 10)) + "后刷在" + green(targetName);
}

std::string goToText(const std::string& targetName) { return "点击前往" + green(targetName); }

// Sets the parts shared by all states first, then lets the branch for the state digit fill the
// description and replace the tag or colours where needed. A target type that a branch doesn't
// list leaves the description empty.
RowText rowText(const NetTask& task, const RoleFacts& role, std::optional<long long>& remembered) {
    const Json& info = task.mInfo;
    const int state = ((task.mState % 10) + 10) % 10;
    const std::string type = field(info, "task_type");
    const std::string target = field(info, "target_type");
    // need_item stands in only when target_name is missing or null; an empty target_name is kept.
    const std::string targetName = hasKey(info, "target_name") ? field(info, "target_name") : field(info, "need_item");
    const std::string NAME = util::trimNumber(targetName);
    const std::string N = std::to_string(task.mParam_1);
    const std::string M = field(info, "target_num");
    // Progress as done over needed: mParam_1 of 3 with a target_num of 10 gives "(3/10)".
    const std::string NM = "(" + N + "/" + M + ")";
    const bool hasTuijian = hasKey(info, "tuiJianText");
    const std::string tuijian = field(info, "tuiJianText");

    RowText r;
    r.name = "[" + type + "]" + field(info, "task_name");
    r.nameColour = task.mTaskID == kMainTask ? kMainName : kOtherName;
    if (task.mTaskID != kMainTask && type == "活动") {
        if (auto count = number(info, "task_count")) {
            r.name += *count == 0 ? "已刷新" : "即将来袭";
            // Only the first count is kept. Later rows with another task_count leave it alone, so
            // a running count-down isn't started over by a refresh.
            if (!remembered) remembered = *count;
        }
    }
    // These types start without a state tag, but the branches below may still give them one, such
    // as the level needed in state 1.
    const bool untagged = type == "日常" || type == "活动" || type == "支线" || type == "变强";
    r.tag = untagged ? std::string() : "[" + std::string(stateText(state)) + "]";
    r.tagColour = kTagPlain;

    if (state == 1) {
        const auto needLevel = number(info, "need_level").value_or(0);
        const auto needZs = number(info, "need_zslevel").value_or(0);
        // The recommendation text wins over the reasons below it, and the level is checked before
        // need_zslevel, so a role short of both is told about the level first.
        if (hasTuijian)
            r.desc = tuijian;
        else if (needLevel > role.level)
            r.desc = "等级达到" + field(info, "need_level") + "级可接";
        else if (needZs > role.zsLevel)
            r.desc = "等级达到" + field(info, "need_zslevel") + "转可接";
        else if (field(info, "task_name") == "降妖除魔")
            r.desc = "当前无剩余次数";
        // The tag is chosen apart from the description, so the missing level still shows when a
        // recommendation text has taken the description's place.
        if (needLevel > role.level)
            r.tag = "[" + field(info, "need_level") + "级可接]";
        else if (needZs > role.zsLevel)
            r.tag = "[" + field(info, "need_zslevel") + "转可接]";
        r.tagColour = kTagRed;
    } else if (state == 2) {
        if (target == "npc" || target == "biao") {
            r.desc = "与" + green(NAME) + "交谈";
        } else if (target == "panel" || target == "const") {
            r.desc = targetName;
        } else if (target == "huti" || target == "tian") {
            r.desc = "与" + green(NAME) + "交谈";
            r.tag = "(" + field(info, "task_num") + "/" + field(info, "task_maxnum") + ")";
        } else if (target == "zhixian") {
            const long long m = number(info, "target_num").value_or(0);
            r.desc = targetName;
            // The progress shown is capped at the target: mParam_1 of 12 with a target_num of 10
            // gives "(10/10)".
            r.tag = "(" + std::to_string(std::min<long long>(task.mParam_1, m)) + "/" + M + ")";
        } else if (target == "actmap") {
            // The count may have been remembered a few lines above in this same call. With none,
            // or with zero, the row offers the way to the target at once.
            if (remembered && *remembered > 0)
                r.countDown = true;
            else
                r.desc = goToText(targetName);
        }
    } else if (state == 3) {
        // Equip tasks show their progress behind the name, from the worn pieces counted by the
        // caller and not from mParam_1.
        if (target == "equip" && number(info, "target_num").value_or(0) > 0)
            r.name += "(" + std::to_string(role.wornCount) + "/" + M + ")";
        if (hasTuijian) {
            r.desc = tuijian;
        } else if (target == "mon") {
            r.desc = std::string(NAME == "矿石" ? "采集" : "击杀") + green(NAME) + NM;
        } else if (target == "panel") {
            r.desc = "打开[" + NAME + "]界面";
        } else if (target == "fuben") {
            r.desc = "挑战一次[" + NAME + "]";
        } else if (target == "item") {
            r.desc = "获取" + green(NAME) + NM;
        } else if (target == "biao") {
            r.desc = "护送至" + green(NAME);
        } else if (target == "const") {
            r.desc = targetName + NM;
        }
        r.tagColour = kTagGreen;
    } else if (state == 4) {
        if (target == "mon") {
            // In this state the whole sentence is green, not just the target's name as in state 3.
            r.desc = green(std::string(NAME == "矿石" ? "采集" : "击杀") + NAME + NM);
        } else if (target == "npc") {
            r.desc = green("与" + NAME + "交谈");
        } else if (target == "zhixian") {
            r.desc = green(targetName);
            r.tag = "(完成)";
        }
        r.tagColour = kTagGreen;
    }
    return r;
}

// For members A, B, C with leader C the list first becomes A, B, C and the fill entry, and then C,
// A, B and the fill entry. With four or more members no extra entry is added.
std::vector<MemberEntry> memberEntries(const std::vector<GroupMember>& members, const std::string& leader) {
    std::vector<MemberEntry> out;
    for (const auto& m : members) out.push_back({m.name, m.gender, false});
    if (members.empty())
        out.push_back({"创建队伍", 0, true});
    else if (members.size() <= 3)
        out.push_back({"邀请入伍", 0, true});
    // Added entries are left out of the search, so a leader whose name equals a button text can't
    // move the button to the front. If the leader isn't found the order stays as received.
    auto it = std::find_if(out.begin(), out.end(), [&](const MemberEntry& e) { return !e.added && e.name == leader; });
    // Rotating just this range moves the leader to the front and keeps the others in their order,
    // which a swap wouldn't do.
    if (it != out.end()) std::rotate(out.begin(), it, it + 1);
    return out;
}

std::optional<NetTask> taskFromJson(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    auto id = number(record, "mTaskID");
    // An id that doesn't fit an int rejects the record, because a clamped id would name a
    // different task.
    if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
    NetTask t;
    t.mTaskID = static_cast<int>(*id);
    auto small = [&](const char* key) {
        // The other numbers are less strict than the id: a missing or unreadable one becomes 0,
        // and one out of range is clamped, so 3000000000 becomes 2147483647.
        auto v = number(record, key).value_or(0);
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    t.mFlags = small("mFlags");
    t.mState = small("mState");
    t.mParam_1 = small("mParam_1");
    t.mParam_2 = small("mParam_2");
    t.mParam_3 = small("mParam_3");
    t.mParam_4 = small("mParam_4");
    t.mName = field(record, "mName");
    if (record.contains("mInfo") && record["mInfo"].is_object()) t.mInfo = record["mInfo"];
    return t;
}

}  // namespace minitask
