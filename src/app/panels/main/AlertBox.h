#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"

// The clickable alert box's queues: one per request type, the newest first, and the alert shown.
// Kept apart from the widgets so that the queue rules stand on their own.
namespace alertbox {

struct PopAlert {
    std::string mType;
    platform::Json data;  // null when absent
};

struct AlertType {
    std::string_view key;
    std::string_view text;
    // The action link of the five event types (empty for the others).
    std::string_view link;
};

// The twelve types in table order; the pop step scans them in this order when none is shown.
inline constexpr std::array<AlertType, 12> kTypes{{
    {"mail", "您收到了新的邮件，点击查看", ""},
    {"expbottle", "当前有经验葫芦已经蓄满，点击查看", ""},
    {"friend", "您收到了好友请求，点击处理", ""},
    {"group", "您收到了组队请求，点击处理", ""},
    {"trade", "您收到了交易请求，点击处理", ""},
    {"smbattle", "神魔战场结束，点击前往NPC兑换奖励", "local_goto_v003_68_59_神魔战场使者"},
    {"wwdzaward", "唯我独尊结束，点击前往NPC领取奖励", "local_goto_v003_73_64_唯我独尊使者"},
    {"flsbact", "福利送宝活动开启，点击前往NPC进入地图", "local_goto_v003_82_55_送宝使者"},
    {"baguaAct", "勇闯八卦图活动开启，点击前往NPC进入地图", "local_goto_v003_78_51_八卦使者"},
    {"baguaEnd", "勇闯八卦图活动结束，前往NPC处领取奖励", "local_goto_v003_78_51_八卦使者"},
    {"marry", "您收到了结婚请求，点击处理", ""},
    {"divorce", "您收到了离婚请求，点击处理", ""},
}};

const AlertType* findType(std::string_view key);

class AlertQueues {
public:
    // Queues an alert by its type's rules and runs the pop step; false when it was dropped (an
    // unknown type, or a rule). `mailScreenOpen`: the mail screen is open.
    bool queue(PopAlert alert, bool mailScreenOpen = false);
    // The pop step: the next alert of the shown type, else the first of the first non-empty
    // queue in table order. Answers the alert now shown.
    const std::optional<PopAlert>& popNext();
    // Drops the first alert of that type's queue (the box is not refreshed).
    void removeCurAlert(std::string_view type);
    // A server "close": when the shown alert has that type, its whole queue goes and the pop
    // step runs; true then.
    bool close(std::string_view type);

    const std::optional<PopAlert>& current() const { return cur_; }
    const std::deque<PopAlert>& alerts(std::string_view type) const;

private:
    std::deque<PopAlert>& queueOf(std::string_view type);
    std::array<std::deque<PopAlert>, kTypes.size()> queues_;
    std::optional<PopAlert> cur_;
};

}  // namespace alertbox
