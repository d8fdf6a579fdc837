// The answers of the merged-server menu and its pages, and of the lucky wheels: the menu's rows and
// dots, the daily gifts with their claims, and spins whose prize comes from a seeded source.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "testserver/script/ScriptRouter.h"
#include "testserver/script/activity.h"

namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kHequ = "newgui.ActivityHequ.onPanelData";
constexpr const char* kKaiqu = "newgui.PanelKaiqu.onPanelData";
// The script of the activity hub's wheel rows.
constexpr const char* kWheelRow = "activity.Zhuanpan.onPanelData";

// con holds one mark per day, 1 for claimed and 0 for open, and allcon starts at 3 to match its
// three ones. Keep the two in step: the final gift opens when allcon equals the number of days.
struct HequDemo {
    int hequDay = 5;
    std::vector<int> con{1, 1, 1, 0, 0, 0, 0};
    int allcon = 3;
    int spins = 3;
    std::vector<std::string> logs{"12:00#王五#经验券(大)#2", "12:05#赵六#龙鳞战刃"};
    // The fixed seed makes the spins repeat: a fresh state yields the same sequence of raw numbers
    // each run, as the standard defines this generator's output exactly.
    std::mt19937 random{7};
};

// The state is looked up by the router alone, without a session, so connections served by one
// router share the spins, the log and the claims.
HequDemo& demo(Router& router) { return router.kept<HequDemo>("hequ"); }

Json award(const std::string& name, int num) { return {{"name", name}, {"num", num}}; }

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// A missing or non-numeric field gives 0, which lies below the first valid index of a claim.
int intOf(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number() ? r.data[key].get<int>() : 0;
}

std::string srcOf(const Request& r) { return r.data.is_object() ? r.data.value("src", std::string()) : std::string(); }

// Day i + 1 gives i + 1 coupons, from 1 on the first day to 7 on the seventh. The page gets the
// marks and the claimed count together, so it can be redrawn from this one record.
Json libao(const HequDemo& d) {
    Json awards = Json::array();
    for (size_t i = 0; i < d.con.size(); ++i)
        awards.push_back({{"con", d.con[i]}, {"awd", Json::array({award("经验券(大)", int(i) + 1), award("强化石", 2)})}});
    return {{"cmd", "resLibaoData"},
            {"data", {{"hequDay", d.hequDay}, {"awards", awards}, {"allawd", Json::array({award("天启战刃", 1)})}, {"allcon", d.allcon}}}};
}

// The amounts run 1, 2, 3 and repeat, so the seventh prize comes once and the eighth twice. The
// table must keep at least as many names as the loop counts.
Json prizes() {
    const char* names[] = {"经验券(大)", "经验葫芦(终级)", "四倍宝典(2小时)", "转生经验丹(大)", "BOSS召唤令(大)", "护体神丹(高级)",
                           "龙鳞战刃", "天启战甲(男)", "强化石", "经验丹", "鬼煞战刃", "鬼煞战甲(男)", "龙鳞战甲(男)", "天启战刃",
                           "金创药", "魔法药"};
    Json items = Json::array();
    for (int i = 0; i < 16; ++i) items.push_back(award(names[i], i % 3 + 1));
    return items;
}

// A merged-server wheel states its period in days counted from the merge, the other kind in
// calendar dates; each form sends just its own fields.
Json wheelData(const HequDemo& d, bool merged, bool ring16) {
    Json data{{"oneZpNeed", 500}, {"xiaofeiNum", 1500}, {"items", prizes()}};
    if (merged) {
        data.update({{"startDay", 1}, {"endDay", 7}, {"hequDay", d.hequDay}});
    } else {
        data["endTime"] = {{"year", 2027}, {"month", 1}, {"day", 7}};
        data["startTime"] = {{"year", 2026}, {"month", 12}, {"day", 31}};
    }
    // update adds these fields to the object and leaves those already set in place.
    if (ring16) data.update({{"txtName", "消费"}, {"ljNum", 1500}, {"unitName", "元宝"}, {"lingquDay", "活动结束后"},
                             {"ruleDesp", "活动期间每消费500元宝可转动一次"}});
    return data;
}

// The wheel answers of one script: the spin names a cell from the seeded source.
// The 16-cell page has sixteen cells, every other wheel eight.
int cellsOf(const Request& r) { return srcOf(r) == "Panel_module_zhuanpan" ? 16 : 8; }

// Registers the same three actions for one script. key is the field that carries the operation's
// name, "cmd" or "actionid". The handlers keep the bare pointer, so it must point to text that
// outlives them, such as a literal.
void wheelAnswers(Router& router, const char* entry, const char* key) {
    Router* self = &router;
    auto reply = [key](const std::string& op) { return Json{{key, op}}; };
    // Sends the log and the spins left to the page that asked. It serves both as an action of its
    // own and as the second half of zpRotateEnd.
    auto logs = [self, reply](const Request& r) {
        HequDemo& d = demo(*self);
        Json l = reply("zpLogs");
        l.update({{"logs", d.logs}, {"left", d.spins}});
        r.push(srcOf(r), l);
    };
    router.add(entry, "zpRotate", [self, reply](const Request& r) {
        HequDemo& d = demo(*self);
        // With no spins left the request ends before anything is drawn, so the random sequence
        // does not advance.
        if (d.spins <= 0) return notice(r, "剩余次数不足");
        --d.spins;
        Json spin = reply("startRotate");
        // The remainder runs from 0 to the cell count less one, and adding 1 makes it a cell
        // number: an eight-cell wheel gets 1 to 8, the other 1 to 16.
        spin["rInd"] = int(d.random() % unsigned(cellsOf(r))) + 1;
        r.push(srcOf(r), spin);
    });
    router.add(entry, "zpRotateEnd", [self, logs](const Request& r) {
        // The log grows here, when the client reports the end of the turn, and not in zpRotate, so
        // the entry does not appear before the wheel has stopped.
        demo(*self).logs.push_back("12:30#你#经验券(大)#1");
        logs(r);
    });
    router.add(entry, "getZhuanPanLogs", logs);
}

}  // namespace

void registerScriptArea_hequ(Router& router) {
    Router* self = &router;
    router.add(kHequ, "reqActList", [self](const Request& r) {
        // The mType values 13 and 15 are repeated as the keys of redData below, which ties a dot
        // to its row; change them together.
        const Json rows = Json::array({{{"ind", 2}, {"mType", 12}, {"actName", "双倍经验"}, {"pName", "Panel_hequ_exp"}},
                                       {{"ind", 1}, {"mType", 11}, {"actName", "爆率提升"}, {"pName", "Panel_hequ_baolv"}},
                                       {{"ind", 3}, {"mType", 13}, {"actName", "每日礼包"}, {"pName", "Panel_hequ_libao"}},
                                       {{"ind", 4}, {"mType", 14}, {"actName", "合区寻宝"}, {"pName", "Panel_hequ_lottery"}},
                                       {{"ind", 5}, {"mType", 15}, {"actName", "消费转盘"}, {"pName", "Panel_hequ_zhuanpan"}}});
        r.push("Panel_hequ", {{"cmd", "resActList"}, {"list", rows}});
        const HequDemo& d = demo(*self);
        // hequDay counts from 1 and must stay between 1 and the size of con. With day 5 the fifth
        // mark is 0, so the gift row gets a dot. That value is sent as a boolean, the wheel's as 1
        // or 0.
        r.push("Panel_hequ", {{"cmd", "resListRed"}, {"redData", {{"13", d.con[size_t(d.hequDay - 1)] == 0}, {"15", d.spins > 0 ? 1 : 0}}}});
    });
    router.add(kHequ, "onOpen", [self](const Request& r) {
        const HequDemo& d = demo(*self);
        // Several pages share this action, and src tells which one is opening. A page not listed
        // here gets no answer.
        const std::string src = srcOf(r);
        if (src == "Panel_hequ_baolv") r.push(src, {{"cmd", "onOpen"}, {"data", {{"hequDay", d.hequDay}}}});
        else if (src == "Panel_hequ_lottery")
            r.push(src, {{"cmd", "onOpen"}, {"data", {{"startDay", 1}, {"endDay", 7}, {"hequDay", d.hequDay}}}});
        else if (src == "Panel_hequ_libao") r.push(src, libao(d));
        else if (src == "Panel_hequ_chongzhi") r.push(src, {{"cmd", "onOpen"}, {"data", mergedRechargeRanking()}});
        else if (src == "Panel_hequ_zhuanpan") {
            // The wheel needs two messages: its setup with the prizes, then the log with the spins
            // left.
            r.push(src, {{"cmd", "onOpen"}, {"data", wheelData(d, true, false)}});
            r.push(src, {{"cmd", "pushZhuanPanLogs"}, {"logs", d.logs}, {"left", d.spins}});
        }
    });
    router.add(kHequ, "getChongzhiAward", [](const Request& r) { notice(r, "活动尚未结束，结束后方可领取"); });
    router.add(kHequ, "reqLibaoAward", [self](const Request& r) {
        HequDemo& d = demo(*self);
        const int i = intOf(r, "index"), n = int(d.con.size());
        // A day's gift needs a valid index, an open mark and a day already reached. At the start,
        // days 4 and 5 can be claimed while 6 and 7 are refused.
        if (i >= 1 && i <= n && d.con[size_t(i - 1)] == 0 && i <= d.hequDay) {
            d.con[size_t(i - 1)] = 1;
            ++d.allcon;
            notice(r, "领取成功");
        } else if (i == n + 1 && d.allcon == n) {
            // Index 8, one past the seven days, is the final gift. It needs allcon at 7 and raises
            // it to 8, so a second claim no longer matches and is refused.
            ++d.allcon;
            notice(r, "领取成功");
        } else {
            notice(r, "尚未达到领取条件");
        }
        // The page is sent after a refusal as well, which brings it back in line with the server's
        // marks.
        r.push("Panel_hequ_libao", libao(d));
    });
    // The three scripts draw on the same spins and log; what differs is the field name their pages
    // expect.
    wheelAnswers(router, kHequ, "cmd");
    wheelAnswers(router, kKaiqu, "actionid");
    wheelAnswers(router, kWheelRow, "cmd");
    // The activity hub's wheel rows name this script: the 8-sector page and the 16-cell page.
    router.add(kWheelRow, "onOpen", [self](const Request& r) {
        const HequDemo& d = demo(*self);
        const std::string src = srcOf(r);
        // This wheel uses calendar dates, and the 16-cell page also gets its texts and its running
        // total.
        r.push(src, {{"cmd", "onOpen"}, {"data", wheelData(d, false, src == "Panel_module_zhuanpan")}});
        r.push(src, {{"cmd", "zpLogs"}, {"logs", d.logs}, {"left", d.spins}});
    });
}

}  // namespace testserver::script
