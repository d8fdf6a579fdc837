// The sub-package download screen's server side: "reqFinishLoad" marks a connection's packages
// as all in place and answers the rewards; "reqLingqu" claims them once.
#include <map>
#include <memory>
#include <mutex>

#include "testserver/GameState.h"
#include "testserver/script/ScriptRouter.h"

namespace testserver::script {

namespace {

using platform::Json;

struct Claims {
    std::mutex mutex;
    std::map<int, bool> finished;  // by connection
    std::map<int, bool> got;
};

Json info(bool got) {
    // A potion for everyone and a weapon by job (warrior, mage, priest).
    const Json awards = Json::array({{{"item", 10101}, {"num", 5}}, {{"item", Json::array({20101, 20201, 20301})}, {"num", 1}}});
    return {{"actionid", "resDownloadInfo"}, {"result", {{"awards", awards}, {"isGot", got}}}};
}

int number(const Json& d, const char* key) {
    return d.is_object() && d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : -1;
}

}  // namespace

void registerScriptArea_download(Router& router) {
    // Each server (router) keeps its own claims.
    auto state = std::make_shared<Claims>();
    auto claims = [state]() -> Claims& { return *state; };
    router.add("newgui.PanelDownLoad.onPanelData", "reqFinishLoad", [claims](const Request& r) {
        const int down = number(r.data, "downNo"), total = number(r.data, "totalNo");
        bool got = false;
        {
            std::lock_guard lock(claims().mutex);
            if (total > 0 && down >= total) claims().finished[r.session] = true;
            got = claims().got[r.session];
        }
        r.push("Panel_download", info(got));
    });
    router.add("newgui.PanelDownLoad.onPanelData", "reqLingqu", [claims](const Request& r) {
        std::string text;
        bool got = false;
        {
            std::lock_guard lock(claims().mutex);
            if (!claims().finished[r.session]) text = "资源未全部下载完成，无法领取";
            else if (claims().got[r.session]) text = "奖励已领取";
            else text = "领取成功";
            if (claims().finished[r.session]) claims().got[r.session] = true;
            got = claims().got[r.session];
        }
        if (r.reply) r.reply(state::alert(1, 0, text));
        r.push("Panel_download", info(got));
    });
}

}  // namespace testserver::script
