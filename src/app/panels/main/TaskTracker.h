#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/NetRecords.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

// The task tracker's rules, apart from its widgets: which tasks are listed and in what order, the
// texts and colours of one row, and the entries of the team list.
namespace minitask {

// The only task ids the tracker shows, in display order. 3010 is the activity task whose monster
// spawns after a count-down.
inline constexpr std::array<int, 12> kDisplayOrder{1000, 3011, 3012, 3013, 3014, 2000,
                                                   3009, 3010, 3007, 3008, 3006, 3015};
inline constexpr int kMainTask = 1000;
inline constexpr int kActivityTask = 3010;

// The task ids to list: the main task first, then those that can be completed, the accepted ones
// and the acceptable ones, each group in display order. Tasks without a description are left out.
std::vector<int> selectTasks(const std::map<int, NetTask>& tasks);

// A text of the rich-text markup in the tracker's green.
std::string green(std::string_view text);

// A field of a task description as text: a string as it is, a whole number in decimal; "" else.
std::string field(const platform::Json& info, const char* key);
// A field as a whole number (a number or a decimal text), nothing else.
std::optional<long long> number(const platform::Json& info, const char* key);

// What a row's rules need of the own role.
struct RoleFacts {
    long long level = 0;
    long long zsLevel = 0;
    // Worn pieces whose definition's required level reaches the task's `need_param` (equip tasks).
    int wornCount = 0;
};

struct RowText {
    std::string name;
    engine::Color3B nameColour;
    std::string tag;
    engine::Color3B tagColour{253, 247, 223};
    std::string desc;
    // The description is the activity monster's count-down, started from the remembered count.
    bool countDown = false;
};

// The texts of one row. `remembered` is the remembered activity count; an activity row sets it
// when none is remembered yet.
RowText rowText(const NetTask& task, const RoleFacts& role, std::optional<long long>& remembered);

// One value of the activity count-down, and the text once it has run out.
std::string countDownText(long long seconds, const std::string& targetName);
std::string goToText(const std::string& targetName);

// The team list: the members with the leader first, and the entry that creates ("创建队伍") or
// fills ("邀请入伍") a team.
struct MemberEntry {
    std::string name;
    int gender = 0;
    bool added = false;  // the create or fill entry, not a member
};
std::vector<MemberEntry> memberEntries(const std::vector<GroupMember>& members, const std::string& leader);

// A task record of a push ("addTasks"); nothing when it has no whole-number `mTaskID`.
std::optional<NetTask> taskFromJson(const platform::Json& record);

}  // namespace minitask
