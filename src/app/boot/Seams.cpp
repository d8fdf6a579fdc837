#include "app/services/Seams.h"

#include <typeinfo>

#include "app/session/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/NetClient.h"
#include "app/services/Bag.h"
#include "app/services/Exits.h"
#include "app/services/FunctionGate.h"
#include "app/services/GameWorld.h"
#include "app/services/Guides.h"
#include "app/services/Notices.h"
#include "app/services/ServerScript.h"
#include "app/services/ActorViews.h"
#include "app/services/Events.h"
#include "app/services/KitHost.h"
#include "app/services/Requests.h"
#include "app/services/SoundControl.h"
#include "app/services/Walks.h"

namespace services {

namespace {

struct Audit {
    std::vector<SeamState> out;
    void set(std::string table, const char* member, bool wired) { out.push_back({table + "." + member, wired}); }
    // A table whose owner object is not loaded: each of its members counts as unwired.
    void missing(const std::string& table) { out.push_back({table + " (not loaded)", false}); }
};

// A member that must be set.
#define SEAM(table, obj, member) a.set(table, #member, bool((obj).member))
// A member that, left empty, reads the live session (or a process default) by design.
#define SEAM_FALLS_BACK(table, obj, member) ((void)(obj).member, a.set(table, #member, true))

// The orders of action links: the main role's walks and the network client's requests. The chat,
// the tips and the inventory have the session's own answers.
void actionLink(Audit& a) {
    a.out.push_back({"service Walks", walks() != nullptr});
    a.out.push_back({"service Requests", requests() != nullptr});
}

// The sound switches: the framework's sound manager.
void sound(Audit& a) { a.out.push_back({"service SoundControl", soundControl() != nullptr}); }

// The network client reaches the session's modules and services at call time; each has the
// session's own answer when nothing is provided.
void net(Audit& a, NetClient* net) {
    if (!net) a.missing("net");
}

// What the panel framework's managers ask of the session at call time (provided, else the
// session's own module).
void framework(Audit& a) {
    a.out.push_back({"service Bag", bag() != nullptr});
    a.out.push_back({"service ServerScript", serverScript() != nullptr});
    a.out.push_back({"service Notices", notices() != nullptr});
    a.out.push_back({"service FunctionGate", functionGate() != nullptr});
    a.out.push_back({"service Guides", guides() != nullptr});
    a.out.push_back({"service MainRole", mainRole() != nullptr});
}

// Operations that their owner provides in the session (services::Provided).
void provided(Audit& a) { a.out.push_back({"service ChannelExit", live<ChannelExit>() != nullptr}); }

void kit(Audit& a) {
    // The tips and item actions are the live framework's TipsManager and CmdManager; the flights
    // its flying-icon layer.
    for (const char* m : {"flyItem", "showTips", "closeTips", "runCommand", "playClickSound", "showColorEffect",
                          "getTargetNode", "playBinAnimate"})
        a.set("kitHost", m, true);
}

#undef SEAM
#undef SEAM_FALLS_BACK

}  // namespace

std::vector<SeamState> auditSeams(Session& session) {
    Audit a;
    actionLink(a);
    sound(a);
    NetClient* client = session.netClient();
    net(a, client);
    framework(a);
    provided(a);
    kit(a);
    a.out.push_back({"actorViews", actorViews() != nullptr});
    for (std::string_view e : events::all)
        a.out.push_back({"event " + std::string(e), client && client->listenerCount(e) > 0});
    return a.out;
}

const UnbuiltSeam* unbuiltSeam(std::string_view seam) {
    for (const UnbuiltSeam& u : kUnbuilt)
        if (u.seam == seam) return &u;
    return nullptr;
}

}  // namespace services
