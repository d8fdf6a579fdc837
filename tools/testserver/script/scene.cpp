#include "platform/Log.h"
#include "testserver/Hostile.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/mainscreen.h"
#include "testserver/script/maintask.h"
#include "testserver/script/maintop.h"
#include "testserver/script/reddot.h"
#include "testserver/script/tips.h"

// The game scene's script requests. "afterEnterGame" tells the server the client has built its
// game screen; the server notes the entry, opens the screens asked for on its
// command line, syncs the demo red dots and sends the main screen's demo tasks and notices (and,
// with `--hostile`, the hostile set).
namespace testserver::script {

void registerScriptArea_scene(Router& router) {
    router.add("player.onPanelData", "afterEnterGame", [&router](const Request& r) {
        const std::string platform = r.data.value("platform", std::string("?"));
        platform::log("testserver: session {} entered the game view ({})", r.session, platform);
        openDemoPanels(r);
        syncRedDots(r);
        pushGlobalDef(r);
        sendMainScreenDemo(r, router.raidCountdown ? router.raidCountdown(r.session) : kRaidCountdownS);
        greetInChat(r);
        if (hostile::onEntry()) hostile::send(r);
    });
}

}  // namespace testserver::script
