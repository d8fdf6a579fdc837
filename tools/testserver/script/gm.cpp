#include <string>

#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/kaiqu.h"

// The game master's commands ("gm.gm.onPanelData" {`cmd` 1 to 40}, the buttons of Panel_GM): the
// test recharge counts for the server-opening event and opens its rebate page; the siege's start
// and stop show and take away its count-down; the reset of the server-opening time asks first and,
// confirmed, starts the event over; the others are not played by the test server.
namespace testserver::script {

namespace {

using platform::Json;

constexpr const char* kEntry = "gm.gm.onPanelData";
constexpr int kResetOpening = 8, kSiegeStart = 9, kSiegeStop = 10, kTestRecharge = 26;
constexpr int kRechargeYuan = 5000;
constexpr int kSiegeSeconds = 600;

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 1, text));
}

}  // namespace

void registerScriptArea_gm(Router& router) {
    Router* rt = &router;
    // The reset confirmed in the question's dialog.
    router.add(kEntry, "resetKaiqu", [rt](const Request& r) {
        rt->kept<KaiquServer>("kaiqu").svrday = 1;
        notice(r, "开区时间已重置");
    });
    router.add(kEntry, "", [rt](const Request& r) {
        const Json cmd = r.data.is_object() ? r.data.value("cmd", Json()) : Json();
        if (!cmd.is_number_integer() || cmd.get<int>() < 1 || cmd.get<int>() > 40) {
            platform::log("testserver: session {}: game master command without a number 1 to 40 dropped", r.session);
            return;
        }
        switch (cmd.get<int>()) {
            case kTestRecharge:
                notice(r, "充值" + std::to_string(kRechargeYuan) + "元成功");
                kaiquRecharge(*rt, r, kRechargeYuan);
                return;
            case kResetOpening:
                r.push("alert", {{"msg", "确定重置开区时间吗？开区活动将从第1天重新开始。"}, {"path", kEntry}, {"actionid", "resetKaiqu"}});
                return;
            case kSiegeStart:
                r.push("openPanel", {{"name", "Panel_countdown"},
                                     {"event", {{"desp", "攻城战即将开始"}, {"countdown", kSiegeSeconds}, {"type", 10}}}});
                return;
            case kSiegeStop: r.push("closePanel", {{"name", "Panel_countdown"}}); return;
            default: notice(r, "测试服务器不执行该命令"); return;
        }
    });
}

}  // namespace testserver::script
