// The answers of the top of the main screen: the top bar's buttons and count-down, the companion
// check of the mini map with its two boxes.
#include "testserver/script/maintop.h"

#include "app/net/NetProtocol.h"
#include "platform/Json.h"
#include "testserver/SocialState.h"
#include "testserver/script/fabao.h"

namespace testserver::script {

using platform::Json;

void greetInChat(const Request& r) {
    if (!r.reply) return;
    namespace np = NetProtocol;
    r.reply(social::chatNotify(np::cNotifyWorldChat, 9001, "路人甲", "新区开服，一起打##木剑##/wx"));
    r.reply(social::chatNotify(np::cNotifyPrivateChat, 9002, "张三", "在吗？组队去打魔龙教主"));
}

void registerScriptArea_maintop(Router& router) {
    // Every top-bar button's screen is built: none stays hidden.
    router.add("newgui.MinitopManager.onPanelData", "reqHideBtns", [](const Request& r) {
        r.push("minitop", {{"actionid", "hideButton"}, {"result", Json::array()}});
    });
    // The timed tasks open in half an hour.
    router.add("newgui.MinitopManager.onPanelData", "reqTimedCount", [](const Request& r) {
        r.push("minitop", {{"actionid", "showButtonCount"}, {"result", r.data.value("btn", std::string("btn_timed"))},
                           {"count", 1800}});
    });
    // The role's companion (its level, 0 none) and whether it is out (1) or at rest (0): the
    // summon prompt's reason; the next activity and the map's boss come along.
    router.add("newgui.PanelHero.onPanelData", "reqHeroInfo", [&router](const Request& r) {
        const std::optional<RoleView> role = router.roleOf(r.session);
        const int level = role ? role->companion : 0;
        const bool out = level == 0 || heroLedger(router, r.session).out;
        r.push("minimap", {{"cmd", "resHeroInfo"}, {"state", out ? 1 : 0}, {"herolv", level}});
        r.push("minimap", {{"cmd", "resActInfo"}, {"result", {{"name", "世界BOSS"}, {"counttime", 600}}}});
        r.push("minimap", {{"cmd", "resBossIndex"}, {"exist", 1}, {"mon", "魔龙教主"}, {"stime", 0},
                           {"goto", "local_goto_field_44_13_noFeiXie"}});
    });
}

}  // namespace testserver::script
